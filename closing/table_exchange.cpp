/*
 * Moves the database's tables to and from a folder of SQL scripts, one TABLE.sql per table with
 * one INSERT per row. The export reads the catalogue, writes each value through sqlLiteral and
 * closes each file with a line giving its row count. On import, ScriptFileReader cuts the bytes
 * into statements, InsertScriptReader parses each one, writtenColumns checks it against the
 * catalogue, and a prepared statement with bound values writes it, so the text of a file is not
 * itself run as SQL. Everything imported goes through one transaction, committed after the last
 * file has been checked and the key generators raised. The two directions share the literal syntax
 * and the end line, so a change to one side needs the same change on the other.
 */
#include "closing/table_exchange.h"

#include "core/common/replacing_file.h"
#include "core/money/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vorta::closing {

// The message is stored as UTF-8, so what() has to be read back as UTF-8 for the accents to
// survive.
TableExchangeError::TableExchangeError(const QString& message) : std::runtime_error(message.toStdString()) {}

const QStringList& importTableOrder()
{
    // The list does two jobs in importOrder: it fixes the order of import, and it names the files
    // that must be present. Adding a table here makes the import refuse any folder exported before
    // that table existed, as soon as the database has the table.
    static const QStringList order{"TYPE_AUTRES_ENTREES",
                                   "TYPE_AUTRES_SORTIES",
                                   "UNITES",
                                   "REGLEMENTS",
                                   "FAMILLES",
                                   "MARQUES",
                                   "QUALITES",
                                   "ARTICLES",
                                   "ARCHIVES",
                                   "CLIENTS",
                                   "CAMION",
                                   "CATALOGUE",
                                   "CHAUFFEURS",
                                   "CODE_TAP",
                                   "CODE_TVA",
                                   "COMMUNES",
                                   "COMPTES_TRESORIE",
                                   "FAMILLES_CHARGES",
                                   "FAMILLES_RECETTES",
                                   "DEPENSES",
                                   "RECETTES",
                                   "DESTINATION",
                                   "DET_NTE_DEP",
                                   "DEVISES",
                                   "EMPLACEMENTS",
                                   "ENTETE_ENTREES",
                                   "ENTREES",
                                   "ENTETE_SORTIES",
                                   "SORTIES",
                                   "ENTETE_TRANSFERT",
                                   "LIGNES_TRANSFERT",
                                   "ENTET_BC_C",
                                   "ENTET_BC_F",
                                   "BC_C",
                                   "BC_F",
                                   "PROFORMA",
                                   "LIGNES_PROFORMA",
                                   "FACT_ANT",
                                   "FACT_DD_JOINTE",
                                   "FRAUDEURS",
                                   "G50",
                                   "INVENTAIRE",
                                   "NORMES",
                                   "NOMENCLATURES",
                                   "NOTES_DEPENSES",
                                   "NOTES_RECETTES",
                                   "NUM_SERIES",
                                   "PARAMETRES",
                                   "PERIODES",
                                   "REGL_TIERS",
                                   "RENUM_CHAUFFEURS",
                                   "TAUX_EXTRACTION",
                                   "VIR_FONDS"};
    return order;
}

const QStringList& derivedTables()
{
    // The import leaves these tables out of its order, so their files are not read even when the
    // folder holds them. The export does not consult this list and writes them like other tables.
    static const QStringList tables{"LIGNES_SANS_ENTETE", "SOLDES_CUMULS", "STOCK_CUMULS", "VERROU_SERIES"};
    return tables;
}

namespace {

constexpr int kStatementShown = 200;
const QString kAuditTable = QStringLiteral("AUDIT_LOG");

// Shortens a statement for an error message. For example, INSERT INTO "T" ("A", "B", and so on)
// VALUES (1, 2) keeps its opening parenthesis, gets an ellipsis in place of the names, and resumes
// at ") VALUES". The names are cut only when they take more than 40 characters, and the 200
// character limit applies afterwards, so the room gained goes to the values.
QString shownStatement(const QString& text)
{
    QString s = text.simplified();
    // The values tell the user which row it is; a long list of columns before them would hide them.
    const qsizetype open = s.indexOf(QLatin1Char('('));
    const qsizetype values = s.indexOf(QLatin1String(") VALUES"), 0, Qt::CaseInsensitive);
    if (open > 0 && values > open + 40)
        s = s.left(open + 1) + QStringLiteral("…") + s.mid(values);
    if (s.size() > kStatementShown)
        s = s.left(kStatementShown) + QStringLiteral("…");
    return s;
}

// Throws in every case. Functions such as literal() end on a refusal with no return after it, and
// rely on this being [[noreturn]].
[[noreturn]] void refuseStatement(const QString& fileName, int line, const QString& reason,
                                  const QString& statement)
{
    QString message = QStringLiteral("Importation refusée, rien n'a été importé.\nFichier %1, ligne %2 : %3.")
                          .arg(fileName)
                          .arg(line)
                          .arg(reason);
    if (!statement.trimmed().isEmpty())
        message += QStringLiteral("\nInstruction : %1").arg(shownStatement(statement));
    throw TableExchangeError(message);
}

// Walks a script's text one token at a time, counting lines.
class InsertScriptReader
{
public:
    // firstLine lets a statement cut out of a larger file report line numbers of that file:
    // ScriptFileReader passes the line on which its piece begins.
    InsertScriptReader(const QString& text, const QString& fileName, int firstLine = 1)
        : m_s(text), m_file(fileName), m_line(firstLine), m_startLine(firstLine)
    {
    }

