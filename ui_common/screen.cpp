#include "ui_common/screen.h"

#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "core/common/user_interaction.h"
#include "ui_common/enter_moves_focus.h"

#include <QKeyEvent>

namespace vorta::widgets {

Screen::Screen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_rights(rights)
{
}

Rights Screen::rightsFor(int screen) const
{
    return m_rightsLookup ? m_rightsLookup(screen) : rightsOf(m_dm, screen);
}

int Screen::showModal(QDialog& screen)
{
    if (auto* nested = qobject_cast<Screen*>(&screen)) {
        nested->setModalRunner(m_runner);
        nested->setRightsLookup(m_rightsLookup);
        nested->setLayoutPrinter(m_printer);
    }
    return m_runner ? m_runner(screen) : screen.exec();
}

bool Screen::guarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const Cancelled&) {
    } catch (const data::ValidationError& e) {
        m_ui.warn(e.message());
    } catch (const db::DatabaseError& e) {
        m_ui.error(e.message());
    } catch (const PathError& e) {
        m_ui.warn(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
    return false;
}

void Screen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool Screen::enterPressed(QWidget*)
{
    return false;
}

void Screen::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = focusWidget();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (enterPressed(focus)) {
            e->accept();
            return;
        }
        // Memos and grids keep Enter for themselves.
        if (keepsEnter(focus)) {
            QDialog::keyPressEvent(e);
            return;
        }
        focusNextChild();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        escapePressed();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace vorta::widgets
