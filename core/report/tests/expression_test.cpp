/*
 * Checks how parseTemplate cuts a text into literals and bracketed references, and which
 * references it refuses. Segments are flattened into one string, so each case is a plain
 * comparison of input and expected text.
 */
#include "core/report/expression.h"
#include "core/report/report_error.h"

#include <gtest/gtest.h>

namespace vorta::report {
namespace {

// One segment described as kind:text:source:field, segments joined by "|".
QString describe(const QList<Segment>& segments)
{
    QStringList out;
    for (const Segment& s : segments) {
        // Indexed by the segment's kind, so the names must stay in the order of the Segment
        // enumeration, and a new kind needs its name here.
        static const char* kinds[] = {"lit", "param", "field", "sum", "count", "page", "pages"};
        out.append(QStringLiteral("%1:%2:%3:%4").arg(kinds[s.kind], s.text, s.source, s.field) +
                   (s.hasFormat ? "~" + s.format : QString()));
    }
    return out.join('|');
}

struct Case
{
    const char* text;
    const char* expected;
};

TEST(ReportExpression, SplitsTextIntoLiteralsAndReferences)
{
    // "[[" stands for a literal bracket, and a lone "]" is kept as text. A bar inside quotes
    // belongs to the field name: "A|B"|dd/mm/yy gives field A|B with format dd/mm/yy.
    const Case cases[] = {
        {"Facture N° [NUM]", "lit:Facture N° ::|param:NUM::"},
        {"[SORTIES.QUANTITE]", "field::SORTIES:QUANTITE"},
        {"[ENTET_SORTIES.\"NUM_PIECE\"]", "field::ENTET_SORTIES:NUM_PIECE"},
        {"[ sorties . \"Prix unitaire\" ]", "field::sorties:Prix unitaire"},
        {"Total [sum(SORTIES.MNT)] / [Count(SORTIES)]",
         "lit:Total ::|sum::SORTIES:MNT|lit: / ::|count::SORTIES:"},
        {"Page [PAGE]/[pages]", "lit:Page ::|page:::|lit:/::|pages:::"},
        {"[[Brouillon] [TITRE]", "lit:[Brouillon] ::|param:TITRE::"},
        {"[PIED_VENTE.TAUX|0] % : [SUM(PIED_VENTE.TVA) | #,0.00]",
         "field::PIED_VENTE:TAUX~0|lit: % : ::|sum::PIED_VENTE:TVA~#,0.00"},
        {"[ENTET_SORTIES.\"A|B\"|dd/mm/yy]", "field::ENTET_SORTIES:A|B~dd/mm/yy"},
        {"", ""},
        {"sans crochet", "lit:sans crochet::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(parseTemplate(QString::fromUtf8(c.text))), QString::fromUtf8(c.expected));
    }
}

TEST(ReportExpression, RejectsWhatItCannotRead)
{
    // Among these, SUM needs a field, COUNT takes a source alone, and page numbers, parameters and
    // counts accept no format.
    const char* bad[] = {"Total [SORTIES.MNT", "[SUM(TOTAL)]",    "[COUNT(A.B)]", "[A.B.C]", "[]", "[x+1]",
                         "[PAGE|0]",           "[LETTRE|#,0.00]", "[COUNT(S)|0]"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseTemplate(QString::fromUtf8(text)), ReportError);
    }
}

} // namespace
} // namespace vorta::report
