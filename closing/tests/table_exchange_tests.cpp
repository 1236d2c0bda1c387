/*
 * Exports a company's tables to a folder of SQL scripts, imports the folder into an empty company
 * and compares the two databases by table digests. The source company is built once and copied for
 * each use, and one shared export is copied again for the tests that spoil it. Those tests expect
 * the import to throw an error naming the trouble and to leave the target's digests unchanged.
 * Other tests go straight to the literal writer and the script reader, or measure the memory an
 * import takes. Connections are kept in short scopes so that each is closed before the file is
 * opened again for checking.
 */
#include "closing/table_exchange.h"

#include "core/testing/company_files.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "core/testing/test_company.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test;
using namespace vorta::test::literals;

namespace {

const QString kArabicName = QStringLiteral("مؤسسة النور للتجارة والتوزيع");
// If the export did not double the quote, the text would end there and the rest would read as a
// statement of its own.
const QString kHostileText = QStringLiteral("x'); DROP TABLE CLIENTS; --");
// Semicolons, line breaks and comment marks that belong to the text: a reader that split or
// stripped the script without following the quotes would damage it.
const QString kMemo = QStringLiteral("ligne 1 ; « été »\n-- pas un commentaire\n/* ni ceci */ l'œuvre");

// Ties a connection to a scope, so that it is closed even when an import throws out of the block.
struct Attached
{
    db::Database d;
    explicit Attached(const QString& path)
    {
        d.setParams(embeddedParams(path));
        d.connect();
    }
    ~Attached() { d.disconnect(); }
};

// The test company with rows a careless exchange would spoil: Arabic and accented texts, quotes and
// a statement inside a text, a memo on several lines, a timestamp, and documents moving stock (so
// that the running quantities the triggers keep have rows).
QString companyWithDocuments()
{
    // Callers take a fresh copy of this file and never open it directly, so what one test writes
    // cannot reach another.
    return buildOnce(QStringLiteral("exchange_company.fdb"), [](const QString& path) {
        // QFile::copy returns false when the target already exists, so a leftover file stops the
        // build here instead of being filled twice.
        if (!QFile::copy(testCompanyTemplate(), path))
            throw std::runtime_error("cannot copy the test company");
        Attached a(path);
        db::Transaction tr(a.d);
        QVariantMap arabic;
        arabic.insert(QStringLiteral("DENOMINATION_AR"), kArabicName);
        arabic.insert(QStringLiteral("ADRESSE1"), QStringLiteral("Rue de l'Indépendance, Sétif"));
        // The keys from 7001 up are relied on later: the tests look these rows up by key and
        // expect the generators to have passed them.
        addParty(tr, 7001, QStringLiteral("C7001"), kArabicName, 1, arabic);
        addParty(tr, 7002, QStringLiteral("C7002"), kHostileText, 1);
        insertRow(tr, QStringLiteral("PROFORMA"),
                  {{QStringLiteral("ID_PROF"), 7001},
                   {QStringLiteral("NUM_FACT"), 1},
                   {QStringLiteral("DATE_FACT"), QDate(2026, 2, 3)},
                   {QStringLiteral("ID_CLIENT"), 7001},
                   {QStringLiteral("TOTAL_HT"), QVariant::fromValue(1234.56_m)},
                   {QStringLiteral("OBS"), kMemo}});
        StockDocuments docs(tr);
        // Fractional quantities, here and in the sale below, so that decimals lost on the way
        // would change the stock sums.
        docs.purchase(QDate(2026, 2, 1), 12.5, 650.00_m);
        docs.sell(QDate(2026, 3, 1), 4.25);
        TransferLine transfer;
        transfer.number = QStringLiteral("00001");
        transfer.date = QDate(2026, 3, 2);
        transfer.quantity = 3;
        transfer.pamp = 600.00_m;
        docs.transfer(transfer);
        SalesHeader header;
        // The sales header generator is later expected to stand at 7100 or above because of this
        // key.
        header.id = 7100;
        header.depot = 1;
        header.number = QStringLiteral("00002");
        header.date = QDate(2026, 3, 5);
        // Carries milliseconds, so that a timestamp cut to whole seconds would not compare equal.
        header.moment = QDateTime(QDate(2026, 3, 5), QTime(9, 41, 7, 123));
        header.customer = 7001;
        header.total = 5000.00_m;
        writeSalesHeader(tr, header);
        tr.commit();
    });
}

// The test's name is part of the folder's, so two tests using the same label do not share files.
// Whatever an earlier run left is removed first, since a stale script would be imported with the
// rest.
QString folderFor(const QString& label)
{
    const QString folder = QDir(tempRoot()).filePath(label + QStringLiteral("_") + currentTestName());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// One export of the company, written once per program and copied for the tests that spoil it.
QString exportedCompany()
{
    // A static local is initialised on the first call only; later calls return the same path
    // without exporting again. Tests must therefore treat this folder as read-only and spoil a
    // copy taken with `copyOfExport`.
    static const QString folder = [] {
        const QString f = QDir(tempRoot()).filePath(QStringLiteral("exported_company"));
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        Attached a(freshCopy(companyWithDocuments(), QStringLiteral("exported")));
        closing::exportTables(a.d, f);
        return f;
    }();
    return folder;
}

QString copyOfExport(const QString& label)
{
    const QString folder = folderFor(label);
    for (const QFileInfo& file : QDir(exportedCompany()).entryInfoList(QDir::Files))
        QFile::copy(file.absoluteFilePath(), QDir(folder).filePath(file.fileName()));
    return folder;
}

// Turns each row into one text, its cells joined by a bar, with NULL written as a mark of its own
// so that it differs from an empty text. The rows are sorted because the queries give no order;
// duplicates stay, so two equal lists mean the same rows the same number of times.
QStringList rowsOf(const QString& path, const QString& sql)
{
    Attached a(path);
    db::Transaction tr(a.d);
    db::Query q(tr, sql);
    q.open();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// A step of 0 reads the generator without moving it, and RDB$DATABASE serves as a table of one
// row. The name goes into the SQL text because an identifier cannot be a parameter.
qint64 generatorIn(const QString& path, const char* generator)
{
    return valueIn(path,
                   QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(generator)))
        .toLongLong();
}

// Compares sums rather than rows, since the import may spread the same quantity over different
// rows. Groups that sum to zero are left out: one database may hold rows that cancel out where the
// other has none.
const QString kStockSums =
    QStringLiteral("SELECT ID_ARTICLE, ID_MAGAZIN, REF_ENTREE, SUM(QTE) FROM STOCK_CUMULS "
                   "GROUP BY 1, 2, 3 HAVING SUM(QTE) <> 0");
const QString kAuditRows = QStringLiteral("SELECT EVENT_TS, TABLE_NAME, OP, ROW_PK, CHANGES FROM AUDIT_LOG");

TEST(TableExchange, ExportThenImportIntoAnEmptyCompanyBringsEveryRowBack)
{
    const QString source = freshCopy(companyWithDocuments(), QStringLiteral("exchange_source"));
    const TableDigests before = tableDigests(source);
    const QString folder = folderFor(QStringLiteral("export"));
    {
        // The block closes the connection before the digests are taken again below.
        Attached a(source);
        const closing::ExchangeSummary s = closing::exportTables(a.d, folder);
        // The summary must count as many tables as the digests cover, so a table skipped by the
        // export is noticed even before the import.
        EXPECT_EQ(s.tables, int(before.size()));
    }
    EXPECT_EQ(tableDigests(source), before) << "the export changed the database it read";
    // Each table's script carries the table's name; a view gets none, as its rows come from other
    // tables.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("CLIENTS.sql"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("VIEW_MOUVEMENTS.sql"))));

    const QString target = freshCompanyCopy(QStringLiteral("exchange_target"));
    {
        Attached b(target);
        closing::importTables(b.d, folder);
    }
    const TableDigests after = tableDigests(target);
    for (const auto& [table, digest] : before) {
        SCOPED_TRACE(table.toStdString());
        // These tables are also filled by the database's own triggers during the import, so their
        // digests may differ. The stock and the audit trail are compared separately below.
        if (table == QLatin1String("AUDIT_LOG") || closing::derivedTables().contains(table))
            continue;
        // Stops here when the table is missing, because `at` would throw on the next line.
        ASSERT_TRUE(after.count(table));
        EXPECT_EQ(after.at(table).first, digest.first);
        EXPECT_EQ(after.at(table).second, digest.second);
    }
    // The running quantities are made again by the rows brought in: the same stock per pair.
    const QStringList stock = rowsOf(source, kStockSums);
    // Two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(stock.isEmpty());
    EXPECT_EQ(rowsOf(target, kStockSums), stock);
    // The audit trail is the exported company's: its rows, without those the import's own writes made.
    const QStringList oldAudit = rowsOf(source, kAuditRows);
    const QStringList newAudit = rowsOf(target, kAuditRows);
    // Names each missing row for a readable failure; the comparison after the loop then also rules
    // out extra and repeated rows.
    for (const QString& row : oldAudit)
        EXPECT_TRUE(newAudit.contains(row)) << row.toStdString();
    EXPECT_EQ(newAudit, oldAudit);

    EXPECT_EQ(valueIn(target, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 7001").toString(),
              kArabicName);
    EXPECT_EQ(valueIn(target, "SELECT DENOMINATION_AR FROM CLIENTS WHERE ID_CLIENT = 7001").toString(),
              kArabicName);
    EXPECT_EQ(valueIn(target, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 7002").toString(),
              kHostileText);
    EXPECT_EQ(valueIn(target, "SELECT OBS FROM PROFORMA WHERE ID_PROF = 7001").toString(), kMemo);
    // The next customer and the next sales line the program adds take free keys.
    EXPECT_GE(generatorIn(target, "CLIENTS_ID_CLIENT_GEN"), 7002);
    EXPECT_GE(generatorIn(target, "SORTIES_ID_SORTIE_GEN"),
              valueIn(target, "SELECT MAX(ID_SORTIE) FROM SORTIES").toLongLong());
    EXPECT_GE(generatorIn(target, "ENTETE_SORTIES_ID_ENT_SORT_GEN"), 7100);

    // The same folder again: every row is already there, so the whole import is refused, naming the
    // first statement, and nothing more is written.
    try {
        // The connection lives inside the try block, so it is closed by the time the digests are
        // read below.
        Attached b(target);
        closing::importTables(b.d, folder);
        ADD_FAILURE() << "a second import of the same rows went through";
    } catch (const closing::TableExchangeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(".sql, ligne 1"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Instruction : INSERT INTO")))
            << e.message().toStdString();
    }
    // The audit log is not exempted this time: a refused import must not leave a trace there
    // either.
    EXPECT_EQ(tableDigests(target), after);
}

// A folder spoiled in one file; the import must refuse it whole, naming what it refused.
struct HostileFolder
{
    const char* label;
    const char* file;   // the file spoiled
    const char* append; // text added at its end; nullptr: the file is removed
    const char* named;  // what the refusal names
};

// Each text is added after everything the export wrote, so the statements before it are good ones
// and the refusal has to cover them too. `named` must appear in the message: the statement itself,
// the table or column, or the place. In "bad_value" the literal is a well-formed text that is no
// date, so only the file and the word before the line number are expected.
const HostileFolder kHostileFolders[] = {
    {"drop", "CLIENTS.sql", "DROP TABLE ARTICLES;\n", "DROP TABLE ARTICLES"},
    {"update", "ARTICLES.sql", "UPDATE ARTICLES SET PRIX_VENTE = 0;\n", "UPDATE ARTICLES"},
    {"system_table", "VIR_FONDS.sql",
     "INSERT INTO RDB$ROLES (RDB$ROLE_NAME, RDB$OWNER_NAME) VALUES ('PIRATE', 'SYSDBA');\n",
     "RDB$ROLES n'est pas une table du programme"},
    {"quoted_system_table", "VIR_FONDS.sql", "INSERT INTO \"MON$ATTACHMENTS\" (\"MON$USER\") VALUES ('x');\n",
     "MON$ATTACHMENTS n'est pas une table du programme"},
    {"other_table", "CLIENTS.sql", "INSERT INTO ARTICLES (ID_ART, REF) VALUES (9001, 'X');\n",
     "écrit dans la table ARTICLES, pas dans CLIENTS"},
    {"second_statement", "VIR_FONDS.sql",
     "INSERT INTO VIR_FONDS (ID_VIR) VALUES (9001); DELETE FROM CLIENTS;\n", "DELETE FROM CLIENTS"},
    {"expression", "VIR_FONDS.sql",
     "INSERT INTO VIR_FONDS (ID_VIR, LIBELLE) VALUES (9001, (SELECT FIRST 1 DENOMINATION FROM CLIENTS));\n",
     "valeur attendue"},
    {"truncated", "VIR_FONDS.sql", "INSERT INTO VIR_FONDS (ID_VIR, LIBELLE) VALUES (9001, 'sans fin",
     "instruction incomplète"},
    {"unknown_column", "VIR_FONDS.sql", "INSERT INTO VIR_FONDS (ID_VIR, PIRATE) VALUES (9001, 1);\n",
     "pas de colonne PIRATE"},
    {"bad_value", "VIR_FONDS.sql",
     "INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER) VALUES (9001, 'pas une date');\n", "VIR_FONDS.sql, ligne"},
    {"missing_file", "CATALOGUE.sql", nullptr, "CATALOGUE.sql manque"},
};

// Carries the parameter only; each folder of the table runs as a test of its own.
class HostileImport : public ::testing::TestWithParam<HostileFolder>
{
};

TEST_P(HostileImport, IsRefusedWholeWithNothingWritten)
{
    const HostileFolder& c = GetParam();
    const QString folder = copyOfExport(QString::fromLatin1(c.label));
    const QString spoiled = QDir(folder).filePath(QString::fromLatin1(c.file));
    // A null `append` stands for the missing file, which is removed instead of extended.
    if (c.append) {
        // The file closes at the end of this block, which flushes the added text before the import
        // reads it.
        QFile f(spoiled);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(c.append);
    } else {
        ASSERT_TRUE(QFile::remove(spoiled));
    }
    const QString target = freshCompanyCopy(QStringLiteral("hostile"));
    const TableDigests before = tableDigests(target);
    // Firebird generators live outside transactions, so a rollback does not bring them back. The
    // digests would not show it, hence a check of its own.
    const qint64 clientsKey = generatorIn(target, "CLIENTS_ID_CLIENT_GEN");
    try {
        Attached b(target);
        closing::importTables(b.d, folder);
        // Records the failure without leaving the test, so the checks after the block still tell
        // what was written. An exception of another type is not caught and fails the test as well.
        ADD_FAILURE() << "the spoiled folder was imported";
    } catch (const closing::TableExchangeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Importation refusée, rien n'a été importé.")))
            << e.message().toStdString();
        // Decoded as UTF-8 because some of the expected texts hold accented letters.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.message().toStdString();
    }
    EXPECT_EQ(tableDigests(target), before);
    EXPECT_EQ(generatorIn(target, "CLIENTS_ID_CLIENT_GEN"), clientsKey);
    // Roles are kept in a system table, so the one the "system_table" case tries to add is looked
    // for directly.
    EXPECT_TRUE(
        valueIn(target, "SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'PIRATE'").toLongLong() == 0);
}

// The label becomes part of the test's name: it must be unique in the table and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(SpoiledFolders, HostileImport, ::testing::ValuesIn(kHostileFolders),
                         [](const auto& info) { return std::string(info.param.label); });

// Each value as the export writes it reads back as the same value through the import's reader.
TEST(TableExchange, LiteralsReadBackAsWritten)
{
    // Money is written with four decimals, so -1234.5 gives -1234.5000. Doubles get 17 significant
    // digits, enough to read back the very same double: 0.1 gives 0.10000000000000001. Bytes
    // become hexadecimal, so 00 FF and an apostrophe give 00FF27. An empty text stays a string and
    // does not turn into NULL.
    const struct
    {
        QVariant value;
        closing::SqlLiteral::Kind kind;
        QString text;
    } cases[] = {
        {QVariant(), closing::SqlLiteral::Null, {}},
        {QVariant::fromValue(-1234.5_m), closing::SqlLiteral::Number, QStringLiteral("-1234.5000")},
        {QVariant::fromValue(0.0001_m), closing::SqlLiteral::Number, QStringLiteral("0.0001")},
        {QVariant(qint64(-42)), closing::SqlLiteral::Number, QStringLiteral("-42")},
        {QVariant(0.1), closing::SqlLiteral::Number, QStringLiteral("0.10000000000000001")},
        {QVariant(1e-7), closing::SqlLiteral::Number, QStringLiteral("9.9999999999999995e-08")},
        {QVariant(QDate(2026, 1, 31)), closing::SqlLiteral::String, QStringLiteral("31.01.2026")},
        {QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))), closing::SqlLiteral::String,
         QStringLiteral("31.12.2026 23:59:59.999")},
        {QVariant(kHostileText), closing::SqlLiteral::String, kHostileText},
        {QVariant(kMemo), closing::SqlLiteral::String, kMemo},
        {QVariant(kArabicName), closing::SqlLiteral::String, kArabicName},
        {QVariant(QString()), closing::SqlLiteral::String, QString()},
        {QVariant(QByteArray("\x00\xff'", 3)), closing::SqlLiteral::Binary, QStringLiteral("00FF27")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // The literal is read inside a complete statement, because the reader takes scripts and
        // not single values.
        const QString statement =
            QStringLiteral("INSERT INTO \"T\" (\"A\") VALUES (%1);").arg(closing::sqlLiteral(c.value));
        const auto read = closing::parseInsertScript(statement, QStringLiteral("T.sql"));
        // The sizes are asserted before indexing: an access past the end would be undefined
        // instead of a plain failure.
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].values.size(), 1u);
        EXPECT_EQ(read[0].values[0].kind, c.kind);
        EXPECT_EQ(read[0].values[0].text, c.text);
    }
}

