#pragma once
// The scanned and imported pages of one business record: one row of ARCHIVES and one JPEG file per
// page, the file named after the row's key in the year folder of the company file. A page is filed
// whole or not at all: its file and its row are written together, and neither stays when the other
// cannot be written.
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace vorta::data {
class Dataset;
}

namespace vorta::archive {

// The categories of archived records (ARCHIVES.ID_CAT).
inline constexpr int kPurchaseDocuments = 1;
inline constexpr int kImportFiles = 2;
inline constexpr int kAttachedInvoices = 3;
inline constexpr int kSettlements = 4;
inline constexpr int kReceipts = 5;
inline constexpr int kExpenses = 6;
inline constexpr int kCustomers = 7;
inline constexpr int kSuppliers = 8;

inline constexpr auto kArchiveFileMissing = "Fichier archive supprimé ou déplacé"; // UTF-8
inline constexpr auto kFileMissingAfterDelete = "Fichier supprimé ou déplacé";     // UTF-8

// What went wrong, in French, ready to show.
class ArchiveError : public std::runtime_error
{
public:
    explicit ArchiveError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Where the pages of the open company file and fiscal year live.
struct ArchivePlace
{
    QString archiveFolder; // the path builder's archive folder
    QString companyCode;   // DOSSIERS.CODE_DOS
    QString fiscalYear;    // PARAMETRES.EXERCICE
};

// Pages to file, produced one at a time so that a long document never sits whole in memory.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    // Throws ArchiveError when the page cannot be produced.
    virtual QImage page(int index) = 0;
};

// The resolution every archived page is written at.
inline constexpr int kArchiveDpi = 300;

class ArchivePages
{
public:
    // `archives` is the data module's ARCHIVES dataset, which lists the pages; filing and deleting write
    // through a transaction of their own on its attachment, committed at once, so that they never
    // commit or roll back what the session holds pending.
    ArchivePages(data::Dataset& archives, ArchivePlace place);

    data::Dataset& dataset() const { return m_archives; }
    int category() const { return m_category; }
    QVariant piece() const { return m_piece; }

    // Reopens the dataset on the pages of one record, the first page current.
    void open(int category, const QVariant& piece);
    bool isEmpty() const;
    // The page file of a row; throws ArchiveError when the company code or year makes no safe path.
    QString pagePath(qint64 key) const;
    // The current row's page file; empty without a row.
    QString currentPagePath() const;

    // Files every page of `source` for the open record, all or none, and returns their keys; the last
    // filed page is current. Throws ArchiveError (nothing filed) on failure. `progress` hears the
    // percentage of the pages written so far.
    QList<qint64> file(PageSource& source, const std::function<void(int percent)>& progress = {});
    qint64 file(const QImage& page);
    // Deletes the current page, its file and its row. Throws ArchiveError (nothing deleted) when
    // there is no page or its file cannot be removed; a row whose file is gone is deleted all the same.
    void removeCurrent();

private:
    data::Dataset& m_archives;
    ArchivePlace m_place;
    int m_category = 0;
    QVariant m_piece;
};

} // namespace vorta::archive
