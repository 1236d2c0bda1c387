/*
 * Shows a company's notes in a plain text box, prints them under a heading and keeps them in the
 * company's notes file. editCompanyNotes() is the whole round trip: it loads the text, runs the
 * dialog and saves what the memo holds afterwards. The dialog itself never touches the file, and
 * the result it closes with is not looked at, so each way of closing saves.
 */
#include "app/files/ui/blocnote.h"

#include "app/files/notepad.h"
#include "app/ui/dialog_runner.h"
#include "core/common/user_interaction.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::files {

TBlocNote::TBlocNote(const QString& denomination, const QString& exercice, QWidget* parent)
    : QDialog(parent), m_denomination(denomination), m_exercice(exercice)
{
    setObjectName(QStringLiteral("BlocNote"));
    setWindowTitle(QStringLiteral("Bloc notes"));
    resize(520, 420);
    Memo = new QPlainTextEdit(this);
    Button1 = new QPushButton(QStringLiteral("Imprimer"), this);
    Button2 = new QPushButton(QStringLiteral("Fermer"), this);
    X = new QPushButton(QStringLiteral("X"), this);
    X->setFlat(true);
    // Without this, QDialog would make these buttons answer Enter.
    for (QPushButton* b : {Button1, Button2, X})
        b->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(X);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TBlocNote::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(X, &QPushButton::clicked, this, &QDialog::accept);
}

// QDialog itself answers the press of Escape with reject(), while this handler accepts on its
// release. Both keep the text, because editCompanyNotes() ignores the result.
void TBlocNote::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TBlocNote::Button1Click()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

// y is the baseline of the next line, so y minus the ascent is its top. With a page 1000 high, an
// ascent of 20 and lines of 25, the 40th line ends at exactly 1000 and still fits; the 41st starts
// a new page.
void TBlocNote::printTo(QPrinter& printer)
{
    QPainter painter(&printer);
    // The font is bound to the printer so that its metrics are in the printer's units, as the page
    // size is.
    painter.setFont(QFont(Memo->font(), painter.device()));
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect page = painter.viewport();
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    for (const QString& line : notepadPrintLines(m_denomination, m_exercice, Memo->toPlainText())) {
        // Long lines wrap at words within the page's width.
        const QRect box = metrics.boundingRect(QRect(0, 0, page.width(), 100000), Qt::TextWordWrap, line);
        // An empty line may measure nothing, so it is given the height of one line to keep the
        // blank space.
        const int height = std::max(lineHeight, box.height());
        if (y - metrics.ascent() + height > page.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(QRect(0, y - metrics.ascent(), page.width(), height), Qt::TextWordWrap, line);
        y += height;
    }
}

void TBlocNote::editCompanyNotes(const PathBuilder& paths, const QString& code, const QString& denomination,
                                 const QString& exercice, DialogRunner& dialogs, UserInteraction& ui,
                                 QWidget* parent)
{
    QString text;
    try {
        text = loadNotes(paths, code);
    } catch (const std::exception& e) {
        ui.warn(QString::fromUtf8(e.what()));
        // Leaves before the dialog opens: otherwise closing it would save an empty memo over notes
        // that merely could not be read.
        return;
    }
    TBlocNote notes(denomination, exercice, parent);
    notes.Memo->setPlainText(text);
    dialogs.run(notes);
    try {
        saveNotes(paths, code, notes.Memo->toPlainText());
    } catch (const std::exception& e) {
        ui.warn(QString::fromUtf8(e.what()));
    }
}

} // namespace vorta::files
