/*
 * Puts messages, questions and text prompts before the user as modal Qt dialogs and sends short
 * notes to a status bar. The telling methods differ in icon and fallback title and share show();
 * confirm() and choose() build their own box. These boxes end in run(), which blocks until the
 * user has answered. The parent is looked up at each call, so a box opened from a modal screen
 * belongs to that screen.
 */
#include "app/ui/message_box_interaction.h"

#include "ui_common/enter_moves_focus.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace vorta {

namespace {

constexpr int kStatusMilliseconds = 5000;

// The modal widget is asked for first, since a box parented to the main window could land behind
// an open modal screen. Null when no window is active; the box then has no parent.
QWidget* front()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString titleOr(const QString& caption, const char* fallback)
{
    return caption.isEmpty() ? QString::fromUtf8(fallback) : caption;
}

// A short message makes a box narrower than its title, which the window manager then cuts
// ("In…on"): the box is kept at least as wide as its title bar needs.
int run(QMessageBox& box)
{
    // The spacer has no height and spans all columns of a new last row, so it forces the width
    // without visible content.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(widgets::titleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
}

void show(QMessageBox::Icon icon, const QString& title, const QString& message)
{
    QMessageBox box(icon, title, message, QMessageBox::Ok, front());
    run(box);
}

} // namespace

bool MessageBoxInteraction::confirm(const QString& message, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, titleOr(caption, "Confirmation"), message,
                    QMessageBox::Yes | QMessageBox::No, front());
    // Enter pressed by reflex answers No, and Escape does too.
    box.setDefaultButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

void MessageBoxInteraction::inform(const QString& message, const QString& caption)
{
    show(QMessageBox::Information, titleOr(caption, "Information"), message);
}

void MessageBoxInteraction::warn(const QString& message, const QString& caption)
{
    show(QMessageBox::Warning, titleOr(caption, "Attention"), message);
}

void MessageBoxInteraction::error(const QString& message, const QString& caption)
{
    show(QMessageBox::Critical, titleOr(caption, "Erreur"), message);
}

int MessageBoxInteraction::choose(const QString& message, const QStringList& choices, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, titleOr(caption, "Choix"), message, QMessageBox::NoButton,
                    front());
    std::vector<QAbstractButton*> buttons;
    for (const QString& c : choices)
        buttons.push_back(box.addButton(c, QMessageBox::AcceptRole));
    box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    run(box);
    // Buttons are compared by pointer, so two equal texts stay distinct. With choices A and B, a
    // click on B returns 1; "Annuler" matches none and gives -1.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    return -1;
}

QString MessageBoxInteraction::askText(const QString& prompt, const QString& initial, bool* ok, bool password,
                                       const QString& caption)
{
    // An empty answer and a cancelled prompt return the same empty string; ok tells them apart.
    return QInputDialog::getText(front(), caption, prompt, password ? QLineEdit::Password : QLineEdit::Normal,
                                 initial, ok);
}

void MessageBoxInteraction::status(const QString& message)
{
    if (m_statusBar)
        m_statusBar->showMessage(message, kStatusMilliseconds);
}

} // namespace vorta
