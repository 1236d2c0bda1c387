#pragma once
// Other entries (ENTETE_ENTREES of kind 10 with no supplier and a kind of other entry): the logic of
// the list TLISTE_AUTRES_ENTREES and of the entry screen TEDIT_AUTRES_ENTREES. A new other entry is
// locked from its creation, numbered and stored at once (the next number of kind 10); each line
// brings its quantity into stock at its unit cost.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/check_result.h"
#include "documents/document_list.h"
#include "stock/other_movement_common.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::stock {

class OtherEntryList : public documents::DocumentList
{
public:
    OtherEntryList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
};

// The unit cost a picked article enters at: the depot's average cost at the document's date when
// it is not 0, otherwise the article's last purchase price.
Money entryPickCost(std::optional<Money> averageCost, std::optional<Money> lastPurchasePrice);

class OtherEntryEntry : public OtherMovementEntry
{
public:
    OtherEntryEntry(TDM& dm, UserInteraction& ui, bool inserted);
    ~OtherEntryEntry() override;

    documents::CheckResult depotExit(); // "Dépôt obligatoire"
    // The kind of other entry required; then the last line made current, or a first line appended.
    documents::CheckResult gridEnter();
    // A line without article dropped, another one posted; then the header's totals from its lines.
    bool gridExit();
    // The article of the line being edited, picked by id: its cost and pack sizes.
    bool pickArticle(const QVariant& articleId);
    // Enter in the barcode box: the article of that code on a new line of 1 at its average cost (0
    // without one), or one more on its line.
    void scanBarcode(const QString& code) override;

    // TOTAL_HT and TOTAL_TTC := the sum of the stored lines' HT, TOTAL_TVA := 0 (the header in edit).
    void writeTotals();

private:
    // "Valider": the totals, locked, stored (the header's values rewritten into its lines), committed.
    class Save;
};

namespace entry_texts {
inline constexpr auto kKindRequired = "Nature autre entrée obligatoire";
} // namespace entry_texts

} // namespace vorta::stock
