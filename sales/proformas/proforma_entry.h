#pragma once
// The logic of the proforma entry screen `TEDIT_PROFORMA`, without any widget: the header checks,
// entering and leaving the lines, the article picked on a line, the stamp duty of the payment mode,
// "Valider" and "Annuler". The amounts themselves are the field rules' (proforma_rules.h).
//
// Works on the current row of `ENTET_PROFORMA` (put in edit by the list) and its lines in
// `LIGNES_PROFORMA`; a new proforma is the one the list flagged NewDocument.
#include "core/common/user_interaction.h"
#include "core/money/money.h"
#include "documents/breakdown_lines.h"
#include "documents/check_result.h"

#include "documents/document_life.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::sales {

namespace proforma_texts {
inline constexpr auto kNumberRequired = "N° Facture obligatoire";
inline constexpr auto kNumberRequiredForLines = "N° facture obligatoire";
inline constexpr auto kDateRequired = "Date facture obligatoire";
inline constexpr auto kCustomerRequired = "Nom client obligatoire";
} // namespace proforma_texts

class ProformaEntry
{
public:
    ProformaEntry(TDM& dm, UserInteraction& ui);

    bool isNew() const;

    // ---- header checks (NUM_FACTExit, DATE_FACTExit, ClientExit); the message is said
    documents::CheckResult numberCheck();
    documents::CheckResult dateCheck();
    documents::CheckResult customerCheck();

    // ---- lines
    // Entering the grid: refused while the number, the date or the customer is missing (in that
    // order, said); otherwise the pick list is read for the date and depot, and the last line is
    // focused, or a first line appended.
    documents::CheckResult gridEnter();
    // The article chosen in the pick list by its REF (or its DESIGNATION) with the list's price:
    // the line takes the article (its rules run), then the price. False when no article has it or
    // when no line is being edited.
    bool pickByRef(const QString& ref, Money price);
    bool pickByDesignation(const QString& designation, Money price);
    // The line being edited posted (when it has an article) and the footer's sums copied into the
    // header's totals (documents::BreakdownLines).
    void lineDone();
    // A line stored and the next one appended (Insert): the footer's sums copied into the header's
    // totals, so that they count every stored line while the user types the next.
    void lineAppended();
    // Leaving the grid: the line being edited posted when it has an article, dropped otherwise; the
    // totals copied when the proforma has lines.
    void gridExit();
    // Leaving the payment mode (or the driver, truck, destination): the stamp duty of TOTAL_TTC
    // when the mode bears it, else 0.
    void paymentModeExit();

    // ---- leaving
    // "Valider": the line being edited posted (dropped without article), the totals taken from the
    // lines, the header locked (validated) and posted, committed. False, with the reason said,
    // when the post is refused (a number used twice).
    bool validate();
    // "Annuler": a new proforma is deleted with its lines and the deletion committed; a change is
    // undone (documents::EntryStay).
    void cancel();

private:
    bool pick(const QString& column, const QString& value, Money price);

    TDM& m_dm;
    UserInteraction& m_ui;
    documents::EntryStay m_stay;
    documents::BreakdownLines m_lines;
};

} // namespace vorta::sales
