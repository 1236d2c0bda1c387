#include "core/db/database_error.h"

namespace vorta::db {

DatabaseError::DatabaseError(ErrorCategory category, const QString& message, long gdsCode, int sqlCode,
                             const QString& sqlState, const QString& exceptionName)
    : std::runtime_error(message.toStdString()), m_category(category), m_message(message), m_gds(gdsCode),
      m_sqlCode(sqlCode), m_sqlState(sqlState), m_exceptionName(exceptionName)
{
}

DatabaseError DatabaseError::withContext(const QString& context) const
{
    DatabaseError e(m_category, context + QStringLiteral(" : ") + m_message, m_gds, m_sqlCode, m_sqlState,
                    m_exceptionName);
    e.m_message = m_message;
    e.m_exceptionMessage = m_exceptionMessage;
    return e;
}

QString categoryName(ErrorCategory c)
{
    switch (c) {
    case ErrorCategory::LockConflict: return QStringLiteral("lock conflict");
    case ErrorCategory::Duplicate: return QStringLiteral("duplicate");
    case ErrorCategory::ForeignKey: return QStringLiteral("foreign key");
    case ErrorCategory::UserException: return QStringLiteral("user exception");
    case ErrorCategory::LoginFailed: return QStringLiteral("login failed");
    case ErrorCategory::ConnectionLost: return QStringLiteral("connection lost");
    case ErrorCategory::NotFound: return QStringLiteral("not found");
    case ErrorCategory::Conversion: return QStringLiteral("conversion");
    case ErrorCategory::Syntax: return QStringLiteral("syntax");
    case ErrorCategory::Other: break;
    }
    return QStringLiteral("other");
}

} // namespace vorta::db
