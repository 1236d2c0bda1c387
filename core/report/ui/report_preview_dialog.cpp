/*
 * Shows a finished document on screen one page at a time and sends it on to a printer or a PDF
 * file. The preview dialog owns the document and the current page number; its page view refers to
 * that same document and keeps the zoom, so page and zoom changes both go through the view's
 * show(), and a page change also refreshes the label and buttons. Before that, an options dialog
 * can ask for the destination, and showWithOutputOptions() branches on the answer. ReportError is
 * caught where a user action started the output and shown as a warning, while the plain printTo()
 * and savePdf() let it through to their caller.
 */
#include "core/report/ui/report_preview_dialog.h"

#include "core/report/report_error.h"
#include "core/report/report_runner.h"
#include "core/report/ui/printing.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorta::report {

// Paints one page as a sheet on a grey ground. It holds only a reference to the document, so the
// document must outlive every use of the view; the dialog passes its own member for that reason.
class ReportPageView : public QWidget
{
public:
    explicit ReportPageView(const Document& document, QWidget* parent) : QWidget(parent), m_document(document)
    {
        setAutoFillBackground(false);
    }

    // Hides QWidget::show(), which takes no arguments. The widget is resized to the zoomed page
    // plus a gap on each side, which is what gives the scroll area its range: an A4 page 210 mm
    // wide at 96 dpi and zoom 1.0 is 794 pixels, so the widget is 818 wide.
    void show(int page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        setFixedSize(pageRect().size().toSize() + QSize(2 * kGap, 2 * kGap));
        // Two pages at the same zoom have the same size, so the resize alone would not cause a
        // repaint.
        update();
    }
    double zoom() const { return m_zoom; }
    double pixelsPerMm() const { return logicalDpiX() / 25.4; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        // A document without pages leaves just the grey ground, since page 0 is then out of range
        // too.
        if (m_page < 0 || m_page >= m_document.pageCount())
            return;
        const QRectF page = pageRect().translated(kGap, kGap);
        // The shadow goes down before the white sheet, which covers all of it but a 3-pixel edge
        // at the right and bottom.
        p.fillRect(page.translated(3, 3), QColor(80, 80, 80));
        p.fillRect(page, Qt::white);
        m_document.paintPage(p, m_page, page);
    }

private:
    // Pixels around the sheet, not scaled by the zoom. zoomChosen() subtracts 24, twice this gap,
    // so the two must change together.
    static constexpr int kGap = 12;
    QRectF pageRect() const
    {
        const QSizeF mm = m_document.pageSizeMm();
        return QRectF(0, 0, mm.width() * pixelsPerMm() * m_zoom, mm.height() * pixelsPerMm() * m_zoom);
    }

    const Document& m_document;
    int m_page = 0;
    double m_zoom = 1.0;
};

namespace {
// The zoom box lists these factors first, at indexes 0 to 4, then the two fitted zooms at 5 and 6.
// Adding a factor here means moving both index constants below.
constexpr double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
constexpr int kPageWidthIndex = 5;
constexpr int kWholePageIndex = 6;
} // namespace

ReportPreviewDialog::ReportPreviewDialog(Document document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document))
{
    // The title is read from the member because the parameter has already been moved from.
    setWindowTitle(m_document.title().isEmpty()
                       ? QStringLiteral("Aperçu avant impression")
                       : QStringLiteral("Aperçu avant impression - ") + m_document.title());
    setWindowState(Qt::WindowMaximized);

    auto button = [this](const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        return b;
    };
    m_first = button(QStringLiteral("|<"), QStringLiteral("Première page"));
    m_previous = button(QStringLiteral("<"), QStringLiteral("Page précédente"));
    m_next = button(QStringLiteral(">"), QStringLiteral("Page suivante"));
    m_last = button(QStringLiteral(">|"), QStringLiteral("Dernière page"));
    m_pageLabel = new QLabel(this);
    m_zoomBox = new QComboBox(this);
    for (double z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(qRound(z * 100)));
    m_zoomBox->addItem(QStringLiteral("Largeur de page"));
    m_zoomBox->addItem(QStringLiteral("Page entière"));
    // Entry 2 is 100 %, matching the zoom of 1.0 given to the view at the end of the constructor.
    m_zoomBox->setCurrentIndex(2);
    auto* printButton = new QPushButton(QStringLiteral("Imprimer..."), this);
    auto* pdfButton = new QPushButton(QStringLiteral("Enregistrer en PDF..."), this);
    auto* closeButton = new QPushButton(QStringLiteral("Fermer"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(closeButton);

    // The view must get m_document and not the constructor's parameter, which is gone once the
    // constructor returns.
    m_view = new ReportPageView(m_document, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, [this] { setPage(0); });
    // The handlers may ask for a page outside the document; setPage() clamps it.
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setPage(m_document.pageCount() - 1); });
    // activated fires only when the user picks an entry, so setting the index in code does not run
    // zoomChosen(). Picking the same entry again does, which fits the page anew after the window
    // has changed size.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreviewDialog::zoomChosen);
    connect(printButton, &QPushButton::clicked, this, &ReportPreviewDialog::print);
    connect(pdfButton, &QPushButton::clicked, this, &ReportPreviewDialog::saveChosen);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    m_view->show(0, 1.0);
    refresh();
}

