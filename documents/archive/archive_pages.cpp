#include "documents/archive/archive_pages.h"

#include "core/common/replacing_file.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/settings/path_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <memory>
#include <vector>

namespace vorta::archive {

ArchiveError::ArchiveError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Dots per metre of the archive's resolution, as QImage keeps it (300 dpi: 11 811).
int archiveDotsPerMeter()
{
    return qRound(kArchiveDpi / 0.0254);
}

// The page as JPEG keeps it: opaque (transparent parts on white) and at the archive's resolution.
QImage archivedImage(const QImage& page)
{
    QImage out(page.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, page);
    }
    out.setDotsPerMeterX(archiveDotsPerMeter());
    out.setDotsPerMeterY(archiveDotsPerMeter());
    return out;
}

void writeArchivedPage(const QImage& page, ReplacingFile& file)
{
    QImageWriter writer(&file.device(), "jpeg");
    if (!writer.write(archivedImage(page)))
        throw ArchiveError(QStringLiteral("La page ne peut être écrite dans « %1 » : %2.")
                               .arg(QDir::toNativeSeparators(file.target()), writer.errorString()));
}

// Rethrows what filing a page met as the French message the screen shows.
[[noreturn]] void rethrowAsArchiveError()
{
    try {
        throw;
    } catch (const ArchiveError&) {
        throw;
    } catch (const FileWriteError& e) {
        throw ArchiveError(e.message());
    } catch (const PathError& e) {
        throw ArchiveError(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        throw ArchiveError(
            QStringLiteral("La page n'a pas été classée : %1").arg(QString::fromUtf8(e.what())));
    }
}

class SinglePage : public PageSource
{
public:
    explicit SinglePage(QImage image) : m_image(std::move(image)) {}
    int pageCount() const override { return 1; }
    QImage page(int) override { return m_image; }

private:
    QImage m_image;
};

} // namespace

ArchivePages::ArchivePages(data::Dataset& archives, ArchivePlace place)
    : m_archives(archives), m_place(std::move(place))
{
}

void ArchivePages::open(int category, const QVariant& piece)
{
    m_category = category;
    m_piece = piece;
    m_archives.close();
    m_archives.setParam(QStringLiteral("ID_PIECE"), piece);
    m_archives.setParam(QStringLiteral("ID_CAT"), category);
    m_archives.open();
    m_archives.first();
}

bool ArchivePages::isEmpty() const
{
    return !m_archives.isActive() || m_archives.isEmpty();
}

QString ArchivePages::pagePath(qint64 key) const
{
    try {
        return archivePagePath(m_place.archiveFolder, m_place.companyCode, m_place.fiscalYear, key);
    } catch (const PathError& e) {
        throw ArchiveError(QString::fromUtf8(e.what()));
    }
}

QString ArchivePages::currentPagePath() const
{
    if (isEmpty())
        return {};
    return pagePath(m_archives.field(QStringLiteral("ID_ARCHIVE")).asInt());
}

qint64 ArchivePages::file(const QImage& page)
{
    SinglePage source(page);
    return file(source).constLast();
}

QList<qint64> ArchivePages::file(PageSource& source, const std::function<void(int percent)>& progress)
{
    if (source.pageCount() <= 0)
        throw ArchiveError(QStringLiteral("Le document ne contient aucune page."));
    QList<qint64> keys;
    std::vector<std::unique_ptr<ReplacingFile>> pending;
    QStringList placed;
    try {
        QString folder;
        try {
            folder = archiveYearFolder(m_place.archiveFolder, m_place.companyCode, m_place.fiscalYear);
        } catch (const PathError& e) {
            throw ArchiveError(QString::fromUtf8(e.what()));
        }
        if (!QDir().mkpath(folder))
            throw ArchiveError(QStringLiteral("Le dossier des archives « %1 » ne peut être créé.")
                                   .arg(QDir::toNativeSeparators(folder)));
        // The pages are durable the moment they are filed, whatever the screen beneath does with the
        // record it is typing: their rows go through a transaction of their own, so that filing never
        // commits (nor a failure rolls back) the session's pending edits. ARCHIVES has no key to the
        // records it names, so a row for a record still uncommitted waits on nothing.
        db::Transaction own(m_archives.transaction().database());
        for (int i = 0; i < source.pageCount(); ++i) {
            // Each page is drawn and written before the next one is read, so only one is in memory.
            const QImage page = source.page(i);
            if (page.isNull())
                throw ArchiveError(QStringLiteral("La page %1 du document est vide.").arg(i + 1));
            const qint64 key = db::nextGeneratorValue(own, QStringLiteral("ARCHIVES_ID_ARCHIVE_GEN"));
            db::executeSql(own,
                           QStringLiteral("insert into ARCHIVES (ID_ARCHIVE, ID_PIECE, ID_CAT) "
                                          "values (:ID, :PIECE, :CAT)"),
                           {{QStringLiteral("ID"), key},
                            {QStringLiteral("PIECE"), m_piece},
                            {QStringLiteral("CAT"), m_category}});
            auto target = std::make_unique<ReplacingFile>(pagePath(key));
            writeArchivedPage(page, *target);
            pending.push_back(std::move(target));
            keys.append(key);
            if (progress)
                progress((i + 1) * 100 / source.pageCount());
        }
        for (const auto& f : pending) {
            f->commit();
            placed.append(f->target());
        }
        own.commit();
    } catch (...) {
        // The rows went back with their transaction; their files go too.
        for (const QString& path : placed)
            QFile::remove(path);
        pending.clear();
        try {
            open(m_category, m_piece);
        } catch (...) {
        }
        rethrowAsArchiveError();
    }
    // The data module's transaction reads committed rows at each statement: reopened, it lists them.
    open(m_category, m_piece);
    m_archives.locate(QStringLiteral("ID_ARCHIVE"), keys.constLast());
    return keys;
}

void ArchivePages::removeCurrent()
{
    if (isEmpty())
        throw ArchiveError(QStringLiteral("Aucune page à supprimer."));
    const qint64 key = m_archives.field(QStringLiteral("ID_ARCHIVE")).asInt();
    const QString path = pagePath(key);
    // The page after the deleted one becomes current, or the one before when it was the last.
    QVariant next;
    m_archives.fetchAll();
    const int at = m_archives.recNo();
    if (at + 1 < m_archives.recordCount() || at > 0) {
        m_archives.moveTo(at + 1 < m_archives.recordCount() ? at + 1 : at - 1);
        next = m_archives.field(QStringLiteral("ID_ARCHIVE")).value();
        m_archives.moveTo(at);
    }
    try {
        // As filing: the row goes in a transaction of its own, never with the session's pending edits.
        db::Transaction own(m_archives.transaction().database());
        db::executeSql(own, QStringLiteral("delete from ARCHIVES where ID_ARCHIVE = :ID"),
                       {{QStringLiteral("ID"), key}});
        QFile page(path);
        if (page.exists() && !page.remove())
            throw ArchiveError(QStringLiteral("Le fichier « %1 » ne peut être supprimé : %2.")
                                   .arg(QDir::toNativeSeparators(path), page.errorString()));
        own.commit();
    } catch (...) {
        try {
            open(m_category, m_piece);
            m_archives.locate(QStringLiteral("ID_ARCHIVE"), key);
        } catch (...) {
        }
        rethrowAsArchiveError();
    }
    open(m_category, m_piece);
    if (!next.isNull())
        m_archives.locate(QStringLiteral("ID_ARCHIVE"), next);
}

} // namespace vorta::archive
