/*
 * Chooses the statement that feeds a journal and reads the settings written beside its amounts.
 * journalSource() runs nothing: it returns the SQL with two flags, and the caller must bind :DU
 * and :AU or :ID_MAG exactly as they say. The column names a statement returns are the link with
 * the journal layouts, which look their fields up by name. readJournalSettings() and depotNamed()
 * query through the caller's transaction.
 */
#include "accounting/journal_sources.h"

#include "core/db/database.h"

namespace vorta::accounting {

namespace {

// The condition on the documents' depot: every document that has one, or those of one depot.
QString depotCondition(const char* column, std::optional<qint64> depot)
{
    // For ID_MAG this gives " WHERE ID_MAG = :ID_MAG" with a depot and " WHERE ID_MAG IS NOT NULL"
    // without one. The leading space matters, as the text is appended right after the procedure
    // call.
    return depot ? QStringLiteral(" WHERE %1 = :ID_MAG").arg(QLatin1String(column))
                 : QStringLiteral(" WHERE %1 IS NOT NULL").arg(QLatin1String(column));
}

} // namespace

JournalSource journalSource(Journal journal, std::optional<qint64> depot)
{
    const bool one = depot.has_value();
    // There is no default label, so a compiler that checks enum switches can report a journal
    // added without its source.
    switch (journal) {
    case Journal::Sales:
        return {QStringLiteral("SELECT * FROM COMPA_VENTES(:DU, :AU)") + depotCondition("ID_MAG", depot),
                true, one};
    case Journal::LocalPurchases:
        return {QStringLiteral("SELECT * FROM COMPA_ACHATS(:DU, :AU)") + depotCondition("ID_MAG", depot),
                true, one};
    case Journal::ConsumptionPerDocument:
        return {QStringLiteral("SELECT * FROM COMPA_CONS_FACT(:DU, :AU)") + depotCondition("ID_MAG", depot),
                true, one};
    // Here the depot is an argument of a separate procedure and not a condition on the rows, so
    // the two statements differ in name and parameters.
    case Journal::StockEntries:
        return one ? JournalSource{QStringLiteral(
                                       "SELECT * FROM COMPA_ENTREE_STOCK_DEPOT(:DU, :AU, :ID_MAG)"),
                                   true, true}
                   : JournalSource{QStringLiteral("SELECT * FROM COMPA_ENTREE_STOCK(:DU, :AU)"), true, false};
    // The monthly and yearly consumption take no dates, so dated is false and a period in the
    // request has no effect on them.
    case Journal::ConsumptionPerMonth:
        return one ? JournalSource{QStringLiteral("SELECT * FROM COMPA_CONSOM_MOIS_DEPOT(:ID_MAG)"), false,
                                   true}
                   : JournalSource{QStringLiteral("SELECT * FROM COMPA_CONSOM_MOIS"), false, false};
    case Journal::ConsumptionOfYear:
        return one ? JournalSource{QStringLiteral("SELECT * FROM COMPA_CONSOM_ANNUEL_DEPOT(:ID_MAG)"), false,
                                   true}
                   : JournalSource{QStringLiteral("SELECT * FROM COMPA_CONSOM_ANNUEL"), false, false};
    // The LEFT JOIN keeps an entry whose ID_FOURN matches no client; its CPTE, CODE and
    // DENOMINATION are then null and come out as spaces.
    case Journal::Services:
        // Every amount in hundredths, as the other journals deliver theirs.
        return {
            QStringLiteral(
                "SELECT E.ID_MAGAZIN, E.ID_ENT_ENT, E.NUM_FACT, E.INFO_REGLEMENT, E.ID_FOURN, E.DATE_FACT, "
                "E.CPTE_PRESTATION, C.CPTE, E.TOTAL_HT * 100 AS HT, E.TOTAL_TVA * 100 AS TVA, "
                "E.NET_A_PAYER * 100 AS TTC, E.TIMBRE * 100 AS TIMBRE, E.REMISE * 100 AS REMISE, "
                "E.AUTRES_TAXES * 100 AS AUTRES_TAXES, C.DENOMINATION, C.CODE "
                "FROM ENTETE_ENTREES E LEFT JOIN CLIENTS C ON C.ID_CLIENT = E.ID_FOURN "
                "WHERE E.NATURE_ENTREE = 5 AND E.DATE_FACT BETWEEN :DU AND :AU "
                "AND E.ID_MAGAZIN IS NOT NULL ORDER BY E.DATE_FACT, E.ID_ENT_ENT"),
            true, false};
    // The constant zeros supply the REMISE and AUTRES_TAXES columns that the shared 376-character
    // layout asks for.
    case Journal::AttachedInvoices:
        return {
            QStringLiteral("SELECT F.ID_DD, F.NUM_FACT, F.ID_FOURN, F.DATE_FACT, F.CPTE_DEBIT, C.CPTE, "
                           "F.MNT_HT * 100 AS HT, F.TVA * 100 AS TVA, F.TTC * 100 AS TTC, "
                           "F.TIMBRE * 100 AS TIMBRE, 0 AS REMISE, 0 AS AUTRES_TAXES, C.DENOMINATION, C.CODE "
                           "FROM FACT_DD_JOINTE F JOIN CLIENTS C ON C.ID_CLIENT = F.ID_FOURN "
                           "WHERE F.DATE_FACT BETWEEN :DU AND :AU ORDER BY F.DATE_FACT, F.ID_FACT"),
            true, false};
    case Journal::Settlements:
        return {QStringLiteral("SELECT * FROM COMPA_REGL_TIERS(:DU, :AU)"), true, false};
    case Journal::Expenses:
        return {QStringLiteral("SELECT * FROM COMPA_DEPENSES(:DU, :AU)"), true, false};
    case Journal::FundTransfers:
        return {QStringLiteral("SELECT * FROM COMPA_VIREMENT(:DU, :AU)"), true, false};
    }
    return {};
}

JournalSettings readJournalSettings(db::Transaction& tr)
{
    JournalSettings s;
    db::Query q(
        tr, QStringLiteral("SELECT FIRST 1 EXERCICE, EXER_DU, EXER_AU, CPTE_TVA_VENTE, CPTE_TIMBRE_VENTE, "
                           "CPTE_REMISE, CPTE_TVA_ACHAT, CPTE_TIMBRE_ACHAT, CPTE_RMISE_ACHAT, CPTE_AUTRES, "
                           "CPTE_VIREMENT FROM PARAMETRES ORDER BY ID_PARAM"));
    q.open();
    // Without a settings row the year stays 0 and the accounts stay empty, so each settings field
    // is written as spaces.
    if (!q.next())
        return s;
    s.fiscalYear = int(q.value(0).toLongLong());
    s.exerDu = q.value(1).toDate();
    s.exerAu = q.value(2).toDate();
    // The first three columns are read by position and all the others are accounts, so an account
    // added at the end of the SELECT is picked up here. The keys are the query's column names and
    // are matched with case against the layout's names.
    for (int i = 3; i < q.columnCount(); ++i)
        s.accounts.insert(q.columns().at(std::size_t(i)).name, q.value(i));
    return s;
}

std::optional<qint64> depotNamed(db::Transaction& tr, const QString& name)
{
    const QVariant id = db::selectValue(
        tr, QStringLiteral("SELECT FIRST 1 ID_MAG FROM MAGAZINS WHERE MAGAZIN = :M ORDER BY ID_MAG"),
        {{QStringLiteral("M"), name}});
    // Callers must tell this case apart: an empty depot passed on to journalSource() selects all
    // depots.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

} // namespace vorta::accounting
