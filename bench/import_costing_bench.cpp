// "Répartir les frais d'approches" over an import file of 300 lines (each line's shares of the
// duties, freight, transit, transport and other charges, its landed cost following through the line
// rules, every line posted), against bare updates writing the same figures into the same rows, in the
// same run. Each run is rolled back, so every run spreads the same file. Prints both times and their
// ratio; exits with 1 when the two leave different costs.
//
// --tiny: 10 lines, one run of each.
#include "bench/tiny.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_data.h"
#include "purchases/import_file.h"
#include "purchases/rules/purchase_rules.h"
#include "stock/entry_document_rules.h"

#include <QCoreApplication>
#include <QDate>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vorta;

namespace {

// Builds one import file under a fixed ID, commits it, then times two ways of writing the costs of
// its lines from that same state. The program's pass goes first because its figures, read back
// before the rollback, are the input of the bare updates. Both the read and the update take their
// columns from one list, and a text of summed costs taken inside each run lets main compare the
// two outcomes.
constexpr int kFile = 700001;

void fill(db::Transaction& tr, int lines)
{
    // MONTANT_DEVISE counts 100 per line, the same 100 that each line below gets as MNT_DEVISE, so
    // header and lines agree: 300 lines make 30000.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_D10, "
                                  "DATE_D10, DATE_FACT, ID_FOURN, ID_MAGAZIN, STOCKER, AJOUTER_DETTES, "
                                  "ID_TYPE_AUTRES_ENTREES, TAUX_CHANGE, MONTANT_DEVISE, FRET, FRET_DA, "
                                  "TOTAL_DD_HT, TOTAL_TRANSITE_HT, TOTAL_TRANSPORT_HT, TOTAL_AUTRES_HT, "
                                  "LOCKED) VALUES (:ID, 1, '1', 'D10-B', DATE '2026-03-10', "
                                  "DATE '2026-03-10', 10, 1, 1, 1, 1, 147.25, :AMOUNT, 900, 40000, 250000, "
                                  "70000, 30000, 9000, 0)"),
                   {{QStringLiteral("ID"), kFile}, {QStringLiteral("AMOUNT"), lines * 100}});
    db::Query q(tr,
                QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, "
                               "ID_ARTICLE, ID_MAGAZIN, QUANTITE, P_U_DEVISE_N, MNT_DEVISE, TAUX_CHANGE, "
                               "STOCKER, ID_FOUR) VALUES (:ID, :H, 1, DATE '2026-03-10', :A, 1, :Q, :P, 100, "
                               "147.25, 1, 10)"));
    for (int i = 1; i <= lines; ++i) {
        const int quantity = 1 + i % 7;
        q.bind(QStringLiteral("ID"), kFile * 10 + i);
        q.bind(QStringLiteral("H"), kFile);
        q.bind(QStringLiteral("A"), i % 3 == 0 ? 3 : 1);
        q.bind(QStringLiteral("Q"), quantity);
        // Ten decimals keep quantity times price close to the line's 100: i = 1 gives quantity 2
        // at 50, i = 2 gives quantity 3 at 33.3333333333.
        q.bind(QStringLiteral("P"), QString::number(100.0 / quantity, 'f', 10));
        q.execute();
    }
    // Fixes the state that the rollback after each timed run returns to; uncommitted, the file
    // would vanish with the first rollback.
    tr.commit();
}

// One line's figures keyed by column name, with ID_ENTREE stored under "ID". The keys double as
// parameter names in bareUpdates, so the two must stay in step.
struct SpreadRow
{
    QVariantMap values;
};

// Feeds the SELECT of readRows and the UPDATE of bareUpdates alike. Values are matched by name, so
// the order here is free.
const char* const kSpreadColumns[] = {"DD",        "FRET_DA",    "TRANSITE",     "TRANSPORT",
                                      "AUTRES",    "FRET",       "COUT_DEVISE",  "COUT_DINARS",
                                      "VALEUR_DA", "COUT_ACHAT", "VALEUR_STOCK", "ECART"};

std::vector<SpreadRow> readRows(db::Transaction& tr)
{
    QString select = QStringLiteral("SELECT ID_ENTREE");
    for (const char* c : kSpreadColumns)
        select += QStringLiteral(", ") + QLatin1String(c);
    db::Query q(tr, select + QStringLiteral(" FROM ENTREES WHERE ID_ENTETE = :H ORDER BY ID_ENTREE"));
    q.bind(QStringLiteral("H"), kFile);
    q.open();
    std::vector<SpreadRow> rows;
    while (q.next()) {
        SpreadRow r;
        r.values.insert(QStringLiteral("ID"), q.fieldValue(QStringLiteral("ID_ENTREE")));
        for (const char* c : kSpreadColumns)
            r.values.insert(QLatin1String(c), q.fieldValue(QLatin1String(c)));
        rows.push_back(r);
    }
    return rows;
}

