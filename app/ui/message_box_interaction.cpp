#include "app/ui/message_box_interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace vorta {

namespace {

constexpr int kStatusMilliseconds = 5000;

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

} // namespace

bool MessageBoxInteraction::confirm(const QString& message, const QString& caption)
{
    return QMessageBox::question(front(), titleOr(caption, "Confirmation"), message,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxInteraction::inform(const QString& message, const QString& caption)
{
    QMessageBox::information(front(), titleOr(caption, "Information"), message);
}

void MessageBoxInteraction::warn(const QString& message, const QString& caption)
{
    QMessageBox::warning(front(), titleOr(caption, "Attention"), message);
}

void MessageBoxInteraction::error(const QString& message, const QString& caption)
{
    QMessageBox::critical(front(), titleOr(caption, "Erreur"), message);
}

int MessageBoxInteraction::choose(const QString& message, const QStringList& choices, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, titleOr(caption, "Choix"), message, QMessageBox::NoButton,
                    front());
    std::vector<QAbstractButton*> buttons;
    for (const QString& c : choices)
        buttons.push_back(box.addButton(c, QMessageBox::AcceptRole));
    box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i);
    return -1;
}

QString MessageBoxInteraction::askText(const QString& prompt, const QString& initial, bool* ok, bool password)
{
    return QInputDialog::getText(front(), QString(), prompt,
                                 password ? QLineEdit::Password : QLineEdit::Normal, initial, ok);
}

void MessageBoxInteraction::status(const QString& message)
{
    if (m_statusBar)
        m_statusBar->showMessage(message, kStatusMilliseconds);
}

} // namespace vorta
