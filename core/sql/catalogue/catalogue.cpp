#include "core/sql/catalogue/catalogue.h"

#include <QRegularExpression>
#include <algorithm>

namespace vorta::sqlcatalogue {

namespace {

enum class Language { Sql, Cpp, Xml };

Language languageOf(const QString& file)
{
    if (file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return Language::Xml;
    if (file.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
        return Language::Sql;
    return Language::Cpp;
}

// The text with its comments (and, for SQL, the contents of its string literals) turned into spaces,
// line breaks kept, so that offsets and line numbers still point into the original.
QString masked(const QString& text, Language language, bool maskStrings)
{
    QString out = text;
    const qsizetype n = out.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < n; ++i)
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (language == Language::Xml) {
            if (text.mid(i, 4) == QLatin1String("<!--")) {
                qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
                end = end < 0 ? n : end + 3;
                blank(i, end);
                i = end;
            } else {
                ++i;
            }
            continue;
        }
        const bool lineComment = language == Language::Sql
                                     ? (c == QLatin1Char('-') && next == QLatin1Char('-'))
                                     : (c == QLatin1Char('/') && next == QLatin1Char('/'));
        if (lineComment) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('\'') && language == Language::Sql) {
            // A quote inside an SQL literal is written twice.
            qsizetype end = i + 1;
            while (end < n) {
                if (text[end] == QLatin1Char('\'')) {
                    if (end + 1 < n && text[end + 1] == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            if (maskStrings)
                blank(i + 1, end);
            i = end + 1;
        } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && language == Language::Cpp) {
            qsizetype end = i + 1;
            while (end < n && text[end] != c && text[end] != QLatin1Char('\n'))
                end += text[end] == QLatin1Char('\\') ? 2 : 1;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

int lineAt(const QString& text, qsizetype offset)
{
    return int(text.left(offset).count(QLatin1Char('\n'))) + 1;
}

// The header as the stub writes it: comments left out, trailing blanks of each line dropped, no blank
// line at either end.
QString cleanHeader(const QString& header)
{
    QStringList lines = header.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString location(const Procedure& p)
{
    return QStringLiteral("%1 (ligne %2)").arg(p.file).arg(p.line);
}

} // namespace

std::vector<Procedure> proceduresOf(const SourceText& script)
{
    static const QRegularExpression head(
        QStringLiteral("\\b(?:CREATE\\s+OR\\s+ALTER|RECREATE|CREATE|ALTER)\\s+PROCEDURE\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression as(QStringLiteral("\\bAS\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString searched = masked(script.text, Language::Sql, true);
    const QString withoutComments = masked(script.text, Language::Sql, false);
    std::vector<Procedure> out;
    for (auto it = head.globalMatch(searched); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch end = as.match(searched, m.capturedEnd());
        if (!end.hasMatch())
            throw CatalogueError(QStringLiteral("%1 (ligne %2) : la procédure %3 n'a pas de AS")
                                     .arg(script.file)
                                     .arg(lineAt(script.text, m.capturedStart()))
                                     .arg(m.captured(1))
                                     .toStdString());
        Procedure p;
        p.name = m.captured(1).toUpper();
        p.file = script.file;
        p.line = lineAt(script.text, m.capturedStart());
        p.header = cleanHeader(withoutComments.mid(m.capturedEnd(), end.capturedStart() - m.capturedEnd()));
        out.push_back(p);
    }
    return out;
}

std::map<QString, Procedure> catalogue(const std::vector<SourceText>& bodyFiles, const SourceText& declared)
{
    std::map<QString, Procedure> out;
    for (const SourceText& file : bodyFiles)
        for (const Procedure& p : proceduresOf(file)) {
            const auto [it, added] = out.emplace(p.name, p);
            if (!added)
                throw CatalogueError(QStringLiteral("La procédure %1 est écrite deux fois : %2 et %3.")
                                         .arg(p.name, location(it->second), location(p))
                                         .toStdString());
        }
    for (Procedure p : proceduresOf(declared)) {
        p.declaredOnly = true;
        const auto [it, added] = out.emplace(p.name, p);
        if (added)
            continue;
        if (it->second.declaredOnly)
            throw CatalogueError(QStringLiteral("La procédure %1 est déclarée deux fois dans %2.")
                                     .arg(p.name, declared.file)
                                     .toStdString());
        throw CatalogueError(
            QStringLiteral("La procédure %1 a maintenant un corps, %2 : retirez son bloc de %3.")
                .arg(p.name, location(it->second), location(p))
                .toStdString());
    }
    return out;
}

QString stubPass(const std::map<QString, Procedure>& procedures)
{
    QString out = QStringLiteral(
        "-- Generated at build time from the headers of the bodies of alter_all_proc.d (see\n"
        "-- core/sql/catalogue): every procedure of the upgrade that has a body, in name order, as a stub "
        "with\n"
        "-- its final parameters and results and a body that refuses to run. Once this pass has run, every\n"
        "-- procedure exists with the signature the others are compiled against, so the bodies that follow "
        "may\n"
        "-- call each other in any order. The SUSPEND after the exception is never reached; it keeps the "
        "stub\n"
        "-- selectable, as the bodies that select from it are compiled against the stub.\n"
        "\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS\n"
        "BEGIN\n"
        "    IF (NOT EXISTS (SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = "
        "'PROCEDURE_NON_DISPONIBLE')) THEN\n"
        "        EXECUTE STATEMENT 'CREATE EXCEPTION PROCEDURE_NON_DISPONIBLE ''Procédure non "
        "disponible.''';\n"
        "END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n");
    for (const auto& [name, p] : procedures) {
        if (p.declaredOnly)
            continue;
        const QString header = p.header.isEmpty() ? QString() : QLatin1Char(' ') + p.header.trimmed();
        out +=
            QStringLiteral("\n-- %1\nSET TERM ^ ;\nCREATE OR ALTER PROCEDURE %1%2\nAS\nBEGIN\n"
                           "    EXCEPTION PROCEDURE_NON_DISPONIBLE 'Procédure %1 non disponible dans cette "
                           "version.';\n    SUSPEND;\nEND^\nSET TERM ; ^\n")
                .arg(name, header);
    }
    return out;
}

std::map<QString, std::vector<Call>> callers(const std::map<QString, Procedure>& procedures,
                                             const std::vector<SourceText>& sources)
{
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\b"));
    static const QRegularExpression before(QStringLiteral("\\b(?:FROM|JOIN|PROCEDURE)\\s+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A quoted name handed to a field accessor is a column that shares the procedure's name (PAMP).
    static const QRegularExpression fieldName(
        QStringLiteral("field\\w*\\s*\\(\\s*(?:QStringLiteral\\s*\\(|QLatin1String\\s*\\()?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    std::map<QString, std::vector<Call>> out;
    for (const SourceText& source : sources) {
        const QString text = masked(source.text, languageOf(source.file), false);
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(0).toUpper();
            if (!procedures.count(name))
                continue;
            const qsizetype start = m.capturedStart();
            const qsizetype end = m.capturedEnd();
            const qsizetype from = std::max<qsizetype>(0, start - 60);
            const QString lead = text.mid(from, start - from);
            qsizetype after = end;
            while (after < text.size() && text[after] == QLatin1Char(' '))
                ++after;
            const bool arguments = after < text.size() && text[after] == QLatin1Char('(');
            // Quoted, the name is written as the procedure's, in capitals ("pamp" names an XML element).
            const bool quoted = m.captured(0) == name && start > 0 && end < text.size() &&
                                text[start - 1] == text[end] &&
                                (text[end] == QLatin1Char('"') || text[end] == QLatin1Char('\''));
            const bool called = arguments || before.match(lead).hasMatch() ||
                                (quoted && !fieldName.match(lead.chopped(1)).hasMatch());
            if (!called)
                continue;
            std::vector<Call>& calls = out[name];
            const int line = lineAt(source.text, start);
            if (calls.empty() || calls.back().file != source.file || calls.back().line != line)
                calls.push_back({source.file, line});
        }
    }
    return out;
}

QString indexMarkdown(const std::map<QString, Procedure>& procedures,
                      const std::map<QString, std::vector<Call>>& calls)
{
    QString out = QStringLiteral(
        "# Stored procedures of the company database\n"
        "\n"
        "Generated by the build (core/sql/catalogue) with the upgrade's stub pass: do not edit by hand; a\n"
        "merge that conflicts here is settled by building again. Each procedure of\n"
        "`core/sql/updates/alter_all_proc.d/` with the file and line of its body, its parameters and\n"
        "results, and the program's sources and report layouts that call it (after FROM, JOIN or\n"
        "PROCEDURE, before its arguments, or by its quoted name, unless a field accessor takes it as a\n"
        "column's; comments and tests left out). A procedure marked *not written yet* is a stub of\n"
        "`11_declared_unwritten.sql` that raises PROCEDURE_NON_DISPONIBLE.\n");
    for (const auto& [name, p] : procedures) {
        out += QStringLiteral("\n## %1\n\n").arg(name);
        out += QStringLiteral("%1:%2%3\n\n")
                   .arg(p.file)
                   .arg(p.line)
                   .arg(p.declaredOnly ? QStringLiteral(" — *not written yet*") : QString());
        if (!p.header.isEmpty())
            out += QStringLiteral("```sql\nPROCEDURE %1 %2\n```\n\n").arg(name, p.header.trimmed());
        const auto c = calls.find(name);
        if (c == calls.end() || c->second.empty()) {
            out += QStringLiteral("Callers: none outside the procedures.\n");
            continue;
        }
        out += QStringLiteral("Callers:\n");
        QStringList files;
        for (const Call& call : c->second)
            if (!files.contains(call.file))
                files << call.file;
        for (const QString& file : files)
            out += QStringLiteral("- %1\n").arg(file);
    }
    return out;
}

} // namespace vorta::sqlcatalogue
