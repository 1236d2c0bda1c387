#pragma once
// A company ready for the sales screens: the data module on fresh copies of the test company
// (core/testing/test_company.h) with the sales and master-data rules installed and the stock
// module's guard, its cashier logged in (every sales right; the guest has the delivery notes'
// right only), a fixed clock and scripted answers. Beyond the test company the screens' tests rely
// on the cement being down to 10 bags. The company keeps its stock at the average cost or, when
// asked, by entry reference (TAUX_IFU 2, the entry-reference data module and the guard in that
// mode). Shared by the widget tests and the screenshot tool.
#include "core/commands/commands.h"
#include "core/commands/login_state.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "sales/ui/sales_screens.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace vorta::sales::ui::test {

class SalesUiCompany
{
public:
    static constexpr qint64 kCashier = vorta::test::company::kCashier; // every sales right
    static constexpr qint64 kGuest = vorta::test::company::kGuest;     // no row 16

    // `name` labels the database copies.
    explicit SalesUiCompany(const QString& name, stock::StockMode mode = stock::StockMode::AverageCost);
    ~SalesUiCompany();

    TDM& dm() { return *m_dm; }
    TDM_REF_ENTREE& dmRef() { return *m_ref; }
    ScriptedInteraction ui;
    FixedClock clock{QDateTime(QDate(2026, 3, 20), QTime(9, 30, 15))};
    LoginState login;
    CommandTable commands;
    QTemporaryDir programFolder;

    // The screens' context of the logged-in user; `run` shows the nested screens.
    SalesScreenContext context();
    std::function<int(QDialog&)> run;
    std::function<QString(QWidget*)> askExcelFile;
    std::function<QString(QWidget*)> askPdfFolder;
    std::function<QString(QWidget*, const QString&)> askPdfFile;
    std::function<void(const report::Document&, QWidget*)> preview;
    excel::DesktopOpener* opener = nullptr;
    const report::ReportProject* reports = nullptr;
    // The lists' weighing button (BPESEE); none: the button is disabled.
    std::function<void(int kind, QWidget* parent)> quarrySale;

    // Logs `user` in: the login state, the data module's user id and its rights rows.
    void loginAs(qint64 user);
    // Runs a menu command as the main window does; false when its rights check refused it.
    bool runMenuCommand(const QString& name);

    void exec(const QString& sql, const QVariantMap& params = {});
    QVariant value(const QString& sql, const QVariantMap& params = {});

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TDM_REF_ENTREE> m_ref;
    std::unique_ptr<stock::StockGuard> m_exitGuard;
    std::unique_ptr<rules::StockModuleGuard> m_guard;
};

} // namespace vorta::sales::ui::test