    std::vector<InsertStatement> statements()
    {
        std::vector<InsertStatement> out;
        for (;;) {
            skipBlank();
            if (atEnd())
                return out;
            out.push_back(statement());
        }
    }

private:
    // Held by reference, so the text must outlive the reader.
    const QString& m_s;
    QString m_file;
    qsizetype m_pos = 0;
    int m_line;
    qsizetype m_start = 0;
    int m_startLine;

    bool atEnd() const { return m_pos >= m_s.size(); }
    QChar at(qsizetype k = 0) const { return m_pos + k < m_s.size() ? m_s[m_pos + k] : QChar(); }
    // The reader moves forward only through here, which is what keeps m_line right, line breaks
    // inside quoted texts included. Must not be called at the end of the text.
    void step()
    {
        if (m_s[m_pos] == QLatin1Char('\n'))
            ++m_line;
        ++m_pos;
    }
    QString sofar() const { return m_s.mid(m_start, m_pos - m_start); }

    [[noreturn]] void refuse(const QString& reason) const
    {
        // The line named is the one where the statement starts, not the one where reading stopped.
        // Some of the text after the fault is added so that the message shows the row as well as
        // the part already read.
        refuseStatement(m_file, m_startLine, reason, sofar() + m_s.mid(m_pos, kStatementShown));
    }
    [[noreturn]] void truncated() const
    {
        refuseStatement(m_file, m_startLine,
                        QStringLiteral("instruction incomplète (la fin du fichier arrive avant son « ; »)"),
                        sofar());
    }

    void skipBlank()
    {
        while (!atEnd()) {
            const QChar c = at();
            if (c.isSpace()) {
                step();
            } else if (c == QLatin1Char('-') && at(1) == QLatin1Char('-')) {
                while (!atEnd() && at() != QLatin1Char('\n'))
                    step();
            } else if (c == QLatin1Char('/') && at(1) == QLatin1Char('*')) {
                // The line is kept because an unterminated comment is only noticed at the end of
                // the text, perhaps many lines below. The start of the current statement would be
                // no help either, as the comment may stand before any statement.
                const int line = m_line;
                step();
                step();
                while (!atEnd() && !(at() == QLatin1Char('*') && at(1) == QLatin1Char('/')))
                    step();
                // Only a block comment has to be closed. A "--" comment may run up to the end of
                // the text, as the export's last line does if its line break is missing.
                if (atEnd())
                    refuseStatement(m_file, line, QStringLiteral("commentaire non terminé"), {});
                step();
                step();
            } else {
                return;
            }
        }
    }

    static bool wordChar(QChar c)
    {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
               c == QLatin1Char('$');
    }

    // Gives an empty string, without moving, when the next sign belongs to no word; keyword() and
    // literal() then refuse it because it matches nothing they expect. Letters are put in upper
    // case, so keywords may be written in either case and unquoted names fold as Firebird folds
    // them.
    QString word()
    {
        skipBlank();
        if (atEnd())
            truncated();
        const qsizetype from = m_pos;
        while (!atEnd() && wordChar(at()))
            step();
        return m_s.mid(from, m_pos - from).toUpper();
    }

    void keyword(const char* expected)
    {
        const QString w = word();
        if (w != QLatin1String(expected))
            refuse(QStringLiteral("« %1 » attendu").arg(QLatin1String(expected)));
    }

    void punct(char expected)
    {
        skipBlank();
        if (atEnd())
            truncated();
        if (at() != QLatin1Char(expected))
            refuse(QStringLiteral("« %1 » attendu").arg(QLatin1Char(expected)));
        step();
    }

    // A quoted name keeps its case and may hold any character, a doubled quote standing for one.
    // An unquoted name goes through word() and comes back in upper case. The name is only read
    // here; whether the table or column exists is decided later by writtenColumns.
    QString identifier()
    {
        skipBlank();
        if (atEnd())
            truncated();
        if (at() == QLatin1Char('"')) {
            step();
            QString name;
            for (;;) {
                if (atEnd())
                    truncated();
                if (at() == QLatin1Char('"')) {
                    if (at(1) == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        step();
                        step();
                        continue;
                    }
                    step();
                    break;
                }
                name += at();
                step();
            }
            if (name.isEmpty())
                refuse(QStringLiteral("nom vide"));
            return name;
        }
        const QChar c = at();
        // The two tests together ask for an ASCII letter: isLetter() turns away digits, "_" and
        // "$", and wordChar() turns away accented letters.
        if (!c.isLetter() || !wordChar(c))
            refuse(QStringLiteral("nom de table ou de colonne attendu"));
        return word();
    }

