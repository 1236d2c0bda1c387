// Import files on the test company: the landed cost of each line as the charges are spread while the
// lines are typed (and by "Répartir les frais d'approches"), read back from the database once the file
// is saved; the file's numbering, the lot references and "Annuler".
#include "core/money/format.h"
#include "documents/archive/archive_pages.h"
#include "documents/document_list.h"
#include "purchases/attached_invoices.h"
#include "purchases/import_file.h"
#include "purchases/tests/purchases_fixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <optional>

namespace vorta::purchases::test {

namespace {

struct ImportLineInput
{
    double quantity;
    const char* price;              // P_U $; empty: the amount is typed instead
    const char* dutyRate = nullptr; // TAUX DD typed after the price
    const char* cbm = nullptr;      // the line's volume
    const char* amount = nullptr;   // MNT $ typed (the unit price follows)
};

struct ImportLineExpected
{
    const char* unitCost; // COUT_ACHAT
    const char* gap;      // ECART
    const char* column;   // one more column and its value
    const char* value;
};

struct ImportCostingCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> header; // in the order typed (the rate first)
    std::vector<ImportLineInput> lines;
    bool spreadAfter; // "Répartir les frais d'approches" once the lines are typed
    std::vector<ImportLineExpected> expected;
    const char* said; // a message the typing shows; empty: none expected
};

} // namespace

class ImportFileTest : public PurchasesTest
{
protected:
    std::unique_ptr<documents::DocumentList> importList()
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kImportNature);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, importEntrySchema().periodText);
        h.open();
        return std::make_unique<documents::DocumentList>(*dm, ui, clock, importEntrySchema(), kImportNature,
                                                         documents::ListUser{7, false});
    }
    // The header of a new file as the list starts it, then the values typed.
    void importHeader(const std::vector<std::pair<const char*, const char*>>& values)
    {
        header({{"ID_FOURN", 10},
                {"ID_TYPE_AUTRES_ENTREES", 1},
                {"NUM_D10", "D10-1"},
                {"DATE_D10", QDate(2026, 3, 10)},
                {"DATE_DOS", QDate(2026, 3, 10)}});
        data::Dataset& h = dm->ENTET_ENTREES();
        for (const auto& [column, typed] : values) {
            if (QLatin1String(column) == QLatin1String("TAUX_CHANGE") ||
                QLatin1String(column) == QLatin1String("ID_TYPE_AUTRES_ENTREES"))
                h.field(column).setValue(QString::fromLatin1(typed).toDouble());
            else
                h.field(column).set(m(typed));
        }
    }
    // One line typed as the grid does it: article, quantity (left), price (left: the shares), then the
    // duty rate and "CHARGES" left.
    void importLine(ImportFileEntry& e, int article, const ImportLineInput& in, bool last)
    {
        data::Dataset& s = dm->ENTREES();
        if (!s.isEditing())
            s.append();
        s.field("ID_ARTICLE").setValue(article);
        s.field("QUANTITE").setValue(in.quantity);
        if (in.cbm)
            s.field("CBM").set(m(in.cbm));
        if (!e.priceOrQuantityLeft(true))
            ASSERT_EQ(in.quantity, 0);
        if (in.amount)
            s.field("MNT_DEVISE").set(m(in.amount));
        else
            s.field("P_U_DEVISE_N").setValue(QString::fromLatin1(in.price).toDouble());
        e.priceOrQuantityLeft(false);
        if (in.dutyRate)
            s.field("TAUX_DD").set(m(in.dutyRate));
        if (!e.chargesLeft() && last)
            s.cancel(); // the line the grid appended for more
    }
    QString committedText(const QString& sql) { return committed(sql).toString(); }
};

