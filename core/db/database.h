#pragma once
// Firebird access through its OO API: attachments, explicit transactions, statements with named
// parameters, blobs and generators. The OO API types never leave this layer.
#include "core/db/database_error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IMaster;
} // namespace Firebird

namespace vorta::db {

// How to reach a database: `database` is a local path (embedded engine, no server) or
// "host/port:path" / "host:path" for a server. The account is a setting of the installation.
struct ConnectionParams
{
    QString database;
    QString user;
    QString password;
    QString role;
    QString charset = QStringLiteral("UTF8");
};

// Builds the string Firebird expects: a plain path when there is no server, otherwise
// "host/port:path" (port 3055 unless the server text names one as "host/port").
QString connectionString(const QString& server, const QString& path, int defaultPort = 3055);

// The engine's page cache for a company database, written into the file's header: 256 MB of its 8 KB
// pages, so that the movements of a few busy years stay in memory for the stock checks of every line
// typed (the engine's own default of 2,048 pages keeps little of them). The engine takes the memory as
// pages are read.
inline constexpr int kCompanyPageBuffers = 32768;

class Transaction;

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setParams(const ConnectionParams& p) { m_params = p; }
    const ConnectionParams& params() const { return m_params; }
    void setDatabaseName(const QString& name) { m_params.database = name; }
    QString databaseName() const { return m_params.database; }

    // Throws DatabaseError (LoginFailed, NotFound, ConnectionLost...) when it cannot attach.
    void connect();
    // Runs the before-disconnect hooks (the owner rolls back its transactions there), then detaches.
    // Transactions still open are rolled back by the server.
    void disconnect();
    bool isConnected() const { return m_att != nullptr; }

    // Creates the file (dialect 3, default character set UTF8) and leaves it attached; `pageBuffers`,
    // when above 0, is written into its header as the size of its page cache.
    void create(int pageSize = 8192, int pageBuffers = 0);
    // Writes the page-cache size into the header of the database `params` names, through an attachment
    // of its own (the database owner's right); it holds from the next time the engine opens the file.
    static void storePageBuffers(const ConnectionParams& params, int pageBuffers);
    // Drops the attached database file.
    void drop();

    // True when the database can be attached with these parameters; any failure gives false
    // and no attachment stays open.
    static bool exists(const ConnectionParams& params);
    // Whether a database is at `params`: Present when it attaches, Absent only when the engine (or the
    // server, for a remote path) found no file there. Any other failure to attach - the file held by
    // another program, the server unreachable or gone, a refused account - throws its DatabaseError, for
    // the file may well be there then. No attachment stays open.
    enum class Presence { Present, Absent };
    static Presence presence(const ConnectionParams& params);

    // Called before detaching (the data module rolls back its default transaction there).
    void setBeforeDisconnect(std::function<void()> hook) { m_beforeDisconnect = std::move(hook); }

    // Asks the server to stop the statement running on this attachment in another thread; that
    // call then fails with a DatabaseError whose gdsCode() is kCancelledCode. Safe to call from any
    // thread while the attachment is in use; does nothing when nothing runs or it is detached.
    void cancelOperation();
    static constexpr long kCancelledCode = 335544794L; // isc_cancelled

    Firebird::IAttachment* attachment() const { return m_att; }
    static Firebird::IMaster* master();
    // Bumped at every detach: statements and transactions made before are void.
    quint64 generation() const { return m_generation; }

    // A query handed back keeps its prepared statement here, so that the next query of the same text on
    // this attachment runs it again instead of preparing it anew (a document's lines post the same
    // statements line after line). Schema changes through this attachment, scripts and the detach let
    // them go first: a kept statement holds its tables and procedures in use.
    void releaseKeptStatements();

private:
    friend class Transaction;
    friend class Query;
    struct KeptStatements;
    std::unique_ptr<KeptStatements> m_kept;
    void registerTransaction(Transaction* t);
    void unregisterTransaction(Transaction* t);
    ConnectionParams m_params;
    Firebird::IAttachment* m_att = nullptr;
    std::function<void()> m_beforeDisconnect;
    std::vector<Transaction*> m_transactions;
    quint64 m_generation = 1;
};

struct TransactionOptions
{
    enum Isolation { ReadCommitted, Snapshot, ServerDefault };
    Isolation isolation = ReadCommitted;
    bool recordVersion = true; // read committed: see the last committed version, never wait on it
    bool noWait = true;        // a locked row fails at once with a lock conflict
    bool readOnly = false;

    // "read_committed", "rec_version", "nowait": the default of every screen.
    static TransactionOptions readCommitted() { return {}; }
    // No parameters: the server's defaults (snapshot, wait), as the database-creation component has.
    static TransactionOptions serverDefault() { return {ServerDefault, false, false, false}; }
};

