/*
 * Works out cell positions and part names inside a workbook package, and checks a part's announced
 * size before it is read. The name functions build on one another: relationshipsOf takes the
 * folder from folderOf and lets joinPath assemble the result. They work on text alone; checkPart
 * is the one that touches the archive.
 */
#include "core/excel/package_parts.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace vorta::excel::package {

int referenceColumn(const char* ref)
{
    int column = 0;
    int letters = 0;
    for (const char* p = ref; *p; ++p) {
        if (*p == '$')
            continue;
        const char c = char(*p & ~0x20);
        if (c < 'A' || c > 'Z')
            break;
        // Letters are digits of a base 26 without zero, A being 1: "AB" gives 1 * 26 + 2 = 28,
        // returned as 27 counted from 0.
        column = column * 26 + (c - 'A' + 1);
        if (++letters > 3)
            return kMaxColumns;
    }
    return letters ? column - 1 : -1;
}

int referenceRow(const char* ref)
{
    const char* p = ref;
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    if (!*p)
        return -1;
    // strtol stops at the first non-digit and saturates on overflow, so a huge number fails the
    // range test and gives -1.
    const long row = std::strtol(p, nullptr, 10);
    return row >= 1 && row <= kMaxRows ? int(row - 1) : -1;
}

QString joinPath(const QString& base, const QString& target)
{
    QStringList parts = target.startsWith(QLatin1Char('/'))
                            ? QStringList()
                            : base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            // A ".." with no folder left is dropped, so the result cannot climb above the package
            // root.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relationshipsOf(const QString& part)
{
    return joinPath(folderOf(part), QStringLiteral("_rels/") +
                                        part.mid(part.lastIndexOf(QLatin1Char('/')) + 1) +
                                        QStringLiteral(".rels"));
}

CheckedPart checkPart(zip_t* archive, const QString& part, zip_uint64_t maxSize)
{
    constexpr zip_uint64_t kBombCheckSize = zip_uint64_t(32) << 20;
    constexpr zip_uint64_t kMaxExpansion = 250;
    CheckedPart out;
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
    if (index < 0)
        return out;
    out.index = zip_uint64_t(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, out.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        out.status = CheckedPart::Unreadable;
        return out;
    }
    out.size = st.size;
    // Both announced sizes matter: 64 MiB from 256 KiB is a ratio of 256 and refused, while a part
    // of 32 MiB or less is judged by maxSize alone. The max avoids a division by zero.
    const bool inflatesTooMuch = st.size > kBombCheckSize && (st.valid & ZIP_STAT_COMP_SIZE) &&
                                 st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxExpansion;
    out.status = st.size > maxSize || inflatesTooMuch ? CheckedPart::TooLarge : CheckedPart::Ok;
    return out;
}

} // namespace vorta::excel::package