TEST_F(ImportFileTest, EachLineGetsItsLandedCostFromTheSpreadCharges)
{
    const ImportCostingCase cases[] = {
        {"two lines, the last taking the remainders",
         {{"TAUX_CHANGE", "150"},
          {"MONTANT_DEVISE", "1000"},
          {"FRET", "100"},
          {"FRET_DA", "3000"},
          {"TOTAL_DD_HT", "20000"},
          {"TOTAL_TRANSITE_HT", "5000"},
          {"TOTAL_TRANSPORT_HT", "3000"},
          {"TOTAL_AUTRES_HT", "1000"}},
         {{10, "60"}, {20, "20"}},
         false,
         {{"11820.00", "0.00", "COUT_DINARS", "100800.00"}, {"3940.00", "0.00", "COUT_DINARS", "67200.00"}},
         nullptr},
        {"three equal lines sharing duties of 100",
         {{"TAUX_CHANGE", "1"}, {"MONTANT_DEVISE", "300"}, {"TOTAL_DD_HT", "100"}},
         {{1, "100"}, {1, "100"}, {1, "100"}},
         false,
         {{"133.33", "0.00", "DD", "33.33"},
          {"133.33", "0.00", "DD", "33.33"},
          {"133.34", "0.00", "DD", "33.34"}},
         nullptr},
        {"freight by volume",
         {{"TAUX_CHANGE", "2"}, {"MONTANT_DEVISE", "200"}, {"FRET", "30"}, {"CBM", "3"}},
         {{1, "150", nullptr, "1"}, {1, "50", nullptr, "2"}},
         false,
         {{"320.00", "0.00", "FRET", "10.00"}, {"140.00", "0.00", "FRET", "20.00"}},
         nullptr},
        {"a line with a duty rate, the other sharing the duties",
         {{"TAUX_CHANGE", "1"}, {"MONTANT_DEVISE", "200"}, {"TOTAL_DD_HT", "50"}},
         {{1, "100", "10"}, {1, "100"}},
         false,
         {{"110.00", "0.00", "DD", "10.00"}, {"140.00", "0.00", "DD", "40.00"}},
         nullptr},
        {"lines exceeding the invoice, spread again",
         {{"TAUX_CHANGE", "1"}, {"MONTANT_DEVISE", "100"}, {"TOTAL_TRANSITE_HT", "100"}},
         {{1, "60"}, {1, "60"}, {1, "60"}},
         true,
         {{"120.00", "0.00", "TRANSITE", "60.00"},
          {"120.00", "0.00", "TRANSITE", "60.00"},
          {"40.00", "0.00", "TRANSITE", "-20.00"}},
         "Total lignes D10 = 180.00\rest superieur au montant D10 = 100.00"},
        {"a unit cost rounded to cents leaves a gap",
         {{"TAUX_CHANGE", "1"}, {"MONTANT_DEVISE", "30"}, {"TOTAL_DD_HT", "10"}},
         {{3, "10"}},
         false,
         {{"13.33", "-0.01", "VALEUR_DA", "40.00"}},
         nullptr},
        {"a quantity of zero",
         {{"TAUX_CHANGE", "2"}, {"MONTANT_DEVISE", "100"}, {"FRET_DA", "50"}},
         {{0, "50"}},
         false,
         {{"0.00", "0.00", "VALEUR_STOCK", "0.00"}},
         "Quantité doit avoir une valeur"},
    };
    int file = 0;
    for (const ImportCostingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        auto imports = importList();
        bool saved = false;
        imports->add([&] {
            ImportFileEntry e(*dm, ui, clock, true);
            importHeader(c.header);
            e.gridEnter();
            for (std::size_t i = 0; i < c.lines.size(); ++i)
                importLine(e, i % 2 ? 3 : 1, c.lines[i], i + 1 == c.lines.size());
            e.gridExit();
            if (c.spreadAfter)
                e.spreadCharges();
            saved = e.save();
        });
        ASSERT_TRUE(saved) << ui.messages.join(" | ").toStdString();
        ++file;
        const QString where =
            QStringLiteral(" FROM ENTREES s JOIN ENTETE_ENTREES h ON h.ID_ENT_ENT = s.ID_ENTETE "
                           "WHERE h.NATURE_ENTREE = 1 AND h.NUM_DOS = '%1' ORDER BY s.ID_ENTREE")
                .arg(file);
        auto column = [&](const char* name) {
            return committedText(
                QStringLiteral("SELECT LIST(CAST(s.%1 AS VARCHAR(30)), ' ') FROM (SELECT s.*")
                    .arg(QLatin1String(name)) +
                where + QStringLiteral(") s"));
        };
        QStringList costs, gaps, extra;
        for (const ImportLineExpected& x : c.expected) {
            costs << QLatin1String(x.unitCost);
            gaps << QLatin1String(x.gap);
            extra << QString::fromLatin1(x.value);
        }
        EXPECT_EQ(column("COUT_ACHAT").toStdString(), costs.join(' ').toStdString());
        EXPECT_EQ(column("ECART").toStdString(), gaps.join(' ').toStdString());
        EXPECT_EQ(column(c.expected.front().column).toStdString(), extra.join(' ').toStdString());
        if (c.said)
            EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(c.said)))
                << ui.messages.join(" | ").toStdString();
        else
            EXPECT_TRUE(ui.messages.filter("Total lignes").isEmpty());
    }
    // The worked file's header: converted values and the landed total, the sum of the lines' values.
    for (const auto& [column, expected] :
         std::vector<std::pair<const char*, const char*>>{{"CV_DINARS", "165000.00"},
                                                          {"CV_D10", "168000.00"},
                                                          {"TOTAL_D10_DA", "197000.00"},
                                                          {"VALEUR_STOCK", "197000.00"},
                                                          {"ECART", "0.00"},
                                                          {"LOCKED", "1"}})
        EXPECT_EQ(committedText(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM ENTETE_ENTREES "
                                               "WHERE NATURE_ENTREE = 1 AND NUM_DOS = '1'")
                                    .arg(QLatin1String(column)))
                      .toStdString(),
                  expected)
            << column;
}

