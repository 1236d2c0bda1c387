#pragma once
// The count and sums of a document list, asked of the server over the list's own select as it stands
// (its named lines, its grid filter and its parameters), so that a list showing its first packet of
// rows still totals every document of its period.
#include "core/dataset/dataset.h"
#include "core/money/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorta::documents {

struct ListTotals
{
    qint64 count = 0;
    QHash<QString, Money> sums; // by column; 0 for an empty list or a column of NULLs only
    Money sum(const QString& column) const { return sums.value(column); }
};

// The statement "select count(*), sum(<column>)... from (<the list's select>)", the columns checked as
// plain names (std::invalid_argument otherwise).
QString totalsStatement(const data::Dataset& list, const QStringList& sumColumns);

// Runs totalsStatement in the list's transaction, each parameter bound to the value the list was
// opened with. An inactive list totals nothing.
ListTotals listTotals(const data::Dataset& list, const QStringList& sumColumns);

// What a list's footer shows: "<count caption> = n" then "<caption> : <sum>" per column, the sums in
// their display mask.
struct FooterSum
{
    QString column;
    QString caption; // empty: the sum alone
    QString mask = QStringLiteral("#,0.00");
};
struct FooterSpec
{
    QString countCaption; // "Nombre de facture"; empty: the count alone
    QList<FooterSum> sums;
    QString separator = QStringLiteral("    ");
    bool showCount = true;
};

// The footer's text over the list's whole select; empty for an inactive list.
QString footerText(const data::Dataset& list, const FooterSpec& spec);

} // namespace vorta::documents
