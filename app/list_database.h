#pragma once
// The company-file list database ("vorta.fdb" in the data folder) at start-up: created from the
// program's "liste_dossiers.sql" on a new installation, connected, its transaction started and its
// schema brought up to date.
#include <QString>
#include <stdexcept>

namespace vorta {

class TDM;
class PathBuilder;

inline constexpr auto kListDatabaseScript = "liste_dossiers.sql";

class ListDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Points `GEST_DOS` at the list database of `paths`, creates it when it does not exist yet (the file
// is missing for the embedded engine, the server answers that there is no such database), connects it,
// starts `T_GEST_DOS` and runs the upgrade of the list schema. Throws the database's error, or
// ListDatabaseError when the creation script is missing; a database whose creation failed is dropped
// so that the next start tries again.
void openListDatabase(TDM& dm, const PathBuilder& paths, const QString& scriptFolder);

} // namespace vorta
