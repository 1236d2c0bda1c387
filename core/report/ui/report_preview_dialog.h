#pragma once
// The preview window of a report: its pages one at a time, page navigation, zoom, printing and
// saving as a PDF file; and the output options asked before a report runs (preview, printer, file).
#include "core/report/document.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QRadioButton;
class QSpinBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace vorta::report {

class ReportPageView;
class ReportRunner;

class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens maximized on the first page at 100 %.
    explicit ReportPreviewDialog(Document document, QWidget* parent = nullptr);

    const Document& document() const { return m_document; }
    int currentPage() const { return m_page; }
    // 1.0 shows the page at its printed size.
    double zoom() const;

    // Goes to page `page` (0-based, clamped to the document).
    void setPage(int page);
    void setZoom(double zoom);
    // Sends the document to `printer` as it is set up.
    void printTo(QPrinter& printer);
    // Writes the document to the PDF file `path`; throws ReportError when it cannot be written.
    void savePdf(const QString& path);
    // Where "Enregistrer en PDF..." writes (empty: nothing is written); a save dialog when not set.
    void setAskPdfFile(std::function<QString(QWidget* parent)> ask);

private:
    void print();
    void saveChosen();
    void zoomChosen(int index);
    void refresh();

    Document m_document;
    int m_page = 0;
    ReportPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    std::function<QString(QWidget*)> m_askPdfFile;
};

// Where a report goes: the choice of the output-options dialog shown before a run.
enum class ReportOutput { Preview, Printer, PdfFile };

// "Options de sortie": the destination of the report (the preview selected) and, for the printer, the
// number of copies. Accepted: `output()` and `copies()` say what the user chose.
class OutputOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OutputOptionsDialog(QWidget* parent = nullptr);
    ReportOutput output() const;
    int copies() const;
    void setOutput(ReportOutput output);

private:
    QRadioButton* m_preview = nullptr;
    QRadioButton* m_printer = nullptr;
    QRadioButton* m_file = nullptr;
    QSpinBox* m_copies = nullptr;
};

// How showWithOutputOptions shows its windows and asks for the PDF file: `run` shows a modal dialog
// (exec() when empty), `askPdfFile` gives the file to write (empty: nothing is written; the save
// dialog of setPdfDialogFolder when empty). The preview window saves through `askPdfFile` too.
struct OutputHooks
{
    std::function<int(QDialog&)> run;
    std::function<QString(QWidget* parent)> askPdfFile;
};

// Asks the output options, then shows `document` in the modal preview window, prints it through the
// printer dialog or writes it to a PDF file chosen in a save dialog; a cancel does nothing.
void showWithOutputOptions(const Document& document, QWidget* parent = nullptr,
                           const OutputHooks& hooks = {});

// Where the "Enregistrer en PDF" dialogs propose the file (the program's data folder); unset: the
// current folder.
void setPdfDialogFolder(std::function<QString()> folder);

// Runs `layoutName` with the runner's parameters of this run and shows it in the modal preview
// window; a ReportError of the run goes to the caller before any window opens.
void previewReport(ReportRunner& runner, const QString& layoutName, QWidget* parent = nullptr);

} // namespace vorta::report
