/*
 * Reads the connection and product settings from INI files in the program folder, creating each
 * file with starting values when it is missing. The read functions never write and fall back to
 * defaults; the ensure functions leave an existing file untouched, or else write one and return
 * what reading it back gives. Failure to create the data folder or save a file is thrown as a
 * SettingsError. The report project path is worked out from the product settings.
 */
#include "core/settings/connection_settings.h"

#include "core/settings/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vorta {

namespace {

const QString kConnection = QStringLiteral("Connection");

} // namespace

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object Qt cannot give its folder, so the Linux link to the running
    // program is used. It must be resolved first: the folder of the link itself would be
    // /proc/self.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath();
}

ConnectionSettings ConnectionSettings::read(const QString& programFolder)
{
    ConnectionSettings s;
    const IniFile ini(programFolder + u'/' + QLatin1String(kConnectionSettingsFile));
    if (!ini.fileExisted())
        return s;
    s.local = ini.readInteger(kConnection, QStringLiteral("Local"), 0);
    s.server = ini.readString(kConnection, QStringLiteral("Serveur"));
    s.folder = ini.readString(kConnection, QStringLiteral("Folder"));
    s.netDir = ini.readString(kConnection, QStringLiteral("Net_Dir"));
    // The unusual spelling of this key is shared with ensureConnectionSettings, so both places
    // must change together.
    s.color = ini.readInteger(kConnection, QStringLiteral("cOLOR"), 0xFFFFFF);
    return s;
}

// The environment variable wins over the home folder. Its path is only normalised,
// "/srv/a/../vorta" becoming "/srv/vorta"; creating the folder is left to the caller.
QString defaultDataFolder()
{
    const QString fromEnv = qEnvironmentVariable("VORTA_DATA");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    return QDir::homePath() + QStringLiteral("/.local/share/vorta");
}

ConnectionSettings ensureConnectionSettings(const QString& programFolder)
{
    const QString path = programFolder + u'/' + QLatin1String(kConnectionSettingsFile);
    if (QFileInfo::exists(path))
        return ConnectionSettings::read(programFolder);

    const QString data = defaultDataFolder();
    // The folder is made before the file is written. If that fails, no settings file is left
    // behind and the next start tries again.
    if (!QDir().mkpath(data))
        throw SettingsError(
            QStringLiteral("Impossible de créer le dossier de données « %1 ».").arg(data).toStdString());

    IniFile ini(path);
    // A new installation is written as local, whereas a file that lacks this key reads as 0.
    ini.writeInteger(kConnection, QStringLiteral("Local"), 1);
    ini.writeString(kConnection, QStringLiteral("Serveur"), QString());
    ini.writeString(kConnection, QStringLiteral("Folder"), data);
    ini.writeString(kConnection, QStringLiteral("Net_Dir"), data);
    ini.writeInteger(kConnection, QStringLiteral("cOLOR"), 0xFFFFFF);
    if (!ini.save())
        throw SettingsError(ini.errorString().toStdString());
    return ConnectionSettings::read(programFolder);
}

ProductSettings ProductSettings::read(const QString& programFolder)
{
    ProductSettings s;
    const IniFile ini(programFolder + u'/' + QLatin1String(kProductSettingsFile));
    if (!ini.fileExisted())
        return s;
    s.fileExists = true;
    // An empty name keeps the default already held by the structure.
    const QString rave = ini.readString(kConnection, QStringLiteral("Rave_File"));
    if (!rave.isEmpty())
        s.raveFile = rave;
    // Empty text gives no value rather than zero, so a rate that was not set can be told from a
    // rate of 0.
    const auto rate = [&](const char* key) -> std::optional<Money> {
        const QString text = ini.readString(kConnection, QLatin1String(key));
        return text.isEmpty() ? std::nullopt : Money::parse(text);
    };
    s.m1 = rate("M1");
    s.m2 = rate("M2");
    s.tva = rate("tva");
    const QString paie = QStringLiteral("PAIE");
    s.paieServer = ini.readString(paie, QStringLiteral("Serveur")).trimmed();
    s.paieFolder = ini.readString(paie, QStringLiteral("Folder")).trimmed();
    return s;
}

QString reportProjectPath(const QString& programFolder)
{
    const QDir program(programFolder);
    const QString named = ProductSettings::read(programFolder).raveFile;
    const QString delivered = program.absoluteFilePath(QLatin1String(kDeliveredReportProject));
    // The delivered project replaces the default name only, compared without regard to case, and
    // only if it exists as a folder. Another name is resolved against the program folder, and an
    // absolute path stays as it is.
    if (named.compare(ProductSettings().raveFile, Qt::CaseInsensitive) == 0 && QFileInfo(delivered).isDir())
        return delivered;
    return program.absoluteFilePath(named);
}

ProductSettings ensureProductSettings(const QString& programFolder)
{
    const QString path = programFolder + u'/' + QLatin1String(kProductSettingsFile);
    // An existing file is not completed: keys it lacks are handled by the defaults in read().
    if (QFileInfo::exists(path))
        return ProductSettings::read(programFolder);

    IniFile ini(path);
    ini.writeString(kConnection, QStringLiteral("Rave_File"), QLatin1String(kDeliveredReportProject));
    ini.writeString(kConnection, QStringLiteral("M1"), QStringLiteral("15"));
    ini.writeString(kConnection, QStringLiteral("M2"), QStringLiteral("10"));
    ini.writeString(kConnection, QStringLiteral("tva"), QStringLiteral("19"));
    const QString paie = QStringLiteral("PAIE");
    ini.writeString(paie, QStringLiteral("Serveur"), QString());
    ini.writeString(paie, QStringLiteral("Folder"), QString());
    if (!ini.save())
        throw SettingsError(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                                .arg(path, ini.errorString())
                                .toStdString());
    return ProductSettings::read(programFolder);
}

} // namespace vorta
