#pragma once
// What a layout reads: a forward cursor over rows of named fields. The dataset framework and the
// in-memory tables of the print commands implement it; the engine never owns a source.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorta::report {

class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual void first() = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // The current row's value of `field` (names compare without case); an invalid QVariant when
    // the field is unknown, the value is NULL or the cursor stands past the last row.
    virtual QVariant value(const QString& field) const = 0;
};

// Rows held in memory: the print commands' own tables and the tests. Values are QString,
// qint64, double, QDate, QDateTime or vorta::Money.
class MemoryDataSource : public DataSource
{
public:
    explicit MemoryDataSource(const QStringList& fields = {});

    // Adds a field to every row (empty in the rows already there); returns its column.
    int addField(const QString& field);
    // Appends a row; values in the order of the fields, missing ones stay NULL.
    void appendRow(const QVariantList& values);
    // Appends a row given by field name; unknown names throw ReportError.
    void appendRow(const QHash<QString, QVariant>& values);
    void clear();
    int rowCount() const { return int(m_rows.size()); }
    QStringList fields() const { return m_fields; }

    void first() override { m_pos = 0; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    void next() override
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    QVariant value(const QString& field) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // upper-cased name -> column
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};

} // namespace vorta::report
