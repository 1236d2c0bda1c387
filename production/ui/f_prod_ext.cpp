/*
 * Lists the extraction or derived-product sheets with their product lines and consumption, and
 * opens, prints and recalculates them. The type given to the constructor drives the list's
 * content, the title, the entry screen opened and whether the recalculation button exists. The
 * constructor describes columns, panes and print menu in a Setup that the base class builds from.
 * The actions then read the focused sheet from the list's documents dataset, except recalculation,
 * which goes through the whole list.
 */
#include "production/ui/f_prod_ext.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "documents/document_life.h"
#include "production/production_reports.h"
#include "production/ui/fiche_prod_derives.h"
#include "ui_common/grid_print.h"
#include "ui_common/show_print.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vorta::production::ui {

using widgets::GridColumn;

namespace {

// The query is added to the data module on first use and found by name afterwards, so opening the
// list again does not add it twice.
data::Dataset& listMaterials(TDM& dm)
{
    if (!dm.hasDataset(QStringLiteral("MP_EXTRACTION")))
        dm.addDataset(QStringLiteral("MP_EXTRACTION"), TDM::On::Company,
                      {QStringLiteral("select ID_ART, REF, DESIGNATION, ID_UNITE from ARTICLES"),
                       QStringLiteral("where MATIERE in (2, 6)"), QStringLiteral("order by DESIGNATION")});
    return documents::opened(dm.ds(QStringLiteral("MP_EXTRACTION")));
}

} // namespace

