#pragma once
#include <QString>
#include <stdexcept>

namespace vorta::db {

// What a caller can react to without reading the server's text.
enum class ErrorCategory {
    Other,
    LockConflict,   // another transaction holds the row (no wait) or updated it meanwhile
    Duplicate,      // unique or primary key violated
    ForeignKey,     // reference constraint violated
    UserException,  // a PSQL exception raised by a procedure or trigger (RUPTURE_STOCK...)
    LoginFailed,    // wrong account
    ConnectionLost, // network or server gone, database shut down
    NotFound,       // file or database does not exist / cannot be opened
    InUse,          // another program of this computer holds the file: the embedded engine opens a
                    // database for one process only
    Conversion,     // a value the server could not convert (e.g. a non-numeric number)
    Syntax,         // a statement the server could not prepare
};

// Every Firebird failure that leaves core/db. The message is the server's own text, optionally
// preceded by context added as the error rises ("Script creer_dossier.sql, ligne 12: ...").
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(ErrorCategory category, const QString& message, long gdsCode = 0, int sqlCode = 0,
                  const QString& sqlState = {}, const QString& exceptionName = {});

    ErrorCategory category() const { return m_category; }
    long gdsCode() const { return m_gds; }
    int sqlCode() const { return m_sqlCode; }
    QString sqlState() const { return m_sqlState; }
    // The full text as the server wrote it (several lines).
    QString serverMessage() const { return m_message; }
    // For user exceptions: the exception's name (RUPTURE_STOCK) and the message it carried.
    QString exceptionName() const { return m_exceptionName; }
    QString exceptionMessage() const { return m_exceptionMessage; }
    void setExceptionMessage(const QString& m) { m_exceptionMessage = m; }
    // Copy with a prefix describing where it happened.
    DatabaseError withContext(const QString& context) const;
    QString message() const { return QString::fromUtf8(what()); }

private:
    ErrorCategory m_category;
    QString m_message;
    long m_gds;
    int m_sqlCode;
    QString m_sqlState;
    QString m_exceptionName;
    QString m_exceptionMessage;
};

QString categoryName(ErrorCategory c);

// A refusal in French words for the user, told by its kind rather than by the server's English
// text: a text too long or a number too large for its column, a required value missing (with the
// column), a duplicate, a reference to a missing row or a row still referred to, a row another user
// holds, a lost connection, or the message a procedure's exception carries. A kind without words
// gives the server's code, for the support.
QString refusalReason(const DatabaseError& e);
// Any failure in such words: a database one as above, a lack of memory, or the message of the
// program's own errors (which are French).
QString failureReason(const std::exception& e);

} // namespace vorta::db
