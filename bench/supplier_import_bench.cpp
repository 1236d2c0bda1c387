// "Imôrter depuis Excel" of the purchase list over a transport workbook of 5,000 rows (two suppliers,
// two articles, 50 trucks and 20 drivers, every row a new invoice), read from the .xlsx file and
// imported in one commit, against bare prepared inserts of the same 5,000 headers and lines committed
// once, in the same run. Each measure runs three times (new invoice numbers each time) and keeps its
// best. Prints both times and their ratio; exits with 1 when the import did not create every document.
//
// --tiny: 50 rows, one run of each.
#include "bench/tiny.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "purchases/supplier_workbook_import.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace vorta;

namespace {

// Every cell is computed from the row number, so the same rows and run give the same workbook.
// Only the invoice number in column 1 depends on the run.
void writeWorkbook(const QString& path, int rows, int run)
{
    excel::WorkbookWriter w(path);
    // Row 0 gets this single title and data starts at row 1. The other columns have no heading, so
    // only their index tells them apart.
    w.writeText(0, 0, QStringLiteral("N° dossier"));
    for (int r = 1; r <= rows; ++r) {
        // The quantity cycles through 1 to 7 and the price through 100 to 112. Row 15 gives 2 x
        // 102 = 204, then 38.76 at 19 % and 242.76 in all. bareInserts repeats these formulas, so
        // a change here must be made there too.
        const double quantity = 1 + r % 7;
        const double price = 100 + r % 13;
        w.writeText(r, 0, QString::number(r));
        // Row 7 of run 1 becomes "R1-7"; the run number keeps a later run from repeating the
        // invoices already stored by an earlier one.
        w.writeText(r, 1, QStringLiteral("R%1-%2").arg(run).arg(r));
        // Dates start again every 300 rows: row 299 falls on 27 October 2026 and row 300 is back
        // on 1 January.
        w.writeDate(r, 2, QDate(2026, 1, 1).addDays(r % 300));
        w.writeText(r, 3, r % 2 ? QStringLiteral("F0001") : QStringLiteral("F0002"));
        w.writeNumber(r, 4, 1);
        // Padded to five digits: rows 7 and 57 both give "00007-116-19", hence 50 different
        // values.
        w.writeText(r, 5, QStringLiteral("%1-116-19").arg(r % 50, 5, 10, QChar('0')));
        w.writeText(r, 6, QStringLiteral("Chauffeur %1").arg(r % 20));
        w.writeText(r, 7, QStringLiteral("A terme"));
        w.writeText(r, 8, QStringLiteral("Dépôt central"));
        w.writeText(r, 9, r % 3 ? QStringLiteral("CR30") : QStringLiteral("CIM"));
        // Column 10 is left empty; the amounts go on from column 11.
        w.writeNumber(r, 11, quantity);
        w.writeNumber(r, 12, price);
        w.writeNumber(r, 13, quantity * price);
        w.writeNumber(r, 14, quantity * price * 0.19);
        w.writeNumber(r, 15, quantity * price * 1.19);
        w.writeNumber(r, 16, 0);
        w.writeNumber(r, 17, 1);
        w.writeNumber(r, 18, 2026);
    }
    w.close();
}

// The same headers and lines through two prepared inserts, nothing looked up.
void bareInserts(db::Transaction& tr, int rows, int run)
{
    // Built once and bound again for each row. RETURNING hands back the generated key, which the
    // row's line needs as its ID_ENTETE.
    db::Query h(
        tr,
        QStringLiteral(
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_DOS, LOCKED, NATURE_ENTREE, DATE_DOS, DATE_FACT, "
            "NUM_FACT, DATE_SAISIE, DATE_ECHEANCE, ID_MAGAZIN, ID_FOURN, ID_REGLEMENT, DENOMINATION, "
            "AJOUTER_DETTES, STOCKER, TOTAL_HT_AVANT_REMISE, REMISE, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, "
            "NET_A_PAYER, TIMBRE, MOIS, ANNEE, UTILISATEUR) VALUES (GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, "
            "1), :N, 1, 2, :D, :D, :F, :D, :D, 1, :S, 1, 'x', 1, 1, :HT, 0, :HT, :TVA, :TTC, :TTC, 0, 1, "
            "2026, 'BENCH') RETURNING ID_ENT_ENT"));
    db::Query l(
        tr, QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_FOUR, "
                           "ID_MAGAZIN, STOCKER, AJOUTER_DETTE, ID_ARTICLE, QUANTITE, P_U_DA_AV_REM, P_U_DA, "
                           "HT_AVANT_REMISE, HT, TAUX_TVA, TVA, TTC, COUT_ACHAT) VALUES "
                           "(GEN_ID(ENTREES_ID_ENTREE_GEN, 1), :H, 2, :D, :S, 1, 0, 1, :A, :Q, :P, :P, :HT, "
                           ":HT, 19, :TVA, :TTC, :P)"));
    for (int r = 1; r <= rows; ++r) {
        const double quantity = 1 + r % 7;
        const double price = 100 + r % 13;
        const QDate d = QDate(2026, 1, 1).addDays(r % 300);
        // Converted once, so that the header and its line carry the same amount.
        const Money ht = Money::fromDouble(quantity * price);
        h.bind(QStringLiteral("N"), QString::number(r));
        h.bind(QStringLiteral("D"), d);
        // The "B" prefix keeps these numbers apart from the "R" ones of the workbook imported just
        // before in the same run.
        h.bind(QStringLiteral("F"), QStringLiteral("B%1-%2").arg(run).arg(r));
        // Odd rows take one supplier and even rows the other, the same split as the codes in the
        // workbook.
        h.bind(QStringLiteral("S"), r % 2 ? 10 : 11);
        h.bind(QStringLiteral("HT"), QVariant::fromValue(ht));
        h.bind(QStringLiteral("TVA"), QVariant::fromValue(Money::fromDouble(quantity * price * 0.19)));
        h.bind(QStringLiteral("TTC"), QVariant::fromValue(Money::fromDouble(quantity * price * 1.19)));
        h.execute();
        // The header must have been executed first, since its returned key is read here.
        l.bind(QStringLiteral("H"), h.value(0));
        l.bind(QStringLiteral("D"), d);
        l.bind(QStringLiteral("S"), r % 2 ? 10 : 11);
        l.bind(QStringLiteral("A"), r % 3 ? 1 : 3);
        l.bind(QStringLiteral("Q"), quantity);
        l.bind(QStringLiteral("P"), QVariant::fromValue(Money::fromDouble(price)));
        l.bind(QStringLiteral("HT"), QVariant::fromValue(ht));
        l.bind(QStringLiteral("TVA"), QVariant::fromValue(Money::fromDouble(quantity * price * 0.19)));
        l.bind(QStringLiteral("TTC"), QVariant::fromValue(Money::fromDouble(quantity * price * 1.19)));
        l.execute();
    }
    // The only commit, after the last row, so its cost is part of the measured time. The
    // transaction stays usable for the next run.
    tr.commitRetaining();
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const int rows = tiny ? 50 : 5000;
    const int runs = tiny ? 1 : 3;
    const test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("supplier_import_bench"));
    const std::unique_ptr<TDM> dm = test::openDataModule(copies);
    QTemporaryDir dir;

    // Starting values above any real time; the first run replaces both.
    double import = 1e9, bare = 1e9;
    for (int run = 0; run < runs; ++run) {
        const QString path = dir.filePath(QStringLiteral("transport_%1.xlsx").arg(run));
        writeWorkbook(path, rows, run);
        purchases::SupplierWorkbookRequest request;
        request.kind = 2;
        request.today = QDate(2026, 3, 14);
        request.userName = QStringLiteral("BENCH");
        // The clock starts once the workbook is written, so the import's time covers reading the
        // file but not making it.
        auto start = std::chrono::steady_clock::now();
        const purchases::SupplierWorkbookResult r = purchases::importSupplierWorkbook(*dm, path, request);
        import =
            std::min(import, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Each row has its own invoice number, so one document per row is expected. A shortfall
        // ends the program before any time is printed.
        if (r.documents != rows) {
            std::fprintf(stderr, "%d documents imported of %d rows\n", r.documents, rows);
            return 1;
        }
        start = std::chrono::steady_clock::now();
        bareInserts(dm->TR_VORTA, rows, run);
        bare =
            std::min(bare, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The two minima are kept separately, so the ratio may compare times from different runs.
    std::printf("Transport workbook of %d rows: import %.3f s, bare inserts %.3f s, ratio %.2f\n", rows,
                import, bare, bare > 0 ? import / bare : 0.0);
    return 0;
}
