/*
 * Parses the text of a layout object into a list of segments. parseTemplate walks the text,
 * gathers literal characters, and hands what stands between two brackets to parseExpression, which
 * splits off a display format before parseReference decides the kind of value. Nothing is looked
 * up here: names are kept as written, and whether a source or parameter exists is not checked.
 * Malformed input ends in a ReportError, so no partial list is returned.
 */
#include "core/report/expression.h"

#include "core/report/report_error.h"

#include <QRegularExpression>

namespace vorta::report {

namespace {

// SOURCE.FIELD or SOURCE."FIELD"; names may hold letters, digits and underscores.
const QRegularExpression& fieldPattern()
{
    // Built once, on the first call. The field name lands in group 2 when quoted and in group 3
    // otherwise, so callers must look at both.
    static const QRegularExpression re(QStringLiteral(R"re(^(\w+)\s*\.\s*(?:"([^"]+)"|(\w+))$)re"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& functionPattern()
{
    // The greedy group runs to the last ")", so a quoted field may hold parentheses: SUM(V."A(B)")
    // gives V."A(B)" as its argument.
    static const QRegularExpression re(QStringLiteral(R"(^(SUM|COUNT)\s*\((.*)\)$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& namePattern()
{
    // Spaces are allowed after the first character, so a parameter may be named with several
    // words.
    static const QRegularExpression re(QStringLiteral(R"(^\w[\w ]*$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

Segment parseReference(const QString& raw);

Segment parseExpression(const QString& raw)
{
    // The format follows the last "|" outside a quoted field name.
    qsizetype bar = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"')
            quoted = !quoted;
        else if (raw[i] == '|' && !quoted)
            bar = i;
    }
    // Without a bar hasFormat stays false. With one it becomes true even if nothing follows, so
    // "[A.B|]" differs from "[A.B]".
    if (bar < 0)
        return parseReference(raw);
    Segment s = parseReference(raw.left(bar));
    if (s.kind != Segment::Field && s.kind != Segment::Sum)
        throw ReportError(
            QStringLiteral("Expression invalide « [%1] » : cette valeur ne prend pas de format.").arg(raw));
    s.format = raw.mid(bar + 1).trimmed();
    s.hasFormat = true;
    return s;
}

Segment parseReference(const QString& raw)
{
    const QString expr = raw.trimmed();
    Segment s;
    // PAGE and PAGES must be tested before the parameter names, because namePattern would accept
    // them too.
    if (expr.compare(QLatin1String("PAGE"), Qt::CaseInsensitive) == 0) {
        s.kind = Segment::Page;
        return s;
    }
    if (expr.compare(QLatin1String("PAGES"), Qt::CaseInsensitive) == 0) {
        s.kind = Segment::Pages;
        return s;
    }
    if (auto m = functionPattern().match(expr); m.hasMatch()) {
        const QString inner = m.captured(2).trimmed();
        if (m.captured(1).compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0) {
            // namePattern lets spaces through for parameters, but a source name cannot hold any,
            // hence the second test.
            if (!namePattern().match(inner).hasMatch() || inner.contains(' '))
                throw ReportError(
                    QStringLiteral("Expression invalide « [%1] » : COUNT attend le nom d'une source.")
                        .arg(raw));
            s.kind = Segment::Count;
            s.source = inner;
            return s;
        }
        auto f = fieldPattern().match(inner);
        if (!f.hasMatch())
            throw ReportError(
                QStringLiteral("Expression invalide « [%1] » : SUM attend SOURCE.CHAMP.").arg(raw));
        s.kind = Segment::Sum;
        s.source = f.captured(1);
        // A quoted name has at least one character, so an empty group 2 means that the unquoted
        // form matched.
        s.field = f.captured(2).isEmpty() ? f.captured(3) : f.captured(2);
        return s;
    }
    if (auto f = fieldPattern().match(expr); f.hasMatch()) {
        s.kind = Segment::Field;
        s.source = f.captured(1);
        s.field = f.captured(2).isEmpty() ? f.captured(3) : f.captured(2);
        return s;
    }
    if (namePattern().match(expr).hasMatch()) {
        s.kind = Segment::Parameter;
        s.text = expr;
        return s;
    }
    throw ReportError(QStringLiteral("Expression invalide « [%1] ».").arg(raw));
}

} // namespace

QList<Segment> parseTemplate(const QString& text)
{
    QList<Segment> out;
    QString literal;
    // Empty literals are not stored: "[A][B]" gives two segments, and an empty text gives an empty
    // list.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Segment s;
            s.text = literal;
            out.append(s);
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != '[') {
            literal += c;
            continue;
        }
        // The doubled bracket is tested before an expression is looked for; "[[A]" therefore
        // yields the literal "[A]", a lone "]" being plain text.
        if (i + 1 < text.size() && text[i + 1] == '[') {
            literal += '[';
            ++i;
            continue;
        }
        // A quoted field name may hold a "]", so the closing bracket is the first one outside quotes.
        qsizetype end = -1;
        bool quoted = false;
        for (qsizetype j = i + 1; j < text.size(); ++j) {
            if (text[j] == '"')
                quoted = !quoted;
            else if (text[j] == ']' && !quoted) {
                end = j;
                break;
            }
        }
        if (end < 0)
            throw ReportError(QStringLiteral("Crochet non fermé dans le texte « %1 ».").arg(text));
        // The literal gathered so far must go out first to keep the segments in reading order:
        // "Total [V.HT|0] DA" gives a literal, a field with format "0", then a literal.
        flush();
        out.append(parseExpression(text.mid(i + 1, end - i - 1)));
        // Leaves i on the closing bracket; the loop's own increment steps past it.
        i = end;
    }
    flush();
    return out;
}

} // namespace vorta::report