double ReportPreviewDialog::zoom() const
{
    return m_view->zoom();
}

void ReportPreviewDialog::setPage(int page)
{
    // The inner qMax keeps the upper bound at 0 for an empty document, where pageCount() - 1 would
    // be -1. With 10 pages, a request for 12 gives 9.
    m_page = qBound(0, page, qMax(0, m_document.pageCount() - 1));
    m_view->show(m_page, m_view->zoom());
    // A new page starts at its top, even when the previous one was scrolled down; the horizontal
    // position is kept.
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
}

void ReportPreviewDialog::setZoom(double zoom)
{
    // The limits also catch the fitted zooms: a viewport smaller than the gaps gives a negative
    // factor, which becomes 0.1.
    m_view->show(m_page, qBound(0.1, zoom, 8.0));
}

void ReportPreviewDialog::zoomChosen(int index)
{
    if (index >= 0 && index < kPageWidthIndex) {
        setZoom(kZooms[index]);
        return;
    }
    const QSizeF mm = m_document.pageSizeMm();
    // The room left once the gaps around the sheet are taken off. For a viewport 1024 wide, 1000
    // pixels remain; an A4 page at 96 dpi takes about 794, so fitting the width gives a zoom of
    // about 1.26.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    const double perMm = m_view->pixelsPerMm();
    const double byWidth = room.width() / (mm.width() * perMm);
    const double byHeight = room.height() / (mm.height() * perMm);
    // The whole page needs the smaller factor, so that neither side overflows; the page width
    // entry may leave the height to scroll.
    setZoom(index == kWholePageIndex ? qMin(byWidth, byHeight) : byWidth);
}

// Must follow each change of m_page, as the label and the buttons are derived from it. An empty
// document reads "Page 0 / 0" and has all four buttons disabled.
void ReportPreviewDialog::refresh()
{
    const int count = m_document.pageCount();
    m_pageLabel->setText(QStringLiteral("Page %1 / %2").arg(count ? m_page + 1 : 0).arg(count));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
}

void ReportPreviewDialog::printTo(QPrinter& printer)
{
    printDocument(m_document, printer);
}

void ReportPreviewDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog writes the user's choices into `printer` itself, which is then printed to as it
    // stands.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Caught here because an exception must not leave a slot and travel through Qt's event loop.
    try {
        printTo(printer);
    } catch (const ReportError& e) {
        QMessageBox::warning(this, QStringLiteral("Impression"), e.message());
    }
}

void ReportPreviewDialog::savePdf(const QString& path)
{
    m_document.writePdf(path);
}

void ReportPreviewDialog::setAskPdfFile(std::function<QString(QWidget*)> ask)
{
    m_askPdfFile = std::move(ask);
}

