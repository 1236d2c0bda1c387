/*
 * Completes a new sheet's header after the base list has filled it, so the depot, the zero
 * exchange rate and the zero charges set here replace any earlier values.
 */
#include "production/extraction_list.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"

namespace vorta::production {

void ExtractionSheetList::prepareNewDocument(data::Dataset& h)
{
    ProductionList::prepareNewDocument(h);
    h.field(QStringLiteral("ID_DEPART"))
        .setValue(
            documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEPOT_MT")));
    h.field(QStringLiteral("TAUX_CHANGE")).setValue(0.0);
    h.field(QStringLiteral("TOTAL_AUTRES_HT")).set(Money());
}

} // namespace vorta::production
