// The books agree: one business fact gives one figure in every list, statement, report and balance
// that shows it. Each row of the table below is a fact, the two places that show it (each read through
// the function its screen calls, or the procedure its report reads) and the keys it runs over; the
// suite runs every row over a generated year of business (tests/business_year), for two seeds.
// A broken row names the fact, the key, both places and both figures.
#include "closing/partial_closing.h"
#include "closing/year_end_closing.h"
#include "core/dm/tdm.h"
#include "core/excel/workbook_reader.h"
#include "core/procedures/balances.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "production/production_reports.h"
#include "stock/stock_reports.h"
#include "tax/etat_104.h"
#include "tax/g50_builder.h"
#include "tax/g50_prints.h"
#include "tax/vat_recovery.h"
#include "tests/business_year/business_year.h"
#include "treasury/receivables.h"
#include "treasury/statements.h"
#include "treasury/treasury_balances.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>

namespace vorta {
namespace {

using test::BusinessYear;

// The generated year's size in the test run: a few business events a working day.
constexpr int kSize = 2;
constexpr unsigned kSeeds[] = {20261, 20262};

// What a check runs over: a third party or an article in a depot, at a date.
struct Key
{
    int id = 0;    // third party or article; the month or quarter of a period
    int depot = 0; // for stock facts
    QDate date;
    bool quarter = false; // a period: the quarter `id` rather than the month
    int rate = 0;         // a VAT rate of a period's turnover
    QString text() const
    {
        if (!date.isValid())
            return QStringLiteral("%1 %2")
                .arg(quarter ? QStringLiteral("trimestre") : QStringLiteral("mois"))
                .arg(id);
        QString s = QStringLiteral("%1").arg(id);
        if (depot)
            s += QStringLiteral(" dépôt %1").arg(depot);
        return s + QStringLiteral(" au ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    }
};

// The books of one seed's year: the data module on a copy of it and, made when a check first needs
// them, the next year's database after the year-end closing and a copy of the year closed in part up
// to kPartialClosing. Every check only reads them, so they are made once per seed for the program.
constexpr int kPartialMonth = 6;

struct Books
{
    BusinessYear year;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<db::Database> next, partial;
    std::unique_ptr<db::Transaction> nextTr, partialTr;

    db::Transaction& tr() { return dm->TR_VORTA; }
    QDate partialClosing() const { return QDate(year.from.year(), kPartialMonth, 30); }
    QDate nextYearStart() const { return year.to.addDays(1); }

    // The year-end closing, as the closing screen runs it, into a database of N+1 of its own.
    db::Transaction& nextYear()
    {
        if (!nextTr) {
            const QString path = ownFile(QStringLiteral("next"));
            db::Database open;
            open.setParams(test::embeddedParams(year.copies.company));
            open.connect();
            closing::YearEndRequest request;
            request.nextYear = test::embeddedParams(path);
            request.programFolder = test::runtimeDir();
            request.company = {QString::fromLatin1(test::company::kCode),
                               QString::fromUtf8(test::company::kName)};
            request.forcedWrites = false;
            closing::closeYear(open, request);
            open.disconnect();
            next = std::make_unique<db::Database>();
            next->setParams(test::embeddedParams(path));
            next->connect();
            nextTr = std::make_unique<db::Transaction>(*next);
        }
        return *nextTr;
    }

    // The partial closing up to the end of June, on a copy of the year; a closing refused says why to
    // every check that reads it.
    db::Transaction& partiallyClosed()
    {
        if (!partialFailure.isEmpty())
            throw std::runtime_error(partialFailure.toStdString());
        if (!partialTr) {
            const QString path = ownFile(QStringLiteral("partial"));
            if (!QFile::copy(year.copies.company, path))
                throw std::runtime_error("books: cannot copy the year");
            partial = std::make_unique<db::Database>();
            partial->setParams(test::embeddedParams(path));
            partial->connect();
            try {
                closing::closeUpTo(*partial, {partialClosing(), false, {}});
            } catch (const closing::PartialClosingError& e) {
                partialFailure =
                    QStringLiteral("clôture partielle au %1 : %2")
                        .arg(partialClosing().toString(QStringLiteral("dd/MM/yyyy")), e.message());
                throw;
            }
            partialTr = std::make_unique<db::Transaction>(*partial);
        }
        return *partialTr;
    }
    QString partialFailure;

private:
    // A file of the test folder that lives as long as the program (the copies a test makes go with it).
    QString ownFile(const QString& what) const
    {
        return QDir(test::tempRoot())
            .absoluteFilePath(
                QStringLiteral("books_%1_%2.fdb").arg(what, QFileInfo(year.copies.company).baseName()));
    }
};

// The books of a seed, made on first use and kept for the program.
Books& booksOf(unsigned seed)
{
    static std::map<unsigned, std::unique_ptr<Books>> all;
    std::unique_ptr<Books>& b = all[seed];
    if (!b) {
        b = std::make_unique<Books>();
        b->year = test::businessYearCopy(seed, kSize, QStringLiteral("books_%1").arg(seed));
        // Kept beyond the test that first needs it.
        const QString kept =
            QDir(test::tempRoot()).absoluteFilePath(QStringLiteral("books_year_%1.fdb").arg(seed));
        const QString keptList =
            QDir(test::tempRoot()).absoluteFilePath(QStringLiteral("books_list_%1.fdb").arg(seed));
        if (!QFile::copy(b->year.copies.company, kept) || !QFile::copy(b->year.copies.list, keptList))
            throw std::runtime_error("books: cannot keep the year");
        b->year.copies = {kept, keptList};
        b->dm = test::openDataModule(b->year.copies);
        // BOOKS_KEEP=<folder> keeps each seed's year there, to look into a broken check afterwards.
        if (const QString folder = qEnvironmentVariable("BOOKS_KEEP"); !folder.isEmpty())
            QFile::copy(kept,
                        QDir(folder).absoluteFilePath(QStringLiteral("business_year_%1.fdb").arg(seed)));
    }
    return *b;
}

// A figure and where it was read; no value when the place has no row for the key.
using Reader = std::function<std::optional<Money>(Books&, const Key&)>;
struct Place
{
    const char* name;
    Reader read;
};

struct Check
{
    const char* fact;
    Place first, second;
    std::function<std::vector<Key>(const BusinessYear&)> keys;
    // How far the two figures may stand apart for a key, where one of them is a product of amounts
    // rounded by a rule (a unit cost kept in cents); none: not a centime.
    std::function<Money(Books&, const Key&)> tolerance = {};
};

// ------------------------------------------------------------------ the keys

std::vector<QDate> checkDates(const BusinessYear& y)
{
    return {QDate(y.from.year(), 3, 31), QDate(y.from.year(), 6, 30), QDate(y.from.year(), 9, 30), y.to};
}

std::vector<Key> partiesAtDates(const std::vector<int>& parties, const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int p : parties)
        for (const QDate& d : checkDates(y))
            keys.push_back({p, 0, d});
    return keys;
}

std::vector<Key> customersAtDates(const BusinessYear& y)
{
    return partiesAtDates(y.customerSide(), y);
}

std::vector<Key> suppliersAtDates(const BusinessYear& y)
{
    return partiesAtDates(y.supplierSide(), y);
}

std::vector<Key> atYearEnd(const std::vector<int>& parties, const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int p : parties)
        keys.push_back({p, 0, y.to});
    return keys;
}

std::vector<Key> customersAtYearEnd(const BusinessYear& y)
{
    return atYearEnd(y.customerSide(), y);
}

std::vector<Key> suppliersAtYearEnd(const BusinessYear& y)
{
    return atYearEnd(y.supplierSide(), y);
}

// The dates after the partial closing's day.
std::vector<Key> afterPartialClosing(const std::vector<int>& parties, const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int p : parties)
        for (const QDate& d : {QDate(y.from.year(), 9, 30), y.to})
            keys.push_back({p, 0, d});
    return keys;
}

std::vector<Key> customersAfterPartialClosing(const BusinessYear& y)
{
    return afterPartialClosing(y.customerSide(), y);
}

std::vector<Key> suppliersAfterPartialClosing(const BusinessYear& y)
{
    return afterPartialClosing(y.supplierSide(), y);
}

std::vector<Key> stockAtYearEnd(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int a : y.articles)
        for (int depot : y.depots)
            keys.push_back({a, depot, y.to});
    return keys;
}

