#pragma once
// The preview window of a report: its pages one at a time, page navigation, zoom, and printing.
#include "core/report/document.h"

#include <QDialog>

class QComboBox;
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

private:
    void print();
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
};

// Runs `layoutName` with the runner's parameters of this run and shows it in the modal preview
// window; a ReportError of the run goes to the caller before any window opens.
void previewReport(ReportRunner& runner, const QString& layoutName, QWidget* parent = nullptr);

} // namespace vorta::report
