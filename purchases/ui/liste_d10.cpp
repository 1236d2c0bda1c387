/*
 * Shows the import files of a period with the cost lines of the focused one, and leads from there
 * to their prints, workbook exports, scanned pages and attached invoices. The constructor makes
 * the ImportFileList, gives it to the base list and sets the default way to open the entry screen,
 * before buildWindow describes grids, footer and print menu in a Setup. Prints share one route: a
 * renderer is passed to preview, which runs it only when a report engine is there and shows
 * whatever document comes back.
 */
#include "purchases/ui/liste_d10.h"

#include "core/dm/tdm.h"
#include "core/report/document.h"
#include "documents/archive/archive_pages.h"
#include "documents/document_data.h"
#include "documents/printing/print_run.h"
#include "purchases/printing/purchase_prints.h"
#include "purchases/ui/edition_d10.h"
#include "purchases/ui/fact_dd_joint.h"
#include "purchases/ui/purchase_prints.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/scan_form.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// Columns of the files grid, in display order. buildWindow hides one by its position, so adding or
// moving a column before FONCTIONNEMENT means changing that number too.
QList<GridColumn> importFileColumns(const documents::DocumentSchema& schema, Dataset& currencies)
{
    // Captions are decoded as UTF-8 because some are not ASCII ("N° DD"); field names are plain
    // ASCII.
    auto plain = [](const char* field, const char* caption) {
        return GridColumn::plain(QLatin1String(field), QString::fromUtf8(caption));
    };
    using List = widgets::DocumentListScreen;
    return {List::lockColumn(schema), List::numberColumn(schema, QStringLiteral("DOS")),
            List::dateColumn(schema, QStringLiteral("DATE DOS")), plain("NUM_D10", "N° DD"),
            plain("DATE_D10", "DATE DD"), plain("DATE_ECHEANCE", "ECHEANCE"),
            plain("DENOMINATION", "FOURNISSEURS"),
            GridColumn::lookup(QStringLiteral("ID_DEVISES"), QStringLiteral("DEVISE"), currencies,
                               QStringLiteral("ID_DEVISE"), QStringLiteral("DEVISE")),
            plain("TAUX_CHANGE", "TX CHAN."), plain("MONTANT_DEVISE", "MNT DEVISE"),
            plain("FRET_DA", "FRET DA"), plain("FRET", "FRET"),
            // The customs value with the freight in dinars, not CV_DINARS.
            plain("CV_D10", "C.V. DINARS"), plain("TOTAL_DD_HT", "D.D."),
            plain("TOTAL_TRANSPORT_HT", "TRANSPORT"), plain("TOTAL_TRANSITE_HT", "TRANSIT"),
            plain("TOTAL_AUTRES_HT", "AUTRES"), plain("AUTRES_CHARGES", "CHARGES"),
            plain("TOTAL_D10_DA", "TOTAL IMPORT"), plain("VALEUR_STOCK", "EN STOCK"), plain("ECART", "ECART"),
            plain("FONCTIONNEMENT", "FONCTIONNEMENT"), plain("PRECOMPTE_DEPOT", "PRECOMPTES")};
}

// Columns of the cost lines. Both the reference and the designation come from the same ID_ARTICLE
// through the articles dataset, so the line itself supplies only the id. Here too a position is
// used by buildWindow to hide a column.
QList<GridColumn> importLineColumns(Dataset& articles)
{
    auto plain = [](const char* field, const char* caption) {
        return GridColumn::plain(QLatin1String(field), QString::fromUtf8(caption));
    };
    return {GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                               QStringLiteral("ID_ART"), QStringLiteral("REF")),
            GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                               QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
            plain("QUANTITE", "QTE"),
            plain("P_U_DEVISE_N", "P_U_DEVISE_N"),
            plain("MNT_DEVISE", "MNT_DEVISE"),
            plain("FRET", "FRET"),
            plain("COUT_DEVISE", "COUT_DEVISE"),
            plain("COUT_DINARS", "COUT_DINARS"),
            plain("DD", "D.Douane"),
            plain("TRANSPORT", "TRANSPORT"),
            plain("AUTRES", "AUTRES"),
            plain("TRANSITE", "TRANSITE"),
            plain("AUTRES_CHARGES", "AUTRES_CHARGES"),
            plain("VALEUR_DA", "VALEUR_DA"),
            plain("VALEUR_STOCK", "VALEUR_STOCK"),
            plain("COUT_ACHAT", "COUT")};
}

// The footer's sums, captioned as their columns.
const std::pair<const char*, const char*> kFileSums[] = {{"MONTANT_DEVISE", "MNT DEVISE"},
                                                         {"FRET", "FRET"},
                                                         {"CV_D10", "C.V. DINARS"},
                                                         {"TOTAL_DD_HT", "D.D."},
                                                         {"TOTAL_TRANSPORT_HT", "TRANSPORT"},
                                                         {"TOTAL_TRANSITE_HT", "TRANSIT"},
                                                         {"TOTAL_AUTRES_HT", "AUTRES"},
                                                         {"TOTAL_D10_DA", "TOTAL IMPORT"},
                                                         {"FRET_DA", "FRET DA"},
                                                         {"AUTRES_CHARGES", "CHARGES"},
                                                         {"VALEUR_STOCK", "EN STOCK"},
                                                         {"ECART", "ECART"},
                                                         {"PRECOMPTE_DEPOT", "PRECOMPTES"}};

} // namespace