// "Mettre à jour les totaux" answered Yes replaces the totals of the kinds the attached invoices
// carry; a total typed on the file for a kind no invoice carries stays as typed.
TEST_F(ImportFileTest, AttachedInvoicesReplaceOnlyTheTotalsTheyCarry)
{
    auto imports = importList();
    imports->add([&] {
        ImportFileEntry e(*dm, ui, clock, true);
        importHeader({{"TAUX_CHANGE", "1"},
                      {"MONTANT_DEVISE", "1000"},
                      {"TOTAL_DD_HT", "20000"},
                      {"TOTAL_DD_TVA", "3800"},
                      {"TOTAL_DD_TTC", "23800"},
                      {"TOTAL_TRANSITE_HT", "700"}});
        AttachedInvoices invoices(*dm, ui);
        invoices.open();
        ASSERT_TRUE(invoices.add());
        data::Dataset& f = invoices.invoices();
        f.field("NUM_FACT").setValue(QStringLiteral("TR-1"));
        f.field("ID_FOURN").setValue(11);
        f.field("MNT_HT").set(m("1000"));
        f.field("TVA").set(m("190"));
        f.field("TIMBRE").set(m("10"));
        f.field("TYPE_FACT").setValue(QStringLiteral("TRANSIT"));
        invoices.post();
        ui.confirmAnswers << true;
        invoices.closing();
        invoices.close();
        const data::Dataset& h = dm->ENTET_ENTREES();
        for (const auto& [column, expected] :
             std::vector<std::pair<const char*, const char*>>{{"TOTAL_DD_HT", "20000.00"},
                                                              {"TOTAL_DD_TVA", "3800.00"},
                                                              {"TOTAL_DD_TTC", "23800.00"},
                                                              {"TOTAL_TRANSITE_HT", "1000.00"},
                                                              {"TOTAL_TRANSITE_TVA", "190.00"},
                                                              {"TOTAL_TRANSITE_TTC", "1200.00"}})
            EXPECT_EQ(formatNumber(h.field(column).asMoney(), "0.00").toStdString(), expected) << column;
        e.cancel();
    });
}

// The D10 date proposes the month and year the file's VAT is deducted in, each when empty: a month the
// user chose stays, and a file saved with the month emptied takes it from its D10 date.
TEST_F(ImportFileTest, TheD10DateProposesTheRecoveryMonth)
{
    auto imports = importList();
    bool saved = false;
    imports->add([&] {
        ImportFileEntry e(*dm, ui, clock, true);
        importHeader({{"TAUX_CHANGE", "1"}, {"MONTANT_DEVISE", "1000"}});
        data::Dataset& h = dm->ENTET_ENTREES();
        auto recovery = [&] {
            return h.field("MOIS").asString() + QLatin1Char('/') + h.field("ANNEE").asString();
        };
        EXPECT_TRUE(e.d10DateExit().ok);
        EXPECT_EQ(recovery(), "3/2026");
        h.field("MOIS").setValue(4);
        h.field("DATE_D10").setValue(QDate(2026, 5, 2));
        EXPECT_TRUE(e.d10DateExit().ok);
        EXPECT_EQ(recovery(), "4/2026");
        h.field("MOIS").setValue(QVariant());
        e.gridEnter();
        importLine(e, 1, {10, "100"}, true);
        e.gridExit();
        saved = e.save();
    });
    ASSERT_TRUE(saved) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedText("SELECT MOIS || '/' || ANNEE FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1"),
              "5/2026");
}

