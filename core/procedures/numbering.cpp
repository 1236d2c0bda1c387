/*
 * Draws document numbers and answers questions about those already stored. A draw first writes the
 * series' row in VERROU_SERIES, then asks the server for the next number; the row stays locked
 * until the transaction ends, which is what keeps the number reserved while the document is
 * stored. The public functions differ in the series text, the keys and the procedure they pass to
 * that common path. The checks and date lookups take no lock, so their answer can be out of date
 * by the time a document is saved.
 */
#include "core/procedures/numbering.h"

#include "core/procedures/call.h"

#include <QThread>
#include <algorithm>
#include <limits>

namespace vorta::procedures {

using db::DatabaseError;
using db::ErrorCategory;
using db::Transaction;

namespace {

// Locking must come before the SELECT: two stations reading first would both get the same number.
// If the highest is 41, the first station draws 42; the second waits and gets 43 after a commit,
// or 42 after a rollback. The read has to see what was committed during the wait, so it relies on
// a read-committed transaction.
int drawNumber(Transaction& tr, const QString& series, int key1, int key2, const QString& select,
               const QVariantMap& params, const SeriesLockPolicy& policy)
{
    lockSeries(tr, series, key1, key2, policy);
    // A null result, as for a series with no number yet, starts it at 1.
    return int(detail::intOr(db::selectValue(tr, select, params), 1));
}

// The lock is a row keyed by this text, so any other code that numbers the same column must pass
// exactly the same text to be kept apart from it.
const QString kSalesSeries = QStringLiteral("ENTETE_SORTIES.NUM_PIECE");

} // namespace

// Gets the lock by writing the row, not just reading it, and retries in the same transaction: in
// Firebird a failed statement undoes only its own work. By default 25 attempts with 24 pauses of
// 200 ms make 4.8 seconds, plus any time the server itself waits.
void lockSeries(Transaction& tr, const QString& series, int key1, int key2, const SeriesLockPolicy& policy)
{
    const QVariantMap params{
        {QStringLiteral("S"), series}, {QStringLiteral("K1"), key1}, {QStringLiteral("K2"), key2}};
    // Zero or negative attempts still mean one try.
    const int attempts = std::max(1, policy.attempts);
    for (int attempt = 1;; ++attempt) {
        try {
            // The update takes the row lock; the first call in a series inserts the row (two first calls
            // at once collide on the primary key and the second one retries like a lock conflict).
            db::executeSql(
                tr,
                QStringLiteral("UPDATE OR INSERT INTO VERROU_SERIES (SERIE, CLE1, CLE2, DERNIER_APPEL) "
                               "VALUES (:S, :K1, :K2, CURRENT_TIMESTAMP) MATCHING (SERIE, CLE1, CLE2)"),
                params);
            return;
        } catch (const DatabaseError& e) {
            const bool busy =
                e.category() == ErrorCategory::LockConflict || e.category() == ErrorCategory::Duplicate;
            // Any other failure, such as a lost connection, goes up unchanged at once, since
            // waiting would not cure it.
            if (!busy)
                throw;
            // Tested before the pause, so the last failure is reported without a further wait. A
            // key collision is also reported as a lock conflict here, with the server's codes
            // kept.
            if (attempt >= attempts)
                throw DatabaseError(ErrorCategory::LockConflict,
                                    QStringLiteral("Numérotation impossible pour le moment : un autre poste "
                                                   "enregistre une pièce de la même série. Réessayez dans un "
                                                   "instant."),
                                    e.gdsCode(), e.sqlCode(), e.sqlState());
        }
        // Blocks the calling thread. The test also keeps a negative pause from turning into a huge
        // unsigned one.
        if (policy.pause.count() > 0)
            QThread::msleep(static_cast<unsigned long>(policy.pause.count()));
    }
}

int nextSalesNumber(Transaction& tr, int nature, const SeriesLockPolicy& policy)
{
    // Both sales series of a kind share one lock: the other-exit screen numbers kind 10 per kind while
    // pick-up notes of the same kind may number per depot.
    return drawNumber(tr, kSalesSeries, nature, 0, QStringLiteral("SELECT NUM FROM NUM_ENTET_SORTIE(:N)"),
                      {{QStringLiteral("N"), nature}}, policy);
}

int nextEntryNumber(Transaction& tr, int nature, const SeriesLockPolicy& policy)
{
    return drawNumber(tr, QStringLiteral("ENTETE_ENTREES.NUM_FACT"), nature, 0,
                      QStringLiteral("SELECT NUM FROM NUM_ENTET_ENTREE(:N)"), {{QStringLiteral("N"), nature}},
                      policy);
}

// Import file numbers have their own series text, so drawing one does not wait for an invoice
// number of the same kind.
int nextImportFileNumber(Transaction& tr, int nature, const SeriesLockPolicy& policy)
{
    return drawNumber(tr, QStringLiteral("ENTETE_ENTREES.NUM_DOS"), nature, 0,
                      QStringLiteral("SELECT NUM FROM NUM_DOS_IMPORTATION(:N)"),
                      {{QStringLiteral("N"), nature}}, policy);
}

namespace {

// For series without kind or depot: both keys are 0, so the whole column shares one lock row.
// `procedure` is pasted into the SQL text, so pass literals only, as the callers below do.
int single(Transaction& tr, const char* series, const char* procedure, const SeriesLockPolicy& policy)
{
    return drawNumber(tr, QString::fromLatin1(series), 0, 0,
                      QStringLiteral("SELECT NUM FROM %1").arg(QString::fromLatin1(procedure)), {}, policy);
}

} // namespace

int nextProformaNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "PROFORMA.NUM_FACT", "NUM_PROFORMA", p);
}
int nextSupplierOrderNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "ENTET_BC_F.NUM_BC", "NUM_BC_F", p);
}
int nextTransferNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "ENTETE_TRANSFERT.NUM_PIECE", "NUM_TRANSFERT", p);
}
int nextFundTransferNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "VIR_FONDS.NUM_VIR_FOND", "NUM_VIR_FONDS", p);
}
int nextExpenseNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "DEPENSES.NUM_DEP", "NUM_DEP", p);
}
int nextReceiptNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "RECETTES.NUM_REC", "NUM_REC", p);
}
int nextExpenseNoteNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "NOTES_DEPENSES.NUM_NOTE_DEP", "NUM_NOTE_DEP", p);
}
int nextReceiptNoteNumber(Transaction& tr, const SeriesLockPolicy& p)
{
    return single(tr, "NOTES_RECETTES.NUM_NOTE_REC", "NUM_NOTE_REC", p);
}

