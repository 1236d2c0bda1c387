/*
 * Fits dialogs to the display, keeps the sizes users give them, and carries the behaviour shared
 * by the screens built on QDialog. Showing a hidden screen first fits it, then Qt's show event
 * runs FormShow; hiding it compares its size with the fitted one and stores a changed size. Both
 * steps use a key built from the window's name and tag, so the tag must be set before showing and
 * stay the same until hiding. Nested screens inherit the runner, rights lookup and layout printer
 * through showModal, and commands run through guarded turn exceptions into messages.
 */
#include "ui_common/screen.h"

#include "core/common/user_interaction.h"
#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/settings/connection_settings.h"
#include "core/settings/ini_file.h"
#include "core/settings/path_builder.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/screen_context.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>

namespace vorta::widgets {

namespace {

constexpr auto kScrollAreaName = "screenScrollArea";
constexpr auto kFittedSizeProperty = "vortaFittedSize";
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// Null only when Qt knows no screen at all; fitToScreen then leaves the dialog as it is.
QScreen* targetScreen(const QDialog& dialog)
{
    if (const QWidget* parent = dialog.parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    if (QScreen* s = dialog.screen())
        return s;
    return QGuiApplication::primaryScreen();
}

// The frame the window manager will draw around the dialog: its own window's once known, else the
// one around the window it belongs to, which is already on screen (a window manager tells a frame
// only once it has drawn it); nothing without either.
QMargins expectedFrame(QDialog& dialog)
{
    dialog.winId(); // the dialog's own window, so that a platform that knows its frame tells it
    if (const QWindow* own = dialog.windowHandle(); own && !own->frameMargins().isNull())
        return own->frameMargins();
    if (const QWidget* parent = dialog.parentWidget())
        if (const QWindow* w = parent->window()->windowHandle(); w && w->isVisible())
            return w->frameMargins();
    return {};
}

// Width and height count only as a pair: with one missing, or one below 50 (say 800 by 40), the
// whole entry is ignored and the caller falls back to the dialog's own size.
std::optional<QSize> storedSize(const QString& key)
{
    const IniFile ini(screenSizesFile());
    if (!ini.hasKey(key, kWidth) || !ini.hasKey(key, kHeight))
        return std::nullopt;
    const QSize size(ini.readInteger(key, kWidth), ini.readInteger(key, kHeight));
    if (size.width() < 50 || size.height() < 50)
        return std::nullopt;
    return size;
}

// Moves the dialog's layout, with the widgets it places, into a scroll area that becomes the
// dialog's only content.
void scrollContent(QDialog& dialog)
{
    QLayout* content = dialog.layout();
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("screenContent"));
    inner->setLayout(content); // takes the layout off the dialog, with its widgets
    auto* area = new QScrollArea(&dialog);
    area->setObjectName(QLatin1String(kScrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(inner);
    // Qt refuses a second layout on a widget that has one, so this must follow the setLayout call
    // above, which freed the dialog.
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    // Activated at once so that fitToScreen, which reads the dialog's minimum size next, gets the
    // scroll area's small one and not the old content's.
    outer->activate();
}

} // namespace

QString screenSizesFile()
{
    return QDir(defaultDataFolder()).filePath(QStringLiteral("screens.ini"));
}

QString screenSizeKey(const QWidget& window, int tag)
{
    QString name = window.objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(window.metaObject()->className());
        // "vorta::widgets::TSCAN_FORM" becomes "TSCAN_FORM"; without a colon lastIndexOf gives -1
        // and the whole name stays. With tag 2 the key is "TSCAN_FORM.2".
        name = name.mid(name.lastIndexOf(u':') + 1);
    }
    return tag == 0 ? name : QStringLiteral("%1.%2").arg(name).arg(tag);
}

QScrollArea* screenScrollArea(const QDialog& dialog)
{
    // Direct children only, so a nested dialog's own area is not taken for this one's.
    return dialog.findChild<QScrollArea*>(QLatin1String(kScrollAreaName), Qt::FindDirectChildrenOnly);
}

void fitToScreen(QDialog& dialog, const QString& sizeKey)
{
    QScreen* screen = targetScreen(dialog);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(dialog);
    const QSize room(std::max(area.width() - frame.left() - frame.right(), 100),
                     std::max(area.height() - frame.top() - frame.bottom(), 100));

    const std::optional<QSize> stored = storedSize(sizeKey);
    // Read before the content may move into a scroll area, whose size hint would no longer reflect
    // the content. A size set explicitly on the dialog wins over its hint.
    QSize wanted = stored                                 ? *stored
                   : dialog.testAttribute(Qt::WA_Resized) ? dialog.size()
                                                          : dialog.sizeHint();
    if (dialog.layout() && !screenScrollArea(dialog)) {
        const QSize least = dialog.layout()->totalMinimumSize();
        if (least.width() > room.width() || least.height() > room.height())
            scrollContent(dialog);
    }
    // The lower bounds come first and the room last, so the screen wins any conflict: 1200 by 900
    // in a room of 1024 by 740 gives 1024 by 740.
    QSize size = wanted.expandedTo(dialog.minimumSizeHint()).expandedTo(dialog.minimumSize());
    size = size.boundedTo(dialog.maximumSize()).boundedTo(room);
    dialog.resize(size);
    const QSize outer(size.width() + frame.left() + frame.right(),
                      size.height() + frame.top() + frame.bottom());
    // Centres the window with its frame: an outer width of 802 on an area 1920 wide starts 559
    // from its left edge. The max keeps the top left corner on screen when the frame does not fit.
    dialog.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                area.y() + std::max(0, (area.height() - outer.height()) / 2));
    dialog.setProperty(kFittedSizeProperty, size);
}

void keepScreenSize(const QDialog& dialog, const QString& sizeKey)
{
    const QVariant fitted = dialog.property(kFittedSizeProperty);
    // Compared with the fitted size, not the stored one: a large stored size cut down by a smaller
    // screen is not overwritten unless the user resizes the window. A dialog never fitted has no
    // property and stores nothing.
    if (!fitted.isValid() || fitted.toSize() == dialog.size())
        return;
    // The folder may not exist yet on a machine where nothing else was saved.
    QDir().mkpath(QFileInfo(screenSizesFile()).absolutePath());
    IniFile ini(screenSizesFile());
    ini.writeInteger(sizeKey, kWidth, dialog.width());
    ini.writeInteger(sizeKey, kHeight, dialog.height());
    ini.save(); // a size that cannot be kept is not worth a message
}

Screen::Screen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_rights(rights)
{
}

// The context's data module and interaction are kept as references, so both pointers must be set
// and their objects must outlive the screen.
Screen::Screen(const ScreenContext& context, Rights rights, QWidget* parent)
    : QDialog(parent), m_dm(*context.dm), m_ui(*context.ui), m_rights(rights), m_runner(context.run),
      m_rightsLookup(context.rights)
{
}

// Hands nothing on to the screen, unlike showModal; it must already have its runner and rights.
int showThrough(const ScreenContext& context, QDialog& screen)
{
    return context.run ? context.run(screen) : screen.exec();
}

Rights Screen::rightsFor(int screen) const
{
    return m_rightsLookup ? m_rightsLookup(screen) : rightsOf(m_dm, screen);
}

int Screen::showModal(QDialog& screen)
{
    // Overwrites whatever the nested screen had set, even with empty functions. A plain QDialog is
    // just shown.
    if (auto* nested = qobject_cast<Screen*>(&screen)) {
        nested->setModalRunner(m_runner);
        nested->setRightsLookup(m_rightsLookup);
        nested->setLayoutPrinter(m_printer);
    }
    return m_runner ? m_runner(screen) : screen.exec();
}

// The std::exception handler stands last, since it would otherwise catch the more specific types
// derived from it. A cancelled command also returns false, so callers cannot tell it from a
// failure.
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

void Screen::setVisible(bool visible)
{
    // Both branches act only on a real change and before the base call: the window appears at its
    // final size, and its size is read while it is still shown.
    if (visible && !isVisible())
        fitToScreen(*this, screenSizeKey(*this, m_tag));
    else if (!visible && isVisible())
        keepScreenSize(*this, screenSizeKey(*this, m_tag));
    QDialog::setVisible(visible);
}

void Screen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs once per object; hiding the screen and showing it again does not repeat it.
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
        // The screen's own handling comes first, even for a control that keeps Enter.
        if (enterPressed(focus)) {
            e->accept();
            return;
        }
        // Memos and grids keep Enter for themselves.
        if (keepsEnter(focus)) {
            QDialog::keyPressEvent(e);
            return;
        }
        // The event stops here, because QDialog would answer Enter by pressing the default button.
        focusNextChild();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // QDialog would reject the dialog on Escape; accepting the key here leaves a screen open
        // unless its escapePressed closes it.
        escapePressed();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace vorta::widgets
