#pragma once
// The installation's settings files beside the program: "Tarmelo_Orsa.ini" (where the databases are)
// and "Vorta.ini" (report project, defaults of new articles, payroll database).
#include "core/money/money.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace vorta {

// A settings file or folder that cannot be created, or a settings file that is unsafe to use.
class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr auto kConnectionSettingsFile = "Tarmelo_Orsa.ini";
inline constexpr auto kProductSettingsFile = "Vorta.ini";

// The folder of the running executable (no trailing separator): the application's folder when a
// QCoreApplication exists, else the folder of /proc/self/exe. Asked once, by the program's start;
// everything else is given its folder.
QString programFolder();

// Section "Connection" of "Tarmelo_Orsa.ini", as the file gives it.
struct ConnectionSettings
{
    int color = 0xFFFFFF; // "cOLOR"
    int local = 0;        // "Local": 1 = the database server runs on this machine
    QString server;       // "Serveur": host, or host "/" port; empty = no server
    QString folder;       // "Folder": data folder; empty = the program's folder
    QString netDir;       // "Net_Dir": archive folder; empty = the program's folder

    // The file in `programFolder`; a missing file gives the defaults above.
    static ConnectionSettings read(const QString& programFolder);
};

// The data folder of a new installation: $VORTA_DATA, else ~/.local/share/vorta.
QString defaultDataFolder();

// When `programFolder` holds no "Tarmelo_Orsa.ini", creates the default data folder and a settings
// file for an embedded database in it (Local=1, Folder and Net_Dir = that folder), so that the first
// start needs no setup. Returns the settings in effect. Throws SettingsError when the folder or the
// file cannot be created; an existing file is only read.
ConnectionSettings ensureConnectionSettings(const QString& programFolder);

// "Vorta.ini" beside the program.
struct ProductSettings
{
    bool fileExists = false;
    // Section "Connection", "Rave_File": the report project file name; "Vorta.rav" when the file or
    // the key is missing or the value empty.
    QString raveFile = QStringLiteral("Vorta.rav");
    // Section "Connection", "M1", "M2", "tva": rates for new articles. Empty when the key is missing or
    // not a number: the callers' defaults differ (15/10/19, or 0 without a file).
    std::optional<Money> m1;
    std::optional<Money> m2;
    std::optional<Money> tva;
    // Section "PAIE", "Serveur" and "Folder", trimmed: where the payroll database lives.
    QString paieServer;
    QString paieFolder;

    static ProductSettings read(const QString& programFolder);
};

// The report project the build delivers beside the program: the folder of its layouts (the build copies
// the repository's reports/ there).
inline constexpr auto kDeliveredReportProject = "reports";

// The report project the program prints with: the file "Rave_File" names, beside the program. An older
// "Vorta.ini" names the default "Vorta.rav" or nothing; the program's own layouts then are the delivered
// project beside it, when it is there (a "Vorta.rav" of another program cannot be read as layouts).
QString reportProjectPath(const QString& programFolder);

// When `programFolder` holds no "Vorta.ini", writes one with every key the program reads from it:
// section "Connection" with "Rave_File" naming the delivered report project and the rates of new
// articles ("M1" 15, "M2" 10, "tva" 19), section "PAIE" with "Serveur" and "Folder" empty. An existing
// file is only read. Returns the settings in effect; throws SettingsError when the file cannot be
// written.
ProductSettings ensureProductSettings(const QString& programFolder);

} // namespace vorta
