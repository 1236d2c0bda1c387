#pragma once
// Test support: throw-away Firebird databases on the embedded engine, built from the project's
// own scripts once per test program and copied fresh for each test.
#include "core/db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vorta::test {

// The account the tests use on the embedded engine (only the user name matters there).
db::ConnectionParams embeddedParams(const QString& path);

// Folder where the build puts the program's runtime files (scripts beside the executable).
QString runtimeDir();

// A folder removed at the end of the test program.
QString tempRoot();

// Creates an empty database at `path` (removing an old file) and returns it connected.
std::unique_ptr<db::Database> createEmptyDatabase(const QString& path);

// Path of a pristine company database built once per test program from "creer_dossier.sql"
// and the update scripts found beside the program; `freshCompanyCopy` copies it for one test.
QString templateCompanyDatabase();
QString freshCompanyCopy(const QString& name);

// The same for the company-file list database ("liste_dossiers.sql").
QString templateListDatabase();
QString freshListCopy(const QString& name);

} // namespace vorta::test
