#pragma once
// One 2025 return in memory and the rules that keep its computed boxes and totals consistent. Every
// amount is a Money (no binary double anywhere), an empty amount counts as 0, and a column is written
// only when its value changes, so that the store writes back only what the rules or the user changed.
#include "core/money/money.h"
#include "tax/g50_columns.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace vorta::tax {

class G50Return
{
public:
    G50Return();

    // The stored value: an empty QVariant for NULL, a Money for amounts and rates, a QString for
    // texts, a qint64 for the key and integers, a QDateTime for the time stamp.
    QVariant value(const QString& column) const;
    // 0 for an empty amount or a column that is no amount of the return.
    Money amount(const QString& column) const;
    bool isEmpty(const QString& column) const;
    QString text(const QString& column) const;
    qint64 integer(const QString& column) const;

    // Writes `v` when the column is empty or holds another value, and recalculates the page that
    // watches the column; an equal value leaves the column (and its change mark) untouched. Returns
    // whether the column was written. A name that is no column of the return changes nothing.
    bool setAmount(const QString& column, Money v);
    bool setText(const QString& column, const QString& v);
    bool setInteger(const QString& column, qint64 v);
    bool setTimestamp(const QString& column, const QDateTime& v);
    // Empties the column (and recalculates its page when it held a value).
    bool clear(const QString& column);
    // Sets the stored value as read from the database: no rule runs and no change is marked.
    void load(const QString& column, const QVariant& stored);

    // Columns written since the last forgetChanges(), in table order.
    std::vector<QString> changedColumns() const;
    void forgetChanges() { m_changed.clear(); }

    // The rules of each page, then the amount to pay; each writes only what differs.
    void recalcPage1();
    void recalcPage2();
    void recalcPage3();
    void recalcPage4();
    void recalcAll();
    void updateAmountToPay();

    // Page recalculations stay off while a builder fills the return in bulk; recalcAll() afterwards.
    void setRulesEnabled(bool on) { m_rules = on; }

private:
    bool store(int index, const QVariant& v);
    void recalcPage(int page);

    std::vector<QVariant> m_values;
    QSet<int> m_changed;
    bool m_rules = true;
    int m_running = 0; // page whose rules are being applied (their own writes start nothing)
};

// base x rate / 100 rounded to 2 decimals, halves away from zero; computed exactly.
Money rateAmount(Money rate, Money base);
// taxable x rate / 100 to a whole amount, halves away from zero, from the exact product.
Money vatDuties(Money rate, Money taxable);
// To a whole amount, halves away from zero (2.5 -> 3, -2.5 -> -3, 2.4999 -> 2).
Money roundToDinar(Money x);
// Toward zero to a multiple of ten (12 345.67 -> 12 340, -15 -> -10).
Money truncToTen(Money x);

} // namespace vorta::tax
