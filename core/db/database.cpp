/*
 * Wraps Firebird's object API: attachments, transactions, and queries with named parameters whose
 * values are QVariants. A Query parses its text, prepares it on its transaction's database, binds
 * values into an input message, and decodes each row into m_row. Finished statements go back to a
 * store in the Database and serve the next query with the same text. Two generation counters, one
 * on the database and one on the transaction, tell a query that its statement or cursor belongs to
 * something that has ended. Statements, cursors and transactions must be released before the
 * attachment, which disconnect sees to.
 */
#include "core/db/database.h"

#include "core/db/cancel.h"
#include "core/db/fb_internal.h"
#include "core/money/money.h"

#include <ibase.h>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

using namespace Firebird;

namespace vorta::db {

using detail::guarded;
using detail::Status;

namespace {

constexpr unsigned kDialect = 3;

// Builds the block of connection options. An empty user, password or role is left out instead of
// being sent as an empty text. The caller owns the builder and must dispose of it, on failure too.
IXpbBuilder* newDpb(Status& st, const ConnectionParams& p)
{
    IXpbBuilder* dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!p.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    return dpb;
}

} // namespace

// Gives Firebird's "host/port:path" form: "srv", "/data/a.fdb" and 3050 give
// "srv/3050:/data/a.fdb". A server that already holds a slash keeps its own port, and a blank
// server gives the path alone, for a local file.
QString connectionString(const QString& server, const QString& path, int defaultPort)
{
    QString host = server.trimmed();
    if (host.isEmpty())
        return path;
    if (!host.contains(QChar('/')))
        host += QChar('/') + QString::number(defaultPort);
    return host + QChar(':') + path;
}

// ---------------------------------------------------------------- Database

// A prepared statement with what its query read from it once, waiting for the next query of its text.
struct PreparedStatement
{
    QString text; // the positional text sent to the server
    IStatement* stmt = nullptr;
    IMessageMetadata* inDescribed = nullptr;
    IMessageMetadata* outMeta = nullptr;
    unsigned stmtType = 0;
    ParsedSql parsed;
    std::vector<ColumnInfo> cols;
    std::vector<unsigned> outOffsets, outNullOffsets;
    std::size_t outLength = 0;

    // The pointers are cleared afterwards, so a second call does nothing. The metadata is released
    // along with the statement it describes.
    void release()
    {
        if (inDescribed)
            inDescribed->release();
        if (outMeta)
            outMeta->release();
        if (stmt)
            stmt->release();
        inDescribed = outMeta = nullptr;
        stmt = nullptr;
    }
};

// The statements no query is using. A statement is either here or in one Query, never in both:
// take removes it and handBack gives it back. Two queries open at once on the same text therefore
// each have their own.
struct Database::KeptStatements
{
    // Enough for the statements of a screen's work; the oldest go first.
    static constexpr std::size_t kLimit = 128;
    std::vector<PreparedStatement> idle; // oldest first

    std::optional<PreparedStatement> take(const QString& text)
    {
        // Searches from the newest end, where a statement just handed back is found first.
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->text == text) {
                PreparedStatement found = std::move(*it);
                // base() of a reverse iterator points one element further on, hence std::next.
                // found was moved out on the line before, so the erase only drops an emptied
                // entry.
                idle.erase(std::next(it).base());
                return found;
            }
        }
        return std::nullopt;
    }
    void keep(PreparedStatement&& p)
    {
        // A full store releases its oldest statement before taking the new one, so it does not
        // grow past kLimit.
        if (idle.size() >= kLimit) {
            idle.front().release();
            idle.erase(idle.begin());
        }
        idle.push_back(std::move(p));
    }
    void releaseAll()
    {
        for (PreparedStatement& p : idle)
            p.release();
        idle.clear();
    }
};

Database::Database() : m_kept(std::make_unique<KeptStatements>()) {}

// Statements now held by a Query are not touched; only the idle ones are released.
void Database::releaseKeptStatements()
{
    m_kept->releaseAll();
}

Database::~Database()
{
    // An exception leaving a destructor would end the program, so a failed disconnect is dropped
    // here.
    try {
        if (m_att)
            disconnect();
    } catch (...) {
    }
}

IMaster* Database::master()
{
    return detail::master();
}

