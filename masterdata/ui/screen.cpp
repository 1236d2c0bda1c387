/*
 * Base dialog of the master-data screens: it runs nested dialogs, turns exceptions into messages
 * and routes the keys. The modal runner, rights lookup and layout printer are optional hooks that
 * showModal hands down to nested screens. Without a runner or lookup, the dialog's own exec and
 * the database rights apply.
 */
#include "masterdata/ui/screen.h"

#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"
#include "masterdata/rules.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vorta::masterdata::ui {

MasterScreen::MasterScreen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_rights(rights)
{
}

Rights MasterScreen::rightsFor(int screen) const
{
    return m_rightsLookup ? m_rightsLookup(screen) : rightsOf(m_dm, screen);
}

int MasterScreen::showModal(QDialog& screen)
{
    // A nested screen gets the same hooks before it runs, so the dialogs it opens in turn use them
    // too.
    if (auto* nested = qobject_cast<MasterScreen*>(&screen)) {
        nested->setModalRunner(m_runner);
        nested->setRightsLookup(m_rightsLookup);
        nested->setLayoutPrinter(m_printer);
    }
    return m_runner ? m_runner(screen) : screen.exec();
}

bool MasterScreen::guarded(const std::function<void()>& command)
{
    // Cancelled ends the command silently with false. The std::exception handler stays last, since
    // a base-class handler placed earlier would catch its derived types.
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

void MasterScreen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event at each showing; the flag lets FormShow run once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool MasterScreen::enterPressed(QWidget*)
{
    return false;
}

void MasterScreen::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = focusWidget();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (enterPressed(focus)) {
            e->accept();
            return;
        }
        // Memos and grids keep Enter for themselves.
        if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
            qobject_cast<QAbstractItemView*>(focus)) {
            QDialog::keyPressEvent(e);
            return;
        }
        focusNextChild();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Not passed on to QDialog, whose own Escape handling would reject the dialog.
        escapePressed();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace vorta::masterdata::ui
