#pragma once
// What a document subsystem's screens are given by the command that opens them: the data modules,
// the way they ask and tell the user, the clock, the logged-in user, the stock guard of the line
// rules, the report project and the folders of the program, the hooks that tests replace (modal
// runner, rights, file and folder choice, the preview window, the program opening a workbook), and
// the master-data screens they open, which belong to another subsystem and are given by whoever
// builds the context. A subsystem's own context derives from it and adds its own hooks.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/document_login.h"
#include "ui_common/screen.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace vorta {
class TDM;
class TDM_REF_ENTREE;
} // namespace vorta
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

namespace vorta::widgets {

// The master lists a document screen opens as pickers: the "+" buttons of its boxes and the
// editors of its checks. Customers and suppliers are one list shown on either kind's rows; the
// articles list opens only with its OUVRIR right.
// The Counter... lists are the depots, treasury accounts and payment modes opened for a counter sale
// that lacks one: on their rows, the cursor on the column that marks the one counter sales take.
enum class MasterList {
    Customers,
    Suppliers,
    Depots,
    Trucks,
    Drivers,
    Destinations,
    Articles,
    Accounts,
    PaymentModes,
    CounterDepots,
    CounterAccounts,
    CounterPaymentModes
};

struct ScreenContext
{
    TDM* dm = nullptr;
    // The entry-reference data module: the line pickers and stock datasets of a company keeping
    // stock by entry reference. Null: average-cost datasets only.
    TDM_REF_ENTREE* dmRef = nullptr;
    UserInteraction* ui = nullptr;
    const Clock* clock = nullptr;
    documents::DocumentLogin login;
    rules::StockGuard* stockGuard = nullptr;            // the line rules' guard, asked again by a save
    registry::RegisterClient* registerClient = nullptr; // the customers list's register lookup
    const report::ReportProject* reports = nullptr;     // null: every print entry is disabled
    QString programFolder;                              // the program's own files (ini, templates)
    QString archiveFolder;                              // company pictures of the prints
    CompanyContext company;

    // Nested screens are shown through this (exec() when empty).
    Screen::ModalRunner run;
    // The user's rights per screen number (the data module's ROLES when empty).
    RightsLookup rights;
    // "Vers Excel" asks where to write (empty answer: nothing is written) and "Selection vers PDF" in
    // which folder; QFileDialog when empty.
    std::function<QString(QWidget* parent)> askExcelFile;
    std::function<QString(QWidget* parent)> askPdfFolder;
    // The preview's PDF output asks where to write the document, `proposedName` offered (empty answer:
    // nothing is written); a save dialog in the data folder when empty.
    std::function<QString(QWidget* parent, const QString& proposedName)> askPdfFile;
    // Shows a laid-out document; the modal preview window when empty.
    std::function<void(const report::Document&, QWidget* parent)> preview;
    // The period dialog a report shows before it runs, opened on `from` and `to` and leaving there
    // the dates chosen (it has no cancel). Empty: the dates as given.
    std::function<void(QDate& from, QDate& to, QWidget* parent)> askPeriod;
    // Opens a written workbook; none: the desktop's program for .xlsx files.
    excel::DesktopOpener* opener = nullptr;

    // Shows a master list as a picker over `parent`, behind the list's own right, on this context's
    // data module, rights, modal runner, register client and company; false when it was not shown.
    // On return the list's dataset is on the chosen or created row. Empty: nothing is shown.
    std::function<bool(const ScreenContext&, MasterList, QWidget* parent)> pickList;
    // Make the quick article form ("Nouv. Produit") and the serial numbers screen of a line, with
    // the rights given; the caller sets their mode and shows them through its modal runner. Empty:
    // the button does nothing.
    using ScreenMaker = std::function<std::unique_ptr<Screen>(const ScreenContext&, Rights, QWidget* parent)>;
    ScreenMaker newArticleForm;
    ScreenMaker serialNumbersScreen;
};

// Shows `screen` modally through the context's modal runner (exec() without one): how a command or
// an opening function shows the screen it made on the context. Returns the dialog's result.
int showThrough(const ScreenContext& context, QDialog& screen);

} // namespace vorta::widgets
