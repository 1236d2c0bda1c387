/*
 * Turns a path into a PageSource that hands out its pages as images ready to file. openPageFile
 * looks at the content: a PDF goes to PdfPages, which keeps the document loaded and draws a page
 * when asked, while anything else is decoded at once into PicturePages. Page counts and sizes are
 * checked before a source is returned, though drawing a PDF page can still fail later.
 * pageFileFilter stands apart and builds the dialog's filter text.
 */
#include "documents/archive/page_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPdfDocument>
#include <QSet>

namespace vorta::archive {

namespace {

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

class PicturePages : public PageSource
{
public:
    explicit PicturePages(QImage image) : m_image(std::move(image)) {}
    int pageCount() const override { return 1; }
    // The index is ignored because there is one page; QImage shares its pixels, so returning it
    // copies none.
    QImage page(int) override { return m_image; }

private:
    QImage m_image;
};

// Built in two steps: the constructor keeps the path, and load() must succeed before pageCount()
// or page() is used. m_pdf stays loaded for the life of the source, since pages are drawn from it
// on demand.
class PdfPages : public PageSource
{
public:
    PdfPages(const QString& path) : m_path(path) {}

    void load()
    {
        const QPdfDocument::Error error = m_pdf.load(m_path);
        if (error == QPdfDocument::Error::IncorrectPassword)
            throw ArchiveError(QStringLiteral("Le fichier PDF « %1 » est protégé par un mot de passe.")
                                   .arg(shownName(m_path)));
        if (error != QPdfDocument::Error::None || m_pdf.pageCount() <= 0)
            throw ArchiveError(QStringLiteral("Le fichier PDF « %1 » est endommagé ou incomplet : il ne peut "
                                              "être lu.")
                                   .arg(shownName(m_path)));
        if (m_pdf.pageCount() > kMaxPdfPages)
            throw ArchiveError(QStringLiteral("Le fichier PDF « %1 » compte %2 pages : au plus %3 pages sont "
                                              "classées en une fois.")
                                   .arg(shownName(m_path))
                                   .arg(m_pdf.pageCount())
                                   .arg(kMaxPdfPages));
        // Every page's size is checked before the first is filed, so that none is filed in vain.
        for (int i = 0; i < m_pdf.pageCount(); ++i)
            pixelSize(i);
    }

    int pageCount() const override { return m_pdf.pageCount(); }

    QImage page(int index) override
    {
        QImage image = m_pdf.render(index, pixelSize(index));
        if (image.isNull())
            throw ArchiveError(QStringLiteral("La page %1 du fichier PDF « %2 » ne peut être dessinée.")
                                   .arg(index + 1)
                                   .arg(shownName(m_path)));
        return image;
    }

private:
    // The page at the archive's resolution (its size is given in points, 72 to the inch).
    QSize pixelSize(int index) const
    {
        const QSizeF points = m_pdf.pagePointSize(index);
        // A page of 595 x 842 points becomes 2479 x 3508 pixels, as 595 * 300 / 72 is 2479.17.
        const QSize pixels(qRound(points.width() * kArchiveDpi / 72.0),
                           qRound(points.height() * kArchiveDpi / 72.0));
        if (pixels.width() <= 0 || pixels.height() <= 0)
            throw ArchiveError(
                QStringLiteral("La page %1 du fichier PDF « %2 » n'a pas de dimensions lisibles.")
                    .arg(index + 1)
                    .arg(shownName(m_path)));
        // Widened before multiplying, since 50,000 x 50,000 would overflow a 32-bit int and defeat
        // the comparison.
        if (qint64(pixels.width()) * pixels.height() > kMaxPagePixels)
            throw ArchiveError(QStringLiteral("La page %1 du fichier PDF « %2 » est trop grande pour être "
                                              "archivée.")
                                   .arg(index + 1)
                                   .arg(shownName(m_path)));
        return pixels;
    }

    QString m_path;
    QPdfDocument m_pdf;
};

} // namespace

std::unique_ptr<PageSource> openPageFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("Le fichier « %1 » ne peut être ouvert.").arg(shownName(path)));
    // The mark is searched for in the first 1024 bytes, not at offset 0 alone, so a PDF with a few
    // bytes before its header is still recognised.
    const QByteArray head = file.read(1024);
    if (head.contains("%PDF-")) {
        // A complete PDF ends with its end-of-file mark; the reader would otherwise make do with
        // what a cut transfer left and file part of the document.
        file.seek(qMax<qint64>(0, file.size() - 1024));
        // For a file shorter than 1024 bytes the seek above went back to 0, so this reads the
        // whole file again.
        if (!file.read(1024).contains("%%EOF"))
            throw ArchiveError(QStringLiteral("Le fichier PDF « %1 » est endommagé ou incomplet : il ne peut "
                                              "être lu.")
                                   .arg(shownName(path)));
        file.close();
        auto pdf = std::make_unique<PdfPages>(path);
        pdf->load();
        return pdf;
    }
    file.close();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored in the picture, so that a photo taken sideways is filed
    // upright.
    reader.setAutoTransform(true);
    // Asked before read(), so that a picture reporting too large a size is refused without
    // decoding its pixels.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPagePixels)
        throw ArchiveError(
            QStringLiteral("L'image « %1 » est trop grande pour être archivée.").arg(shownName(path)));
    QImage image = reader.read();
    if (image.isNull())
        throw ArchiveError(QStringLiteral("Le fichier « %1 » n'est ni une image lisible ni un document PDF.")
                               .arg(shownName(path)));
    return std::make_unique<PicturePages>(std::move(image));
}

QString pageFileFilter()
{
    QStringList patterns;
    QSet<QString> seen;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        // Names are compared in lower case, so formats differing only in case give one pattern;
        // the list keeps Qt's order, which the set would lose.
        if (!seen.contains(ext)) {
            seen.insert(ext);
            patterns.append(QStringLiteral("*.") + ext);
        }
    }
    patterns.append(QStringLiteral("*.pdf"));
    return QStringLiteral("Images et documents PDF (%1);;Tous les fichiers (*)").arg(patterns.join(u' '));
}

} // namespace vorta::archive
