/*
 * Turns a database failure into an error object, then into a sentence for the user. The object
 * keeps two texts: what(), which may carry a prefix, and the bare server text, which the wording
 * code searches. The category is tried first, then the SQLSTATE, then the GDS code, and a failure
 * that none of them explains is given by its number. Failures of other types join in the last
 * function, which tells them apart by their dynamic type.
 */
#include "core/db/database_error.h"

#include <QRegularExpression>
#include <ibase.h>
#include <new>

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
    // The constructor stored the prefixed text here too; putting the bare one back keeps
    // serverMessage() free of the prefix, which stays in what() alone.
    e.m_message = m_message;
    // The constructor takes no exception message, so without this copy refusalReason() would fall
    // back to the exception's name.
    e.m_exceptionMessage = m_exceptionMessage;
    return e;
}

QString categoryName(ErrorCategory c)
{
    switch (c) {
    case ErrorCategory::LockConflict:
        return QStringLiteral("lock conflict");
    case ErrorCategory::Duplicate:
        return QStringLiteral("duplicate");
    case ErrorCategory::ForeignKey:
        return QStringLiteral("foreign key");
    case ErrorCategory::UserException:
        return QStringLiteral("user exception");
    case ErrorCategory::LoginFailed:
        return QStringLiteral("login failed");
    case ErrorCategory::ConnectionLost:
        return QStringLiteral("connection lost");
    case ErrorCategory::NotFound:
        return QStringLiteral("not found");
    case ErrorCategory::InUse:
        return QStringLiteral("in use");
    case ErrorCategory::Conversion:
        return QStringLiteral("conversion");
    case ErrorCategory::Syntax:
        return QStringLiteral("syntax");
    case ErrorCategory::Other:
        break;
    }
    // Reached by Other alone among the categories; with no default label above, a compiler that
    // checks enum switches can point out a new category left without a name.
    return QStringLiteral("other");
}

QString refusalReason(const DatabaseError& e)
{
    switch (e.category()) {
    case ErrorCategory::LockConflict:
        return QStringLiteral(
            "la fiche est en cours de modification sur un autre poste ; réessayez dans un instant");
    case ErrorCategory::Duplicate:
        return QStringLiteral("une valeur qui doit être unique existe déjà dans la base");
    case ErrorCategory::ForeignKey:
        return QStringLiteral(
            "la fiche renvoie à une fiche qui n'existe pas, ou une autre fiche renvoie encore à elle");
    case ErrorCategory::UserException:
        // Empty when the exception was raised without a text; its name is then the best clue left.
        if (!e.exceptionMessage().isEmpty())
            return e.exceptionMessage();
        return QStringLiteral("la base refuse l'opération (%1)").arg(e.exceptionName());
    case ErrorCategory::LoginFailed:
        return QStringLiteral("le compte de connexion à la base de données est refusé");
    case ErrorCategory::ConnectionLost:
        return QStringLiteral("la connexion à la base de données est perdue");
    case ErrorCategory::NotFound:
        return QStringLiteral("la base de données est introuvable ou ne peut pas être ouverte");
    case ErrorCategory::InUse:
        return QStringLiteral(
            "la base de données est déjà ouverte par un autre programme sur cet ordinateur");
    // Conversion, Syntax and Other are too broad for a sentence at this point, so the codes below
    // get their chance first.
    default:
        break;
    }
    // The SQLSTATE tests stand before the Conversion test because a truncated string falls in that
    // category too and would get the vaguer sentence about types.
    if (e.sqlState() == QLatin1String("22001"))
        return QStringLiteral("un texte est plus long que sa colonne ne l'accepte");
    if (e.sqlState() == QLatin1String("22003"))
        return QStringLiteral("un nombre dépasse ce que sa colonne peut contenir");
    if (e.gdsCode() == isc_not_valid) {
        // "validation error for column "ARTICLES"."REF", value "*** null ***""
        static const QRegularExpression column(QStringLiteral("column ((?:\"[^\"]*\"\\.?)+)"));
        // Captures the run of quoted names after "column", dots included, then drops the quotes:
        // "ARTICLES"."REF" becomes ARTICLES.REF.
        const QRegularExpressionMatch m = column.match(e.serverMessage());
        if (m.hasMatch())
            return QStringLiteral("la valeur obligatoire de la colonne %1 manque")
                .arg(m.captured(1).remove(QLatin1Char('"')));
        return QStringLiteral("une valeur obligatoire manque");
    }
    if (e.gdsCode() == isc_check_constraint)
        return QStringLiteral("une valeur est refusée par une règle de la base");
    if (e.category() == ErrorCategory::Conversion)
        return QStringLiteral("une valeur ne convient pas au type de sa colonne");
    // Syntax errors end here, as does anything unclassified; the number is 0 when the error
    // carries no GDS code.
    return QStringLiteral("la base de données refuse l'opération (code %1)").arg(e.gdsCode());
}

QString failureReason(const std::exception& e)
{
    // Comes before the general case because a DatabaseError is a std::exception as well, and its
    // what() would show the server's own text.
    if (const auto* d = dynamic_cast<const DatabaseError*>(&e))
        return refusalReason(*d);
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("la mémoire manque");
    return QString::fromUtf8(e.what());
}

} // namespace vorta::db