TEST(TableExchange, ReaderTakesCommentsQuotedNamesAndLinesOfOneStatement)
{
    const QString text = QStringLiteral("-- en-tête\n/* bloc\n de commentaire */\n"
                                        "insert into clients (id_client, \"DENOMINATION\")\n"
                                        "  values (1, 'a;b\n''c');\n\n"
                                        "INSERT INTO CLIENTS (ID_CLIENT) VALUES (+2.5e3);");
    const auto read = closing::parseInsertScript(text, QStringLiteral("CLIENTS.sql"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].table, QStringLiteral("CLIENTS"));
    // The unquoted names were written in lower case and come back in upper case, as Firebird folds
    // them.
    EXPECT_EQ(read[0].columns, (QStringList{QStringLiteral("ID_CLIENT"), QStringLiteral("DENOMINATION")}));
    EXPECT_EQ(read[0].line, 4);
    // The semicolon and the line break inside the quotes belong to the value, and the doubled
    // quote comes back as one.
    EXPECT_EQ(read[0].values[1].text, QStringLiteral("a;b\n'c"));
    EXPECT_EQ(read[1].line, 8);
    // A number keeps its text as written, sign and exponent included.
    EXPECT_EQ(read[1].values[0].text, QStringLiteral("+2.5e3"));
}

