/*
 * Plays one story through a single test: a year is closed, an expense is then saved in it, and the
 * next year's opening cash must follow. The data module holds the closed year, a scripted
 * interaction collects the messages and answers the question, and a separate connection looks into
 * the next year's file. One closing request serves the first closing and the rerun, so both write
 * the same file. The amounts build on each other, so the steps must keep their order.
 */
#include "closing/year_end_closing.h"
#include "core/common/clock.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "documents/closed_year.h"
#include "treasury/expenses.h"
#include "treasury/treasury_balances.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test;

namespace {

// Reads the opening in a transaction of its own, so a call made after the rerun sees what the
// rerun committed. It reads SOLDE_INI, not a running balance, so the year's own receipts do not
// enter the figure.
Money cashOpening(db::Database& year)
{
    db::Transaction tr(year);
    return db::selectValue(tr, QStringLiteral("SELECT SOLDE_INI FROM COMPTES_TRESORIE WHERE NOM_CPTE = "
                                              "(SELECT NOM_CPTE FROM COMPTES_TRESORIE WHERE ID_CPTE = 1)"))
        .value<Money>();
}

// The test company's cash opens 2026 at 23 100.00 and its year is closed into 2027, which opens its
// cash at 23 100.00 too. An expense of 100.00 saved in 2026 afterwards leaves 23 000.00 in the cash at
// 2026's end: the save says that 2027 is out of step, and the closing it offers carries the cash again,
// 2027's own documents kept.
TEST(SavedInAClosedYear, IsSaidAndTheClosingRunAgainCarriesTheYearAnew)
{
    const CompanyCopies copies = freshTestCompany(QStringLiteral("closed_year_save"));
    {
        // The opening is set and committed through a connection that ends with this block, before
        // the data module opens the same company.
        db::Database open;
        open.setParams(embeddedParams(copies.company));
        open.connect();
        db::Transaction tr(open);
        db::executeSql(tr, QStringLiteral("UPDATE COMPTES_TRESORIE SET SOLDE_INI = 23100 WHERE ID_CPTE = 1"));
        tr.commit();
    }
    std::unique_ptr<TDM> dm = openDataModule(copies);
    dm->setCurrentUserId(company::kCashier);
    dm->DOSSIERS().open();
    ASSERT_TRUE(dm->DOSSIERS().locate(QStringLiteral("ID_DOS"), company::kFile));
    treasury::installExpenseRules(*dm, [] { return QStringLiteral("caisse"); });
    ScriptedInteraction ui;
    const FixedClock clock(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    treasury::ExpenseList expenses(*dm, ui, clock, {company::kCashier, true});
    expenses.setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Sets only the account and the amount. The text must parse as an amount, since the result is
    // dereferenced unchecked.
    const auto saveExpense = [&](const char* amount) {
        expenses.add([&] {
            treasury::TreasuryRowEntry entry(*dm, ui, treasury::TreasuryRow::Expense, true);
            entry.row().field(QStringLiteral("ID_CPTE")).setValue(1);
            entry.row().field(QStringLiteral("MONTANT")).setValue(QVariant::fromValue(*Money::parse(amount)));
            EXPECT_TRUE(entry.validate().ok);
        });
    };

    // Not closed yet: nothing to say.
    saveExpense("0.00");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u'\n').toStdString();

    // The random part of the name keeps the file of one run from meeting that of another.
    const QString nextPath =
        QDir(tempRoot())
            .filePath(QStringLiteral("CLIC01_2027_") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                      QStringLiteral(".FDB"));
    closing::YearEndRequest request;
    request.nextYear = embeddedParams(nextPath);
    request.programFolder = runtimeDir();
    request.company = {QString::fromLatin1(company::kCode), QString::fromUtf8(company::kName)};
    request.list = &dm->GEST_DOS;
    request.companyId = company::kFile;
    request.forcedWrites = false;
    closing::closeYear(dm->VORTA, request);
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    EXPECT_EQ(cashOpening(next), Money::fromInt(23100));
    // A receipt of 2027's own.
    {
        db::Transaction tr(next);
        // Written straight into 2027: finding these 400 again after the rerun shows that it did
        // not wipe that year's own rows.
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO RECETTES (ID_REC, NUM_REC, DATE_REC, ID_CPTE, MONTANT) "
                                      "VALUES (900, 1, '2027-01-05', 1, 400)"));
        tr.commit();
    }
    // Released before the rerun, which has to rewrite this same file.
    next.disconnect();

    int reruns = 0;
    dm->closeYearAgain = [&] {
        ++reruns;
        closing::closeYear(dm->VORTA, request);
    };
    // One answer is scripted, for the one offer to close again that the next save makes.
    ui.confirmAnswers = {true};
    saveExpense("100.00");
    ASSERT_EQ(ui.messages.size(), 1) << ui.messages.join(u'\n').toStdString();
    EXPECT_EQ(ui.messages.front().toStdString(),
              (QString::fromUtf8(documents::closed_year_texts::kSavedInClosedYear).arg(2026).arg(2027) +
               QLatin1Char('\n') + QString::fromUtf8(documents::closed_year_texts::kCloseAgain).arg(2026))
                  .toStdString());
    EXPECT_EQ(reruns, 1);

    // 23 100 less the expenses of 0 and 100 gives 23 000. If account 1 were not listed, this would
    // stay at zero and the check would fail.
    Money closingCash;
    {
        db::Transaction tr(dm->VORTA);
        for (const treasury::AccountBalance& b : treasury::treasuryBalances(tr))
            if (b.account == 1)
                closingCash = b.balance.value_or(Money());
    }
    EXPECT_EQ(closingCash, Money::fromInt(23000));
    next.connect();
    EXPECT_EQ(cashOpening(next), Money::fromInt(23000));
    {
        db::Transaction tr(next);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT MONTANT FROM RECETTES WHERE ID_REC = 900"))
                      .value<Money>(),
                  Money::fromInt(400));
    }
    next.disconnect();

    // Without the closing at hand, the save says what to run.
    dm->closeYearAgain = {};
    // The first warning is still in the list, so it is cleared for the count of one below to
    // concern this save alone.
    ui.messages.clear();
    saveExpense("10.00");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.front().endsWith(
        QString::fromUtf8(documents::closed_year_texts::kCloseAgainLater).arg(2026)))
        << ui.messages.front().toStdString();
    QFile::remove(nextPath);
}

} // namespace
