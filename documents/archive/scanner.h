#pragma once
// The scanners of this computer, through SANE. One page is scanned at a time; when a document
// feeder delivers several, the last one is the page.
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

namespace vorta::archive {

struct ScannerDevice
{
    QString name;  // SANE's device name ("test:0")
    QString label; // maker and model, for the user's choice
};

class Scanner
{
public:
    virtual ~Scanner() = default;
    // The scanners found; empty when none is configured.
    virtual QList<ScannerDevice> devices() = 0;
    // Scans one page on `device`; the image carries the scan's resolution. Throws ArchiveError with
    // the scanner's own reason when the scan fails; a null image when the user cancelled it on the
    // device.
    virtual QImage scan(const QString& device) = 0;
};

// The program's scanner interface (SANE initialised on creation, released on destruction).
std::unique_ptr<Scanner> makeSaneScanner();

} // namespace vorta::archive