// Does nothing when already attached. The options block and the provider are released on both
// paths, and m_att is set only when the attach succeeds.
void Database::connect()
{
    if (m_att)
        return;
    if (m_params.database.isEmpty())
        throw DatabaseError(ErrorCategory::NotFound,
                            QStringLiteral("Aucun fichier de base de données n'est indiqué."));
    guarded([&] {
        Status st;
        IXpbBuilder* dpb = newDpb(st, m_params);
        IProvider* prov = detail::master()->getDispatcher();
        try {
            m_att = prov->attachDatabase(&st, m_params.database.toUtf8().constData(),
                                         dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
    });
}

// Creates the file and stays attached to it. The user must not be attached already, since m_att
// would be overwritten and the first attachment lost.
void Database::create(int pageSize, int pageBuffers)
{
    if (m_att)
        throw DatabaseError(ErrorCategory::Other, QStringLiteral("La base est déjà connectée."));
    guarded([&] {
        Status st;
        IXpbBuilder* dpb = newDpb(st, m_params);
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertInt(&st, isc_dpb_sql_dialect, int(kDialect));
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        // Zero or less leaves the page cache at the server's own setting.
        if (pageBuffers > 0)
            dpb->insertInt(&st, isc_dpb_set_page_buffers, pageBuffers);
        IProvider* prov = detail::master()->getDispatcher();
        try {
            m_att = prov->createDatabase(&st, m_params.database.toUtf8().constData(),
                                         dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
    });
}

// Firebird keeps this page cache setting in the database itself, so attaching once with the option
// and detaching is enough. It uses an attachment of its own and needs no Database object.
void Database::storePageBuffers(const ConnectionParams& params, int pageBuffers)
{
    guarded([&] {
        Status st;
        IXpbBuilder* dpb = newDpb(st, params);
        dpb->insertInt(&st, isc_dpb_set_page_buffers, pageBuffers);
        IProvider* prov = detail::master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            att = prov->attachDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                       dpb->getBuffer(&st));
            att->detach(&st);
        } catch (...) {
            if (att)
                att->release();
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
    });
}

// To be called while another thread is inside a statement on this attachment: that statement then
// ends with an error in its own thread. This call does not wait for it.
void Database::cancelOperation()
{
    IAttachment* att = m_att;
    if (!att)
        return;
    Status st;
    try {
        att->cancelOperation(&st, fb_cancel_raise);
    } catch (const Firebird::FbException&) {
        // Nothing running (or the server refused): there is nothing to stop.
    }
}

void clearCancel(Database& db)
{
    IAttachment* att = db.attachment();
    if (!att)
        return;
    Status st;
    try {
        att->cancelOperation(&st, fb_cancel_disable); // drops a pending request
        // Must follow the disable, or later stop requests would be ignored for the rest of the
        // attachment.
        att->cancelOperation(&st, fb_cancel_enable);
    } catch (const Firebird::FbException&) {
    }
}

// The order matters: the hook runs while the attachment still works, then the transactions are
// rolled back, the idle statements released, and the attachment closed last.
void Database::disconnect()
{
    if (!m_att)
        return;
    if (m_beforeDisconnect)
        m_beforeDisconnect();
    // Loops over a copy, so a transaction that leaves the list meanwhile does not upset the loop.
    // A rollback that fails does not stop the others or the detach.
    for (Transaction* t : std::vector<Transaction*>(m_transactions)) {
        try {
            if (t->isActive())
                t->rollback();
        } catch (...) {
        }
    }
    m_kept->releaseAll();
    IAttachment* att = m_att;
    // Cleared before the detach, so the object counts as disconnected even if the server reports
    // an error. The new generation tells queries and transactions that what they hold belongs to
    // the old attachment.
    m_att = nullptr;
    ++m_generation;
    guarded([&] {
        Status st;
        try {
            att->detach(&st);
        } catch (...) {
            att->release();
            throw;
        }
    });
}

// Attaches first if needed, since Firebird drops a database through an attachment to it. The
// transactions and idle statements must go beforehand, as in disconnect.
void Database::drop()
{
    if (!m_att)
        connect();
    for (Transaction* t : std::vector<Transaction*>(m_transactions)) {
        try {
            if (t->isActive())
                t->rollback();
        } catch (...) {
        }
    }
    m_kept->releaseAll();
    IAttachment* att = m_att;
    m_att = nullptr;
    ++m_generation;
    guarded([&] {
        Status st;
        att->dropDatabase(&st);
    });
}

// True only if a full connection succeeds: a wrong password or a stopped server gives false just
// as a missing file does. presence tells these cases apart.
bool Database::exists(const ConnectionParams& params)
{
    if (params.database.isEmpty())
        return false;
    try {
        Database probe;
        probe.setParams(params);
        probe.connect();
        probe.disconnect();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The engine says "Error while trying to open file" followed by the system's own code: ENOENT (a
// missing file or folder) on Unix, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND on Windows. A remote
// server sends that code as its system's own text instead.
bool fileNotFound(const ISC_STATUS* v)
{
    // Holds the system's message in this machine's language as well as the usual English ones,
    // since a remote server sends text and not a code.
    static const QStringList missingTexts{QString::fromLocal8Bit(std::strerror(ENOENT)),
                                          QStringLiteral("No such file or directory"),
                                          QStringLiteral("The system cannot find the file specified."),
                                          QStringLiteral("The system cannot find the path specified.")};
    bool openFailed = false;
    // The status vector is a list of pairs, a type and its value, closed by isc_arg_end. A counted
    // string is the exception, with a length and a pointer after its type, so two entries are
    // skipped; treating it as a pair would put every later entry out of step.
    for (const ISC_STATUS* p = v; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_cstring) {
            p += 2;
            continue;
        }
        const ISC_STATUS value = *p++;
        if (type == isc_arg_gds && (value == isc_io_error || value == isc_io_open_err))
            openFailed = true;
        // A system code counts only after an open or I/O error has been seen, as the same number
        // elsewhere may concern something else.
        if (!openFailed)
            continue;
        if (type == isc_arg_unix && value == ENOENT)
            return true;
        if (type == isc_arg_win32 && (value == 2 || value == 3))
            return true;
        if (type == isc_arg_interpreted &&
            missingTexts.contains(QString::fromLocal8Bit(reinterpret_cast<const char*>(value)).trimmed()))
            return true;
    }
    return false;
}

} // namespace

// Answers Absent only when the error says the file was not found. Any other failure, such as a
// refused login, is thrown, so a caller does not take it for a missing database.
Database::Presence Database::presence(const ConnectionParams& params)
{
    if (params.database.isEmpty())
        throw DatabaseError(ErrorCategory::NotFound,
                            QStringLiteral("Aucun fichier de base de données n'est indiqué."));
    return guarded([&] {
        Status st;
        IXpbBuilder* dpb = newDpb(st, params);
        IProvider* prov = detail::master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            att = prov->attachDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                       dpb->getBuffer(&st));
        } catch (const FbException& e) {
            dpb->dispose();
            prov->release();
            if (fileNotFound(e.getStatus()->getErrors()))
                return Presence::Absent;
            throw;
        }
        dpb->dispose();
        prov->release();
        try {
            att->detach(&st);
        } catch (...) {
            att->release();
            throw;
        }
        return Presence::Present;
    });
}

void Database::registerTransaction(Transaction* t)
{
    m_transactions.push_back(t);
}

void Database::unregisterTransaction(Transaction* t)
{
    std::erase(m_transactions, t);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, TransactionOptions options) : m_db(&db), m_options(options)
{
    m_db->registerTransaction(this);
}

// Work not committed is rolled back. The transaction unregisters even if that fails, so the
// database keeps no pointer to a destroyed object.
Transaction::~Transaction()
{
    try {
        if (m_tra)
            rollback();
    } catch (...) {
    }
    m_db->unregisterTransaction(this);
}

void Transaction::start()
{
    if (m_tra)
        throw DatabaseError(ErrorCategory::Other, QStringLiteral("La transaction est déjà active."));
    if (!m_db->isConnected())
        throw DatabaseError(ErrorCategory::ConnectionLost,
                            QStringLiteral("La base de données n'est pas connectée."));
    guarded([&] {
        Status st;
        IXpbBuilder* tpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        // With ServerDefault the block stays empty, and the server applies its own defaults for
        // access, isolation and waiting.
        if (m_options.isolation != TransactionOptions::ServerDefault) {
            tpb->insertTag(&st, m_options.readOnly ? isc_tpb_read : isc_tpb_write);
            if (m_options.isolation == TransactionOptions::ReadCommitted) {
                tpb->insertTag(&st, isc_tpb_read_committed);
                tpb->insertTag(&st, m_options.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
            } else {
                tpb->insertTag(&st, isc_tpb_concurrency);
            }
            tpb->insertTag(&st, m_options.noWait ? isc_tpb_nowait : isc_tpb_wait);
        }
        try {
            m_tra = m_db->attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        } catch (...) {
            tpb->dispose();
            throw;
        }
        tpb->dispose();
    });
    // Remembered so that ensureStarted and rollback can tell whether the attachment has been
    // replaced since.
    m_dbGeneration = m_db->generation();
}

void Transaction::ensureStarted()
{
    if (m_tra && m_dbGeneration != m_db->generation()) {
        // The attachment went away under us: the server already rolled this back.
        m_tra->release();
        m_tra = nullptr;
        // Cursors opened under the old transaction compare this number in Query::next and
        // Query::close, and see that they are gone.
        ++m_generation;
    }
    if (!m_tra)
        start();
}

// Queries get their transaction here, so the first statement after a commit or a rollback starts a
// new one by itself.
ITransaction* Transaction::handle()
{
    ensureStarted();
    return m_tra;
}

void Transaction::commit()
{
    if (!m_tra)
        return;
    guarded([&] {
        Status st;
        m_tra->commit(&st);
    });
    // Cleared only once the commit has succeeded. If it throws, the transaction is still active
    // and the caller can correct the data or roll back.
    m_tra = nullptr;
    ++m_generation;
}

// The transaction goes on in the same context. Its generation does not change, so open cursors
// stay usable, unlike after commit.
void Transaction::commitRetaining()
{
    if (!m_tra)
        return;
    guarded([&] {
        Status st;
        m_tra->commitRetaining(&st);
    });
}

void Transaction::rollback()
{
    if (!m_tra)
        return;
    ITransaction* t = m_tra;
    // Cleared first, the reverse of commit: whatever the server answers, this object no longer
    // holds a transaction and the next statement starts a new one.
    m_tra = nullptr;
    ++m_generation;
    // The attachment it ran on is gone, and its work with it, so only the client's object remains
    // to be released. During disconnect the number has not changed yet, so that rollback does
    // reach the server.
    if (m_dbGeneration != m_db->generation()) {
        t->release();
        return;
    }
    guarded([&] {
        Status st;
        try {
            t->rollback(&st);
        } catch (...) {
            t->release();
            throw;
        }
    });
}

void Transaction::rollbackRetaining()
{
    if (!m_tra)
        return;
    guarded([&] {
        Status st;
        m_tra->rollbackRetaining(&st);
    });
}

// ---------------------------------------------------------------- named parameters

ParsedSql parseNamedParameters(const QString& sql)
{
    // Copies the text, replacing each :name with ? and listing the names in order of appearance.
    // "where A = :id and B = ':x'" gives "where A = ? and B = ':x'" with the one name ID. A name
    // used twice is listed twice, since the server sees two parameters.
    ParsedSql out;
    out.positional.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        QChar c = sql[i];
        if (c == '\'' || c == '"') {
            // Literal or quoted identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // In 'it''s' the two quotes in the middle are one character of the literal and
                    // do not end it.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // If the closing quote is missing, j is n: mid stops at the end of the text, and the
            // loop ends with i past it.
            out.positional += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // Comments are copied as they are, so a :name inside one is not taken for a parameter,
            // which would upset the count.
            int j = sql.indexOf(QChar('\n'), i);
            if (j < 0)
                j = n;
            out.positional += sql.mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.positional += sql.mid(i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$'))
                ++j;
            // Upper case, to match the keys under which bind stores the values; names are
            // therefore not case sensitive.
            out.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.positional += QChar('?');
            i = j;
        } else {
            out.positional += c;
            ++i;
        }
    }
    return out;
}

// For names pasted into SQL, where a parameter cannot stand. Only ASCII letters, digits, _ and $
// pass, at most 63 characters and no digit first, so no blank, quote or semicolon can get through.
bool isSafeIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_' && c != '$')
            return false;
    }
    return !name[0].isDigit();
}

