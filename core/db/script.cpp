/*
 * Cuts SQL script text into single statements and executes them in order in the transaction the
 * runner was given. The whole text is split before the first statement runs, so the splitter alone
 * follows terminator changes and drops client directives, and the total passed to the progress
 * callback is known from the start. Data statements stay pending in that transaction until a
 * COMMIT or a data-definition statement commits them, along with everything before it.
 */
#include "core/db/script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vorta::db {

namespace {

// Compares whole words, so "COMMIT WORK" matches {"COMMIT"} but "COMMITTED" does not. The text
// must already be in upper case.
bool startsWithWords(const QString& upper, std::initializer_list<const char*> words)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    QStringList parts = upper.split(ws, Qt::SkipEmptyParts);
    int i = 0;
    for (const char* w : words) {
        if (i >= parts.size() || parts[i] != QLatin1String(w))
            return false;
        ++i;
    }
    return true;
}

} // namespace

std::vector<ScriptStatement> splitScript(const QString& text)
{
    std::vector<ScriptStatement> out;
    QString term = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0;
    const int n = text.size();
    int i = 0;

    // Ends the current statement. `startLine` goes back to 0 even when nothing is kept, so that
    // the next statement records its own line.
    auto flush = [&]() {
        QString stmt = current.trimmed();
        current.clear();
        int l = startLine;
        startLine = 0;
        if (stmt.isEmpty())
            return;
        QString upper = stmt.toUpper();
        // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes "^" the
        // terminator; later "SET TERM ; ^" arrives as "SET TERM ;" and restores it.
        if (startsWithWords(upper, {"SET", "TERM"})) {
            QString rest =
                stmt.mid(stmt.indexOf(QStringLiteral("TERM"), 0, Qt::CaseInsensitive) + 4).trimmed();
            if (!rest.isEmpty())
                term = rest;
            return;
        }
        if (startsWithWords(upper, {"SET", "SQL", "DIALECT"}) || startsWithWords(upper, {"SET", "NAMES"}) ||
            startsWithWords(upper, {"SET", "AUTODDL"}) || startsWithWords(upper, {"SET", "ECHO"}) ||
            startsWithWords(upper, {"SET", "LIST"}) || startsWithWords(upper, {"SET", "BAIL"}) ||
            startsWithWords(upper, {"SET", "WARNINGS"}) || startsWithWords(upper, {"SET", "HEADING"}))
            return;
        out.push_back({stmt, l});
    };

    while (i < n) {
        QChar c = text[i];
        if (c == '\n')
            ++line;
        // Zero means that no statement has begun: blanks and leading comments leave it so. In "--
        // x", newline, "SELECT 1;" the S sets it to 2.
        if (startLine == 0 && !c.isSpace() && !(c == '-' && i + 1 < n && text[i + 1] == '-') &&
            !(c == '/' && i + 1 < n && text[i + 1] == '*'))
            startLine = line;
        // Quoted text is copied whole, so a terminator or comment mark inside it has no effect. A
        // doubled quote, as in 'it''s', does not close it; an unclosed one runs to the end of the
        // text.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (text[j] == '\n')
                    ++line;
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += text.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            int j = text.indexOf(QChar('\n'), i);
            if (j < 0)
                j = n;
            // Comments before a statement are dropped, those within it kept. The newline is left
            // to the main loop, which counts it.
            if (startLine != 0)
                current += text.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            int j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            QString comment = text.mid(i, j - i);
            line += int(comment.count(QChar('\n')));
            if (startLine != 0)
                current += comment;
            i = j;
            continue;
        }
        if (text.mid(i, term.size()) == term) {
            flush();
            i += int(term.size());
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement needs no terminator.
    flush();
    return out;
}

ScriptResult ScriptRunner::run(const QString& text, const QString& sourceName, OnError mode)
{
    ScriptResult result;
    std::vector<ScriptStatement> stmts = splitScript(text);
    const int total = int(stmts.size());
    for (int k = 0; k < total; ++k) {
        const ScriptStatement& s = stmts[size_t(k)];
        QString upper = s.text.toUpper();
        try {
            if (startsWithWords(upper, {"COMMIT"})) {
                // Retaining keeps the transaction usable for the statements that follow.
                m_tr->commitRetaining();
            } else if (startsWithWords(upper, {"ROLLBACK"})) {
                m_tr->rollbackRetaining();
            } else {
                Query q(*m_tr, QString());
                // Scripts carry PSQL bodies whose ":VAR" must not be taken for parameters, so the
                // text goes to the server as it stands.
                q.setSql(s.text);
                q.executeRaw();
                if (q.type() == StatementType::Ddl)
                    m_tr->commitRetaining();
            }
            ++result.executed;
        } catch (const DatabaseError& e) {
            // The message counts statements from 1, while the recorded failure keeps the index
            // from 0: the third statement is "instruction 3" and index 2.
            QString where =
                QStringLiteral("Script %1, instruction %2 (ligne %3)").arg(sourceName).arg(k + 1).arg(s.line);
            DatabaseError ctx = e.withContext(where + QStringLiteral(" « ") + s.text.left(120).simplified() +
                                              QStringLiteral(" »"));
            if (mode == OnError::Stop)
                throw ctx;
            result.failures.push_back({k, s.line, s.text, ctx});
        }
        // Under Continue, a failed statement advances the progress too, though not `executed`.
        if (m_progress)
            m_progress(k + 1, total);
    }
    return result;
}

// An unreadable file throws in both modes, since it is opened before `run` starts collecting
// failures.
ScriptResult ScriptRunner::runFile(const QString& path, OnError mode)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(
            ErrorCategory::NotFound,
            QStringLiteral("Impossible de lire le script %1 : %2").arg(path, f.errorString()));
    QString text = QString::fromUtf8(f.readAll());
    return run(text, QFileInfo(path).fileName(), mode);
}

} // namespace vorta::db
