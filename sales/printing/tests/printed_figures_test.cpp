// What a printed page says of the document must add up and name both parties: one note of two VAT
// rates with a discount and the cash stamp duty, printed through one member of every layout family
// of the sales lists (the stock prints have theirs in stock/tests/stock_prints_tests.cpp), each PDF
// read back: the lines sum to the printed H.T., H.T. + VAT + stamp - discount is the printed net, the net
// is the document's, and the identity numbers of the company and of the customer are on the page.
#include "core/money/format.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "printed_text.h"
#include "sales/printing/bl_prints.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

using test::amount;
using test::hasRow;
using test::Invoice;
using test::money;
using test::SalesCompany;
using vorta::test::logicalArabic;
using vorta::test::pdfPages;

// The amounts of one text line as the layouts write them (two decimals, blanks between thousands).
QList<Money> amountsOn(const QString& line)
{
    static const QRegularExpression number(
        QStringLiteral("(?<![\\d.,])-?\\d{1,3}(?: \\d{3})*\\.\\d\\d(?![\\d])"));
    QList<Money> out;
    for (auto it = number.globalMatch(line); it.hasNext();)
        out << *Money::parse(it.next().captured().remove(QChar(' ')));
    return out;
}

// The one amount on the line that holds `label`; empty when no line holds it.
std::optional<Money> labelled(const QString& page, const QString& label)
{
    for (const QString& line : page.split(QChar('\n')))
        if (line.contains(label)) {
            const QList<Money> found = amountsOn(line);
            EXPECT_EQ(found.size(), 1) << label.toStdString() << ": " << line.toStdString();
            return found.value(0);
        }
    return std::nullopt;
}

// The labels of a family's totals; an empty label is a figure the family does not print.
struct Labels
{
    QString ht = QStringLiteral("Total H.T."), tva = QStringLiteral("Total T.V.A."),
            ttc = QStringLiteral("Total T.T.C."), stamp = QStringLiteral("Droit de timbre"),
            discount = QStringLiteral("Remise"), net = QStringLiteral("Net à payer");
};

Labels ticketLabels()
{
    Labels l;
    l.ht.clear();
    l.tva.clear();
    return l;
}

Labels arabicLabels()
{
    Labels l;
    l.ht = QString::fromUtf8("المبلغ خارج الرسم");
    l.tva = QString::fromUtf8("الرسم على القيمة المضافة");
    l.ttc.clear();
    l.stamp = QString::fromUtf8("حق الطابع");
    l.discount = QString::fromUtf8("التخفيض");
    l.net = QString::fromUtf8("المبلغ الإجمالي");
    return l;
}

enum class Identity { Full, Names };

struct Family
{
    const char* layout;
    int kind; // the list the command is on
    Labels labels;
    bool linesAreTtc = false; // the lines' amounts are T.T.C. (tickets)
    bool rightToLeft = false;
    bool vatRecap = false; // the VAT by rate, as an invoice carries it
    Identity identity = Identity::Full;
    bool fiscal = false; // valued at the articles' fiscal prices, no discount
};

class PrintedFigures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_project = new report::ReportProject(
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    }
    static void TearDownTestSuite()
    {
        delete s_project;
        s_project = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        company = std::make_unique<SalesCompany>(QStringLiteral("figures"));
        printer =
            std::make_unique<SalesPrinter>(dm(), *s_project, m_dir.filePath(QStringLiteral("archive")), ui);
    }

    TDM& dm() { return company->dm(); }

    void sql(db::Transaction& tr, const QString& text, const QVariantMap& params = {})
    {
        db::Query q(tr, text);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.bind(it.key(), it.value());
        q.execute();
    }
    void sql(const QString& text, const QVariantMap& params = {}) { sql(dm().TR_VORTA, text, params); }

    QString pdfOf(const report::Document& doc)
    {
        const QString file = m_dir.filePath(QStringLiteral("page%1.pdf").arg(++m_pages));
        doc.writePdf(file);
        return pdfPages(file).join(QChar('\f'));
    }

    // The preview command of the list of `kind` that prints `layout`.
    static std::optional<PrintCommand> commandOf(int kind, const QString& layout)
    {
        const std::optional<PrintMenu> menu = printMenu(kind);
        if (!menu)
            return std::nullopt;
        std::function<std::optional<PrintCommand>(const QList<PrintMenuEntry>&)> walk =
            [&](const QList<PrintMenuEntry>& entries) -> std::optional<PrintCommand> {
            for (const PrintMenuEntry& e : entries) {
                if (e.kind == PrintMenuEntry::Command && e.destination == PrintDestination::Preview &&
                    e.command.layout == layout)
                    return e.command;
                if (auto found = walk(e.entries))
                    return found;
            }
            return std::nullopt;
        };
        return walk(menu->entries);
    }

    void openList(int kind, qint64 current)
    {
        data::Dataset& list = dm().ENTET_SORTIES();
        list.close();
        list.setSqlLine(6, QStringLiteral("ORDER BY DATE_PIECE, NUM_PIECE, ID_ENT_SORT"));
        list.setParam(QStringLiteral("NATURE_SORTIE"), kind);
        list.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
        list.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
        list.open();
        list.fetchAll();
        list.moveTo(company->rowOf(current));
    }

    static report::ReportProject* s_project;
    ScriptedInteraction ui;
    std::unique_ptr<SalesCompany> company;
    std::unique_ptr<SalesPrinter> printer;
    QTemporaryDir m_dir;
    int m_pages = 0;
};

