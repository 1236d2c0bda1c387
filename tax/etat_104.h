#pragma once
// The état 104: the yearly sales by customer that go with the tax returns, one row per customer with
// its identity and its invoices less credit notes before tax and VAT (cessions of assets set apart),
// over every sale, the wholesale documents, the private customers or one depot. It only reads: the
// figures come from the procedures ETAT_104, ETAT_104_GROS, ETAT_104_PART and ETAT_104_MAGASIN.
#include "core/db/database.h"
#include "core/excel/desktop_opener.h"
#include "core/money/money.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"

#include <QDate>
#include <memory>
#include <vector>

namespace vorta::tax {

enum class Etat104Kind { All, Depot, Wholesale, Private };

struct Etat104Row
{
    int number = 0; // position in the statement, from 1
    qint64 customer = 0;
    QString denomination, address, rc;
    QDate rcDate;
    QString nif, nis, ai, service;
    Money av, tvaav, ca, tvaca, ht, tva;
};

// The customers whose sales less credit notes before tax are above zero in from..to, by name;
// `depot` is read for Etat104Kind::Depot only.
std::vector<Etat104Row> readEtat104(db::Transaction& tr, Etat104Kind kind, const QDate& from, const QDate& to,
                                    qint64 depot = 0);

// The company's identity at the top of the état 104 workbooks (the company file's row) and the
// fiscal year (PARAMETRES).
struct Etat104Company
{
    QString denomination, activity, address, rc, nif, ai, phone;
    QDate yearFrom, yearTo;
    int year = 0;
};

// The workbook of the statement, or of the unrecognised tax ids when `nifErrors` is set, under the
// seven rows of the company's identity and the title, the period and the year.
void exportEtat104Workbook(const QString& path, const std::vector<Etat104Row>& rows,
                           const Etat104Company& company, excel::DesktopOpener* opener);
struct NifError
{
    QString denomination, nif; // each cut to 20 characters
};
void exportNifErrorsWorkbook(const QString& path, const std::vector<NifError>& errors,
                             const Etat104Company& company, excel::DesktopOpener* opener);

// The depot of the per-depot print and the main depot's tax offices of the others.
struct Etat104Depot
{
    QString activity, address, rc, ai, nif, phone, commune;
    QString inspection, direction, bp;
};
Etat104Depot readMainDepot(db::Transaction& tr);
Etat104Depot readDepot(db::Transaction& tr, qint64 depot);

// Binds the rows as source "ETAT_104" and sets the parameters of the print; returns the layout:
// "ETAT_104_DEPOT" for a depot, else "ETAT_104" or, when the service column is wanted, "ETAT_104_SG".
class Etat104Print
{
public:
    explicit Etat104Print(report::ReportRunner& runner) : m_runner(runner) {}
    ~Etat104Print();
    QString prepare(Etat104Kind kind, const std::vector<Etat104Row>& rows, const Etat104Depot& depot,
                    const Etat104Company& company, const QDate& from, const QDate& to, bool withService);

private:
    report::ReportRunner& m_runner;
    std::unique_ptr<report::MemoryDataSource> m_rows;
};

} // namespace vorta::tax
