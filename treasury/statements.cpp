/*
 * Reads and prints the statements of one third party over a period. One table ties each statement
 * to its dataset, SQL, identifier parameter and layout, and the other functions look their names
 * up there. A screen first calls openPartyStatement, which fills the module's shared dataset;
 * previewPartyStatement later binds that same dataset to the report, so the print takes the rows
 * last opened. The combined statements reuse the customer parameters and add net balances and
 * period totals, which are computed separately through balance procedures and a direct sum over
 * REGL_TIERS.
 */
#include "treasury/statements.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/procedures/balances.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"

#include <memory>
#include <vector>

namespace vorta::treasury {

using data::Dataset;

namespace {

// The SQL, idParam and layout of an entry belong together: idParam must be the name that the SQL
// uses for the third party, or openPartyStatement would set a parameter the query does not have.
struct StatementQuery
{
    const char* dataset;
    const char* sql;
    const char* idParam;
    const char* layout;
    const char* partyParam; // the print's parameter naming the third party
};

const StatementQuery& statementQuery(PartyStatement kind)
{
    // The entries are indexed by the enum's value, so they must stand in the order of
    // PartyStatement: Supplier has the value 2 and takes the third entry, RELEVE_FOURNISSEUR. A
    // value inserted in the enum needs its entry at the same place.
    static const StatementQuery queries[] = {
        {"RELEVE_CLEINT", "SELECT * FROM RELEVE_CLIENT(:ID, :D1, :D2)", "ID", "RELEVE_CLIENT", "CLIENT"},
        {"RELEVE_CLEINT_DETAIL", "SELECT * FROM RELEVE_CLIENT_DETAIL(:ID, :D1, :D2)", "ID",
         "RELEVE_CLIENT_DETAIL", "CLIENT"},
        {"RELEVE_FOURNISSEUR", "SELECT * FROM RELEVE_FOURNISSEUR(:ID, :D1, :D2)", "ID", "RELEVE_FOURNISSEUR",
         "FOURNISSEUR"},
        {"releve_fournisseur_detail", "SELECT * FROM RELEVE_FOURNISSEUR_DETAIL(:ID, :D1, :D2)", "ID",
         "RELEVE_FOURNISSEUR_DETAIL", "FOURNISSEUR"},
        // The customer's lines through their own index, their dates "+ 0" so that the date index is
        // not added; any exit kind, as the goods that left for him.
        {"SORTIES_CLIENTS",
         "SELECT A.DESIGNATION, S.PRIX_UNITAIRE, CAST(SUM(S.QUANTITE) AS NUMERIC(18,6)) AS QTE, SUM(S.HT) AS "
         "HT "
         "FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
         "WHERE S.ID_CLIENT = :ID_CLIENT AND S.DATE_PIECE + 0 BETWEEN :D1 AND :D2 "
         "GROUP BY A.DESIGNATION, S.PRIX_UNITAIRE ORDER BY A.DESIGNATION, S.PRIX_UNITAIRE",
         "ID_CLIENT", "", ""},
    };
    return queries[int(kind)];
}

void formatStatementFields(Dataset& d, PartyStatement kind)
{
    const QString amount = QStringLiteral("#,0.00");
    const QString quantity = QStringLiteral("#,0.###");
    auto format = [&d](std::initializer_list<const char*> fields, const QString& mask) {
        for (const char* f : fields)
            d.defineField(QLatin1String(f)).setDisplayFormat(mask);
    };
    switch (kind) {
    case PartyStatement::Customer:
        format({"VENTE", "REGLT", "SOLDE"}, amount);
        break;
    case PartyStatement::Supplier:
        format({"ACHAT", "REGLT", "SOLDE"}, amount);
        break;
    case PartyStatement::CustomerDetailed:
    case PartyStatement::SupplierDetailed:
        format({"PU", "TTC", "RGT", "SOLDE", "MONTANT"}, amount);
        format({"QTE", "FRX"}, quantity);
        break;
    case PartyStatement::GoodsDelivered:
        format({"PRIX_UNITAIRE", "HT"}, amount);
        format({"QTE"}, quantity);
        break;
    }
}

// SQL's SUM over no rows gives null, not zero; this turns it into a zero amount so that a party
// without settlements can still be totalled.
Money moneyOf(const QVariant& v)
{
    return v.isNull() ? Money() : moneyFromVariant(v);
}

} // namespace

Dataset& partyStatementDataset(TDM& dm, PartyStatement kind)
{
    const StatementQuery& q = statementQuery(kind);
    const QString name = QLatin1String(q.dataset);
    // Looked up first so that a statement has one dataset per module, created and formatted once.
    // Callers therefore share it: opening it for another party changes what every holder of the
    // reference sees.
    if (Dataset* d = dm.findDataset(name))
        return *d;
    Dataset& d = dm.addDataset(name, TDM::On::Company, {QLatin1String(q.sql)});
    formatStatementFields(d, kind);
    return d;
}

Dataset& openPartyStatement(TDM& dm, PartyStatement kind, int party, const QDate& from, const QDate& to)
{
    Dataset& d = partyStatementDataset(dm, kind);
    // Closed first so that the open below runs the query again with the new party and period,
    // instead of leaving the previous rows in place.
    d.close();
    d.setParam(QLatin1String(statementQuery(kind).idParam), party);
    d.setParam(QStringLiteral("D1"), from);
    d.setParam(QStringLiteral("D2"), to);
    d.open();
    return d;
}

QString thirdPartyName(TDM& dm, int party)
{
    return db::selectValue(dm.TR_VORTA,
                           QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                           {{QStringLiteral("ID"), party}})
        .toString();
}

QString partyStatementLayout(PartyStatement kind)
{
    return QLatin1String(statementQuery(kind).layout);
}

StatementParameters partyStatementParameters(PartyStatement kind, const QString& name, const QString& du,
                                             const QString& au)
{
    return {{QLatin1String(statementQuery(kind).partyParam), name},
            {QStringLiteral("DU"), du},
            {QStringLiteral("AU"), au}};
}

QString partyStatementPrintTitle(PartyStatement kind, const QString& name)
{
    switch (kind) {
    case PartyStatement::Customer:
    case PartyStatement::CustomerDetailed:
        return QStringLiteral("Relevé client : ") + name;
    case PartyStatement::Supplier:
    case PartyStatement::SupplierDetailed:
        return QStringLiteral("Relevé fournisseur : ") + name;
    case PartyStatement::GoodsDelivered:
        break;
    }
    return {};
}

StatementParameters combinedParameters(const QString& name, const QString& du, const QString& au,
                                       const Money& gap)
{
    // The combined layout takes its party name under the customer's parameter, CLIENT, even though
    // the party is also a supplier.
    StatementParameters p = partyStatementParameters(PartyStatement::Customer, name, du, au);
    p.append({QStringLiteral("SOLDE"), formatNumber(gap, QStringLiteral("#,0.00"))});
    return p;
}

Money settledWithDiscount(db::Transaction& tr, int party, int kind, const QDate& from, const QDate& to)
{
    // COALESCE works on each row, so a settlement of 100 with a null discount still counts 100,
    // and one of 100 with a discount of 5 counts 105; without it, the null would drop the whole
    // row from the sum. BETWEEN includes both end dates. The party -1 matches nothing and totals
    // zero.
    return moneyOf(db::selectValue(
        tr,
        QStringLiteral("SELECT SUM(COALESCE(MONTANT, 0) + COALESCE(REMISE, 0)) FROM REGL_TIERS "
                       "WHERE ID_TIER = :ID AND ID_TIER <> -1 AND TYPE_REGT + 0 = :K AND DATE_REGT + 0 "
                       "BETWEEN :D1 AND :D2"),
        {{QStringLiteral("ID"), party},
         {QStringLiteral("K"), kind},
         {QStringLiteral("D1"), from},
         {QStringLiteral("D2"), to}}));
}

CombinedTotals combinedTotals(db::Transaction& tr, int party, const QDate& yearStart, const QDate& from,
                              const QDate& to)
{
    // The opening balance stops the day before the period, so operations dated on its first day
    // are counted in the period's totals and not twice.
    const QDate dayBefore = from.addDays(-1);
    CombinedTotals t;
    // Both balances at the same two dates: the customer's counted from the fiscal year's first day, the
    // supplier's at the date. The closing one is the customer's balance at the period's end, not over
    // the period alone, which would drop what lies between the year's start and the period's.
    const Money customerBefore = procedures::customerBalance(tr, party, yearStart, dayBefore);
    const Money customerAtEnd = procedures::customerBalance(tr, party, yearStart, to);
    const Money supplierAtEnd = procedures::supplierBalance(tr, party, to);
    const Money supplierBefore = procedures::supplierBalance(tr, party, dayBefore);
    // The supplier side is subtracted: a customer balance of 500 and a supplier balance of 300
    // give 200, and the reverse gives -200. The closing balance follows the same sign.
    t.balanceBefore = customerBefore - supplierBefore;
    t.balance = customerAtEnd - supplierAtEnd;
    t.sales = procedures::customerSales(tr, party, from, to);
    // The literals are settlement kinds, 1 and 2 on the customers' side, 0 and 3 on the
    // suppliers'; they must agree with the kinds stored in TYPE_REGT.
    t.customerPayments = settledWithDiscount(tr, party, 1, from, to);
    t.customerCreditNotes = settledWithDiscount(tr, party, 2, from, to);
    t.supplierPayments = settledWithDiscount(tr, party, 0, from, to);
    t.supplierCreditNotes = settledWithDiscount(tr, party, 3, from, to);
    t.purchases = procedures::supplierPurchases(tr, party, from, to);
    return t;
}

StatementParameters combinedDetailedParameters(const QString& name, const QString& du, const QString& au,
                                               const CombinedTotals& t)
{
    const QString mask = QStringLiteral("#,0.00");
    StatementParameters p = partyStatementParameters(PartyStatement::CustomerDetailed, name, du, au);
    // Only the first element spells out std::pair; it fixes the list's element type, and the
    // braces that follow are converted to it. The strings are the layout's parameter names, so
    // renaming one here would leave its place in the layout without a value.
    for (const auto& [param, value] : {std::pair{"total_vente", t.sales},
                                       {"total_reglt_client", t.customerPayments},
                                       {"total_remise_client", t.customerCreditNotes},
                                       {"total_achat", t.purchases},
                                       {"total_reglt_fourn", t.supplierPayments},
                                       {"total_remise_fourn", t.supplierCreditNotes},
                                       {"Solde", t.balance},
                                       {"Solde_ant", t.balanceBefore}})
        p.append({QLatin1String(param), formatNumber(value, mask)});
    return p;
}

report::Document previewPartyStatement(TDM& dm, const report::ReportProject& project, const QString& layout,
                                       const QList<PartyStatement>& sources,
                                       const StatementParameters& parameters, const QString& archiveFolder)
{
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    // The runner keeps the addresses of these sources. Holding each through a unique_ptr keeps its
    // address fixed when the vector grows; storing the sources directly would move them.
    std::vector<std::unique_ptr<report::DatasetSource>> bound;
    for (PartyStatement kind : sources) {
        // Neither party nor period is set here, so each statement must already have been opened
        // through openPartyStatement. The dataset's own name is the one under which the layout
        // finds it.
        Dataset& d = partyStatementDataset(dm, kind);
        bound.push_back(std::make_unique<report::DatasetSource>(d));
        runner.bindSource(d.name(), bound.back().get());
    }
    report::DatasetSource company(documents::opened(dm.DOSSIERS()));
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    for (const auto& [name, value] : parameters)
        runner.setParameter(name, value);
    // The preview runs while bound and company are still in scope; both are destroyed on return,
    // so the run cannot be put off until later.
    return runner.preview(layout);
}

} // namespace vorta::treasury