report::ReportProject* PrintedFigures::s_project = nullptr;

TEST_F(PrintedFigures, EveryFamilyPrintsFiguresThatAddUpAndBothPartiesIdentities)
{
    // A cash sale of two rates with a discount: its stamp duty and its net as the entry stores them.
    Invoice inv;
    inv.number = QStringLiteral("00071");
    inv.lines = {
        {QStringLiteral("SEM-001"), QStringLiteral("Semoule extra 25 kg"), 10, money("1850.00"), money("9")},
        {QStringLiteral("HUI-002"), QStringLiteral("Huile de table 5 L"), 4, money("745.50"), money("19")}};
    inv.stampDuty = money("229.12");
    const test::Totals t = test::totalsOf(inv);
    const Money discount = money("500.00");
    const qint64 id = company->addInvoice(inv);
    sql(QStringLiteral("UPDATE ENTETE_SORTIES SET REMISE = :R, TOTAL_FACTURE = :NET, DATETIME_PIECE = :T "
                       "WHERE ID_ENT_SORT = :ID"),
        {{"R", QVariant::fromValue(discount)},
         {"NET", QVariant::fromValue(t.total - discount)},
         {"T", QDateTime(inv.date, QTime(9, 30))},
         {"ID", id}});
    sql(QStringLiteral("UPDATE ARTICLES SET P_U_F = 1500, TX_TVA_F = 19 WHERE REF = 'SEM-001'"));
    sql(QStringLiteral("UPDATE ARTICLES SET P_U_F = 700, TX_TVA_F = 9 WHERE REF = 'HUI-002'"));
    // A company without an Arabic name and a customer without Arabic texts: the Arabic note still
    // names both.
    sql(dm().T_GEST_DOS, QStringLiteral("UPDATE LISTE_DOS SET DENOMINATION_AR = NULL"));
    dm().DOSSIERS().close();
    dm().DOSSIERS().open();

    const data::Dataset& dossier = dm().DOSSIERS();
    QStringList companyIds, customerIds;
    for (const char* f : {"R_C", "I_F", "A_I", "NIS"})
        companyIds << dossier.field(QLatin1String(f)).asString();
    db::Query customer(dm().TR_VORTA, QStringLiteral("SELECT REF_RC, I_F, AI, NIS, ADRESSE1, ACTIVITE "
                                                     "FROM CLIENTS WHERE ID_CLIENT = :ID"));
    customer.bind(QStringLiteral("ID"), company->defaultCustomer());
    customer.open();
    ASSERT_TRUE(customer.next());
    for (int i = 0; i < 4; ++i)
        customerIds << customer.value(i).toString();
    const QString customerAddress = customer.value(4).toString(),
                  customerActivity = customer.value(5).toString();

    const Family families[] = {
        {"FACT_M1", 1, {}, false, false, true},
        {"FACT_M2", 1, {}, false, false, true},
        {"FACT_M3", 1, {}, false, false, true},
        {"FACT_M4", 1, {}, false, false, true},
        {"FACT_M5", 1, {}, false, false, true},
        {"FACT_PARFUM", 1, {}, true, false, true},
        {"FACT_SL_01", 1, {}, false, false, true},
        {"DEMI_FACT", 1, {}},
        {"BL_FACT_S_TVA", 1, {}},
        {"BLF01", 1, {}, false, false, true},
        {"BLF02", 1, {}, false, false, true},
        {"BL", 2, {}},
        {"BL_ROUTE02", 2, {}},
        {"BL_ROUTE04", 1, {}},
        {"BL_09", 2, {}},
        {"BL_TICKET", 2, ticketLabels(), true, false, false, Identity::Names},
        {"BL_AR", 2, arabicLabels(), false, true, false, Identity::Names},
        {"FACT_Fisc", 2, {}, false, false, true, Identity::Full, true},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.layout);
        sql(QStringLiteral("UPDATE ENTETE_SORTIES SET NATURE_SORTIE = :K WHERE ID_ENT_SORT = :ID"),
            {{"K", f.kind}, {"ID", id}});
        openList(f.kind, id);
        std::optional<PrintCommand> command = commandOf(f.kind, QString::fromLatin1(f.layout));
        ASSERT_TRUE(command.has_value());
        if (command->freeNumber) {
            const auto own = command->parameters;
            command->parameters = [own](TDM& d, ReportParameters& p) {
                if (own)
                    own(d, p);
                p.insert(QStringLiteral("NUM_PIECE"), QStringLiteral("00071"));
                p.insert(QStringLiteral("DATE_PIECE"), QStringLiteral("14/03/2026"));
            };
        }
        const std::optional<report::Document> doc = printer->previewCurrent(*command);
        ASSERT_TRUE(doc.has_value());
        const QString raw = pdfOf(*doc);
        const QString page = f.rightToLeft ? logicalArabic(raw) : raw;

        // The lines: the amount of each (the right-most on its row, the left-most from right to left).
        Money lines;
        for (const test::Line& l : inv.lines) {
            // A roll ticket writes the line's figures under its designation.
            const QStringList rows = page.split(QChar('\n'));
            const qsizetype at = rows.indexOf(QRegularExpression(
                QStringLiteral(".*") + QRegularExpression::escape(l.designation) + QStringLiteral(".*")));
            QList<Money> found = amountsOn(rows.value(at));
            if (found.isEmpty())
                found = amountsOn(rows.value(at + 1));
            ASSERT_FALSE(found.isEmpty()) << l.designation.toStdString() << "\n" << page.toStdString();
            lines += f.rightToLeft ? found.first() : found.last();
        }
        const auto figure = [&](const QString& label) -> std::optional<Money> {
            return label.isEmpty() ? std::nullopt : labelled(page, label);
        };
        const Money ht = figure(f.labels.ht).value_or(Money()), tva = figure(f.labels.tva).value_or(Money()),
                    stamp = figure(f.labels.stamp).value_or(Money()),
                    off = figure(f.labels.discount).value_or(Money()),
                    net = figure(f.labels.net).value_or(Money());
        const std::optional<Money> ttc = figure(f.labels.ttc);
        EXPECT_EQ(amount(lines), amount(f.linesAreTtc ? ttc.value_or(Money()) : ht)) << page.toStdString();
        if (ttc && !f.labels.ht.isEmpty())
            EXPECT_EQ(amount(ht + tva), amount(*ttc)) << page.toStdString();
        const Money before = f.linesAreTtc ? lines : ht + tva;
        EXPECT_EQ(amount(before + stamp - off), amount(net)) << page.toStdString();
        if (f.fiscal) {
            EXPECT_EQ(amount(net), amount(fiscalInvoice(dm()).total));
            EXPECT_TRUE(off.isZero());
        } else {
            EXPECT_EQ(amount(off), amount(discount)) << page.toStdString();
            EXPECT_EQ(amount(stamp), amount(inv.stampDuty));
            EXPECT_EQ(amount(net), amount(t.total - discount));
        }

        // Both parties.
        // Justified or spaced names come back with more blanks between their words.
        const QString words = page.simplified();
        EXPECT_TRUE(words.contains(QString::fromUtf8(SalesCompany::kName))) << page.toStdString();
        EXPECT_TRUE(words.contains(QString::fromLatin1(SalesCompany::kCustomer)));
        if (f.identity == Identity::Full)
            for (const QString& number : companyIds + customerIds)
                EXPECT_TRUE(page.contains(number)) << number.toStdString() << "\n" << page.toStdString();
        if (f.rightToLeft) {
            EXPECT_TRUE(page.contains(customerAddress)) << page.toStdString();
            EXPECT_TRUE(page.contains(customerActivity));
            for (const QString& number : companyIds)
                EXPECT_TRUE(page.contains(number)) << number.toStdString();
        }
        if (f.vatRecap) {
            EXPECT_TRUE(page.contains(QStringLiteral("Récapitulatif de la TVA"))) << page.toStdString();
            if (!f.fiscal) {
                EXPECT_TRUE(hasRow(page, {"9", "%", amount(money("18500")), amount(money("1665"))}))
                    << page.toStdString();
                EXPECT_TRUE(hasRow(page, {"19", "%", amount(money("2982")), amount(money("566.58"))}));
            } else {
                EXPECT_TRUE(hasRow(page, {"19", "%", amount(money("15000")), amount(money("2850"))}))
                    << page.toStdString();
            }
        }
    }
}

} // namespace
} // namespace vorta::sales