TF_PROD_EXT::TF_PROD_EXT(const ProductionScreenContext& context, Rights rights, QWidget* parent, int type)
    : DocumentListScreen(context, rights, parent), m_ctx(context), m_type(type)
{
    setObjectName(QStringLiteral("TF_PROD_EXT"));
    TDM& dm = *context.dm;
    ensureProductionQueries(dm);
    // Made before the Setup below, which takes its period, schema and documents dataset from it.
    m_list = std::make_unique<ExtractionSheetList>(
        dm, *context.ui, *context.clock, type,
        documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);
    m_list->documentFocused();
    data::Dataset& articles = documents::opened(dm.ARTICLES());
    data::Dataset& units = documents::opened(dm.ds(QStringLiteral("UNITES")));

    Setup setup;
    setup.title = QString::fromUtf8(type == kDerivedProducts ? kDerivedListTitle : kExtractionListTitle);
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("ACHATS");
    setup.documents.dataset = &m_list->documents();
    // On these sheets ID_DEVISES is looked up against ID_ART of the articles: the field holds the
    // main raw material, whatever its name suggests. Joining it to a currency here would show
    // wrong data.
    setup.documents.columns << lockCheckColumn(m_list->schema())
                            << numberColumn(m_list->schema(), QString::fromUtf8("N° FICHE"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup("ID_DEVISES", QStringLiteral("MATIERE PREMIERE PRINCIPALE"),
                                                  listMaterials(dm), "ID_ART", "DESIGNATION")
                            << GridColumn::plain("TOTAL_HT", QStringLiteral("MAT. & EMB."))
                            << GridColumn::plain("TOTAL_AUTRES_HT", QStringLiteral("AUTRES"))
                            << GridColumn::plain("TOTAL_TTC", QStringLiteral("TOTAL"));
    setup.documents.footer =
        documents::FooterSpec{QStringLiteral("Nombre de facture"),
                              {{QStringLiteral("TOTAL_HT"), QString(), "0,0.00"},
                               {QStringLiteral("TOTAL_AUTRES_HT"), QString(), "0,0.00"}}};
    setup.lines.name = QStringLiteral("PRODUITS");
    setup.lines.dataset = &dm.ENTREES();
    setup.lines.columns << GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), articles, "ID_ART", "REF")
                        << GridColumn::lookup("ID_ARTICLE", QStringLiteral("DESIGNATION"), articles, "ID_ART",
                                              "DESIGNATION")
                        << GridColumn::plain("QUANTITE", QStringLiteral("QTE"))
                        << GridColumn::plain("COUT_ACHAT", QStringLiteral("COUT U"))
                        << GridColumn::plain("COUT_DINARS", QStringLiteral("TOTAL COUT"));
    // The references captured lead to the data module and its datasets and not to locals of the
    // constructor. consumptionGrid is assigned only when this callback runs.
    setup.addPanes = [this, &dm, &articles, &units] {
        consumptionGrid = new widgets::DatasetGrid(dm.SORTIES(), *m_ctx.ui, this);
        consumptionGrid->setObjectName(QStringLiteral("CONSOMMATION"));
        consumptionGrid->setColumns(
            {GridColumn::lookup("ID_ARTICLE", QStringLiteral("REF"), articles, "ID_ART", "REF"),
             GridColumn::plain("DESIGNATION", QStringLiteral("DESIGNATION")),
             GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"), units, "ID_UNITE", "UNITE"),
             GridColumn::plain("QUANTITE", QStringLiteral("QTE")),
             GridColumn::plain("CR_U", QStringLiteral("COUT")),
             GridColumn::plain("HT", QStringLiteral("VALEUR"))});
        consumptionGrid->setReadOnly(true);
        addPane(nullptr, consumptionGrid, nullptr);
    };
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    setup.printEntries = {PrintEntry::action(QStringLiteral("Imprimer la selection"),
                                             QStringLiteral("Imprimerlaselection1"),
                                             [this] { Imprimerlaselection1Click(); }),
                          PrintEntry::action(
                              QStringLiteral("Fiche de consommation"), QStringLiteral("Fichedeconsommation1"),
                              [this] { Fichedeconsommation1Click(); }, context.reports != nullptr),
                          PrintEntry::separator(),
                          PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                                             [this] { VersExcel1Click(); })};
    buildList(setup);
    // Button1 and pr are created for extraction sheets only. Button1Click is connected inside this
    // block, which is why it uses both without a null test.
    if (type == kExtraction) {
        Button1 = new QPushButton(QStringLiteral("Recalcul"), this);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button1->setAutoDefault(false);
        // Inserting at the index of a widget puts the new one just before it. With cxButton4 at
        // position 3, Button1 takes 3, then pr takes 3 in turn, giving pr, Button1, cxButton4 at
        // 3, 4 and 5.
        buttonRow()->insertWidget(buttonRow()->indexOf(cxButton4), Button1);
        connect(Button1, &QPushButton::clicked, this, &TF_PROD_EXT::Button1Click);
        pr = new QProgressBar(this);
        pr->setObjectName(QStringLiteral("pr"));
        pr->setFormat(QStringLiteral("Patientez SVP! %v / %m"));
        pr->hide();
        buttonRow()->insertWidget(buttonRow()->indexOf(Button1), pr, 1);
    }
}

TF_PROD_EXT::~TF_PROD_EXT() = default;

bool TF_PROD_EXT::showSheet(bool isNew)
{
    // A callback set in entry replaces the screen altogether, and its answer is taken as the
    // result.
    if (entry)
        return entry(isNew);
    // The pointer owns the screen although it also has a Qt parent; it is destroyed on return,
    // after stored() has been read. The extraction screen also receives a callback that prints the
    // consumption of the sheet focused in this list.
    std::unique_ptr<TFICHE_PROD_EXTRACTION> screen;
    if (m_type == kDerivedProducts)
        screen = std::make_unique<TFICHE_PROD_DERIVES>(m_ctx, productionSchema(), isNew, this);
    else
        screen = std::make_unique<TFICHE_PROD_EXTRACTION>(m_ctx, productionSchema(), isNew, this,
                                                          [this] { Fichedeconsommation1Click(); });
    showModal(*screen);
    return screen->stored();
}