// m_list must exist before buildWindow, which reads its period, schema and datasets. The entry
// callback is a replaceable member: set here to the normal entry screen, it can be exchanged later
// without touching showEntry.
TLISTE_D10::TLISTE_D10(const PurchaseScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_D10"));
    m_list = std::make_unique<ImportFileList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);
    entry = [this](widgets::Screen& opener, bool isNew) { return editImportFile(opener, m_ctx, isNew); };
    buildWindow();
}

TLISTE_D10::~TLISTE_D10() = default;

void TLISTE_D10::buildWindow()
{
    Setup setup;
    setup.title = QStringLiteral("Liste des importatons");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("LISTEDD");
    setup.documents.dataset = &m_list->documents();
    setup.documents.columns =
        importFileColumns(m_list->schema(), documents::opened(m_dm.ds(QStringLiteral("DEVISES"))));
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        // Counted from 0 with the lock column as 0, the number as 1 and the date as 2,
        // FONCTIONNEMENT falls on 21, just after ECART.
        g.setColumnHidden(21, true); // FONCTIONNEMENT
    };
    documents::FooterSpec files{QStringLiteral("Nombre de dossiers"), {}};
    // One footer sum per row of kFileSums. Its captions are plain ASCII, so Latin-1 is enough
    // here, unlike for the column captions.
    for (const auto& [column, caption] : kFileSums)
        files.sums << documents::FooterSum{QLatin1String(column), QLatin1String(caption)};
    setup.documents.footer = files;
    setup.lines.name = QStringLiteral("DETAIL_ACHAT");
    setup.lines.dataset = &m_list->lines();
    setup.lines.columns = importLineColumns(documents::opened(m_dm.ARTICLES()));
    setup.lines.prepare = [](widgets::DatasetGrid& g) {
        // REF and DESIGNATION are 0 and 1, which puts COUT_DINARS at 7.
        g.setColumnHidden(7, true); // COUT_DINARS
    };
    // Builds a print entry that is greyed out when it has something to run but no report engine to
    // run it. An entry without a callback stays enabled, since it needs no engine. The Excel
    // entries bypass this helper for the same reason: they work without reports.
    auto print = [this](const char* caption, const char* name, std::function<void()> run) {
        // Worked out before run is moved into the entry; after the move its state could no longer
        // be relied on.
        const bool enabled = !run || m_ctx.reports;
        return PrintEntry::action(QString::fromUtf8(caption), QLatin1String(name), std::move(run), enabled);
    };
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    setup.printEntries
        << print("Etat des dossiers importation", "Etatdesdossiersimportation1",
                 [this] {
                     // The period is read from the two date boxes when the entry is chosen, not
                     // when the menu is built, so the heading follows the dates shown at that
                     // moment.
                     preview([this] {
                         documents::PrintRun run(m_list->documents(), *m_ctx.reports, *m_ctx.ui);
                         return run.previewCurrent(importFilesPrint(
                             *m_ctx.dm, dateText(DU->date()), dateText(AU->date()), m_ctx.archiveFolder));
                     });
                 })
        << print("Bon de reception standard", "Bondereceptionstandard1",
                 [this] {
                     // This reception slip and the detailed one below use the same print builder
                     // and differ only in the layout passed to it.
                     preview([this] {
                         documents::PrintRun run(m_list->documents(), *m_ctx.reports, *m_ctx.ui);
                         return run.previewCurrent(purchaseDocumentPrint(
                             *m_ctx.dm, purchase_layouts::kImportReception, m_ctx.archiveFolder));
                     });
                 })
        << print("Bon de reception détaillé", "Bondereceptiondtaill1",
                 [this] {
                     preview([this] {
                         documents::PrintRun run(m_list->documents(), *m_ctx.reports, *m_ctx.ui);
                         return run.previewCurrent(purchaseDocumentPrint(
                             *m_ctx.dm, purchase_layouts::kImportDetailedReception, m_ctx.archiveFolder));
                     });
                 })
        << PrintEntry::action(QStringLiteral("Bon de reception détaillé vers Excel"),
                              QStringLiteral("Bondereceptiondtaillversexcel1"),
                              [this] { linesToExcelClick(); })
        << print("Fiche calcul de coût", "Fichecalculdecot1", [this] { costSheetClick(); })
        // The imputation sheet has never had a print of its own.
        << print("Feuille d'imputation", "Feuilledimputation1", nullptr)
        << PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                              [this] { VersExcel1Click(); });
    buildList(setup);
    LISTEDD = documentsGrid;
    DETAIL_ACHAT = linesGrid;
    // Thirteen sums: on two lines rather than wider than the screen.
    documentsFooter->setWordWrap(true);
    // Before the stretch that keeps "Fermer" on the right.
    cxButton1 = widgets::namedButton("cxButton1", QStringLiteral("eDocs D 10"), this);
    cxButton2 = widgets::namedButton("cxButton2", QStringLiteral("Factures jointes"), this);
    // The row ends with the stretch and "Fermer", so count minus 2 is the stretch's own index.
    // With 5 items the first button goes in at 3 and pushes the stretch to 4; the row then has 6
    // items, so the second goes in at 4, right after the first.
    buttonRow()->insertWidget(buttonRow()->count() - 2, cxButton1);
    buttonRow()->insertWidget(buttonRow()->count() - 2, cxButton2);
    connect(cxButton2, &QPushButton::clicked, this, &TLISTE_D10::cxButton2Click);
    // The archive is opened for the ID_ENT_ENT of the data module's current ENTET_ENTREES row. The
    // field may only be read when the dataset is open and has rows; otherwise the click does
    // nothing.
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        auto& files = m_ctx.dm->ENTET_ENTREES();
        if (files.isActive() && !files.isEmpty())
            widgets::openArchive(m_ctx, archive::kImportFiles, files.field("ID_ENT_ENT").value(), this);
    });
    restoreLayout();
    refreshFooters();
}

