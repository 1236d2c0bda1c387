/*
 * Describes import files to the shared document list and adds what is particular to them. One
 * schema, derived from the stock entry schema, goes to the open and close functions and to the
 * ImportFileList base, so they agree on tables, period and sort order. The class checks for a
 * current row before modifying, opens lookup datasets for entry and fills a new header from the
 * clock and PARAMETRES.
 */
#include "purchases/import_file_list.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/other_movement_schema.h"

namespace vorta::purchases {

using data::Dataset;

namespace {

documents::DocumentSchema buildImportFileSchema()
{
    documents::DocumentSchema s = stock::entryDocumentSchema(
        QStringLiteral("IMPORT_FILES"), QStringLiteral("NUM_DOS"), QStringLiteral("NUM_DOS_IMPORTATION"));
    // DATE_DOS dates the file itself, while the period and both sort orders below use DATE_D10. A
    // null DATE_D10 satisfies no BETWEEN, whatever the bounds.
    s.date = QStringLiteral("DATE_DOS");
    // A file belongs to the period of its customs declaration, whatever the date of the file.
    s.periodText = QStringLiteral("AND DATE_D10 BETWEEN :D1 AND :D2");
    s.order = {QStringLiteral("order by ENTETE_ENTREES.DATE_D10, ENTETE_ENTREES.NUM_D10"),
               QStringLiteral("order by ENTETE_ENTREES.DATE_D10 desc, ENTETE_ENTREES.NUM_D10 desc")};
    // Must stay equal to the "0" that prepareNewDocument writes into NUM_DOS.
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    // One rule for the family: the entry checks a file's dates against the settings' year.
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Appended};
    return s;
}

} // namespace

const documents::DocumentSchema& importFileSchema()
{
    // Built on the first call, then shared by reference for the rest of the program.
    static const documents::DocumentSchema schema = buildImportFileSchema();
    return schema;
}

void openImportFiles(TDM& dm, const QDate& from, const QDate& to)
{
    documents::openListDocuments(dm, importFileSchema(), kImportFile, from, to);
}

void closeImportFiles(TDM& dm)
{
    documents::closeListDocuments(dm, importFileSchema());
}

ImportFileList::ImportFileList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
    : DocumentList(dm, ui, clock, importFileSchema(), kImportFile, user)
{
}

bool ImportFileList::modify(const std::function<void()>& showEntry)
{
    if (!documents::hasCurrentRow(documents())) {
        m_ui.inform(QString::fromUtf8(import_list_texts::kNothingToChange));
        return false;
    }
    return DocumentList::modify(showEntry);
}

void ImportFileList::openForEntry(bool)
{
    // Lookups not registered in the data module are skipped, so entry does not depend on them.
    for (const char* name : {"CODE_TVA", "MAGAZINS", "PRODUIT_ACHAT_IMPORT"})
        if (m_dm.hasDataset(QLatin1String(name)))
            documents::opened(m_dm.ds(QLatin1String(name)));
}

void ImportFileList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("NUM_DOS")).setValue(QStringLiteral("0"));
    h.field(QStringLiteral("NATURE_ENTREE")).setValue(kImportFile);
    h.field(QStringLiteral("DATE_DOS")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("LOCKED")).setValue(1);
    // "Répartir" checked: the charges are spread over the lines.
    h.field(QStringLiteral("ID_TYPE_AUTRES_ENTREES")).setValue(1);
    // ID_MAGAZIN is left untouched when PARAMETRES has no row or names no purchase depot.
    Dataset& p = documents::opened(m_dm.PARAMETRES());
    if (documents::hasCurrentRow(p) && !p.field(QStringLiteral("ID_DEPOT_ACHAT")).isNull())
        h.field(QStringLiteral("ID_MAGAZIN")).setValue(p.field(QStringLiteral("ID_DEPOT_ACHAT")).value());
}

} // namespace vorta::purchases
