// The syntax of the lists' filter row: what a typed text becomes for a column of each kind.
#include "ui_common/filter_row.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::widgets;

namespace {

// Feeds typed filter texts to FilterRow::parse with a column kind and compares the condition that
// comes back, its operator and its value, with a table of expected ones. A blank text must give no
// condition, and a text that does not fit the kind must throw data::ValidationError. The expected
// amounts are built by a small helper that dereferences the parse result unchecked, so it takes
// only texts that are valid amounts.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

TEST(ListFilterRow, TypedTextsBecomeConditionsOfTheColumnsKind)
{
    using data::FieldKind;
    using data::FilterCondition;
    struct Case
    {
        FieldKind kind;
        const char* typed;
        FilterCondition::Op op;
        QVariant value;
    };
    const Case cases[] = {
        {FieldKind::Text, " Nour ", FilterCondition::Contains, QStringLiteral("Nour")},
        {FieldKind::Text, "l'Ouest", FilterCondition::Contains, QStringLiteral("l'Ouest")},
        {FieldKind::Text, ">=A", FilterCondition::Contains, QStringLiteral(">=A")},
        {FieldKind::Money, "6908.40", FilterCondition::Equal, QVariant::fromValue(m("6908.40"))},
        {FieldKind::Money, ">= 1000", FilterCondition::GreaterOrEqual, QVariant::fromValue(m("1000"))},
        {FieldKind::Money, "<>0", FilterCondition::NotEqual, QVariant::fromValue(m("0"))},
        {FieldKind::Integer, "<12", FilterCondition::Less, qlonglong(12)},
        {FieldKind::Float, "2,5", FilterCondition::Equal, 2.5},
        {FieldKind::Date, "14/03/2026", FilterCondition::Equal, QDate(2026, 3, 14)},
        {FieldKind::Date, "<=31/03/2026", FilterCondition::LessOrEqual, QDate(2026, 3, 31)},
    };
    // A leading operator counts only for the kinds that compare: ">= 1000" on Money gives
    // GreaterOrEqual and 1000, while ">=A" on Text stays whole as the text to contain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto cond = FilterRow::parse(QStringLiteral("COL"), c.kind, QString::fromUtf8(c.typed));
        // Stops the test here, since the lines below dereference the condition.
        ASSERT_TRUE(cond);
        EXPECT_EQ(cond->op, c.op);
        // Amounts are taken out of the QVariant and compared as Money.
        if (c.value.userType() == qMetaTypeId<Money>())
            EXPECT_EQ(cond->value.value<Money>(), c.value.value<Money>());
        else
            EXPECT_EQ(cond->value, c.value);
    }
    EXPECT_FALSE(FilterRow::parse(QStringLiteral("COL"), FieldKind::Text, QStringLiteral("   ")));
    // Each text fails differently: a word for an amount, a day February does not have, and an
    // operator followed by no number.
    for (auto [kind, typed] : {std::pair{FieldKind::Money, "douze"}, std::pair{FieldKind::Date, "31/02/2026"},
                               std::pair{FieldKind::Integer, ">x"}}) {
        SCOPED_TRACE(typed);
        EXPECT_THROW(FilterRow::parse(QStringLiteral("COL"), kind, QString::fromLatin1(typed)),
                     data::ValidationError);
    }
}
