/*
 * Resolves a layout's printed page size and gives flat access to its nested bands. Both the band
 * walk and the object search start from the mutable allBands, so one traversal order serves them
 * all, and the const overloads add only constness.
 */
#include "core/report/layout.h"

namespace vorta::report {

QSizeF PageSetup::sizeMm() const
{
    const QSizeF s = size.size(QPageSize::Millimeter);
    const bool wide = s.width() > s.height();
    // An A4 sheet is 210 x 297, so Landscape gives 297 x 210, while an already wide sheet is
    // turned only for Portrait.
    if ((orientation == QPageLayout::Landscape) != wide)
        return s.transposed();
    return s;
}

// The pointers aim into this layout's own lists, so adding or removing bands invalidates them.
QList<Band*> Layout::allBands()
{
    QList<Band*> out;
    for (Band& b : pageHeaders)
        out.append(&b);
    for (BodyItem& item : body) {
        if (auto* band = std::get_if<Band>(&item)) {
            out.append(band);
            continue;
        }
        auto& data = std::get<DataBand>(item);
        for (Band& b : data.columnHeaders)
            out.append(&b);
        for (Group& g : data.groups) {
            for (Band& b : g.headers)
                out.append(&b);
            for (Band& b : g.footers)
                out.append(&b);
        }
        for (Band& b : data.details)
            out.append(&b);
    }
    for (Band& b : pageFooters)
        out.append(&b);
    return out;
}

QList<const Band*> Layout::allBands() const
{
    QList<const Band*> out;
    for (Band* b : const_cast<Layout*>(this)->allBands())
        out.append(b);
    return out;
}

// When names repeat, the earliest band in allBands order wins.
ReportObject* Layout::findObject(const QString& objectName)
{
    for (Band* band : allBands())
        for (ReportObject& o : band->objects)
            if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const ReportObject* Layout::findObject(const QString& objectName) const
{
    return const_cast<Layout*>(this)->findObject(objectName);
}

} // namespace vorta::report