// Every month and every quarter of the year.
std::vector<Key> periods(const BusinessYear&)
{
    std::vector<Key> keys;
    for (int m = 1; m <= 12; ++m)
        keys.push_back({m, 0, {}, false});
    for (int q = 1; q <= 4; ++q)
        keys.push_back({q, 0, {}, true});
    return keys;
}

std::vector<Key> months(const BusinessYear&)
{
    std::vector<Key> keys;
    for (int m = 1; m <= 12; ++m)
        keys.push_back({m, 0, {}, false});
    return keys;
}

std::vector<Key> monthsByRate(const BusinessYear&)
{
    std::vector<Key> keys;
    for (int m = 1; m <= 12; ++m)
        for (int rate : {9, 19})
            keys.push_back({m, 0, {}, false, rate});
    return keys;
}

std::vector<Key> customersOverTheYear(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int c : y.customerSide())
        keys.push_back({c, 0, y.to});
    return keys;
}

std::vector<Key> accountsAtYearEnd(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int a : y.accounts)
        keys.push_back({a, 0, y.to});
    return keys;
}

std::vector<Key> accountsAtMonthEnds(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int a : y.accounts)
        for (int m = 1; m <= 12; ++m)
            keys.push_back({a, 0, QDate(y.from.year(), m, 1).addMonths(1).addDays(-1)});
    return keys;
}

