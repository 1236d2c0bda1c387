// The register answer's routines: status words, dates, folding.
#include "registry/rc_number.h"
#include "registry/wilaya_aliases.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vorta::registry;

// Acceptance needs a positive word and no refusing one. Looking for "actif" alone would let
// "Inactif" and "Non actif" through, and "activité" would let "Cessation d'activité" through. A
// mention of radiation outweighs "Actif", even when the text says it was cancelled, whereas "Non
// radié" sets neither verdict.
TEST(RegisterStatus, ActiveOnlyWithAPositiveWordAndNothingRefusing)
{
    struct Case
    {
        const char* status;
        bool active, radiated;
    };
    const Case cases[] = {
        {"Actif", true, false},
        {"actif - conforme", true, false},
        {"En activité", true, false},
        {"CONFORME", true, false},
        {"Non conforme", false, false},
        {"Pas conforme", false, false},
        {"Non actif", false, false},
        {"Inactif", false, false},
        {"Cessation d'activité", false, false},
        {"Suspendu", false, false},
        {"Radié", false, true},
        {"Actif (radiation annulée)", false, true},
        {"Non radié", false, false}, // says nothing positive
        {"", false, false},
        {"  ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(registerStatusAccepted(QString::fromUtf8(c.status)), c.active);
        EXPECT_EQ(registerStatusRadiated(QString::fromUtf8(c.status)), c.radiated);
    }
}

TEST(RegisterAnswer, DatesFoldingAndTexts)
{
    // Day-first and year-first dates are both read, with slash, dash or dot, one-digit days and
    // months, and a trailing time that is ignored. A day missing from the calendar, such as 31/02,
    // is refused and not rolled into March.
    struct DateCase
    {
        const char* text;
        QDate date;
    };
    const DateCase dates[] = {
        {"15/02/2026", QDate(2026, 2, 15)},
        {"5-2-2026", QDate(2026, 2, 5)},
        {"2026-02-15", QDate(2026, 2, 15)},
        {"15.02.2026 10:32", QDate(2026, 2, 15)},
        {" 2026/2/5 ", QDate(2026, 2, 5)},
        {"31/02/2026", QDate()},
        {"hier", QDate()},
        {"", QDate()},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.text);
        const auto d = parseCnrcDate(QString::fromUtf8(c.text));
        // An empty optional turns into a null QDate, which is what the refused rows hold.
        EXPECT_EQ(d.value_or(QDate()), c.date);
    }
    // Here accents fold to the base letter, é to E and ç to C, while spaces, apostrophes and
    // dashes disappear.
    EXPECT_EQ(foldCnrcText(QString::fromUtf8(" Société Générale d'Études - Ça ")),
              "SOCIETEGENERALEDETUDESCA");
    // Blank entries are skipped and the chosen one is trimmed.
    EXPECT_EQ(firstNonEmpty({"", "  ", " b ", "c"}), "b");
    EXPECT_EQ(firstNonEmpty({"", " "}), "");

    // A JSON null, the text "NULL", a lone dash and an absent key all read as empty, so callers
    // have a single case to test. Numbers become text.
    const QJsonObject o{{"a", " x "}, {"n", QJsonValue::Null}, {"s", "NULL"}, {"d", "-"}, {"k", 12}};
    EXPECT_EQ(cnrcMemberText(o, "a"), "x");
    EXPECT_EQ(cnrcMemberText(o, "n"), "");
    EXPECT_EQ(cnrcMemberText(o, "s"), "");
    EXPECT_EQ(cnrcMemberText(o, "d"), "");
    EXPECT_EQ(cnrcMemberText(o, "k"), "12");
    EXPECT_EQ(cnrcMemberText(o, "missing"), "");
}

