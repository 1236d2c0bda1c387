// The restores beside other workstations, against the private Firebird server on the loopback
// interface (scripts/fbserver.sh, started once for the test run).
#include "core/db/services.h"
#include "core/testing/test_company.h"
#include "sales/tests/soak/soak_rig.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vorta;

namespace {

int countIn(const soak::Server& server, const QString& path, const char* sql)
{
    auto d = soak::connect(server, path);
    db::Transaction tr(*d);
    return db::selectValue(tr, QLatin1String(sql)).toInt();
}

} // namespace

// A workstation that opens the company while the server reads the backup (minutes on a real
// company), saves a document and leaves before the database is replaced: its document must not go
// with the database given way. Either it could not attach during the restore, or the restore is
// refused and the document stays.
TEST(RestoreOnTheServer, NothingCommittedWhileTheBackupIsReadIsLost)
{
    const soak::Server server = soak::readServer();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString target = QDir(server.data).absoluteFilePath(QStringLiteral("CLI%1_2026.FDB").arg(tag));
    const QString fbk = QDir(server.data).absoluteFilePath(QStringLiteral("CLI%1_2026.FBK").arg(tag));
    ASSERT_TRUE(QFile::copy(test::testCompanyTemplate(), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto d = soak::connect(server, target);
        db::Transaction tr(*d);
        db::executeSql(tr, "CREATE TABLE T_POSTE (ID INTEGER NOT NULL PRIMARY KEY)");
        tr.commit();
    }
    db::Services svc(server.address(), server.user, server.password);
    svc.backup(target, fbk);

    bool tried = false, committed = false;
    svc.setProgress([&](const QString&) {
        if (tried)
            return;
        tried = true;
        try {
            auto workstation = soak::connect(server, target);
            db::Transaction tr(*workstation);
            db::executeSql(tr, "INSERT INTO T_POSTE VALUES (9001)");
            tr.commit();
            committed = true;
        } catch (const db::DatabaseError&) {
        }
    });
    bool restored = false;
    QString refusal;
    try {
        svc.restore(fbk, target);
        restored = true;
    } catch (const db::DatabaseError& e) {
        refusal = e.message();
    }
    ASSERT_TRUE(tried);
    if (committed) {
        EXPECT_FALSE(restored) << "the document saved during the restore went with the old database";
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Restauration refusée"))) << refusal.toStdString();
        EXPECT_EQ(countIn(server, target, "SELECT COUNT(*) FROM T_POSTE WHERE ID = 9001"), 1);
    } else {
        EXPECT_TRUE(restored) << refusal.toStdString();
        EXPECT_EQ(countIn(server, target, "SELECT COUNT(*) FROM T_POSTE"), 0);
    }
    // Online again for every workstation.
    EXPECT_NO_THROW(soak::connect(server, target));
    QFile::remove(target);
    QFile::remove(fbk);
    for (const QString& left : QDir(server.data).entryList({QStringLiteral("CLI%1_2026.FDB.*").arg(tag)}))
        ADD_FAILURE() << "left on the server: " << left.toStdString();
}