// Common date form of the print headings and the Excel title, for example 05/03/2024 for 5 March.
// An invalid date gives an empty string, which the title block relies on when no file is focused.
QString TLISTE_D10::dateText(const QDate& date) const
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs a renderer and shows its document. The test on reports must come before the call, because
// the renderers dereference that pointer without checking it. A renderer that returns no document
// ends the action without a window.
void TLISTE_D10::preview(const std::function<std::optional<report::Document>()>& render)
{
    guarded([&] {
        if (!m_ctx.reports)
            return;
        if (const std::optional<report::Document> document = render())
            showPurchasePreview(m_ctx, *document, *this);
    });
}

// Kept as its own method instead of a lambda in the menu; it is covered by the same check in
// preview when called from elsewhere.
void TLISTE_D10::costSheetClick()
{
    preview([this] {
        documents::PrintRun run(m_list->documents(), *m_ctx.reports, *m_ctx.ui);
        return run.previewCurrent(importCostSheetPrint(*m_ctx.dm, m_ctx.archiveFolder));
    });
}

// Prepares the heading placed above the exported lines: the company name in row 0, the
// declaration's number and date in row 1, and the column titles in row 2. The three row settings
// belong together, so another heading row means moving titleRow and adding a height.
excel::ExportOptions TLISTE_D10::titledExport() const
{
    const Dataset& h = m_list->documents();
    // With no current file, number and date stay empty rather than being read from a missing row,
    // and the heading keeps its wording with blanks in it. With number 123 it reads "Numéro D.D. :
    // 123 Du : 05/03/2024". Both values are passed to a single arg call, so a percent sign inside
    // the number is not taken for a placeholder.
    const bool focused = documents::hasCurrentRow(h);
    const QString number = focused ? h.field(QStringLiteral("NUM_D10")).asString() : QString();
    const QDate date = focused ? h.field(QStringLiteral("DATE_D10")).value().toDate() : QDate();
    excel::ExportOptions options;
    excel::CellFormat company;
    company.size = 16;
    excel::CellFormat declaration;
    declaration.size = 11;
    options.headerBlocks
        << excel::HeaderBlock{0,
                              0,
                              0,
                              2,
                              documents::currentValue(documents::opened(m_dm.DOSSIERS()),
                                                      QStringLiteral("DENOMINATION"))
                                  .toString(),
                              company}
        << excel::HeaderBlock{
               1,          0, 1, 6, QStringLiteral("Numéro D.D. : %1 Du : %2").arg(number, dateText(date)),
               declaration};
    options.rowHeights = {{0, 40.0}, {1, 20.0}};
    options.titleRow = 2;
    return options;
}

void TLISTE_D10::linesToExcelClick()
{
    // The export takes the grid itself, together with the options built for the file focused at
    // the time of the click.
    guarded([&] { exportToWorkbook(*DETAIL_ACHAT, titledExport()); });
}

void TLISTE_D10::cxButton2Click()
{
    // Without a focused file there is nothing whose invoices could be shown, so the click is
    // ignored.
    if (!documents::hasCurrentRow(m_list->documents()))
        return;
    guarded([&] { showImportFileInvoices(*this, m_ctx, AttachedInvoicesUse::Show); });
}

void TLISTE_D10::FormShow()
{
    // The grid focuses its first file without a row change: its lines are read here.
    guarded([&] { m_list->documentFocused(); });
    refreshFooters();
}

void TLISTE_D10::showEntry(bool isNew)
{
    // An empty std::function throws when called, hence the test. The callback's result is not used
    // here.
    if (entry)
        entry(*this, isNew);
}

} // namespace vorta::purchases::ui
