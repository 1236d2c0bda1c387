#pragma once
// A table printed without a layout of its own: the rows of any item model under a page header (the
// company's identity on the left, a centre title and a period line), the column headings repeated
// on every page, the column totals after the last row and the page numbers at the foot.
#include "core/report/document.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace vorta::report {

struct CompanyIdentity
{
    QString name, address, activity, taxId, articleNumber, registerNumber;
    QDate registerDate;
};

// The five lines of the page header's left title: the name, "Adresse : ...", "Activité : ...",
// "Id. fiscal : ..." and "N° d'article : ...  - R.C. : ... DU : dd/MM/yyyy" (an empty date
// leaves "DU : " empty).
QStringList companyHeaderLines(const CompanyIdentity& company);

struct GridPrintColumn
{
    int modelColumn = 0;
    QString caption; // empty: the model's horizontal header
    QString total;   // printed under the column after the last row; empty: nothing
};

struct GridPrintPage
{
    QStringList companyLines;
    QString title;      // centred above the table; empty: none
    QString periodLine; // under the title; empty: none
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // A picture (a chart of the table) printed once, on the first page between the titles and the
    // table, across the page's width and at most `pictureHeight` mm high, keeping its proportions.
    QImage picture;
    double pictureHeight = 90;
};

// Lays every row of `model` out on A4 pages (rows still to be fetched are fetched first), the
// columns in the order given, each as wide as its widest text while the page allows it; a table
// wider than the page narrows its widest columns, whose texts then wrap. A cell shows the model's
// display text, aligned as the model's TextAlignmentRole says (left when it says nothing). A model
// without rows prints its header and headings alone.
Document gridDocument(QAbstractItemModel& model, const QList<GridPrintColumn>& columns,
                      const GridPrintPage& page);

} // namespace vorta::report
