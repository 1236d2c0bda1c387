#pragma once
// A grid header on two levels: bands over runs of columns ("CLIENTS" over the customer's columns,
// "PRODUITS" over the articles), the columns' own captions below. A band spans the columns between
// its first and last section, counted in the model's order; hidden columns take no room in it.
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

namespace vorta::widgets {

struct HeaderBand
{
    QString caption;
    int firstSection = 0;
    int lastSection = 0;
};

class BandedHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    void setBands(const QList<HeaderBand>& bands);
    const QList<HeaderBand>& bands() const { return m_bands; }
    // The band over a section; empty when none.
    QString bandOf(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int bandHeight() const;
    QList<HeaderBand> m_bands;
};

// Keeps a table's first columns (and, over a banded header, their band) in view while the table
// scrolls sideways: a second view of the same model and selection laid over the table's left edge,
// showing those columns only, scrolled up and down with the table. A table whose model is replaced
// or whose columns are shown, hidden or given bands afterwards is followed again with follow().
class FrozenColumns : public QTableView
{
    Q_OBJECT
public:
    FrozenColumns(QTableView* table, int columns);

    int columns() const { return m_columns; }
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverTable();
    QTableView* m_table;
    int m_columns;
    BandedHeader* m_bandedHeader = nullptr;
    QPointer<QAbstractItemModel> m_followedModel;
};

} // namespace vorta::widgets
