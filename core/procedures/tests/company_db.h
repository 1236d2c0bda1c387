#pragma once
// A fresh company database (from the project's own scripts) with its transaction, and terse inserts of
// the rows the procedure tests need.
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/testing/db_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorta::test {

inline Money dinars(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

class CompanyDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = freshCompanyCopy(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        db.setParams(embeddedParams(path));
        db.connect();
        tr = std::make_unique<db::Transaction>(db);
    }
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

    int nextId() { return ++m_id; }

    // A sales header; `num` may be null (QVariant()).
    int sale(int nature, QVariant depot, QVariant num, const QDate& date = QDate(2025, 3, 10),
             int customer = 1, const char* total = "0", int addToReceivable = 1, QDateTime moment = {})
    {
        const int id = nextId();
        if (!moment.isValid())
            moment = QDateTime(date, QTime(9, 0));
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE, DATE_PIECE, "
             "DATETIME_PIECE, ID_CLIENT, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES (:ID, :N, :M, :NUM, :D, :DT, "
             ":C, :T, :A)",
             {{"ID", id},
              {"N", nature},
              {"M", depot},
              {"NUM", num},
              {"D", date},
              {"DT", moment},
              {"C", customer},
              {"T", QVariant::fromValue(dinars(total))},
              {"A", addToReceivable}});
        return id;
    }

    int settlement(int kind, int party, const char* amount, const QDate& date, QVariant document = {},
                   QDateTime moment = {})
    {
        const int id = nextId();
        if (!moment.isValid())
            moment = QDateTime(date, QTime(10, 0));
        exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, DATETIME_PIECE, "
             "ID_ENTET_PIECE, ETAT) VALUES (:ID, :K, :P, :M, :D, :DT, :E, 'Ok')",
             {{"ID", id},
              {"K", kind},
              {"P", party},
              {"M", QVariant::fromValue(dinars(amount))},
              {"D", date},
              {"DT", moment},
              {"E", document}});
        return id;
    }

    void customer(int id, QVariant openingBalance, int isCustomer = 1)
    {
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, SOLDE_INI) VALUES (:ID, :CODE, "
             ":NOM, :C, :S)",
             {{"ID", id},
              {"CODE", QString("C%1").arg(id)},
              {"NOM", QString("Tiers %1").arg(id)},
              {"C", isCustomer},
              {"S", openingBalance}});
    }

    QString path;
    db::Database db;
    std::unique_ptr<db::Transaction> tr;

private:
    int m_id = 1000;
};

inline QVariant money(const char* text)
{
    return QVariant::fromValue(dinars(text));
}

} // namespace vorta::test