// ---------------------------------------------------------------- Query

int ColumnInfo::charLength() const
{
    if (kind != Text)
        return 0;
    // The server gives lengths in bytes: a VARCHAR(12) in UTF8 has length 48, and 48 / 4 = 12.
    int bytesPerChar = (charSet == 4) ? 4 : (charSet == 3 ? 3 : 1); // UTF8, UNICODE_FSS
    return bytesPerChar ? length / bytesPerChar : length;
}

// Everything tied to the prepared statement and its cursor. dbGeneration says on which attachment
// the statement was prepared and trGeneration in which transaction the cursor was opened; a number
// that no longer matches means the server's side is gone.
struct Query::Impl
{
    IStatement* stmt = nullptr;
    IResultSet* rs = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IMessageMetadata* inDescribed = nullptr;
    std::vector<unsigned char> outBuf;
    std::vector<unsigned> outOffsets, outNullOffsets;
    ParsedSql parsed;
    std::vector<ColumnInfo> cols;
    QHash<QString, QVariant> bindings; // upper-case name -> value
    unsigned stmtType = 0;
    quint64 dbGeneration = 0;
    quint64 trGeneration = 0;
    bool haveRow = false;
    bool raw = false;
    bool block = false; // EXECUTE BLOCK: may change the schema through EXECUTE STATEMENT

