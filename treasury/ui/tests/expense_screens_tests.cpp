// Expenses and receipts as a user drives them, on the test company: the data module's rules on an
// expense, the treasury account's balance an expense moves whatever the order of its changes, the
// vouchers and the cheque read back from their PDF files, and the "Dépenses" and "Recettes" lists
// opened from the main menu with their entries, prints and workbook.
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/money/amount_in_words.h"
#include "core/procedures/numbering.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/ui/typing.h"
#include "documents/document_data.h"
#include "masterdata/ui/familles_charges.h"
#include "masterdata/ui/masterdata_commands.h"
#include "sales_ui_company.h"
#include "screen_input.h"
#include "treasury/expenses.h"
#include "treasury/ui/depenses.h"
#include "treasury/ui/edit_depense.h"
#include "treasury/ui/edit_recette.h"
#include "treasury/ui/recettes.h"
#include "treasury/ui/treasury_commands.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::treasury::ui;
using vorta::sales::ui::test::choose;
using vorta::sales::ui::test::money;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::test::typeInto;
using namespace vorta::test::literals;

namespace {

// SetUp inserts account 2 only; account 1 is expected to be in the test company already.
constexpr qint64 kCash = 1; // "Caisse"
constexpr qint64 kBank = 2; // "Banque BNA"
constexpr qint64 kSupplier = 10;

// Stands in for the desktop: the path an export asks to open is kept in `opened`, so no
// spreadsheet program starts and a test can check which file was handed over.
class ExpenseOpenerRecord : public excel::DesktopOpener
{
public:
    void open(const QString& path) override { opened << path; }
    QStringList opened;
};

// Runs the treasury screens without a user. `company->run` takes the place of the modal loop: it
// shows the dialog it is given, plays the script the test stored for that kind of screen and
// returns the dialog's result. Previews and printed cheques are collected in `previewed` and
// `printed`. The checks on a screen therefore sit in scripts that run inside `runMenu`, and a test
// must also check that its scripts ran.
class ExpenseScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        // The rules get a function, not a name, so the user is read when a rule needs it. The
        // cashier logs in only further down, and a name copied here would be the one from before
        // that login.
        installExpenseRules(dm(), [this] { return company->login.userName; });
        company->exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) "
                      "VALUES (2, '512', 'Banque BNA', 0)");
        // The order of these inserts matters: the generator gives "Loyers" id 1 and "Carburant" id
        // 2, and the tests choose families by those numbers.
        company->exec("INSERT INTO FAMILLES_CHARGES (ID_FAM, FAMILLE, CPTE) "
                      "VALUES (NEXT VALUE FOR FAMILLES_CHARGES_ID_FAM_GEN, 'Loyers', '613000')");
        company->exec("INSERT INTO FAMILLES_CHARGES (ID_FAM, FAMILLE, CPTE) "
                      "VALUES (NEXT VALUE FOR FAMILLES_CHARGES_ID_FAM_GEN, 'Carburant', '606100')");
        company->exec("INSERT INTO FAMILLES_RECETTES (ID_FAM_REC, FAMILLE, CPTE) "
                      "VALUES (NEXT VALUE FOR FAM_RECETTES_ID_FAM_REC_GEN, 'Vente de rebuts', '758000')");
        dm().TR_VORTA.commitRetaining();
        // RDB$DATABASE holds one row, so the four selects yield tables 30 to 33 and the insert
        // creates roles 330 to 333 with every right granted. 33 and 31 are the rows of the expense
        // and receipt lists, 32 and 30 those of their family editors.
        db::executeSql(dm().T_GEST_DOS,
                       "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                       "IMPRIMER) SELECT 300 + ID_TABLE, :U, ID_TABLE, 1, 1, 1, 1, 1 FROM (SELECT 30 AS "
                       "ID_TABLE FROM RDB$DATABASE UNION SELECT 31 FROM RDB$DATABASE UNION SELECT 32 FROM "
                       "RDB$DATABASE UNION SELECT 33 FROM RDB$DATABASE)",
                       {{"U", SalesUiCompany::kCashier}});
        dm().T_GEST_DOS.commitRetaining();
        // The login follows the commit of the rights rows; the test on rights keeps the same order
        // each time it changes them.
        company->loginAs(SalesUiCompany::kCashier);
        reports = report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
        // The company keeps a pointer to the fixture's own `reports`, which must therefore outlive
        // it; see TearDown.
        company->reports = &reports;
        company->preview = [this](const report::Document& d, QWidget*) { previewed.push_back(d); };
        // The dialog's real type selects the script. An empty script is skipped, so a test sets
        // only those it needs.
        company->run = [this](QDialog& d) -> int {
            // Entry screens must be the active window before their script starts, since the
            // scripts type, press Tab and rely on boxes gaining and losing the focus.
            const auto shown = [&](QDialog& s) {
                s.show();
                QApplication::setActiveWindow(&s);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&s));
            };
            if (auto* l = qobject_cast<TDEPENSES*>(&d)) {
                l->show();
                if (expenseListScript)
                    expenseListScript(*l);
                // The list is left here and not by its script. An ASSERT that fails in a script
                // returns from the script only, so this click is still reached.
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_DEPENSE*>(&d)) {
                shown(*e);
                e->FormShow();
                if (expenseScript)
                    expenseScript(*e);
                // Nothing closes an entry screen after its script: the result is whatever the
                // script's own click on VALIDER or ANNULER, or its Escape key, left behind.
                return e->result();
            }
            if (auto* l = qobject_cast<TRECETTES*>(&d)) {
                l->show();
                if (receiptListScript)
                    receiptListScript(*l);
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_RECETTE*>(&d)) {
                shown(*e);
                e->FormShow();
                if (receiptScript)
                    receiptScript(*e);
                return e->result();
            }
            // The cast is to the shared base class, so one script type serves both the expense and
            // the receipt family editors. Their scripts close the screen themselves.
            if (auto* f = qobject_cast<masterdata::ui::ReferenceListScreen*>(&d)) {
                f->show();
                if (familiesScript)
                    familiesScript(*f);
                return f->result();
            }
            // A dialog of another kind is never shown and counts as given up.
            return QDialog::Rejected;
        };
    }
    // Members are destroyed in reverse order of declaration, so `reports`, the collected documents
    // and the scripts would go before `company`, which points to them through its hooks. Resetting
    // it here makes it go first.
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }

    TreasuryScreenContext context()
    {
        TreasuryScreenContext c;
        // Copies the part common to all screens from the company, then adds the one hook set here
        // for treasury: a cheque sent to the printer lands in `printed`.
        static_cast<widgets::ScreenContext&>(c) = company->context();
        c.chequePrinter = [this](const report::Document& d) { printed.push_back(d); };
        return c;
    }

    // A treasury item of the main menu run as the main window runs it; false when refused.
    bool runMenu(const char* command)
    {
        CommandTable commands;
        // The table is built afresh for each run, and the context is supplied as a function rather
        // than a finished value. `command` must be a registered name, as the result of `find` is
        // used directly.
        registerTreasuryCommands(commands, {[this] { return context(); }, nullptr});
        CommandEnv env{dm(), company->login, company->ui};
        return runCommand(*commands.find(QLatin1String(command)), env);
    }

    // The expenses of the fiscal year, as the menu command opens them.
    data::Dataset& openExpenses()
    {
        data::Dataset& d = dm().ds("DEPENSES");
        // This is the data module's shared dataset. It is closed first so that opening it runs the
        // query again with the new period and picks up rows inserted by SQL since the last
        // opening.
        d.close();
        d.setParam("d1", QDate(2026, 1, 1));
        d.setParam("d2", QDate(2026, 12, 31));
        d.open();
        return d;
    }

    // What the expenses of `account` take from its balance, as stored.
    std::string spent(qint64 account)
    {
        // An account without expenses gives the text "NULL" and not "0.00"; the balance test
        // relies on telling the two apart.
        return money(value("SELECT MONTANT FROM TOTAL_DEPENSES_CPTE(:ID)", {{"ID", account}}));
    }

    std::unique_ptr<SalesUiCompany> company;
    report::ReportProject reports;
    std::vector<report::Document> previewed, printed;
    // The scripts capture the locals of the test that sets them by reference, so they may run only
    // while that test's body is running.
    std::function<void(TDEPENSES&)> expenseListScript;
    std::function<void(TEDIT_DEPENSE&)> expenseScript;
    std::function<void(TRECETTES&)> receiptListScript;
    std::function<void(TEDIT_RECETTE&)> receiptScript;
    std::function<void(masterdata::ui::ReferenceListScreen&)> familiesScript;
};

