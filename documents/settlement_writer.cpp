/*
 * Writes rows of REGL_TIERS with plain SQL. An insert or a rewrite runs whole inside a savepoint
 * of the transaction given to the writer: drawing the number, finding the account and executing
 * the statement. A SettlementRow carries the values; a number or account it lacks is drawn from
 * the series or looked up from the payment mode, and the timestamp joins its date to the writer's
 * clock. Committing stays with the caller. Beside the writer, settlementsApart compares what two
 * transactions see of one document's settlements, to tell whether a separate transaction may write
 * them.
 */
#include "documents/settlement_writer.h"

#include "core/db/savepoint.h"
#include "core/rules/payment_mode.h"
#include "documents/document_numbering.h"

#include <algorithm>

namespace vorta::documents {

namespace {

// The savepoint every write of the writer is made in, named after the family.
QString writePoint()
{
    return settlementSchema().name + QStringLiteral("_WRITE");
}

// The row's name: the caller's, else the third party's own, read in the statement itself.
const QString kNameOfParty = QStringLiteral("COALESCE(CAST(:NAME AS VARCHAR(128)), (SELECT DENOMINATION "
                                            "FROM CLIENTS WHERE ID_CLIENT = :T))");

template <typename Work> void inOwnSavepoint(db::Transaction& tr, Work&& work)
{
    // A savepoint exists only inside a running transaction, so this must come first.
    tr.ensureStarted();
    db::withinSavepoint(tr, writePoint(), std::forward<Work>(work));
}

} // namespace

int settlementNumber(db::Transaction& tr, int kind, const procedures::SeriesLockPolicy& policy)
{
    // The lock belongs to `tr`, not to the savepoint around the draw: after a successful insert or
    // rewrite the series stays held until the caller ends the transaction.
    return int(drawNumber(tr, settlementSchema().numbering.perKind, kind, 0, policy));
}

namespace {

// The keys of the settlements of `kind` of `document`, as `tr` sees them (locked in `tr` when asked).
QList<qint64> settlementsOf(db::Transaction& tr, const QVariant& document, int kind, bool lock)
{
    db::Query q(
        tr, QStringLiteral("SELECT ID_REGL FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID AND TYPE_REGT = :K") +
                (lock ? QStringLiteral(" WITH LOCK") : QString()));
    q.bind(QStringLiteral("ID"), document);
    q.bind(QStringLiteral("K"), kind);
    q.open();
    QList<qint64> keys;
    // Firebird locks the rows of a WITH LOCK select as they are fetched, so the loop has to reach
    // the end for every settlement to be held.
    while (q.next())
        keys << q.value(0).toLongLong();
    q.close();
    // The select has no ORDER BY, so the same rows could arrive as 9, 4 in one transaction and 4,
    // 9 in the other; sorted, the two lists compare equal.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

bool settlementsApart(db::Transaction& session, db::Transaction& own, const QString& table,
                      const QString& key, const QVariant& document, int kind)
{
    if (document.isNull())
        return false;
    // The family's names are the only text pasted into the statement.
    Q_ASSERT(db::isSafeIdentifier(table) && db::isSafeIdentifier(key));
    // `own` cannot see a header the session inserted and has not committed. A count of 0 therefore
    // means the document is still pending, and a settlement written in `own` would point to a row
    // that is not there.
    own.ensureStarted();
    if (db::selectValue(own, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(table, key),
                        {{QStringLiteral("ID"), document}})
            .toInt() == 0)
        return false;
    // With 4 and 9 committed, a settlement 12 added in the session gives {4, 9} against {4, 9,
    // 12}, hence false. A changed amount leaves the keys equal, so only the lock request reveals
    // it. Rows locked before a false answer stay locked until `own` ends.
    try {
        // A row the session changed or removed and has not committed is locked by it.
        return settlementsOf(own, document, kind, true) == settlementsOf(session, document, kind, false);
    } catch (const db::DatabaseError& e) {
        // Only a lock conflict is an answer here; another database error must reach the caller
        // instead of passing for pending work.
        if (e.category() != db::ErrorCategory::LockConflict)
            throw;
        return false;
    }
}

// Both are kept as references, so the transaction and the clock must outlive the writer.
SettlementWriter::SettlementWriter(db::Transaction& tr, const Clock& clock) : m_tr(tr), m_clock(clock) {}

QDateTime SettlementWriter::moment(const QDate& date) const
{
    return documentMoment(date, m_clock);
}

std::optional<QVariant> SettlementWriter::account(const SettlementRow& row) const
{
    // Tests whether an account was given, not whether it is null: a null QVariant given on purpose
    // is returned as it is and the mode is not consulted.
    if (row.account)
        return row.account;
    return rules::paymentModeAccount(m_tr, row.paymentMode);
}

qint64 SettlementWriter::insert(const SettlementRow& row) const
{
    qint64 id = 0;
    inOwnSavepoint(m_tr, [&] {
        // Drawn inside the savepoint, so that the number and the row stand or fall together.
        const int number = row.number > 0 ? row.number : settlementNumber(m_tr, row.kind);
        // Taking the key first lets it be returned without reading the row back. Generators ignore
        // rollbacks, so a failed insert leaves a gap in ID_REGL.
        id = db::nextGeneratorValue(m_tr, QStringLiteral("REGL_TIERS_ID_REGL_GEN"));
        // Values go by position: the name expression lands in DENOMINATION, and the literals 0, 1
        // and 0 in AVANCE, LOCKED and REMISE. :T serves both ID_TIER and the name lookup. A null
        // user stays NULL instead of becoming an empty text.
        db::executeSql(
            m_tr,
            QStringLiteral(
                "INSERT INTO REGL_TIERS (ID_REGL, ID_ENTET_PIECE, TYPE_REGT, DATE_REGT, NUM_PIECE, "
                "ID_TIER, DENOMINATION, MONTANT, LIBELLE, ID_CPTE, AVANCE, ETAT, LOCKED, "
                "UTILISATEUR, REPRESENTANT, REMISE, DATETIME_PIECE) VALUES (:ID, :DOC, :K, :D, "
                ":NUM, :T, ") +
                kNameOfParty + QStringLiteral(", :M, :LIB, :CPTE, 0, :STATE, 1, :USR, :REP, 0, :DT)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("DOC"), row.document},
             {QStringLiteral("K"), row.kind},
             {QStringLiteral("D"), row.date},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("T"), row.party},
             {QStringLiteral("NAME"), row.partyName},
             {QStringLiteral("M"), QVariant::fromValue(row.amount)},
             {QStringLiteral("LIB"), row.label.left(64)},
             {QStringLiteral("CPTE"), account(row).value_or(QVariant())},
             {QStringLiteral("STATE"), row.state},
             {QStringLiteral("USR"), row.user.isNull() ? QVariant() : QVariant(row.user.toString().left(32))},
             {QStringLiteral("REP"), row.representative},
             {QStringLiteral("DT"), moment(row.date)}});
    });
    return id;
}

void SettlementWriter::rewrite(const QVariant& id, const SettlementRow& row,
                               const SettlementRewrite& what) const
{
    inOwnSavepoint(m_tr, [&] {
        // These columns are written whatever the flags say, so `row` must carry its real date,
        // party, amount and state even when the caller only wants a new number. Each flag below
        // adds its clause and its parameters together.
        QString sql = QStringLiteral("UPDATE REGL_TIERS SET DATE_REGT = :D, ID_TIER = :T, DENOMINATION = ") +
                      kNameOfParty +
                      QStringLiteral(", MONTANT = :M, ETAT = :STATE, LOCKED = 1, DATETIME_PIECE = :DT");
        QVariantMap params{{QStringLiteral("ID"), id},
                           {QStringLiteral("D"), row.date},
                           {QStringLiteral("T"), row.party},
                           {QStringLiteral("NAME"), row.partyName},
                           {QStringLiteral("M"), QVariant::fromValue(row.amount)},
                           {QStringLiteral("STATE"), row.state},
                           {QStringLiteral("DT"), moment(row.date)}};
        if (what.renumber) {
            sql += QStringLiteral(", NUM_PIECE = :NUM");
            // The series is that of `row.kind`, not of the kind stored in the row, so the caller
            // must fill it in even without a relink.
            params.insert(QStringLiteral("NUM"),
                          row.number > 0 ? row.number : settlementNumber(m_tr, row.kind));
        }
        if (what.relink) {
            sql += QStringLiteral(", ID_ENTET_PIECE = :DOC, TYPE_REGT = :K, LIBELLE = :LIB, AVANCE = 0");
            params.insert(QStringLiteral("DOC"), row.document);
            params.insert(QStringLiteral("K"), row.kind);
            params.insert(QStringLiteral("LIB"), row.label.left(64));
        }
        if (what.account) {
            // The local variable hides the method of the same name, hence `this->`.
            const QVariant account = this->account(row).value_or(QVariant());
            // Where insert would store NULL, a rewrite leaves ID_CPTE alone.
            if (!account.isNull()) {
                sql += QStringLiteral(", ID_CPTE = :CPTE");
                params.insert(QStringLiteral("CPTE"), account);
            }
        }
        // The WHERE clause comes last because the optional clauses extend the SET list.
        db::executeSql(m_tr, sql + QStringLiteral(" WHERE ID_REGL = :ID"), params);
    });
}

} // namespace vorta::documents
