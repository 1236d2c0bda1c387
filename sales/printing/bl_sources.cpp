/*
 * Binds the named row sources that the sales layouts read beside the document's own. Each binding
 * function takes the current document, or the period ENTET_SORTIES was opened with, and turns it
 * into queries on TR_VORTA or rows in memory. The runner is given plain pointers, so ownership
 * stays in a holder that goes back to the caller, who must keep it until the run is over.
 * Functions for one document read its key from the header's current row, which must therefore be
 * the right one before the call.
 */
#include "sales/printing/bl_sources.h"

#include "core/report/dataset_source.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "sales/printing/bl_prints.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <vector>

namespace vorta::sales {

using documents::currentValue;

namespace {

// Sources kept alive together until the run is over.
struct Held
{
    // The unique_ptrs may move when the vector grows, but the sources stay where they are on the
    // heap, so pointers handed out earlier remain valid.
    std::vector<std::unique_ptr<report::DataSource>> sources;

    report::DataSource* keep(std::unique_ptr<report::DataSource> s)
    {
        sources.push_back(std::move(s));
        // The pointer has to come from the vector, because s is empty after the move.
        return sources.back().get();
    }
};

QVariant headerValue(TDM& dm, const char* column)
{
    return currentValue(dm.ENTET_SORTIES(), QLatin1String(column));
}

// Each entry of queries pairs a source name with its SQL and that SQL's parameters. The names must
// match what the layout asks for.
std::shared_ptr<void> bindRows(TDM& dm, report::ReportRunner& runner,
                               const QList<std::pair<QString, std::pair<QString, QVariantMap>>>& queries)
{
    auto held = std::make_shared<Held>();
    for (const auto& [name, query] : queries)
        runner.bindSource(name, held->keep(documents::rowsOf(dm.TR_VORTA, query.first, query.second)));
    // A shared_ptr<void> keeps the deleter it was created with, so the Held and its sources are
    // destroyed properly although callers cannot see the type.
    return held;
}

// The keys match :D1, :D2 and :NATURE in the SQL. Queries that know no kind build their own map,
// as bindCustomerProducts and bindLinesView do.
QVariantMap periodParams(const ListPeriod& p)
{
    return {{QStringLiteral("D1"), p.from}, {QStringLiteral("D2"), p.to}, {QStringLiteral("NATURE"), p.kind}};
}

} // namespace

ListPeriod listPeriod(TDM& dm)
{
    // The values are the dataset's open parameters and not a row's fields, so a list without rows
    // still has its period.
    const data::Dataset& h = dm.ENTET_SORTIES();
    return {h.param(QStringLiteral("D1")).toDate(), h.param(QStringLiteral("D2")).toDate(),
            h.param(QStringLiteral("NATURE_SORTIE")).toInt()};
}

// The invoice is computed once and the three sources are filled from that one result, so lines,
// sums and VAT recap agree. An invoice without lines still gets its one row of sums, while the
// lines and the recap stay empty.
std::shared_ptr<void> bindFiscalInvoice(TDM& dm, report::ReportRunner& runner)
{
    const FiscalInvoice f = fiscalInvoice(dm);
    // The column names are matched by position with the values appended below, so both lists must
    // change together.
    auto lines = std::make_unique<report::MemoryDataSource>(
        QStringList{"REF", "DESIGNATION", "UNITE", "TX_TVA", "P_U", "QTE", "MNT", "TVA", "TTC"});
    for (const FiscalLine& l : f.lines)
        lines->appendRow({l.ref, l.designation, l.unite, QVariant::fromValue(l.vatRate),
                          QVariant::fromValue(l.unitPrice), l.quantity, QVariant::fromValue(l.amount),
                          QVariant::fromValue(l.vat), QVariant::fromValue(l.ttc)});
    auto sums =
        std::make_unique<report::MemoryDataSource>(QStringList{"T_HT", "T_TVA", "T_TTC", "TIMBRE", "TOTAL"});
    sums->appendRow({QVariant::fromValue(f.ht), QVariant::fromValue(f.vat), QVariant::fromValue(f.ttc),
                     QVariant::fromValue(f.stampDuty), QVariant::fromValue(f.total)});
    // The VAT recap an invoice carries: the lines' amounts by fiscal rate, rates ascending.
    QMap<Money, std::tuple<Money, Money, Money>> byRate;
    for (const FiscalLine& l : f.lines) {
        // The reference makes the additions reach the map's entry; a rate seen for the first time
        // starts from a default entry. Lines of 100 at 19, 50 at 9 and 200 at 19 give two entries:
        // rate 9 with 50, 4.50 and 54.50, and rate 19 with 300, 57 and 357.
        auto& [ht, vat, ttc] = byRate[l.vatRate];
        ht += l.amount;
        vat += l.vat;
        ttc += l.ttc;
    }
    auto rates = std::make_unique<report::MemoryDataSource>(QStringList{"TAUX", "HT", "TVA", "TTC"});
    // QMap iterates by ascending key, which gives the rates their order without a sort.
    for (auto it = byRate.constBegin(); it != byRate.constEnd(); ++it) {
        const auto& [ht, vat, ttc] = it.value();
        rates->appendRow({QVariant::fromValue(it.key()), QVariant::fromValue(ht), QVariant::fromValue(vat),
                          QVariant::fromValue(ttc)});
    }
    auto held = std::make_shared<Held>();
    runner.bindSource(QStringLiteral("tva_fisc"), held->keep(std::move(rates)));
    runner.bindSource(QStringLiteral("lignes"), held->keep(std::move(lines)));
    runner.bindSource(QStringLiteral("sum_lignes"), held->keep(std::move(sums)));
    return held;
}

// Header and lines are selected by the document's key, the customer by the header's ID_CLIENT. The
// header joins its customer strictly, so without that customer ENTET_SORTIE has no row, while
// SORTIES can still have some.
std::shared_ptr<void> bindArabicNote(TDM& dm, report::ReportRunner& runner)
{
    const QVariant id = headerValue(dm, "ID_ENT_SORT");
    auto held = std::make_shared<Held>();
    runner.bindSource(QStringLiteral("ENTET_SORTIE"),
                      held->keep(documents::rowsOf(
                          dm.TR_VORTA,
                          QStringLiteral("SELECT H.*, C.DENOMINATION AS CLIENT, C.ADRESSE1, C.ADRESSE2, "
                                         "C.ADRESSE3, C.ACTIVITE, C.DENOMINATION_AR, C.ADRESSE1_AR, "
                                         "C.ADRESSE2_AR, C.ACTIVITE_AR FROM ENTETE_SORTIES H "
                                         "JOIN CLIENTS C ON C.ID_CLIENT = H.ID_CLIENT "
                                         "WHERE H.ID_ENT_SORT = :ID"),
                          {{QStringLiteral("ID"), id}})));
    // The article join is strict and the unit join is not: a line whose article is gone drops out,
    // a line without a unit stays with a null UNITE. TRIM and NULLIF make a name of blanks count
    // as missing, and the article's own DESIGNATION serves when the line's is null.
    runner.bindSource(QStringLiteral("SORTIES"),
                      held->keep(documents::rowsOf(
                          dm.TR_VORTA,
                          // An article without an Arabic name prints the line's own designation.
                          QStringLiteral("SELECT S.ID_ENTETE, A.REF, S.QUANTITE, S.QUANTITE_CONDITIONNE, "
                                         "S.PRIX_UNITAIRE, S.HT, S.TTC, "
                                         "COALESCE(NULLIF(TRIM(A.DESIGNATION_AR), ''), S.DESIGNATION, "
                                         "A.DESIGNATION) AS DESIGNATION_AR, U.UNITE "
                                         "FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                                         "LEFT JOIN UNITES U ON U.ID_UNITE = S.ID_UNITE "
                                         "WHERE S.ID_ENTETE = :ID ORDER BY S.ID_SORTIE"),
                          {{QStringLiteral("ID"), id}})));
    runner.bindSource(
        QStringLiteral("Tiers"),
        held->keep(documents::rowsOf(dm.TR_VORTA,
                                     QStringLiteral("SELECT DENOMINATION_AR, ADRESSE1_AR, ACTIVITE_AR, TEL "
                                                    "FROM CLIENTS WHERE ID_CLIENT = :ID"),
                                     {{QStringLiteral("ID"), headerValue(dm, "ID_CLIENT")}})));
    // This source has no filter: it offers the whole article table, not just the articles of the
    // note.
    runner.bindSource(
        QStringLiteral("ARTICLES"),
        held->keep(documents::rowsOf(dm.TR_VORTA, QStringLiteral("SELECT * FROM ARTICLES ORDER BY ID_ART"))));
    return held;
}

// The voucher layouts expect stock columns, so sales columns are renamed to fit: PRIX_UNITAIRE is
// given as COUT and HT as VALEUR. What prints as cost is therefore the selling price.
std::shared_ptr<void> bindStockVoucher(TDM& dm, report::ReportRunner& runner)
{
    const QVariant id = headerValue(dm, "ID_ENT_SORT");
    auto held = std::make_shared<Held>();
    // The beneficiary is the name stored on the document itself, not the one in CLIENTS. The depot
    // is joined loosely, so a note without one keeps its row.
    runner.bindSource(QStringLiteral("BON"),
                      held->keep(documents::rowsOf(
                          dm.TR_VORTA,
                          QStringLiteral("SELECT H.NUM_PIECE AS NUMERO, H.DATE_PIECE AS DATE_BON, "
                                         "M.MAGAZIN AS DEPOT, CAST('Bon de livraison' AS VARCHAR(32)) "
                                         "AS NATURE, H.DENOMINATION AS BENEFICIAIRE, "
                                         "H.TOTAL_FACTURE AS TOTAL FROM ENTETE_SORTIES H "
                                         "LEFT JOIN MAGAZINS M ON M.ID_MAG = H.ID_MAGAZIN "
                                         "WHERE H.ID_ENT_SORT = :ID"),
                          {{QStringLiteral("ID"), id}})));
    // Article and unit are both joined loosely, so each line of the note appears, with a null REF
    // or UNITE where there is no match.
    runner.bindSource(QStringLiteral("LIGNES"),
                      held->keep(documents::rowsOf(
                          dm.TR_VORTA,
                          QStringLiteral("SELECT A.REF, S.DESIGNATION, U.UNITE, S.QUANTITE, "
                                         "S.PRIX_UNITAIRE AS COUT, S.HT AS VALEUR, S.REF_ENTREE "
                                         "FROM SORTIES S LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                                         "LEFT JOIN UNITES U ON U.ID_UNITE = S.ID_UNITE "
                                         "WHERE S.ID_ENTETE = :ID ORDER BY S.ID_SORTIE"),
                          {{QStringLiteral("ID"), id}})));
    return held;
}

std::shared_ptr<void> bindSalesRecap(TDM& dm, report::ReportRunner& runner)
{
    // The two procedures take the same values in a different order, the kind last in one and first
    // in the other. The named parameters let one map serve both.
    const ListPeriod p = listPeriod(dm);
    return bindRows(
        dm, runner,
        {{QStringLiteral("RECAP_VENTE_CA"),
          {QStringLiteral("SELECT * FROM RECAP_FACTURE_VENTE(:D1, :D2, :NATURE)"), periodParams(p)}},
         {QStringLiteral("RECAP_VENTE_TVA"),
          {QStringLiteral("SELECT * FROM RECAP_VENTE_TVA(:NATURE, :D1, :D2) ORDER BY TAUX_TVA"),
           periodParams(p)}}});
}

std::shared_ptr<void> bindDepotRecap(TDM& dm, report::ReportRunner& runner)
{
    const ListPeriod p = listPeriod(dm);
    QVariantMap params = periodParams(p);
    // The depot is that of the current document, so the selected row decides which depot the recap
    // covers.
    params.insert(QStringLiteral("M"), headerValue(dm, "ID_MAGAZIN"));
    return bindRows(
        dm, runner,
        {{QStringLiteral("RECAP_FACTURE_VENTE_DEPOT"),
          {QStringLiteral("SELECT * FROM RECAP_FACTURE_VENTE_DEPOT(:M, :D1, :D2, :NATURE)"), params}},
         {QStringLiteral("RECAP_VENTE_TVA_DEPOT"),
          {QStringLiteral("SELECT * FROM RECAP_VENTE_TVA_DEPOT(:M, :NATURE, :D1, :D2) ORDER BY TAUX_TVA"),
           params}},
         // The depot recap prints on the overall recap's page, which reads these names.
         {QStringLiteral("RECAP_VENTE_CA"),
          {QStringLiteral("SELECT * FROM RECAP_FACTURE_VENTE_DEPOT(:M, :D1, :D2, :NATURE)"), params}},
         {QStringLiteral("RECAP_VENTE_TVA"),
          {QStringLiteral("SELECT * FROM RECAP_VENTE_TVA_DEPOT(:M, :NATURE, :D1, :D2) ORDER BY TAUX_TVA"),
           params}}});
}

// Turnover is the sum of HT, with the VAT beside it. Grouping goes by the MATIERE value and not by
// the label, so a null kind and an unlisted one such as 7 form two rows, both with an empty label.
std::shared_ptr<void> bindTurnoverByKind(TDM& dm, report::ReportRunner& runner)
{
    return bindRows(
        dm, runner,
        {{QStringLiteral("DETAIL_CA_CAT_PROD"),
          {QStringLiteral("SELECT CASE A.MATIERE WHEN 1 THEN 'PRESTATION' WHEN 2 THEN 'MATIERE' "
                          "WHEN 3 THEN 'MARCHANDISE' WHEN 4 THEN 'PRODUIT FINIS' WHEN 5 THEN 'EMBALLAGE' "
                          "WHEN 6 THEN 'SMI FINIS' ELSE '' END AS LIBELLE, "
                          "SUM(COALESCE(S.HT, 0)) AS CA, SUM(COALESCE(S.TVA, 0)) AS TVA "
                          "FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                          "WHERE S.NATURE_SORTIE = :NATURE AND S.DATE_PIECE BETWEEN :D1 AND :D2 "
                          "GROUP BY A.MATIERE ORDER BY A.MATIERE"),
           periodParams(listPeriod(dm))}}});
}

// The line's designation is part of the grouping, so an article sold under two texts gives two
// rows: quantities 5 and 3 under one text and 2 under another print as 8 and 2. COALESCE keeps
// articles with a null MATIERE, which a bare comparison with 1 would drop.
std::shared_ptr<void> bindArticlesOut(TDM& dm, report::ReportRunner& runner)
{
    return bindRows(
        dm, runner,
        {{QStringLiteral("liste_articles_sorties"),
          {QStringLiteral("SELECT M.MAGAZIN, S.ID_ARTICLE, A.REF, S.DESIGNATION, SUM(S.QUANTITE) AS QUANTITE "
                          "FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                          "LEFT JOIN MAGAZINS M ON M.ID_MAG = S.ID_MAGAZIN "
                          "WHERE S.NATURE_SORTIE = :NATURE AND S.DATE_PIECE BETWEEN :D1 AND :D2 "
                          "AND A.GESTION_STOCK = 1 AND COALESCE(A.MATIERE, 0) <> 1 "
                          "GROUP BY S.ID_MAGAZIN, M.MAGAZIN, S.ID_ARTICLE, A.REF, S.DESIGNATION "
                          "ORDER BY S.ID_MAGAZIN, A.REF"),
           periodParams(listPeriod(dm))}}});
}

// The settlements are summed in a subquery and not joined, so a document stays one row however
// many it has: 1000 settled by 400 and 300 gives TOTAL_FACTURE 1000 and REGLEMENT 700. Without
// settlements of type 1 or 2, REGLEMENT is null.
std::shared_ptr<void> bindSettledDocuments(TDM& dm, report::ReportRunner& runner)
{
    return bindRows(
        dm, runner,
        {{QStringLiteral("ETAT_V_R"),
          {QStringLiteral(
               "SELECT H.ID_REGLEMENT, R.LIBELLE AS MODE_REGLEMENT, H.ID_CLIENT, C.DENOMINATION AS CLIENT, "
               "H.DATE_PIECE, H.NUM_PIECE, H.TOTAL_FACTURE, "
               "(SELECT SUM(T.MONTANT) FROM REGL_TIERS T WHERE T.ID_ENTET_PIECE = H.ID_ENT_SORT "
               "AND T.TYPE_REGT IN (1, 2)) AS REGLEMENT "
               "FROM ENTETE_SORTIES H LEFT JOIN CLIENTS C ON C.ID_CLIENT = H.ID_CLIENT "
               "LEFT JOIN REGLEMENTS R ON R.ID_REGLEMENT = H.ID_REGLEMENT "
               "WHERE H.NATURE_SORTIE = :NATURE AND H.DATE_PIECE BETWEEN :D1 AND :D2 "
               "ORDER BY H.ID_REGLEMENT, H.ID_CLIENT, H.DATE_PIECE, H.NUM_PIECE"),
           periodParams(listPeriod(dm))}}});
}

// The list's kind plays no part here. A document without a customer passes 0, so the procedure
// gets a number and not a null.
std::shared_ptr<void> bindCustomerProducts(TDM& dm, report::ReportRunner& runner)
{
    const ListPeriod p = listPeriod(dm);
    return bindRows(
        dm, runner,
        {{QStringLiteral("VENTE_PROD_CLIENT"),
          {QStringLiteral("SELECT * FROM VENTE_PROD_CLIENT(:D1, :D2, :C)"),
           {{QStringLiteral("D1"), p.from},
            {QStringLiteral("D2"), p.to},
            {QStringLiteral("C"),
             headerValue(dm, "ID_CLIENT").isNull() ? QVariant(0) : headerValue(dm, "ID_CLIENT")}}}}});
}

// The lines come from the dataset itself and not from a new query, which is how the view's filter
// reaches the print. When LISTE_SORTIES does not exist, nothing is bound under that name and the
// rest goes on.
std::shared_ptr<void> bindLinesView(TDM& dm, report::ReportRunner& runner, bool withSettlements)
{
    auto held = std::make_shared<Held>();
    if (data::Dataset* listing = dm.findDataset(QStringLiteral("LISTE_SORTIES")))
        runner.bindSource(QStringLiteral("LISTE_SORTIES"),
                          held->keep(std::make_unique<report::DatasetSource>(*listing)));
    if (withSettlements) {
        const ListPeriod p = listPeriod(dm);
        // The kind is left out on purpose of this map: both queries below cover the period across
        // document kinds.
        const QVariantMap period{{QStringLiteral("D1"), p.from}, {QStringLiteral("D2"), p.to}};
        // Settlements of type 1 are summed per account and customer. Those whose account is
        // unknown remain, grouped under a null COMPTE.
        runner.bindSource(
            QStringLiteral("regls_tiers_periode"),
            held->keep(documents::rowsOf(
                dm.TR_VORTA,
                QStringLiteral("SELECT C.DENOMINATION AS CLIENT, K.NOM_CPTE AS COMPTE, SUM(T.MONTANT) AS MNT "
                               "FROM REGL_TIERS T JOIN CLIENTS C ON C.ID_CLIENT = T.ID_TIER "
                               "LEFT JOIN COMPTES_TRESORIE K ON K.ID_CPTE = T.ID_CPTE "
                               "WHERE T.TYPE_REGT = 1 AND T.DATE_REGT BETWEEN :D1 AND :D2 "
                               "GROUP BY K.NOM_CPTE, C.DENOMINATION ORDER BY K.NOM_CPTE, C.DENOMINATION"),
                period)));
        // Each amount is made 0 when null before the addition; otherwise a document with 500 in
        // TOTAL_HT and a null MONTANT_TR would add nothing to its payment mode.
        runner.bindSource(
            QStringLiteral("VENTES_MR"),
            held->keep(documents::rowsOf(
                dm.TR_VORTA,
                QStringLiteral("SELECT R.LIBELLE, SUM(COALESCE(H.TOTAL_HT, 0) + COALESCE(H.MONTANT_TR, 0)) "
                               "AS MNT FROM ENTETE_SORTIES H "
                               "JOIN REGLEMENTS R ON R.ID_REGLEMENT = H.ID_REGLEMENT "
                               "WHERE H.DATE_PIECE BETWEEN :D1 AND :D2 GROUP BY R.LIBELLE "
                               "ORDER BY R.LIBELLE"),
                period)));
    }
    return held;
}

} // namespace vorta::sales
