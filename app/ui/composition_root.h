#pragma once
// The composition root: the main window with the rules of the data module, the automatic backup made
// when a company file is closed and the menu commands of every subsystem wired in. The program makes
// one after the data module; the tests make one the same way, so they run the wiring the program runs.
#include <QString>
#include <memory>
#include <optional>

namespace vorta {

class TDM;
class TDM_REF_ENTREE;
class TPRINCIPALE;
class Clock;
class DialogRunner;
class UserInteraction;
class CompanyStockGuard;
struct ClosedCompany;
struct CommandContext;

namespace report {
class ReportProject;
}
namespace sales {
class RegisterPortal;
}
namespace registry {
class RegisterClient;
class RegisterDialogs;
} // namespace registry
namespace sales::ui {
struct SalesScreenContext;
struct ProformaScreenContext;
} // namespace sales::ui
namespace stock::ui {
struct StockScreenContext;
}
namespace purchases::ui {
struct PurchaseScreenContext;
}
namespace treasury::ui {
struct TreasuryScreenContext;
}
namespace production::ui {
struct ProductionScreenContext;
}
namespace weighbridge::ui {
struct WeighbridgeScreenContext;
}
namespace widgets {
struct ScreenContext;
}

class CompositionRoot
{
public:
    struct Services
    {
        TDM& dm; // created, its datasets defined (DataModuleCreate)
        const Clock& clock;
        UserInteraction& ui;
        DialogRunner& dialogs;
        QString programFolder;
        // The entry-reference data module (created after `dm`); null: the screens pick at the
        // average cost only.
        TDM_REF_ENTREE* refEntree = nullptr;
    };

    explicit CompositionRoot(const Services& services);
    ~CompositionRoot();

    TPRINCIPALE& window() { return *m_window; }

private:
    void installRules();
    void installAutomaticBackup();
    void automaticBackup(const ClosedCompany& closed);
    // The app's own commands, then each subsystem's through its registration function.
    void registerCommands();
    void makeRegisterClient();
    // What the subsystems' commands are given: the window's login, rights and open company file.
    CommandContext commandContext();
    // The sales screens' context as it stands when a sales command runs.
    // What every document screen is given, from the command that opens it.
    void fillScreenContext(widgets::ScreenContext& c, const CommandContext& command);
    sales::ui::SalesScreenContext salesScreenContext(const CommandContext& command);
    sales::ui::ProformaScreenContext proformaScreenContext(const CommandContext& command);
    stock::ui::StockScreenContext stockScreenContext(const CommandContext& command);
    purchases::ui::PurchaseScreenContext purchaseScreenContext(const CommandContext& command);
    treasury::ui::TreasuryScreenContext treasuryScreenContext(const CommandContext& command);
    production::ui::ProductionScreenContext productionScreenContext(const CommandContext& command);
    weighbridge::ui::WeighbridgeScreenContext weighbridgeScreenContext(const CommandContext& command);
    const report::ReportProject* reportProject();

    Services m_services;
    std::unique_ptr<TPRINCIPALE> m_window;
    std::unique_ptr<CompanyStockGuard> m_stockGuard;
    std::unique_ptr<report::ReportProject> m_reports;
    std::unique_ptr<sales::RegisterPortal> m_registerPortal; // the sales entry's register control
    // The register lookup of the third party screen and the identity form, with its windows.
    std::unique_ptr<registry::RegisterDialogs> m_registerDialogs;
    std::unique_ptr<registry::RegisterClient> m_registerClient;
    bool m_reportsRead = false;
};

} // namespace vorta