// Prepares a single statement, "SET DD = :DD, FRET_DA = :FRET_DA, ... WHERE ID_ENTREE = :ID", and
// executes it once per row with fresh bindings.
void bareUpdates(db::Transaction& tr, const std::vector<SpreadRow>& rows)
{
    QString sql = QStringLiteral("UPDATE ENTREES SET ");
    bool first = true;
    for (const char* c : kSpreadColumns) {
        sql += (first ? QString() : QStringLiteral(", ")) + QLatin1String(c) + QStringLiteral(" = :") +
               QLatin1String(c);
        first = false;
    }
    sql += QStringLiteral(" WHERE ID_ENTREE = :ID");
    db::Query q(tr, sql);
    for (const SpreadRow& r : rows) {
        for (auto it = r.values.begin(); it != r.values.end(); ++it)
            q.bind(it.key(), it.value());
        q.execute();
    }
}

// Concatenating NULL gives NULL in SQL, so when one of the three sums has no value at all the
// whole text comes back empty, which main treats as a failure.
QString costs(db::Transaction& tr)
{
    return db::selectValue(
               tr,
               QStringLiteral("SELECT CAST(SUM(COUT_ACHAT) AS VARCHAR(30)) || '/' || "
                              "CAST(SUM(VALEUR_DA) AS VARCHAR(30)) || '/' || "
                              "CAST(SUM(ECART) AS VARCHAR(30)) FROM ENTREES WHERE ID_ENTETE = :H"),
               {{QStringLiteral("H"), kFile}})
        .toString();
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = tiny ? 1 : 5;
    const test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("import_costing_bench"));
    std::unique_ptr<TDM> dm = test::openDataModule(copies);
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
    purchases::rules::installPurchaseRules(*dm);
    dm->PARAMETRES().open();
    dm->DOSSIERS().open();
    db::Transaction& tr = dm->TR_VORTA;
    fill(tr, tiny ? 10 : 300);

    data::Dataset& h = dm->ENTET_ENTREES();
    h.setParam(QStringLiteral("NATURE_ENTREE"), purchases::kImportNature);
    // The period takes in the file's dates of 10 March 2026; each run has to find the file again
    // among the reopened headers.
    h.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
    h.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
    h.setSqlLine(2, purchases::importEntrySchema().periodText);

    // Returns the fastest of the runs in seconds, while the costs text is overwritten each time
    // and ends up holding the last run's.
    auto time = [&](auto&& run, auto&& read, QString& after) {
        double best = 1e9;
        for (int i = 0; i < runs; ++i) {
            h.close();
            h.open();
            h.locate(QStringLiteral("ID_ENT_ENT"), kFile);
            h.edit();
            documents::reopenWith(dm->ENTREES(), QStringLiteral("ID_ENT_ENT"), kFile);
            // The clock covers run() alone; reopening the datasets before it and reading the
            // figures after it are not counted.
            const auto start = std::chrono::steady_clock::now();
            run();
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            after = costs(tr);
            // Has to happen before the cancel and rollback below, which discard what the run
            // wrote.
            read();
            h.cancel();
            dm->ENTREES().close();
            tr.rollbackRetaining();
        }
        return best;
    };
    QString byProgram, byHand;
    std::vector<SpreadRow> spread;
    const double program = time(
        [&] {
            // Constructing the entry object is part of the measured time, together with the
            // spreading.
            purchases::ImportFileEntry entry(*dm, ui, clock, false);
            entry.spreadCharges();
        },
        [&] { spread = readRows(tr); }, byProgram);
    // Depends on the pass above having filled the rows; with an empty list no line would be
    // updated.
    const double hand = time([&] { bareUpdates(tr, spread); }, [] {}, byHand);
    std::printf("Répartir les frais d'approches: %.4f s, bare updates: %.4f s, ratio %.2f\n", program, hand,
                hand > 0 ? program / hand : 0.0);
    // Two empty texts are equal too, so emptiness is tested separately.
    if (byProgram != byHand || byProgram.isEmpty()) {
        std::fprintf(stderr, "costs differ: %s against %s\n", qPrintable(byProgram), qPrintable(byHand));
        return 1;
    }
    return 0;
}
