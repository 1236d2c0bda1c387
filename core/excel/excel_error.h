#pragma once
// The one exception type of the workbook layer; its message is French and ready to show.
#include <QString>
#include <stdexcept>

namespace vorta::excel {

class ExcelError : public std::runtime_error
{
public:
    explicit ExcelError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vorta::excel
