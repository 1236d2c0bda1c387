/*
 * Builds the production list window and its reports. The constructor creates the ProductionList,
 * describes the grids in a Setup that buildList turns into widgets, then adds the two report
 * buttons. Moving to another sheet goes through focusedRowChanged to refreshFooters, which totals
 * that sheet's consumption in the database. Adding or changing a sheet is handed to the context's
 * sheetEntry callback, and each report opens its dataset, shows a modal screen on it and closes it
 * again.
 */
#include "production/ui/f_production.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "documents/document_life.h"
#include "production/production_reports.h"
#include "production/ui/production_report_screens.h"
#include "ui_common/show_print.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <vector>

namespace vorta::production::ui {

using widgets::GridColumn;

namespace {

// Fields of the product lines that the prepare step hides from users without the cost right; the
// COUT_DINARS footer total depends on the same flag.
const QString kCostColumns[] = {QStringLiteral("COUT_ACHAT"), QStringLiteral("COUT_DINARS")};

void hideField(widgets::DatasetGrid& grid, const QString& field)
{
    // A negative index means the grid has no such column, and the call then does nothing.
    const int column = grid.columnsModel()->columnOf(field);
    if (column >= 0)
        grid.setColumnHidden(column, true);
}

} // namespace

// The order of the steps matters: the list exists before the Setup takes references to its
// datasets, buildList runs before the extra buttons look for their place in the row, and the
// footers are filled last.
TF_PRODUCTION::TF_PRODUCTION(const ProductionScreenContext& context, int type, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TF_PRODUCTION"));
    TDM& dm = *context.dm;
    ensureProductionQueries(dm);
    m_list =
        std::make_unique<ProductionList>(dm, *context.ui, *context.clock, type,
                                         documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);
    // The list opens on the first sheet's products and consumption.
    m_list->documentFocused();
    // Read once here and copied into the prepare step, so a change of rights shows only in a newly
    // opened list.
    const bool costs = superAdmin();
    // Both lookup sets are opened before any column uses them, since the REF, DESIGNATION and U
    // columns find their text there from the IDs in the lines.
    data::Dataset& articles = documents::opened(dm.ARTICLES());
    data::Dataset& units = documents::opened(dm.ds(QStringLiteral("UNITES")));

    Setup setup;
    setup.title = QString::fromUtf8(list_texts::kTitle);
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("cxGridDBTableView1");
    setup.documents.dataset = &m_list->documents();
    setup.documents.columns << lockCheckColumn(m_list->schema())
                            << GridColumn::lookup("ID_MAGAZIN", QStringLiteral("MAGASINS"), dm.MAGAZINS(),
                                                  "ID_MAG", "MAGAZIN")
                            << numberColumn(m_list->schema(), QStringLiteral("NUM"))
                            << dateColumn(m_list->schema());
    // The number of sheets of the period, however many the grid has fetched.
    setup.documents.footer = documents::FooterSpec{QString(), {}};
    setup.lines.name = QStringLiteral("PRODUCTION");
    setup.lines.dataset = &dm.ENTREES();
    setup.lines.columns << GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), articles, "ID_ART", "REF")
                        << GridColumn::lookup("ID_ARTICLE", QStringLiteral("DESIGNATION"), articles, "ID_ART",
                                              "DESIGNATION")
                        << GridColumn::lookup("ID_UNITE", QStringLiteral("U"), units, "ID_UNITE", "UNITE")
                        << GridColumn::plain("NBRE_PREPARATION", QStringLiteral("N.PREP"))
                        << GridColumn::plain("QUANTITE", QStringLiteral("QTE"))
                        << GridColumn::plain("COUT_ACHAT", QStringLiteral("COUT"))
                        << GridColumn::plain("COUT_DINARS", QStringLiteral("VALEUR"));
    // Without the cost right no footer is set at all, so the total cannot give away what the
    // hidden columns hold.
    if (costs) {
        setup.lines.footer =
            documents::FooterSpec{QString(), {{QStringLiteral("COUT_DINARS"), QString(), "0,0.00"}}};
        setup.lines.footer->showCount = false;
    }
    const bool batches = m_list->showsBatches();
    // The two flags are captured by value, so the step does not depend on the constructor's locals
    // whenever it is run.
    setup.lines.prepare = [batches, costs](widgets::DatasetGrid& grid) {
        if (!batches)
            hideField(grid, QStringLiteral("NBRE_PREPARATION"));
        // Only super-administrators see what production costs.
        if (!costs)
            for (const QString& f : kCostColumns)
                hideField(grid, f);
    };
    // The third pane and its total label are created inside this callback, so consumptionFooter
    // stays null until it has run; refreshFooters allows for that.
    setup.addPanes = [this, &dm, &articles, &units] {
        cxGridDBTableView3 = new widgets::DatasetGrid(dm.SORTIES(), *m_ctx.ui, this);
        cxGridDBTableView3->setObjectName(QStringLiteral("cxGridDBTableView3"));
        cxGridDBTableView3->setColumns(
            {GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), articles, "ID_ART", "REF"),
             GridColumn::plain("DESIGNATION", QStringLiteral("DESIGNATION")),
             GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"), units, "ID_UNITE", "UNITE"),
             GridColumn::plain("QUANTITE", QStringLiteral("QTE")),
             GridColumn::plain("CR_U", QStringLiteral("COUT")),
             GridColumn::plain("HT", QStringLiteral("VALEUR"))});
        cxGridDBTableView3->setReadOnly(true);
        consumptionFooter = new QLabel(this);
        consumptionFooter->setObjectName(QStringLiteral("consumptionFooter"));
        addPane(nullptr, cxGridDBTableView3, consumptionFooter);
    };
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    // The last argument follows the presence of a report engine, and the handler tests for it
    // again before it prints.
    setup.printEntries = {PrintEntry::action(
        QString::fromUtf8(list_texts::kConsumptionSheet), QStringLiteral("Fichedeconsommation1"),
        [this] { Fichedeconsommation1Click(); }, context.reports != nullptr)};
    buildList(setup);

    cxButton1 = new QPushButton(QString::fromUtf8(list_texts::kProductionState), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QString::fromUtf8(list_texts::kDetailedState), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    // The position of cxButton4 is looked up again on each pass, which keeps the order. With
    // cxButton4 at 3, cxButton1 goes in at 3 and pushes it to 4, then cxButton2 goes in at 4: the
    // row reads cxButton1, cxButton2, cxButton4.
    for (QPushButton* b : {cxButton1, cxButton2}) {
        b->setAutoDefault(false);
        buttonRow()->insertWidget(buttonRow()->indexOf(cxButton4), b);
    }
    connect(cxButton1, &QPushButton::clicked, this, &TF_PRODUCTION::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TF_PRODUCTION::cxButton2Click);
    refreshFooters();
}