QString expensePdf(const report::Document& d, const QString& name)
{
    // One folder serves every call and is removed when the program ends. Reading the text back
    // from the written file makes the checks cover the PDF itself and not just the document in
    // memory.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name + ".pdf");
    d.writePdf(path);
    return vorta::test::pdfText(path);
}

} // namespace

// ------------------------------------------------------------------ rules

TEST(ExpenseAmount, IsBeforeTaxPlusVatPlusStampDutyLessTheDiscount)
{
    struct Case
    {
        const char *ht, *vat, *stamp, *discount, *paid;
    };
    // First row: 1000 + 190 + 10 - 50 = 1150. The third shows that a discount alone gives a
    // negative amount, which is not raised to zero. The last, 199.99 + 38.00 + 2.01 - 0.01 =
    // 239.99, checks that the cents add up exactly.
    const Case cases[] = {
        {"1000", "190", "10", "50", "1150.0000"},
        {"1000", "0", "0", "0", "1000.0000"},
        {"0", "0", "0", "25.5", "-25.5000"},
        {"199.99", "38.00", "2.01", "0.01", "239.9900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ht);
        const auto m = [](const char* s) { return *Money::parse(QString::fromLatin1(s)); };
        EXPECT_EQ(expenseAmount(m(c.ht), m(c.vat), m(c.stamp), m(c.discount)).toString(4), c.paid);
    }
}

// An expense's VAT is deducted by the G50 of its "Récupération T.V.A." month only: its invoice date
// proposes it, the proposal follows the date while the expense is new, and a month the user chose stays.
TEST_F(ExpenseScreens, TheInvoiceDateProposesTheRecoveryMonth)
{
    data::Dataset& d = openExpenses();
    d.append();
    // With no invoice date there is nothing to propose, so the month starts empty rather than at
    // the current one.
    EXPECT_TRUE(d.field("MOIS").isNull());
    d.field("DATE_FACT").setValue(QDate(2026, 3, 14));
    EXPECT_EQ(d.field("MOIS").asInt(), 3);
    EXPECT_EQ(d.field("ANNEE").asInt(), 2026);
    d.field("DATE_FACT").setValue(QDate(2026, 4, 2)); // the date corrected: the proposal follows
    EXPECT_EQ(d.field("MOIS").asInt(), 4);
    d.field("MOIS").setValue(5); // declared later by choice
    // The new date is still in April, so a proposal would put 4 back; the 5 shows that the chosen
    // month is no longer overwritten.
    d.field("DATE_FACT").setValue(QDate(2026, 4, 3));
    EXPECT_EQ(d.field("MOIS").asInt(), 5);
    d.cancel();
}

// Works on the dataset alone, with no screen open: the defaults and recalculations must come from
// the rules installed on the data module, so they hold for whatever code edits the row. The row is
// cancelled at the end and never stored.
TEST_F(ExpenseScreens, ANewExpenseIsACrossedChequeBookedTwiceAndItsAmountAndAccountFollowTheRules)
{
    data::Dataset& d = openExpenses();
    d.append();
    EXPECT_EQ(d.field("UTILISATEUR").asString(), company->login.userName);
    for (const char* flag : {"COMPTABILISE_ENGAGEMENT", "COMPTABILISE_REGLEMENT", "BARRE"})
        EXPECT_EQ(d.field(flag).asInt(), 1) << flag;
    EXPECT_EQ(d.field("IS_INVESTISSEMENT").asInt(), 0);

    // Each step typed into the row and the amount paid it leaves; an empty part counts as 0, an amount
    // paid typed by hand stays until one of the parts changes.
    struct Step
    {
        const char* field;
        const char* typed;
        const char* paid;
    };
    // The steps build on one row: 1000, + 190 = 1190, + 10 = 1200, - 50 = 1150. Then 1100 is typed
    // over the total. Clearing the VAT recomputes from the parts, 1000 + 0 + 10 - 50 = 960, and
    // does not take 190 off the typed 1100, which would give 910.
    const Step steps[] = {
        {"MONTANT_HT", "1000", "1000.00"},   {"MONTANT_TVA", "190", "1190.00"},
        {"MONTANT_TIMBRE", "10", "1200.00"}, {"REMISE", "50", "1150.00"},
        {"MONTANT", "1100", "1100.00"},      {"MONTANT_TVA", "", "960.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.field) + " " + s.typed);
        // An empty text is stored as null, not as zero, so the last step really tests how the sum
        // treats a missing part.
        d.field(s.field).setValue(*s.typed ? QVariant::fromValue(*Money::parse(s.typed)) : QVariant());
        EXPECT_EQ(money(d.field("MONTANT").value()), s.paid);
    }

    // The family gives its account; one typed afterwards stays until another family is chosen.
    d.field("ID_CHARGE").setValue(1);
    EXPECT_EQ(d.field("CPTE_CHARGE").asString(), "613000");
    d.field("CPTE_CHARGE").setValue("613100");
    EXPECT_EQ(d.field("CPTE_CHARGE").asString(), "613100");
    d.field("ID_CHARGE").setValue(2);
    EXPECT_EQ(d.field("CPTE_CHARGE").asString(), "606100");
    d.cancel();
}

// ------------------------------------------------------------------ balances

// An expense paid by cheque, then changed, cancelled ("Annulé"), put back and deleted in several
// orders, with a second expense beside it: after every step the balance of each treasury account
// counts what its stored expenses say, a cancelled one too (the balance counts every state; only the
// account's statements leave a cancelled row out).
TEST_F(ExpenseScreens, AnExpensePaidByChequeMovesItsAccountsBalanceWhateverTheOrderOfItsChanges)
{
    // Change stores what it types, while GiveUpChange types the same fields and then cancels the
    // entry, so the balances must stay as they were. Cancel and Restore touch only the expense's
    // state.
    enum Op { Enter, Change, GiveUpChange, Cancel, Restore, Delete };
    struct Step
    {
        Op op;
        int expense; // 0 or 1
        // The account and amount matter only to the steps that type a row; the others leave these
        // defaults.
        qint64 account = kCash;
        const char* amount = "";
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    // In the second sequence, moving expense 0 brings "Caisse" to 300 + 1150 = 1450 and leaves the
    // bank with no expense; the two deletions then give 300 and nothing. In the third the bank
    // goes from 500 to 750.50, returns to 500 when expense 1 moves to "Caisse" for 700, and ends
    // with nothing once expense 0 is deleted.
    const Sequence sequences[] = {
        {"changed, cancelled, deleted",
         {{Enter, 0, kBank, "1150"}, {Change, 0, kBank, "2000"}, {Cancel, 0}, {Delete, 0}}},
        {"moved to another account, cancelled, put back, deleted",
         {{Enter, 0, kBank, "1150"},
          {Enter, 1, kCash, "300"},
          {Change, 0, kCash, "1150"},
          {Cancel, 0},
          {Restore, 0},
          {Delete, 0},
          {Delete, 1}}},
        {"cancelled first, changed while cancelled, a change given up",
         {{Enter, 0, kBank, "500"},
          {Enter, 1, kBank, "250.50"},
          {Cancel, 1},
          {Change, 1, kCash, "700"},
          {GiveUpChange, 0, kCash, "9999"},
          {Delete, 0},
          {Restore, 1}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence starts from an empty table. The dataset is reopened after the delete so
        // that it no longer holds rows of the sequence before, and a new list is built on it.
        company->exec("DELETE FROM DEPENSES");
        dm().TR_VORTA.commitRetaining();
        openExpenses();
        ExpenseList list(dm(), company->ui, company->clock, {company->login.userId, true});
        list.setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));

        // What the test believes is stored for each of the two expenses, kept apart from the
        // database so that the expected balances never come from the code being tested.
        struct Model
        {
            bool stored = false, cancelled = false;
            qint64 account = 0;
            Money amount;
            QVariant id;
        } model[2];
        // Types into the current row of the shared dataset, so a TreasuryRowEntry must already be
        // open on it. Only the amount before tax is typed; with the other parts empty the amount
        // rule makes the amount paid equal to it, for example 1150 for 1150.
        const auto type = [&](qint64 account, const char* amount) {
            data::Dataset& row = dm().ds("DEPENSES");
            row.field("ID_CPTE").setValue(account);
            row.field("MONTANT_HT").set(*Money::parse(amount));
            row.field("NUM_CHEQUE").setValue("0012345");
            row.field("ORDRE_DE").setValue("SARL Batimex");
        };
        // Changing or deleting applies to the list's current row, and a stored expense is locked
        // again after each change. Every step except Enter must therefore find its row and unlock
        // it first.
        const auto focus = [&](const Model& m) {
            ASSERT_TRUE(list.documents().locate("ID_DEP", m.id));
            ASSERT_TRUE(list.doubleClick(true)); // unlocked
        };
        const auto setState = [&](const char* state) {
            // The returned function runs later, inside `modify`. It copies `state` because that
            // parameter is gone once `setState` returns; the other captures refer to objects that
            // are still alive.
            return [&, state] {
                TreasuryRowEntry entry(dm(), company->ui, TreasuryRow::Expense, false);
                entry.row().field("ETAT").setValue(QString::fromUtf8(state));
                EXPECT_TRUE(entry.validate().ok);
            };
        };
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(int(&step - sequence.steps.data()));
            Model& m = model[step.expense];
            switch (step.op) {
            case Enter:
                // The callback plays the part of the entry screen: it opens the entry, types and
                // validates while the list waits.
                list.add([&] {
                    TreasuryRowEntry entry(dm(), company->ui, TreasuryRow::Expense, true);
                    type(step.account, step.amount);
                    EXPECT_TRUE(entry.validate().ok);
                    // The key is read while the entry is still on the new row; later steps find
                    // the expense by it, whatever its place in the list.
                    m.id = entry.row().field("ID_DEP").value();
                });
                // The right-hand side is built before the assignment, so the key read in the
                // callback is carried over while the other values are replaced.
                m = {true, false, step.account, *Money::parse(step.amount), m.id};
                break;
            case Change:
            case GiveUpChange:
                focus(m);
                // `modify` is expected to return true for a change given up as well: it says that
                // the entry was opened, not that something was stored.
                EXPECT_TRUE(list.modify([&] {
                    TreasuryRowEntry entry(dm(), company->ui, TreasuryRow::Expense, false);
                    type(step.account, step.amount);
                    if (step.op == Change)
                        EXPECT_TRUE(entry.validate().ok);
                    else
                        entry.cancel();
                }));
                // The model follows only a stored change. In the third sequence the 9999 typed for
                // "Caisse" must show up in neither balance.
                if (step.op == Change) {
                    m.account = step.account;
                    m.amount = *Money::parse(step.amount);
                }
                break;
            case Cancel:
            case Restore:
                focus(m);
                EXPECT_TRUE(list.modify(setState(step.op == Cancel ? "Annulé" : "Ok")));
                m.cancelled = step.op == Cancel;
                break;
            case Delete:
                focus(m);
                // Queues the answer to the confirmation that deleting asks for.
                company->ui.confirmAnswers = {true};
                EXPECT_TRUE(list.remove());
                m.stored = false;
                break;
            }
            // Both accounts are checked after every step, so an expense that moves must leave the
            // old balance and enter the new one at the same time. An account none of whose
            // expenses are stored is expected to give "NULL".
            for (qint64 account : {kCash, kBank}) {
                Money expected;
                bool any = false;
                for (const Model& e : model)
                    if (e.stored && e.account == account) {
                        expected += e.amount;
                        any = true;
                    }
                EXPECT_EQ(spent(account), any ? expected.toString(2).toStdString() : "NULL")
                    << "account " << account;
            }
        }
        // Every change was locked again and committed; the expenses kept their numbers.
        EXPECT_EQ(value("SELECT COUNT(*) FROM DEPENSES WHERE LOCKED <> 1").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM DEPENSES WHERE NUM_DEP < 1").toInt(), 0);
    }
}

// ------------------------------------------------------------------ prints

// The voucher prints what the expense is made of and is signed by the cashier for cash, by the
// finance manager for a cheque; the cheque prints from the row (amount, payee, date, crossing).
TEST_F(ExpenseScreens, TheVoucherIsSignedByWhoPaysAndTheChequePrintsFromTheExpense)
{
    // The rows are written by SQL, already locked and with their amounts given, so this test
    // depends on the prints alone and not on the entry rules. The first is a bank expense with a
    // cheque that is not crossed, the second a cash expense without one.
    company->exec(
        "INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, CPTE_CHARGE, LIB_DEP, "
        "MONTANT_HT, MONTANT_TVA, MONTANT_TIMBRE, REMISE, MONTANT, NUM_CHEQUE, ORDRE_DE, BARRE, ETAT, "
        "ID_TIERS, LOCKED) VALUES (1, 7, '2026-03-02', 2, 1, '613000', 'Loyer mars', 1000, 190, 10, 50, "
        "1150, '0012345', 'SARL Batimex', :B, 'Ok', :S, 1)",
        {{"B", 0}, {"S", kSupplier}});
    company->exec("INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, ID_CPTE, ID_CHARGE, LIB_DEP, MONTANT, "
                  "ETAT, LOCKED) VALUES (2, 8, '2026-03-03', 1, 2, 'Gasoil', 3500, 'Ok', 1)");
    dm().TR_VORTA.commitRetaining();
    data::Dataset& d = openExpenses();
    struct Case
    {
        int id;
        const char* signer;
        std::vector<const char*> printed;
    };
    const Case cases[] = {
        {1,
         "Le D.F.C.",
         {"BON DE DEPENSE N° 7", "Compte : Banque BNA", "Charge : Loyers", "Loyer mars", "H.T. : 1 000.00",
          "T.V.A. : 190.00", "Timbre : 10.00", "Remise : 50.00", "1 150.00", "0012345", "SARL Batimex"}},
        {2, "Le Caissier", {"BON DE DEPENSE N° 8", "Compte : Caisse", "Charge : Carburant", "3 500.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The print takes the dataset's current row, so moving to the expense is what selects the
        // voucher.
        ASSERT_TRUE(d.locate("ID_DEP", c.id));
        documents::PrintRun run(d, reports, company->ui);
        const auto doc = run.previewCurrent(expenseVoucherPrint(dm(), company->programFolder.path()));
        ASSERT_TRUE(doc);
        const QString text = expensePdf(*doc, QStringLiteral("bon%1").arg(c.id));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.signer))) << text.toStdString();
        for (const char* part : c.printed)
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
        // The amount in words may be broken over several lines of the PDF, so runs of white space
        // are reduced to single spaces on both sides, and only the first 25 characters are
        // compared.
        EXPECT_TRUE(
            text.simplified().contains(convertir(d.field("MONTANT").asMoney()).simplified().left(25)));
    }

    // The loop ended on expense 2, and `expenseCheque` is given no key: it reads the row the data
    // module stands on.
    ASSERT_TRUE(d.locate("ID_DEP", 1));
    const Cheque cheque = expenseCheque(dm());
    EXPECT_EQ(cheque.amount.toString(2), "1150.00");
    EXPECT_EQ(cheque.payee, "SARL Batimex");
    EXPECT_EQ(cheque.date, QDate(2026, 3, 2));
    EXPECT_FALSE(cheque.crossed);
    EXPECT_EQ(chequeLayout(cheque.crossed), "CHEQUE_NON_BARRE");
}

// ------------------------------------------------------------------ screens

TEST_F(ExpenseScreens, AnExpenseAddedFromDepensesIsNumberedAtValiderPrintedAndAnnulerOrEscapeLeaveNothing)
{
    // The name is given without an extension; the export is expected to add ".xlsx" itself.
    const QString workbook = QDir(company->programFolder.path()).filePath("depenses");
    ExpenseOpenerRecord opener;
    company->askExcelFile = [&](QWidget*) { return workbook; };
    company->opener = &opener;
    // One script for each opening of the entry screen, in order: given up with ANNULER, given up
    // with Escape, then filled in and stored. The first two type something first, so that leaving
    // asks for the confirmation queued just before.
    const QList<std::function<void(TEDIT_DEPENSE&)>> entries = {
        [&](TEDIT_DEPENSE& s) {
            typeInto(s.MONTANT_HT, "700");
            company->ui.confirmAnswers = {true};
            QTest::mouseClick(s.ANNULER, Qt::LeftButton);
        },
        [&](TEDIT_DEPENSE& s) {
            typeInto(s.LIBELLE, "Loyer");
            company->ui.confirmAnswers = {true};
            QTest::keyClick(s.LIBELLE, Qt::Key_Escape);
        },
        [&](TEDIT_DEPENSE& s) {
            EXPECT_TRUE(s.NOUVEAU());
            EXPECT_EQ(s.DATE_REGT->text(), "20/03/2026");
            EXPECT_TRUE(s.BARRE->isChecked());
            // A date outside the fiscal year is refused when the box is left.
            company->ui.messages.clear();
            typeInto(s.DATE_REGT, "02/01/2025");
            // The date is checked when the box loses the focus, hence the Tab. Events are then
            // processed so that work put off until after the focus change is done before the
            // message and the refocused box are looked at.
            QTest::keyClick(s.DATE_REGT, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(company->ui.messages, QStringList{"Date hors exercice"});
            EXPECT_EQ(s.refocused(), s.DATE_REGT);
            typeInto(s.DATE_REGT, "18/03/2026");
            choose(s.COMPTE, kBank);
            choose(s.FAM_DEP, 1);
            EXPECT_EQ(s.CPTE_CHARGE->text(), "613000");
            typeInto(s.LIBELLE, "Loyer mars");
            choose(s.Fournisseur, kSupplier);
            for (auto [box, amount] : {std::pair{s.MONTANT_HT, "1000"}, std::pair{s.MONTANT_TVA, "190"},
                                       std::pair{s.MONTANT_TIMBRE, "10"}, std::pair{s.REMISE, "50"}}) {
                // Each box is left before the next is filled, so its amount reaches the row. The
                // total shown is then 1000 + 190 + 10 - 50 = 1150.
                typeInto(box, amount);
                QTest::keyClick(box, Qt::Key_Tab);
            }
            QApplication::processEvents();
            EXPECT_EQ(s.MONTANT->text(), "1150.00");
            typeInto(s.ORDRE_DE, "SARL Batimex");
            // The box keeps seven characters: of the eleven typed, "0012345" remains.
            typeInto(s.NUM_CHEQUE, "00123456789");
            EXPECT_EQ(s.NUM_CHEQUE->text(), "0012345");
            printed.clear();
            // The cheque is printed before VALIDER, so it must come from the values just typed and
            // not from a stored expense.
            QTest::mouseClick(s.IMP_CHEQUE, Qt::LeftButton);
            ASSERT_EQ(printed.size(), 1u);
            const QString cheque = expensePdf(printed[0], "cheque");
            EXPECT_TRUE(cheque.contains("1 150.00")) << cheque.toStdString();
            EXPECT_TRUE(cheque.contains("SARL Batimex")) << cheque.toStdString();
            // Drops the refusal of the date, so that the check after VALIDER sees only what
            // storing the expense says.
            company->ui.messages.clear();
            QTest::mouseClick(s.VALIDER, Qt::LeftButton);
            EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
        },
    };
    int shown = 0;
    // Plays the next script and counts the openings at once, so `shown` is 3 after three additions
    // and a fourth opening would have no script.
    expenseScript = [&](TEDIT_DEPENSE& s) { entries[shown++](s); };
    expenseListScript = [&](TDEPENSES& l) {
        EXPECT_EQ(l.Label1->text(), QString::fromUtf8("Dépenses"));
        ASSERT_NE(l.eDocs, nullptr);
        EXPECT_TRUE(l.eDocs->isEnabled()) << "the archive of the focused expense";
        // Without FOURN_DEP the supplier column stays out of sight.
        EXPECT_TRUE(l.DEPENSES->isColumnHidden(l.documentColumn("ID_TIERS")));
        previewed.clear();
        // With no expense in the list, both prints must do nothing rather than preview an empty
        // page.
        l.Bondedpense1->trigger();
        l.Letatdesdpenses1->trigger();
        EXPECT_TRUE(previewed.empty());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
            EXPECT_EQ(value("SELECT COUNT(*) FROM DEPENSES").toInt(), 0);
            EXPECT_EQ(l.list().documents().recordCount(), 0);
        }
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        ASSERT_EQ(l.list().documents().recordCount(), 1);
        EXPECT_TRUE(l.documentsFooter->text().contains("1 150.00"))
            << l.documentsFooter->text().toStdString();
        // Newly added, the expense is locked: "Modifier" shows nothing until it is unlocked.
        QTest::mouseClick(l.MODIFIER, Qt::LeftButton);
        // The count has not moved, which proves that the entry screen did not open on the locked
        // expense.
        EXPECT_EQ(shown, 3);

        l.Bondedpense1->trigger();
        ASSERT_EQ(previewed.size(), 1u);
        const QString voucher = expensePdf(previewed[0], "bon");
        // Number 1, although two entries were given up before it: an expense draws its number only
        // when it is validated.
        EXPECT_TRUE(voucher.contains(QString::fromUtf8("BON DE DEPENSE N° 1"))) << voucher.toStdString();
        EXPECT_TRUE(voucher.contains("Le D.F.C."));
        // The statement may sort the list's query in its own way for printing; the order is noted
        // here and compared afterwards, as the grid must keep the user's.
        const QString order = l.list().documents().slotText("ORDER");
        l.Letatdesdpenses1->trigger();
        ASSERT_EQ(previewed.size(), 2u);
        const QString statement = expensePdf(previewed[1], "etat");
        EXPECT_TRUE(statement.contains("ETAT DES DEPENSES")) << statement.toStdString();
        EXPECT_TRUE(statement.contains("Loyer mars"));
        EXPECT_EQ(l.list().documents().slotText("ORDER"), order);
        l.Excel1->trigger();
    };
    ASSERT_TRUE(runMenu("Depenses1Click"));
    // Without this count, a list that opened but never reached its entries could go unnoticed,
    // since their checks live in the scripts.
    EXPECT_EQ(shown, 3);
    db::Query q(
        dm().TR_VORTA,
        "SELECT NUM_DEP, DATE_DEP, ID_CPTE, CPTE_CHARGE, MONTANT, LOCKED, ETAT, UTILISATEUR, ID_TIERS "
        "FROM DEPENSES");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The date typed by the user, not the 20 March the screen proposed.
    EXPECT_EQ(q.value(1).toDate(), QDate(2026, 3, 18));
    EXPECT_EQ(q.value(2).toInt(), kBank);
    EXPECT_EQ(q.value(3).toString(), "613000");
    EXPECT_EQ(money(q.value(4)), "1150.00");
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toString(), "Ok");
    EXPECT_EQ(q.value(7).toString(), company->login.userName);
    EXPECT_EQ(q.value(8).toInt(), kSupplier);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(spent(kBank), "1150.00");

    // The workbook holds the grid as shown.
    ASSERT_EQ(opener.opened, QStringList{workbook + ".xlsx"});
    excel::WorkbookReader reader(workbook + ".xlsx");
    const auto sheet = reader.sheet(0);
    ASSERT_TRUE(sheet);
    // One row of captions and one expense.
    ASSERT_EQ(sheet->rowCount(), 2);
    QStringList captions;
    for (const QVariant& v : sheet->rows[0])
        captions << v.toString();
    // The supplier column is hidden in the grid, so it must be missing from the workbook too. The
    // other columns are looked up by caption, so the test does not depend on their order.
    EXPECT_FALSE(captions.contains("FOURNISSEURS"));
    const int label = captions.indexOf("LIBELLE");
    const int amount = captions.indexOf("MONTANT");
    ASSERT_GE(label, 0);
    ASSERT_GE(amount, 0);
    EXPECT_EQ(sheet->cell(1, label).toString(), "Loyer mars");
    // The amount is compared as a number, while the account below appears under its name and not
    // its id.
    EXPECT_DOUBLE_EQ(sheet->cell(1, amount).toDouble(), 1150.0);
    EXPECT_EQ(sheet->cell(1, captions.indexOf("COMPTE")).toString(), "Banque BNA");
}

// Unlike an expense, a receipt is stored with its number as soon as its entry opens, so giving it
// up must delete a row that already exists. The script runs twice: the first receipt is left with
// Escape, the second is refused without its account, then completed and stored. Both must show
// number 1, which proves that the first gave its number back.
TEST_F(ExpenseScreens, AReceiptIsNumberedWhenAddedNeedsItsAccountAndAGivenUpOneGivesItsNumberBack)
{
    company->exec("UPDATE PARAMETRES SET FOURN_DEP = 1");
    dm().TR_VORTA.commitRetaining();
    int shown = 0;
    receiptScript = [&](TEDIT_RECETTE& s) {
        ++shown;
        // Numbered as it is added, and stored: another workstation drawing now gets the next number.
        EXPECT_EQ(s.NUM_REC->text(), "1");
        {
            // A second transaction on the same database plays the other workstation. It is rolled
            // back so that its draw leaves no trace in the numbering.
            db::Transaction other(dm().VORTA);
            EXPECT_EQ(procedures::nextReceiptNumber(other), 2);
            other.rollback();
        }
        if (shown == 1) {
            typeInto(s.MONTANT, "400");
            company->ui.confirmAnswers = {true};
            // The typed amount makes Escape ask for confirmation, and the queued answer accepts.
            QTest::keyClick(s.MONTANT, Qt::Key_Escape);
            return;
        }
        // Without its account the receipt is refused, whatever else it has.
        company->ui.messages.clear();
        typeInto(s.MONTANT, "2500");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(company->ui.messages, QStringList{"Compte obligatoire"});
        EXPECT_EQ(s.refocused(), static_cast<QWidget*>(s.COMPTE));
        // A refusal must leave the screen open with the entry as typed, so that only the missing
        // account has to be filled in before validating again.
        EXPECT_TRUE(s.isVisible());
        choose(s.COMPTE, kCash);
        choose(s.TYPE_REC, 1);
        typeInto(s.LIB_REC, "Vente de chutes");
        typeInto(s.NUM_CHEQUE, "7654321");
        QTest::mouseClick(s.VALIDER, Qt::LeftButton);
        // Still the single message of the refusal: the second VALIDER added none.
        EXPECT_EQ(company->ui.messages, QStringList{"Compte obligatoire"});
    };
    receiptListScript = [&](TRECETTES& l) {
        EXPECT_EQ(l.Label1->text(), "Recettes");
        EXPECT_TRUE(l.eDocs->isEnabled()) << "the archive of the focused receipt";
        previewed.clear();
        l.Bonderecette1->trigger();
        EXPECT_TRUE(previewed.empty());
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        // Zero rows although the receipt was stored on opening, so Escape removed it.
        EXPECT_EQ(value("SELECT COUNT(*) FROM RECETTES").toInt(), 0);
        QTest::mouseClick(l.AJOUTER, Qt::LeftButton);
        ASSERT_EQ(l.list().documents().recordCount(), 1);
        EXPECT_TRUE(l.documentsFooter->text().contains("2 500.00"))
            << l.documentsFooter->text().toStdString();
        l.Bonderecette1->trigger();
        ASSERT_EQ(previewed.size(), 1u);
        const QString voucher = expensePdf(previewed[0], "recette");
        for (const char* part : {"BON DE RECETTE N° 1", "Compte : Caisse", "Recette : Vente de rebuts",
                                 "Vente de chutes", "2 500.00", "7654321"})
            EXPECT_TRUE(voucher.contains(QString::fromUtf8(part))) << part << "\n" << voucher.toStdString();
        EXPECT_TRUE(voucher.simplified().contains(convertir(2500_m).simplified()));
        l.Letatdesrecettes1->trigger();
        ASSERT_EQ(previewed.size(), 2u);
        EXPECT_TRUE(expensePdf(previewed[1], "etat_recettes").contains("ETAT DES RECETTES"));
    };
    ASSERT_TRUE(runMenu("Recettes1Click"));
    EXPECT_EQ(shown, 2);
    db::Query q(dm().TR_VORTA, "SELECT NUM_REC, ID_CPTE, MONTANT, LOCKED, ETAT, UTILISATEUR FROM RECETTES");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), kCash);
    EXPECT_EQ(money(q.value(2)), "2500.00");
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toString(), "Ok");
    EXPECT_EQ(q.value(5).toString(), company->login.userName);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(money(value("SELECT MONTANT FROM TOTAL_RECETTES_CPTE(1)")), "2500.00");
    // The state is changed directly in the table. The total stays at 2500.00: as for expenses, a
    // cancelled receipt still counts in its account's balance.
    company->exec(QString::fromUtf8("UPDATE RECETTES SET ETAT = 'Annulé'"));
    EXPECT_EQ(money(value("SELECT MONTANT FROM TOTAL_RECETTES_CPTE(1)")), "2500.00");
}

