#pragma once
// The scan and archive screen of one record's pages, and the one way every screen opens it: its
// "eDocs" button passes the record's category and id. The pages are scanned (SANE), opened from
// picture and PDF files, shown one at a time with zoom and rotation, printed and deleted; the filing
// itself is ArchivePages'.
#include "documents/archive/archive_pages.h"
#include "documents/archive/scanner.h"
#include "ui_common/screen.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QRubberBand;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace vorta::widgets {

struct ScreenContext;

// How "Print" lays the shown page on the sheet: fitted to the printable area, at the size the picture
// file gives (its dots per inch), or at a width and height the user types, in centimetres.
struct ScanPrintOptions
{
    enum class Mode { FitPage, ActualSize, GivenSize };
    Mode mode = Mode::FitPage;
    double widthCm = 21.0;
    double heightCm = 29.7;
};

// Where the image goes on the sheet, in the printer's pixels (`area`: the printable area at
// `printerDpi`). The page is centred on the area and never larger than it: a bigger size keeps its
// proportions and shrinks.
QRect scanPrintTarget(const QRect& area, int printerDpi, const QImage& image,
                      const ScanPrintOptions& options);

// The print-options dialog of "Print" ("Options d'impression"); empty when cancelled.
std::optional<ScanPrintOptions> askScanPrintOptions(QWidget* parent);

class TSCAN_FORM : public Screen
{
    Q_OBJECT
public:
    // On ARCHIVES already opened on the record's pages (openArchive does it).
    TSCAN_FORM(TDM& dm, UserInteraction& ui, const CompanyContext& company, int category,
               const QVariant& piece, QWidget* parent = nullptr);
    ~TSCAN_FORM() override;

    archive::ArchivePages& pages() { return m_pages; }
    // The shown image (rotated as the user turned it); null when the view is empty.
    const QImage& shownImage() const { return m_image; }
    int zoomPercent() const { return m_zoom; }

    // Hooks the tests replace: the scanners (SANE's), the file to open (a file dialog, empty answer:
    // cancelled), the print options and the printer chosen for "Print" (their dialogs; empty or
    // false: cancelled).
    std::function<std::unique_ptr<archive::Scanner>()> makeScanner = archive::makeSaneScanner;
    std::function<QString(QWidget* parent)> askPageFile;
    std::function<std::optional<ScanPrintOptions>(QWidget* parent)> askPrintOptions = askScanPrintOptions;
    std::function<bool(QWidget* parent, QPrinter& printer)> askPrinter;

    QLabel* Label1 = nullptr; // "Archive éléctronique"
    QPushButton* ScanBtn = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* SUPPRIMER = nullptr;
    QPushButton* B90 = nullptr;
    QPushButton* B180 = nullptr;
    QPushButton* B270 = nullptr;
    QPushButton* BX = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QSpinBox* ZoomUpDown = nullptr;
    QPushButton* Fermer = nullptr;
    QScrollArea* ImageScrollBox = nullptr;
    QTableWidget* cxGrid1 = nullptr; // "N°" of every page
    QLabel* emptyText = nullptr;     // "<Rien à afficher>"

    // Loads `path` into the view fitted to the page; false (the view cleared) when it cannot be read.
    bool loadPage(const QString& path);
    void clearImage();

public slots:
    void FormShow() override;
    void ScanBtnClick();
    void OpenBtnClick();
    void PrintBtnClick();
    void SUPPRIMERClick();
    void B90Click() { rotate(90); }
    void B180Click() { rotate(180); }
    void B270Click() { rotate(270); }
    void BXClick();
    void ZoomEditChange();
    void TABLE_ARCHIVESFocusedRecordChanged();
    // An area of the shown image selected with the mouse (in the view's pixels): copied to the
    // clipboard as a picture when the user says so.
    void ImageScrollBoxQuickSelect(const QRect& area);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void escapePressed() override { reject(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rotate(double degrees);
    void fileFrom(archive::PageSource& source);
    void fillPageList();
    void showFocusedPage();
    void fitToPage();
    void applyZoom(int percent);
    void showZoom(int percent);

    archive::ArchivePages m_pages;
    QImage m_image;
    QLabel* m_view = nullptr;
    int m_zoom = 100;
    QRubberBand* m_band = nullptr;
    QPoint m_bandOrigin;
    bool m_filling = false;
};

// Opens the archive of one record as every "eDocs" button does: nothing without a record (a null
// `piece`); the pages of (`category`, `piece`) listed, the first one shown, "Fichier archive
// supprimé ou déplacé" said when its file is gone; the screen shown through `run` (exec() when empty).
void openArchive(TDM& dm, UserInteraction& ui, const CompanyContext& company, const Screen::ModalRunner& run,
                 int category, const QVariant& piece, QWidget* parent);
void openArchive(const ScreenContext& context, int category, const QVariant& piece, QWidget* parent);

} // namespace vorta::widgets
