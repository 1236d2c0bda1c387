#include "core/report/data_source.h"

#include "core/report/report_error.h"

namespace vorta::report {

MemoryDataSource::MemoryDataSource(const QStringList& fields)
{
    for (const QString& f : fields)
        addField(f);
}

int MemoryDataSource::addField(const QString& field)
{
    const QString key = field.toUpper();
    if (auto it = m_index.constFind(key); it != m_index.constEnd())
        return it.value();
    m_fields.append(field);
    const int column = int(m_fields.size()) - 1;
    m_index.insert(key, column);
    for (QVariantList& row : m_rows)
        row.append(QVariant());
    return column;
}

void MemoryDataSource::appendRow(const QVariantList& values)
{
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
}

void MemoryDataSource::appendRow(const QHash<QString, QVariant>& values)
{
    QVariantList row(m_fields.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        auto col = m_index.constFind(it.key().toUpper());
        if (col == m_index.constEnd())
            throw ReportError(
                QStringLiteral("Champ inconnu « %1 » dans la source de données.").arg(it.key()));
        row[col.value()] = it.value();
    }
    m_rows.append(row);
}

void MemoryDataSource::clear()
{
    m_rows.clear();
    m_pos = 0;
}

QVariant MemoryDataSource::value(const QString& field) const
{
    if (m_pos >= m_rows.size())
        return {};
    auto col = m_index.constFind(field.toUpper());
    if (col == m_index.constEnd())
        return {};
    return m_rows[m_pos][col.value()];
}

} // namespace vorta::report
