#include "closing/partial_closing.h"

#include "core/db/services.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <initializer_list>
#include <map>
#include <optional>

namespace vorta::closing {

namespace {

std::vector<QVariantMap> partialRows(db::Transaction& tr, const QString& sql, const QVariantMap& params = {})
{
    db::Query q(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    std::vector<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const auto& columns = q.columns();
        for (int c = 0; c < int(columns.size()); ++c)
            row.insert(columns[size_t(c)].name, q.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the lists show at the year's end: the receivables of the customers, the payables of the
// suppliers, the treasury accounts' balances, and the stock of every depot (each lot in lot costing)
// with its cost.
struct YearEndFigures
{
    std::map<qint64, Money> receivable, payable, treasury;
    std::map<QString, QString> stock;
};

YearEndFigures figuresAt(db::Transaction& tr, const QDate& first, const QDate& last, bool lotCosting)
{
    YearEndFigures f;
    for (const treasury::PartyBalance& b : treasury::receivables(tr, first, last))
        f.receivable[b.party] = b.balance;
    for (const treasury::PartyBalance& b : treasury::payables(tr, first, last))
        f.payable[b.party] = b.balance;
    for (const treasury::AccountBalance& b : treasury::treasuryBalances(tr))
        f.treasury[b.account] = b.balance.value_or(Money());
    const QString sql =
        lotCosting
            ? QStringLiteral(
                  "SELECT M.ID_MAG, S.ID_ART AS A, S.REF_ENTREE AS L, S.STOCK, S.COUT FROM MAGAZINS M, "
                  "INVENTAIRE_DEPOT_REF_ENTREE(M.ID_MAG, :D) S WHERE S.ID_ART IS NOT NULL AND "
                  "S.STOCK <> 0")
            : QStringLiteral(
                  "SELECT M.ID_MAG, S.ID_ARTICLE AS A, '' AS L, S.STOCK, S.COUT FROM MAGAZINS M, "
                  "ETAT_STOCK_DEPOT(M.ID_MAG, :D) S WHERE S.ID_ARTICLE IS NOT NULL AND S.STOCK <> 0");
    for (const QVariantMap& row : partialRows(tr, sql, {{QStringLiteral("D"), last}}))
        f.stock[QStringLiteral("%1/%2/%3")
                    .arg(row.value(QStringLiteral("ID_MAG")).toString(),
                         row.value(QStringLiteral("A")).toString(),
                         row.value(QStringLiteral("L")).toString())] =
            row.value(QStringLiteral("STOCK")).toString() + QLatin1Char('@') +
            row.value(QStringLiteral("COUT")).toString();
    return f;
}

Money balanceOf(const std::map<qint64, Money>& balances, qint64 key)
{
    const auto it = balances.find(key);
    return it == balances.end() ? Money() : it->second;
}

// Every party with a row in the receivables or the payables of any of `figures`.
QSet<qint64> partiesOf(std::initializer_list<const YearEndFigures*> figures)
{
    QSet<qint64> parties;
    for (const YearEndFigures* f : figures)
        for (const auto* side : {&f->receivable, &f->payable})
            for (const auto& [party, balance] : *side) {
                Q_UNUSED(balance);
                parties.insert(party);
            }
    return parties;
}

// The documents purged, children first: a header table with its key and date, the tables whose rows
// hang on a purged header (by the column naming it), and lines left without a header dated up to D.
struct PurgedDocument
{
    const char* header;
    const char* key;
    const char* date;
    std::vector<std::pair<const char*, const char*>> lines; // table, column naming the header
    const char* lineDate = nullptr;                         // the first line table's own date
    // A header row kept all the same, with what hangs on it (its document lives on after D); written
    // over the header's alias H.
    const char* unless = nullptr;
};

// An entry document goes with the dates up to D only when none of its lines entered stock after D: an
// import file invoiced before the date whose goods came in after it is part of the stock after D, which
// the opening inventory at D does not hold. Written over an entry header E.
#define VORTA_ENTRY_PURGED                                                                                   \
    "E.DATE_FACT <= :D AND NOT EXISTS (SELECT 1 FROM ENTREES K WHERE K.ID_ENTETE = E.ID_ENT_ENT AND "        \
    "K.DATE_ENTREE > :D)"

const std::vector<PurgedDocument>& purgedDocuments()
{
    static const std::vector<PurgedDocument> documents{
        {"ENTETE_SORTIES",
         "ID_ENT_SORT",
         "DATE_PIECE",
         {{"SORTIES", "ID_ENTETE"}, {"DEPENSES_TR", "ID_ENTETE"}},
         "DATE_PIECE"},
        {"ENTETE_ENTREES",
         "ID_ENT_ENT",
         "DATE_FACT",
         {{"ENTREES", "ID_ENTETE"}, {"FACT_DD_JOINTE", "ID_DD"}},
         "DATE_ENTREE",
         "EXISTS (SELECT 1 FROM ENTREES K WHERE K.ID_ENTETE = H.ID_ENT_ENT AND K.DATE_ENTREE > :D)"},
        {"ENTETE_TRANSFERT", "ID_ENTETE", "DATE_PIECE", {{"LIGNES_TRANSFERT", "ID_ENTETE"}}, "DATE_PIECE"},
        {"ENTET_BC_C", "ID_ENT_BC_C", "DATE_BC", {{"BC_C", "ID_ENTET"}}, "DATE_BC"},
        {"ENTET_BC_F", "ID_ENT_BD_F", "DATE_BC", {{"BC_F", "ID_ENTET"}}, "DATE_BC"},
        {"PROFORMA", "ID_PROF", "DATE_FACT", {{"LIGNES_PROFORMA", "ID_ENTET"}}, "DATE_FACT"},
        {"NOTES_DEPENSES", "ID_NOTE_DEP", "DATE_NOTE_DEP", {{"DET_NTE_DEP", "ID_ENTET"}}},
        {"NOTES_RECETTES", "ID_NOTE_REC", "DATE_NOTE_REC", {}},
        // An invoice attached to an import file after D costs that file's entries: it stays.
        {"FACT_DD_JOINTE",
         "ID_FACT",
         "DATE_FACT",
         {},
         nullptr,
         "EXISTS (SELECT 1 FROM ENTETE_ENTREES E WHERE E.ID_ENT_ENT = H.ID_DD)"},
        {"DEPENSES", "ID_DEP", "DATE_DEP", {}},
        {"RECETTES", "ID_REC", "DATE_REC", {}},
        {"REGL_TIERS", "ID_REGL", "DATE_REGT", {}},
        {"RENUM_CHAUFFEURS", "ID_RENUM", "DATE_RENUM", {}},
        {"VIR_FONDS", "ID_VIR", "DATE_OPER", {}},
    };
    return documents;
}

// The archived pages of each category (documents/archive: ARCHIVES.ID_CAT) by the record they show.
const std::vector<std::pair<int, const char*>>& archivedRecords()
{
    static const std::vector<std::pair<int, const char*>> records{
        {1, "SELECT E.ID_ENT_ENT FROM ENTETE_ENTREES E WHERE " VORTA_ENTRY_PURGED},
        {2, "SELECT E.ID_ENT_ENT FROM ENTETE_ENTREES E WHERE " VORTA_ENTRY_PURGED},
        // An attached invoice goes with its purged import file, or alone by its date.
        {3, "SELECT F.ID_FACT FROM FACT_DD_JOINTE F WHERE EXISTS (SELECT 1 FROM ENTETE_ENTREES E WHERE "
            "E.ID_ENT_ENT = F.ID_DD AND " VORTA_ENTRY_PURGED ") OR (F.DATE_FACT <= :D AND NOT EXISTS "
            "(SELECT 1 FROM ENTETE_ENTREES E WHERE E.ID_ENT_ENT = F.ID_DD))"},
        {4, "SELECT ID_REGL FROM REGL_TIERS WHERE DATE_REGT <= :D"},
        {5, "SELECT ID_REC FROM RECETTES WHERE DATE_REC <= :D"},
        {6, "SELECT ID_DEP FROM DEPENSES WHERE DATE_DEP <= :D"},
    };
    return records;
}

// Documents another workstation is showing or editing would go under the purge.
void refuseOtherWorkstations(db::Database& year)
{
    if (const int others = db::otherAttachments(year); others > 0)
        throw PartialClosingError(QStringLiteral("%1 autre(s) poste(s) travaille(nt) en ce moment dans cet "
                                                 "exercice ; fermez-le sur ces postes puis recommencez")
                                      .arg(others)
                                      .toStdString());
}

struct YearDates
{
    QDate first, last;
};

// The open year's dates, with D checked to fall between them.
YearDates yearDatesHolding(db::Transaction& tr, const QDate& d)
{
    const std::vector<QVariantMap> settings =
        partialRows(tr, QStringLiteral("SELECT FIRST 1 EXER_DU, EXER_AU FROM PARAMETRES ORDER BY ID_PARAM"));
    if (settings.empty() || settings.front().value(QStringLiteral("EXER_DU")).isNull() ||
        settings.front().value(QStringLiteral("EXER_AU")).isNull())
        throw PartialClosingError("l'exercice ouvert n'a pas de dates dans ses paramètres");
    const YearDates dates{settings.front().value(QStringLiteral("EXER_DU")).toDate(),
                          settings.front().value(QStringLiteral("EXER_AU")).toDate()};
    if (!d.isValid() || d < dates.first || d > dates.last)
        throw PartialClosingError(QStringLiteral("la date de clôture doit être comprise entre le %1 et le %2")
                                      .arg(dates.first.toString(QStringLiteral("dd/MM/yyyy")),
                                           dates.last.toString(QStringLiteral("dd/MM/yyyy")))
                                      .toStdString());
    return dates;
}

// The stock at D, that becomes the opening inventory; in lot costing each lot keeps the day it first
// entered the stock (ENTERED), so that the oldest lots still go first.
std::vector<QVariantMap> stockAt(db::Transaction& tr, const QDate& d, bool lotCosting)
{
    const QVariantMap atD{{QStringLiteral("D"), d}};
    if (!lotCosting)
        return partialRows(
            tr,
            QStringLiteral("SELECT M.ID_MAG, S.ID_ARTICLE AS ID_ART, S.STOCK, S.COUT, "
                           "CAST(NULL AS NUMERIC(18,2)) AS VALEUR, S.PRIX_HT, "
                           "CAST(NULL AS VARCHAR(12)) AS REF_ENTREE, CAST(NULL AS DATE) AS ENTERED "
                           "FROM MAGAZINS M, ETAT_STOCK_DEPOT(M.ID_MAG, :D) S "
                           "WHERE S.ID_ARTICLE IS NOT NULL AND S.STOCK <> 0 ORDER BY M.ID_MAG, "
                           "S.ID_ARTICLE"),
            atD);
    std::vector<QVariantMap> opening = partialRows(
        tr,
        QStringLiteral("SELECT M.ID_MAG, S.ID_ART, S.STOCK, S.COUT, S.VALEUR, S.PRIX_HT, S.REF_ENTREE, "
                       "CAST(NULL AS DATE) AS ENTERED "
                       "FROM MAGAZINS M, INVENTAIRE_DEPOT_REF_ENTREE(M.ID_MAG, :D) S "
                       "WHERE S.ID_ART IS NOT NULL AND S.STOCK <> 0 ORDER BY M.ID_MAG, S.ID_ART"),
        atD);
    db::Query earliest(tr, QStringLiteral("SELECT MIN(X.D) FROM (SELECT DATE_ENTREE AS D FROM ENTREES "
                                          "WHERE ID_ARTICLE = :A AND REF_ENTREE = :L UNION ALL "
                                          "SELECT DATE_INVENTAIRE FROM INVENTAIRE "
                                          "WHERE ID_ARTICLE = :A AND REF_ENTREE = :L) X"));
    for (QVariantMap& line : opening) {
        earliest.bind(QStringLiteral("A"), line.value(QStringLiteral("ID_ART")));
        earliest.bind(QStringLiteral("L"), line.value(QStringLiteral("REF_ENTREE")));
        earliest.open();
        if (earliest.next())
            line.insert(QStringLiteral("ENTERED"), earliest.value(0));
        earliest.close();
    }
    return opening;
}

// Archived pages of purged records, while the records are there to name them; the pages removed.
QList<qint64> purgeArchivedPages(db::Transaction& tr, const QDate& d)
{
    QList<qint64> pages;
    for (const auto& [category, records] : archivedRecords())
        for (const QVariantMap& row : partialRows(
                 tr,
                 QStringLiteral("SELECT ID_ARCHIVE FROM ARCHIVES WHERE ID_CAT = :C AND ID_PIECE IN (%1)")
                     .arg(QLatin1String(records)),
                 {{QStringLiteral("C"), category}, {QStringLiteral("D"), d}}))
            pages << row.value(QStringLiteral("ID_ARCHIVE")).toLongLong();
    for (qint64 page : std::as_const(pages))
        db::executeSql(tr, QStringLiteral("DELETE FROM ARCHIVES WHERE ID_ARCHIVE = :ID"),
                       {{QStringLiteral("ID"), page}});
    return pages;
}

// A serial number that went out with a purged exit goes with it; one that came in with a purged entry
// and is still in stock (or went out later) stays, its entry now the opening inventory.
void purgeSerialNumbers(db::Transaction& tr, const QDate& d)
{
    const QVariantMap atD{{QStringLiteral("D"), d}};
    db::executeSql(tr,
                   QStringLiteral("DELETE FROM NUM_SERIES WHERE ID_SORTIE IN (SELECT ID_ENT_SORT FROM "
                                  "ENTETE_SORTIES WHERE DATE_PIECE <= :D)"),
                   atD);
    db::executeSql(tr,
                   QStringLiteral("UPDATE NUM_SERIES SET ID_ENTREE = NULL WHERE ID_ENTREE IN (SELECT "
                                  "E.ID_ENT_ENT FROM ENTETE_ENTREES E WHERE " VORTA_ENTRY_PURGED ")"),
                   atD);
}

// The documents dated up to D, children first; the headers removed.
int purgeDocuments(db::Transaction& tr, const QDate& d)
{
    const QVariantMap atD{{QStringLiteral("D"), d}};
    int removed = 0;
    for (const PurgedDocument& doc : purgedDocuments()) {
        const QString header = QLatin1String(doc.header);
        const QString unless =
            doc.unless ? QStringLiteral(" AND NOT ") + QLatin1String(doc.unless) : QString();
        for (size_t i = 0; i < doc.lines.size(); ++i) {
            const QString table = QLatin1String(doc.lines[i].first);
            const QString column = QLatin1String(doc.lines[i].second);
            QString sql =
                QStringLiteral("DELETE FROM %1 L WHERE L.%2 IN (SELECT H.%3 FROM %4 H WHERE H.%5 <= :D%6)")
                    .arg(table, column, QLatin1String(doc.key), header, QLatin1String(doc.date), unless);
            // Lines of the first table left without a header go by their own date.
            if (i == 0 && doc.lineDate)
                sql +=
                    QStringLiteral(" OR (L.%1 <= :D AND NOT EXISTS (SELECT 1 FROM %2 H WHERE H.%3 = L.%4))")
                        .arg(QLatin1String(doc.lineDate), header, QLatin1String(doc.key), column);
            db::executeSql(tr, sql, atD);
        }
        db::Query del(tr, QStringLiteral("DELETE FROM %1 H WHERE H.%2 <= :D%3")
                              .arg(header, QLatin1String(doc.date), unless));
        del.bind(QStringLiteral("D"), d);
        del.execute();
        removed += int(del.rowsAffected());
    }
    return removed;
}

// The opening inventory, the stock at D in place of what was there; the rows written.
int writeOpeningInventory(db::Transaction& tr, const std::vector<QVariantMap>& opening, const QDate& d)
{
    db::executeSql(tr, QStringLiteral("DELETE FROM INVENTAIRE"));
    for (const QVariantMap& line : opening) {
        const double quantity = line.value(QStringLiteral("STOCK")).toDouble();
        const QVariant entered = line.value(QStringLiteral("ENTERED"));
        db::executeSql(
            tr,
            QStringLiteral(
                "INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_MAGAZIN, DATE_INVENTAIRE, ID_ARTICLE, "
                "ID_FAMILLE, REF, "
                "DESIGNATION, IMPORTATION, ID_UNITE, QUANTITE, COUT, VALEUR, PRIX_VENTE, REF_ENTREE, "
                "FONCTIONNEMENT) "
                "SELECT NEXT VALUE FOR INVENTAIRE_ID_INVENTAIRE_GEN, :M, :DAY, A.ID_ART, A.ID_FAMILLE, "
                "A.REF, "
                "A.DESIGNATION, A.IMPORTATION, A.ID_UNITE, :Q, :C, COALESCE(CAST(:V AS NUMERIC(18,2)), "
                "CAST(CAST(:Q AS NUMERIC(18,6)) * CAST(:C AS NUMERIC(18,2)) AS NUMERIC(18,2))), :P, :L, "
                "CASE WHEN A.MATIERE IS DISTINCT FROM 2 THEN 0 WHEN A.IMPORTATION = 1 THEN 1 END "
                "FROM ARTICLES A WHERE A.ID_ART = :A"),
            {{QStringLiteral("M"), line.value(QStringLiteral("ID_MAG"))},
             {QStringLiteral("DAY"), entered.isNull() ? QVariant(d) : entered},
             {QStringLiteral("A"), line.value(QStringLiteral("ID_ART"))},
             {QStringLiteral("Q"), quantity},
             {QStringLiteral("C"), line.value(QStringLiteral("COUT"))},
             {QStringLiteral("V"), line.value(QStringLiteral("VALEUR"))},
             {QStringLiteral("P"), line.value(QStringLiteral("PRIX_HT"))},
             {QStringLiteral("L"), line.value(QStringLiteral("REF_ENTREE"))}});
    }
    return int(opening.size());
}

// What the purged rows brought to each balance moves into its opening balance: the difference of the
// balances at the year's end before and after the purge, on each side of the party.
void moveIntoOpeningBalances(db::Transaction& tr, const YearEndFigures& before, const YearEndFigures& purged)
{
    const QSet<qint64> parties = partiesOf({&before, &purged});
    for (qint64 party : std::as_const(parties))
        treasury::shiftOpeningBalances(
            tr, party, balanceOf(before.receivable, party) - balanceOf(purged.receivable, party),
            balanceOf(before.payable, party) - balanceOf(purged.payable, party));
    for (const auto& [account, balance] : before.treasury) {
        const Money moved = balance - balanceOf(purged.treasury, account);
        if (!moved.isZero())
            db::executeSql(
                tr,
                QStringLiteral("UPDATE COMPTES_TRESORIE SET SOLDE_INI = COALESCE(SOLDE_INI, 0) + :M "
                               "WHERE ID_CPTE = :ID"),
                {{QStringLiteral("M"), QVariant::fromValue(moved)}, {QStringLiteral("ID"), account}});
    }
}

std::optional<qint64> firstDiffering(const std::map<qint64, Money>& a, const std::map<qint64, Money>& b,
                                     const QSet<qint64>& only)
{
    for (qint64 key : only)
        if (balanceOf(a, key) != balanceOf(b, key))
            return key;
    return std::nullopt;
}

// Nothing is committed unless every figure after D reads as before: the first that does not is said.
void refuseChangedFigures(const YearEndFigures& before, const YearEndFigures& after)
{
    // Both sides of every party listed before or after: a party that is both has two balances.
    const QSet<qint64> listed = partiesOf({&before, &after});
    QSet<qint64> accounts;
    for (const auto& [account, balance] : before.treasury) {
        Q_UNUSED(balance);
        accounts.insert(account);
    }
    if (const auto c = firstDiffering(before.receivable, after.receivable, listed))
        throw PartialClosingError(
            QStringLiteral("le solde du client n° %1 ne serait plus le même après la clôture")
                .arg(*c)
                .toStdString());
    if (const auto s = firstDiffering(before.payable, after.payable, listed))
        throw PartialClosingError(
            QStringLiteral("le solde du fournisseur n° %1 ne serait plus le même après la "
                           "clôture")
                .arg(*s)
                .toStdString());
    if (const auto a = firstDiffering(before.treasury, after.treasury, accounts))
        throw PartialClosingError(
            QStringLiteral("le solde du compte de trésorerie n° %1 ne serait plus le même après la clôture")
                .arg(*a)
                .toStdString());
    if (before.stock != after.stock)
        throw PartialClosingError("le stock de fin d'exercice ne serait plus le même après la clôture");
}

} // namespace

PartialClosingResult closeUpTo(db::Database& year, const PartialClosingRequest& request)
{
    const auto tell = [&](const QString& what) {
        if (request.progress)
            request.progress(what);
    };
    PartialClosingResult result;
    const QDate d = request.upTo;
    // One consistent view of the year, and no waiting on another workstation's row: a conflict fails the
    // whole run.
    db::TransactionOptions options;
    options.isolation = db::TransactionOptions::Snapshot;
    db::Transaction tr(year, options);
    try {
        refuseOtherWorkstations(year);
        const YearDates dates = yearDatesHolding(tr, d);

        tell(QStringLiteral("Soldes et stocks avant clôture"));
        const YearEndFigures before = figuresAt(tr, dates.first, dates.last, request.lotCosting);
        tell(QStringLiteral("Stock au %1").arg(d.toString(QStringLiteral("dd/MM/yyyy"))));
        const std::vector<QVariantMap> opening = stockAt(tr, d, request.lotCosting);

        tell(QStringLiteral("Suppression des pièces"));
        result.archivePages = purgeArchivedPages(tr, d);
        purgeSerialNumbers(tr, d);
        result.documents = purgeDocuments(tr, d);

        tell(QStringLiteral("Stock initial"));
        result.inventoryRows = writeOpeningInventory(tr, opening, d);

        tell(QStringLiteral("Soldes initiaux"));
        moveIntoOpeningBalances(tr, before, figuresAt(tr, dates.first, dates.last, request.lotCosting));

        tell(QStringLiteral("Contrôle des soldes et des stocks"));
        refuseChangedFigures(before, figuresAt(tr, dates.first, dates.last, request.lotCosting));
        // Again before the commit, for a workstation that opened the year meanwhile.
        refuseOtherWorkstations(year);
        tr.commit();
    } catch (const PartialClosingError& e) {
        if (tr.isActive())
            tr.rollback();
        throw PartialClosingError(QStringLiteral("Clôture partielle refusée, rien n'a été modifié : %1.")
                                      .arg(e.message())
                                      .toStdString());
    } catch (const std::exception& e) {
        if (tr.isActive())
            tr.rollback();
        throw PartialClosingError(QStringLiteral("La clôture partielle a échoué, rien n'a été modifié : %1")
                                      .arg(QString::fromUtf8(e.what()))
                                      .toStdString());
    }
    return result;
}

} // namespace vorta::closing
