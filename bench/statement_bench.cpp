// The customer statement of one customer over a year, on a company holding 200,000 documents of which
// 5,000 are his (sales of every kind the statement lists and his settlements, some dated before the
// year): the statement as its screen opens it (the data module's dataset over RELEVE_CLIENT, every line
// read) against a hand-written aggregate of the same rows in the same run (his documents and settlements
// of the year with their running balance as a windowed sum, after the totals of what lies before it,
// every line fetched), and apart the bare procedure and the balance alone summed by the server. Prints
// the mean times and their ratios, and checks that all end on the same balance.
// --tiny: 400 documents, 100 of them his, one run of each. --documents=N and --his=M set the sizes.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "treasury/statements.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace vorta;

namespace {

int g_documents = 200000;
int g_his = 5000;
constexpr int kCustomer = 1;
const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 12, 31);
std::unique_ptr<TDM> g_dm;

struct Times
{
    double ms = 0;
    int runs = 0;
    double mean() const { return runs ? ms / runs : 0; }
};
Times g_statement, g_aggregate, g_procedure, g_sum;
Money g_statementBalance, g_aggregateBalance, g_procedureBalance, g_sumBalance;

void raw(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.executeRaw();
}

// His documents: seven in ten are sales of the kinds 1, 2, 3, 5, 7 in turn, the others settlements
// (payments and commercial credit notes), one in twelve dated in the year before. The company's other
// documents are sales of 2,000 other customers over the same two years.
void fill(db::Transaction& tr)
{
    const int hisSales = g_his * 7 / 10;
    raw(tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K SMALLINT; BEGIN WHILE (I < %1) DO BEGIN "
            "K = CASE MOD(I, 5) WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 5 ELSE 7 END; "
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, DATETIME_PIECE, "
            "ID_CLIENT, ID_MAGAZIN, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES (600000 + :I, :K, LPAD(:I + "
            "100001, 7, '0'), "
            "DATEADD(MOD(:I, 396) - 31 DAY TO DATE '2026-01-01'), DATEADD(MOD(:I, 396) - 31 DAY TO TIMESTAMP "
            "'2026-01-01 09:00:00'), IIF(:I < %2, %3, 2 + MOD(:I, 2000)), 1, 100 + MOD(:I, 900), 1); "
            "I = I + 1; END END")
            .arg(g_documents - (g_his - hisSales))
            .arg(hisSales)
            .arg(kCustomer));
    raw(tr, QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT, DATETIME_PIECE, ID_TIER, ID_CPTE, "
                "NUM_PIECE, MONTANT, LOCKED, ETAT) VALUES (10 + :I, 1 + MOD(:I, 2), "
                "DATEADD(MOD(:I, 396) - 31 DAY TO DATE '2026-01-01'), DATEADD(MOD(:I, 396) - 31 DAY TO "
                "TIMESTAMP '2026-01-01 11:00:00'), %2, 1, :I + 1, 50 + MOD(:I, 400), 1, 'Ok'); "
                "I = I + 1; END END")
                .arg(g_his - hisSales)
                .arg(kCustomer));
    tr.commit();
}

void BM_CustomerStatement(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        data::Dataset& d =
            treasury::openPartyStatement(*g_dm, treasury::PartyStatement::Customer, kCustomer, kFrom, kTo);
        d.fetchAll();
        g_statement.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_statement.runs;
        d.last();
        g_statementBalance = d.isEmpty() ? Money() : d.field(QStringLiteral("SOLDE")).asMoney();
        d.close();
    }
}

// The same lines by hand: the opening balance and the totals before the year, then every document and
// settlement of the year, the balance running over them in the statement's order.
void BM_HandWrittenAggregate(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        db::Query q(
            g_dm->TR_VORTA,
            QStringLiteral(
                "SELECT L.DATE_OPER, L.LIBELLE, L.DEBIT, L.CREDIT, "
                "SUM(L.DEBIT - L.CREDIT) OVER (ORDER BY L.DATE_OPER, L.TP, L.NUM, L.ID) AS SOLDE FROM ("
                "SELECT DATEADD(-1 DAY TO CAST(:D1 AS DATE)) AS DATE_OPER, CAST('SOLDE' AS VARCHAR(64)) AS "
                "LIBELLE, "
                "SOLDE_INI AS DEBIT, CAST(0 AS NUMERIC(18,2)) AS CREDIT, 1 AS TP, 0 AS NUM, 0 AS ID "
                "FROM CLIENTS WHERE ID_CLIENT = :C AND CLIENT = 1 AND SOLDE_INI <> 0 "
                "UNION ALL SELECT DATEADD(-1 DAY TO CAST(:D1 AS DATE)), 'ANT', "
                "SUM(IIF(NATURE_SORTIE IN (5, 7), 0, TOTAL_FACTURE)), SUM(IIF(NATURE_SORTIE IN (5, 7), "
                "TOTAL_FACTURE, 0)), IIF(NATURE_SORTIE IN (5, 7), 2, 1), 0, NATURE_SORTIE FROM "
                "ENTETE_SORTIES "
                "WHERE ID_CLIENT = :C AND AJOUTER_CREANCE = 1 AND NATURE_SORTIE + 0 IN (1, 2, 3, 5, 6, 7) "
                "AND DATE_PIECE + 0 < :D1 GROUP BY NATURE_SORTIE "
                "UNION ALL SELECT DATE_PIECE, 'DOC ' || NUM_PIECE, IIF(NATURE_SORTIE IN (5, 7), 0, "
                "TOTAL_FACTURE), "
                "IIF(NATURE_SORTIE IN (5, 7), TOTAL_FACTURE, 0), IIF(NATURE_SORTIE IN (5, 7), 2, 1), "
                "CAST(NUM_PIECE AS INTEGER), ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_CLIENT = :C "
                "AND AJOUTER_CREANCE = 1 AND NATURE_SORTIE + 0 IN (1, 2, 3, 5, 6, 7) "
                "AND DATE_PIECE + 0 BETWEEN :D1 AND :D2 "
                "UNION ALL SELECT DATEADD(-1 DAY TO CAST(:D1 AS DATE)), 'ANT', 0, SUM(MONTANT), 2, 0, "
                "TYPE_REGT "
                "FROM REGL_TIERS WHERE ID_TIER = :C AND TYPE_REGT + 0 IN (1, 2) AND DATE_REGT + 0 < :D1 "
                "GROUP BY TYPE_REGT "
                "UNION ALL SELECT DATE_REGT, 'REGL ' || NUM_PIECE, 0, MONTANT, 2, NUM_PIECE, ID_REGL "
                "FROM REGL_TIERS WHERE ID_TIER = :C AND TYPE_REGT + 0 IN (1, 2) "
                "AND DATE_REGT + 0 BETWEEN :D1 AND :D2) L "
                "ORDER BY L.DATE_OPER, L.TP, L.NUM, L.ID"));
        q.bind(QStringLiteral("C"), kCustomer);
        q.bind(QStringLiteral("D1"), kFrom);
        q.bind(QStringLiteral("D2"), kTo);
        q.open();
        QVariant last;
        while (q.next())
            last = q.value(4);
        g_aggregate.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_aggregate.runs;
        g_aggregateBalance = last.isNull() ? Money() : moneyFromVariant(last);
    }
}

