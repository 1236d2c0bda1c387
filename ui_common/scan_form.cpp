/*
 * Shows the archived pages of one record in a modal window, where pages can be scanned, read from
 * a file, deleted, zoomed, turned, copied in part and printed. The page list mirrors the ARCHIVES
 * dataset held by m_pages: a row picked in the grid moves the dataset, and the page's file is then
 * read into m_image. Zoom, rotation, selection and print all work from m_image, and m_view shows a
 * scaled copy of it. After pages are filed or deleted, the list is filled again and the page is
 * loaded by a separate call, because filling mutes the grid's own signal. The openArchive
 * functions are the way in: they build the screen, report a missing first file and run it.
 */
#include "ui_common/scan_form.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/settings/dialog_folder.h"
#include "documents/archive/page_files.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/screen_context.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

namespace vorta::widgets {

namespace {

// Upper bound, in percent, of the zoom really drawn. At 500 the scaled copy already has 25 times
// the pixels of the page, so larger values from the zoom boxes are cut to it in applyZoom.
constexpr int kScanMaxZoom = 500;

// The busy cursor while pages are read and written.
class ScanBusyCursor
{
public:
    // Qt stacks override cursors, so each set needs its restore. Tying the pair to a scope
    // restores the cursor when reading or filing throws too, before a handler outside that scope
    // shows its message.
    ScanBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ScanBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The ARCHIVES dataset and the company's folder, code and year go to m_pages first, since the list
// filled at the end of the constructor reads from it. No page is loaded here; FormShow does that.
TSCAN_FORM::TSCAN_FORM(TDM& dm, UserInteraction& ui, const CompanyContext& company, int category,
                       const QVariant& piece, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent),
      m_pages(dm.ds(QStringLiteral("ARCHIVES")),
              {company.archiveFolder, company.companyCode, company.fiscalYear})
{
    setObjectName(QStringLiteral("TSCAN_FORM"));
    setWindowTitle(QStringLiteral("Archive éléctronique"));
    setTag(category);
    // ARCHIVES is already open on the record's pages: only what the filing needs is kept.
    m_pages.open(category, piece);

    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Archive éléctronique"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    main->addWidget(Label1);

    auto* tools = new QHBoxLayout;
    // Buttons take their place in the row in the order of the calls below.
    auto tool = [&](const char* name, const QString& caption, const QString& hint) {
        QPushButton* b = namedButton(name, caption, this);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    ScanBtn = tool("ScanBtn", QStringLiteral("Scan"), QStringLiteral("Scan"));
    OpenBtn = tool("OpenBtn", QStringLiteral("Open"), QStringLiteral("Open"));
    PrintBtn = tool("PrintBtn", QStringLiteral("Print"), QStringLiteral("Print"));
    SUPPRIMER = tool("SUPPRIMER", QStringLiteral("Supprimer"), QStringLiteral("Supprimer"));
    B90 = tool("B90", QStringLiteral("90°"), QStringLiteral("90°"));
    B180 = tool("B180", QStringLiteral("180°"), QStringLiteral("180°"));
    B270 = tool("B270", QStringLiteral("270°"), QStringLiteral("270°"));
    BX = tool("BX", QStringLiteral("X"), QStringLiteral("X"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumWidth(120);
    ProgressBar->hide();
    tools->addWidget(ProgressBar);
    tools->addStretch();
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), this);
    tools->addWidget(zoomLabel);
    ZoomEdit = new QLineEdit(QStringLiteral("100"), this);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    ZoomEdit->setMaxLength(3);
    ZoomEdit->setMaximumWidth(50);
    zoomLabel->setBuddy(ZoomEdit);
    tools->addWidget(ZoomEdit);
    ZoomUpDown = new QSpinBox(this);
    ZoomUpDown->setObjectName(QStringLiteral("ZoomUpDown"));
    ZoomUpDown->setRange(5, 999);
    ZoomUpDown->setValue(100);
    // Just wide enough for the arrows: the number itself is read and typed in ZoomEdit, and
    // refusing the focus keeps the caret there.
    ZoomUpDown->setFixedWidth(20);
    ZoomUpDown->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(ZoomUpDown);
    main->addLayout(tools);

    auto* body = new QHBoxLayout;
    auto* listPane = new QVBoxLayout;
    cxGrid1 = new QTableWidget(0, 1, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("N°")});
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setMaximumWidth(140);
    listPane->addWidget(cxGrid1, 1);
    emptyText = new QLabel(QStringLiteral("<Rien à afficher>"), this);
    // The caption is written between angle brackets; as plain text it can't be taken for a rich
    // text tag and vanish.
    emptyText->setTextFormat(Qt::PlainText);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    listPane->addWidget(emptyText);
    body->addLayout(listPane);
    ImageScrollBox = new QScrollArea(this);
    ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
    ImageScrollBox->setAlignment(Qt::AlignCenter);
    ImageScrollBox->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    ImageScrollBox->setWidget(m_view);
    // Mouse events on the picture come to eventFilter of this screen. The rubber band is a child
    // of the same label, so the event positions can serve as its geometry unchanged.
    m_view->installEventFilter(this);
    m_band = new QRubberBand(QRubberBand::Rectangle, m_view);
    body->addWidget(ImageScrollBox, 1);
    main->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Fermer = namedButton("Fermer", QStringLiteral("Fermer"), this);
    bottom->addWidget(Fermer);
    main->addLayout(bottom);
    resize(1000, 680);

    connect(ScanBtn, &QPushButton::clicked, this, &TSCAN_FORM::ScanBtnClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TSCAN_FORM::OpenBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TSCAN_FORM::PrintBtnClick);
    connect(SUPPRIMER, &QPushButton::clicked, this, &TSCAN_FORM::SUPPRIMERClick);
    connect(B90, &QPushButton::clicked, this, &TSCAN_FORM::B90Click);
    connect(B180, &QPushButton::clicked, this, &TSCAN_FORM::B180Click);
    connect(B270, &QPushButton::clicked, this, &TSCAN_FORM::B270Click);
    connect(BX, &QPushButton::clicked, this, &TSCAN_FORM::BXClick);
    connect(ZoomEdit, &QLineEdit::textEdited, this, &TSCAN_FORM::ZoomEditChange);
    // setText does not emit textEdited, the signal ZoomEdit is connected with, so the new zoom has
    // to be applied by an explicit call.
    connect(ZoomUpDown, &QSpinBox::valueChanged, this, [this](int value) {
        ZoomEdit->setText(QString::number(value));
        ZoomEditChange();
    });
    connect(Fermer, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxGrid1, &QTableWidget::currentCellChanged, this,
            &TSCAN_FORM::TABLE_ARCHIVESFocusedRecordChanged);

    fillPageList();
}

TSCAN_FORM::~TSCAN_FORM() = default;

// Rebuilds the grid so that row i stands for position i of the dataset; the row handler relies on
// this when it passes a row number to moveTo. It loads no picture: callers do that afterwards.
void TSCAN_FORM::fillPageList()
{
    // Emptying the grid and setting its current cell both emit currentCellChanged. Without this
    // flag the handler would move the dataset and load pages while the list is half built.
    m_filling = true;
    data::Dataset& ds = m_pages.dataset();
    const int current = ds.recNo();
    cxGrid1->setRowCount(0);
    if (!m_pages.isEmpty()) {
        ds.fetchAll();
        cxGrid1->setRowCount(ds.recordCount());
        const int column = ds.field(QStringLiteral("ID_ARCHIVE")).index();
        for (int row = 0; row < ds.recordCount(); ++row)
            cxGrid1->setItem(row, 0, new QTableWidgetItem(ds.valueAt(row, column).toString()));
        // The position noted before the rebuild is kept within the new rows: with 5 rows, 5
        // becomes 4 and -1 becomes 0.
        cxGrid1->setCurrentCell(qBound(0, current, ds.recordCount() - 1), 0);
    }
    emptyText->setVisible(cxGrid1->rowCount() == 0);
    m_filling = false;
}

// The page is loaded here rather than in the constructor because its zoom is computed from the
// size of the scroll area's viewport.
void TSCAN_FORM::FormShow()
{
    showFocusedPage();
}

void TSCAN_FORM::TABLE_ARCHIVESFocusedRecordChanged()
{
    // Skips the signals sent during a refill and those of an emptied grid, whose current row is
    // -1.
    if (m_filling || cxGrid1->currentRow() < 0)
        return;
    // The dataset must move first: showFocusedPage asks m_pages for the current page, not the
    // grid.
    m_pages.dataset().moveTo(cxGrid1->currentRow());
    showFocusedPage();
}

// Draws the selection rectangle over the picture with the left button. The events are watched and
// still passed on to the base class.
bool TSCAN_FORM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && !m_image.isNull()) {
        // The cast is valid for the three mouse cases alone; other event types also arrive here
        // and must not read this pointer.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_bandOrigin = mouse->position().toPoint();
                m_band->setGeometry(QRect(m_bandOrigin, QSize()));
                m_band->show();
            }
            break;
        case QEvent::MouseMove:
            if (m_band->isVisible())
                m_band->setGeometry(QRect(m_bandOrigin, mouse->position().toPoint()).normalized());
            break;
        case QEvent::MouseButtonRelease:
            if (m_band->isVisible() && mouse->button() == Qt::LeftButton) {
                m_band->hide();
                // The drag may go up or to the left, hence normalized(). Areas of 2 pixels or less
                // on a side are ignored, so a plain click does not bring up the copy question.
                const QRect area = QRect(m_bandOrigin, mouse->position().toPoint()).normalized();
                if (area.width() > 2 && area.height() > 2)
                    ImageScrollBoxQuickSelect(area);
            }
            break;
        default:
            break;
        }
    }
    return Screen::eventFilter(watched, event);
}