// A file cut or changed at its end, as a full disk or a stopped copy leaves it: the import refuses
// the folder whole rather than report a success with rows missing.
struct CutFile
{
    const char* label;
    std::function<QByteArray(const QByteArray&)> cut; // the file's new bytes from its exported ones
};

// Splitting leaves an empty piece after the final line break, which is dropped: "a\nb\n" gives two
// lines, not three. Empty input gives no line at all.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Puts a line break after every line, the last included, so a file ending in one comes back
// unchanged from `linesOf` and `joined`. The cuts below thus change nothing but the lines they
// remove.
QByteArray joined(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + '\n';
    return out;
}

// The cases keep the first line only, drop the last, take one out of the middle or leave nothing.
// With "a_row_removed" the last line is still intact, so finding it is not enough to accept the
// file.
const CutFile kCutFiles[] = {
    {"after_the_first_statement", [](const QByteArray& b) { return joined(linesOf(b).mid(0, 1)); }},
    {"end_line_lost", [](const QByteArray& b) { return joined(linesOf(b).mid(0, linesOf(b).size() - 1)); }},
    {"a_row_removed",
     [](const QByteArray& b) {
         QList<QByteArray> l = linesOf(b);
         l.removeAt(1);
         return joined(l);
     }},
    {"emptied", [](const QByteArray&) { return QByteArray(); }},
};

