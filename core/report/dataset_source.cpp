#include "core/report/dataset_source.h"

#include "core/dataset/dataset.h"

namespace vorta::report {

DatasetSource::DatasetSource(data::Dataset& dataset) : m_dataset(&dataset) {}

void DatasetSource::addField(const QString& name, std::function<QVariant(int row)> value)
{
    m_extra.insert(name.trimmed().toUpper(), std::move(value));
}

void DatasetSource::first()
{
    if (m_dataset->isActive())
        m_dataset->fetchAll();
    m_row = 0;
}

bool DatasetSource::eof() const
{
    if (!m_dataset->isActive())
        return true;
    if (m_row < 0)
        return m_dataset->recNo() < 0;
    return m_row >= m_dataset->recordCount();
}

void DatasetSource::next()
{
    if (m_row < 0)
        m_row = qMax(0, m_dataset->recNo());
    if (m_row < m_dataset->recordCount())
        ++m_row;
}

int DatasetSource::row() const
{
    return m_row < 0 ? m_dataset->recNo() : m_row;
}

QVariant DatasetSource::value(const QString& field) const
{
    if (!m_dataset->isActive())
        return {};
    const int r = row();
    if (r < 0 || r >= m_dataset->recordCount())
        return {};
    const QString key = field.trimmed().toUpper();
    const int index = fieldIndex(key);
    if (index >= 0)
        return m_dataset->valueAt(r, index);
    if (auto it = m_extra.constFind(key); it != m_extra.constEnd())
        return it.value()(r);
    return {};
}

int DatasetSource::fieldIndex(const QString& key) const
{
    // A layout reads the same few fields for every row: the index is remembered, and checked
    // again because a reopened dataset may have rebuilt its fields.
    if (auto it = m_indexes.constFind(key); it != m_indexes.constEnd()) {
        const int i = it.value();
        if (i >= 0 && i < m_dataset->fieldCount() && m_dataset->field(i).name() == key)
            return i;
    }
    const data::Field* f = m_dataset->findField(key);
    const int i = f ? f->index() : -1;
    m_indexes.insert(key, i);
    return i;
}

} // namespace vorta::report