// With width 5, 7 gives "00007" and -7 gives "-0007": the sign takes one place, so the zeros fill
// one fewer. 123456 stays whole because rightJustified does not cut by default.
QString padNumber(qint64 number, int width)
{
    if (number < 0)
        return QStringLiteral("-") + QString::number(-number).rightJustified(width - 1, QLatin1Char('0'));
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

std::optional<QDate> lastSalesDate(Transaction& tr, int nature)
{
    return detail::optionalDate(db::selectValue(tr, QStringLiteral("SELECT DTE FROM MAX_DATE_SORTIES(:N)"),
                                                {{QStringLiteral("N"), nature}}));
}

std::optional<QDate> lastEntryDate(Transaction& tr, int nature)
{
    return detail::optionalDate(db::selectValue(tr, QStringLiteral("SELECT DTE FROM MAX_DATE_ENTREES(:N)"),
                                                {{QStringLiteral("N"), nature}}));
}

QString digitsOnly(Transaction& tr, const QString& text)
{
    return db::selectValue(tr, QStringLiteral("SELECT OPARAM FROM GET_DIGIT_ONLY(:T)"),
                           {{QStringLiteral("T"), text}})
        .toString();
}

// Both sides lose their outer spaces and then their leading zeros, so "00007" and "7" both compare
// as "7". The number must fit in 12 characters, or the server raises an error instead of
// answering.
bool salesNumberTaken(Transaction& tr, int nature, const QString& number, int depot,
                      std::optional<int> exceptDocument)
{
    // With no document to leave out, the smallest int stands in as a key that no document is
    // expected to have. A null there would make the <> test unknown for each row, and the count
    // would always be 0.
    const QVariant v = db::selectValue(
        tr,
        QStringLiteral("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = :N AND ID_MAGAZIN = :M "
                       "AND TRIM(LEADING '0' FROM TRIM(NUM_PIECE)) = TRIM(LEADING '0' FROM TRIM(CAST(:NUM AS "
                       "VARCHAR(12)))) "
                       "AND ID_ENT_SORT <> :EXCEPT"),
        {{QStringLiteral("N"), nature},
         {QStringLiteral("M"), depot},
         {QStringLiteral("NUM"), number},
         {QStringLiteral("EXCEPT"), exceptDocument.value_or(std::numeric_limits<int>::min())}});
    return v.toLongLong() > 0;
}

// Unlike the sales check, leading zeros count here: "7" and "00007" are different invoices. No
// document is left out, so one already stored counts as a match for itself.
bool supplierInvoiceRecorded(Transaction& tr, int nature, int supplier, const QString& number)
{
    const QVariant v = db::selectValue(
        tr,
        QStringLiteral("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = :N AND ID_FOURN = :F "
                       "AND NUM_FACT = :NUM"),
        {{QStringLiteral("N"), nature}, {QStringLiteral("F"), supplier}, {QStringLiteral("NUM"), number}});
    return v.toLongLong() > 0;
}

std::vector<NumberingProblem> numberingProblems(Transaction& tr)
{
    db::Query q(tr,
                QStringLiteral("SELECT SERIE, ID, NATURE, ID_MAGAZIN, NUM, MOTIF FROM VERIF_NUMEROS_SERIES"));
    q.open();
    std::vector<NumberingProblem> out;
    while (q.next()) {
        NumberingProblem p;
        p.series = q.value(0).toString().trimmed();
        p.id = q.value(1).toInt();
        p.nature = q.value(2).toInt();
        // A null depot stays empty, to keep it apart from a depot whose key is 0.
        if (!q.isNull(3))
            p.depot = q.value(3).toInt();
        p.number = q.value(4).toString();
        p.reason = q.value(5).toString();
        out.push_back(p);
    }
    return out;
}

// Recognises the case by the index name in the server's message, so renaming the index means
// changing this text too. Other duplicates, such as a primary key collision, give an empty result
// and leave the caller with the original error.
std::optional<DatabaseError> explainDuplicateNumber(const DatabaseError& error, const QString& number)
{
    if (error.category() != ErrorCategory::Duplicate ||
        !error.serverMessage().contains(QStringLiteral("UNQ_ENT_SORT_NUMERO"), Qt::CaseInsensitive))
        return std::nullopt;
    return DatabaseError(
        ErrorCategory::Duplicate,
        QStringLiteral("Le numéro %1 est déjà utilisé par une autre pièce de même nature dans ce "
                       "dépôt. Enregistrez de nouveau pour prendre le numéro suivant.")
            .arg(number),
        error.gdsCode(), error.sqlCode(), error.sqlState());
}

} // namespace vorta::procedures
