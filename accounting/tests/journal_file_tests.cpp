// The journal files written from the test company's documents, read back and compared byte for byte
// with lines written out here by hand.
#include "accounting/journal_export.h"
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace vorta;
using namespace vorta::accounting;
using namespace vorta::test::literals;

namespace {

// The QVariant holds the Money itself, not a double or a text, so the amounts given to the row
// helpers go through no rounding here.
QVariant money(const Money& m)
{
    return QVariant::fromValue(m);
}

// Padding for the expected records, the field width less the text's length: a name of 12
// characters in a field of 128 takes spaces(116), one of 23 takes spaces(105).
QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}

// The company's documents of March 2026, one of each kind the journals read, with the accounts the
// accounting program expects beside them.
class JournalFiles : public ::testing::Test
{
protected:
    // The order matters: the parameters come before the connection, the transaction needs an open
    // connection, and writeAccounts() writes through that transaction. The company copy and the
    // output folder both carry the test's name, so the files one test leaves are not seen by
    // another.
    void SetUp() override
    {
        const test::CompanyCopies copies = test::freshTestCompany(test::currentTestName());
        database.setParams(test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        folder = QDir(test::tempRoot()).absoluteFilePath(test::currentTestName());
        QDir().mkpath(folder);
        writeAccounts();
    }

    void writeAccounts()
    {
        // Two columns differ by one letter. The purchase records expect 609000, the value of
        // CPTE_RMISE_ACHAT; a journal reading CPTE_REMISE_ACHAT would print "not this one" there
        // and fail the byte comparison.
        test::setRow(*tr, "PARAMETRES", "ID_PARAM", 1,
                     {{"CPTE_TVA_VENTE", "445710"},
                      {"CPTE_TIMBRE_VENTE", "445600"},
                      {"CPTE_REMISE", "709000"},
                      {"CPTE_TVA_ACHAT", "445660"},
                      {"CPTE_TIMBRE_ACHAT", "445610"},
                      {"CPTE_RMISE_ACHAT", "609000"},
                      {"CPTE_REMISE_ACHAT", "not this one"},
                      {"CPTE_AUTRES", "447000"},
                      {"CPTE_VIREMENT", "581000"}});
        test::setRow(*tr, "ARTICLES", "ID_ART", 1,
                     {{"CPTE_VENTE", "700100"}, {"CPTE_STOCK", "355000"}, {"CPTE_CONSOM", "600100"}});
        // Article 2 gets a sales account but no stock or consumption account. The consumption case
        // relies on this: it expects a record with both accounts blank and a message that counts
        // one empty account of each kind.
        test::setRow(*tr, "ARTICLES", "ID_ART", 2, {{"CPTE_VENTE", "706000"}});
        test::setRow(*tr, "ARTICLES", "ID_ART", 3,
                     {{"CPTE_VENTE", "700300"}, {"CPTE_STOCK", "310000"}, {"CPTE_CONSOM", "601000"}});
        test::setRow(*tr, "CLIENTS", "ID_CLIENT", 1, {{"CPTE", "411001"}});
        test::setRow(*tr, "CLIENTS", "ID_CLIENT", 2, {{"CPTE", "411002"}});
        // Settlements, expenses and transfers name these accounts by ID_CPTE, and the journals
        // print their CPTE: 7 comes out as 531000 and 8 as 512001.
        test::insertRow(*tr, "COMPTES_TRESORIE",
                        {{"ID_CPTE", 7}, {"CPTE", "531000"}, {"NOM_CPTE", "Caisse"}});
        test::insertRow(*tr, "COMPTES_TRESORIE", {{"ID_CPTE", 8}, {"CPTE", "512001"}, {"NOM_CPTE", "BNA"}});
    }

    // An exit document with one line per (article, amount excluding tax), each line costing half its
    // amount unless `cost` is given.
    void writeSale(int id, int kind, const char* number, const QDate& day, int customer,
                   const QVariant& depot, const QList<std::pair<int, Money>>& lines, const Money& vat,
                   const QVariant& stamp, const Money& total, const QVariant& payment = {},
                   std::optional<Money> cost = {})
    {
        // The discount is a zero and the other taxes are null; the stamp may be either. All of
        // them are expected as "0" in the sales records, so a null amount must not come out blank.
        test::insertRow(*tr, "ENTETE_SORTIES",
                        {{"ID_ENT_SORT", id},
                         {"NATURE_SORTIE", kind},
                         {"NUM_PIECE", number},
                         {"DATE_PIECE", day},
                         {"ID_CLIENT", customer},
                         {"ID_MAGAZIN", depot},
                         {"TOTAL_TVA", money(vat)},
                         {"TIMBRE", stamp},
                         {"REMISE", money(0_m)},
                         {"AUTRES_TAXES", QVariant()},
                         {"TOTAL_FACTURE", money(total)},
                         {"INFO_REGLEMENT", payment}});
        // Line keys are the document's key times ten plus a counter: 9001 gives 90010 and 90011.
        // An eleventh line would take the first key of document 9002, so a document here can have
        // ten lines at most.
        int n = 0;
        // A given cost goes whole to each line and is not shared among them. Without one, a line
        // of 1000 costs 500. The document's kind, customer, depot and date are repeated on the
        // line and must agree with the header.
        for (const auto& [article, ht] : lines)
            test::insertRow(*tr, "SORTIES",
                            {{"ID_SORTIE", id * 10 + n++},
                             {"ID_ENTETE", id},
                             {"NATURE_SORTIE", kind},
                             {"ID_ARTICLE", article},
                             {"ID_CLIENT", customer},
                             {"ID_MAGAZIN", depot},
                             {"DATE_PIECE", day},
                             {"QUANTITE", 1.0},
                             {"HT", money(ht)},
                             {"CONSOMATION", money(cost ? *cost : ht / 2)}});
    }

    // In the expected records kind 1 goes with a customer code and kind 0 with a supplier code,
    // and both parties are keys of CLIENTS. The date is fixed at 15 March, inside the default
    // period of run(). The state is decoded as UTF-8 because one of its values has an accent.
    void writeSettlement(int id, int number, int kind, int party, int account, const Money& amount,
                         const char* state, const QVariant& cheque)
    {
        test::insertRow(*tr, "REGL_TIERS",
                        {{"ID_REGL", id},
                         {"NUM_PIECE", number},
                         {"TYPE_REGT", kind},
                         {"DATE_REGT", QDate(2026, 3, 15)},
                         {"ID_TIER", party},
                         {"ID_CPTE", account},
                         {"MONTANT", money(amount)},
                         {"ETAT", QString::fromUtf8(state)},
                         {"NUM_CHEQUE", cheque}});
    }

    // Runs one export with a new exporter and leaves what it asked and wrote in `asked` and
    // `written`. The default period is the whole of March 2026, both ends given, and an empty
    // depot means all depots.
    JournalOutcome run(Journal journal, std::optional<qint64> depot = {}, QDate du = QDate(2026, 3, 1),
                       QDate au = QDate(2026, 3, 31))
    {
        JournalExport exporter(*tr, ui);
        JournalRequest request;
        request.journal = journal;
        request.du = du;
        request.au = au;
        request.depot = depot;
        request.companyCode = QString::fromLatin1(test::company::kCode);
        // Only the proposals are reset between runs. Messages in `ui` are not cleared here, so a
        // test that runs two exports must check them after the first run or expect those of both.
        asked.clear();
        // Only the folder of the accepted path counts: the name typed there is not the file's.
        const JournalOutcome outcome = exporter.run(request, [this](const QString& proposed) {
            asked << proposed;
            return folder + QStringLiteral("/typed by the user.txt");
        });
        // Read after the run and while the exporter still exists. The test compares it with the
        // proposed name in `folder`, never with the name the callback returned.
        written = exporter.writtenPath();
        return outcome;
    }

    // Returns the records without their line ends, and checks that each one ended in CR LF. A file
    // that cannot be opened gives an empty list, which the callers notice through the size or
    // content they expect.
    QList<QByteArray> lines(const QString& name)
    {
        // Opened without the text flag, so that no platform turns CR LF into LF before the check
        // of the line ends.
        QFile f(QDir(folder).absoluteFilePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        EXPECT_TRUE(all.endsWith("\r\n"));
        // Splitting at LF leaves an empty piece after the last line end: "a\r\nb\r\n" gives "a\r",
        // "b\r" and "". The last piece is dropped, and the loop then takes the CR off the others.
        QList<QByteArray> l = all.split('\n');
        l.removeLast();
        for (QByteArray& line : l) {
            EXPECT_TRUE(line.endsWith('\r'));
            line.chop(1);
        }
        return l;
    }

    // Declared before the transaction, and so destroyed after it: members go in reverse order, and
    // the transaction must end while its connection still exists.
    db::Database database;
    std::unique_ptr<db::Transaction> tr;
    ScriptedInteraction ui;
    // Read by both run() and lines() at the time of the call, so a test can redirect the export by
    // changing it after SetUp().
    QString folder;
    QStringList asked;
    QString written;
};

// One journal with all that its export must produce. `file` is at once the name proposed to the
// user and the name found on disk, `expected` holds the records in file order without line ends,
// and `message` is the only message allowed.
struct LineCase
{
    const char* label;
    Journal journal;
    QString file;
    std::optional<qint64> depot;
    QList<QByteArray> expected;
    QString message;
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class JournalLines : public JournalFiles, public ::testing::WithParamInterface<LineCase>
{
protected:
    // An invoice on two sales accounts (a cheque reference of eleven characters, no stamp duty), a
    // credit note of the other depot, a document without a depot and one of April; a customer payment
    // by cheque, a cancelled one and a supplier payment; a transfer and an expense.
    void writeMarch()
    {
        // The amounts agree with each other: 1000 + 500 excluding tax and 285 of VAT make 1785.
        // The two articles have different sales accounts, so this one document gives two sales
        // records. Its lines cost 500 and 250, which the consumption case adds up by account.
        writeSale(9001, 1, "00017", QDate(2026, 3, 14), 1, 1, {{1, 1000_m}, {2, 500_m}}, 285_m, QVariant(),
                  1785_m, QStringLiteral("CHQ 1234567"));
        // A credit note stores its amounts as a sale does; the journal writes them negative. Its line's
        // cost is the one the consumption journals' cases read.
        writeSale(9002, 5, "00003", QDate(2026, 3, 20), 2, 2, {{3, 1500_m}}, 135_m, money(0_m), 1635_m, {},
                  -750_m);
        // Without a depot: in no sales journal.
        writeSale(9003, 2, "00018", QDate(2026, 3, 21), 1, QVariant(), {{1, 700_m}}, 133_m, QVariant(),
                  833_m);
        // Outside the period.
        writeSale(9004, 1, "00019", QDate(2026, 4, 1), 1, 1, {{1, 900_m}}, 171_m, QVariant(), 1071_m);

        // The cheque number has ten characters and its field seven, so the record shows "0012345"
        // with the amount 178500 directly behind it.
        writeSettlement(9101, 12, 1, 1, 8, 1785_m, "Ok", QStringLiteral("0012345678"));
        // Dated and filled like the other two settlements; its state is what sets it apart, and
        // the expected file has no record for it.
        writeSettlement(9102, 13, 1, 2, 7, 400_m, "Annulé", QVariant());
        // The half dinar shows that the decimals survive the change to hundredths: 2500.5 is
        // written as 250050. With no cheque, the seven characters before the amount stay blank.
        writeSettlement(9103, 4, 0, 10, 7, 2500.5_m, "Ok", QVariant());

        // The record prints the ID_COMPTE_CREDIT account first, 512001, then the ID_COMPTE_DEBIT
        // account, 531000, then the transfer account 581000 of PARAMETRES. Exchanging the two keys
        // here would exchange the two columns.
        test::insertRow(*tr, "VIR_FONDS",
                        {{"ID_VIR", 9201},
                         {"NUM_VIR_FOND", 4},
                         {"DATE_OPER", QDate(2026, 3, 16)},
                         {"ID_COMPTE_CREDIT", 8},
                         {"ID_COMPTE_DEBIT", 7},
                         {"MONTANT", money(50000_m)}});
        writePurchases();
        // The charge account is text on the row itself, while the cash account is reached through
        // ID_CPTE. No third party is given, and the expected record ends in 140 blanks after the
        // 128 characters of the label.
        test::insertRow(*tr, "DEPENSES",
                        {{"ID_DEP", 9301},
                         {"NUM_DEP", 3},
                         {"DATE_DEP", QDate(2026, 3, 17)},
                         {"LIB_DEP", "Loyer mars"},
                         {"CPTE_CHARGE", "613000"},
                         {"ID_CPTE", 7},
                         {"MONTANT", money(30000_m)},
                         {"ETAT", "Ok"}});
    }

    // A service bill paid by transfer, a local purchase on two purchase accounts, and an invoice
    // attached to an import file.
    void writePurchases()
    {
        // Suppliers are rows of CLIENTS too. These accounts are also used outside the purchases:
        // the supplier settlement of writeMarch() prints 401001.
        test::setRow(*tr, "CLIENTS", "ID_CLIENT", 10, {{"CPTE", "401001"}});
        test::setRow(*tr, "CLIENTS", "ID_CLIENT", 11, {{"CPTE", "401002"}});
        // Adds the purchase account to articles that writeAccounts() has already filled. The other
        // columns must keep their values, since the stock entry records print 380100 beside the
        // 355000 written earlier.
        test::setRow(*tr, "ARTICLES", "ID_ART", 1, {{"CPTE_ACHAT", "380100"}});
        test::setRow(*tr, "ARTICLES", "ID_ART", 3, {{"CPTE_ACHAT", "380300"}});
        // This bill has no line in ENTREES: its account comes from CPTE_PRESTATION and its amount
        // from TOTAL_HT, 20000 + 3800 = 23800. Stamp, discount and other taxes are not set, and
        // the record shows "0" for each.
        test::insertRow(*tr, "ENTETE_ENTREES",
                        {{"ID_ENT_ENT", 9401},
                         {"NATURE_ENTREE", 5},
                         {"NUM_FACT", "F-2026-118"},
                         {"INFO_REGLEMENT", "VIR 0099887766"},
                         {"DATE_FACT", QDate(2026, 3, 18)},
                         {"ID_FOURN", 11},
                         {"ID_MAGAZIN", 1},
                         {"CPTE_PRESTATION", "615000"},
                         {"TOTAL_HT", money(20000_m)},
                         {"TOTAL_TVA", money(3800_m)},
                         {"NET_A_PAYER", money(23800_m)}});
        // The total matches the lines written below: 600 + 400, with 190 of VAT and 10 of stamp,
        // make 1200. No payment reference is set, so that field of the record is twelve blanks.
        test::insertRow(*tr, "ENTETE_ENTREES",
                        {{"ID_ENT_ENT", 9501},
                         {"NATURE_ENTREE", 2},
                         {"NUM_FACT", "A-77"},
                         {"DATE_FACT", QDate(2026, 3, 19)},
                         {"ID_FOURN", 10},
                         {"ID_MAGAZIN", 1},
                         {"DENOMINATION", "SARL Argiles des Bibans"},
                         {"TOTAL_TVA", money(190_m)},
                         {"TIMBRE", money(10_m)},
                         {"REMISE", money(0_m)},
                         {"AUTRES_TAXES", money(0_m)},
                         {"NET_A_PAYER", money(1200_m)}});
        // Keys follow the rule of writeSale(), ten times the document's key and up. The two
        // articles have different purchase accounts, so the purchase journal and the stock entry
        // journal each give two records.
        int line = 95010;
        for (const auto& [article, ht] : QList<std::pair<int, Money>>{{1, 600_m}, {3, 400_m}})
            test::insertRow(*tr, "ENTREES",
                            {{"ID_ENTREE", line++},
                             {"ID_ENTETE", 9501},
                             {"ID_FOUR", 10},
                             {"NATURE_ENTREE", 2},
                             {"DATE_ENTREE", QDate(2026, 3, 19)},
                             {"ID_ARTICLE", article},
                             {"ID_MAGAZIN", 1},
                             {"QUANTITE", 1.0},
                             {"HT", money(ht)}});
        // The record opens with ID_DD, 77, and not with the invoice's own key 9601. CPTE_DEBIT
        // supplies the account that a purchase takes from its articles.
        test::insertRow(*tr, "FACT_DD_JOINTE",
                        {{"ID_FACT", 9601},
                         {"ID_DD", 77},
                         {"NUM_FACT", "T-55"},
                         {"DATE_FACT", QDate(2026, 3, 22)},
                         {"ID_FOURN", 11},
                         {"MNT_HT", money(1000_m)},
                         {"TVA", money(190_m)},
                         {"TTC", money(1190_m)},
                         {"CPTE_DEBIT", "624100"}});
    }
};

// The end of both purchase records, from the VAT account on: five accounts of 12 characters, each
// followed by an amount of 18, then a code of 12 and a name of 128. That is 290 characters; with
// the 86 before them the record has 376.
const QByteArray kPurchaseAccounts =
    "445660      19000             445610      1000              609000      "
    "0                 447000      0                 401001      "
    "120000            F0001       SARL Argiles des Bibans" +
    spaces(105);

// Every case writes all the documents of March and exports one journal, so it also proves that the
// other kinds of document stay out of that file.
TEST_P(JournalLines, EachLineAsTheAccountingProgramReadsIt)
{
    const LineCase& c = GetParam();
    writeMarch();
    ASSERT_EQ(run(c.journal, c.depot), JournalOutcome::Written);
    // Comparing whole lists checks the count as well: the path is asked once, and a single message
    // is shown.
    EXPECT_EQ(asked, QStringList{c.file});
    EXPECT_EQ(written, QDir(folder).absoluteFilePath(c.file));
    EXPECT_EQ(ui.messages, QStringList{c.message});
    const QList<QByteArray> got = lines(c.file);
    // Must stop the test on a difference, because the loop runs over the records read and uses the
    // same index in `expected`.
    ASSERT_EQ(got.size(), c.expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // The length is counted without the line end. It is checked apart from the content because
        // a missing blank is hard to see in two long padded strings.
        EXPECT_EQ(got[i].size(), journalLayout(c.journal).recordLength);
        EXPECT_EQ(got[i], c.expected[i]);
    }
}

// The first 56 characters: key, number and payment reference of 12 each, date of 10, customer of
// 10. The date fills its field, so "14/03/20261" is the year 2026 followed by customer 1. The
// reference "CHQ 1234567" is cut to seven characters.
const QByteArray kInvoiceCommon = "9001        00017       CHQ 123     14/03/20261         ";
// The document's amounts are repeated in full on each of its records, not shared among them: both
// carry the VAT of 285 as 28500 and the total of 1785 as 178500.
const QByteArray kInvoiceAmounts = "445710      28500             445600      0                 709000      "
                                   "0                 447000      0                 411001      "
                                   "178500            C0001       SARL El Nour" +
                                   spaces(116);
// The stored 1500, 135 and 1635 come out as -150000, -13500 and -163500. Zero amounts stay "0",
// without a sign.
const QByteArray kCreditNote =
    "9002        00003       " + spaces(12) +
    "20/03/20262         700300      -150000           445710      -13500            "
    "445600      0                 709000      0                 447000      "
    "0                 411002      -163500           C0002       EURL Atlas" +
    spaces(118);

// In the consumption case the document without a depot counts: 500 from sale 9001 and 350 from
// 9003 make 85000 for March. The credit note's cost keeps its stored sign, -750 giving -75000.
// April's 450 is expected too, although the request ends on 31 March. Article 2, with no accounts,
// gives the blank record of 25000.
INSTANTIATE_TEST_SUITE_P(
    Journals, JournalLines,
    ::testing::Values(
        LineCase{"invoice on two accounts and credit note",
                 Journal::Sales,
                 "C01_2026_VTE.txt",
                 {},
                 {kInvoiceCommon + "700100      100000            " + kInvoiceAmounts,
                  kInvoiceCommon + "706000      50000             " + kInvoiceAmounts, kCreditNote},
                 QString::fromUtf8("Exportation des écritures de ventes avec succès")},
        LineCase{"the credit note's depot only",
                 Journal::Sales,
                 "C01_2026_VTE.txt",
                 2,
                 {kCreditNote},
                 QString::fromUtf8("Exportation des écritures de ventes avec succès")},
        LineCase{
            "supplier payment and customer payment, the cancelled receipt left out",
            Journal::Settlements,
            "C01_2026_REG.txt",
            {},
            {"4           15/03/2026F0001       401001      "
             "531000             250050            0SARL Argiles des Bibans" +
                 spaces(105),
             "12          15/03/2026C0001       411001      512001      0012345178500            1SARL El "
             "Nour" +
                 spaces(116)},
            QString::fromUtf8("Exportation des écritures de règlements clients et fournisseurs avec succès")},
        LineCase{"service bill, its amounts in hundredths like every other journal's",
                 Journal::Services,
                 "C01_2026_PRE.txt",
                 {},
                 {"9401        F-2026-118  VIR 009     18/03/202611        615000      2000000           "
                  "445660      380000            445610      0                 609000      0                 "
                  "447000      0                 401002      2380000           F0002       Cimenterie de Ain "
                  "Touta" +
                  spaces(105)},
                 QString::fromUtf8("Exportation des écritures de Prestations et services avec succès")},
        LineCase{"local purchase on two purchase accounts",
                 Journal::LocalPurchases,
                 "C01_2026_ACL.txt",
                 {},
                 {"9501        A-77        " + spaces(12) +
                      "19/03/202610        380100      60000             " + kPurchaseAccounts,
                  "9501        A-77        " + spaces(12) +
                      "19/03/202610        380300      40000             " + kPurchaseAccounts},
                 QString::fromUtf8("Exportation des écritures de ACHATS avec succès")},
        LineCase{"stock entries of the purchase",
                 Journal::StockEntries,
                 "C01_2026_ENS.txt",
                 {},
                 {"9501        A-77        19/03/2026380100      355000      60000             SARL Argiles "
                  "des Bibans" +
                      spaces(105),
                  "9501        A-77        19/03/2026380300      310000      40000             SARL Argiles "
                  "des Bibans" +
                      spaces(105)},
                 QString::fromUtf8("Exportation des écritures de l'entrée en stock avec succès")},
        LineCase{"invoice attached to an import file",
                 Journal::AttachedInvoices,
                 "C01_2026_FDD.txt",
                 {},
                 {"77          T-55        " + spaces(12) +
                  "22/03/202611        624100      100000            445660      19000             "
                  "445610      0                 609000      0                 447000      0                 "
                  "401002      119000            F0002       Cimenterie de Ain Touta" +
                  spaces(105)},
                 QString::fromUtf8("Exportation des écritures des factures jointes avec succès")},
        LineCase{"transfer from the cash to the bank",
                 Journal::FundTransfers,
                 "C01_2026_VIR.txt",
                 {},
                 {"4           16/03/2026512001      531000      581000             5000000           "},
                 QString::fromUtf8("Exportation des écritures de virements de fonds avec succès")},
        LineCase{"expense without a third party",
                 Journal::Expenses,
                 "C01_2026_DEP.txt",
                 {},
                 {"3           17/03/2026613000      531000             3000000           Loyer mars" +
                  spaces(118) + spaces(140)},
                 QString::fromUtf8("Exportation des écritures de dépenses avec succès")},
        LineCase{"consumption of March per month",
                 Journal::ConsumptionPerMonth,
                 "C01_2026_CNM.txt",
                 {},
                 {"3 " + spaces(24) + "25000       ", "3 310000      601000      -75000      ",
                  "3 355000      600100      85000       ", "4 355000      600100      45000       "},
                 QString::fromUtf8("Exportation des écritures de consomations avec succès") +
                     emptyAccountsText({{"CPTE_STOCK", 1}, {"CPTE_CONSOM", 1}})}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a case name, so "the credit
        // note's depot only" becomes "the_credit_note_s_depot_only". Two labels must not become
        // equal this way, as names have to be unique.
        QString name = QString::fromLatin1(info.param.label);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber())
                ch = QLatin1Char('_');
        return name.toStdString();
    });

// Each sale once: a delivery note and the invoice made from it are one sale (the note's), and a
// production sheet's consumption or an other exit is none.
TEST_F(JournalFiles, TheSalesJournalCountsEachSaleOnceAndNoConsumption)
{
    writeSale(9011, 2, "00031", QDate(2026, 3, 10), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    writeSale(9012, 1, "00032", QDate(2026, 3, 12), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    // The link is what makes the two documents one sale. It is set after both are written because
    // writeSale() does not fill these columns.
    test::setRow(*tr, "ENTETE_SORTIES", "ID_ENT_SORT", 9011, {{"FACTURE", 1}, {"ID_FACTURE", 9012}});
    writeSale(9013, 4, "00001", QDate(2026, 3, 13), -1, 1, {{3, 55000_m}}, 0_m, QVariant(), 0_m);
    // This exit has a real customer, a depot and a date in the period, so its kind is what must
    // keep it out of the journal.
    writeSale(9014, 10, "00001", QDate(2026, 3, 13), 1, 1, {{3, 700_m}}, 0_m, QVariant(), 0_m);
    ASSERT_EQ(run(Journal::Sales), JournalOutcome::Written);
    const QList<QByteArray> got = lines(QStringLiteral("C01_2026_VTE.txt"));
    // Stops here on any other count, since front() on an empty list is undefined.
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.front().startsWith("9011        00031       ")) << got.front().toStdString();
    // The amount starts at 68, after fields of 12, 12, 12, 10, 10 and 12 characters, and is 18
    // wide. It must be 1000 in hundredths, not the 2000 of note and invoice together.
    EXPECT_EQ(got.front().mid(68, 18), QByteArray("100000") + spaces(12));
}

// With no document in the period nothing is asked and no file is made, an earlier one kept as it was.
TEST_F(JournalFiles, AnEmptySourceWritesNoFile)
{
    // The very name the sales journal would use, so a run that opened its file too early would
    // destroy this content.
    const QString earlier = QDir(folder).absoluteFilePath(QStringLiteral("C01_2026_VTE.txt"));
    {
        // The inner block closes the file before the export runs, so the text is on disk by then.
        // It ends in CR LF because lines() checks for that.
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier journal\r\n");
    }
    EXPECT_EQ(run(Journal::Sales, {}, QDate(2026, 11, 1), QDate(2026, 11, 30)), JournalOutcome::Empty);
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8("Fichier à exporter vide")});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(lines(QStringLiteral("C01_2026_VTE.txt")), QList<QByteArray>{"earlier journal"});
    // A second empty journal, this time with no earlier file, to show that none is created. It
    // comes after the message check because its own message would be added to the list.
    EXPECT_EQ(run(Journal::FundTransfers), JournalOutcome::Empty);
    EXPECT_FALSE(QFile::exists(QDir(folder).absoluteFilePath(QStringLiteral("C01_2026_VIR.txt"))));
}

// A name the code page cannot hold stops the export with the document and the column named; the earlier
// file stays whole and nothing half written is left beside it.
TEST_F(JournalFiles, ANameOutsideTheCodePageStopsTheWholeFile)
{
    // The first sale can be written without trouble and the second cannot, so the refusal comes
    // when one good record already exists; that record must not reach the file either.
    writeSale(9001, 1, "00017", QDate(2026, 3, 14), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    writeSale(9002, 1, "00018", QDate(2026, 3, 15), 2, 1, {{1, 2000_m}}, 380_m, QVariant(), 2380_m);
    test::setRow(*tr, "CLIENTS", "ID_CLIENT", 2, {{"DENOMINATION", QString::fromUtf8("شركة الأطلس")}});
    const QString earlier = QDir(folder).absoluteFilePath(QStringLiteral("C01_2026_VTE.txt"));
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier journal\r\n");
    }
    EXPECT_EQ(run(Journal::Sales), JournalOutcome::Refused);
    EXPECT_EQ(
        ui.messages,
        QStringList{QString::fromUtf8(
            "Exportation impossible : la pièce « 00018 », colonne TIERS : le caractère « ش » ne peut pas "
            "s'écrire dans la page de codes Windows-1252 du fichier. Aucun fichier n'a été écrit.")});
    EXPECT_EQ(lines(QStringLiteral("C01_2026_VTE.txt")), QList<QByteArray>{"earlier journal"});
    // The listing must hold the earlier file alone; a partial file left under another name would
    // make it longer.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("C01_2026_VTE.txt")});
}

// The one-depot journal has the name of its all-depots twin and replaces it without a question.
TEST_F(JournalFiles, TheOneDepotJournalReplacesTheAllDepotsFile)
{
    writeSale(9001, 1, "00017", QDate(2026, 3, 14), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    // The second sale is in depot 2. The first run must give both records and the second run this
    // one only, which shows that the file is replaced and not extended.
    writeSale(9002, 1, "00018", QDate(2026, 3, 15), 2, 2, {{1, 2000_m}}, 380_m, QVariant(), 2380_m);
    ASSERT_EQ(run(Journal::Sales), JournalOutcome::Written);
    EXPECT_EQ(lines(QStringLiteral("C01_2026_VTE.txt")).size(), 2);
    ASSERT_EQ(run(Journal::Sales, 2), JournalOutcome::Written);
    const QList<QByteArray> depot = lines(QStringLiteral("C01_2026_VTE.txt"));
    ASSERT_EQ(depot.size(), 1);
    EXPECT_TRUE(depot.front().startsWith("9002        00018       "));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("C01_2026_VTE.txt")});
}

