#pragma once
// Readable Qt values in GoogleTest's failure messages (found by argument-dependent lookup, so
// declared beside QString and QVariant).
#include "core/money/money.h"

#include <QString>
#include <QVariant>
#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The type and the value; an amount with its four decimals.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (!v.isValid()) {
        *os << "<empty>";
        return;
    }
    *os << v.typeName() << "(";
    if (v.typeId() == qMetaTypeId<vorta::Money>())
        *os << v.value<vorta::Money>().toString(4).toStdString();
    else if (v.typeId() == QMetaType::Double)
        *os << std::to_string(v.toDouble());
    else
        *os << v.toString().toStdString();
    *os << ")";
}

QT_END_NAMESPACE
