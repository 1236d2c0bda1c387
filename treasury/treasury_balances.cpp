/*
 * Treasury accounts are read here by two routes: as typed rows through a query on a transaction,
 * and as named datasets of the data module that the screens bind to. Both routes build their SQL
 * from the same column lists, and the typed readers fetch by position, so a change to a list must
 * be carried into them. The open functions register missing datasets first, then close, set
 * parameters and open. The preview at the end lays a report over a dataset that its caller has
 * already opened.
 */
#include "treasury/treasury_balances.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"

#include <QStringList>

namespace vorta::treasury {

using data::Dataset;

namespace {

// The cells' format; "0,0.00" (the footers' sums) would show a zero opening balance as "00.00".
constexpr auto kTreasuryAmountFormat = "#,0.00";

// The money out is kept with six decimals by the procedures; every amount it sums has two, so it is
// read back as the exact amount it is.
const char* const kBalanceColumns =
    "ID_CPTE, CPTE, SOLDE_INI, RECETTE, CAST(DEPENSE AS NUMERIC(18,2)) AS DEPENSE, SOLDE";
// accountStatement reads these by position, with OP at 8 and ETAT at 9. A column added in the
// middle shifts those indexes; one added at the end does not.
const char* const kStatementColumns = "ID_CPTE, DATE_OP, LIB, CHEQUE, FAM_REC_DEP, RECETTE, "
                                      "CAST(DEPENSE AS NUMERIC(18,2)) AS DEPENSE, SOLDE, OP, ETAT";

// Keeps SQL null apart from a zero amount, so that the caller decides whether a missing value
// becomes a default or stays empty.
std::optional<Money> optionalAt(const db::Query& q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).value<Money>();
}

// The result serves both as the procedure's name in the SQL and as the dataset's name in the data
// module, so the two must stay equal.
QString procedureOf(AccountStatementKind kind)
{
    return QLatin1String(kind == AccountStatementKind::WithOpening ? kAccountStatementDataset
                                                                   : kPlainAccountStatementDataset);
}

} // namespace

// A null opening balance becomes a default Money, while null money in, money out and balance stay
// empty, as the struct's optional members allow.
std::vector<AccountBalance> treasuryBalances(db::Transaction& tr)
{
    db::Query q(tr, QStringLiteral("SELECT %1 FROM ETAT_TRESORERIE").arg(QLatin1String(kBalanceColumns)));
    q.open();
    std::vector<AccountBalance> rows;
    while (q.next())
        rows.push_back({int(q.value(0).toLongLong()), q.value(1).toString(),
                        optionalAt(q, 2).value_or(Money()), optionalAt(q, 3), optionalAt(q, 4),
                        optionalAt(q, 5)});
    return rows;
}

std::vector<AccountStatementLine> accountStatement(db::Transaction& tr, AccountStatementKind kind,
                                                   int account, const QDate& d1, const QDate& d2)
{
    // The procedure's name is spliced into the text because SQL takes no bound parameter there;
    // the account and the dates are bound by name.
    db::Query q(tr, QStringLiteral("SELECT %1 FROM %2(:ID, :D1, :D2)")
                        .arg(QLatin1String(kStatementColumns), procedureOf(kind)));
    q(QStringLiteral("ID"), account)(QStringLiteral("D1"), d1)(QStringLiteral("D2"), d2);
    q.open();
    std::vector<AccountStatementLine> lines;
    while (q.next())
        lines.push_back({q.value(1).toDate(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(9).toString(), optionalAt(q, 5), optionalAt(q, 6),
                         optionalAt(q, 7), int(q.value(8).toLongLong())});
    return lines;
}

// Can be called before every use: a dataset already present under its name is skipped and keeps
// its state.
void ensureTreasuryBalanceDatasets(TDM& dm)
{
    if (!dm.hasDataset(QLatin1String(kTreasuryBalanceDataset))) {
        // The inner select gives the cast amount its plain name, so an outer condition on DEPENSE
        // compares the two-decimal value. The filter slot is piece 2, counted from 0, and thus
        // comes after the WHERE piece.
        Dataset& ds = dm.addDataset(QLatin1String(kTreasuryBalanceDataset), TDM::On::Company,
                                    {QStringLiteral("select * from (select %1 from ETAT_TRESORERIE) Q")
                                         .arg(QLatin1String(kBalanceColumns)),
                                     QStringLiteral("WHERE ID_CPTE IS NOT NULL"), QString()});
        ds.declareSlot(QLatin1String(kTreasuryFilterSlot), 2);
        for (const char* f : {"SOLDE_INI", "RECETTE", "DEPENSE", "SOLDE"})
            ds.defineField(QLatin1String(f)).setDisplayFormat(QLatin1String(kTreasuryAmountFormat));
    }
    for (const AccountStatementKind kind : {AccountStatementKind::WithOpening, AccountStatementKind::Plain}) {
        const QString name = procedureOf(kind);
        // Tested per statement, so one that exists does not keep the other from being made.
        if (dm.hasDataset(name))
            continue;
        Dataset& ds = dm.addDataset(
            name, TDM::On::Company,
            {QStringLiteral("SELECT %1 FROM %2(:ID, :D1, :D2)").arg(QLatin1String(kStatementColumns), name)});
        for (const char* f : {"RECETTE", "DEPENSE", "SOLDE"})
            ds.defineField(QLatin1String(f)).setDisplayFormat(QLatin1String(kTreasuryAmountFormat));
    }
}

Dataset& openTreasuryBalances(TDM& dm)
{
    ensureTreasuryBalanceDatasets(dm);
    Dataset& ds = dm.ds(QLatin1String(kTreasuryBalanceDataset));
    // Closing first makes a dataset left open by an earlier showing go through a fresh open; the
    // filter slot is not touched here.
    ds.close();
    ds.open();
    return ds;
}

// Hands the dataset over without opening it; ID, D1 and D2 are still the caller's to set.
Dataset& accountStatementDataset(TDM& dm, AccountStatementKind kind)
{
    ensureTreasuryBalanceDatasets(dm);
    return dm.ds(procedureOf(kind));
}

Dataset& openAccountStatement(TDM& dm, AccountStatementKind kind, int account, const QDate& d1,
                              const QDate& d2)
{
    Dataset& ds = accountStatementDataset(dm, kind);
    // The parameters are changed between close and open, so the rows match the new account and
    // period.
    ds.close();
    ds.setParam(QStringLiteral("ID"), account);
    ds.setParam(QStringLiteral("D1"), d1);
    ds.setParam(QStringLiteral("D2"), d2);
    ds.open();
    return ds;
}

QString accountHeading(db::Transaction& tr, int account)
{
    db::Query q(tr, QStringLiteral("SELECT NOM_CPTE, NUM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID"));
    q(QStringLiteral("ID"), account);
    q.open();
    if (!q.next())
        return {};
    return q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
}

report::Document previewBalanceLayout(TDM& dm, const report::ReportProject& project, const QString& layout,
                                      data::Dataset& rows,
                                      const QList<std::pair<QString, QString>>& parameters,
                                      const QString& archiveFolder)
{
    // The runner is given the addresses of both local sources, so they must live until preview has
    // returned, and every binding and parameter must be set before that call.
    report::ReportRunner runner(project);
    documents::prepareRun(runner, dm, archiveFolder);
    report::DatasetSource source(rows);
    runner.bindSource(rows.name(), &source);
    report::DatasetSource company(documents::opened(dm.DOSSIERS()));
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    for (const auto& [name, value] : parameters)
        runner.setParameter(name, value);
    return runner.preview(layout);
}

} // namespace vorta::treasury
