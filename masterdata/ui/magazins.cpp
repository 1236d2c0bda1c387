#include "masterdata/ui/magazins.h"

#include "core/dm/tdm.h"
#include "masterdata/reference_lists.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TMAGAZINS::TMAGAZINS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.MAGAZINS(), QString::fromUtf8("Dépôts"), parent)
{
    data::Dataset& communes = dm.ds("COMMUNES");
    setColumns({GridColumn::lookup("ID_COMMUNE", "CODE", communes, "ID_COM", "CODE_COM"),
                GridColumn::lookup("ID_COMMUNE", "COMMUNE", communes, "ID_COM", "COMMUNE"),
                GridColumn::plain("DIRECTION", "DIRECTION"),
                GridColumn::plain("INSPECTION", "INSPECTION"),
                GridColumn::plain("RECETTE", "RECETTE"),
                GridColumn::plain("MAGAZIN", "DEPOTS"),
                GridColumn::plain("TELEPHONE", "TELEPHONE"),
                GridColumn::plain("FAX", "FAX"),
                GridColumn::plain("PORTABLE", "PORTABLE"),
                GridColumn::plain("EMAIL", "EMAIL"),
                GridColumn::plain("ADRESSE", "ADRESSES"),
                GridColumn::plain("ACTIVITE", "ACTIVITE"),
                GridColumn::plain("A_I", "NUMEROS D'ARTICLES"),
                GridColumn::plain("I_F", "IDENTIFIANT FISCAL"),
                GridColumn::plain("NIS", "NIS"),
                GridColumn::plain("RC", "R.C."),
                GridColumn::plain("NIN", "NIN"),
                GridColumn::plain("BP", "Business partner"),
                GridColumn::check("INITIAL", "PRINCIPAL", "O", "N"),
                GridColumn::check("VAC", "MAG VTE CPTE")});
    addNavigator();
    setAppending(true);
    announceSaves(QString::fromUtf8(kDepotSaved));
}

void TMAGAZINS::FormShow()
{
    ReferenceListScreen::FormShow();
    data::Dataset& d = dataset();
    guarded([&] {
        d.open();
        if (d.isEmpty() && m_ui.confirm(QString::fromUtf8(kEmptyDepotList)))
            addMainDepot(m_dm.TR_VORTA);
    });
    guarded([&] { d.reopen(); });
}

} // namespace vorta::masterdata::ui
