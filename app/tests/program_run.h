#pragma once
// The program as a test starts it: its folder laid out as the build delivers it (the executable and
// the list database's script), and the program started offscreen on a data folder of the test's.
#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace vorta::test {

// Copies the built program and the list database's script into `program`; false when a copy fails.
inline bool layProgramFolder(const QString& program)
{
    QDir().mkpath(program);
    const QDir built(runtimeDir());
    return QFile::copy(built.absoluteFilePath("vorta"), program + "/vorta") &&
           QFile::copy(built.absoluteFilePath("liste_dossiers.sql"), program + "/liste_dossiers.sql");
}

// Starts `program`'s executable offscreen on the data folder `data`; false when it did not start
// within ten seconds.
inline bool startProgram(QProcess& vorta, const QString& program, const QString& data)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VORTA_DATA", data);
    vorta.setProcessEnvironment(env);
    vorta.setProgram(program + "/vorta");
    vorta.start();
    return vorta.waitForStarted(10000);
}

} // namespace vorta::test