// Takes the area in the label's coordinates and copies the matching part of the full picture, so
// the clipboard gets the page's own resolution whatever the zoom.
void TSCAN_FORM::ImageScrollBoxQuickSelect(const QRect& area)
{
    if (m_image.isNull() || !m_ui.confirm(QStringLiteral("Copy selection to clipboard ?")))
        return;
    // The view shows the image centred at the zoom: the area back in the image's own pixels.
    const QSize drawn = (QSizeF(m_image.size()) * (m_zoom / 100.0)).toSize();
    const QPoint offset((m_view->width() - drawn.width()) / 2, (m_view->height() - drawn.height()) / 2);
    // At zoom 50 the scale is 2: with no offset, an area at (100, 50) of 60 by 40 becomes (200,
    // 100) of 120 by 80 in the image. The size is rounded up so that a small area on an enlarged
    // page keeps at least a pixel: at zoom 500, 3 pixels give 0.6, hence 1.
    const double scale = 100.0 / m_zoom;
    const QRect inImage =
        QRect(QPoint(qFloor((area.left() - offset.x()) * scale), qFloor((area.top() - offset.y()) * scale)),
              QSize(qCeil(area.width() * scale), qCeil(area.height() * scale)))
            .intersected(m_image.rect());
    // A drag can lie wholly outside the drawn page; the intersection is then empty and the
    // clipboard keeps what it had.
    if (inImage.isEmpty())
        return;
    QApplication::clipboard()->setImage(m_image.copy(inImage));
}