// Each list opens from its menu item behind its rights row, its buttons following the row's rights,
// and leaves its dataset closed with its filter line as it was.
TEST_F(ExpenseScreens, EachTreasuryRowListOpensBehindItsRightsRow)
{
    company->exec("UPDATE PARAMETRES SET FOURN_DEP = 1");
    dm().TR_VORTA.commitRetaining();
    // The parameters dataset still holds the row it read earlier, so it is reopened to make the
    // new setting visible to the screens.
    dm().PARAMETRES().close();
    dm().PARAMETRES().open();
    struct Case
    {
        const char* command;
        int rightsRow;
        const char* dataset;
        const char* noFilter;
    };
    // `noFilter` is the text expected on the dataset's filter line once the list is closed: a
    // condition on the key that leaves the stored rows in.
    const Case cases[] = {{"Depenses1Click", 33, "DEPENSES", "AND ID_DEP IS NOT NULL"},
                          {"Recettes1Click", 31, "RECETTES", "AND ID_REC IS NOT NULL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Changes only the rights to open and to add; the others stay granted from SetUp. The
        // change is committed before the cashier logs in again.
        const auto rights = [&](int ouvrir, int ajouter) {
            db::executeSql(dm().T_GEST_DOS, "UPDATE ROLES SET OUVRIR = :O, AJOUTER = :A WHERE ID_TABLE = :T",
                           {{"O", ouvrir}, {"A", ajouter}, {"T", c.rightsRow}});
            dm().T_GEST_DOS.commitRetaining();
            company->loginAs(SalesUiCompany::kCashier);
        };
        int lists = 0;
        // Runs while the list is open under the second set of rights: adding is withdrawn and
        // changing still granted, so the two buttons must differ. The period proposed is the whole
        // fiscal year.
        const auto check = [&](widgets::DocumentListScreen& l) {
            ++lists;
            EXPECT_FALSE(l.AJOUTER->isEnabled());
            EXPECT_TRUE(l.MODIFIER->isEnabled());
            EXPECT_EQ(l.DU->date(), QDate(2026, 1, 1));
            EXPECT_EQ(l.AU->date(), QDate(2026, 12, 31));
        };
        // Both scripts are set in each pass, but only the one for the command's own list runs, so
        // `lists` shows whether that list opened. With FOURN_DEP set to 1 the supplier column is
        // visible, the opposite of the earlier expense test.
        expenseListScript = [&](TDEPENSES& l) {
            check(l);
            EXPECT_FALSE(l.DEPENSES->isColumnHidden(l.documentColumn("ID_TIERS")));
        };
        receiptListScript = [&](TRECETTES& l) { check(l); };
        // Adding is granted and opening is not: the command must be refused and no list shown, as
        // the right to add does not open the list by itself.
        rights(0, 1);
        EXPECT_FALSE(runMenu(c.command));
        EXPECT_EQ(lists, 0);
        rights(1, 0);
        ASSERT_TRUE(runMenu(c.command));
        EXPECT_EQ(lists, 1);
        // Checked after the list has closed, so that neither an open dataset nor a leftover filter
        // is passed on to the next screen using it.
        EXPECT_FALSE(dm().ds(c.dataset).isActive());
        EXPECT_EQ(dm().ds(c.dataset).sqlLine(2), c.noFilter);
    }
}

// Each family editor opens from its menu item behind its rights row on its own families, and "X" stores
// what was typed.
TEST_F(ExpenseScreens, EachFamilyEditorStoresItsFamiliesAndTheirAccounts)
{
    // The family editors are registered with the master data commands and not with the treasury
    // ones, so `runMenu` cannot reach them and the table is built here. Every right is granted by
    // the context; the rights row is checked by comparing the number the command carries.
    CommandTable commands;
    CommandContext context;
    context.dm = &dm();
    context.ui = &company->ui;
    context.clock = &company->clock;
    context.runModal = company->run;
    context.rights = [](int) { return Rights::all(); };
    masterdata::ui::registerMasterdataCommands(commands, context, {});
    struct Case
    {
        const char* command;
        int rightsRow;
        const char* title;
        const char* dataset;
        const char* table;
        int families;
    };
    // The expense editor's dataset and its table have different names, so both are listed: the
    // screen is checked against the dataset and the result read from the table. The counts are the
    // families inserted by SetUp.
    const Case cases[] = {
        {"Famillesdepenses1Click", 32, "Famille de depenses", "FAMILLES_DEPENSES", "FAMILLES_CHARGES", 2},
        {"Famillesderecettes1Click", 30, "Familles de recettes", "FAMILLES_RECETTES", "FAMILLES_RECETTES", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Command* command = commands.find(c.command);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->screen, c.rightsRow);
        familiesScript = [&](masterdata::ui::ReferenceListScreen& f) {
            EXPECT_EQ(f.title(), c.title);
            // Compares addresses: the editor must work on the data module's own dataset, not on a
            // copy.
            EXPECT_EQ(&f.dataset(), &dm().ds(c.dataset));
            EXPECT_EQ(f.dataset().recordCount(), c.families);
            // The new row is left unposted on purpose, so that finding it in the table afterwards
            // proves that closing with "X" stored it.
            f.dataset().append();
            f.dataset().field("FAMILLE").setValue("Assurances");
            f.dataset().field("CPTE").setValue("616000");
            f.cxLabel1Click();
        };
        CommandEnv env{dm(), company->login, company->ui};
        ASSERT_TRUE(runCommand(*command, env));
        EXPECT_TRUE(company->ui.messages.isEmpty()) << company->ui.messages.join("|").toStdString();
        EXPECT_EQ(
            value(QStringLiteral("SELECT CPTE FROM %1 WHERE FAMILLE = 'Assurances'").arg(c.table)).toString(),
            "616000");
        EXPECT_FALSE(dm().ds(c.dataset).isActive());
    }
}
