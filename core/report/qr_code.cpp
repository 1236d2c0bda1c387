#include "core/report/qr_code.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace vorta::report {

QImage qrCodeImage(const QString& text)
{
    // Byte mode in ISO-8859-1 when every character has a code below 256, in UTF-8 otherwise.
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 256;
    ZXing::BitMatrix matrix;
    try {
        // Width and height 0: the symbol at its own size, one pixel per module.
        matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                     .setMargin(4)
                     .setEncoding(latin1 ? ZXing::CharacterSet::ISO8859_1 : ZXing::CharacterSet::UTF8)
                     .encode(text.toStdWString(), 0, 0);
    } catch (const std::exception&) {
        return {};
    }
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

} // namespace vorta::report
