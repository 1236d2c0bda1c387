#pragma once
// The one exception the report engine throws: a layout that cannot be read, a layout or data
// source that is missing, an output that cannot be written. The message is French and shown as is.
#include <stdexcept>

#include <QString>

namespace vorta::report {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace vorta::report
