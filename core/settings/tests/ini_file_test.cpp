/*
 * Tests IniFile against real files in a temporary folder. The fixture writes exact bytes and reads
 * them back, so encoding, line endings and untouched lines are compared and not only parsed
 * values. Most tests load a file, look up or edit entries, and where they save, compare the bytes
 * or load the result again. In the tables of cases, SCOPED_TRACE names the row that failed.
 */
#include "core/settings/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta {
namespace {

// GoogleTest makes a new fixture for each test, and the temporary folder goes with it, so no test
// sees another's files.
class IniFileTest : public ::testing::Test
{
protected:
    // Each call overwrites the same test.ini, so a file must be loaded before the next call. The
    // QFile closes on return, which flushes the bytes before the path is used.
    QString writeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase)
{
    // Net_Dir stands behind a semicolon and must read as absent. The second Local, with value 7,
    // shows that a lookup stays within its own section.
    const IniFile ini(
        writeFile("[Connection]\r\nLocal=1\r\n SERVEUR = srv/3051 \r\nFolder=\"C:\\Vorta data\"\r\n"
                  "; Net_Dir=commented\r\n[Autre]\r\nLocal=7\r\n"));
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Connection", "Local", "1"},
        {"CONNECTION", "local", "1"},
        {"connection", "Serveur", "srv/3051"},
        {" connection ", "serveur", "srv/3051"},
        {"Connection", "FOLDER", "C:\\Vorta data"},
        {"Connection", "Net_Dir", "<absent>"},
        {"autre", "LOCAL", "7"},
        {"Missing", "Local", "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("<absent>")),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(IniFileTest, IntegersAndBooleansAsDelphiReadsThem)
{
    struct Case
    {
        const char* value;
        int integer;
        bool boolean;
    };
    // The boolean default is true, so the one false comes from "0", the only row that parses to
    // zero. "99999999999" converts in 64 bits and fails the 32-bit range, and "$123456789" has
    // nine hex digits, one too many.
    const Case cases[] = {
        {"$FFFFFF", 0xFFFFFF, true},
        {"$ffffff", 0xFFFFFF, true},
        {"0x10", 16, true},
        {"-12", -12, true},
        {"+7", 7, true},
        {"0", 0, false},
        {"$FFFFFFFF", -1, true},
        {"2147483647", 2147483647, true},
        // Not integers: the default (-99 / the bool default true) comes back.
        {"", -99, true},
        {"abc", -99, true},
        {"12abc", -99, true},
        {"$", -99, true},
        {"true", -99, true},
        {"99999999999", -99, true},
        {"$123456789", -99, true},
        {"1.5", -99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The file spells "S" and "k", the lookups "s" and "K", so each row also tests the
        // comparison without case.
        const IniFile ini(writeFile(QByteArray("[S]\nk=") + c.value + "\n"));
        EXPECT_EQ(ini.readInteger(QStringLiteral("s"), QStringLiteral("K"), -99), c.integer);
        EXPECT_EQ(ini.readBool(QStringLiteral("s"), QStringLiteral("K"), true), c.boolean);
    }
}

TEST_F(IniFileTest, EmptyValueIsNotAbsent)
{
    const IniFile ini(writeFile("[S]\nEmpty=\n"));
    // The default "def" would show if an empty value were taken for a missing key. QString()
    // equals any empty text, so null and empty are not told apart here.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("def")), QString());
    EXPECT_TRUE(ini.hasKey(QStringLiteral("s"), QStringLiteral("empty")));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("s"), QStringLiteral("other")));
}

TEST_F(IniFileTest, MissingFileIsEmptyAndSaveCreatesItWithLf)
{
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    EXPECT_FALSE(ini.fileExisted());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Connection"), QStringLiteral("cOLOR"), 0xFFFFFF), 0xFFFFFF);
    ini.writeInteger(QStringLiteral("Connection"), QStringLiteral("Local"), 1);
    // The lower-case section name must find the header made by the line before, not add a second
    // one.
    ini.writeString(QStringLiteral("connection"), QStringLiteral("Folder"), QStringLiteral("/données"));
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "es" would become part of \xA9.
    EXPECT_EQ(readFile(path), QByteArray("[Connection]\nLocal=1\nFolder=/donn\xC3\xA9"
                                         "es\n"));
}

TEST_F(IniFileTest, WritesTouchOnlyTheirLinesAndKeepLineEndings)
{
    struct Case
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // In the first row Folder goes right after SERVEUR, before the blank line, so "; next" stays
    // above [Other]. That section loses its only key but keeps its header. In the other two rows
    // Serveur and Folder are added after A=1, which is then removed, and the blank line before
    // [Added] comes from writeString.
    const Case cases[] = {
        {"CRLF with comments",
         "; settings\r\n[Connection]\r\nLocal=0\r\nSERVEUR=old\r\n\r\n; next\r\n[Other]\r\nA=1\r\n",
         "; settings\r\n[Connection]\r\nLocal=0\r\nSERVEUR=new\r\nFolder=/data\r\n\r\n; "
         "next\r\n[Other]\r\n\r\n"
         "[Added]\r\nX=5\r\n"},
        {"LF without final newline", "[connection]\nLocal=0\nA=1",
         "[connection]\nLocal=0\nServeur=new\nFolder=/data\n\n[Added]\nX=5"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[Connection]\nA=1\n",
         "\xEF\xBB\xBF[Connection]\nServeur=new\nFolder=/data\n\n[Added]\nX=5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(c.before);
        IniFile ini(path);
        ini.writeString(QStringLiteral("CONNECTION"), QStringLiteral("Serveur"), QStringLiteral("new"));
        ini.writeString(QStringLiteral("Connection"), QStringLiteral("Folder"), QStringLiteral("/data"));
        // Only the first row has this key and only the other two have A in Connection, so each row
        // also deletes absent keys, which must change nothing.
        ini.deleteKey(QStringLiteral("other"), QStringLiteral("a"));
        ini.deleteKey(QStringLiteral("connection"), QStringLiteral("A"));
        ini.deleteKey(QStringLiteral("Missing"), QStringLiteral("A"));
        ini.writeInteger(QStringLiteral("Added"), QStringLiteral("X"), 5);
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(readFile(path), c.after);
        // Loading the saved file again shows that it still parses, also behind a byte order mark.
        const IniFile again(path);
        EXPECT_EQ(again.readString(QStringLiteral("Connection"), QStringLiteral("Serveur")),
                  QStringLiteral("new"));
    }
}

TEST_F(IniFileTest, FirstSpellingAndFirstOccurrenceWin)
{
    // "width" repeats a key and [GRID] repeats a section. Other stands under the second header, so
    // keys() must leave it out.
    const IniFile ini(writeFile("[Grid]\nWidth=10\nwidth=20\nName=a\n[GRID]\nOther=1\n[Next]\n"));
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("Grid"), QStringLiteral("Next")}));
    EXPECT_EQ(ini.keys(QStringLiteral("grid")),
              QStringList({QStringLiteral("Width"), QStringLiteral("Name")}));
    EXPECT_EQ(ini.readInteger(QStringLiteral("GRID"), QStringLiteral("WIDTH")), 10);
    EXPECT_TRUE(ini.keys(QStringLiteral("Missing")).isEmpty());
}

