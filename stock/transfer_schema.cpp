/*
 * Describes the transfer family as plain data, naming the datasets, tables, keys and numbering
 * that the shared document code works with.
 */
#include "stock/transfer_schema.h"

namespace vorta::stock {

namespace {

documents::DocumentSchema buildSchema()
{
    documents::DocumentSchema s;
    s.name = QStringLiteral("TRANSFER");
    // The dataset's name and the table's differ by one letter; SQL text needs the table's.
    s.headerDataset = QStringLiteral("ENTET_TRANSFERT");
    s.headerTable = QStringLiteral("ENTETE_TRANSFERT");
    s.key = QStringLiteral("ID_ENTETE");
    s.number = QStringLiteral("NUM_PIECE");
    s.date = QStringLiteral("DATE_PIECE");
    s.depot = QStringLiteral("ID_MAGAZIN_1");
    s.linesDataset = QStringLiteral("LIGNES_TRANSFERT");
    s.linesTable = QStringLiteral("LIGNES_TRANSFERT");
    s.lineKey = QStringLiteral("ID_LIGNE");
    s.lineHeaderKey = QStringLiteral("ID_ENTETE");
    s.linesParam = QStringLiteral("ID_ENTETE");
    s.lineArticle = QStringLiteral("ID_ARTICLE");
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    // One series for every transfer; the number is a plain integer, 0 until the first "Valider".
    s.numbering.perKind = {
        QStringLiteral("NUM_TRANSFERT"), {}, QStringLiteral("ENTETE_TRANSFERT.NUM_PIECE"), {}};
    // Has to agree with the 0 that TransferList stores in NUM_PIECE for a new header.
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    s.life = {documents::FirstDate::LatestUnlessDateSwitch, documents::FiscalYearRule::Year,
              documents::NewHeader::Stored};
    return s;
}

} // namespace

const documents::DocumentSchema& transferSchema()
{
    // Built on the first call, which C++ makes thread-safe for a local static; each later call
    // returns the same object, so callers may keep the reference.
    static const documents::DocumentSchema schema = buildSchema();
    return schema;
}

} // namespace vorta::stock