    // The first sign decides the kind of value, so the order of the tests counts: X followed by an
    // apostrophe has to be seen as binary before word() would take the X as a word. Expressions
    // and function calls end in the refusal, since only constants are accepted.
    SqlLiteral literal()
    {
        skipBlank();
        if (atEnd())
            truncated();
        SqlLiteral v;
        const QChar c = at();
        if (c == QLatin1Char('\'')) {
            v.kind = SqlLiteral::String;
            v.text = quoted();
            return v;
        }
        if ((c == QLatin1Char('X') || c == QLatin1Char('x')) && at(1) == QLatin1Char('\'')) {
            step();
            v.kind = SqlLiteral::Binary;
            v.text = quoted();
            const bool hex = std::all_of(v.text.cbegin(), v.text.cend(), [](QChar h) {
                return h.isDigit() || QStringLiteral("abcdefABCDEF").contains(h);
            });
            // Two digits make a byte: X'4F0A' is two bytes, while X'4F0' is refused here, before
            // boundValue decodes it.
            if (!hex || v.text.size() % 2 != 0)
                refuse(QStringLiteral("valeur binaire mal écrite"));
            return v;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) {
            v.kind = SqlLiteral::Number;
            v.text = number();
            return v;
        }
        const QString w = word();
        if (w == QLatin1String("NULL"))
            return v;
        if (w == QLatin1String("TRUE") || w == QLatin1String("FALSE")) {
            v.kind = SqlLiteral::Boolean;
            v.text = w;
            return v;
        }
        refuse(QStringLiteral("valeur attendue (un nombre, un texte entre apostrophes ou NULL)"));
    }

    // Must be called on the opening apostrophe; literal() steps over the X of a binary value
    // first. A doubled apostrophe gives one and reading goes on, so 'L''OR' returns L'OR. This
    // undoes the doubling done by sqlLiteral.
    QString quoted()
    {
        step(); // the opening quote
        QString text;
        for (;;) {
            if (atEnd())
                truncated();
            if (at() == QLatin1Char('\'')) {
                if (at(1) == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    step();
                    step();
                    continue;
                }
                step();
                return text;
            }
            text += at();
            step();
        }
    }

    // Returns the number as it was written, sign included, so that no digit is lost before
    // boundValue sees it. "12.", ".5" and "-1e+20" pass.
    QString number()
    {
        const qsizetype from = m_pos;
        if (at() == QLatin1Char('-') || at() == QLatin1Char('+'))
            step();
        int digits = 0;
        while (!atEnd() && at().isDigit()) {
            step();
            ++digits;
        }
        if (at() == QLatin1Char('.')) {
            step();
            while (!atEnd() && at().isDigit()) {
                step();
                ++digits;
            }
        }
        if (digits > 0 && (at() == QLatin1Char('e') || at() == QLatin1Char('E'))) {
            step();
            if (at() == QLatin1Char('-') || at() == QLatin1Char('+'))
                step();
            int exponent = 0;
            while (!atEnd() && at().isDigit()) {
                step();
                ++exponent;
            }
            // An exponent mark without digits, as in "1e", makes the whole number invalid:
            // clearing the count sends it to the refusal below.
            if (exponent == 0)
                digits = 0;
        }
        // The second test refuses a number that runs straight into a word, such as "12abc",
        // instead of reading 12 and stumbling on the rest.
        if (digits == 0 || (!atEnd() && wordChar(at())))
            refuse(QStringLiteral("nombre mal écrit"));
        return m_s.mid(from, m_pos - from);
    }

    InsertStatement statement()
    {
        // These two are what the error messages show, so they are set before the first word is
        // read. The caller has already skipped the blanks, which puts the start on the statement's
        // first sign.
        m_start = m_pos;
        m_startLine = m_line;
        InsertStatement st;
        st.line = m_line;
        const QString first = word();
        if (first != QLatin1String("INSERT"))
            refuse(QStringLiteral("seules les instructions INSERT sont acceptées"));
        keyword("INTO");
        st.table = identifier();
        punct('(');
        for (;;) {
            st.columns << identifier();
            skipBlank();
            // If the text ends here, at() gives a null character, the comma test fails and
            // punct(')') reports the statement as incomplete. A comma must be followed by another
            // name, so neither an empty list nor a trailing comma is accepted.
            if (at() == QLatin1Char(',')) {
                step();
                continue;
            }
            punct(')');
            break;
        }
        keyword("VALUES");
        punct('(');
        for (;;) {
            st.values.push_back(literal());
            skipBlank();
            if (at() == QLatin1Char(',')) {
                step();
                continue;
            }
            punct(')');
            break;
        }
        punct(';');
        st.text = sofar();
        return st;
    }
};

// The last line of every file the export writes, with the number of rows above it: a file that does
// not end so was cut (a disk full, a copy stopped) and would import as a success with rows missing.
QString endLine(const QString& table, qint64 rows)
{
    // refuseCutFile rebuilds this text and compares it whole with the end of the file. Changing
    // the wording, even a space, makes the import refuse the files already exported.
    return QStringLiteral("-- Fin de la table %1 : %2 ligne(s).").arg(table).arg(rows);
}

// A statement longer than this is no row the export writes (the largest texts of the schema are
// memos): the reader stops there rather than hold a broken file's rest in memory.
constexpr qsizetype kMaxStatementBytes = qsizetype(16) << 20;
// The most that one call of fill() adds to the bytes waiting in memory.
constexpr qint64 kReadBlock = qint64(1) << 20;
constexpr qsizetype kDropBlank = 1 << 16;

// Reads a file one statement at a time, so that what the import holds is one statement and one
// block, whatever the file's size. Statements end at a ";" outside quotes and comments; the bytes of
// UTF-8 text never take the values of these ASCII signs, so the bytes can be cut before decoding.
class ScriptFileReader
{
public:
    ScriptFileReader(QFile& file, const QString& fileName) : m_file(file), m_name(fileName) {}

