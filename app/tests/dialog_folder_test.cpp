// Where the file and folder dialogs of every screen open.
#include "core/settings/dialog_folder.h"
#include "core/settings/path_builder.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;

TEST(FileDialogFolder, OpensInTheDataFolderOrWhereTheCallerPoints)
{
    QTemporaryDir machine(test::tempRoot() + "/dialogs-XXXXXX");
    ASSERT_TRUE(machine.isValid());
    const QString data = machine.filePath("data");
    const QString archive = machine.filePath("archive");
    const QString backups = machine.filePath("sauvegardes");
    for (const QString& folder : {data, archive, backups})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Not created here: the check after the loop expects to find it made by the code under test.
    const QString fallback = machine.filePath("vorta-data");
    // The variable belongs to the whole process, so it is removed again at the end for the tests
    // that follow.
    qputenv("VORTA_DATA", fallback.toUtf8());

    const auto pathsWith = [&](const QString& folder, const QString& netDir) {
        ConnectionSettings s;
        s.local = 1;
        s.folder = folder;
        s.netDir = netDir;
        return PathBuilder(s, machine.filePath("bin"));
    };
    // Never created, so any path below it stands for a folder that is gone.
    const QString absent = machine.filePath("ailleurs");
    struct Case
    {
        const char* name;
        PathBuilder paths;
        QString preferred;
        QString expected;
    };
    // A preferred path counts if it is a folder or lies in one that exists; a bare name such as
    // "logo.jpg" is put in the data folder. "ailleurs/2025" has no existing parent, so the data
    // folder is used. Without a usable data folder the choice falls to netDir, then to the
    // VORTA_DATA folder.
    const Case cases[] = {
        {"nothing asked", pathsWith(data, archive), {}, data},
        {"a default file name", pathsWith(data, archive), "logo.jpg", data + "/logo.jpg"},
        {"an existing folder", pathsWith(data, archive), backups, backups},
        {"a file in an existing folder", pathsWith(data, archive), backups + "/c.FBK", backups + "/c.FBK"},
        {"a folder that is gone", pathsWith(data, archive), absent + "/2025", data},
        {"the data folder on the server only", pathsWith(absent, archive), {}, archive},
        {"no folder of the settings here", pathsWith(absent, absent + "/net"), {}, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileDialogFolder(c.paths, c.preferred).toStdString(), c.expected.toStdString());
    }
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    qunsetenv("VORTA_DATA");
}
