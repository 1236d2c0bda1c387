#pragma once
// The logic of the transfer list (TLISTE_TRANSFERT): the period, adding a transfer (stored at once,
// unnumbered and locked, dated today or on the latest transfer: its DocumentLife), changing and deleting a
// free transfer, and the lock column; every change is committed at once.
//
// The opening command has opened ENTET_TRANSFERT on the fiscal year; the list works on it and on
// LIGNES_TRANSFERT (the lines of the focused transfer).
#include "documents/document_list.h"

namespace vorta::stock {

class TransferList : public documents::DocumentList
{
public:
    TransferList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void prepareNewDocument(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;
    void closeAfterEntry(bool added) override;
};

} // namespace vorta::stock
