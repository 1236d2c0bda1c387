/*
 * Shows the proformas of a period with the lines of the current one, and starts printing, Excel
 * output, transfer to a delivery note and locking from there. The constructor creates the list
 * and, when reports are available, the printer; buildWindow then describes both grids, footers and
 * menus in one Setup that buildList turns into widgets. Menu actions go through guarded handlers
 * that hand the work to the printer, the workbook writer or the conversion. Editing opens
 * TEDIT_PROFORMA on the same context.
 */
#include "sales/proformas/ui/liste_proforma.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "sales/proformas/proforma_conversion.h"
#include "sales/proformas/proforma_printer.h"
#include "sales/proformas/proforma_workbook.h"
#include "sales/proformas/ui/edit_proforma.h"
#include "ui_common/file_choice.h"
#include "ui_common/list_footer.h"
#include "ui_common/show_print.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace vorta::sales::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

const QString kLayoutFile = QStringLiteral("proforma.ini");
const QString kDocumentsSection = QStringLiteral("VENTES");

// Unscoped, so that the values convert to the int that printModel takes. There, anything other
// than Preview or Printer is treated as Pdf.
enum Destination { Preview, Printer, Pdf };

} // namespace

TLISTE_PROFORMA::TLISTE_PROFORMA(const ProformaScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_PROFORMA"));
    // Created before buildWindow, which reads the period, the documents dataset and the column
    // schema from it.
    m_list = std::make_unique<ProformaList>(m_dm, m_ui, *context.clock, context.programFolder);
    setDocumentList(*m_list);
    // Without reports m_printer stays null: printEntries disables the entries that need it, and
    // the print handlers return early.
    if (context.reports) {
        m_printer = std::make_unique<ProformaPrinter>(m_dm, *context.reports, context.archiveFolder,
                                                      context.programFolder, m_ui);
        m_printer->setPrinterOutput(report::printOnDefaultPrinter);
    }
    buildWindow();
}

TLISTE_PROFORMA::~TLISTE_PROFORMA() = default;

