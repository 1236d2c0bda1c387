#pragma once
// A year of business as a test fixture: one company filled with what its customers, suppliers and
// third parties that are both do over a fiscal year, written through the program's own UI-free
// writers (the sales list and entry, the purchase list and entry, the settlement entry...) so that
// what it stores is what users store. Master data, whose own way is a plain row, is written as rows.
//
// The year is drawn from a seed: the same seed and size give the same documents. `size` is the number
// of business events of a working day (one to a few for the tests, more for the benchmarks); the
// families are named steps of the generator (business_year.cpp), each a family of business.
#include "core/testing/test_company.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace vorta::test {

struct BusinessYear
{
    CompanyCopies copies; // the company database of the year and its company-file list
    QDate from, to;       // the fiscal year
    std::vector<int> customers, suppliers, mixed; // mixed: customer and supplier, openings on both sides
    std::vector<int> articles;                    // stocked articles
    std::vector<int> depots;
    std::vector<int> accounts;        // treasury accounts
    std::vector<int> sheets;          // production sheets (ENTETE_ENTREES of kind 3)
    std::map<QString, int> documents; // how many documents each family wrote, by family name

    // Every third party with a customer side (customers and mixed), and with a supplier side.
    std::vector<int> customerSide() const;
    std::vector<int> supplierSide() const;
};

// The families of business the generator writes, as BusinessYear::documents names them.
const std::vector<QString>& businessYearFamilies();

// Generates the year on a fresh copy of the test company; the copies are named after `name`.
BusinessYear generateBusinessYear(unsigned seed, int size, const QString& name);

// The year of `seed` and `size` generated once per test program (its database kept as a template)
// and copied fresh for each caller, as the test company's templates are.
BusinessYear businessYearCopy(unsigned seed, int size, const QString& name);

} // namespace vorta::test