TEST_F(IniFileTest, LineBreaksInAValueCannotCreateKeys)
{
    const QString path = m_dir.filePath(QStringLiteral("inject.ini"));
    IniFile ini(path);
    // The value must end up as the single line "Name=x Local=1 [Evil]".
    ini.writeString(QStringLiteral("S"), QStringLiteral("Name"), QStringLiteral("x\r\nLocal=1\n[Evil]"));
    ASSERT_TRUE(ini.save());
    // The check needs a second load, since only parsing the saved text could turn a line break
    // into a new key or section.
    const IniFile again(path);
    EXPECT_FALSE(again.hasKey(QStringLiteral("S"), QStringLiteral("Local")));
    EXPECT_EQ(again.sections(), QStringList({QStringLiteral("S")}));
}

TEST_F(IniFileTest, AnsiFileKeepsItsAccentedLetters)
{
    // "Société" in the Windows code page, as an ini written on a French Windows machine holds it.
    const IniFile ini(writeFile("[PAIE]\nFolder=D:\\Soci\xE9t\xE9\n"));
    // Byte E9 followed by "t" is not valid UTF-8, so the constructor decodes the whole file as
    // Latin-1, where E9 is "é".
    EXPECT_EQ(ini.readString(QStringLiteral("paie"), QStringLiteral("folder")),
              QStringLiteral("D:\\Société"));
}

TEST_F(IniFileTest, SaveReportsAnUnwritableFolder)
{
    // Loading from a missing folder is no error. save() does not create parent folders, so opening
    // fails whatever rights the test runs with.
    IniFile ini(m_dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
    EXPECT_FALSE(ini.save());
    // Only the start is compared, because the rest holds the path and the system's own error text.
    EXPECT_TRUE(ini.errorString().startsWith(QStringLiteral("Impossible d'écrire le fichier")));
}

} // namespace
} // namespace vorta