    // The next statement; false at the end of the file (what follows the last ";" being only blank
    // and comments). Throws TableExchangeError as parseInsertScript does.
    bool next(InsertStatement& out)
    {
        for (;;) {
            // m_scan keeps its place when a block runs out, so bytes already classified are not
            // looked at again after the next fill().
            while (m_scan < m_pending.size()) {
                if (!step())
                    break; // needs the byte after to decide
                if (!m_inStatement && m_state == State::Normal && m_scan >= kDropBlank)
                    dropBlank();
                if (m_ended) {
                    m_ended = false;
                    const QByteArray bytes = m_pending.left(m_scan);
                    m_pending.remove(0, m_scan);
                    m_scan = 0;
                    const QString text = QString::fromUtf8(bytes);
                    // m_line is still the line of the first waiting byte, which is where this
                    // piece begins. It moves on only after the parsing; the other way round,
                    // errors would name the line where the statement ends.
                    std::vector<InsertStatement> st = InsertScriptReader(text, m_name, m_line).statements();
                    m_line += int(bytes.count('\n'));
                    if (st.size() != 1)
                        refuseStatement(m_name, m_line, QStringLiteral("instruction vide"), text);
                    out = std::move(st.front());
                    return true;
                }
            }
            if (m_scan > kMaxStatementBytes)
                refuseStatement(m_name, m_line,
                                QStringLiteral("instruction de plus de %1 Mo, qu'aucune exportation n'écrit")
                                    .arg(kMaxStatementBytes >> 20),
                                QString::fromUtf8(m_pending.left(kStatementShown * 4)));
            if (!fill())
                return finish();
        }
    }

    // The text after the last statement (blank and comments), once next() said false.
    const QString& tail() const { return m_tail; }

private:
    // What the byte at m_scan stands in. A ";" ends a statement in Normal only, so one inside a
    // text, a quoted name or a comment is passed over.
    enum class State { Normal, Single, Double, LineComment, BlockComment };

    bool fill()
    {
        if (m_file.atEnd())
            return false;
        const QByteArray block = m_file.read(kReadBlock);
        // A read that brings nothing counts as the end of the file. If bytes were in fact still to
        // come, the missing end line makes refuseCutFile refuse the file.
        if (block.isEmpty())
            return false;
        m_pending += block;
        return true;
    }

    // One byte at m_scan; false when the byte after it is needed and not read yet.
    bool step()
    {
        const char c = m_pending.at(m_scan);
        const bool more = m_scan + 1 < m_pending.size();
        const char n = more ? m_pending.at(m_scan + 1) : '\0';
        const bool needNext = !more && !m_file.atEnd();
        switch (m_state) {
        case State::Normal:
            // "-" and "/" mean something different depending on the sign after them. When that
            // sign falls in the next block nothing is changed and the caller reads on; at the end
            // of the file the decision is taken without it.
            if ((c == '-' || c == '/') && needNext)
                return false;
            if (c == '\'')
                m_state = State::Single;
            else if (c == '"')
                m_state = State::Double;
            else if (c == '-' && n == '-')
                m_state = State::LineComment;
            else if (c == '/' && n == '*') {
                m_state = State::BlockComment;
                ++m_scan;
            } else if (c == ';')
                m_ended = true;
            // Blanks and comments leave m_inStatement alone, so it turns true on the first sign
            // that belongs to a statement. Quotes have already changed the state by then, which is
            // why they have a branch of their own.
            if (!m_ended && m_state == State::Normal && !QChar::isSpace(uchar(c)))
                m_inStatement = true;
            else if (m_state == State::Single || m_state == State::Double)
                m_inStatement = true;
            if (m_ended)
                m_inStatement = false;
            break;
        // A doubled apostrophe needs no look ahead: the first one closes the text and the second
        // opens it again, with nothing in between that could be taken for a ";". In 'a'';b' the
        // ";" is thus still read as part of the text.
        case State::Single:
            if (c == '\'')
                m_state = State::Normal;
            break;
        case State::Double:
            if (c == '"')
                m_state = State::Normal;
            break;
        case State::LineComment:
            if (c == '\n')
                m_state = State::Normal;
            break;
        case State::BlockComment:
            if (c == '*' && needNext)
                return false;
            if (c == '*' && n == '/') {
                m_state = State::Normal;
                ++m_scan;
            }
            break;
        }
        ++m_scan;
        return true;
    }

    // Blank and comments before a statement go as they are read; only their last line is kept, which
    // may be the end line of the file.
    void dropBlank()
    {
        const QByteArray gone = m_pending.left(m_scan);
        m_line += int(gone.count('\n'));
        QList<QByteArray> lines = gone.split('\n');
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        // A stretch of pure white space leaves the line kept earlier in place, so long blank space
        // after the end line does not lose it.
        if (!lines.isEmpty())
            m_lastBlankLine = lines.last();
        m_pending.remove(0, m_scan);
        m_scan = 0;
    }

