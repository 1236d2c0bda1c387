/*
 * Gives each derived test its own copy of the company database, named after the running test, and
 * one transaction opened on it. The SQL helpers, the row writers and the procedures called with
 * `*tr` all work in that transaction, so rows written by a test are seen by the procedure without
 * a commit. A second connection sees them only once they are committed.
 */
#pragma once
// A fresh company database (the scripts' own, no rows) with its transaction, and terse writers of
// the rows the procedure tests need (through the test library's writers).
#include "core/db/database.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorta::test {

inline Money dinars(const char* text)
{
    return m(text);
}

inline QVariant money(const char* text)
{
    return QVariant::fromValue(dinars(text));
}

class CompanyDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = freshCompanyCopy(currentTestName());
        db.setParams(embeddedParams(path));
        db.connect();
        tr = std::make_unique<db::Transaction>(db);
    }
    // The transaction goes first because it was opened on this connection; disconnecting before
    // the reset would leave it holding a closed database.
    void TearDown() override
    {
        tr.reset();
        db.disconnect();
    }

    void exec(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(*tr, sql, params);
    }

    // Sales and settlements draw from one counter, so within a test their keys never coincide. The
    // first key is 1001, clear of the small keys that tests write by hand.
    int nextId() { return ++m_id; }

    // A sales header; `num` may be null (QVariant()).
    int sale(int nature, QVariant depot, QVariant num, const QDate& date = QDate(2025, 3, 10),
             int customer = 1, const char* total = "0", int addToReceivable = 1, QDateTime moment = {})
    {
        const int id = nextId();
        writeSalesHeader(*tr,
                         {id, nature, depot, num, date, moment, customer, dinars(total), addToReceivable});
        return id;
    }

    int settlement(int kind, int party, const char* amount, const QDate& date, QVariant document = {},
                   QDateTime moment = {})
    {
        const int id = nextId();
        writeSettlement(*tr, {id, kind, party, dinars(amount), date, moment, document});
        return id;
    }

    // The opening balance is a QVariant so that a test can store a null SOLDE_INI as well as an
    // amount.
    void customer(int id, QVariant openingBalance, int isCustomer = 1)
    {
        addParty(*tr, id, QString("C%1").arg(id), QString("Tiers %1").arg(id), isCustomer,
                 {{"SOLDE_INI", openingBalance}});
    }

    QString path;
    db::Database db;
    std::unique_ptr<db::Transaction> tr;

private:
    int m_id = 1000;
};

} // namespace vorta::test
