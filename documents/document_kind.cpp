/*
 * Finds a family's document kind by its number; find reports a miss as null, and at turns it into
 * an exception.
 */
#include "documents/document_kind.h"

#include <stdexcept>

namespace vorta::documents {

KindTable::KindTable(std::vector<DocumentKind> kinds, QString column, QString family)
    : m_kinds(std::move(kinds)), m_column(std::move(column)), m_family(std::move(family))
{
}

const DocumentKind* KindTable::find(int nature) const
{
    // The pointer is into m_kinds and lasts no longer than the table; the first match wins.
    for (const DocumentKind& k : m_kinds)
        if (k.nature == nature)
            return &k;
    return nullptr;
}

const DocumentKind& KindTable::at(int nature) const
{
    if (const DocumentKind* k = find(nature))
        return *k;
    throw std::invalid_argument(m_column.toStdString() + " " + std::to_string(nature) + " is no " +
                                m_family.toStdString() + " kind");
}

} // namespace vorta::documents