    // The end of the file: what is left must be blank and comments (a statement cut short is refused
    // by the statement reader, naming its line).
    bool finish()
    {
        // The end line may already have been dropped with a long run of blanks after it; it is
        // then put back for refuseCutFile to find. When the remaining bytes hold text of their
        // own, that text is what the file ends with and the kept line is not used.
        if (!m_inStatement && !m_lastBlankLine.isEmpty() && m_pending.trimmed().isEmpty())
            m_pending.prepend(m_lastBlankLine + '\n');
        m_tail = QString::fromUtf8(m_pending);
        m_pending.clear();
        m_scan = 0;
        // Parsing the remainder is what finds a statement that lacks its ";" or a comment left
        // open: the reader throws on either. With only blanks and complete comments it returns an
        // empty list.
        if (!InsertScriptReader(m_tail, m_name, m_line).statements().empty())
            refuseStatement(m_name, m_line, QStringLiteral("instruction vide"), m_tail);
        return false;
    }

    QFile& m_file;
    QString m_name;
    // The bytes read and not yet handed out. They begin just after the last statement returned or
    // the last blanks dropped; m_scan is the position in them of the next byte to classify, and
    // m_line the file line of their first byte. Whoever removes bytes at the front must add their
    // line breaks to m_line and reset m_scan.
    QByteArray m_pending;
    qsizetype m_scan = 0;
    int m_line = 1;
    State m_state = State::Normal;
    bool m_ended = false;
    bool m_inStatement = false; // a statement's first sign is read, its ";" not yet
    QByteArray m_lastBlankLine;
    QString m_tail;
};

struct CatalogueColumn
{
    QString name;
    // The database draws this column's value itself. The export writes it like any other;
    // writtenColumns leaves it out of what is inserted.
    bool identity = false;
};

struct CatalogueTable
{
    QString name;
    std::vector<CatalogueColumn> columns;
    QStringList key;

