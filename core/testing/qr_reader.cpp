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
    const QString prefix = QFileInfo(path).absolutePath() + QStringLiteral("/") +
                           QFileInfo(path).completeBaseName() + QStringLiteral("_page");
    QProcess p;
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

} // namespace vorta::test
