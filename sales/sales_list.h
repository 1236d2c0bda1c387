#pragma once
// The logic of the sales list `TLISTE_VENTES` for one kind of document: the period and the filters
// (sent to the server as conditions with parameters), adding and changing documents through the entry
// screen, deleting, the lock column, the delivery-note mention, the workbook export and the listing
// of the period's lines.
//
// The opening command has opened `ENTET_SORTIES` on the kind and the fiscal year; the list works on
// it and on `SORTIES` (the lines of the focused document).
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"
#include "core/excel/workbook_export.h"
#include "sales/sales_login.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
}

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
};

class SalesList
{
public:
    SalesList(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login, SalesListOptions options);

    int kind() const { return m_options.kind; }

    // Line 3, 4 and 5 of the header query as the list leaves them at the start ("all", no grid filter).
    void reset();

    // ---- period and filters; each reopens the header query (and the listing when it is shown)
    void setPeriod(const QDate& from, const QDate& to); // DU, AU
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    void setSaleType(SaleType type); // line 3
    void setTrade(Trade trade);      // line 4
    // The grid's filter row (line 5, or line 19 of the listing while it is shown): one condition per
    // filtered column, the values passed as parameters; an empty list clears the filter. Throws
    // data::ValidationError for a column the query does not have.
    void setGridFilter(const std::vector<data::FilterCondition>& conditions);
    // The focused document changed: its lines are read.
    void documentFocused();

    // ---- documents
    // "Ajouter": appends a header of the list's kind (number "00000", the company's default depot and
    // payment mode, today or the last date of the kind, the sales conditions as observations), shows
    // the entry screen and goes back to the first document.
    void add(const EntryScreen& showEntry);
    // "Modifier": only an unlocked document (false otherwise, saying nothing); shows the entry screen
    // on it, then locks it again and commits.
    bool modify(const EntryScreen& showEntry);
    // "Supprimer": only an unlocked document; asks "Confirmer la suppression". Yes deletes the document
    // with its settlement of the fiscal year and commits; No locks it again. False when nothing was
    // deleted. A failure deletes nothing and says why.
    bool remove();
    // Double click in a grid: on the lock column toggles LOCKED (a closed document, VEROUILLE 1, only
    // for a user with the VEROUILLER right, else "Document verouillé"); anywhere else an unlocked
    // document is locked. True when LOCKED was written.
    bool doubleClick(bool onLockColumn);
    // "Ajouter mention BL N°": observations "BL N° : <number> DU : <date>" on a document without any.
    bool addDeliveryNoteMention();

    // ---- lines listing (LISTE_SORTIES) and export
    void showLinesListing(bool shown);
    bool linesListingShown() const { return m_listing; }
    // "Vers Excel": the grid shown (documents or listing) to an .xlsx workbook at `path` (".xlsx"
    // added when the name has no extension), then opened with `opener` when given.
    excel::ExportResult exportToExcel(const QString& path, excel::DesktopOpener* opener = nullptr);

    // "Fermer" and closing: the grid filter lines back to their design text.
    void close();

    // The datasets of the list.
    data::Dataset& documents() const;
    data::Dataset& linesListing() const;

private:
    void reopenDocuments();
    void reopenListing();
    void relockAndCommit();
    void writeLocked(int value);
    bool userMayUnlockClosed();
    QString salesConditions() const;

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
    SalesLogin m_login;
    SalesListOptions m_options;
    QDate m_from, m_to;
    bool m_listing = false;
};

// Texts of the list.
namespace list_texts {
inline constexpr auto kConfirmDelete = "Confirmer la suppression";
inline constexpr auto kClosedDocument = "Document verouillé";
inline constexpr auto kConditionsFile = "Conditions_vente.txt";
inline constexpr auto kNoGridFilter = "and ID_ENT_SORT is not null";
inline constexpr auto kNoListingFilter = "AND ENTETE_SORTIES.ID_ENT_SORT is not null";
} // namespace list_texts

} // namespace vorta::sales