// The procedure's lines fetched bare, without the dataset.
void BM_BareProcedure(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        db::Query q(g_dm->TR_VORTA, QStringLiteral("SELECT SOLDE FROM RELEVE_CLIENT(:C, :D1, :D2)"));
        q.bind(QStringLiteral("C"), kCustomer);
        q.bind(QStringLiteral("D1"), kFrom);
        q.bind(QStringLiteral("D2"), kTo);
        q.open();
        QVariant last;
        while (q.next())
            last = q.value(0);
        g_procedure.ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_procedure.runs;
        g_procedureBalance = last.isNull() ? Money() : moneyFromVariant(last);
    }
}

// The closing balance alone, summed by the server over the same rows.
void BM_BalanceSum(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QVariant balance = db::selectValue(
            g_dm->TR_VORTA,
            QStringLiteral(
                "SELECT COALESCE((SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = :C AND CLIENT = 1), 0) "
                "+ (SELECT COALESCE(SUM(IIF(NATURE_SORTIE IN (5, 7), -TOTAL_FACTURE, TOTAL_FACTURE)), 0) "
                "FROM ENTETE_SORTIES WHERE ID_CLIENT = :C AND AJOUTER_CREANCE = 1 "
                "AND NATURE_SORTIE IN (1, 2, 3, 5, 6, 7) AND DATE_PIECE <= :D2) "
                "- (SELECT COALESCE(SUM(MONTANT), 0) FROM REGL_TIERS WHERE ID_TIER = :C "
                "AND TYPE_REGT IN (1, 2) AND DATE_REGT <= :D2) FROM RDB$DATABASE"),
            {{QStringLiteral("C"), kCustomer}, {QStringLiteral("D2"), kTo}});
        g_sum.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++g_sum.runs;
        g_sumBalance = moneyFromVariant(balance);
    }
}

int sizeFlag(int& argc, char** argv, const char* name, int value)
{
    const size_t n = std::strlen(name);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            value = std::atoi(argv[i] + n + 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    if (tiny) {
        g_documents = 400;
        g_his = 100;
    }
    g_documents = sizeFlag(argc, argv, "--documents", g_documents);
    g_his = std::min(sizeFlag(argc, argv, "--his", g_his), g_documents);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("statement_bench"));
    {
        db::Database database;
        database.setParams(test::embeddedParams(copies.company));
        database.connect();
        db::Transaction tr(database);
        fill(tr);
    }
    g_dm = vorta::test::openDataModule(copies);
    const int iterations = tiny ? 1 : 10;
    benchmark::RegisterBenchmark("BM_CustomerStatement", BM_CustomerStatement)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HandWrittenAggregate", BM_HandWrittenAggregate)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareProcedure", BM_BareProcedure)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BalanceSum", BM_BalanceSum)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    auto ratio = [](const Times& a, const Times& b) { return b.mean() > 0 ? a.mean() / b.mean() : 0.0; };
    std::printf("customer statement: %.1f ms, hand-written aggregate of the same rows %.1f ms, ratio %.2f\n",
                g_statement.mean(), g_aggregate.mean(), ratio(g_statement, g_aggregate));
    std::printf("  the procedure fetched bare: %.1f ms (ratio %.2f); the closing balance alone: %.1f ms\n",
                g_procedure.mean(), ratio(g_procedure, g_aggregate), g_sum.mean());
    g_dm.reset();
    for (const Money& other : {g_aggregateBalance, g_procedureBalance, g_sumBalance})
        if (g_statementBalance != other) {
            std::fprintf(stderr, "the statement ends on %s, a baseline gives %s\n",
                         qPrintable(g_statementBalance.toString()), qPrintable(other.toString()));
            return 1;
        }
    return 0;
}
