/*
 * Sets up the list of tile production sheets for one stage and opens a sheet's entry window on
 * request. The constructor creates the `TileSheetList`, hands it to the base screen, then
 * describes columns, footer, layout and print menu in a `Setup` passed to `buildList`. The stage
 * given at construction is kept by the list, and `showEntry` reads it back from there.
 */
#include "production/ui/production_carrelage.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "production/ui/tile_sheet_form.h"

namespace vorta::production::ui {

using widgets::GridColumn;

TPRODUCTION_CARRELAGE::TPRODUCTION_CARRELAGE(const ProductionScreenContext& context, int stage, Rights rights,
                                             QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TPRODUCTION_CARRELAGE"));
    TDM& dm = *context.dm;
    // Must exist before the setup below, which takes its dates, schema and dataset from it.
    m_list =
        std::make_unique<TileSheetList>(dm, *context.ui, *context.clock, stage,
                                        documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);
    // Opened first because the EQUIPE column looks up its names there, matching ID_FOURN with
    // ID_CHAUFFEUR.
    data::Dataset& crews = documents::opened(dm.ds(QStringLiteral("CHAUFFEURS")));

    Setup setup;
    setup.title = QString::fromUtf8(tile_texts::kListTitle);
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("ACHATS");
    setup.documents.dataset = &m_list->documents();
    setup.documents.columns << lockCheckColumn(m_list->schema())
                            << numberColumn(m_list->schema(), QString::fromUtf8("N° FICHE"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup("ID_FOURN", QStringLiteral("EQUIPE"), crews, "ID_CHAUFFEUR",
                                                  "NOM");
    setup.documents.footer = documents::FooterSpec{QStringLiteral("Nombre de facture"), {}};
    setup.layoutFile = QStringLiteral("carrelage.ini");
    // Each stage keeps its own section in the same layout file; any stage other than
    // `kTilePolishing` uses PRESSE.
    setup.layoutSection = stage == kTilePolishing ? QStringLiteral("PONCAGE") : QStringLiteral("PRESSE");
    // Only the grid's export has a command; the sheets themselves have no print layout.
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    // The first two entries carry an empty action, and only "Vers Excel" is connected to a method.
    setup.printEntries = {PrintEntry::action(QStringLiteral("Imprimer la selection"),
                                             QStringLiteral("Imprimerlaselection1"), {}, false),
                          PrintEntry::action(QStringLiteral("Fiche de consommation"),
                                             QStringLiteral("Fichedeconsommation1"), {}, false),
                          PrintEntry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                                             [this] { VersExcel1Click(); })};
    buildList(setup);
}

TPRODUCTION_CARRELAGE::~TPRODUCTION_CARRELAGE() = default;

void TPRODUCTION_CARRELAGE::showEntry(bool isNew)
{
    showTileSheet(m_ctx, m_list->stage(), isNew, this);
}

} // namespace vorta::production::ui