// A page without a usable path or whose file is gone gives an empty view and no message, so moving
// through the list is not interrupted. Deletion and openArchive make their own check when the user
// has to be told.
void TSCAN_FORM::showFocusedPage()
{
    QString path;
    try {
        path = m_pages.currentPagePath();
    } catch (const archive::ArchiveError&) {
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        clearImage();
    else
        loadPage(path);
}

// Returns false and empties the view when the file can't be read as a picture, so a page shown
// earlier never stays up under another row. A page that loads is fitted to the view, dropping the
// zoom set before.
bool TSCAN_FORM::loadPage(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        clearImage();
        return false;
    }
    m_image = std::move(image);
    fitToPage();
    return true;
}

// A null m_image is the sign of "no page" tested by the fit, the zoom, the rotation, the print and
// the selection.
void TSCAN_FORM::clearImage()
{
    m_image = QImage();
    m_view->clear();
    m_view->resize(0, 0);
}

// Takes the smaller of the two ratios so that the whole page is visible. A page of 1600 by 2400 in
// a room of 800 by 600 gives 0.5 and 0.25, so 25 percent; rounding down keeps it from overflowing.
// The 4 pixels taken off leave a small margin.
void TSCAN_FORM::fitToPage()
{
    if (m_image.isNull())
        return;
    const QSize room = ImageScrollBox->viewport()->size() - QSize(4, 4);
    const double w = double(room.width()) / m_image.width();
    const double h = double(room.height()) / m_image.height();
    const int percent = qBound(1, int(std::floor(std::min(w, h) * 100)), kScanMaxZoom);
    applyZoom(percent);
    showZoom(percent);
}

// A resize leaves the zoom as it is; the fit is computed when a page is loaded.
void TSCAN_FORM::resizeEvent(QResizeEvent* e)
{
    Screen::resizeEvent(e);
}

