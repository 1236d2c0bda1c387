#pragma once
// The logic of the sales list `TLISTE_VENTES` for one kind of document: the period and the filters
// (sent to the server as conditions with parameters), adding and changing documents through the entry
// screen, deleting, the lock column, the delivery-note mention, the workbook export and the listing
// of the period's lines.
//
// The opening command has opened `ENTET_SORTIES` on the kind and the fiscal year; the list works on
// it and on `SORTIES` (the lines of the focused document). The list logic every family shares is
// DocumentList's; this adds the sales filters, the new header's values, the settlement deleted with a
// document, the delivery-note mention, the lines listing and the workbook export.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"
#include "core/excel/workbook_export.h"
#include "documents/document_list.h"
#include "sales/sales_login.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta

namespace vorta::sales {

// "Type vente" (TP_VENTE) and "gros" of the list.
enum class SaleType { All, ResaleAndProduction, SupplyAndFit, Cession };
enum class Trade { All, Wholesale, Retail };

// What the list hands the entry screen it opens.
struct EntryRequest
{
    int kind = 1;
    bool inserted = false; // "Ajouter": a new document
    QString title;         // empty: the screen's own title
    QString numberLabel;   // empty: the screen's own label
    bool costColumnShown = false;
    // A lot sale: the lots its lines are picked from (see lotListText of sales/lots). The lines are
    // then picked and checked lot by lot, whatever the company's costing mode. Null: a plain sale.
    data::Dataset* lotList = nullptr;
    // The sales documents' schema as the list numbers the documents it adds (lotSalesSchema of
    // sales/lots: four digits); null: salesSchema().
    const documents::DocumentSchema* schema = nullptr;
};
// Shows the entry screen modally on the current header of `ENTET_SORTIES`; returns when it closes.
using EntryScreen = std::function<void(const EntryRequest&)>;

struct SalesListOptions
{
    int kind = 1;
    QString programDir; // where "Conditions_vente.txt" is looked for; empty: the program's folder
    // The entry-reference module: its per-reference pick list serves a company keeping its stock by
    // entry reference. Null: the central list always.
    TDM_REF_ENTREE* entryReference = nullptr;
    // The lot list of a lot sales list, handed to the entry screen and opened for a document being
    // changed. Null: a plain sales list.
    data::Dataset* lotList = nullptr;
    const documents::DocumentSchema* schema = nullptr; // of the documents it lists (EntryRequest::schema)
};

class SalesList : public documents::DocumentList
{
public:
    SalesList(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login, SalesListOptions options);

    // Line 3, 4 and 5 of the header query as the list leaves them at the start ("all", no grid filter).
    void reset();

    // ---- period and filters; each reopens the header query (and the listing when it is shown)
    void setPeriod(const QDate& from, const QDate& to) override; // DU, AU
    void setSaleType(SaleType type);                             // line 3
    void setTrade(Trade trade);                                  // line 4
    // The grid's filter row (line 5, or line 19 of the listing while it is shown): one condition per
    // filtered column, the values passed as parameters; an empty list clears the filter. Throws
    // data::ValidationError for a column the query does not have.
    void setGridFilter(const std::vector<data::FilterCondition>& conditions) override;

    // ---- documents
    // "Ajouter": appends a header of the list's kind (number "00000", the company's default depot and
    // payment mode, today or the last date of the kind, the sales conditions as observations), shows
    // the entry screen and goes back to the first document.
    void add(const EntryScreen& showEntry);
    using DocumentList::add;
    // "Modifier": only an unlocked document (false otherwise, saying nothing); shows the entry screen
    // on it, then locks it again and commits.
    bool modify(const EntryScreen& showEntry);
    using DocumentList::modify;
    // "Supprimer" (remove) deletes the document with its settlement of the fiscal year; the lock
    // column (doubleClick) is DocumentList's.
    // "Ajouter mention BL N°": observations "BL N° : <number> DU : <date>" on a document without any.
    bool addDeliveryNoteMention();

    // ---- lines listing (LISTE_SORTIES) and export
    void showLinesListing(bool shown);
    bool linesListingShown() const { return m_listing; }
    // "Vers Excel": the grid shown (documents or listing) to an .xlsx workbook at `path` (".xlsx"
    // added when the name has no extension), then opened with `opener` when given.
    excel::ExportResult exportToExcel(const QString& path, excel::DesktopOpener* opener = nullptr);

    // "Fermer" and closing: the grid filter lines back to their design text.
    void close() override;

    // The datasets of the list (the documents: documents()).
    data::Dataset& linesListing() const;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;
    void closeAfterEntry(bool added) override;
    void finishChange() override;
    void deleteWith(db::Transaction& tr, const QVariant& id) override;

private:
    void reopenListing();
    QString salesConditions() const;

    SalesLogin m_login;
    SalesListOptions m_options;
    bool m_listing = false;
    data::Dataset* m_batches = nullptr; // the per-reference pick list opened by "Modifier"
};

// Texts of the list.
namespace list_texts {
using documents::list_texts::kClosedDocument;
using documents::list_texts::kConfirmDelete;
inline constexpr auto kConditionsFile = "Conditions_vente.txt";
inline constexpr auto kNoGridFilter = "and ID_ENT_SORT is not null";
inline constexpr auto kNoListingFilter = "AND ENTETE_SORTIES.ID_ENT_SORT is not null";
} // namespace list_texts

} // namespace vorta::sales
