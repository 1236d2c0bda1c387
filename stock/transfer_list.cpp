/*
 * Gives a new transfer header its starting values and keeps the product list in step with the
 * entry: loaded for the header before a change, closed when the entry ends.
 */
#include "stock/transfer_list.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_life.h"
#include "stock/transfer_rules.h"
#include "stock/transfer_schema.h"

namespace vorta::stock {

using data::Dataset;

TransferList::TransferList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, transferSchema(), kTransferKind, user)
{
}

void TransferList::prepareNewDocument(Dataset& h)
{
    // The latest transfer of the whole database, not only of the period shown (DocumentLife).
    h.field(QStringLiteral("DATE_PIECE")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    // Matches the schema's unnumbered mark, so the header can be stored before the series gives it
    // a number.
    h.field(QStringLiteral("NUM_PIECE")).setValue(0);
    h.field(QStringLiteral("LOCKED")).setValue(1);
}

void TransferList::prepareChange(Dataset& h, const QVariant& id)
{
    Dataset& list = productsToTransfer(m_dm);
    // Closed first so that open() runs the query again with the three new parameters.
    list.close();
    list.setParam(QStringLiteral("ID_MAGAZIN"), h.field(QStringLiteral("ID_MAGAZIN_1")).value());
    list.setParam(QStringLiteral("D"), h.field(QStringLiteral("DATE_PIECE")).value());
    list.setParam(QStringLiteral("ID_ENTETE"), id);
    list.open();
}

void TransferList::closeAfterEntry(bool)
{
    productsToTransfer(m_dm).close();
}

} // namespace vorta::stock
