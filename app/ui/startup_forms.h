#pragma once
// The hidden forms that start-up creates after the main window: the 2025 G50 return, the TLS codes,
// the register workbook normaliser and the NIF check. Their subsystems replace these stand-ins; start-up
// sets nothing on them and relies on nothing from them.
#include <QWidget>

namespace vorta::standin {

class StartupForm : public QWidget
{
    Q_OBJECT
public:
    StartupForm(const char* name, QWidget* parent) : QWidget(parent, Qt::Window)
    {
        setObjectName(QString::fromLatin1(name));
        hide();
    }
};

} // namespace vorta::standin
