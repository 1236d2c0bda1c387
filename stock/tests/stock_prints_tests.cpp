// The stock prints read back from their PDF: the transfer note names each line and adds up to its
// total, the stock status of every depot names the depot of each row, and the stock card names the
// depot its movements are of.
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "documents/printing/print_run.h"
#include "stock/stock_reports.h"
#include "stock/transfer_prints.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::stock::test {

using vorta::test::m;

namespace {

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

// The words in this order on one line of the page, whatever the blanks between them.
bool hasRow(const QString& text, const QStringList& words)
{
    QStringList escaped;
    for (const QString& w : words)
        escaped << QRegularExpression::escape(w);
    return text.contains(QRegularExpression(escaped.join(QStringLiteral("[ \\t]+"))));
}

} // namespace

// The stock prints: the transfer note's lines are named and add up to its total, and the stock
// status and the stock card say which depot each figure is of.
TEST(StockPrints, TheTransferNoteNamesItsLinesAndAddsUpTheStatusAndTheCardSayWhichDepot)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int pages = 0;
    const auto pdfOf = [&](const report::Document& doc) {
        const QString file = dir.filePath(QStringLiteral("page%1.pdf").arg(++pages));
        doc.writePdf(file);
        return vorta::test::pdfText(file);
    };
    std::unique_ptr<TDM> module = vorta::test::openDataModule(vorta::test::freshTestCompany("stock_prints"));
    TDM& dm = *module;
    dm.setCurrentUserId(vorta::test::company::kCashier);
    dm.DOSSIERS().open();
    ScriptedInteraction ui;
    db::Transaction& tr = dm.TR_VORTA;
    const auto sql = [&tr](const QString& text) { db::executeSql(tr, text); };
    const QVariant article =
        db::selectValue(tr, QStringLiteral("SELECT MIN(ID_ART) FROM ARTICLES WHERE GESTION_STOCK = 1"));
    db::Query a(tr, QStringLiteral("SELECT REF, DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
    a.bind(QStringLiteral("ID"), article);
    a.open();
    ASSERT_TRUE(a.next());
    const QString ref = a.value(0).toString().trimmed(), designation = a.value(1).toString().trimmed();

    // A transfer whose line was stored without its designation, as a conversion stores it.
    vorta::test::StockDocuments docs(tr);
    docs.inventory(article.toInt(), 1, QDate(2026, 1, 2), 40, m("120.00"));
    docs.transfer({.number = QStringLiteral("7"),
                   .date = QDate(2026, 3, 3),
                   .article = article.toInt(),
                   .from = 1,
                   .to = 2,
                   .quantity = 12,
                   .pamp = m("120.00")});
    sql(QStringLiteral("UPDATE LIGNES_TRANSFERT SET DESIGNATION = NULL, HT = QUANTITE * PAMP"));
    sql(QStringLiteral("UPDATE ENTETE_TRANSFERT SET TOTAL_HT = 1440"));
    data::Dataset& transfers = dm.ds(QStringLiteral("ENTET_TRANSFERT"));
    transfers.close();
    transfers.setParam(QStringLiteral("DU"), QDate(2026, 1, 1));
    transfers.setParam(QStringLiteral("AU"), QDate(2026, 12, 31));
    transfers.open();
    ASSERT_FALSE(transfers.isEmpty());
    documents::PrintRun run(transfers, project, ui);
    const std::optional<report::Document> note =
        run.previewCurrent(transferPrint(dm, TransferLayout::Voucher01, {}));
    ASSERT_TRUE(note.has_value());
    const QString voucher = pdfOf(*note);
    EXPECT_TRUE(hasRow(voucher, {ref, designation})) << voucher.toStdString();
    EXPECT_TRUE(hasRow(voucher, {"Dépôt", "départ", ":", "Dépôt", "central"}));
    EXPECT_TRUE(voucher.contains(QStringLiteral("Destination : Dépôt Alger")));
    const QString line = voucher.split(QChar('\n')).filter(designation).value(0);
    ASSERT_FALSE(amountsOn(line).isEmpty()) << voucher.toStdString();
    EXPECT_EQ(amountsOn(line).last(), m("1440.00"));
    EXPECT_TRUE(voucher.contains(QStringLiteral("TOTAL H.T. : 1 440.00")));

    // The status of every depot: the article's rows in both depots, each named.
    ensureStockStatusQueries(dm);
    data::Dataset& status = reportDataset(dm, nullptr, CostingMode::AverageCost, StockReport::Status);
    reopenReport(status, StockReport::Status, CostingMode::AverageCost, true,
                 {{QStringLiteral("D"), QDate(2026, 3, 31)}});
    StockReportPrint print{statusLayout(CostingMode::AverageCost, StatusChoice::Quantities),
                           &status,
                           reportConnection(StockReport::Status, CostingMode::AverageCost),
                           QStringLiteral("ETAT"),
                           {{QStringLiteral("TITRE"), QStringLiteral("ETAT DES STOCKS")}}};
    const QString list = pdfOf(previewStockReport(dm, project, print, {}));
    for (const char* depot : {"Dépôt central", "Dépôt Alger"})
        EXPECT_TRUE(list.split(QChar('\n')).filter(ref).filter(QString::fromUtf8(depot)).size() == 1)
            << depot << "\n"
            << list.toStdString();

    // The card to a date of the article in depot 1.
    data::Dataset& card = dm.ds(QStringLiteral("FICHE_DE_STOCK"));
    card.close();
    card.setParam(QStringLiteral("D"), QDate(2026, 3, 31));
    card.setParam(QStringLiteral("ID"), article);
    card.setParam(QStringLiteral("ID_MAG"), 1);
    card.open();
    const QString sheet =
        pdfOf(previewStockReport(dm, project,
                                 stockCardPrint(dm, CardKind::ToDate, CostingMode::AverageCost, card,
                                                QStringLiteral("Ref. : ") + ref, {}),
                                 {}));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Dépôt : Dépôt central"))) << sheet.toStdString();
    card.close();
}

} // namespace vorta::stock::test
