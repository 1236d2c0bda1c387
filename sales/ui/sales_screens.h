#pragma once
// What the sales screens are given by the command that opens them: the data modules, the way they
// ask and tell the user, the clock, the logged-in user, the stock guard of the line rules, the report
// project and the folders of the program, and the hooks that tests replace (modal runner, rights,
// file and folder choice, the preview window, the program opening a workbook), and the master-data
// screens the entry screen opens, which belong to another subsystem and are given by whoever builds
// the context.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "sales/sales_login.h"
#include "ui_common/screen.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
}
namespace vorta::excel {
class DesktopOpener;
}
namespace vorta::report {
class Document;
class ReportProject;
} // namespace vorta::report
namespace vorta::registry {
class RegisterClient;
}
namespace vorta::rules {
class StockGuard;
}

namespace vorta::sales {
class RegisterPortal;
}

namespace vorta::sales::ui {

class TEDIT_VENTE;

// The master lists the entry screen opens as pickers: its "+" buttons and the editors of its checks.
enum class MasterList { Customers, Depots, Trucks, Drivers, Destinations, Accounts, PaymentModes };

struct SalesScreenContext
{
    TDM* dm = nullptr;
    // The entry-reference data module: the line pickers of a company keeping stock by entry
    // reference, and the article lists the credit-note commands switch. Null: average-cost pickers.
    TDM_REF_ENTREE* dmRef = nullptr;
    UserInteraction* ui = nullptr;
    const Clock* clock = nullptr;
    SalesLogin login;
    rules::StockGuard* stockGuard = nullptr;            // the line rules' guard, asked again by the save
    RegisterPortal* registerPortal = nullptr;           // null: no portal settings, the control passes
    registry::RegisterClient* registerClient = nullptr; // the customers list's register lookup
    const report::ReportProject* reports = nullptr;     // null: every print entry is disabled
    QString programFolder;                              // "ventes.ini" and "Conditions_vente.txt"
    QString archiveFolder;                              // company pictures of the prints
    widgets::CompanyContext company;

    // Nested screens are shown through this (exec() when empty).
    widgets::Screen::ModalRunner run;
    // The user's rights per screen number (the data module's ROLES when empty).
    RightsLookup rights;
    // "Vers Excel" asks where to write (empty answer: nothing is written) and "Selection vers PDF" in
    // which folder; QFileDialog when empty.
    std::function<QString(QWidget* parent)> askExcelFile;
    std::function<QString(QWidget* parent)> askPdfFolder;
    // Shows a laid-out document; the modal preview window when empty.
    std::function<void(const report::Document&, QWidget* parent)> preview;
    // Opens a written workbook; none: the desktop's program for .xlsx files.
    excel::DesktopOpener* opener = nullptr;
    // "Liste des produits" of the entry screen: the product multi-pick filled from the list of
    // articles for sale (its per-reference grid over the screen's articleList() when the screen is
    // in entry-reference mode) and shown modally; none: the screen's own TLISTE_PRODUITS.
    std::function<void(TEDIT_VENTE&)> productMultiPick;
    // The payment-mode editor a new counter sale opens when no mode is flagged for counter sales;
    // none: the payment-mode list of pickList.
    std::function<void()> paymentModesEditor;
    // "Règlement" of the entry screen: the settlement entry form on the row of `REGLT_TIERS` the
    // screen prepared (appended or being edited) for the document, opened from a document; true when
    // its "Valider" stored the row and committed. None: the prepared row is stored as it stands.
    std::function<bool(TEDIT_VENTE&)> settlementForm;

    // Shows a master list as a picker over `parent`, behind the list's own right, on this context's
    // data module, rights, modal runner, register client and company; false when it was not shown.
    // On return the list's dataset is on the chosen or created row. Empty: nothing is shown.
    std::function<bool(const SalesScreenContext&, MasterList, QWidget* parent)> pickList;
    // Make the quick article form of "Nouv. Produit" and the serial numbers screen of a line, with
    // the rights given; the entry screen sets their mode and shows them through its modal runner.
    // Empty: the button does nothing.
    using ScreenMaker =
        std::function<std::unique_ptr<widgets::Screen>(const SalesScreenContext&, Rights, QWidget* parent)>;
    ScreenMaker newArticleForm;
    ScreenMaker serialNumbersScreen;
};

} // namespace vorta::sales::ui
