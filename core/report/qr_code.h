#pragma once
// QR codes for the printed pages, through zxing-cpp.
#include <QImage>
#include <QString>

namespace vorta::report {

// The QR code of `text` at error-correction level L, the encoding chosen from the text (ISO-8859-1
// when every character fits, UTF-8 otherwise), with a quiet zone of 4 modules on each side: one
// pixel per module, black on white, as many pixels wide as high. A null image when the text does not
// fit the largest symbol (about 2,900 bytes).
QImage qrCodeImage(const QString& text);

} // namespace vorta::report
