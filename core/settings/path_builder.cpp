/*
 * Turns the connection settings, a company code and a fiscal year into folders, file paths and the
 * text Firebird attaches with. The constructor resolves the data and archive folders once, and the
 * database path methods append to the data folder; the archive and journal functions take their
 * folder from the caller. Code and year pass checkedPathName before they are joined, and a refused
 * name throws PathError. The server setting is parsed only on demand, so a bad host does not
 * prevent a PathBuilder from being made.
 */
#include "core/settings/path_builder.h"

#include <QDir>

namespace vorta {

namespace {

// Compared by hand because QChar's own letter test also accepts accented and non-Latin letters.
bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString subjectOf(PathNameKind kind)
{
    switch (kind) {
    case PathNameKind::CompanyCode:
        return QStringLiteral("Le code dossier");
    case PathNameKind::FiscalYear:
        return QStringLiteral("L'exercice");
    case PathNameKind::FileName:
        return QStringLiteral("Le nom de fichier");
    }
    return {};
}

bool isHostName(const QString& host)
{
    if (host.isEmpty())
        return false;
    // Brackets enclose an IPv6 address, whose colons could otherwise not be told from the one
    // before the database path. Only the characters are checked: "[::1]" passes, "[]" is too
    // short.
    if (host.startsWith(u'[')) {
        if (host.size() < 3 || !host.endsWith(u']'))
            return false;
        for (QChar c : QStringView(host).mid(1, host.size() - 2)) {
            const char16_t u = c.unicode();
            if (!(isAsciiLetterOrDigit(u) || u == u':' || u == u'.'))
                return false;
        }
        return true;
    }
    for (QChar c : host) {
        const char16_t u = c.unicode();
        // A colon is refused here, as it ends the server part in "host/port:path".
        if (!(isAsciiLetterOrDigit(u) || u == u'.' || u == u'-' || u == u'_'))
            return false;
    }
    return true;
}

// Absolute, cleaned, without trailing separator; empty falls back to the program's folder.
QString resolvedFolder(const QString& setting, const QString& programFolder)
{
    const QString base = QDir::cleanPath(programFolder);
    const QString folder = setting.trimmed();
    // A relative setting starts at the program's folder: "../data" with "/opt/vorta" gives
    // "/opt/data". An absolute one ignores the base.
    QString path = folder.isEmpty() ? base : QDir::cleanPath(QDir(base).absoluteFilePath(folder));
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // The root becomes an empty text because the path methods append "/...": the list database is
    // then "/vorta.fdb" and not "//vorta.fdb".
    return path == QLatin1String("/") ? QString() : path;
}

} // namespace

QString checkedPathName(const QString& name, const QString& subject)
{
    if (name.isEmpty())
        throw PathError(QStringLiteral("%1 est vide.").arg(subject).toStdString());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!(isAsciiLetterOrDigit(u) || u == u'-' || u == u'_'))
            throw PathError(
                QStringLiteral("%1 « %2 » contient des caractères non autorisés (lettres, chiffres, "
                               "« - » et « _ » seulement).")
                    .arg(subject, name)
                    .toStdString());
    }
    return name;
}

QString checkedPathName(const QString& name, PathNameKind kind)
{
    return checkedPathName(name, subjectOf(kind));
}

ServerAddress parseServerAddress(const QString& setting)
{
    const QString text = setting.trimmed();
    const qsizetype slash = text.indexOf(u'/');
    ServerAddress address;
    address.host = (slash < 0 ? text : text.left(slash)).trimmed();
    if (slash >= 0) {
        bool ok = false;
        const int port = text.mid(slash + 1).trimmed().toInt(&ok);
        // Otherwise the port keeps the default of ServerAddress: "srv/3051" gives 3051,
        // "srv/70000" and "srv/abc" give 3055.
        if (ok && port > 0 && port <= 65535)
            address.port = port;
    }
    if (!isHostName(address.host))
        throw PathError(QStringLiteral("Le serveur « %1 » du fichier « %2 » n'est pas un nom d'hôte valide.")
                            .arg(text, QLatin1String(kConnectionSettingsFile))
                            .toStdString());
    return address;
}

// The settings are copied, so later changes to the caller's object do not reach the builder.
PathBuilder::PathBuilder(const ConnectionSettings& settings, const QString& programFolder)
    : m_settings(settings), m_dataFolder(resolvedFolder(settings.folder, programFolder)),
      m_archiveFolder(resolvedFolder(settings.netDir, programFolder))
{
}

QString PathBuilder::listDatabasePath() const
{
    return m_dataFolder + QStringLiteral("/vorta.fdb");
}

QString PathBuilder::companyDatabasePath(const QString& companyCode, const QString& year) const
{
    // Code "ABC" and year "2024" in "/data" give "/data/cliABC_2024.fdb".
    return m_dataFolder + QStringLiteral("/cli") + checkedPathName(companyCode, PathNameKind::CompanyCode) +
           u'_' + checkedPathName(year, PathNameKind::FiscalYear) + QStringLiteral(".fdb");
}

QString PathBuilder::connectionString(const QString& databasePath) const
{
    if (isEmbedded())
        return databasePath;
    // A bad host surfaces here as PathError, while the embedded case has returned before parsing.
    // Server "srv" and "/data/vorta.fdb" give "srv/3055:/data/vorta.fdb".
    const ServerAddress address = serverAddress();
    return address.host + u'/' + QString::number(address.port) + u':' + databasePath;
}

// Builds the text only and creates nothing on disk: "/arch", "ABC" and "2024" give
// "/arch/ARHICVES/CLIABC/2024".
QString archiveYearFolder(const QString& archiveFolder, const QString& companyCode, const QString& fiscalYear)
{
    const QString company = checkedPathName(companyCode, PathNameKind::CompanyCode);
    const QString year = checkedPathName(fiscalYear, PathNameKind::FiscalYear);
    return archiveFolder + QStringLiteral("/ARHICVES/CLI") + company + QLatin1Char('/') + year;
}

QString archivePagePath(const QString& archiveFolder, const QString& companyCode, const QString& fiscalYear,
                        qint64 pageKey)
{
    return archiveYearFolder(archiveFolder, companyCode, fiscalYear) + QLatin1Char('/') +
           QString::number(pageKey) + QStringLiteral(".JPG");
}

// The suffix is joined unchecked, so it must come from the program and not from typed text.
QString accountingJournalName(const QString& companyCode, const QString& fiscalYear, const QString& suffix)
{
    return checkedPathName(companyCode, PathNameKind::CompanyCode) + QLatin1Char('_') +
           checkedPathName(fiscalYear, PathNameKind::FiscalYear) + suffix;
}

QString accountingJournalPath(const QString& folder, const QString& companyCode, const QString& fiscalYear,
                              const QString& suffix)
{
    // A relative folder is resolved against the current working directory.
    return QDir(folder).absoluteFilePath(accountingJournalName(companyCode, fiscalYear, suffix));
}

} // namespace vorta
