/*
 * Closes past documents with a fixed series of UPDATE statements, one per kind of document, all
 * bound to the same day and run in the caller's transaction. Each statement goes through one
 * helper whose row count lands in its own field of the report. An error in one statement leaves
 * the function at once, with the earlier updates still pending in the transaction for the caller
 * to roll back.
 */
#include "core/procedures/locking.h"

namespace vorta::procedures {

int LockingReport::total() const
{
    return entries + importFiles + settlements + expenses + receipts + sales + transfers + fundTransfers;
}

namespace {

int run(db::Transaction& tr, const QString& sql, const QDate& today)
{
    db::Query q(tr, sql);
    q.bind(QStringLiteral("TODAY"), today);
    q.execute();
    return int(q.rowsAffected());
}

} // namespace

LockingReport verouiller(db::Transaction& tr, const QDate& today)
{
    // Checked before the first statement, so a bad date changes no row.
    if (!today.isValid())
        throw db::DatabaseError(db::ErrorCategory::Conversion,
                                QStringLiteral("Verrouillage impossible : la date du jour est invalide."));
    // "A whole day or more before today": the date is at most yesterday. A null date compares unknown
    // and is never closed.
    LockingReport r;
    // With today at 10 March, a document of 9 March is closed and one of 10 March stays open.
    // COALESCE treats a null flag as open, and rows already closed are not counted again.
    r.entries =
        run(tr,
            QStringLiteral("UPDATE ENTETE_ENTREES SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                           "AND DATE_FACT < :TODAY AND NATURE_ENTREE IS NOT NULL AND NATURE_ENTREE <> 1"),
            today);
    // Import files are closed by their customs declaration date, not by their invoice date.
    r.importFiles =
        run(tr,
            QStringLiteral("UPDATE ENTETE_ENTREES SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                           "AND DATE_D10 < :TODAY AND NATURE_ENTREE = 1"),
            today);
    r.settlements = run(tr,
                        QStringLiteral("UPDATE REGL_TIERS SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                                       "AND DATE_REGT < :TODAY"),
                        today);
    r.expenses = run(tr,
                     QStringLiteral("UPDATE DEPENSES SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                                    "AND DATE_DEP < :TODAY"),
                     today);
    r.receipts = run(tr,
                     QStringLiteral("UPDATE RECETTES SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                                    "AND DATE_REC < :TODAY"),
                     today);
    // The switch is read from the settings row with the lowest ID_PARAM. With no such row, or a
    // null CLASSE, the comparison is unknown and no sale is closed.
    r.sales = run(tr,
                  QStringLiteral("UPDATE ENTETE_SORTIES SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                                 "AND DATE_PIECE < :TODAY "
                                 "AND (SELECT FIRST 1 CLASSE FROM PARAMETRES ORDER BY ID_PARAM) = 1"),
                  today);
    r.transfers =
        run(tr,
            QStringLiteral("UPDATE ENTETE_TRANSFERT SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                           "AND DATE_PIECE < :TODAY"),
            today);
    r.fundTransfers =
        run(tr,
            QStringLiteral("UPDATE VIR_FONDS SET VEROUILLE = 1 WHERE COALESCE(VEROUILLE, 0) = 0 "
                           "AND DATE_OPER < :TODAY"),
            today);
    return r;
}

} // namespace vorta::procedures