std::vector<Key> productionSheets(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int sheet : y.sheets)
        keys.push_back({sheet, 0, y.to});
    return keys;
}

std::vector<Key> stockAtDates(const BusinessYear& y)
{
    std::vector<Key> keys;
    for (int a : y.articles)
        for (int depot : y.depots)
            for (const QDate& d : {QDate(y.from.year(), 6, 30), y.to})
                keys.push_back({a, depot, d});
    return keys;
}

// ------------------------------------------------------------------ the places

std::optional<Money> lastOf(data::Dataset& d, const char* column)
{
    d.fetchAll();
    if (d.isEmpty())
        return std::nullopt;
    d.last();
    return d.field(QLatin1String(column)).asMoney();
}

// The statement screens' last running balance over the fiscal year up to the date.
std::optional<Money> customerStatement(Books& b, const Key& k)
{
    return lastOf(
        treasury::openPartyStatement(*b.dm, treasury::PartyStatement::Customer, k.id, b.year.from, k.date),
        "SOLDE");
}

std::optional<Money> supplierStatement(Books& b, const Key& k)
{
    return lastOf(
        treasury::openPartyStatement(*b.dm, treasury::PartyStatement::Supplier, k.id, b.year.from, k.date),
        "SOLDE");
}

std::optional<Money> customerBalance(Books& b, const Key& k)
{
    return procedures::customerBalance(b.tr(), k.id, b.year.from, k.date);
}

// The balance the "Model 02" receipt prints (SOLDE_CLIENT_REGLT) for a settlement of nothing taken at
// the last moment of the day.
std::optional<Money> model02Balance(Books& b, const Key& k)
{
    return procedures::settlementBalance(b.tr(), 0, k.id, QDateTime(k.date, QTime(23, 59, 59)), Money())
        .after;
}

std::optional<Money> supplierBalance(Books& b, const Key& k)
{
    return procedures::supplierBalance(b.tr(), k.id, k.date);
}

std::optional<Money> rowOf(const std::vector<treasury::PartyBalance>& rows, int party)
{
    for (const treasury::PartyBalance& r : rows)
        if (r.party == party)
            return r.balance;
    return std::nullopt;
}

std::optional<Money> receivablesRow(Books& b, const Key& k)
{
    return rowOf(treasury::receivables(b.tr(), b.year.from, k.date), k.id);
}

std::optional<Money> payablesRow(Books& b, const Key& k)
{
    return rowOf(treasury::payables(b.tr(), b.year.from, k.date), k.id);
}

// The stock card of the article in the depot up to the date, its last line.
data::Dataset& stockCard(Books& b, const Key& k)
{
    data::Dataset& card = b.dm->ds(QStringLiteral("FICHE_DE_STOCK_DEPOT"));
    card.close();
    card.setParam(QStringLiteral("D"), k.date);
    card.setParam(QStringLiteral("ID"), k.id);
    card.setParam(QStringLiteral("ID_MAG"), k.depot);
    card.open();
    return card;
}

std::optional<Money> cardStock(Books& b, const Key& k)
{
    return lastOf(stockCard(b, k), "STOCK");
}

std::optional<Money> cardAverage(Books& b, const Key& k)
{
    return lastOf(stockCard(b, k), "P_A_M_P");
}

// The depot's stock status at the date, the article's row.
std::optional<Money> statusColumn(Books& b, const Key& k, const char* column)
{
    stock::ensureStockStatusQueries(*b.dm);
    data::Dataset& status = b.dm->ds(QStringLiteral("ETAT_STOCK_DEPOT_SC"));
    status.close();
    status.setParam(QStringLiteral("ID_MAGAZIN"), k.depot);
    status.setParam(QStringLiteral("D"), k.date);
    status.open();
    if (!status.locate(QStringLiteral("ID_ARTICLE"), k.id))
        return std::nullopt;
    return status.field(QLatin1String(column)).asMoney();
}

std::optional<Money> statusStock(Books& b, const Key& k)
{
    return statusColumn(b, k, "STOCK");
}

std::optional<Money> statusCost(Books& b, const Key& k)
{
    return statusColumn(b, k, "COUT");
}

// ---- after the closings