namespace {

// Held in a function-local static, so it exists from first use whatever the initialization order.
// The reference lets setPdfDialogFolder() replace the function for every later save dialog.
std::function<QString()>& pdfFolder()
{
    static std::function<QString()> folder;
    return folder;
}

QString askPdfPath(QWidget* parent, const QString& title)
{
    QString name = title.isEmpty() ? QStringLiteral("document") : title;
    // The function is called each time a dialog opens, so a folder that changes while the program
    // runs is followed.
    const QString folder = pdfFolder() ? pdfFolder()() : QString();
    QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer en PDF"),
                                     folder.isEmpty() ? name + QStringLiteral(".pdf")
                                                      : QDir(folder).filePath(name + QStringLiteral(".pdf")),
                                     QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"));
    // A cancelled dialog must stay an empty path, which callers take as "write nothing". Otherwise
    // "facture" becomes "facture.pdf", while "facture.PDF" is kept as typed.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

} // namespace

void setPdfDialogFolder(std::function<QString()> folder)
{
    pdfFolder() = std::move(folder);
}

void ReportPreviewDialog::saveChosen()
{
    const QString path = m_askPdfFile ? m_askPdfFile(this) : askPdfPath(this, m_document.title());
    if (path.isEmpty())
        return;
    try {
        savePdf(path);
    } catch (const ReportError& e) {
        QMessageBox::warning(this, QStringLiteral("Enregistrer en PDF"), e.message());
    }
}

OutputOptionsDialog::OutputOptionsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options de sortie"));
    auto* box = new QGroupBox(QStringLiteral("Destination"), this);
    // Radio buttons with the same parent exclude one another, so checking one clears the others;
    // output() and setOutput() rely on this.
    m_preview = new QRadioButton(QStringLiteral("Aperçu"), box);
    m_printer = new QRadioButton(QStringLiteral("Imprimante"), box);
    m_file = new QRadioButton(QStringLiteral("Fichier PDF"), box);
    m_preview->setChecked(true);
    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 99);
    m_copies->setPrefix(QStringLiteral("Copies : "));
    auto* inBox = new QVBoxLayout(box);
    inBox->addWidget(m_preview);
    inBox->addWidget(m_printer);
    inBox->addWidget(m_file);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_copies);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // toggled fires both when the printer is chosen and when it is left, so one connection covers
    // both. The direct call below sets the initial state, as no signal comes for it.
    const auto follow = [this] { m_copies->setEnabled(m_printer->isChecked()); };
    connect(m_printer, &QRadioButton::toggled, this, follow);
    follow();
    setMinimumWidth(320); // the title stays readable; the buttons alone would make it narrower
}

ReportOutput OutputOptionsDialog::output() const
{
    if (m_printer->isChecked())
        return ReportOutput::Printer;
    if (m_file->isChecked())
        return ReportOutput::PdfFile;
    return ReportOutput::Preview;
}

int OutputOptionsDialog::copies() const
{
    return m_copies->value();
}

void OutputOptionsDialog::setOutput(ReportOutput output)
{
    (output == ReportOutput::Printer   ? m_printer
     : output == ReportOutput::PdfFile ? m_file
                                       : m_preview)
        ->setChecked(true);
}

void showWithOutputOptions(const Document& document, QWidget* parent, const OutputHooks& hooks)
{
    // Each window of this function opens through here, so a `run` hook replaces exec() for the
    // options, the preview and the printer dialog alike.
    const auto show = [&hooks](QDialog& d) { return hooks.run ? hooks.run(d) : d.exec(); };
    OutputOptionsDialog options(parent);
    if (show(options) != QDialog::Accepted)
        return;
    try {
        switch (options.output()) {
        case ReportOutput::Preview: {
            ReportPreviewDialog dialog(document, parent);
            if (hooks.askPdfFile)
                dialog.setAskPdfFile(hooks.askPdfFile);
            show(dialog);
            return;
        }
        case ReportOutput::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            // Set before the printer dialog is built on this printer, so that the dialog starts
            // from the chosen number of copies.
            printer.setCopyCount(options.copies());
            QPrintDialog dialog(&printer, parent);
            dialog.setWindowTitle(QStringLiteral("Imprimer"));
            if (show(dialog) == QDialog::Accepted)
                printDocument(document, printer);
            return;
        }
        case ReportOutput::PdfFile: {
            const QString path =
                hooks.askPdfFile ? hooks.askPdfFile(parent) : askPdfPath(parent, document.title());
            if (!path.isEmpty())
                document.writePdf(path);
            return;
        }
        }
    } catch (const ReportError& e) {
        QMessageBox::warning(parent, QStringLiteral("Impression"), e.message());
    }
}

void previewReport(ReportRunner& runner, const QString& layoutName, QWidget* parent)
{
    ReportPreviewDialog dialog(runner.preview(layoutName), parent);
    dialog.exec();
}

} // namespace vorta::report
