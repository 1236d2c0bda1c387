// vorta_test_templates <folder>: builds the test databases every test program starts from (the
// scripts' empty company, the company-file list, the test company and its list) once for a test run,
// into <folder>, where the programs' fixture copies them instead of building its own (db_fixture.h).
// CTest runs it as the set-up of the test_templates fixture (core/testing/CMakeLists.txt).
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorta_test_templates <folder>\n");
        return 2;
    }
    // Built from this build's scripts, never from the copies of an earlier run.
    qunsetenv("VORTA_TEST_TEMPLATES");
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.removeRecursively() || !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "vorta_test_templates: cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        for (const QString& built :
             {vorta::test::templateCompanyDatabase(), vorta::test::templateListDatabase(),
              vorta::test::testCompanyTemplate(), vorta::test::testListTemplate()}) {
            // Copied under another name and renamed once complete: a program never sees half a file.
            const QString target = folder.absoluteFilePath(QFileInfo(built).fileName());
            const QString copying = target + QStringLiteral(".copying");
            if (!QFile::copy(built, copying) || !QFile::rename(copying, target)) {
                std::fprintf(stderr, "vorta_test_templates: cannot copy %s\n", qPrintable(built));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorta_test_templates: %s\n", e.what());
        return 1;
    }
    return 0;
}
