#pragma once
// The income tax on salaries of a period, read from the company's database of the payroll product:
// file "DOS" + payroll code + ".fdb" in the folder that section [PAIE] of "Vorta.ini" names, on the
// server it names. No state survives a call: the settings are read and the connection made each time.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace vorta::tax {

// Why the payroll could not be read, in French, ready to show.
class PayrollError : public std::runtime_error
{
public:
    explicit PayrollError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct PayrollIrg
{
    Money base; // taxable base (sum of MONTANT of the rubric)
    Money tax;  // tax withheld (sum of RETENUES)
};

// Where the payroll database of a company is and how to reach it.
struct PayrollSource
{
    QString file;       // the file as this computer sees it (checked to exist)
    QString connection; // what the server is given: "host/port:file"
};

// The source from the settings file `iniPath` and the company's payroll code (trimmed, checked as a
// path name). Throws PayrollError for a missing settings file, an empty "Serveur" or "Folder", a
// server setting that is no host, a code that would make an unsafe path, or a missing database file.
// The port is the number after "/" in "Serveur", 3055 without one or when it is no number.
PayrollSource payrollSource(const QString& iniPath, const QString& payrollCode);

// Opens a connection to the payroll database; the program's is the Firebird client over TCP.
using PayrollConnector = std::function<void(db::Database&, const db::ConnectionParams&)>;
PayrollConnector serverConnector();

// The base and tax of the IRG rubric (PARAM_RUB_PAIE row 17) over months m1..m2 of `year`: both 0
// without a configured rubric or without payroll rows. Throws PayrollError naming the cause when the
// settings, the file or the database fail; the connection is closed in every case.
PayrollIrg readPayrollIrg(const QString& iniPath, const QString& payrollCode, int m1, int m2, int year,
                          const QString& user, const QString& password,
                          const PayrollConnector& connect = serverConnector());

} // namespace vorta::tax
