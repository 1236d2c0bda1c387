#pragma once
// TEDIT_VENTE_LOT: the entry screen of a lot sale (a sales invoice or a delivery note whose lines are
// picked lot by lot). It is the sales entry screen on a lot list: the line pickers show each lot of
// the document's depot at its date with its number, expiry date, cost and stock (read again from
// the document's current date and depot each time the lines are entered), a line keeps its lot in
// REF_ENTREE and its cost in CR_U, and every line is tested against its lot's stock by the context's
// lot guard, when its quantity is left and again, all lines at once, by "Valider".
#include "sales/ui/edit_vente.h"

#include <memory>

class QMenu;

namespace vorta::sales {
class SalesPrinter;
}

namespace vorta::sales::lots::ui {

// Said when the cession or supply-and-fit flag is changed on a document that has lines.
inline constexpr auto kLinesNotEmpty = "Lignes articles n'est pas vide";

class TEDIT_VENTE_LOT : public sales::ui::TEDIT_VENTE
{
    Q_OBJECT
public:
    // `context`: its stockGuard the lot guard; `request.lotList` the lot list.
    TEDIT_VENTE_LOT(const sales::ui::SalesScreenContext& context, const EntryRequest& request,
                    QWidget* parent = nullptr);
    ~TEDIT_VENTE_LOT() override;

    // The title bar's cost and stock of the focused line, shown on demand: any key in a line cell
    // hides both; F1 shows the line's lot cost, F2 the article's stock in the document's depot at its
    // date, each for a stock-managed article only.
    QLabel* COUT = nullptr;
    QLabel* STOCK = nullptr;
    // "Imprimer": the print menu of the document's kind under the button, each model previewing the
    // document as the screen holds it (lines posted and not yet validated included).
    QPushButton* IMPRIMER = nullptr;
    QMenu* printPopup = nullptr;
    // The menu's entry reached by its captions ("Model 01", "Le bon de livraison 01"), or null.
    QAction* printAction(const QStringList& path) const;

protected:
    bool lineCellKey(const QString& field, int key) override;

private:
    void lotCaptions();
    void buildPrintMenu();
    // `flag` (cession, fp) of `column` clicked to `on`: back to what it was when the document has
    // lines.
    void restoreUnderLines(widgets::DbCheckBox& flag, const QString& column, bool on);

    sales::ui::SalesScreenContext m_lotContext;
    std::unique_ptr<SalesPrinter> m_printer;
};

} // namespace vorta::sales::lots::ui
