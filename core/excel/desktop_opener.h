#pragma once
// Hands a finished file to the program the desktop associates with its type.
#include <QString>

namespace vorta::excel {

class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    // Opens the file; throws ExcelError when no program could be started for it.
    virtual void open(const QString& path) = 0;
};

// Opens through QDesktopServices; needs a running QGuiApplication (the program's).
class SystemDesktopOpener : public DesktopOpener
{
public:
    void open(const QString& path) override;
};

} // namespace vorta::excel
