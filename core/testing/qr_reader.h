#pragma once
// Reading QR codes back in tests: from an image, or from a PDF page rendered by poppler's pdftoppm
// as a user's viewer would show it; and by an independent reader, zbar's zbarimg, as a phone's
// scanner would read the page.
#include <QImage>
#include <QString>

namespace vorta::test {

// The text of the first QR code found in `image`; empty when none is found.
QString decodeQr(const QImage& image);
// Page `page` (1-based) of the PDF file at `path`, rendered at `dpi` by pdftoppm into a PNG beside it;
// fails the test and returns a null image when pdftoppm fails.
QImage pdfPageImage(const QString& path, int page, int dpi);
// What zbarimg reads from the QR codes of the picture file at `path` (the symbols' texts, one line feed
// between two); empty when it finds none. Fails the test when zbarimg cannot be run.
QString zbarDecode(const QString& path);

} // namespace vorta::test