    void releaseCursor()
    {
        if (rs) {
            try {
                Status st;
                // A close that succeeds also frees the cursor object. Only when it fails must the
                // object be released by hand.
                rs->close(&st);
            } catch (...) {
                rs->release();
            }
            rs = nullptr;
        }
        haveRow = false;
    }
    // The cursor goes before its statement. The bindings are not cleared, so values already bound
    // still serve after setSql.
    void releaseAll()
    {
        releaseCursor();
        if (stmt) {
            stmt->release();
            stmt = nullptr;
        }
        if (outMeta) {
            outMeta->release();
            outMeta = nullptr;
        }
        if (inDescribed) {
            inDescribed->release();
            inDescribed = nullptr;
        }
        cols.clear();
    }
};

Query::Query(Transaction& tr, const QString& sql) : m_tr(&tr), m_sql(sql), d(std::make_unique<Impl>()) {}

Query::~Query()
{
    try {
        if (d->rs && d->dbGeneration != m_tr->database().generation())
            d->rs = nullptr; // gone with its attachment
        // Comes before releaseAll: the pointers handed back are set to null here, so releaseAll
        // frees only what the store did not take.
        handBack();
        d->releaseAll();
    } catch (...) {
    }
}

namespace {

bool isExecuteBlock(const QString& text)
{
    static const QRegularExpression block(QStringLiteral("^\\s*EXECUTE\\s+BLOCK\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return block.match(text).hasMatch();
}

// Statements worth keeping: reads and writes of rows, procedure calls and savepoints. Schema changes
// and blocks (which may change the schema through EXECUTE STATEMENT) are prepared each time.
bool isReusable(unsigned type, const QString& text)
{
    switch (type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
    case isc_info_sql_stmt_savepoint:
        // The server reports a block as a select or a procedure call, so the type alone does not
        // tell it apart and the text is looked at as well.
        return !isExecuteBlock(text);
    default:
        return false;
    }
}

// What a statement's text gives once parsed. The program sends a few hundred distinct texts, most of them
// again and again (a line's insert at every line): each is parsed once per thread.
struct ParsedText
{
    ParsedSql parsed;
    QStringList uniqueNames;
    bool block = false;
};

// Returns a reference into the cache, good only until the next call, which may clear or rearrange
// the table. Callers copy what they need at once. One cache per thread, so no lock is needed.
const ParsedText& parsedText(const QString& sql)
{
    thread_local QHash<QString, ParsedText> cache;
    auto it = cache.constFind(sql);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= 2048)
        cache.clear(); // texts built with values pasted in would grow it without end
    ParsedText t;
    t.parsed = parseNamedParameters(sql);
    // parsed.names keeps repeats because it follows the positions of the ? marks; uniqueNames is
    // for callers who ask which names to bind.
    for (const QString& n : std::as_const(t.parsed.names))
        if (!t.uniqueNames.contains(n))
            t.uniqueNames.append(n);
    t.block = isExecuteBlock(t.parsed.positional);
    return *cache.insert(sql, std::move(t));
}

} // namespace

// Gives the statement to the store if it can serve again: not raw, of a reusable type and prepared
// on the present attachment. Otherwise it does nothing and the caller's releaseAll frees it.
void Query::handBack()
{
    if (!d->stmt || d->raw || d->dbGeneration != m_tr->database().generation() ||
        !m_tr->database().isConnected() || !isReusable(d->stmtType, d->parsed.positional))
        return;
    // The cursor must be closed first, as a statement with an open cursor could not be opened by
    // its next user.
    close();
    PreparedStatement p;
    p.text = d->parsed.positional;
    // exchange leaves null behind, so the statement has one owner and the releaseAll that follows
    // does not free it a second time.
    p.stmt = std::exchange(d->stmt, nullptr);
    p.inDescribed = std::exchange(d->inDescribed, nullptr);
    p.outMeta = std::exchange(d->outMeta, nullptr);
    p.stmtType = d->stmtType;
    p.parsed = std::move(d->parsed);
    p.cols = std::move(d->cols);
    p.outOffsets = std::move(d->outOffsets);
    p.outNullOffsets = std::move(d->outNullOffsets);
    p.outLength = d->outBuf.size();
    d->cols.clear();
    m_tr->database().m_kept->keep(std::move(p));
}

void Query::setSql(const QString& sql)
{
    // The same text keeps its prepared statement, and also an open cursor with its current row.
    if (sql == m_sql)
        return;
    close();
    handBack();
    d->releaseAll();
    m_sql = sql;
}

bool Query::isPrepared() const
{
    return d->stmt && d->dbGeneration == m_tr->database().generation();
}

// Takes a kept statement of the same text if there is one, and otherwise asks the server and reads
// the description of its columns. Either way m_row has one empty value per column afterwards. Does
// nothing if already prepared on this attachment.
void Query::prepare()
{
    if (isPrepared())
        return;
    if (d->stmt) {
        // Prepared on an attachment that no longer exists.
        d->rs = nullptr;
        d->stmt = nullptr;
        d->releaseAll();
    }
    if (d->raw) {
        // Raw text goes to the server untouched with no names, so a colon in it stays a colon.
        d->parsed = ParsedSql{m_sql, {}};
        d->block = isExecuteBlock(m_sql);
    } else {
        const ParsedText& t = parsedText(m_sql);
        d->parsed = t.parsed;
        d->block = t.block;
    }
    if (!d->raw && m_tr->database().isConnected()) {
        // The key is the text with ? marks, so two queries that differ only in their parameter
        // names share a statement. Each uses its own parse, which keeps its own names.
        if (std::optional<PreparedStatement> kept = m_tr->database().m_kept->take(d->parsed.positional)) {
            d->stmt = kept->stmt;
            d->inDescribed = kept->inDescribed;
            d->outMeta = kept->outMeta;
            d->stmtType = kept->stmtType;
            d->cols = std::move(kept->cols);
            d->outOffsets = std::move(kept->outOffsets);
            d->outNullOffsets = std::move(kept->outNullOffsets);
            // A buffer of this query's own, zeroed; only its length was kept with the statement.
            d->outBuf.assign(kept->outLength, 0);
            d->dbGeneration = m_tr->database().generation();
            m_row.assign(d->cols.size(), QVariant());
            return;
        }
    }
    // Starts a transaction if none is active, since Firebird prepares a statement within one.
    ITransaction* tra = m_tr->handle();
    guarded([&] {
        Status st;
        d->stmt =
            m_tr->database().attachment()->prepare(&st, tra, 0, d->parsed.positional.toUtf8().constData(),
                                                   kDialect, IStatement::PREPARE_PREFETCH_METADATA);
        d->stmtType = d->stmt->getType(&st);
        d->inDescribed = d->stmt->getInputMetadata(&st);
        d->outMeta = d->stmt->getOutputMetadata(&st);
        unsigned count = d->outMeta->getCount(&st);
        d->outBuf.assign(d->outMeta->getMessageLength(&st), 0);
        d->outOffsets.resize(count);
        d->outNullOffsets.resize(count);
        d->cols.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo& c = d->cols[i];
            c.name = QString::fromUtf8(d->outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(d->outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(d->outMeta->getRelation(&st, i));
            // The lowest bit of a Firebird type only says that the column can be null. It is
            // cleared so that the type can be compared with the SQL_ constants.
            c.sqlType = int(d->outMeta->getType(&st, i)) & ~1;
            c.subType = d->outMeta->getSubType(&st, i);
            c.scale = d->outMeta->getScale(&st, i);
            c.length = int(d->outMeta->getLength(&st, i));
            c.charSet = int(d->outMeta->getCharSet(&st, i));
            c.nullable = d->outMeta->isNullable(&st, i);
            switch (c.sqlType) {
            case SQL_TEXT:
            case SQL_VARYING:
                c.kind = ColumnInfo::Text;
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // A NUMERIC column arrives as an integer with a negative scale: 1234.57 is 123457
                // with scale -2.
                c.kind = c.scale < 0 ? ColumnInfo::Decimal : ColumnInfo::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.kind = ColumnInfo::Float;
                break;
            case SQL_TYPE_DATE:
                c.kind = ColumnInfo::Date;
                break;
            case SQL_TYPE_TIME:
                c.kind = ColumnInfo::Time;
                break;
            case SQL_TIMESTAMP:
                c.kind = ColumnInfo::Timestamp;
                break;
            case SQL_BOOLEAN:
                c.kind = ColumnInfo::Boolean;
                break;
            case SQL_BLOB:
                // Blob subtype 1 is text; the others are handed over as bytes.
                c.kind = c.subType == 1 ? ColumnInfo::TextBlob : ColumnInfo::BinaryBlob;
                break;
            default:
                c.kind = ColumnInfo::Unknown;
                break;
            }
            d->outOffsets[i] = d->outMeta->getOffset(&st, i);
            d->outNullOffsets[i] = d->outMeta->getNullOffset(&st, i);
        }
    });
    d->dbGeneration = m_tr->database().generation();
    m_row.assign(d->cols.size(), QVariant());
}

StatementType Query::type()
{
    prepare();
    switch (d->stmtType) {
    case isc_info_sql_stmt_select:
        return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd:
        return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert:
        return StatementType::Insert;
    case isc_info_sql_stmt_update:
        return StatementType::Update;
    case isc_info_sql_stmt_delete:
        return StatementType::Delete;
    case isc_info_sql_stmt_ddl:
        return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return StatementType::ExecProcedure;
    case isc_info_sql_stmt_set_generator:
        return StatementType::SetGenerator;
    default:
        return StatementType::Other;
    }
}

// Works from the text alone, so it needs neither a connection nor a prepared statement.
QStringList Query::paramNames()
{
    return parsedText(m_sql).uniqueNames;
}

void Query::bind(const QString& name, const QVariant& value)
{
    // Names come upper case from paramNames() and from most callers: no copy for those.
    const bool upper = std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLower(); });
    d->bindings.insert(upper ? name : name.toUpper(), value);
}