void TLISTE_PROFORMA::buildWindow()
{
    Setup setup;
    setup.title = QStringLiteral("Liste  des factures proforma");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("VENTES");
    setup.documents.dataset = &m_list->documents();
    GridColumn locked = GridColumn::plain(m_list->schema().locked, QString());
    // Only the value 1 reads "Validée"; 0, an empty field or any other number reads "Ouverte".
    locked.format = [](const QVariant& v) {
        return v.toLongLong() == 1 ? QStringLiteral("Validée") : QStringLiteral("Ouverte");
    };
    setup.documents.columns << locked << numberColumn(m_list->schema(), QStringLiteral("N° FACT"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup("ID_CLIENT", QStringLiteral("CLIENTS"), m_dm.CLIENTS(),
                                                  "ID_CLIENT", "DENOMINATION")
                            << GridColumn::plain("TOTAL_HT", QStringLiteral("TOTAL H.T."))
                            << GridColumn::plain("TOTAL_TVA", QStringLiteral("TOTAL TVA"))
                            << GridColumn::plain("TOTAL_TTC", QStringLiteral("TOTAL T.T.C."))
                            << GridColumn::plain("REMISE", QStringLiteral("REMISE"))
                            << GridColumn::plain("TOTAL_FACTURE", QStringLiteral("TOTAL FACTURE"));
    // Several whole rows can be selected, which is what selectedDocumentRows supplies to printing
    // and PDF output. Section 3 is the CLIENTS column, so its index follows the order of the
    // columns above.
    setup.documents.prepare = [](DatasetGrid& g) {
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.horizontalHeader()->resizeSection(3, 240);
    };
    setup.lines.name = QStringLiteral("DETAIL_VENTE");
    setup.lines.dataset = &m_dm.ds(QStringLiteral("LIGNES_PROFORMA"));
    setup.lines.columns << GridColumn::lookup("ID_ART", QStringLiteral("REF"), m_dm.ARTICLES(), "ID_ART",
                                              "REF")
                        << GridColumn::lookup("ID_ART", QStringLiteral("DESIGNATION"), m_dm.ARTICLES(),
                                              "ID_ART", "DESIGNATION")
                        << GridColumn::plain("QTE", QStringLiteral("QTE"))
                        << GridColumn::plain("PRIX_U", QStringLiteral("PRIX U."))
                        << GridColumn::plain("HT", QStringLiteral("H.T."))
                        << GridColumn::plain("TAUX_TVA", QStringLiteral("TVA"));
    // Section 1 is DESIGNATION in the column order above.
    setup.lines.prepare = [](DatasetGrid& g) { g.horizontalHeader()->resizeSection(1, 280); };
    setup.layoutFile = kLayoutFile;
    setup.layoutSection = kDocumentsSection;
    setup.printMenuName = QStringLiteral("AdvPopupMenu2");
    setup.printEntries = printEntries();
    // Counted and summed on the server over the whole period, whatever rows the grid fetched.
    setup.documents.footer =
        documents::FooterSpec{QStringLiteral("Nombre de facture"),
                              {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T.")},
                               {QStringLiteral("TOTAL_TVA"), QStringLiteral("TOTAL TVA")},
                               {QStringLiteral("TOTAL_TTC"), QStringLiteral("TOTAL T.T.C.")},
                               {QStringLiteral("TIMBRE"), QStringLiteral("TIMBRE")},
                               {QStringLiteral("TOTAL_FACTURE"), QStringLiteral("TOTAL FACTURE")},
                               {QStringLiteral("REMISE"), QStringLiteral("REMISE")}}};
    // The empty list means that lines are counted but no column is summed.
    setup.lines.footer = documents::FooterSpec{QStringLiteral("Nombre de lignes"), {}};
    // Every part of the setup has to be filled in before this call. The grids and the filter are
    // used only after it, when VENTES and DETAIL_VENTE become second names for the same two grids.
    buildList(setup);
    VENTES = documentsGrid;
    DETAIL_VENTE = linesGrid;
    documentsFilter->setObjectName(QStringLiteral("VENTESFilter"));

    gridPopup = new QMenu(this);
    gridPopup->setObjectName(QStringLiteral("AdvPopupMenu1"));
    gridPopup->addAction(QStringLiteral("Transfert en B.L."), this, &TLISTE_PROFORMA::ransfertenBL1Click)
        ->setObjectName(QStringLiteral("ransfertenBL1"));
    setPopup(*VENTES, gridPopup);
}

// Builds one submenu per print command, each with preview, printer and PDF, followed by the list
// report and the Excel entries. A submenu is enabled when there is a printer and the reports
// contain the command's layout; a missing layout therefore disables its own submenu and leaves the
// others alone.
QList<widgets::DocumentListScreen::PrintEntry> TLISTE_PROFORMA::printEntries()
{
    QList<PrintEntry> entries;
    const bool printing = m_printer != nullptr;
    for (const ProformaPrintCommand& command : proformaPrintCommands()) {
        QList<PrintEntry> outputs;
        const std::pair<const char*, int> destinations[] = {
            {"Aperçu", Preview}, {"Imprimer la sélection", Printer}, {"Sélection vers PDF", Pdf}};
        // The command is captured by copy because the action runs long after this loop has ended.
        // The destination is captured through an initialiser, since a structured binding cannot be
        // captured by plain name before C++20.
        for (const auto& [caption, destination] : destinations)
            outputs << PrintEntry::action(
                QString::fromUtf8(caption), {},
                [this, command, destination = destination] { printModel(command, destination); });
        // The order of the test matters: printing is false when there are no reports, so the
        // pointer is not followed in that case.
        entries << PrintEntry::submenu(command.caption, command.handler, outputs,
                                       printing && m_ctx.reports->contains(command.layout));
    }
    // The list report depends on the printer; the Excel entries do not, and they are given no such
    // condition.
    entries << PrintEntry::separator()
            << PrintEntry::action(
                   QStringLiteral("L'etat des factures"), QStringLiteral("Letatdesfactures1"),
                   [this] { Letatdesfactures1Click(); }, printing)
            << PrintEntry::action(QStringLiteral("Proforma excel 01"), QStringLiteral("Proformaexcel1"),
                                  [this] { Proformaexcel1Click(); })
            << PrintEntry::action(QStringLiteral("Proforma excel 02"), QStringLiteral("Proformaexcel021"),
                                  [this] { Proformaexcel021Click(); })
            << PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                                  [this] { VersExcel1Click(); });
    return entries;
}

// Preview covers the current document alone, while printer and PDF take the selected rows. With
// three rows selected, "Aperçu" therefore shows one proforma and the other two outputs receive all
// three. Nothing happens without a current document, even for the outputs that work on the
// selection.
void TLISTE_PROFORMA::printModel(const ProformaPrintCommand& command, int destination)
{
    guarded([&] {
        if (!m_printer || !m_printer->hasCurrentDocument())
            return;
        if (destination == Preview) {
            if (auto doc = m_printer->previewCurrent(command)) {
                widgets::showPrint(m_ctx, *doc, this);
            }
        } else if (destination == Printer) {
            m_printer->printSelection(command, selectedDocumentRows());
        } else {
            const QString folder = widgets::askPdfFolder(m_ctx, this);
            // An empty folder means that none was chosen, and nothing is written.
            if (!folder.isEmpty()) {
                const QStringList files = m_printer->pdfSelection(command, selectedDocumentRows(), folder);
                // The status names the files produced, such as "PDF écrit : a.pdf, b.pdf", and is
                // left as it was when there are none.
                if (!files.isEmpty())
                    m_ui.status(QStringLiteral("PDF écrit : %1").arg(files.join(QStringLiteral(", "))));
            }
        }
    });
}

void TLISTE_PROFORMA::Letatdesfactures1Click()
{
    guarded([&] {
        if (!m_printer)
            return;
        // The period is read from the two date boxes at the moment of the click and passed as
        // text: 5 March 2024 becomes "05/03/2024". No window opens when the printer returns no
        // document.
        if (auto doc = m_printer->previewList(DU->date().toString(QStringLiteral("dd/MM/yyyy")),
                                              AU->date().toString(QStringLiteral("dd/MM/yyyy")))) {
            widgets::showPrint(m_ctx, *doc, this);
        }
    });
}

void TLISTE_PROFORMA::writeWorkbook(ProformaWorkbookModel model)
{
    guarded([&] {
        // Declared outside the if, so that an opener created here lives until
        // writeProformaWorkbook has returned. An opener supplied by the context is borrowed and
        // takes precedence; this pointer then stays empty.
        std::unique_ptr<excel::DesktopOpener> system;
        excel::DesktopOpener* opener = m_ctx.opener;
        if (!opener) {
            system = std::make_unique<excel::SystemDesktopOpener>();
            opener = system.get();
        }
        writeProformaWorkbook(m_dm, m_ui, model, {m_ctx.programFolder, m_ctx.company.companyCode}, opener);
    });
}

void TLISTE_PROFORMA::Proformaexcel1Click()
{
    writeWorkbook(ProformaWorkbookModel::Identity);
}

void TLISTE_PROFORMA::Proformaexcel021Click()
{
    writeWorkbook(ProformaWorkbookModel::Letterhead);
}

void TLISTE_PROFORMA::ransfertenBL1Click()
{
    guarded([&] {
        // A new conversion is built for each click and lasts for this one call, so no state
        // carries over to the next transfer.
        ProformaConversion(m_dm, m_ui, *m_ctx.clock, m_ctx.login, m_ctx.stockGuard).toDeliveryNote();
    });
}

// ------------------------------------------------------------------ hooks

void TLISTE_PROFORMA::showEntry(bool)
{
    // Lives on the stack: the window and its ProformaEntry are destroyed as soon as showModal
    // returns. The hook's argument is not used, so the same window opens in either case.
    TEDIT_PROFORMA screen(m_ctx, this);
    showModal(screen);
}

void TLISTE_PROFORMA::doubleClicked(int column)
{
    // Calls toggleLock for a double click on any column and tells it whether that was the lock
    // column; the list decides what follows.
    m_list->toggleLock(isLockColumn(column));
}

} // namespace vorta::sales::ui
