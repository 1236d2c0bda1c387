#pragma once
// A fresh company database per test with small writers for the documents that move stock. Each writer
// stores a header and one line and returns the line's key; keys come from the tables' generators.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace vorta::stock::test {

inline QDate d(int month, int day)
{
    return QDate(2026, month, day);
}

struct SaleLine
{
    int kind = 1;           // NATURE_SORTIE
    QString number;
    QDate date;
    int article = 1;
    int depot = 1;
    double quantity = 0;
    Money crU;              // unit cost carried by the line
    int destocker = 1;
    int cession = 0;
    QString refEntree;
    Money price;
};

struct EntryLine
{
    int kind = 2;           // NATURE_ENTREE
    QString number;
    QDate date;
    int article = 1;
    int depot = 1;
    double quantity = 0;
    Money cost;             // COUT_ACHAT
    int stocker = 1;
    QString refEntree;
};

struct TransferLine
{
    QString number;
    QDate date;
    int article = 1;
    int from = 1;
    int to = 2;
    double quantity = 0;
    Money pamp;
    int sortieStock = 1;
    int entreeStock = 1;
    QString refEntree;
};

class StockDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    db::Transaction& tr() { return *m_tr; }

    // Depots 1 "PRINCIPALE" and 2 "DEPOT 2", the fiscal year 2026 and article 1 ("A1", goods for
    // resale, managed in stock) exist from the start.
    void addDepot(int id, const QString& name);
    void addArticle(int id, const QString& ref, int matiere = 3, int gestionStock = 1);
    void setArticle(int id, const QString& column, const QVariant& value);

    int inventory(int article, int depot, const QDate& date, double quantity, const Money& cost,
                  const QString& refEntree = {});
    int sale(const SaleLine& line);
    // A second line on an existing exit header.
    int saleLineOn(int header, const SaleLine& line);
    int entry(const EntryLine& line);
    int transfer(const TransferLine& line);

    // Shorthands for the common documents.
    int purchase(const QDate& date, double quantity, const Money& cost, int article = 1, int depot = 1,
                 const QString& ref = {});
    int sell(const QDate& date, double quantity, const QString& number = QStringLiteral("00001"), int article = 1,
             int depot = 1, int kind = 1);

    int headerOf(int saleLine);
    qint64 count(const QString& table);

    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

private:
    int next(const char* generator);
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Transaction> m_tr;
};

} // namespace vorta::stock::test
