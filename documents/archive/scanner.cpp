/*
 * Drives SANE to list scanners and to turn a scan into a QImage. SaneScanner holds the library
 * open for its lifetime; scan() opens the device through OpenDevice, asks usesFeeder how many
 * pages to expect, and calls readFrame until the pages end, keeping the last. The resolution is
 * then read back from the still open device and stamped on the image. Failed SANE calls during a
 * scan become ArchiveError through failScan, whereas a device without a readable resolution or
 * source option is simply treated as having none.
 */
#include "documents/archive/scanner.h"

#include "documents/archive/archive_pages.h"

#include <QByteArray>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace vorta::archive {

namespace {

// A feeder never delivers more than this in one scan; a source that keeps delivering is stopped.
constexpr int kMaxFeederPages = 50;

[[noreturn]] void failScan(const QString& step, SANE_Status status)
{
    throw ArchiveError(QStringLiteral("Le scanner a échoué (%1) : %2.")
                           .arg(step, QString::fromLocal8Bit(sane_strstatus(status))));
}

// Owns an open SANE handle, so the device is released on each way out of a scan, exceptions
// included. When sane_open fails the constructor throws, and the destructor does not run on a
// handle that was never opened.
class OpenDevice
{
public:
    explicit OpenDevice(const QString& name)
    {
        const SANE_Status status = sane_open(name.toLocal8Bit().constData(), &m_handle);
        if (status != SANE_STATUS_GOOD)
            failScan(QStringLiteral("ouverture de « %1 »").arg(name), status);
    }
    ~OpenDevice()
    {
        // Ends a scan that may still be in progress, for instance after a read error or when the
        // page limit stopped a feeder, before the handle is closed.
        sane_cancel(m_handle);
        sane_close(m_handle);
    }
    // A copy would close the same handle twice.
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle = nullptr;
};

// The option named `name`, or -1.
SANE_Int findOption(SANE_Handle h, const char* name)
{
    // Starts at 1 because SANE reserves option 0 for the number of options; a null descriptor
    // marks the end of the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            return -1;
        // Some options, such as group headings, may carry no name, hence the null test before
        // strcmp.
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

// The device's current resolution in dpi, or 0 when it cannot be read, which makes scan() leave
// the image's density alone.
int resolutionOf(SANE_Handle h)
{
    const SANE_Int option = findOption(h, SANE_NAME_SCAN_RESOLUTION);
    if (option < 0)
        return 0;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, option);
    SANE_Word value = 0;
    if (sane_control_option(h, option, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return 0;
    // SANE's fixed-point words carry 16 fractional bits: 75 dpi arrives as 4915200, and dividing
    // by 65536 gives 75 back.
    return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value)) : int(value);
}

// Judges by the selected source's name, lower-cased, so "ADF Front" or "Automatic Document Feeder"
// counts as a feeder and "Flatbed" does not. Without a readable source option the answer is false
// and one page is scanned.
bool usesFeeder(SANE_Handle h)
{
    const SANE_Int option = findOption(h, SANE_NAME_SCAN_SOURCE);
    if (option < 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, option);
    if (d->type != SANE_TYPE_STRING || d->size <= 0)
        return false;
    // SANE writes the string into the caller's buffer, which must hold the d->size bytes the
    // descriptor announces.
    QByteArray value(d->size, '\0');
    if (sane_control_option(h, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    const QString source = QString::fromLocal8Bit(value.constData()).toLower();
    return source.contains(QLatin1String("adf")) || source.contains(QLatin1String("feeder")) ||
           source.contains(QLatin1String("automatic"));
}

// Reads one frame; false when the device has no more documents (or the user cancelled).
bool readFrame(SANE_Handle h, QImage& out)
{
    SANE_Status status = sane_start(h);
    if (status == SANE_STATUS_NO_DOCS || status == SANE_STATUS_CANCELLED)
        return false;
    if (status != SANE_STATUS_GOOD)
        failScan(QStringLiteral("démarrage"), status);
    SANE_Parameters p{};
    status = sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD)
        failScan(QStringLiteral("paramètres"), status);
    // The conversion below handles a page delivered in a single frame, so colour sent as separate
    // red, green and blue passes is refused, as is one-bit colour.
    if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame ||
        (p.depth != 1 && p.depth != 8 && p.depth != 16) || (p.format == SANE_FRAME_RGB && p.depth == 1) ||
        p.pixels_per_line <= 0 || p.bytes_per_line <= 0)
        throw ArchiveError(
            QStringLiteral("Le scanner livre les pages dans un format que le programme ne lit pas "
                           "(choisissez le mode gris ou couleur sur 8 bits)."));
    QByteArray data;
    // The line count may be unknown (-1) until the scan ends, so it serves just to reserve memory;
    // the real height comes from the bytes received.
    if (p.lines > 0)
        data.reserve(qsizetype(p.lines) * p.bytes_per_line);
    QByteArray buffer(64 * 1024, '\0');
    for (;;) {
        SANE_Int length = 0;
        status = sane_read(h, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status == SANE_STATUS_CANCELLED)
            return false;
        if (status != SANE_STATUS_GOOD)
            failScan(QStringLiteral("lecture"), status);
        // sane_read may deliver less than the buffer holds, so only the reported length is kept.
        data.append(buffer.constData(), length);
    }
    // Integer division drops an unfinished last line: 2,550 bytes at 100 per line give 25 lines.
    const int lines = int(data.size() / p.bytes_per_line);
    if (lines <= 0)
        throw ArchiveError(QStringLiteral("Le scanner n'a livré aucune ligne."));
    const int width = p.pixels_per_line;
    const bool gray = p.format == SANE_FRAME_GRAY;
    QImage image(width, lines, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < lines; ++y) {
        // Source rows advance by bytes_per_line, which may include padding, and scanLine()
        // accounts for QImage's own: an RGB row 5 pixels wide takes 15 bytes but is stored in 16.
        const auto* src = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        uchar* dst = image.scanLine(y);
        const int samples = gray ? width : width * 3;
        for (int s = 0; s < samples; ++s) {
            // Samples end up as 8 bits. Of a 16-bit sample the high byte is kept, so 0xABCD
            // becomes 0xAB; one-bit samples are packed from the highest bit down, so sample 10 is
            // bit 5 of byte 1.
            if (p.depth == 8)
                dst[s] = src[s];
            else if (p.depth == 16)
                dst[s] = uchar(reinterpret_cast<const quint16*>(src)[s] >> 8);
            else // SANE's one-bit gray: 1 is black
                dst[s] = (src[s / 8] >> (7 - s % 8)) & 1 ? 0 : 255;
        }
    }
    out = image;
    return true;
}

class SaneScanner : public Scanner
{
public:
    SaneScanner()
    {
        SANE_Int version = 0;
        m_ready = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneScanner() override
    {
        // Paired with a successful sane_init, so a failed start is not followed by an exit.
        if (m_ready)
            sane_exit();
    }

    QList<ScannerDevice> devices() override
    {
        QList<ScannerDevice> out;
        const SANE_Device** list = nullptr;
        // SANE_TRUE limits the search to devices attached to this machine. The list belongs to
        // SANE, which is why its strings are copied into QStrings below.
        if (!m_ready || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
            return out;
        for (int i = 0; list[i]; ++i)
            out.append({QString::fromLocal8Bit(list[i]->name),
                        QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(list[i]->vendor),
                                                    QString::fromLocal8Bit(list[i]->model))});
        return out;
    }

    QImage scan(const QString& name) override
    {
        if (!m_ready)
            throw ArchiveError(QStringLiteral("L'interface des scanners n'a pu être initialisée."));
        OpenDevice device(name);
        const bool feeder = usesFeeder(device.handle());
        QImage last;
        // Without a feeder there is a single pass, since starting again could scan the same sheet
        // once more; with one, readFrame returning false ends the loop early.
        for (int page = 0; page < (feeder ? kMaxFeederPages : 1); ++page) {
            QImage image;
            if (!readFrame(device.handle(), image))
                break;
            last = image;
        }
        if (!last.isNull()) {
            const int dpi = resolutionOf(device.handle());
            if (dpi > 0) {
                // Qt stores density per metre: 75 dpi becomes 2953, which rounds back to 75.
                last.setDotsPerMeterX(qRound(dpi / 0.0254));
                last.setDotsPerMeterY(qRound(dpi / 0.0254));
            }
        }
        return last;
    }

private:
    bool m_ready = false;
};

} // namespace

std::unique_ptr<Scanner> makeSaneScanner()
{
    return std::make_unique<SaneScanner>();
}

} // namespace vorta::archive
