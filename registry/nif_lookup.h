#pragma once
// The tax administration's tax-identifier (NIF) lookup: one form post of the NIF's digits, the
// taxpayer's name read from the table cell after the one holding the NIF. Each lookup has its own
// connection and no cookies; every outcome comes back in the result, nothing is thrown.
#include "registry/http_session.h"

#include <QString>

namespace vorta::registry {

// The service's address (HTTPS, the page "/nif.asp" under it).
inline constexpr auto kNifServiceAddress = "https://nifenligne.mfdgi.gov.dz";

struct NifLookup
{
    bool found = false;
    QString normalizedNif; // the input's digits, in order
    QString name;          // plain text; empty when not found
    QString message;       // empty on success, otherwise why
    QString rawReply;      // the whole answer body, also for an error status
};

// The digits of the text; false unless there are 1 to 20 of them.
bool extractNifDigits(const QString& text, QString& digits);
// The text of the cell following the cell holding exactly `nif`; empty when none.
QString extractNameAfterNif(const QString& html, const QString& nif);

struct NifServiceOptions
{
    QString address = QLatin1String(kNifServiceAddress); // scheme and host; "/nif.asp" is added
    QString caFile;                                      // an extra authority to trust (tests)
    int connectTimeoutMs = 15000;
    int responseTimeoutMs = 15000;
};

NifLookup lookupDgiNif(const QString& input, const NifServiceOptions& options = {});

// One post of the lookup form with `nif` as its field "nif", percent-encoded so that a "&", "=" or "+"
// stays inside the field. Throws HttpError when the page cannot be reached (connection, name, TLS,
// time-out); any status comes back in the response.
HttpResponse postNifForm(const QString& nif, const NifServiceOptions& options);

} // namespace vorta::registry
