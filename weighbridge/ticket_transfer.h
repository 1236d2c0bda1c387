#pragma once
// "Transfert" of the ticket register: a sales ticket into a delivery note, a purchase ticket into a
// local purchase receipt, once. A ticket modified since its transfer is transferred again into the
// document it points to, whose line from the earlier transfer gives way to the new one. Everything in
// one savepoint of TR_VORTA, committed at its end; a failure says why and leaves nothing.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/document_login.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::documents {
class DocumentWriter;
}

namespace vorta::weighbridge {

namespace transfer_texts {
inline constexpr auto kAlreadyTransferred = "Bulletin transférée...?";
inline constexpr auto kTransferred = "Transfert avec succès N° B.L. :";
inline constexpr auto kFailed = "Transfert impossible : %1\nRien n'a été enregistré.";
inline constexpr auto kNoDepot =
    "Le dépôt %1 n'est pas choisi dans « Paramètres » : le bon ne saurait de quel dépôt sortir ou dans quel "
    "dépôt entrer la marchandise.\nRien n'a été enregistré.";
} // namespace transfer_texts

struct TransferResult
{
    qint64 document = 0; // ID_ENT_SORT or ID_ENT_ENT
    qint64 line = 0;     // ID_SORTIE or ID_ENTREE
    QString number;      // NUM_PIECE, or NUM_FACT of a receipt
    bool purchase = false;
    bool rewritten = false; // the ticket's earlier document was rewritten
};

class TicketTransfer
{
public:
    // `unite`: the scale divisor of "Comport.ini".
    TicketTransfer(TDM& dm, UserInteraction& ui, const Clock& clock, documents::DocumentLogin login,
                   int unite);

    // Transfers the ticket `ticket`; `periodStart` is the register's first date (a receipt's month and
    // year). Says "Bulletin transférée...?" for a ticket already transferred.
    std::optional<TransferResult> transfer(qint64 ticket, const QDate& periodStart);

private:
    TransferResult toDeliveryNote(documents::DocumentWriter& writer, const struct TicketRow& t);
    TransferResult toPurchaseReceipt(documents::DocumentWriter& writer, const struct TicketRow& t,
                                     const QDate& periodStart);
    TransferResult openReceipt(documents::DocumentWriter& writer, const struct TicketRow& t,
                               const QDate& date, const QVariant& depot);
    qint64 writeReceiptLine(documents::DocumentWriter& writer, const struct TicketRow& t, qint64 receipt,
                            const QDate& date, const QVariant& depot);
    void writeReceiptHeader(documents::DocumentWriter& writer, const struct TicketRow& t, qint64 receipt,
                            const QDate& date, const QVariant& depot, const QDate& periodStart);

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    documents::DocumentLogin m_login;
    int m_unite;
};

} // namespace vorta::weighbridge