TF_PRODUCTION::~TF_PRODUCTION() = default;

bool TF_PRODUCTION::superAdmin()
{
    return productionCostsShown(m_ctx);
}

void TF_PRODUCTION::showEntry(bool isNew)
{
    if (m_ctx.sheetEntry) {
        // Closing the consumption header at the end of the entry closes the articles with it (and the
        // units with the articles): the list's product and consumption columns would show blank
        // references and units until it is opened again.
        std::vector<data::Dataset*> lookups;
        // Only the sets open at this moment are remembered, so one that was closed before the
        // entry is not opened on its account.
        for (data::Dataset* d : {&m_dm.ARTICLES(), &m_dm.ds(QStringLiteral("UNITES"))})
            if (d->isActive())
                lookups.push_back(d);
        // The reopening below helps only because it comes after the entry has ended, so the
        // callback has to return once the screen is closed, not before.
        m_ctx.sheetEntry(m_ctx, {&productionSchema(), isNew, m_list->type()}, this);
        for (data::Dataset* d : lookups)
            documents::opened(*d);
        return;
    }
    // Without the entry screen a new sheet, numbered and stored already, is given up at once.
    if (isNew)
        documents::EntryStay(m_dm, productionSchema(), true).giveUp();
}

void TF_PRODUCTION::focusedRowChanged()
{
    // The base class handles the new row first, so the totals are read for the sheet now in focus.
    DocumentListScreen::focusedRowChanged();
    refreshFooters();
}

void TF_PRODUCTION::refreshFooters()
{
    DocumentListScreen::refreshFooters();
    // The base class may ask for the footers while the window is still being built, before the
    // label exists.
    if (!consumptionFooter)
        return;
    const QVariant consumption = m_list->focusedConsumption();
    // A sheet without a consumption header gets an empty label, which tells it apart from one
    // whose consumption adds up to zero.
    if (consumption.isNull()) {
        consumptionFooter->clear();
        return;
    }
    // Summed by the database, so the total does not depend on how many lines the grid has fetched.
    // COALESCE turns the null sum of a header without lines into 0.
    const QVariant sum = db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT COALESCE(SUM(HT), 0) FROM SORTIES WHERE ID_ENTETE = :C"),
        {{QStringLiteral("C"), consumption}});
    consumptionFooter->setText(formatNumber(moneyFromVariant(sum), QStringLiteral("#,0.00")));
}

void TF_PRODUCTION::Fichedeconsommation1Click()
{
    guarded([&] {
        data::Dataset& h = m_list->documents();
        if (!m_ctx.reports || !documents::hasCurrentRow(h))
            return;
        // The sheet's own date is passed for both dates of the request, so the period chosen in
        // the list plays no part.
        const QDate date = h.field(QStringLiteral("DATE_FACT")).asDate();
        const QString layout = consumptionSheetLayout(entryReferenceMode(m_dm), m_list->showsBatches());
        // Without a document from the preview, no print window is opened.
        if (auto doc = previewConsumptionSheet(
                m_dm, *m_ctx.reports, {h.field(QStringLiteral("ID_ENT_ENT")).value(), date, date, layout},
                m_ctx.archiveFolder))
            widgets::showPrint(m_ctx, *doc, this);
    });
}

void TF_PRODUCTION::cxButton1Click()
{
    guarded([&] {
        // The period is taken from the two date boxes at the moment of the click, and the dataset
        // is filled before the screen that shows it is built.
        openProductionReport(m_dm, QStringLiteral("IMP_FICHE_PRODUCTION"), DU->date(), AU->date());
        TEX_F_PRODUCTION screen(m_ctx, DU->date(), AU->date(), false, this);
        showModal(screen);
        // Closed only after the modal screen has returned, since the screen shows this dataset
        // while it is open.
        m_dm.ds(QStringLiteral("IMP_FICHE_PRODUCTION")).close();
    });
}

void TF_PRODUCTION::cxButton2Click()
{
    guarded([&] {
        // Both dates are read once, so the query and the heading data given to the screen cover
        // the same period.
        const QDate from = documents::fiscalYearStart(m_dm), to = documents::fiscalYearEnd(m_dm);
        openProductionReport(m_dm, QStringLiteral("recap_production"), from, to);
        Trecap_production screen(m_ctx, from, to, this);
        showModal(screen);
        m_dm.ds(QStringLiteral("recap_production")).close();
    });
}

} // namespace vorta::production::ui
