/*
 * Derives the lot sales kinds and schema by copying the plain sales ones and overriding a few
 * fields, so whatever is not overridden follows the plain lists. Each table is a function-local
 * static, built on the first call and returned by const reference, which callers may therefore
 * keep.
 */
#include "sales/lots/lot_sales.h"

#include "sales/sales_kind.h"
#include "sales/sales_schema.h"

#include <stdexcept>

namespace vorta::sales::lots {

namespace {

documents::DocumentKind lotKind(int nature, const char* command, const char* caption)
{
    // Everything else (titles, rights, popups, references) as the plain list of the kind.
    documents::DocumentKind k = salesKind(nature);
    k.command = QString::fromLatin1(command);
    k.menuCaption = QString::fromUtf8(caption);
    return k;
}

} // namespace

const std::vector<documents::DocumentKind>& lotSalesKinds()
{
    static const std::vector<documents::DocumentKind> kinds{
        lotKind(1, "FacturesdeventesLot1Click", "Factures de ventes"),
        lotKind(2, "BonsdelivraisonsLot1Click", "Bons de livraisons"),
    };
    return kinds;
}

const documents::DocumentSchema& lotSalesSchema()
{
    static const documents::DocumentSchema schema = [] {
        documents::DocumentSchema s = salesSchema();
        s.numbering.width = kLotNumberWidth;
        return s;
    }();
    return schema;
}

const NotesMerge& lotNotesMerge()
{
    static const NotesMerge merge = [] {
        NotesMerge m;
        m.dating = NotesMerge::Dating::LatestOfTheList;
        // No padding: after invoice "7" the merge draws "8", where the lot schema's width of 4
        // would give "0008".
        m.numberWidth = 0;
        m.customerByKey = true;
        m.focusedMustBeFree = true;
        m.invoiceCarriesReceivable = true;
        m.sumEqualLines = true;
        m.totalsFromLines = true;
        m.nameEverySelected = true;
        m.onlyClosingMessage = true;
        return m;
    }();
    return merge;
}

const documents::DocumentKind& lotSalesKind(int nature)
{
    for (const documents::DocumentKind& k : lotSalesKinds())
        if (k.nature == nature)
            return k;
    // A nature other than 1 or 2 throws, so callers need no check for a missing kind.
    throw std::invalid_argument("no lot sales kind " + std::to_string(nature));
}

} // namespace vorta::sales::lots