// The warning of lines exceeding the invoice writes both amounts with a space between thousands and
// two decimals.
TEST(ImportFileTexts, TheLinesExceedingTheInvoiceAreSaidWithBothAmounts)
{
    EXPECT_EQ(linesExceedInvoiceText(m("1234567.5"), m("1000000")).toStdString(),
              "Total lignes D10 = 1 234 567.50\rest superieur au montant D10 = 1 000 000.00");
}

// A file being changed, an invoice attached to it and a page of that invoice filed, then "Annuler":
// filing the page commits nothing of the file, so the header, its lines' duties and landed costs and
// the attached invoice all go back, while the filed page stays.
TEST_F(ImportFileTest, FilingAnAttachedInvoicesPageLeavesTheFilesChangesToItsAnnuler)
{
    auto imports = importList();
    bool saved = false;
    imports->add([&] {
        ImportFileEntry e(*dm, ui, clock, true);
        importHeader({{"TAUX_CHANGE", "100"}, {"MONTANT_DEVISE", "1000"}});
        e.gridEnter();
        importLine(e, 1, {10, "100"}, true);
        e.gridExit();
        saved = e.save();
    });
    ASSERT_TRUE(saved) << ui.messages.join(" | ").toStdString();
    const QString lineSql = QStringLiteral(
        "SELECT CAST(s.DD AS VARCHAR(30)) || ' ' || CAST(s.COUT_ACHAT AS VARCHAR(30)) FROM ENTREES s "
        "JOIN ENTETE_ENTREES h ON h.ID_ENT_ENT = s.ID_ENTETE WHERE h.NATURE_ENTREE = 1");
    const QString headerSql =
        QStringLiteral("SELECT CAST(TOTAL_DD_HT AS VARCHAR(30)) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 1");
    const QString lineBefore = committedText(lineSql), headerBefore = committedText(headerSql);
    db::executeSql(dm->TR_VORTA, "UPDATE ENTETE_ENTREES SET LOCKED = 0 WHERE NATURE_ENTREE = 1");
    dm->TR_VORTA.commitRetaining();
    dm->ENTET_ENTREES().refresh();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qint64 page = 0;
    const bool opened = imports->modify([&] {
        ImportFileEntry e(*dm, ui, clock, false);
        dm->ENTET_ENTREES().field("TOTAL_DD_HT").set(m("5000"));
        e.spreadCharges();
        ASSERT_NE(value(lineSql).toString(), lineBefore) << "the line took its share of the duties";
        data::Dataset& invoices = dm->ds("FACT_DD_JOINT");
        invoices.close();
        invoices.open();
        invoices.append();
        invoices.field("NUM_FACT").setValue("DD-7");
        invoices.field("TYPE_FACT").setValue("D.D.");
        invoices.field("MNT_HT").set(m("5000"));
        invoices.post();
        archive::ArchivePages pages(dm->ds("ARCHIVES"), {folder.path(), "C01", "2026"});
        pages.open(archive::kAttachedInvoices, invoices.field("ID_FACT").value());
        QImage scanned(40, 30, QImage::Format_RGB32);
        scanned.fill(Qt::gray);
        page = pages.file(scanned);
        EXPECT_EQ(committedText(lineSql), lineBefore) << "filing the page commits nothing of the file";
        EXPECT_EQ(committed("SELECT COUNT(*) FROM FACT_DD_JOINTE").toInt(), 0);
        invoices.close();
        e.cancel();
    });
    ASSERT_TRUE(opened) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedText(headerSql), headerBefore) << "the header went back";
    EXPECT_EQ(committedText(lineSql), lineBefore) << "and so did its lines' duties and landed costs";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM FACT_DD_JOINTE").toInt(), 0) << "and the attached invoice";
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM ARCHIVES WHERE ID_ARCHIVE = %1").arg(page)).toInt(), 1)
        << "the filed page stays";
}

} // namespace vorta::purchases::test
