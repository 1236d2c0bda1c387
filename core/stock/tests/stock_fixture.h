/*
 * Gives each stock test its own connected database and one open transaction, which the helpers and
 * the inherited document writers share. SetUp must run before any of them, since tr() dereferences
 * a pointer that is filled there and emptied in TearDown.
 */
#pragma once
// A fresh company database per test (the scripts' own) holding depots 1 "PRINCIPALE" and
// 2 "DEPOT 2", the fiscal year 2026 and article 1 ("A1", goods for resale, managed in stock), with
// the test library's writers of the documents that move stock (each returns its line's key).
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

namespace vorta::stock::test {

using vorta::test::EntryLine;
using vorta::test::SaleLine;
using vorta::test::TransferLine;

// Keeps test dates inside the fiscal year that SetUp stores; a date outside it, such as 5 January
// 2027, has to be written as a QDate.
inline QDate d(int month, int day)
{
    return QDate(2026, month, day);
}

// The document writers are inherited as protected, so the test bodies, which gtest derives from
// this class, call them directly.
class StockDbTest : public ::testing::Test, protected vorta::test::StockDocuments
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<db::Database>();
        m_db->setParams(
            vorta::test::embeddedParams(vorta::test::freshCompanyCopy(vorta::test::currentTestName())));
        m_db->connect();
        m_tr = std::make_unique<db::Transaction>(*m_db);
        // Hands the transaction to the inherited writers, so their rows land beside those of the
        // helpers below.
        attach(*m_tr);
        addDepot(1, QStringLiteral("PRINCIPALE"));
        addDepot(2, QStringLiteral("DEPOT 2"));
        db::executeSql(tr(),
                       QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) "
                                      "VALUES (1, 2026, :DU, :AU)"),
                       {{"DU", d(1, 1)}, {"AU", d(12, 31)}});
        addArticle(1, QStringLiteral("A1"));
    }
    void TearDown() override
    {
        m_tr.reset();
        if (m_db && m_db->isConnected())
            m_db->disconnect();
    }

    db::Transaction& tr() { return *m_tr; }

    void addDepot(int id, const QString& name) { vorta::test::addDepot(tr(), id, name); }
    // With the defaults the guard tests the article's exits; the guard tests pass matiere 1 or
    // gestionStock 0 to get an article it leaves untested.
    void addArticle(int id, const QString& ref, int matiere = 3, int gestionStock = 1)
    {
        vorta::test::addArticle(tr(), id, ref, matiere, gestionStock);
    }
    void setArticle(int id, const QString& column, const QVariant& value)
    {
        vorta::test::setRow(tr(), QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), id,
                            {{column, value}});
    }
    qint64 count(const QString& table)
    {
        if (!db::isSafeIdentifier(table))
            return -1;
        return db::selectValue(tr(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }

    static Money m(const char* text) { return vorta::test::m(text); }

private:
    // Declared before m_tr so that it is destroyed after it: the transaction refers to this
    // database.
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Transaction> m_tr;
};

} // namespace vorta::stock::test
