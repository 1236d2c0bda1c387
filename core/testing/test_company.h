#pragma once
// The test company: one small, realistic company file shared by the tests of the program's
// documents. Its company database and its company-file list database are built once per test
// program (the project's scripts, then the catalogue below) and copied fresh for each test.
//
// "SPA Céramique du Hodna" (code C01) makes tiles. Its list database holds the company row and
// three users: the cashier "caisse" (super-administrator with every sales right and the right to
// unlock documents), the guest "invite" (delivery notes, read only) and the clerk "ALI" (no rights
// rows, may not unlock). Its 2026 company database holds:
//   settings  fiscal year 2026; stamp duty 1 % from 5.00 to 2 500.00, not rounded; default depot 1,
//             default payment mode 2; no transport, pallets or classes; average cost
//   depots    1 "Dépôt central" at Sétif (main depot, counter sales), 2 "Dépôt Alger"
//   payment   1 "A terme" (no stamp duty), 2 "Espèces" (stamp duty, counter sales)
//   treasury  1 "531 Caisse" (counter sales)
//   VAT       1 "N" 19 %, 2 "R" 9 %
//   units     1 "U", 2 "SAC";  family 1 "MATERIAUX"
//   parties   the production supplier (-1, "F0000") and the counter customer (0, "C0000") as the
//             program makes them on opening a company; customers 1 "SARL El Nour" (retail,
//             Bordj) and 2 "EURL Atlas" (wholesale, Oran), both on the register; suppliers 10
//             and 11
//   articles  1 "CR30" tile at 19 % (1 000.00 / 900.00), 2 "POSE" laying service at 19 %,
//             3 "CIM" cement at 9 % (750.00 / 700.00)
//   stock     opening inventory on 1 January in depot 1: 100 tiles at 600.00, 50 bags at 500.00
// There is no document. Keys that the program draws for parties, articles, sales headers, sales
// lines and settlements start above 5000, clear of the keys tests give their own rows.
#include "core/money/money.h"

#include <QString>

namespace vorta::test {

// Paths of one test's copies of the test company.
struct CompanyCopies
{
    QString company; // the 2026 company database
    QString list;    // the company-file list database
};

// Copies for one test; `name` labels the files.
CompanyCopies freshTestCompany(const QString& name);

// The pristine databases, built on first use.
QString testCompanyTemplate();
QString testListTemplate();

// The rows of the test company that tests name.
namespace company {

inline constexpr const char* kCode = "C01";
inline constexpr const char* kName = "SPA Céramique du Hodna"; // UTF-8
inline constexpr qint64 kFile = 1;                             // LISTE_DOS.ID_DOS
inline constexpr qint64 kCashier = 1;
inline constexpr qint64 kGuest = 2;
inline constexpr const char* kMainDepotActivity = "Fabrication de carreaux";
inline constexpr const char* kMainDepotAddress = "Zone industrielle, Sétif"; // UTF-8
inline constexpr qint64 kCash = 2;
inline constexpr qint64 kCement = 3;
inline constexpr qint64 kFirstDrawnKey = 5000;

} // namespace company

} // namespace vorta::test