// The third party of N+1 carried from `party` of N (the closing finds them again by their code).
std::optional<int> counterpart(Books& b, db::Transaction& next, const char* table, const char* key,
                               const char* by, int id)
{
    const QVariant code =
        db::selectValue(b.tr(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(by, table, key),
                        {{QStringLiteral("ID"), id}});
    const QVariant there = db::selectValue(
        next, QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 = :C ORDER BY %1").arg(key, table, by),
        {{QStringLiteral("C"), code}});
    if (there.isNull())
        return std::nullopt;
    return there.toInt();
}

// What the next year's customer balance opens with: SOLDE_CLIENT on its first day.
std::optional<Money> nextYearCustomerOpening(Books& b, const Key& k)
{
    db::Transaction& next = b.nextYear();
    const auto id = counterpart(b, next, "CLIENTS", "ID_CLIENT", "CODE", k.id);
    if (!id)
        return std::nullopt;
    return procedures::customerBalance(next, *id, b.nextYearStart(), b.nextYearStart());
}

std::optional<Money> nextYearSupplierOpening(Books& b, const Key& k)
{
    db::Transaction& next = b.nextYear();
    const auto id = counterpart(b, next, "CLIENTS", "ID_CLIENT", "CODE", k.id);
    if (!id)
        return std::nullopt;
    return procedures::supplierBalance(next, *id, b.nextYearStart());
}

std::optional<Money> partialCustomerBalance(Books& b, const Key& k)
{
    return procedures::customerBalance(b.partiallyClosed(), k.id, b.year.from, k.date);
}

std::optional<Money> partialSupplierBalance(Books& b, const Key& k)
{
    return procedures::supplierBalance(b.partiallyClosed(), k.id, k.date);
}

// The next year's opening stock of the article in the depot, as its stock status on the first day
// reads it (the depot and the article found again by their name and reference).
std::optional<Money> nextYearStatusColumn(Books& b, const Key& k, const char* column)
{
    db::Transaction& next = b.nextYear();
    const auto depot = counterpart(b, next, "MAGAZINS", "ID_MAG", "MAGAZIN", k.depot);
    const auto article = counterpart(b, next, "ARTICLES", "ID_ART", "REF", k.id);
    if (!depot || !article)
        return std::nullopt;
    const QVariant v = db::selectValue(
        next, QStringLiteral("SELECT %1 FROM ETAT_STOCK_DEPOT(:M, :D) WHERE ID_ARTICLE = :A").arg(column),
        {{QStringLiteral("M"), *depot},
         {QStringLiteral("D"), b.nextYearStart()},
         {QStringLiteral("A"), *article}});
    if (v.isNull())
        return std::nullopt;
    return moneyFromVariant(v);
}

std::optional<Money> nextYearStock(Books& b, const Key& k)
{
    return nextYearStatusColumn(b, k, "STOCK");
}

std::optional<Money> nextYearCost(Books& b, const Key& k)
{
    return nextYearStatusColumn(b, k, "COUT");
}

// ---- the VAT of purchases

tax::G50Period periodOf(Books& b, const Key& k)
{
    tax::G50Period p;
    p.type = k.quarter ? QStringLiteral("T") : QStringLiteral("M");
    p.number = k.id;
    p.year = b.year.from.year();
    return p;
}

// The G50's deductible VAT of the period: purchases and investments of its own months.
std::optional<Money> g50PurchaseVat(Books& b, const Key& k)
{
    const tax::G50Figures f = tax::readG50Figures(b.tr(), periodOf(b, k));
    return f.purchaseVat + f.investmentVat;
}

std::optional<Money> g50OmittedVat(Books& b, const Key& k)
{
    return tax::readG50Figures(b.tr(), periodOf(b, k)).omittedVat;
}

Money recoveryVat(Books& b, const Key& k, bool omitted)
{
    Money sum;
    for (const tax::RecoveryLine& l :
         tax::recoveryStatement(b.tr(), tax::recoveryMonths(periodOf(b, k)), omitted))
        sum += l.vat;
    return sum;
}

std::optional<Money> recoveryPeriodVat(Books& b, const Key& k)
{
    return recoveryVat(b, k, false);
}

std::optional<Money> recoveryOmittedVat(Books& b, const Key& k)
{
    return recoveryVat(b, k, true);
}

// Every VAT the G50 of the period deducts: its own months' purchases and investments and the omitted
// VAT declared late in it.
std::optional<Money> g50DeductedVat(Books& b, const Key& k)
{
    const tax::G50Figures f = tax::readG50Figures(b.tr(), periodOf(b, k));
    return f.purchaseVat + f.investmentVat + f.omittedVat;
}

// The G50's "Excel" button: the VAT-recovery workbook of the period written, then read back, its
// declared lines' VAT column summed (the captions on row 9, the lines below, the sums after them).
std::optional<Money> recoveryWorkbookVat(Books& b, const Key& k)
{
    const tax::G50Period period = periodOf(b, k);
    const std::vector<tax::RecoveryLine> lines = tax::recoveryDeclared(b.tr(), tax::returnMonths(period));
    const QString path =
        QDir(test::tempRoot())
            .absoluteFilePath(QStringLiteral("books_recovery_%1_%2.xlsx")
                                  .arg(QFileInfo(b.year.copies.company).baseName(), k.text()));
    tax::exportRecoveryWorkbook(
        path, lines,
        tax::readG50Identity(b.tr(), QString::fromUtf8(test::company::kName), QStringLiteral("Sétif")),
        period.text(), nullptr);
    const excel::Sheet sheet = *excel::WorkbookReader(path).sheet(0);
    if (sheet.cell(8, 8).toString() != QStringLiteral("TVA"))
        throw std::runtime_error("books: the recovery workbook has no VAT column");
    Money vat;
    for (int row = 9; row < 9 + int(lines.size()); ++row)
        vat += Money::fromDouble(sheet.cell(row, 8).toDouble()).rounded(2);
    return vat;
}

// ---- sales turnover

std::pair<QDate, QDate> datesOf(Books& b, const Key& k)
{
    const int first = k.quarter ? 3 * k.id - 2 : k.id;
    const int last = k.quarter ? 3 * k.id : k.id;
    return {QDate(b.year.from.year(), first, 1), QDate(b.year.from.year(), last, 1).addMonths(1).addDays(-1)};
}

// The return writes its turnovers in whole tens of dinars toward zero; the figure it is compared
// with is given the same shape.
Money tensTowardZero(Money m)
{
    const std::int64_t tens = 10 * Money::kScale;
    return Money::fromUnits(m.units() / tens * tens);
}

std::optional<Money> g50Turnover(Books& b, const Key& k)
{
    for (const tax::VatFigure& v : tax::readG50Figures(b.tr(), periodOf(b, k)).vat)
        if (v.rate == Money::fromInt(k.rate))
            return v.total;
    return std::nullopt;
}

// The recap of the invoices per VAT rate of the sales list's prints (RECAP_VENTE_TVA of kind 1).
std::optional<Money> invoiceRecapTurnover(Books& b, const Key& k)
{
    const auto [d1, d2] = datesOf(b, k);
    const QVariant v = db::selectValue(
        b.tr(), QStringLiteral("SELECT HT FROM RECAP_VENTE_TVA(1, :D1, :D2) WHERE TAUX_TVA = :R"),
        {{QStringLiteral("D1"), d1}, {QStringLiteral("D2"), d2}, {QStringLiteral("R"), k.rate}});
    if (v.isNull())
        return std::nullopt;
    return tensTowardZero(moneyFromVariant(v));
}

// The G50's stamp duty on sales of the month and the invoices' recap's (RECAP_FACTURE_VENTE of kind 1).
std::optional<Money> g50StampDuty(Books& b, const Key& k)
{
    Money sum;
    for (const tax::StampBand& band : tax::readG50Figures(b.tr(), periodOf(b, k)).stampBands)
        sum += band.stamp;
    return sum;
}

std::optional<Money> invoiceRecapStampDuty(Books& b, const Key& k)
{
    const auto [d1, d2] = datesOf(b, k);
    return moneyFromVariant(
        db::selectValue(b.tr(), QStringLiteral("SELECT TIMBRE FROM RECAP_FACTURE_VENTE(:D1, :D2, 1)"),
                        {{QStringLiteral("D1"), d1}, {QStringLiteral("D2"), d2}}));
}

// The recap per VAT rate of the sales list (FACT_TAUX_TVA). It lists every exit document of the
// period whatever its kind, amounts as stored; its sales are the rows of the documents that are sales
// (VENTES_ENTETES), credit notes and returns taken off (SENS).
std::optional<Money> vatRecapTurnover(Books& b, const Key& k)
{
    const auto [d1, d2] = datesOf(b, k);
    return moneyFromVariant(
        db::selectValue(b.tr(),
                        QStringLiteral("SELECT SUM(V.SENS * R.CA) FROM FACT_TAUX_TVA(:D1, :D2) R "
                                       "JOIN VENTES_ENTETES V ON V.ID_ENT_SORT = R.ID_ENTETE"),
                        {{QStringLiteral("D1"), d1}, {QStringLiteral("D2"), d2}}));
}

// The sales journal of the accounting export (COMPA_VENTES, in hundredths of a dinar).
std::optional<Money> salesJournalTurnover(Books& b, const Key& k)
{
    const auto [d1, d2] = datesOf(b, k);
    return moneyFromVariant(db::selectValue(b.tr(),
                                            QStringLiteral("SELECT SUM(CA) FROM COMPA_VENTES(:D1, :D2)"),
                                            {{QStringLiteral("D1"), d1}, {QStringLiteral("D2"), d2}})) /
           std::int64_t(100);
}

// The customers-by-articles cross-tab in values of the sales analysis (VENTES_CLIENTS_PRODUITS_VAL),
// its customers' totals summed: the net sales of the statistical articles, which every article is here.
std::optional<Money> salesPivotTurnover(Books& b, const Key& k)
{
    const auto [d1, d2] = datesOf(b, k);
    return moneyFromVariant(db::selectValue(
        b.tr(), QStringLiteral("SELECT SUM(MNT41) FROM VENTES_CLIENTS_PRODUITS_VAL(:D1, :D2)"),
        {{QStringLiteral("D1"), d1}, {QStringLiteral("D2"), d2}}));
}

// The monthly recap of the sales by payment mode (VENTES_MENSUEL_MR), its modes summed: the sales less
// the credit notes before tax.
std::optional<Money> monthlyRecapNetSales(Books& b, const Key& k)
{
    return moneyFromVariant(db::selectValue(
        b.tr(), QStringLiteral("SELECT SUM(HT - AVOIRS) FROM VENTES_MENSUEL_MR WHERE CODE_MOIS = :M"),
        {{QStringLiteral("M"), k.id}}));
}

// The customer's row of the état 104 of the year: invoices less credit notes before tax.
std::optional<Money> etat104Row(Books& b, const Key& k)
{
    for (const tax::Etat104Row& r : tax::readEtat104(b.tr(), tax::Etat104Kind::All, b.year.from, k.date))
        if (r.customer == k.id)
            return r.ht;
    return std::nullopt;
}

// The customer's documents of a kind as the sales list of that kind lists them over the year, their
// amounts before tax summed.
Money listedTotal(Books& b, int kind, int customer, const QDate& to)
{
    data::Dataset& h = b.dm->ENTET_SORTIES();
    h.close();
    h.setParam(QStringLiteral("NATURE_SORTIE"), kind);
    h.setParam(QStringLiteral("D1"), b.year.from);
    h.setParam(QStringLiteral("D2"), to);
    h.setSqlLine(5, QStringLiteral("and ID_CLIENT = %1").arg(customer));
    h.open();
    h.fetchAll();
    Money sum;
    for (h.first(); !h.eof(); h.next())
        sum += h.field(QStringLiteral("TOTAL_HT")).asMoney();
    h.close();
    return sum;
}

std::optional<Money> listedInvoicesLessCreditNotes(Books& b, const Key& k)
{
    const Money net = listedTotal(b, 1, k.id, k.date) - listedTotal(b, 5, k.id, k.date);
    if (net.isZero())
        return std::nullopt;
    return net;
}

// ---- treasury

// The treasury balances screen's balance of the account (ETAT_TRESORERIE, all dates).
std::optional<Money> treasuryBalance(Books& b, const Key& k)
{
    for (const treasury::AccountBalance& a : treasury::treasuryBalances(b.tr()))
        if (a.account == k.id)
            return a.balance.value_or(Money());
    return std::nullopt;
}

// The account's statement over the year with its opening totals, its last running balance.
std::optional<Money> accountStatementEnd(Books& b, const Key& k)
{
    const auto lines = treasury::accountStatement(b.tr(), treasury::AccountStatementKind::WithOpening, k.id,
                                                  b.year.from, k.date);
    if (lines.empty())
        return std::nullopt;
    return lines.back().balance.value_or(Money());
}

// ---- production

// The sheet's output lines as the production report lists them (IMP_FICHE_PRODUCTION).
// What left the account in the month of the key's date, as its statement of the month (RELEVE_COMPTE_SANS)
// lists it.
std::optional<Money> accountStatementOut(Books& b, const Key& k)
{
    Money out;
    for (const treasury::AccountStatementLine& l :
         treasury::accountStatement(b.tr(), treasury::AccountStatementKind::Plain, k.id,
                                    QDate(k.date.year(), k.date.month(), 1), k.date))
        out += l.out.value_or(Money());
    return out;
}

// The same from the accounting journals of the month (in hundredths of a dinar): the supplier
// settlements of the settlements' journal (COMPA_REGL_TIERS), the expenses' (COMPA_DEPENSES) and the
// fund transfers credited to the account (COMPA_VIREMENT).
std::optional<Money> journalsOut(Books& b, const Key& k)
{
    const QVariantMap p{{QStringLiteral("D1"), QDate(k.date.year(), k.date.month(), 1)},
                        {QStringLiteral("D2"), k.date},
                        {QStringLiteral("A"), k.id}};
    const auto sum = [&](const char* sql) {
        return moneyFromVariant(db::selectValue(b.tr(), QString::fromUtf8(sql), p));
    };
    const Money cents =
        sum("SELECT COALESCE(SUM(J.MONTANT), 0) FROM COMPA_REGL_TIERS(:D1, :D2) J WHERE J.TYPE_REG = 0 "
            "AND J.CPTE_TRESOR = (SELECT CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :A)") +
        sum("SELECT COALESCE(SUM(J.MONTANT), 0) FROM COMPA_DEPENSES(:D1, :D2) J "
            "WHERE J.CPTE_TRESOR = (SELECT CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :A)") +
        sum("SELECT COALESCE(SUM(J.MONTANT), 0) FROM COMPA_VIREMENT(:D1, :D2) J "
            "WHERE J.CPTE_CREDIT = (SELECT CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = :A)");
    return cents / 100;
}

data::Dataset& sheetOutputs(Books& b, const Key& k)
{
    production::ensureProductionQueries(*b.dm);
    data::Dataset& d = b.dm->ds(QStringLiteral("IMP_FICHE_PRODUCTION"));
    d.close();
    d.setParam(QStringLiteral("D1"), b.year.from);
    d.setParam(QStringLiteral("D2"), b.year.to);
    d.open();
    d.fetchAll();
    return d;
}

Money sumOverSheet(Books& b, const Key& k, const std::function<Money(data::Dataset&)>& value)
{
    data::Dataset& d = sheetOutputs(b, k);
    Money sum;
    for (d.first(); !d.eof(); d.next())
        if (d.field(QStringLiteral("ID_ENT_ENT")).asInt() == k.id)
            sum += value(d);
    return sum;
}

// What the outputs brought into stock: their quantity at the unit cost stock takes them in at.
std::optional<Money> sheetOutputsValue(Books& b, const Key& k)
{
    return sumOverSheet(b, k, [](data::Dataset& d) {
        return (d.field(QStringLiteral("COUT_ACHAT")).asMoney() *
                d.field(QStringLiteral("QUANTITE")).asDouble())
            .rounded(2);
    });
}

// What the sheet consumed, as its consumption document totals it, and the charges its outputs carry.
std::optional<Money> sheetConsumptionAndCharges(Books& b, const Key& k)
{
    const Money consumed = moneyFromVariant(db::selectValue(
        b.tr(),
        QStringLiteral(
            "SELECT SUM(TOTAL_CONSOMMATION) FROM ENTETE_SORTIES WHERE ID_FP = :S AND NATURE_SORTIE = 4"),
        {{QStringLiteral("S"), k.id}}));
    const Money charges = moneyFromVariant(db::selectValue(
        b.tr(),
        QStringLiteral(
            "SELECT SUM(COALESCE(AUTRES_CHARGES, 0) + COALESCE(TRANSPORT, 0) + COALESCE(AUTRES, 0)) "
            "FROM ENTREES WHERE ID_ENTETE = :S"),
        {{QStringLiteral("S"), k.id}}));
    return consumed + charges;
}

// A unit cost kept in cents moves each output's value by half a centime a unit at most.
Money unitCostRounding(Books& b, const Key& k)
{
    const double units =
        db::selectValue(b.tr(), QStringLiteral("SELECT SUM(QUANTITE) FROM ENTREES WHERE ID_ENTETE = :S"),
                        {{QStringLiteral("S"), k.id}})
            .toDouble();
    return Money::fromDouble(units * 0.005 + 0.01);
}

// ------------------------------------------------------------------ the table

const std::vector<Check>& checks()
{
    static const std::vector<Check> table{
        {"solde client",
         {"relevé client", customerStatement},
         {"SOLDE_CLIENT", customerBalance},
         customersAtDates},
        {"solde client",
         {"SOLDE_CLIENT", customerBalance},
         {"état des créances", receivablesRow},
         customersAtDates},
        {"solde client",
         {"SOLDE_CLIENT", customerBalance},
         {"reçu de paiement \"Model 02\"", model02Balance},
         customersAtDates},
        {"solde fournisseur",
         {"relevé fournisseur", supplierStatement},
         {"SOLDE_FOURN", supplierBalance},
         suppliersAtDates},
        {"solde fournisseur",
         {"SOLDE_FOURN", supplierBalance},
         {"état des dettes", payablesRow},
         suppliersAtDates},
        {"stock", {"fiche de stock", cardStock}, {"état du stock du dépôt", statusStock}, stockAtDates},
        {"coût moyen", {"fiche de stock", cardAverage}, {"état du stock du dépôt", statusCost}, stockAtDates},
        {"solde client",
         {"SOLDE_CLIENT", customerBalance},
         {"solde d'ouverture de l'exercice suivant", nextYearCustomerOpening},
         customersAtYearEnd},
        {"solde fournisseur",
         {"SOLDE_FOURN", supplierBalance},
         {"solde d'ouverture de l'exercice suivant", nextYearSupplierOpening},
         suppliersAtYearEnd},
        {"solde client",
         {"SOLDE_CLIENT", customerBalance},
         {"SOLDE_CLIENT après la clôture partielle", partialCustomerBalance},
         customersAfterPartialClosing},
        {"solde fournisseur",
         {"SOLDE_FOURN", supplierBalance},
         {"SOLDE_FOURN après la clôture partielle", partialSupplierBalance},
         suppliersAfterPartialClosing},
        {"stock",
         {"état du stock du dépôt", statusStock},
         {"stock d'ouverture de l'exercice suivant", nextYearStock},
         stockAtYearEnd},
        {"coût moyen",
         {"état du stock du dépôt", statusCost},
         {"coût d'ouverture de l'exercice suivant", nextYearCost},
         stockAtYearEnd},
        {"TVA déductible",
         {"G50 (achats et investissements)", g50PurchaseVat},
         {"état de récupération de TVA", recoveryPeriodVat},
         periods},
        {"chiffre d'affaires des factures",
         {"G50", g50Turnover},
         {"récapitulatif des factures par taux", invoiceRecapTurnover},
         monthsByRate},
        {"droit de timbre des factures",
         {"G50", g50StampDuty},
         {"récapitulatif des factures", invoiceRecapStampDuty},
         months},
        {"chiffre d'affaires des ventes",
         {"récapitulatif par taux de TVA", vatRecapTurnover},
         {"journal des ventes", salesJournalTurnover},
         months},
        {"ventes nettes des avoirs",
         {"récapitulatif mensuel par mode de paiement", monthlyRecapNetSales},
         {"tableau croisé des ventes par client et article", salesPivotTurnover},
         months},
        {"chiffre d'affaires des ventes",
         {"tableau croisé des ventes par client et article", salesPivotTurnover},
         {"journal des ventes", salesJournalTurnover},
         months},
        {"ventes nettes du client",
         {"état 104", etat104Row},
         {"listes des factures et des avoirs", listedInvoicesLessCreditNotes},
         customersOverTheYear},
        {"solde du compte de trésorerie",
         {"état de trésorerie", treasuryBalance},
         {"relevé du compte", accountStatementEnd},
         accountsAtYearEnd},
        {"sorties du compte de trésorerie",
         {"relevé du compte du mois", accountStatementOut},
         {"journaux des règlements, des dépenses et des virements", journalsOut},
         accountsAtMonthEnds},
        {"valeur de la production",
         {"entrées en stock de la fiche", sheetOutputsValue},
         {"consommation et charges de la fiche", sheetConsumptionAndCharges},
         productionSheets,
         unitCostRounding},
        {"TVA omise",
         {"G50 (TVA omise)", g50OmittedVat},
         {"état de récupération de TVA (omises)", recoveryOmittedVat},
         periods},
        {"TVA déduite",
         {"G50 (achats, investissements et omises)", g50DeductedVat},
         {"classeur \"Excel\" de récupération de TVA", recoveryWorkbookVat},
         periods},
    };
    return table;
}

QString show(const std::optional<Money>& m)
{
    return m ? m->toString(2) : QStringLiteral("(pas de ligne)");
}

struct Case
{
    unsigned seed;
    size_t check;
};

class TheBooks : public ::testing::TestWithParam<Case>
{
};

TEST_P(TheBooks, Agree)
{
    const Case c = GetParam();
    const Check& check = checks()[c.check];
    Books& books = booksOf(c.seed);
    int failures = 0, figures = 0;
    for (const Key& key : check.keys(books.year)) {
        const std::optional<Money> a = check.first.read(books, key);
        const std::optional<Money> b = check.second.read(books, key);
        // A place without a row for the key shows nothing where the other shows zero.
        const Money zero;
        if (!a.value_or(zero).isZero())
            ++figures;
        const Money gap = a.value_or(zero) - b.value_or(zero);
        const Money allowed = check.tolerance ? check.tolerance(books, key) : Money();
        if (gap <= allowed && -gap <= allowed)
            continue;
        if (++failures > 8)
            continue; // the first ones say enough
        ADD_FAILURE() << check.fact << " de " << key.text().toStdString() << " : " << check.first.name
                      << " = " << show(a).toStdString() << ", " << check.second.name << " = "
                      << show(b).toStdString();
    }
    // A check over figures that are all zero would hold whatever the places computed.
    EXPECT_GT(figures, 0) << check.fact << " : " << check.first.name
                          << " ne montre aucun montant sur l'année";
    if (failures > 8)
        ADD_FAILURE() << check.fact << " : " << failures << " désaccords en tout entre " << check.first.name
                      << " et " << check.second.name;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (unsigned seed : kSeeds)
        for (size_t i = 0; i < checks().size(); ++i)
            all.push_back({seed, i});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const Check& c = checks()[info.param.check];
    std::string name = std::string(c.fact) + "_" + c.first.name + "_" + c.second.name;
    std::string out;
    for (unsigned char ch : name)
        out += std::isalnum(ch) ? char(ch) : '_';
    return "seed" + std::to_string(info.param.seed) + "_" + std::to_string(info.param.check) + "_" + out;
}

INSTANTIATE_TEST_SUITE_P(GeneratedYear, TheBooks, ::testing::ValuesIn(cases()), caseName);

// The year is what it says: every family of business it types was saved, not refused by the
// program's own checks along the way (a family refused every time would leave its facts unchecked).
TEST(TheGeneratedYear, HoldsEveryFamilyOfBusiness)
{
    for (unsigned seed : kSeeds) {
        const BusinessYear year = test::businessYearCopy(seed, kSize, QStringLiteral("families"));
        for (const QString& family : test::businessYearFamilies())
            EXPECT_GT(year.documents.count(family) ? year.documents.at(family) : 0, 0)
                << "seed " << seed << " : aucun document de la famille " << family.toStdString();
        for (const auto& [family, n] : year.documents)
            std::cout << "seed " << seed << " " << family.toStdString() << " : " << n << "\n";
    }
}

} // namespace
} // namespace vorta
