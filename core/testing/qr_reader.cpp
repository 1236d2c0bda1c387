// The UTF-8 text of a result (zxing-cpp 1.4 gives the wide one unless asked).
#define ZX_USE_UTF8
#include "core/testing/qr_reader.h"

#include <QFileInfo>
#include <QProcess>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace vorta::test {

QString decodeQr(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of `gray`, which must stay alive until ReadBarcode
    // returns. The row stride is passed because QImage pads each row to a multiple of four bytes:
    // a row 101 pixels wide takes 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

QImage pdfPageImage(const QString& path, int page, int dpi)
{
    // For /t/a.pdf the picture becomes /t/a_page.png. The page number is not part of the name, so
    // rendering another page of the same PDF replaces the earlier picture.
    const QString prefix = QFileInfo(path).absolutePath() + QStringLiteral("/") +
                           QFileInfo(path).completeBaseName() + QStringLiteral("_page");
    QProcess p;
    // Equal -f and -l select one page, and -singlefile keeps pdftoppm from adding a page number to
    // the prefix, which the path loaded below counts on.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), path, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QImage(prefix + QStringLiteral(".png"));
}

QString zbarDecode(const QString& path)
{
    QProcess p;
    // --raw: the symbol's data alone; zbarimg ends each symbol with a line feed. Exit code 4 is "no
    // symbol found".
    p.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
             QStringLiteral("-Sqrcode.enable"), path});
    // Start-up is checked apart from the run, so that a missing program gets its own message and
    // is not taken for an unreadable picture.
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "zbarimg cannot be run (package zbar-tools): " << p.errorString().toStdString();
        return {};
    }
    if (!p.waitForFinished(60000) || (p.exitCode() != 0 && p.exitCode() != 4)) {
        ADD_FAILURE() << "zbarimg failed on " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Only the final line feed goes: two symbols A and B arrive as A, feed, B, feed, and the feed
    // between them stays as the separator.
    if (out.endsWith(QChar('\n')))
        out.chop(1);
    return out;
}

} // namespace vorta::test
