/*
 * Finds a select slot's line by exact name; an unknown name gives -1.
 */
#include "documents/document_schema.h"

namespace vorta::documents {

int DocumentSchema::slotLine(const QString& slotName) const
{
    for (const SelectSlot& s : selectSlots)
        if (s.name == slotName)
            return s.line;
    return -1;
}

} // namespace vorta::documents