void TSCAN_FORM::applyZoom(int percent)
{
    // Kept even without a page. The lower bound of 1 matters to the selection, which divides by
    // m_zoom: a typed 0 is drawn at 1 percent.
    m_zoom = qBound(1, percent, kScanMaxZoom);
    if (m_image.isNull())
        return;
    // A narrow page can round to nothing: 10 by 3000 at 1 percent gives a width of 0, raised here
    // to 1. The scaling starts from m_image each time, so successive zooms don't add up their
    // losses.
    const QSize size = (QSizeF(m_image.size()) * (m_zoom / 100.0)).toSize().expandedTo(QSize(1, 1));
    m_view->setPixmap(
        QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_view->resize(size);
}

// Writes the zoom into both boxes without applying it again. The spin box starts at 5, so a fit of
// 3 percent shows 3 in the edit and 5 in the spin box; were its signal not blocked, it would
// redraw the page at 5.
void TSCAN_FORM::showZoom(int percent)
{
    const QSignalBlocker blockEdit(ZoomEdit);
    const QSignalBlocker blockUpDown(ZoomUpDown);
    ZoomEdit->setText(QString::number(percent));
    ZoomUpDown->setValue(qBound(5, percent, 999));
}

// Text that is not a whole number, an emptied box included, counts as 100 while the user is
// typing.
void TSCAN_FORM::ZoomEditChange()
{
    bool ok = false;
    const int percent = ZoomEdit->text().toInt(&ok);
    applyZoom(ok ? percent : 100);
}

// Files the pages of an opened source, then shows the result. An exception leaves before the bar
// is hidden, so the caller has to hide it, as OpenBtnClick does.
void TSCAN_FORM::fileFrom(archive::PageSource& source)
{
    ProgressBar->setValue(0);
    ProgressBar->show();
    {
        ScanBusyCursor busy;
        m_pages.file(source, [this](int percent) {
            ProgressBar->setValue(percent);
            // Lets the bar repaint during the filing. User input stays queued, so a click can't
            // start another action on the pages halfway through.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    ProgressBar->setValue(100);
    ProgressBar->hide();
    fillPageList();
    showFocusedPage();
}

// Runs in a fixed order: find a device, scan with the screen disabled, release the scanner, then
// file the page and reload it from the archive.
void TSCAN_FORM::ScanBtnClick()
{
    clearImage();
    std::unique_ptr<archive::Scanner> scanner;
    QList<archive::ScannerDevice> devices;
    if (!guarded([&] {
            scanner = makeScanner();
            devices = scanner->devices();
        }))
        return;
    if (devices.isEmpty()) {
        m_ui.inform(QStringLiteral("Aucun scanner n'est configuré sur votre ordinateur"));
        return;
    }
    int chosen = 0;
    if (devices.size() > 1) {
        QStringList labels;
        for (const archive::ScannerDevice& d : devices)
            labels << QStringLiteral("%1 (%2)").arg(d.label, d.name);
        // One device is used without asking. With several, an index outside the list means that
        // nothing was chosen, and the scan is dropped.
        chosen = m_ui.choose(QStringLiteral("Choisissez le scanner"), labels);
        if (chosen < 0 || chosen >= devices.size())
            return;
    }
    // Nothing else of the screen runs until the scanner is released.
    setEnabled(false);
    QImage page;
    const bool scanned = guarded([&] {
        ScanBusyCursor busy;
        page = scanner->scan(devices[chosen].name);
    });
    // Released before the screen is enabled again, whether the scan succeeded or not, so a second
    // click can't meet a scanner still held.
    scanner.reset();
    setEnabled(true);
    if (scanned && !page.isNull()) {
        m_image = page;
        // The raw scan is shown at once at the zoom typed in the box. If the filing below throws,
        // the reload is skipped and the scan stays in view; otherwise the filed page replaces it,
        // fitted to the view.
        ZoomEditChange();
        guarded([&] {
            m_pages.file(page);
            fillPageList();
            showFocusedPage();
        });
    }
    ZoomEdit->setFocus();
}

// An empty path means the choice was cancelled. The askPageFile hook, when set, takes the place of
// the file dialog.
void TSCAN_FORM::OpenBtnClick()
{
    const QString path = askPageFile
                             ? askPageFile(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"),
                                                            fileDialogFolder(), archive::pageFileFilter());
    if (!path.isEmpty()) {
        try {
            std::unique_ptr<archive::PageSource> source;
            {
                ScanBusyCursor busy;
                source = archive::openPageFile(path);
            }
            fileFrom(*source);
        } catch (const archive::ArchiveError& e) {
            // The failure may come from the middle of fileFrom, with the bar still on screen.
            ProgressBar->hide();
            m_ui.warn(e.message());
        }
    }
    ZoomEdit->setFocus();
}

// Gives the rectangle of the page, in printer dots, that the picture will fill, centred in `area`.
// FitPage enlarges or shrinks to the area; the two other modes keep their size unless it exceeds
// the area.
QRect scanPrintTarget(const QRect& area, int printerDpi, const QImage& image, const ScanPrintOptions& options)
{
    QSizeF size = image.size();
    if (options.mode == ScanPrintOptions::Mode::ActualSize) {
        // The image stores dots per metre, and an inch is 0.0254 metre: 3000 pixels at 11811 per
        // metre are about 10 inches, hence about 6000 dots on a 600 dpi printer.
        const auto inches = [](int pixels, int dotsPerMetre) { return pixels / (dotsPerMetre * 0.0254); };
        size = QSizeF(inches(image.width(), image.dotsPerMeterX()) * printerDpi,
                      inches(image.height(), image.dotsPerMeterY()) * printerDpi);
    } else if (options.mode == ScanPrintOptions::Mode::GivenSize) {
        // The chosen width and height are taken as they are, even when their ratio is not that of
        // the picture. For 25.4 by 12.7 cm at 100 dpi the size is 1000 by 500; in an area of 800
        // by 1200 it is then scaled to 800 by 400 and placed 400 from the top.
        size = QSizeF(options.widthCm / 2.54 * printerDpi, options.heightCm / 2.54 * printerDpi);
    }
    if (options.mode == ScanPrintOptions::Mode::FitPage || size.width() > area.width() ||
        size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QSize whole = size.toSize();
    return QRect(area.x() + (area.width() - whole.width()) / 2,
                 area.y() + (area.height() - whole.height()) / 2, whole.width(), whole.height());
}

// Returns nothing when the dialog is cancelled, which PrintBtnClick takes as giving up the print.
std::optional<ScanPrintOptions> askScanPrintOptions(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Options d'impression"));
    dialog.setMinimumWidth(320); // the title whole
    auto* mode = new QComboBox(&dialog);
    // The order of these entries must follow ScanPrintOptions::Mode, since the index is cast to it
    // below; index 2, the chosen size, is also what enables the two size boxes.
    mode->addItems({QStringLiteral("Ajuster à la page"), QStringLiteral("Taille réelle"),
                    QStringLiteral("Taille choisie")});
    const auto centimetres = [&dialog](double value) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setRange(1.0, 100.0);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" cm"));
        box->setValue(value);
        box->setEnabled(false);
        return box;
    };
    const ScanPrintOptions defaults;
    QDoubleSpinBox* width = centimetres(defaults.widthCm);
    QDoubleSpinBox* height = centimetres(defaults.heightCm);
    QObject::connect(mode, &QComboBox::currentIndexChanged, &dialog, [=](int index) {
        width->setEnabled(index == 2);
        height->setEnabled(index == 2);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Mode"), mode);
    form->addRow(QStringLiteral("Largeur"), width);
    form->addRow(QStringLiteral("Hauteur"), height);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ScanPrintOptions options;
    options.mode = static_cast<ScanPrintOptions::Mode>(mode->currentIndex());
    options.widthCm = width->value();
    options.heightCm = height->value();
    return options;
}

// Prints m_image as it stands, rotation included and whatever the zoom. Without the
// askPrintOptions hook the default options apply and no options dialog is shown.
void TSCAN_FORM::PrintBtnClick()
{
    if (m_image.isNull())
        return;
    const std::optional<ScanPrintOptions> options =
        askPrintOptions ? askPrintOptions(this) : ScanPrintOptions();
    if (!options)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Envision Demo"));
    const bool chosen =
        askPrinter ? askPrinter(this, printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (!chosen)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_ui.warn(QStringLiteral("L'impression n'a pu commencer sur l'imprimante choisie."));
        return;
    }
    // The viewport read here is still the painter's initial one, the whole printable area. Once
    // the window is set to the image's pixels, drawing at (0, 0) at natural size fills the target
    // rectangle, and the painter does the scaling.
    painter.setViewport(scanPrintTarget(painter.viewport(), printer.resolution(), m_image, *options));
    painter.setWindow(m_image.rect());
    painter.drawImage(0, 0, m_image);
    painter.end();
}

// When the removal fails, the list and the view are left untouched.
void TSCAN_FORM::SUPPRIMERClick()
{
    if (!m_ui.confirm(QStringLiteral("Confirmer la suppression?")))
        return;
    try {
        m_pages.removeCurrent();
    } catch (const archive::ArchiveError& e) {
        m_ui.warn(e.message());
        return;
    }
    fillPageList();
    if (m_pages.isEmpty()) {
        clearImage();
        return;
    }
    // The refill has muted the grid's signal, so the page now current is loaded here. Unlike a
    // move in the list, a missing or unreadable file is reported to the user.
    const QString path = m_pages.currentPagePath();
    if (!QFileInfo::exists(path) || !loadPage(path)) {
        clearImage();
        m_ui.inform(QString::fromUtf8(archive::kFileMissingAfterDelete));
    }
}

void TSCAN_FORM::BXClick()
{
    bool ok = false;
    const QString text = m_ui.askText(QStringLiteral("Rotation Angle"), QStringLiteral("45"), &ok, false,
                                      QStringLiteral("Rotate"));
    if (!ok)
        return;
    bool number = false;
    const double angle = text.trimmed().toDouble(&number);
    if (!number) {
        m_ui.warn(QStringLiteral("« %1 » n'est pas un angle valide (un nombre, le point comme séparateur).")
                      .arg(text));
        return;
    }
    rotate(angle);
}

// Turns m_image itself, so rotations add up: 90 then 180 gives 270. At free angles the canvas
// grows each time: a page of 100 by 100 turned by 45 needs about 141 on each side. Loading the
// page again brings back the filed picture.
void TSCAN_FORM::rotate(double degrees)
{
    if (m_image.isNull())
        return;
    // Only the view turns: the archived file stays as it was filed. The corners a free angle
    // uncovers are white.
    QTransform turn;
    turn.rotate(degrees);
    const QRect bounds = turn.mapRect(m_image.rect());
    QImage rotated(bounds.size(), QImage::Format_RGB32);
    rotated.fill(Qt::white);
    {
        QPainter painter(&rotated);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The turned rectangle may start at negative coordinates: 100 by 50 turned by 90 degrees
        // covers x from -50 to 0. The shift by 50 brings it into the new image; since the rotation
        // is combined after it, points are turned first and shifted next.
        painter.translate(-bounds.topLeft());
        painter.setTransform(turn, true);
        painter.drawImage(0, 0, m_image);
    }
    // A new QImage has its own default resolution; without the copy, the actual-size print would
    // come out at a wrong size after a rotation.
    rotated.setDotsPerMeterX(m_image.dotsPerMeterX());
    rotated.setDotsPerMeterY(m_image.dotsPerMeterY());
    m_image = rotated;
    applyZoom(m_zoom);
}

// Does nothing for a record without a key. A failure while building the screen is shown as a
// warning and nothing opens, whereas a failure to get the first page's path is reported and the
// screen still opens.
void openArchive(TDM& dm, UserInteraction& ui, const CompanyContext& company, const Screen::ModalRunner& run,
                 int category, const QVariant& piece, QWidget* parent)
{
    if (!piece.isValid() || piece.isNull())
        return;
    std::unique_ptr<TSCAN_FORM> screen;
    try {
        screen = std::make_unique<TSCAN_FORM>(dm, ui, company, category, piece, parent);
    } catch (const std::exception& e) {
        ui.warn(QString::fromUtf8(e.what()));
        return;
    }
    if (!screen->pages().isEmpty()) {
        QString first;
        try {
            first = screen->pages().currentPagePath();
        } catch (const archive::ArchiveError& e) {
            ui.warn(e.message());
        }
        // Told before the screen runs, since showFocusedPage passes over a missing file in
        // silence.
        if (!first.isEmpty() && !QFileInfo::exists(first)) {
            screen->clearImage();
            ui.inform(QString::fromUtf8(archive::kArchiveFileMissing));
        }
    }
    screen->setModalRunner(run);
    // The caller's runner shows the screen when there is one; otherwise it runs as an ordinary
    // modal dialog.
    if (run)
        run(*screen);
    else
        screen->exec();
}

void openArchive(const ScreenContext& context, int category, const QVariant& piece, QWidget* parent)
{
    openArchive(*context.dm, *context.ui, context.company, context.run, category, piece, parent);
}

} // namespace vorta::widgets
