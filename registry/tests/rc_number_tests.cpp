/*
 * Checks with gtest how a register number is parsed, written back and completed with a wilaya
 * code, and how free text resolves to that code. Parsing yields five text parts, which the normal
 * and search forms rebuild. The block order must be the same for reading and writing, so it
 * travels with each call. Completion takes its missing block from the alias table, which starts
 * with built-in rows and can be extended from a file.
 */
#include "registry/rc_number.h"
#include "registry/wilaya_aliases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta::registry;

namespace {
// Order of the two blocks after the serial. Read with W, "/36-01" gives x=36 and y=01; read with S
// it gives x=01 and y=36.
constexpr auto W = PairFirstBlock::Wilaya;
constexpr auto S = PairFirstBlock::Secondaire;
} // namespace

TEST(RegisterNumber, PartsNormalAndSearchForms)
{
    // x holds the wilaya block and y the secondary number, whichever was written first. A lone
    // block after a dash goes to y, while a lone packed one goes to x even under S, so
    // "08A184266036" has x=36 and prints as "/00-36" there. With both at 00 the two forms are the
    // bare root. With only y set, the normal form shortens to "-01" while the search form keeps
    // the full "/00-01".
    struct Case
    {
        const char* input;
        PairFirstBlock order;
        const char* parts; // WW L N X Y
        const char* normal;
        const char* search;
    } cases[] = {
        {"08A1842660", W, "08 A 1842660 00 00", "08A1842660", "08A1842660"},
        {"08A1842660-01", W, "08 A 1842660 00 01", "08A1842660-01", "08A1842660/00-01"},
        {"08A1842660/36-01", W, "08 A 1842660 36 01", "08A1842660/36-01", "08A1842660/36-01"},
        {"1842660 A 08", W, "08 A 1842660 00 00", "08A1842660", "08A1842660"},
        {"A08 1842660", W, "08 A 1842660 00 00", "08A1842660", "08A1842660"},
        {"08 a 1842660 - 01", W, "08 A 1842660 00 01", "08A1842660-01", "08A1842660/00-01"},
        {"08A184266036", W, "08 A 1842660 36 00", "08A1842660/36-00", "08A1842660/36-00"},
        {"08A18426603601", W, "08 A 1842660 36 01", "08A1842660/36-01", "08A1842660/36-01"},
        {"08A1842660-01/36", W, "08 A 1842660 01 36", "08A1842660/01-36", "08A1842660/01-36"},
        {"36/01-1842660A08", W, "08 A 1842660 36 01", "08A1842660/36-01", "08A1842660/36-01"},
        {"08-B-123456", W, "08 B 0123456 00 00", "08B0123456", "08B0123456"},
        {"16B0012345 01", W, "16 B 0012345 01 00", "16B0012345/01-00", "16B0012345/01-00"},
        {"16 B 12345 03 02 01", W, "16 B 1234503 02 01", "16B1234503/02-01", "16B1234503/02-01"},
        {"RC 08 A 1842660", W, "08 C 1842660 00 00", "08C1842660", "08C1842660"},
        {"  d 16 0012345 ", W, "16 D 0012345 00 00", "16D0012345", "16D0012345"},
        {"08A184266036", S, "08 A 1842660 36 00", "08A1842660/00-36", "08A1842660/00-36"},
        {"08A1842660/36-01", S, "08 A 1842660 01 36", "08A1842660/36-01", "08A1842660/36-01"},
        {"08A1842660/36-00", S, "08 A 1842660 00 36", "08A1842660-36", "08A1842660/36-00"},
        {"08A18426603600", S, "08 A 1842660 00 36", "08A1842660-36", "08A1842660/36-00"},
        {"08A1842660/36-00", W, "08 A 1842660 36 00", "08A1842660/36-00", "08A1842660/36-00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto p = parseRcNumber(QString::fromUtf8(c.input), c.order);
        // Stops the whole test on an empty result, because the lines below dereference it.
        ASSERT_TRUE(p);
        EXPECT_EQ(QStringList({p->ww, p->letter, p->serial, p->x, p->y}).join(' '),
                  QString::fromUtf8(c.parts));
        EXPECT_EQ(rcNormalForm(*p, c.order), QString::fromUtf8(c.normal));
        EXPECT_EQ(rcSearchForm(*p, c.order), QString::fromUtf8(c.search));
        EXPECT_EQ(tryNormalizeRc(QString::fromUtf8(c.input), c.order), QString::fromUtf8(c.normal));
    }
    // Each of these lacks a two-digit wilaya, a letter from A to D or a serial, and both entry
    // points answer with an empty optional instead of throwing.
    for (const char* refused : {"08E1842660", "8A1842660", "abc", "", "   ", "08 A", "-/-"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(parseRcNumber(QString::fromUtf8(refused), W));
        EXPECT_FALSE(tryNormalizeRc(QString::fromUtf8(refused), W));
    }
}

TEST(RegisterNumber, LettersGiveTheRegisterSearched)
{
    EXPECT_EQ(rcTargetOfLetter("a"), RcTarget::PersonnePhysique);
    EXPECT_EQ(rcTargetOfLetter("D"), RcTarget::PersonnePhysique);
    EXPECT_EQ(rcTargetOfLetter("b"), RcTarget::PersonneMorale);
    EXPECT_EQ(rcTargetOfLetter("C"), RcTarget::PersonneMorale);
    try {
        rcTargetOfLetter("E");
        // Reached only if the call above returned normally, so a missing exception fails the test.
        FAIL();
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.message(),
                  "Lettre RC non prise en charge. Utilise A ou D pour Personnes Physiques, B ou C pour "
                  "Personnes Morales.");
    }
    EXPECT_EQ(rcTargetLabel(0), "Personnes Physiques");
    EXPECT_EQ(rcTargetLabel(1), "Personnes Morales");
    EXPECT_EQ(rcTargetLabel(7), "Inconnu");
}

TEST(WilayaCompletion, TextsResolveToCodes)
{
    WilayaAliases aliases;
    EXPECT_EQ(aliases.size(), 76);
    // A name wins over digits in the same text: "ORAN 16" gives 31, and the 20 in the Bordj Bou
    // Arreridj address is ignored. Names also match inside a longer word, as MILA does in
    // "KAMILA". A bare number is padded, 7 to 07, and gives an empty code when out of range, as 0
    // and 70 do. Accents are not simply folded to their base letter, or "BÉJAÏA" would resolve
    // like "Béjaia".
    struct Case
    {
        const char* text;
        const char* code;
    } cases[] = {
        {"Alger centre", "16"},
        {"31", "31"},
        {"7", "07"},
        {"07", "07"},
        {"ORAN 16", "31"},
        {"0", ""},
        {"00", ""},
        {"70", ""},
        {"RUE DES FRERES", ""},
        {"", ""},
        {"EL MEGHAIER", "57"},
        {"Béjaia", "06"},
        {"BÉJAÏA", ""},
        {"KAMILA", "43"},
        {"M'SILA", "28"},
        {"Cite 20 logts, Bordj Bou Arreridj", "34"},
        {"BORDJ BOU ARRRIDJ", "34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(aliases.resolve(QString::fromUtf8(c.text)), QString::fromUtf8(c.code));
    }
}

TEST(WilayaCompletion, ShortNumbersGetTheWilayaBlock)
{
    WilayaAliases aliases;
    // The resolved code fills the wilaya block and the secondary number stays: "-02" with 31
    // becomes "/31-02" under W and "/02-31" under S. A place that resolves to nothing is no error;
    // the root comes back with ok set and its own message. Only an empty or unreadable number
    // clears ok, and a no-break space counts as blank.
    struct Case
    {
        const char* rc;
        const char* wilaya;
        PairFirstBlock order;
        bool ok;
        const char* result;
        const char* message;
    } cases[] = {
        {"16B0123456", "Alger centre", W, true, "16B0123456/16-00",
         "RC normalise avec les regles CNRC unifiees."},
        {"16B0123456-02", "31", W, true, "16B0123456/31-02", "RC normalise avec les regles CNRC unifiees."},
        {"16B0123456-02", "31", S, true, "16B0123456/02-31", "RC normalise avec les regles CNRC unifiees."},
        {"16B0123456", "", W, true, "16B0123456", "RC racine reconnu avec les regles CNRC unifiees."},
        {"16B0123456", "RUE DES FRERES", W, true, "16B0123456",
         "RC racine reconnu avec les regles CNRC unifiees."},
        {"16B0123456/31-00", "ORAN", W, true, "16B0123456/31-00",
         "RC normalise avec les regles CNRC unifiees."},
        {" \xC2\xA0 ", "ORAN", W, false, "", "N-RC vide."},
        {"ABC", "ORAN", W, false, "", "Format N-RC non reconnu par les regles CNRC unifiees."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        const RcCompletion r =
            normalizeRcNumber(QString::fromUtf8(c.rc), QString::fromUtf8(c.wilaya), aliases, c.order);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.rc, QString::fromUtf8(c.result));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
}

TEST(WilayaCompletion, AliasFileIsWrittenThenExtendsTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kWilayaAliasFileName);
    WilayaAliases aliases;
    // The path does not exist yet, so this first load creates the file and still reports the
    // built-in aliases.
    EXPECT_EQ(aliases.load(path), QStringLiteral("Alias wilaya charges: 76 (%1).").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The same QFile is reopened for appending below, and opening it while still open would fail.
    file.close();
    // The literal is split after the byte order mark because the "c" that follows is a hex digit
    // and would otherwise join the last escape.
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"
                                   "code_wilaya;alias\r\n01;ADRAR\r\n"));
    EXPECT_EQ(written.count('\n'), 78);

    ASSERT_TRUE(file.open(QIODevice::Append));
    // The comment, the blank line, the out-of-range 70 and the empty alias are skipped. Three
    // usable rows remain, yet the count rises only from 76 to 78, since one names an alias already
    // in the table.
    file.write("# a comment\r\n\r\n5;BATNA CENTRE\r\n70;X\r\n04;\r\n16;EL DJAZAIR\r\n31;BONE\r\n");
    file.close();
    EXPECT_EQ(aliases.load(path), QStringLiteral("Alias wilaya charges: 78 (%1).").arg(path));
    EXPECT_EQ(aliases.resolve("El Djazair"), "16");
    EXPECT_EQ(aliases.resolve("batna centre"), "05");
    EXPECT_EQ(aliases.resolve("BONE"), "31");
    EXPECT_EQ(aliases.resolve("X"), "");
}

TEST(ColumnHeadings, FoldToLettersAndDigits)
{
    // Accented letters are dropped, not unaccented, so a heading "Numéro" must be looked up as
    // NUMRO.
    EXPECT_EQ(normalizeHeader(QString::fromUtf8(" N° R.C. ")), "NRC");
    EXPECT_EQ(normalizeHeader(QString::fromUtf8("Numéro RC")), "NUMRORC");
    EXPECT_EQ(normalizeHeader("n.i.f."), "NIF");
}