// The four written forms of a number and where they part: a packed fourteen-character number is
// read with the wilaya block first by the portal and the batch, with the secondary number first by
// the third-party form; a letter C keeps the third-party form packed.
TEST(RegisterNumberForms, EachFormAsItsReadersExpectIt)
{
    // In the first row the packed tail 3600 means wilaya 36 to the portal and the batch, giving
    // "/36-00". The third-party form reads 36 as the secondary number and writes "/00-36". With a
    // slash already present, that form keeps the blocks as written. A single packed block also
    // parts them: 01 becomes "/01-00" for the portal and "-01" for third parties, and stays packed
    // in the batch.
    struct Case
    {
        const char* input;
        const char* normal;      // portal normal form, wilaya block first
        const char* secondaire;  // portal normal form, secondary number first
        const char* thirdParty;  // stored on third parties and the company file
        const char* batchResult; // the workbook batch's RC column
    } cases[] = {
        {"08A18426603600", "08A1842660/36-00", "08A1842660-36", "08A1842660/00-36", "08A1842660/36-00"},
        {"08A1842660/36-00", "08A1842660/36-00", "08A1842660-36", "08A1842660/36-00", "08A1842660/36-00"},
        {"08A1842660", "08A1842660", "08A1842660", "08A1842660", "08A1842660"},
        {"08A184266001", "08A1842660/01-00", "08A1842660/00-01", "08A1842660-01", "08A184266001"},
        {"08A1842660-01", "08A1842660-01", "08A1842660-01", "08A1842660-01", "08A1842660-01"},
        {"08A184266000", "08A1842660", "08A1842660", "08A1842660", "08A184266000"},
        {"08C18426603600", "08C1842660/36-00", "08C1842660-36", "08C18426603600", "08C1842660/36-00"},
        {" 08a1842660 ", "08A1842660", "08A1842660", "08A1842660", "08A1842660"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // No column holds "?", so a refused number shows up as a mismatch instead of being
        // dereferenced.
        EXPECT_EQ(tryNormalizeRc(c.input, PairFirstBlock::Wilaya).value_or("?"), c.normal);
        EXPECT_EQ(tryNormalizeRc(c.input, PairFirstBlock::Secondaire).value_or("?"), c.secondaire);
        EXPECT_EQ(rcThirdPartyForm(c.input), c.thirdParty);
        EXPECT_EQ(rcBatchResultForm(c.input), c.batchResult);
    }
}

// The two folds, the two member readings and the two status verdicts the callers choose between.
TEST(RegisterAnswer, TwinReadingsPartWhereTheirCallersNeedIt)
{
    // The folds differ only on accented letters: é becomes E in the first and vanishes in the
    // second. A key built with one must not be compared with text folded by the other.
    const struct
    {
        const char* text;
        const char *folded, *header;
    } folds[] = {{"Béjaia", "BEJAIA", "BJAIA"},
                 {"M'Sila", "MSILA", "MSILA"},
                 {" N° R.C. ", "NRC", "NRC"},
                 {"Numéro RC", "NUMERORC", "NUMRORC"},
                 {"", "", ""}};
    for (const auto& f : folds) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(foldCnrcText(QString::fromUtf8(f.text)), f.folded);
        EXPECT_EQ(normalizeHeader(QString::fromUtf8(f.text)), f.header);
    }

    const QJsonObject o{{"dash", " - "},
                        {"null", "Null"},
                        {"x", " x "},
                        {"n", QJsonValue::Null},
                        {"k", 12},
                        {"b", true},
                        {"o", QJsonObject{{"a", 1}}}};
    // Both readings trim, turn numbers and booleans into text, and give an empty string for null,
    // objects and absent keys. Only the first also blanks a dash or the word "null" in whatever
    // case, so the second suits callers that need the text as sent.
    const struct
    {
        const char* key;
        const char *cnrc, *json;
    } members[] = {{"dash", "", "-"}, {"null", "", "Null"},  {"x", "x", "x"}, {"n", "", ""},
                   {"k", "12", "12"}, {"b", "true", "true"}, {"o", "", ""},   {"missing", "", ""}};
    for (const auto& m : members) {
        SCOPED_TRACE(m.key);
        EXPECT_EQ(cnrcMemberText(o, m.key), m.cnrc);
        EXPECT_EQ(jsonMemberText(o, m.key), m.json);
    }
    // A member of the wrong type yields an empty object or array, so callers can chain lookups
    // without checking the type first.
    EXPECT_EQ(jsonChildObject(o, "o").value("a").toInt(), 1);
    EXPECT_TRUE(jsonChildObject(o, "x").isEmpty());
    EXPECT_TRUE(jsonChildArray(o, "o").isEmpty());

    // Alarming is not the opposite of accepted: empty text and "NON RADIE" are neither. It is also
    // wider than radiated, since "Inactif", "Suspendu" and even the unrecognised "En cours" raise
    // it. A negated radiation does not block a positive word, so "Non radié - actif" is accepted.
    const struct
    {
        const char* status;
        bool accepted, alarming;
    } statuses[] = {
        {"Actif", true, false},      {"Conforme", true, false},
        {"", false, false},          {"  ", false, false},
        {"NON RADIE", false, false}, {"Non radié - actif", true, false},
        {"Radié", false, true},      {"Actif (radiation annulée)", false, true},
        {"Inactif", false, true},    {"Suspendu", false, true},
        {"En cours", false, true},
    };
    for (const auto& s : statuses) {
        SCOPED_TRACE(s.status);
        EXPECT_EQ(registerStatusAccepted(QString::fromUtf8(s.status)), s.accepted);
        EXPECT_EQ(registerStatusAlarming(QString::fromUtf8(s.status)), s.alarming);
    }
}

// The wilaya table the third-party lookup names and the batch's alias rows are one table: every name
// resolves to its own code.
TEST(Wilayas, TableNamesResolveToTheirCodes)
{
    const WilayaAliases aliases;
    for (int n = 1; n <= kWilayaCount; ++n) {
        const QString code = QString::number(n).rightJustified(2, QLatin1Char('0'));
        // The trace needs a streamable value, which a QString is not by itself.
        SCOPED_TRACE(code.toStdString());
        ASSERT_FALSE(wilayaNameFromCode(code).isEmpty());
        // The name lookup takes the code with or without its leading zero, 7 as well as 07.
        EXPECT_EQ(wilayaNameFromCode(QString::number(n)), wilayaNameFromCode(code));
        // Aliases match inside longer text, so a name that contains another wilaya's alias could
        // land on the wrong code. This round trip guards against that when a row is added.
        EXPECT_EQ(aliases.resolve(wilayaNameFromCode(code)), code);
    }
    // A fixed pair is needed as well, because the round trip would still pass if names and aliases
    // were shifted together.
    EXPECT_EQ(wilayaNameFromCode("08"), "BECHAR");
    EXPECT_EQ(wilayaNameFromCode("70"), "");
    EXPECT_EQ(wilayaNameFromCode("x"), "");
}