// An explicit transaction. Destroyed while active, it rolls back.
class Transaction
{
public:
    explicit Transaction(Database& db, TransactionOptions options = TransactionOptions::readCommitted());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return *m_db; }
    void setOptions(const TransactionOptions& o) { m_options = o; }
    void start();
    // Starts the transaction if it is not running yet (statements call this).
    void ensureStarted();
    bool isActive() const { return m_tra != nullptr; }
    void commit();
    // Commits and keeps the transaction context, so open cursors stay valid.
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    Firebird::ITransaction* handle();

    // Monotonic counter bumped at each full commit or rollback (cursors opened before are gone).
    quint64 generation() const { return m_generation; }

private:
    Database* m_db;
    TransactionOptions m_options;
    Firebird::ITransaction* m_tra = nullptr;
    quint64 m_generation = 0;
    quint64 m_dbGeneration = 0;
};

enum class StatementType {
    Unknown,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    SetGenerator,
    Other
};

struct ColumnInfo
{
    QString name;     // alias as the select gives it (upper case unless quoted)
    QString field;    // underlying column, empty for expressions
    QString relation; // underlying table
    int sqlType = 0;  // SQL_* without the null bit
    int subType = 0;
    int scale = 0;  // negative for NUMERIC/DECIMAL
    int length = 0; // bytes
    int charSet = 0;
    bool nullable = true;
    enum Kind {
        Text,
        Integer,
        Decimal,
        Float,
        Date,
        Time,
        Timestamp,
        Boolean,
        TextBlob,
        BinaryBlob,
        Unknown
    };
    Kind kind = Unknown;
    // Declared character length for text columns.
    int charLength() const;
};

// A statement on one transaction with named parameters (":NAME", bound by name, case-insensitive;
// one name may stand in several places). Values travel as QVariant: NULL is an invalid/null
// QVariant; NUMERIC/DECIMAL up to four decimals come back as vorta::Money, beyond that as double;
// DATE/TIME/TIMESTAMP as QDate/QTime/QDateTime; text as QString; text blobs as QString, binary
// blobs as QByteArray; integers as qint64.
class Query
{
public:
    Query(Transaction& tr, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    Transaction& transaction() const { return *m_tr; }

    void prepare();
    bool isPrepared() const;
    StatementType type();

    // Named parameters found in the text, in order of first appearance, upper case.
    QStringList paramNames();
    void bind(const QString& name, const QVariant& value);
    Query& operator()(const QString& name, const QVariant& value)
    {
        bind(name, value);
        return *this;
    }
    void clearBindings();

    // Runs a statement that returns no cursor; EXECUTE PROCEDURE (and INSERT ... RETURNING)
    // leaves its single output row readable through value().
    void execute();
    // Sends the text as it stands, with no parameter parsing (PSQL bodies use ":VAR" themselves).
    void executeRaw();
    // Opens a cursor (SELECT, selectable procedure); then next() until false.
    void open();
    bool next();
    void close();
    bool isOpen() const;
    // Rows touched by the last execute().
    qint64 rowsAffected();

    int columnCount();
    const std::vector<ColumnInfo>& columns();
    int columnIndex(const QString& name); // -1 when absent (case-insensitive)
    QVariant value(int column) const;
    QVariant fieldValue(const QString& name);
    bool isNull(int column) const;
    // The whole current row (for buffering datasets).
    const std::vector<QVariant>& row() const { return m_row; }

private:
    struct Impl;
    void decodeRow();
    // Gives a reusable prepared statement to the attachment's kept statements.
    void handBack();
    Transaction* m_tr;
    QString m_sql;
    std::unique_ptr<Impl> d;
    std::vector<QVariant> m_row;
};

// Runs one statement with parameters and returns the first column of the first row (null if none).
QVariant selectValue(Transaction& tr, const QString& sql, const QVariantMap& params = {});
// Runs one statement with parameters, no result.
void executeSql(Transaction& tr, const QString& sql, const QVariantMap& params = {});
// GEN_ID(generator, step) on the given transaction (generators are outside transactions).
qint64 nextGeneratorValue(Transaction& tr, const QString& generator, qint64 step = 1);
// A name that may be pasted into SQL text as an identifier: letters, digits, "_" and "$" only.
bool isSafeIdentifier(const QString& name);

// Splits a text into ":NAME" parameter names and the positional text Firebird takes ("?"),
// skipping string literals, quoted identifiers and comments.
struct ParsedSql
{
    QString positional;
    QStringList names; // one entry per "?" in order
};
ParsedSql parseNamedParameters(const QString& sql);

// The client library answers SIGINT and SIGTERM by shutting every attachment of the process down
// under the program's feet. A program that ends itself in order on these signals (rolling back,
// detaching) calls this once: the library's own shutdown on a signal is then refused.
void leaveTerminationSignalsToProgram();

} // namespace vorta::db
