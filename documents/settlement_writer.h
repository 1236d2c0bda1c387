#pragma once
// The one writer of the settlement rows (REGL_TIERS) that documents make for themselves: the counter
// sale's payment at its save, the sales list's cash settlement, the sales entry's collected amount and
// counter settlement, the quarry sale's payment. Every such row is numbered in the settlement schema's
// series of its kind under the series lock (the path the treasury's own entry numbers by), pays into
// the payment mode's treasury account unless the caller chose one, carries its third party's name and
// the timestamp the balances at a moment count it by, and is written in a savepoint of its own, so
// that a failure leaves nothing of it in the caller's transaction.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/procedures/numbering.h"
#include "documents/settlement_schema.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vorta::documents {

// One settlement of a document, as the writer stores it.
struct SettlementRow
{
    int kind = settlement_kinds::CustomerPayment; // TYPE_REGT
    QVariant document;                            // ID_ENTET_PIECE: the document settled
    QVariant party;                               // ID_TIER
    // DENOMINATION; null: the third party's own name (CLIENTS.DENOMINATION of `party`).
    QVariant partyName;
    QDate date;    // DATE_REGT, and the day of DATETIME_PIECE
    Money amount;  // MONTANT
    QString label; // LIBELLE, cut to its 64 characters
    // The document's payment mode (ID_REGLEMENT): the row pays into the mode's treasury account.
    QVariant paymentMode;
    // An account the caller chose (the counter's, or one picked because the mode names none), used in
    // place of the mode's.
    std::optional<QVariant> account;
    QString state = QStringLiteral("Ok"); // ETAT
    QVariant representative;              // REPRESENTANT
    QVariant user;                        // UTILISATEUR, cut to its 32 characters
    // A number the caller already drew (settlementNumber) in the transaction written in; 0: the writer
    // draws it.
    int number = 0;
};

// What a rewrite of an existing row changes besides its date, third party and name, amount, state,
// lock and timestamp.
struct SettlementRewrite
{
    bool renumber = false; // a new number of the series
    bool relink = false;   // the document link, the kind, the label and the advance flag (0)
    bool account = false;  // the account, when there is one to give (an account-less mode keeps the row's)
};

// The next number of the settlement series of `kind` (NUM_RGLT), drawn under the series lock in `tr`:
// the lock is kept until `tr` ends. Throws DatabaseError(LockConflict) with a French message while
// another workstation keeps the series.
int settlementNumber(db::Transaction& tr, int kind, const procedures::SeriesLockPolicy& policy = {});

// Whether the settlements of `kind` of `document` may be written apart from it, in a transaction of
// their own (`own`), while the session (`session`) holds the document's pending edits: the document is
// stored (`own` sees its row of `table` by `key`) and its settlements are as they were committed, none
// added, removed or changed in the session since; `own` then keeps them locked. Otherwise they are the
// document's pending work: they go with it and its save commits them.
bool settlementsApart(db::Transaction& session, db::Transaction& own, const QString& table,
                      const QString& key, const QVariant& document, int kind);

class SettlementWriter
{
public:
    // Writes in `tr`: the session's transaction, or one of the caller's own.
    SettlementWriter(db::Transaction& tr, const Clock& clock);

    // The row's timestamp (DATETIME_PIECE): its date at the clock's time of day.
    QDateTime moment(const QDate& date) const;
    // The account the row pays into: the caller's, else the payment mode's (NULL for a mode naming no
    // account); empty for no mode or an unknown one and no account given.
    std::optional<QVariant> account(const SettlementRow& row) const;

    // Inserts the row (numbered unless `row.number` is set); its ID_REGL.
    qint64 insert(const SettlementRow& row) const;
    // Rewrites the row `id` with `row`'s values as `what` says.
    void rewrite(const QVariant& id, const SettlementRow& row, const SettlementRewrite& what) const;

private:
    db::Transaction& m_tr;
    const Clock& m_clock;
};

} // namespace vorta::documents
