/*
 * Builds the list screens of other stock exits and entries, and the read-only detail report that
 * the exit list opens. Both lists follow the same order: the shared base makes the queries ready,
 * the subclass creates its list logic and hands it over, then a Setup describing columns, footers
 * and print entries goes to buildList. Print entries end in printVoucher or printPeriodList, which
 * do nothing without a report engine. The detail report describes itself in a ReportSetup and
 * loads its rows through reload, at construction and again when the period is left.
 */
#include "stock/ui/liste_autres_mouvements.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "stock/other_movement_prints.h"
#include "stock/other_movement_schema.h"
#include "stock/ui/edit_autres_entrees.h"
#include "stock/ui/edition_autres_sorties.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"
#include "ui_common/show_print.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::GridColumn;

namespace {

// The list logic receives just these two values of the login; they are filled by position, the
// user id first.
documents::ListUser listUser(const StockScreenContext& c)
{
    return {c.login.userId, c.login.verouiller};
}

} // namespace

// ------------------------------------------------------------------ both lists

OtherMovementListScreen::OtherMovementListScreen(const StockScreenContext& context, Rights rights,
                                                 const QString& name, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(name);
    // Done in the base constructor so that it comes before a subclass creates its list or looks up
    // a dataset by name.
    ensureOtherMovementQueries(*context.dm);
}

OtherMovementListScreen::~OtherMovementListScreen() = default;

// Gives the part of the setup both lists have in common. It reads title, period and dataset
// through documentList(), so setList must have been called before; the caller then adds names,
// columns, footers and print entries.
widgets::DocumentListScreen::Setup
OtherMovementListScreen::listSetup(const documents::DocumentKind& kind) const
{
    Setup setup;
    setup.title = kind.listTitle;
    setup.from = documentList()->from();
    setup.to = documentList()->to();
    setup.documents.dataset = &documentList()->documents();
    return setup;
}

// Prints the focused document with the named layout; `family` tells movementVoucher whether it is
// an exit or an entry. The early return leaves only the lambda, and without a report engine
// nothing is shown.
void OtherMovementListScreen::printVoucher(MovementFamily family, const QString& layout)
{
    guarded([&] {
        if (!m_ctx.reports)
            return;
        widgets::showDocumentPrint(m_ctx, documentList()->documents(),
                                   movementVoucher(m_dm, family, layout, m_ctx.archiveFolder), this);
        // The lines grid finds its REF through ARTICLES, so the dataset has to be open once the
        // print is over.
        documents::opened(m_dm.ARTICLES());
    });
}

// Previews a list for the dates that stand in the DU and AU boxes at the moment of the click. An
// invalid `depotId` means that no depot is given. previewPeriodList may return nothing, and then
// no print window opens.
void OtherMovementListScreen::printPeriodList(const QString& layout, const QString& dataset,
                                              const QVariant& depotId, bool skipWhenEmpty)
{
    guarded([&] {
        if (!m_ctx.reports)
            return;
        if (auto doc = previewPeriodList(m_dm, *m_ctx.reports,
                                         {layout, dataset, DU->date(), AU->date(), depotId, skipWhenEmpty},
                                         m_ctx.archiveFolder))
            widgets::showPrint(m_ctx, *doc, this);
    });
}

// ------------------------------------------------------------------ other exits

