// The register answer's routines: status words, dates, folding.
#include "sales/register_control.h"

#include <gtest/gtest.h>

using namespace vorta::sales;

// Checks how the free text of a register answer is turned into values the program can use. Status
// words become two separate flags, active and radiated, and both may be false. Dates, names and
// JSON fields are reduced to one plain form, with an empty result when nothing usable is there.
TEST(RegisterStatus, ActiveOnlyWithAPositiveWordAndNothingRefusing)
{
    struct Case
    {
        const char* status;
        bool active, radiated;
    };
    // Finding a positive word is not enough: "Inactif" contains "actif" and "Cessation d'activité"
    // contains "activité". Any mention of a radiation outweighs "Actif", even a cancelled one, but
    // "Non radié" sets neither flag.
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
        EXPECT_EQ(cnrcStatusIsActive(QString::fromUtf8(c.status)), c.active);
        EXPECT_EQ(cnrcStatusIsRadiated(QString::fromUtf8(c.status)), c.radiated);
    }
}

TEST(RegisterAnswer, DatesFoldingAndTexts)
{
    struct DateCase
    {
        const char* text;
        QDate date;
    };
    // The day comes first unless the text starts with the year, so 5-2-2026 is 5 February. A time
    // after the date is ignored.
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
        // No date and an invalid QDate compare equal here, which covers 31/02/2026.
        EXPECT_EQ(d.value_or(QDate()), c.date);
    }
    EXPECT_EQ(foldCnrcText(QString::fromUtf8(" Société Générale d'Études - Ça ")),
              "SOCIETEGENERALEDETUDESCA");
    EXPECT_EQ(firstNonEmpty({"", "  ", " b ", "c"}), "b");
    EXPECT_EQ(firstNonEmpty({"", " "}), "");

    // JSON null, the word "NULL", a lone dash and a missing key all read as empty; a number
    // becomes its text.
    const QJsonObject o{{"a", " x "}, {"n", QJsonValue::Null}, {"s", "NULL"}, {"d", "-"}, {"k", 12}};
    EXPECT_EQ(jsonTextValue(o, "a"), "x");
    EXPECT_EQ(jsonTextValue(o, "n"), "");
    EXPECT_EQ(jsonTextValue(o, "s"), "");
    EXPECT_EQ(jsonTextValue(o, "d"), "");
    EXPECT_EQ(jsonTextValue(o, "k"), "12");
    EXPECT_EQ(jsonTextValue(o, "missing"), "");
}