class CutImport : public ::testing::TestWithParam<CutFile>
{
};

TEST_P(CutImport, IsRefusedWholeSayingTheFileIsCut)
{
    const QString folder = copyOfExport(QString::fromLatin1(GetParam().label));
    const QString clients = QDir(folder).filePath(QStringLiteral("CLIENTS.sql"));
    QFile f(clients);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray exported = f.readAll();
    // Must be closed before it is opened again for writing: a QFile that is already open refuses
    // to open.
    f.close();
    // With three lines or more, the line at index 1 is neither the first nor the last, so
    // "a_row_removed" really takes one from the middle.
    ASSERT_GE(linesOf(exported).size(), 3);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(GetParam().cut(exported));
    // Closing flushes the shortened bytes, so the import reads the cut file and not a part still
    // in the buffer.
    f.close();
    const QString target = freshCompanyCopy(QStringLiteral("cut"));
    const TableDigests before = tableDigests(target);
    try {
        Attached b(target);
        closing::importTables(b.d, folder);
        ADD_FAILURE() << "the cut folder was imported";
    } catch (const closing::TableExchangeError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("CLIENTS.sql ne se termine pas comme une exportation")))
            << e.message().toStdString();
    }
    EXPECT_EQ(tableDigests(target), before);
}

INSTANTIATE_TEST_SUITE_P(TableExchange, CutImport, ::testing::ValuesIn(kCutFiles),
                         [](const auto& info) { return std::string(info.param.label); });