TLISTE_AUTRES_SORTIES::TLISTE_AUTRES_SORTIES(const StockScreenContext& context, Rights rights,
                                             QWidget* parent)
    : OtherMovementListScreen(context, rights, QStringLiteral("TLISTE_AUTRES_SORTIES"), parent)
{
    TDM& dm = *context.dm;
    m_list = std::make_unique<OtherExitList>(dm, *context.ui, *context.clock, listUser(context));
    // Has to come before listSetup, which reads the period and the documents from the list set
    // here.
    setList(*m_list);
    Setup setup = listSetup(otherExitKind());
    setup.documents.name = QStringLiteral("VENTES");
    setup.documents.columns
        << lockCheckColumn(m_list->schema())
        << GridColumn::lookup("ID_MAGAZIN", QStringLiteral("DEPOTS"), dm.MAGAZINS(), "ID_MAG", "MAGAZIN")
        << numberColumn(m_list->schema(), QStringLiteral("N° BON")) << dateColumn(m_list->schema())
        << GridColumn::lookup("ID_AUTRES_SORTIES", QStringLiteral("NATURES AUTRES SORTIES"),
                              dm.ds(QStringLiteral("TYPE_AUTRES_SORTIES")), "ID_TYPE", "LIBELLE")
        << GridColumn::plain("REPRESENTANT", QStringLiteral("BENEFICIERE"))
        << GridColumn::plain("TOTAL_CONSOMMATION", QStringLiteral("TOTAL"));
    setup.documents.footer = documents::FooterSpec{
        QString(), {{QStringLiteral("TOTAL_CONSOMMATION"), QStringLiteral("TOTAL")}}, QStringLiteral("   ")};
    setup.lines.name = QStringLiteral("DETAIL_VENTE");
    setup.lines.dataset = &dm.SORTIES();
    setup.lines.footer = documents::FooterSpec{QString(), {{QStringLiteral("CONSOMATION"), QString()}}};
    // The lines' footer shows the sum of CONSOMATION alone, without a count of lines.
    setup.lines.footer->showCount = false;
    setup.lines.columns << GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), dm.ARTICLES(), "ID_ART",
                                              "REF")
                        << GridColumn::plain("DESIGNATION", QStringLiteral("DESIGNATION"))
                        << GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"),
                                              dm.ds(QStringLiteral("UNITES")), "ID_UNITE", "UNITE")
                        << GridColumn::plain("QUANTITE", QStringLiteral("QTE"))
                        << GridColumn::plain("CR_U", QStringLiteral("COUT"))
                        << GridColumn::plain("CONSOMATION", QStringLiteral("CONSOMATION"));
    // Adds the depot box to the top bar. Each entry carries the depot's name as text and its
    // ID_MAG as data, and "Sorties détails " uses both: the name to find the row, the id as the
    // report's parameter.
    setup.addFilters = [this, &dm] {
        depot = new QComboBox(this);
        depot->setObjectName(QStringLiteral("depot"));
        data::Dataset& depots = documents::opened(dm.MAGAZINS());
        // Fetches all rows first, so that recordCount covers the whole table and no depot is left
        // out of the box.
        depots.fetchAll();
        for (int r = 0; r < depots.recordCount(); ++r)
            depot->addItem(depots.displayTextAt(r, depots.field(QStringLiteral("MAGAZIN")).index()),
                           depots.valueAt(r, depots.field(QStringLiteral("ID_MAG")).index()));
        // Moves the dataset, not the box: Qt selects the first entry added to an empty combo box.
        // With depots A, B and C the box shows A while MAGAZINS stands on C, until something moves
        // it.
        if (!depots.isEmpty())
            depots.last();
        topBar()->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
        topBar()->addWidget(depot);
        addToEnterRound(depot);
    };
    using Entry = PrintEntry;
    setup.printEntries = {
        Entry::action(QStringLiteral("L'etat des bons de sorties"), {}, {}),
        Entry::action(QStringLiteral("Liste des articles sorties"), {},
                      [this] {
                          // This list covers all depots (no depot id) and is not skipped when it
                          // has no rows; "Sorties détails " below does the opposite on both
                          // points.
                          printPeriodList(QStringLiteral("Liste_Articles_Sorties"),
                                          QStringLiteral("liste_articles_sorties"), {}, false);
                      }),
        Entry::action(QStringLiteral("Sorties détails "), {},
                      [this] {
                          // Puts MAGAZINS on the depot shown in the box before printing, since its
                          // current row does not follow the box by itself.
                          m_dm.MAGAZINS().locate(QStringLiteral("MAGAZIN"), depot->currentText());
                          printPeriodList(QStringLiteral("details_sorties"), QStringLiteral("ventes_details"),
                                          depot->currentData(), true);
                      }),
        Entry::action(QStringLiteral("Vers Excel"), {}, [this] { VersExcel1Click(); }),
        Entry::separator(),
        Entry::action(
            QStringLiteral("Bon de sortie A4 valorisé"), {},
            [this] { printVoucher(MovementFamily::OtherExit, QStringLiteral("BON_SORTIE_VALEUR")); }),
        Entry::action(QStringLiteral("Bon de sortie A4 quantitatif"), {},
                      [this] { printVoucher(MovementFamily::OtherExit, QStringLiteral("BON_SORTIE")); }),
        Entry::separator(),
        Entry::action(QStringLiteral("Bon de sortie 1/2 page"), {},
                      [this] { printVoucher(MovementFamily::OtherExit, QStringLiteral("BSINTERNE")); }),
    };
    buildList(setup);

    cxButton1 = new QPushButton(QStringLiteral("Détails"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter could then
    // press this one instead of moving between the fields.
    cxButton1->setAutoDefault(false);
    topBar()->addWidget(cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, &TLISTE_AUTRES_SORTIES::cxButton1Click);
}

TLISTE_AUTRES_SORTIES::~TLISTE_AUTRES_SORTIES() = default;

// The entry screen lives on the stack, so showModal must not return before the user has closed it.
// `isNew` separates adding a document from changing the focused one.
void TLISTE_AUTRES_SORTIES::showEntry(bool isNew)
{
    TEDITION_AUTRES_SORTIES screen(m_ctx, isNew, this);
    showModal(screen);
}

// The detail screen loads its rows in its constructor and closes its dataset in its destructor, so
// the dataset is closed again when this handler ends.
void TLISTE_AUTRES_SORTIES::cxButton1Click()
{
    guarded([&] {
        // The detail always covers the fiscal year, whatever the list's dates.
        TLISTE_VENTES_PRODUITS_CLIENTS screen(m_ctx, documents::fiscalYearStart(m_dm),
                                              documents::fiscalYearEnd(m_dm), this);
        showModal(screen);
    });
}

// ------------------------------------------------------------------ other entries

TLISTE_AUTRES_ENTREES::TLISTE_AUTRES_ENTREES(const StockScreenContext& context, Rights rights,
                                             QWidget* parent)
    : OtherMovementListScreen(context, rights, QStringLiteral("TLISTE_AUTRES_ENTREES"), parent)
{
    TDM& dm = *context.dm;
    m_list = std::make_unique<OtherEntryList>(dm, *context.ui, *context.clock, listUser(context));
    // As in the exit list, this precedes listSetup, which depends on it.
    setList(*m_list);
    Setup setup = listSetup(otherEntryKind());
    setup.documents.name = QStringLiteral("ACHATS");
    setup.documents.columns << lockCheckColumn(m_list->schema())
                            << numberColumn(m_list->schema(), QStringLiteral("N° BON"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup(
                                   "ID_TYPE_AUTRES_ENTREES", QStringLiteral("NATURES BONS D'ENTREES"),
                                   dm.ds(QStringLiteral("TYPE_AUTRES_ENTREES")), "ID_TYPE", "LIBELLE")
                            << GridColumn::plain("TOTAL_HT", QStringLiteral("TOTAL"));
    setup.documents.footer = documents::FooterSpec{
        QString(), {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL")}}, QStringLiteral("   ")};
    setup.lines.name = QStringLiteral("DETAIL_ACHAT");
    setup.lines.dataset = &dm.ENTREES();
    // REF and DESIGNATION are both looked up in ARTICLES through the same ID_ARTICLE. The exit
    // list takes DESIGNATION from the field of its line dataset instead, so the two lists need not
    // show the same text for an article.
    setup.lines.columns << GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), dm.ARTICLES(), "ID_ART",
                                              "REF")
                        << GridColumn::lookup("ID_ARTICLE", QStringLiteral("DESIGNATION"), dm.ARTICLES(),
                                              "ID_ART", "DESIGNATION")
                        << GridColumn::plain("QUANTITE", QStringLiteral("QTE"));
    using Entry = PrintEntry;
    setup.printEntries = {
        Entry::action(QStringLiteral("L'etat des bons d'entrées"), {}, {}),
        Entry::action(QStringLiteral("Liste des articles entrées"), {},
                      [this] {
                          printPeriodList(QStringLiteral("liste_articles_entrees"),
                                          QStringLiteral("liste_articles_entree"), {}, false);
                      }),
        Entry::action(QStringLiteral("Vers Excel"), {}, [this] { VersExcel1Click(); }),
        Entry::separator(),
        Entry::action(QStringLiteral("Bon d'entrée A4"), {},
                      [this] { printVoucher(MovementFamily::OtherEntry, QStringLiteral("BEINTERNEA4")); }),
        Entry::separator(),
        Entry::action(QStringLiteral("Bon d'entrée 1/2 page"), {},
                      [this] { printVoucher(MovementFamily::OtherEntry, QStringLiteral("BEINTERNE")); }),
    };
    buildList(setup);
}

TLISTE_AUTRES_ENTREES::~TLISTE_AUTRES_ENTREES() = default;

// Opens the entry screen on the stack, as the exit list does. showPallets is called before
// showModal so that the columns are settled when the screen appears; for an existing document it
// is not called and the screen keeps its own default.
void TLISTE_AUTRES_ENTREES::showEntry(bool isNew)
{
    TEDIT_AUTRES_ENTREES screen(m_ctx, isNew, this);
    // The pallet and carton columns are for a new document of a company using pallets.
    if (isNew) {
        const data::Dataset& settings = documents::opened(m_dm.PARAMETRES());
        // Only the value 1 turns the columns on. A null or non-numeric setting converts to 0 and
        // leaves them off.
        screen.showPallets(documents::currentValue(settings, QStringLiteral("USE_PALETTE")).toLongLong() ==
                           1);
    }
    showModal(screen);
}

// ------------------------------------------------------------------ whole-year detail

namespace {

// The field name is plain ASCII, but the caption needs fromUtf8: the degree sign in "N°" is two
// bytes in UTF-8, and reading it as Latin-1 would show "NÂ°".
widgets::ReportColumn detailColumn(const char* field, const char* caption)
{
    widgets::ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    return c;
}

// Describes the detail report. It is a free function because its result is an argument of the base
// constructor, at a time when the screen's own members do not exist yet.
widgets::ReportSetup exitDetails(const StockScreenContext& context, const QDate& from, const QDate& to)
{
    // Must precede the lookup by name below, which needs LISTE_AUTRES_SORTIES to be ready.
    ensureOtherMovementQueries(*context.dm);
    widgets::ReportSetup s;
    s.objectName = QStringLiteral("TLISTE_VENTES_PRODUITS_CLIENTS");
    s.dataset = &context.dm->ds(QStringLiteral("LISTE_AUTRES_SORTIES"));
    s.gridName = QStringLiteral("cxGrid2");
    s.columns = {detailColumn("DATE_PIECE", "DATE"),      detailColumn("NUM_PIECE", "N°"),
                 detailColumn("PROJET", "PROJETS"),       detailColumn("REF", "REF"),
                 detailColumn("PRODUIT", "PRODUIT"),      detailColumn("QTE", "QTE"),
                 detailColumn("PRIX_UNITAIRE", "PRIX U"), detailColumn("TTC", "TOTAL")};
    s.dates = widgets::ReportSetup::Dates::Period;
    s.from = from;
    s.to = to;
    // `du` and `au` are the names under which the two dates reach the dataset's query; they have
    // to match the parameters written there.
    s.fromParam = QStringLiteral("du");
    s.toParam = QStringLiteral("au");
    s.enterMoves = widgets::ReportSetup::EnterMoves::ToGrid;
    widgets::ReportTextFooter footer;
    footer.countText = QStringLiteral("%1");
    // Each sum has its own format: quantities show decimals only where needed (12.5), amounts keep
    // two (12.50).
    footer.sums = {{QStringLiteral("QTE"), QStringLiteral("QTE"), QStringLiteral("#,0.##")},
                   {QStringLiteral("TTC"), QStringLiteral("TOTAL"), QStringLiteral("#,0.00")}};
    footer.separator = QStringLiteral("   ");
    s.textFooter = footer;
    s.printName = QStringLiteral("Imprimer");
    s.excel = false;
    s.printNeedsRow = false;
    // Printing here means exporting: a yes to the question sends the grid to a workbook, a no does
    // nothing.
    s.print = [](widgets::ReportScreen& screen) {
        if (screen.context().ui->confirm(QStringLiteral("Vers Excel")))
            screen.exportExcel();
    };
    return s;
}

} // namespace

TLISTE_VENTES_PRODUITS_CLIENTS::TLISTE_VENTES_PRODUITS_CLIENTS(const StockScreenContext& context,
                                                               const QDate& from, const QDate& to,
                                                               QWidget* parent)
    : ReportScreen(context, exitDetails(context, from, to), parent)
{
    // Both members are second names for widgets the base has already built; the base constructor
    // must have run, and nothing here owns them.
    cxGrid2 = grid();
    Imprimer = IMPRIMER;
    reload();
}

// The dataset belongs to the data module and outlives the screen, so it is closed here. The
// destructor body runs before the base is torn down, which keeps dataset() usable.
TLISTE_VENTES_PRODUITS_CLIENTS::~TLISTE_VENTES_PRODUITS_CLIENTS()
{
    dataset().close();
}

// Runs the query again without comparing dates, so it reloads even when the period has not
// changed.
void TLISTE_VENTES_PRODUITS_CLIENTS::periodExit()
{
    reload();
}

// Goes through the button rather than the print function, so Qt ignores the call while the button
// is disabled.
void TLISTE_VENTES_PRODUITS_CLIENTS::ImprimerClick()
{
    IMPRIMER->click();
}

} // namespace vorta::stock::ui