// A folder that cannot take the file ends the command with the reason and no success message.
TEST_F(JournalFiles, AFolderThatCannotTakeTheFileSaysWhy)
{
    writeSale(9001, 1, "00017", QDate(2026, 3, 14), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    // Changed after SetUp() has made the folder, so the path returned by the callback of run()
    // lies in a folder that does not exist. The export must not create it, as the last check
    // confirms.
    folder += QStringLiteral("/missing");
    EXPECT_EQ(run(Journal::Sales), JournalOutcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.front().contains(QStringLiteral("C01_2026_VTE.txt")))
        << ui.messages.front().toStdString();
    EXPECT_FALSE(QFile::exists(folder));
}

// Cancelling the save dialog writes nothing and says nothing.
TEST_F(JournalFiles, ACancelledSaveDialogEndsSilently)
{
    // A document is needed here: with an empty journal the outcome would be Empty and the path
    // would never be asked.
    writeSale(9001, 1, "00017", QDate(2026, 3, 14), 1, 1, {{1, 1000_m}}, 190_m, QVariant(), 1190_m);
    // The exporter is called directly because run() of the fixture always answers with a path. An
    // empty string is the answer that means the dialog was cancelled.
    JournalExport exporter(*tr, ui);
    JournalRequest request{Journal::Sales, QDate(2026, 3, 1), QDate(2026, 3, 31), {}, "C01"};
    EXPECT_EQ(exporter.run(request, [](const QString&) { return QString(); }), JournalOutcome::Cancelled);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

} // namespace
