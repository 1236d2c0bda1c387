#pragma once
// A grid header on two levels: bands over runs of columns ("CLIENTS" over the customer's columns,
// "PRODUITS" over the articles), the columns' own captions below. A band spans the columns between
// its first and last section, counted in the model's order; hidden columns take no room in it.
#include <QHeaderView>
#include <QList>
#include <QString>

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

} // namespace vorta::widgets