// Texts holding a NUL character (pasted from another program) come back whole, the characters after
// it included.
TEST(TableExchange, TextsWithANulCharacterComeBackWhole)
{
    // The NUL is added as a QChar, which keeps it inside the string's counted length; code that
    // went by a terminator would stop at "avant".
    const QString withNul = QStringLiteral("avant") + QChar(0) + QStringLiteral("après");
    const QString source = freshCopy(companyWithDocuments(), QStringLiteral("nul_source"));
    {
        Attached a(source);
        db::Transaction tr(a.d);
        addParty(tr, 7201, QStringLiteral("C7201"), withNul, 1);
        insertRow(tr, QStringLiteral("PROFORMA"),
                  {{QStringLiteral("ID_PROF"), 7201},
                   {QStringLiteral("NUM_FACT"), 2},
                   {QStringLiteral("DATE_FACT"), QDate(2026, 2, 3)},
                   {QStringLiteral("ID_CLIENT"), 7201},
                   {QStringLiteral("OBS"), withNul}});
        // Committed before the block ends, since the export below reads through another
        // connection.
        tr.commit();
    }
    // Makes sure the source itself holds the whole text; otherwise a loss while preparing the row
    // would be blamed on the exchange.
    ASSERT_EQ(valueIn(source, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 7201").toString(), withNul);
    const QString folder = folderFor(QStringLiteral("nul"));
    {
        Attached a(source);
        closing::exportTables(a.d, folder);
    }
    const QString target = freshCompanyCopy(QStringLiteral("nul_target"));
    {
        Attached b(target);
        closing::importTables(b.d, folder);
    }
    EXPECT_EQ(valueIn(target, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 7201").toString(), withNul);
    EXPECT_EQ(valueIn(target, "SELECT OBS FROM PROFORMA WHERE ID_PROF = 7201").toString(), withNul);
}

// The memory the import takes while it reads a file does not grow with the file: a file of 64 Mo
// (an export whose rows are padded with comments) is read holding less than half of it, the engine's
// own caches included.
TEST(TableExchange, AFileIsReadWithoutHoldingItWhole)
{
    // Opened first, so that the test is skipped before any work where this Linux file is missing
    // or cannot be written.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the peak memory of the process cannot be reset here";
    // Finds the line of the process status starting with `field` and returns its number: "VmRSS:
    // 1234 kB" gives 1234. Returns -1 when no line matches.
    const auto kilobytes = [](const char* field) {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
        return qint64(-1);
    };
    const QString folder = copyOfExport(QStringLiteral("padded"));
    const QString file = QDir(folder).filePath(QStringLiteral("VIR_FONDS.sql"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray exported = f.readAll();
    f.close();
    const qint64 size = qint64(64) << 20;
    {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One comment line of 3 + 1021 + 1 = 1025 bytes. Made of many short lines, the padding can
        // be skipped piece by piece.
        const QByteArray padding = "-- " + QByteArray(1021, 'x') + "\n";
        for (qint64 written = 0; written < size; written += padding.size())
            f.write(padding);
        // The exported content goes after the padding, so the file still ends as an export does;
        // otherwise it would be refused as cut.
        f.write(exported);
        f.close();
    }
    const QString target = freshCompanyCopy(QStringLiteral("padded"));
    // Connected before the measurement, so that the memory taken by opening the database is not
    // charged to the import.
    Attached b(target);
    // Writing 5 resets the peak resident size to the current one. Without it, VmHWM could still
    // show a higher peak from earlier in the process.
    clearRefs.write("5");
    // The write may sit in QFile's buffer until the close, so the reset has to be finished before
    // `before` is read.
    clearRefs.close();
    const qint64 before = kilobytes("VmRSS:");
    closing::importTables(b.d, folder);
    const qint64 peak = kilobytes("VmHWM:");
    // Catches a status field that could not be found, for which the reader gives -1.
    ASSERT_GT(before, 0);
    // The figures are in kilobytes, hence the factor of 1024. The limit is half of 67,108,864
    // bytes, that is 32 Mo.
    EXPECT_LT((peak - before) * 1024, size / 2) << "the import held " << (peak - before) / 1024 << " Mo";
}

} // namespace
