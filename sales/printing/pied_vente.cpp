#include "sales/printing/pied_vente.h"

namespace vorta::sales {

data::Dataset& PIED_VENTE(TDM& dm)
{
    if (data::Dataset* existing = dm.findDataset(QStringLiteral("PIED_VENTE")))
        return *existing;
    return dm.addDataset(
        QStringLiteral("PIED_VENTE"), TDM::On::Company,
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT_AVANT_REMISE) as HT_AV,"),
         QStringLiteral("sum(REMISES) as REMISE, sum(HT) as HT, sum(TVA) as TVA, sum(TTC) as TCC"),
         QStringLiteral("from SORTIES"), QStringLiteral("where ID_ENTETE = :Entet"),
         QStringLiteral("group by TAUX_TVA"), QStringLiteral("order by TAUX_TVA")});
}

} // namespace vorta::sales
