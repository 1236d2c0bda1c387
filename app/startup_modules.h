#pragma once
// The data modules that start-up creates after the central and entry-reference ones: reports and
// report templates. Their subsystems replace these stand-ins; start-up only hands the report module
// the project file name read from "Vorta.ini".
#include <QObject>
#include <QString>

namespace vorta::standin {

class DataModule : public QObject
{
    Q_OBJECT
public:
    explicit DataModule(const char* name, QObject* parent = nullptr) : QObject(parent)
    {
        setObjectName(QString::fromLatin1(name));
    }
    // The report project file (report data module only).
    QString projectFile;
};

} // namespace vorta::standin