void TF_PROD_EXT::showEntry(bool isNew)
{
    // The result is dropped here; code that must know whether the sheet was stored calls
    // showSheet.
    showSheet(isNew);
}

void TF_PROD_EXT::Imprimerlaselection1Click()
{
    guarded([&] {
        // An empty list prints nothing, not even a page of titles.
        if (m_list->documents().isEmpty())
            return;
        widgets::GridPrintTitles titles{
            Label1->text(),
            QStringLiteral("Du %1 au %2").arg(formatDate(m_list->from()), formatDate(m_list->to())), false};
        titles.sums = {QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL_AUTRES_HT"),
                       QStringLiteral("TOTAL_TTC")};
        widgets::printGrid(*documentsGrid, titles, m_ctx, this);
    });
}

void TF_PROD_EXT::Fichedeconsommation1Click()
{
    guarded([&] {
        data::Dataset& h = m_list->documents();
        // Tested here although the menu entry depends on the reports too, because the extraction
        // screen reaches this method by its callback and not through the menu.
        if (!m_ctx.reports || !documents::hasCurrentRow(h))
            return;
        const QDate date = h.field(QStringLiteral("DATE_FACT")).asDate();
        // The sheet's own date is passed twice, as both ends of the period. When no document comes
        // back, nothing is shown.
        if (auto doc = previewConsumptionSheet(m_dm, *m_ctx.reports,
                                               {h.field(QStringLiteral("ID_ENT_ENT")).value(), date, date,
                                                consumptionSheetLayout(false, false)},
                                               m_ctx.archiveFolder))
            widgets::showPrint(m_ctx, *doc, this);
    });
}

void TF_PROD_EXT::Button1Click()
{
    guarded([&] {
        data::Dataset& h = m_list->documents();
        if (!documents::hasCurrentRow(h))
            return;
        // Loads the remaining rows first, since the loop below goes by recordCount and would
        // otherwise cover only the rows fetched so far.
        h.fetchAll();
        // The sheets are read from the list's rows as they stand: the focused sheet, its lines and the
        // grids stay where they are.
        const int key = h.field(QStringLiteral("ID_ENT_ENT")).index();
        const int number = h.field(QStringLiteral("NUM_FACT")).index();
        // Keys and numbers are copied before the work starts, so events handled during the loop
        // cannot shift the rows under it.
        std::vector<std::pair<qint64, QString>> sheets;
        for (int row = 0; row < h.recordCount(); ++row)
            sheets.emplace_back(h.valueAt(row, key).toLongLong(), h.valueAt(row, number).toString());
        pr->setRange(0, int(sheets.size()));
        pr->setValue(0);
        pr->show();
        // processEvents below delivers clicks, and a second click on this button would start
        // another run inside the first.
        Button1->setEnabled(false);
        // Its destructor hides the bar and enables the button again on every way out: the end of
        // the list, a stop by the user or an exception.
        struct Restore
        {
            TF_PROD_EXT* list;
            ~Restore()
            {
                list->pr->hide();
                list->Button1->setEnabled(true);
            }
        } restore{this};
        // Each sheet's box says which sheet it shows and lets the user stop there ("Annuler").
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const QStringList quantities = recalculQuantities(m_dm.TR_VORTA, sheets[i].first);
            // Counts finished sheets, so three sheets show 1, 2 and 3 of 3.
            pr->setValue(int(i) + 1);
            QApplication::processEvents();
            // A sheet with no quantities to show passes without a box. Otherwise 0 is the index of
            // "Suivante", the one choice offered, and another answer ends the loop.
            if (!quantities.isEmpty() &&
                m_ctx.ui->choose(
                    QString::fromUtf8("N° Fiche %1\n%2").arg(sheets[i].second, quantities.join(u'\n')),
                    {QStringLiteral("Suivante")}, QStringLiteral("Recalcul")) != 0)
                break;
        }
    });
}

} // namespace vorta::production::ui
