#pragma once
// Trucks from a workbook the user chose (.xlsx or .xls, its first sheet): from row 2, column B is
// the registration, D the tare, F the tare date. Only a registration of exactly 12 characters once
// trimmed is taken; a known registration updates its truck, a new one adds a truck. Everything goes
// through the `CAMIONS` dataset in one savepoint of the transaction it runs on (the company's, or
// the trucks' list's own when the list was opened from a document): an unreadable workbook
// or a row the database refuses leaves nothing of the import. Nothing is committed here: the
// trucks' list saves the rows when it closes.
#include <QString>
#include <stdexcept>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

inline constexpr int kTruckRegistrationLength = 12;

struct TruckImportResult
{
    int added = 0;
    int updated = 0;
    int skipped = 0; // rows whose registration is not 12 characters long
};

// A failure of the import, in French, ready to show; nothing of the import is left.
class TruckImportError : public std::runtime_error
{
public:
    explicit TruckImportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// `CAMIONS` must be open (the trucks' list); it ends on its first row.
TruckImportResult importTrucks(TDM& dm, const QString& path);

} // namespace vorta::masterdata