    // Compares names exactly, case included, which is why unquoted names are put in upper case on
    // reading. Returns null for an unknown column; the pointer goes into the vector and holds as
    // long as no column is added.
    const CatalogueColumn* column(const QString& n) const
    {
        for (const CatalogueColumn& c : columns)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// Quotes inside the name are not doubled. That holds because the names passed here come from
// catalogueTables, which keeps only those isSafeIdentifier accepts; writtenColumns likewise hands
// on the catalogue's name, not the file's text.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The program's tables as the database's catalogue describes them: every table that is not a view,
// a system table or a temporary one, with its stored columns (computed ones left out) in their order.
std::map<QString, CatalogueTable> catalogueTables(db::Transaction& tr)
{
    std::map<QString, CatalogueTable> tables;
    db::Query t(
        tr, QStringLiteral(
                "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0"));
    t.open();
    while (t.next()) {
        const QString name = t.value(0).toString();
        // Only names that may stand in a statement's text between quotes as they are.
        if (db::isSafeIdentifier(name))
            tables[name].name = name;
    }
    t.close();
    db::Query c(tr,
                QStringLiteral(
                    "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$IDENTITY_TYPE "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "WHERE F.RDB$COMPUTED_BLR IS NULL "
                    "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    c.open();
    while (c.next()) {
        auto it = tables.find(c.value(0).toString());
        const QString column = c.value(1).toString();
        // Passes over columns of relations the first query left out, such as views. A column left
        // out for its name is unknown to both directions: the export does not write it and the
        // import refuses a statement that names it.
        if (it == tables.end() || !db::isSafeIdentifier(column))
            continue;
        // The catalogue holds an identity type only for identity columns; null marks an ordinary
        // one.
        it->second.columns.push_back({column, !c.isNull(2)});
    }
    c.close();
    db::Query k(
        tr, QStringLiteral(
                "SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                "ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION"));
    k.open();
    while (k.next()) {
        auto it = tables.find(k.value(0).toString());
        // A key of several columns is collected in the order of its index, which is the order the
        // export sorts by. Key columns missing from the table's list are skipped, since the export
        // could not name them.
        if (it != tables.end() && it->second.column(k.value(1).toString()))
            it->second.key << k.value(1).toString();
    }
    k.close();
    return tables;
}

QString moneyLiteral(const Money& m)
{
    const qint64 units = m.units();
    const bool negative = units < 0;
    // Units are ten-thousandths, so -12345 becomes "-1.2345" and 50 becomes "0.0050". The smallest
    // qint64 has no positive counterpart; adding 1 before the negation and again after it, in
    // unsigned arithmetic, avoids that overflow.
    const quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + QLatin1Char('.') +
           QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
}

QString fileOf(const QString& folder, const QString& table)
{
    return QDir(folder).filePath(table + QStringLiteral(".sql"));
}

// Turns a parsed literal into the value to bind. Whole numbers that fit go as integers, so "42" is
// bound as 42, while "12.5000" or a number too long for 64 bits goes as its text. Dates and times
// were exported between apostrophes, so they arrive as strings and the server converts them to the
// column's type.
QVariant boundValue(const SqlLiteral& v)
{
    switch (v.kind) {
    case SqlLiteral::Null:
        return {};
    case SqlLiteral::String:
        return v.text;
    case SqlLiteral::Binary:
        return QByteArray::fromHex(v.text.toLatin1());
    case SqlLiteral::Boolean:
        return v.text == QLatin1String("TRUE");
    case SqlLiteral::Number: {
        bool ok = false;
        const qint64 i = v.text.toLongLong(&ok);
        if (ok)
            return i;
        // The server turns the digits into the column's own type, exactly: no double in between.
        return v.text;
    }
    }
    return {};
}

// Moves each generator named after a table and its key column (TABLE_COLUMN_GEN, the schema's
// convention) past the highest key now stored, so that the next row the program adds takes a free key.
void raiseKeyGenerators(db::Transaction& tr, const std::map<QString, CatalogueTable>& tables)
{
    QStringList generators;
    db::Query g(
        tr,
        QStringLiteral(
            "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    g.open();
    while (g.next())
        generators << g.value(0).toString();
    g.close();
    for (const QString& gen : generators) {
        if (!db::isSafeIdentifier(gen) || !gen.endsWith(QLatin1String("_GEN")))
            continue;
        const CatalogueTable* owner = nullptr;
        QString column;
        for (const auto& [name, table] : tables) {
            // Among the tables whose name begins the generator's name, the longest one that also
            // has the column wins. Without this, where one table's name starts another's, the
            // shorter could take a generator that belongs to the longer.
            if (!gen.startsWith(name + QLatin1Char('_')) || (owner && owner->name.size() >= name.size()))
                continue;
            // Takes off the table's name, the underscore and the four signs of "_GEN". For
            // ENTETE_ENTREES_ID_ENT_ENT_GEN, 29 signs with a table name of 14, this takes 10 signs
            // from position 15: ID_ENT_ENT.
            const QString c = gen.mid(name.size() + 1, gen.size() - name.size() - 1 - 4);
            if (table.column(c)) {
                owner = &table;
                column = c;
            }
        }
        if (!owner)
            continue;
        bool ok = false;
        const qint64 highest =
            db::selectValue(
                tr, QStringLiteral("SELECT MAX(%1) FROM %2").arg(quotedName(column), quotedName(owner->name)))
                .toLongLong(&ok);
        // Where MAX gives no whole number, as with a text key, the generator stays as it is.
        if (!ok)
            continue;
        // A step of 0 reads the generator without moving it. With 100 read and a highest key of
        // 120, the next call adds 20; a generator already at or past the highest key is not
        // lowered. Firebird keeps generators outside transactions, so the rise remains even if the
        // commit after it fails, which costs only unused numbers.
        const qint64 current = db::nextGeneratorValue(tr, gen, 0);
        if (highest > current)
            db::nextGeneratorValue(tr, gen, highest - current);
    }
}

} // namespace

std::vector<InsertStatement> parseInsertScript(const QString& text, const QString& fileName)
{
    return InsertScriptReader(text, fileName).statements();
}

// Writes a value so that InsertScriptReader::literal() can read it back. A new type that falls to
// the default branch is written as quoted text, which the server must then be able to convert to
// the column's type.
QString sqlLiteral(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    const int type = value.userType();
    // Tested apart from the switch because Money's type number is only known at run time and
    // cannot be a case label.
    if (type == qMetaTypeId<Money>())
        return moneyLiteral(value.value<Money>());
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 17 significant digits are enough to get the same double back, though 0.1 then reads
        // 0.10000000000000001. Infinities and NaN have no literal in this syntax and become NULL.
        return std::isfinite(d) ? QString::number(d, 'g', 17) : QStringLiteral("NULL");
    }
    case QMetaType::QDate:
        // With dots, Firebird reads the day first, so 31.12 is not taken for a month 31.
        return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex().toUpper()) +
               QLatin1Char('\'');
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

ExchangeSummary exportTables(db::Database& database, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw TableExchangeError(
            QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(folder)));
    ExchangeSummary summary;
    // One snapshot: the files tell the database as it stood at one moment, whoever writes meanwhile.
    db::Transaction tr(database, {db::TransactionOptions::Snapshot, false, true, true});
    const std::map<QString, CatalogueTable> tables = catalogueTables(tr);
    for (const auto& [name, table] : tables) {
        if (table.columns.empty())
            continue;
        QStringList columns;
        for (const CatalogueColumn& c : table.columns)
            columns << quotedName(c.name);
        QString select =
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), quotedName(name));
        // A table without a primary key is written in whatever order the database returns its
        // rows.
        if (!table.key.isEmpty()) {
            QStringList key;
            for (const QString& k : table.key)
                key << quotedName(k);
            // In key order, so that a row referring to an earlier one of its own table comes after it.
            select += QStringLiteral(" ORDER BY ") + key.join(QStringLiteral(", "));
        }
        // The same column list serves the SELECT and the INSERT, so value i of a row belongs to
        // name i. Built once per table, as it repeats on each row.
        const QByteArray head = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                                    .arg(quotedName(name), columns.join(QStringLiteral(", ")))
                                    .toUtf8();
        ReplacingFile file(fileOf(folder, name));
        QIODevice& out = file.device();
        QByteArray buffer;
        qint64 rows = 0;
        try {
            db::Query q(tr, select);
            q.open();
            while (q.next()) {
                buffer += head;
                for (int i = 0; i < q.columnCount(); ++i) {
                    if (i > 0)
                        buffer += ", ";
                    buffer += sqlLiteral(q.isNull(i) ? QVariant() : q.value(i)).toUtf8();
                }
                buffer += ");\n";
                ++summary.rows;
                ++rows;
                // Written out each time it passes 1 MiB, so a large table is not held whole in
                // memory.
                if (buffer.size() > (1 << 20)) {
                    out.write(buffer);
                    buffer.clear();
                }
            }
            q.close();
        } catch (const db::DatabaseError& e) {
            throw TableExchangeError(
                QStringLiteral("La table %1 n'a pas pu être lue : %2").arg(name, db::refusalReason(e)));
        }
        // Written for an empty table too, whose file then holds this line alone with a count of 0.
        // The import accepts such a file and adds no rows, whereas a missing file of the fixed
        // order is refused.
        buffer += endLine(name, rows).toUtf8() + '\n';
        out.write(buffer);
        // Reached only when the table was read to its end and its closing line written. Each table
        // commits its own file, so an error on a later table comes after the files of the earlier
        // ones are done.
        file.commit();
        ++summary.tables;
    }
    tr.commit();
    return summary;
}

// Tells a caller beforehand whether the folder would replace the audit trail: if the database has
// the table, the presence of this file is enough for importTableFile to empty it.
bool folderHoldsAuditTrail(const QString& folder)
{
    return QFileInfo::exists(fileOf(folder, kAuditTable));
}

namespace {

// The tables in the order they are imported: the fixed order, then the others but the derived ones,
// the audit trail last (its file replaces what the database had and what the rows brought in have just
// written into it, so that the trail is the exported company's own). Every file of the fixed order is
// needed before a row is written.
QStringList importOrder(const std::map<QString, CatalogueTable>& tables, const QString& folder)
{
    QStringList order;
    // Names of the fixed order that this database lacks are passed over, and no file is asked for
    // them.
    for (const QString& t : importTableOrder())
        if (tables.count(t))
            order << t;
    for (const auto& [name, table] : tables)
        if (!order.contains(name) && !derivedTables().contains(name) && name != kAuditTable)
            order << name;
    if (tables.count(kAuditTable))
        order << kAuditTable;
    // The check runs here, before any file is opened, so a missing file is reported without first
    // importing those ahead of it. Tables outside the fixed order need no file; importTables skips
    // them when it is absent.
    for (const QString& t : importTableOrder())
        if (tables.count(t) && !QFileInfo::exists(fileOf(folder, t)))
            throw TableExchangeError(
                QStringLiteral("Importation refusée, rien n'a été importé.\nLe fichier %1 manque dans le "
                               "dossier %2.")
                    .arg(t + QStringLiteral(".sql"), QDir::toNativeSeparators(folder)));
    return order;
}

// The columns of a statement that are written, each with the position of its value; refuses a
// statement that writes another table, counts its values wrong or names a column the table lacks or
// twice. An identity key (the audit trail's) is drawn again: the rows this import adds draw from it too.
std::pair<QStringList, std::vector<int>> writtenColumns(const InsertStatement& st, const QString& name,
                                                        const CatalogueTable& table,
                                                        const std::map<QString, CatalogueTable>& tables,
                                                        const QString& fileName)
{
    if (st.table != name) {
        // Only chooses the wording. A derived table is reported as not being a table of the
        // program, although the database has it.
        const bool programTable = tables.count(st.table) && !derivedTables().contains(st.table);
        refuseStatement(
            fileName, st.line,
            programTable
                ? QStringLiteral("l'instruction écrit dans la table %1, pas dans %2").arg(st.table, name)
                : QStringLiteral("%1 n'est pas une table du programme").arg(st.table),
            st.text);
    }
    if (st.columns.size() != qsizetype(st.values.size()))
        refuseStatement(
            fileName, st.line,
            QStringLiteral("%1 colonnes pour %2 valeurs").arg(st.columns.size()).arg(st.values.size()),
            st.text);
    QStringList used;
    std::vector<int> valueOf;
    for (int i = 0; i < st.columns.size(); ++i) {
        const CatalogueColumn* c = table.column(st.columns[i]);
        if (!c)
            refuseStatement(fileName, st.line,
                            QStringLiteral("la table %1 n'a pas de colonne %2").arg(name, st.columns[i]),
                            st.text);
        // indexOf gives the first position of the name, so a second occurrence finds an index
        // other than its own. The test comes before the identity one, so an identity column named
        // twice is refused as well.
        if (st.columns.indexOf(st.columns[i]) != i)
            refuseStatement(fileName, st.line,
                            QStringLiteral("la colonne %1 est nommée deux fois").arg(st.columns[i]), st.text);
        if (c->identity)
            continue;
        used << c->name;
        // Keeps the link to the values once a column is left out. With columns ID, A, B and ID an
        // identity, used is A, B and valueOf is 1, 2: the value for A is still taken from position
        // 1 of the statement.
        valueOf.push_back(i);
    }
    return {used, valueOf};
}

// One prepared statement per list of columns a file uses (the export writes one per table).
class PreparedInserts
{
public:
    PreparedInserts(db::Transaction& tr, const QString& table) : m_tr(tr), m_table(table) {}

    db::Query& forColumns(const QStringList& used)
    {
        // The order of the columns is part of the signature: A, B and B, A are prepared
        // separately, since parameter P0 stands for a different column in each.
        const QString signature = used.join(QLatin1Char(','));
        auto it = m_prepared.find(signature);
        if (it != m_prepared.end())
            return *it->second;
        QStringList names;
        QStringList params;
        for (int i = 0; i < used.size(); ++i) {
            names << quotedName(used[i]);
            params << QStringLiteral(":P%1").arg(i);
        }
        // Each query is held through a pointer in the map, so the reference returned stays good
        // when other column lists are added. The queries use the transaction given to the
        // constructor, which must outlive this object.
        return *m_prepared
                    .emplace(signature,
                             std::make_unique<db::Query>(
                                 m_tr, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(quotedName(m_table), names.join(QStringLiteral(", ")),
                                                params.join(QStringLiteral(", ")))))
                    .first->second;
    }

private:
    db::Transaction& m_tr;
    QString m_table;
    std::map<QString, std::unique_ptr<db::Query>> m_prepared;
};

// A file that does not end as an export ends (its end line counting its statements) was cut or edited.
void refuseCutFile(const ScriptFileReader& reader, const QString& name, const QString& path,
                   qint64 statements)
{
    QStringList tail = reader.tail().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!tail.isEmpty() && tail.last().trimmed().isEmpty())
        tail.removeLast();
    // For UNITES with three statements, the last line must read "-- Fin de la table UNITES : 3
    // ligne(s).". Trimming both allows for a carriage return left by Windows line ends, and blank
    // lines after it were removed above.
    const QString expectedEnd = endLine(name, statements);
    if (tail.isEmpty() || tail.last().trimmed() != expectedEnd)
        throw TableExchangeError(
            QStringLiteral("Importation refusée, rien n'a été importé.\nLe fichier %1 ne se termine pas "
                           "comme une exportation se termine (« %2 ») : il a été coupé ou modifié.")
                .arg(QDir::toNativeSeparators(path), expectedEnd));
}

// The rows of one table's file, written in `tr`; the rows written. The audit trail's file replaces the
// trail.
qint64 importTableFile(db::Transaction& tr, const QString& name,
                       const std::map<QString, CatalogueTable>& tables, const QString& path,
                       ExchangeSummary& summary)
{
    // at() finds the table because importOrder returns only names taken from the catalogue.
    const CatalogueTable& table = tables.at(name);
    const QString fileName = name + QStringLiteral(".sql");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TableExchangeError(
            QStringLiteral("Importation refusée, rien n'a été importé.\nLe fichier %1 ne peut "
                           "pas être lu : %2.")
                .arg(QDir::toNativeSeparators(path), f.errorString()));
    if (name == kAuditTable) {
        // Done in the import's own transaction and before the file is read, so the old entries
        // come back if anything later is refused. The table comes last in the order, so entries
        // written while the other tables were filled go too.
        db::executeSql(tr, QStringLiteral("DELETE FROM AUDIT_LOG"));
        summary.auditTrailReplaced = true;
    }
    ScriptFileReader reader(f, fileName);
    PreparedInserts prepared(tr, name);
    qint64 statements = 0, rows = 0;
    InsertStatement st;
    while (reader.next(st)) {
        // Counted before the skip below, because the end line counts the statements in the file. A
        // statement naming only identity columns inserts nothing but still has to be in the count,
        // so statements can exceed rows.
        ++statements;
        const auto [used, valueOf] = writtenColumns(st, name, table, tables, fileName);
        if (used.isEmpty())
            continue;
        db::Query& insert = prepared.forColumns(used);
        // The query is reused from row to row; clearing it keeps a value of the previous row from
        // staying bound.
        insert.clearBindings();
        for (int i = 0; i < used.size(); ++i)
            insert.bind(QStringLiteral("P%1").arg(i), boundValue(st.values[size_t(valueOf[size_t(i)])]));
        try {
            insert.execute();
        } catch (const db::DatabaseError& e) {
            // Gives the database's refusal the file, line and text of the row, and turns it into
            // the error type that callers of the import expect.
            refuseStatement(fileName, st.line, db::refusalReason(e), st.text);
        }
        ++rows;
    }
    f.close();
    // The count is known only after the last statement, so by now the rows are already written in
    // the transaction. The refusal leaves them uncommitted, since the commit comes in importTables
    // after the last file.
    refuseCutFile(reader, name, path, statements);
    return rows;
}

} // namespace

// Adds the files' rows to what the database holds; apart from the audit trail, no table is emptied
// first. A row whose primary key is already stored is therefore refused by the database, and one
// refusal gives up the whole import.
ExchangeSummary importTables(db::Database& database, const QString& folder)
{
    db::Transaction tr(database);
    const std::map<QString, CatalogueTable> tables = catalogueTables(tr);
    ExchangeSummary summary;
    for (const QString& name : importOrder(tables, folder)) {
        const QString path = fileOf(folder, name);
        if (!QFileInfo::exists(path))
            continue;
        summary.rows += importTableFile(tr, name, tables, path, summary);
        ++summary.tables;
    }
    try {
        // Has to follow the last row, because it looks for the highest key stored. It sits in the
        // same try block as the commit so that a database error in either reaches the user as an
        // import refusal.
        raiseKeyGenerators(tr, tables);
        tr.commit();
    } catch (const db::DatabaseError& e) {
        throw TableExchangeError(
            QStringLiteral("Importation refusée, rien n'a été importé : %1").arg(db::refusalReason(e)));
    }
    return summary;
}

} // namespace vorta::closing
