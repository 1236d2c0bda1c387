#pragma once
// Test support: throw-away Firebird databases on the embedded engine, built from the project's
// own scripts once per test program and copied fresh for each test.
#include "core/db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace vorta::test {

// The account the tests use on the embedded engine (only the user name matters there).
db::ConnectionParams embeddedParams(const QString& path);

// Folder where the build puts the program's runtime files (scripts beside the executable).
QString runtimeDir();

// A folder removed at the end of the test program.
QString tempRoot();

// The running test's name, fit for a file name (a parameterised test's "/" becomes "_").
QString currentTestName();

// Turns forced writes off in the header of the database at `path` (best with no attachment open): the
// engine then leaves page writes to the system instead of syncing each one. For test databases only,
// thrown away at the end of the program; the program's own files keep forced writes on. The fixture's
// templates and empty databases are made so, and every copy of them inherits it.
void writeWithoutSync(const QString& path);

// True when process `pid` holds a lock on the file `path`, as the embedded engine does on a database
// it has attached; reading the kernel's table of locks takes none.
bool lockedBy(qint64 pid, const QString& path);

// Creates an empty database at `path` (removing an old file) and returns it connected, without
// forced writes.
std::unique_ptr<db::Database> createEmptyDatabase(const QString& path);

// The first column of the first row of `sql` as another workstation sees the database at
// `path`: only what was committed.
QVariant committedValue(const QString& path, const QString& sql);

// Path of a pristine company database built once per test program from "creer_dossier.sql"
// and the update scripts found beside the program, with no row of its own; `freshCompanyCopy`
// copies it for one test. Tests of the scripts, the procedures and the stock computations start
// here and write every row they count; the tests of the program's documents start from the test
// company (test_company.h).
QString templateCompanyDatabase();
QString freshCompanyCopy(const QString& name);

// The same for the company-file list database ("liste_dossiers.sql").
QString templateListDatabase();
QString freshListCopy(const QString& name);

// A database file under tempRoot() named `fileName`, made once per test program by `build`
// (which writes the file at the path it is given). A failed build leaves no file behind, so the
// next test does not take it for a template. Under CTest, the templates of the scripts' empty company,
// of the company-file list and of the test company are built once for the whole run instead (the
// test_templates fixture of core/testing, in the folder VORTA_TEST_TEMPLATES names): a file of that
// name there is copied, not built. A program run by hand builds its own.
QString buildOnce(const QString& fileName, const std::function<void(const QString& path)>& build);

// A copy of `templatePath` for one test, under a unique name starting with `name`.
QString freshCopy(const QString& templatePath, const QString& name);

} // namespace vorta::test
