#include "stock/transfer_list.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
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
    QDate date = m_clock.today();
    if (documents::companySwitch(m_dm, QStringLiteral("DATE_FACT")) != 1) {
        // The latest transfer of the whole database, not only of the period shown.
        const QVariant last =
            db::selectValue(m_dm.TR_VORTA, QStringLiteral("SELECT MAX(DATE_PIECE) FROM ENTETE_TRANSFERT"));
        if (!last.isNull() && last.toDate().isValid())
            date = last.toDate();
    }
    h.field(QStringLiteral("DATE_PIECE")).setValue(date);
    h.field(QStringLiteral("NUM_PIECE")).setValue(0);
    h.field(QStringLiteral("LOCKED")).setValue(1);
    // Stored at once: the stock procedures read a transfer's lines through their stored header.
    h.post();
    h.edit();
    documents::reopenWith(lines(), QStringLiteral("ID_ENTETE"), h.field(QStringLiteral("ID_ENTETE")).value());
}

void TransferList::prepareChange(Dataset& h, const QVariant& id)
{
    Dataset& list = productsToTransfer(m_dm);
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