void Query::clearBindings()
{
    d->bindings.clear();
}

namespace {

// Holds the parameter values laid out as the server reads them. The destructor releases the
// metadata, so it is not lost when an execution throws.
struct InputMessage
{
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buf;
    ~InputMessage()
    {
        if (meta)
            meta->release();
    }
};

ISC_QUAD writeBlob(Status& st, IAttachment* att, ITransaction* tra, const QByteArray& bytes)
{
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    try {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            // One segment is at most 32767 bytes here, so 70000 bytes go as 32767, 32767 and 4466.
            // An empty value writes no segment and still gives a valid, empty blob.
            unsigned chunk = unsigned(std::min<qsizetype>(left, 32767));
            blob->putSegment(&st, chunk, p);
            p += chunk;
            left -= chunk;
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

QByteArray readBlob(Status& st, IAttachment* att, ITransaction* tra, ISC_QUAD id)
{
    QByteArray out;
    IBlob* blob = att->openBlob(&st, tra, &id, 0, nullptr);
    try {
        char buf[32768];
        for (;;) {
            unsigned got = 0;
            int r = blob->getSegment(&st, sizeof buf, buf, &got);
            // RESULT_SEGMENT means that the buffer was filled before the segment ended: the bytes
            // are good and the rest comes with the next call. Any other result ends the reading.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                out.append(buf, qsizetype(got));
            else
                break;
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return out;
}

ISC_DATE encodeDate(const QDate& d)
{
    return detail::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME encodeTime(const QTime& t)
{
    // Firebird counts time in ten-thousandths of a second, so 250 ms is sent as 2500.
    return detail::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                      unsigned(t.msec()) * 10);
}

} // namespace

namespace {

// The type the input message carries a bound value in (text as UTF-8 varchar, Money as a scaled
// INT64...); a text's bytes are kept in `text`. A blob parameter stays a blob id.
void describeInputValue(Status& st, IMetadataBuilder* b, unsigned i, const QVariant& v, unsigned descType,
                        QByteArray& text)
{
    const int t = v.userType();
    if (t == qMetaTypeId<vorta::Money>()) {
        b->setType(&st, i, SQL_INT64 | 1);
        b->setLength(&st, i, sizeof(ISC_INT64));
        // Four decimals: 12.34 travels as 123400 with scale -4, and the server rounds it to the
        // parameter's own scale. The | 1 on the types here marks the value as one that may be
        // null.
        b->setScale(&st, i, -4);
    } else if (t == QMetaType::Bool) {
        if (descType == SQL_BOOLEAN) {
            b->setType(&st, i, SQL_BOOLEAN | 1);
            b->setLength(&st, i, 1);
        } else {
            // A flag kept in a number column is sent as 0 or 1.
            b->setType(&st, i, SQL_INT64 | 1);
            b->setLength(&st, i, sizeof(ISC_INT64));
            b->setScale(&st, i, 0);
        }
    } else if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
               t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::UShort) {
        b->setType(&st, i, SQL_INT64 | 1);
        b->setLength(&st, i, sizeof(ISC_INT64));
        b->setScale(&st, i, 0);
    } else if (t == QMetaType::Double || t == QMetaType::Float) {
        b->setType(&st, i, SQL_DOUBLE | 1);
        b->setLength(&st, i, sizeof(double));
        b->setScale(&st, i, 0);
    } else if (t == QMetaType::QDate) {
        b->setType(&st, i, SQL_TYPE_DATE | 1);
        b->setLength(&st, i, sizeof(ISC_DATE));
    } else if (t == QMetaType::QTime) {
        b->setType(&st, i, SQL_TYPE_TIME | 1);
        b->setLength(&st, i, sizeof(ISC_TIME));
    } else if (t == QMetaType::QDateTime) {
        b->setType(&st, i, SQL_TIMESTAMP | 1);
        b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
    } else if (t == QMetaType::QByteArray) {
        text = v.toByteArray();
        b->setType(&st, i, SQL_VARYING | 1);
        b->setCharSet(&st, i, 1); // OCTETS
        // An empty value is described with length 1, not 0; the length written in front of its
        // bytes still says 0.
        b->setLength(&st, i, unsigned(std::max<qsizetype>(1, text.size())));
    } else {
        text = v.toString().toUtf8();
        b->setType(&st, i, SQL_VARYING | 1);
        b->setCharSet(&st, i, 4); // UTF8
        b->setLength(&st, i, unsigned(std::max<qsizetype>(1, text.size())));
    }
}

// Writes a bound value at `p` in the message's `type` (a blob is written first, its id stored).
void writeInputValue(Status& st, unsigned type, unsigned char* p, const QVariant& v, const QByteArray& text,
                     IAttachment* att, ITransaction* tra)
{
    switch (type) {
    case SQL_INT64: {
        // memcpy is used throughout because p is a place in a byte buffer, which need not be
        // aligned for the type.
        ISC_INT64 x;
        if (v.userType() == qMetaTypeId<vorta::Money>())
            x = v.value<vorta::Money>().units();
        else
            x = v.toLongLong();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_BOOLEAN:
        *p = v.toBool() ? 1 : 0;
        break;
    case SQL_DOUBLE: {
        double x = v.toDouble();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x = encodeDate(v.toDate());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x = encodeTime(v.toTime());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt = v.toDateTime();
        ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_VARYING: {
        // A varying value is a two-byte length followed by the bytes.
        unsigned short len = (unsigned short)text.size();
        std::memcpy(p, &len, sizeof len);
        std::memcpy(p + sizeof len, text.constData(), size_t(text.size()));
        break;
    }
    case SQL_BLOB: {
        QByteArray bytes = v.userType() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        // The blob must exist before the statement runs, in the same transaction, because the
        // message carries only its id.
        ISC_QUAD id = writeBlob(st, att, tra, bytes);
        std::memcpy(p, &id, sizeof id);
        break;
    }
    default:
        throw DatabaseError(ErrorCategory::Conversion,
                            QStringLiteral("Type de paramètre non pris en charge (%1).").arg(type));
    }
}

// Builds the input message from the described parameter types and the bound values. The message
// carries the value in the type that fits it and the server converts to the parameter's own type,
// exactly as it casts.
void fillInput(Status& st, InputMessage& msg, IMessageMetadata* described, const QStringList& names,
               const QHash<QString, QVariant>& bindings, IAttachment* att, ITransaction* tra)
{
    unsigned count = described->getCount(&st);
    if (count == 0)
        return;
    IMetadataBuilder* b = described->getBuilder(&st);
    // The values and the encoded texts are kept between the two passes: the first describes the
    // types and lengths, and the second writes the values once the offsets are known.
    std::vector<QVariant> values(count);
    std::vector<QByteArray> texts(count);
    try {
        for (unsigned i = 0; i < count; ++i) {
            // A name that was not bound gives an invalid value, which is sent as NULL. So a
            // comparison with a forgotten parameter selects nothing instead of raising an error.
            QVariant v = i < unsigned(names.size()) ? bindings.value(names[int(i)]) : QVariant();
            values[i] = v;
            unsigned descType = described->getType(&st, i) & ~1u;
            // Nulls and blobs keep the type the server described; a null needs no type of its own.
            if (v.isNull() || !v.isValid() || descType == SQL_BLOB)
                continue;
            describeInputValue(st, b, i, v, descType, texts[i]);
        }
        msg.meta = b->getMetadata(&st);
    } catch (...) {
        b->release();
        throw;
    }
    b->release();
    msg.buf.assign(msg.meta->getMessageLength(&st), 0);
    unsigned char* base = msg.buf.data();
    for (unsigned i = 0; i < count; ++i) {
        // The offsets come from the message's new metadata, not from the described one, because
        // the types and lengths chosen above have moved them.
        short* nullInd = reinterpret_cast<short*>(base + msg.meta->getNullOffset(&st, i));
        const QVariant& v = values[i];
        if (v.isNull() || !v.isValid()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        writeInputValue(st, msg.meta->getType(&st, i) & ~1u, base + msg.meta->getOffset(&st, i), v, texts[i],
                        att, tra);
    }
}

} // namespace

void Query::execute()
{
    prepare();
    close();
    // A kept statement would hold in use what a schema change alters.
    if (d->raw || d->stmtType == isc_info_sql_stmt_ddl || d->block)
        m_tr->database().releaseKeptStatements();
    ITransaction* tra = m_tr->handle();
    // Executing a select reads its first row and closes the cursor at once: value() then gives
    // that row, and there is nothing to close later.
    if (d->stmtType == isc_info_sql_stmt_select || d->stmtType == isc_info_sql_stmt_select_for_upd) {
        open();
        next();
        // Keep the row readable but free the cursor.
        std::vector<QVariant> keep = m_row;
        bool had = d->haveRow;
        // releaseCursor resets haveRow, so the flag is saved before and put back after.
        d->releaseCursor();
        m_row = keep;
        d->haveRow = had;
        return;
    }
    guarded([&] {
        Status st;
        InputMessage in;
        fillInput(st, in, d->inDescribed, d->parsed.names, d->bindings, m_tr->database().attachment(), tra);
        // Columns here mean a procedure's results or a RETURNING clause: the single row arrives
        // with the call and is decoded without a cursor.
        bool hasOut = !d->cols.empty();
        d->stmt->execute(&st, tra, in.meta, in.buf.empty() ? nullptr : in.buf.data(),
                         hasOut ? d->outMeta : nullptr, hasOut ? d->outBuf.data() : nullptr);
        if (hasOut) {
            decodeRow();
            d->haveRow = true;
        }
    });
}

// Runs the text as it stands, with no parameter names. What was prepared in the usual way is given
// back first, while raw is still false, since handBack does not keep raw statements. The query
// stays raw from then on.
void Query::executeRaw()
{
    if (!d->raw) {
        close();
        handBack();
        d->releaseAll();
        d->raw = true;
    }
    execute();
}

void Query::open()
{
    prepare();
    close();
    // A block that returns rows comes through here and not through execute, and it too may change
    // the schema.
    if (d->block)
        m_tr->database().releaseKeptStatements();
    ITransaction* tra = m_tr->handle();
    guarded([&] {
        Status st;
        InputMessage in;
        fillInput(st, in, d->inDescribed, d->parsed.names, d->bindings, m_tr->database().attachment(), tra);
        d->rs =
            d->stmt->openCursor(&st, tra, in.meta, in.buf.empty() ? nullptr : in.buf.data(), d->outMeta, 0);
    });
    // Records which transaction the cursor belongs to, for next and close to compare.
    d->trGeneration = m_tr->generation();
}

bool Query::next()
{
    if (!d->rs)
        return false;
    if (d->trGeneration != m_tr->generation()) {
        // The transaction ended (commit or rollback without retaining): its cursors are gone.
        d->rs->release();
        d->rs = nullptr;
        d->haveRow = false;
        return false;
    }
    return guarded([&] {
        Status st;
        int r = d->rs->fetchNext(&st, d->outBuf.data());
        // The end of the rows closes the cursor at once, so further calls return false at the
        // first test. m_row still holds the last row read.
        if (r != IStatus::RESULT_OK) {
            d->releaseCursor();
            return false;
        }
        decodeRow();
        d->haveRow = true;
        return true;
    });
}

// A cursor whose transaction or attachment has ended is only released on this side; asking the
// server to close it would fail. The prepared statement stays, ready to be opened again.
void Query::close()
{
    if (d->rs &&
        (d->trGeneration != m_tr->generation() || d->dbGeneration != m_tr->database().generation())) {
        d->rs->release();
        d->rs = nullptr;
    }
    d->releaseCursor();
}

bool Query::isOpen() const
{
    return d->rs != nullptr;
}

qint64 Query::rowsAffected()
{
    if (!d->stmt)
        return 0;
    return guarded([&] {
        Status st;
        return qint64(d->stmt->getAffectedRecords(&st));
    });
}

int Query::columnCount()
{
    prepare();
    return int(d->cols.size());
}

const std::vector<ColumnInfo>& Query::columns()
{
    prepare();
    return d->cols;
}

// Compares with the alias when the select gives one, without regard to case. Where two columns
// share a name the first is returned, and -1 means there is none.
int Query::columnIndex(const QString& name)
{
    prepare();
    for (size_t i = 0; i < d->cols.size(); ++i)
        if (d->cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An index out of range gives an invalid value and no error, so it reads like a NULL. fieldValue
// throws for an unknown name instead.
QVariant Query::value(int column) const
{
    if (column < 0 || size_t(column) >= m_row.size())
        return {};
    return m_row[size_t(column)];
}

QVariant Query::fieldValue(const QString& name)
{
    int i = columnIndex(name);
    if (i < 0)
        throw DatabaseError(ErrorCategory::Other, QStringLiteral("Colonne inconnue : %1").arg(name));
    return value(i);
}

bool Query::isNull(int column) const
{
    return value(column).isNull();
}

// Turns the message in outBuf into m_row, column by column, at the offsets prepare recorded. Texts
// and numbers are copied out, so the row stays readable after the cursor is closed or the buffer
// reused.
void Query::decodeRow()
{
    Status st;
    const unsigned char* base = d->outBuf.data();
    for (size_t i = 0; i < d->cols.size(); ++i) {
        const ColumnInfo& c = d->cols[i];
        QVariant& out = m_row[i];
        short nullInd;
        std::memcpy(&nullInd, base + d->outNullOffsets[i], sizeof nullInd);
        if (nullInd) {
            out = QVariant();
            continue;
        }
        const unsigned char* p = base + d->outOffsets[i];
        switch (c.sqlType) {
        case SQL_TEXT: {
            // A CHAR column comes padded with blanks to four bytes a character: the blanks at the end
            // (one byte each in UTF-8) are left out before the text is decoded, not after.
            const char* text = reinterpret_cast<const char*>(p);
            qsizetype n = c.length;
            while (n > 0 && text[n - 1] == ' ')
                --n;
            out = QString::fromUtf8(text, n);
            break;
        }
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            // Character set 1 is OCTETS: raw bytes, which decoding as UTF-8 would alter.
            if (c.charSet == 1)
                out = QByteArray(reinterpret_cast<const char*>(p + 2), len);
            else
                out = QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x;
            if (c.sqlType == SQL_SHORT) {
                short s;
                std::memcpy(&s, p, sizeof s);
                x = s;
            } else if (c.sqlType == SQL_LONG) {
                ISC_LONG l;
                std::memcpy(&l, p, sizeof l);
                x = l;
            } else {
                std::memcpy(&x, p, sizeof x);
            }
            if (c.scale == 0) {
                out = x;
            } else if (c.scale >= -4) {
                // Up to four decimals fit Money exactly: 123457 with scale -2 gives 1234.57. A
                // finer scale falls to the double below, so 1234567 with scale -6 gives 1.234567.
                out = QVariant::fromValue(vorta::Money::fromScaled(x, -c.scale));
            } else {
                double f = double(x);
                for (int k = 0; k < -c.scale; ++k)
                    f /= 10.0;
                out = f;
            }
            break;
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            out = double(f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double f;
            std::memcpy(&f, p, sizeof f);
            out = f;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            unsigned y, m, dd;
            detail::util()->decodeDate(x, &y, &m, &dd);
            out = QDate(int(y), int(m), int(dd));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            unsigned h, mi, s, fr;
            detail::util()->decodeTime(x, &h, &mi, &s, &fr);
            // fr is in ten-thousandths of a second, so 2500 becomes 250 ms; the last digit is
            // finer than QTime can hold.
            out = QTime(int(h), int(mi), int(s), int(fr / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, sizeof x);
            unsigned y, m, dd, h, mi, s, fr;
            detail::util()->decodeDate(x.timestamp_date, &y, &m, &dd);
            detail::util()->decodeTime(x.timestamp_time, &h, &mi, &s, &fr);
            out = QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(fr / 10)));
            break;
        }
        case SQL_BOOLEAN:
            out = bool(*p);
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // The row holds only the blob's id, so each blob that is not null costs further calls
            // to the server for every row, even if nobody reads the value.
            QByteArray bytes =
                guarded([&] { return readBlob(st, m_tr->database().attachment(), m_tr->handle(), id); });
            if (c.subType == 1)
                out = QString::fromUtf8(bytes);
            else
                out = bytes;
            break;
        }
        default:
            out = QVariant();
            break;
        }
    }
}

// ---------------------------------------------------------------- helpers

QVariant selectValue(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    // Gives the first column of the first row. No row and a NULL both come back as a null value,
    // so a caller who must tell them apart needs a Query of its own.
    Query q(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.close();
    return v;
}

void executeSql(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    Query q(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.execute();
}

qint64 nextGeneratorValue(Transaction& tr, const QString& generator, qint64 step)
{
    // The name goes into the text, since a generator cannot be a parameter, and is therefore
    // checked first. The number drawn is not given back by a rollback.
    if (!isSafeIdentifier(generator))
        throw DatabaseError(ErrorCategory::Syntax,
                            QStringLiteral("Nom de générateur invalide : %1").arg(generator));
    QVariant v =
        selectValue(tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step));
    return v.toLongLong();
}

namespace {

int refuseSignalShutdown(const int reason, const int, void*)
{
    // A result other than zero refuses the shutdown. Only one caused by a signal is refused, so
    // Firebird's client does not close itself when the program receives a termination signal,
    // while other shutdowns go on as usual.
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void leaveTerminationSignalsToProgram()
{
    ISC_STATUS_ARRAY status{};
    // fb_shut_confirmation asks for the call at the stage where a shutdown can still be refused.
    fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
}

} // namespace vorta::db
