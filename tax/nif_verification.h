#pragma once
// The état 104's check of every customer's tax id (NIF) against the tax administration's lookup page:
// the stored NIF padded with "0" on the right to 20 characters and posted as the form field "nif",
// percent-encoded so that a stored "&", "=" or "+" stays inside the field; a customer whose page
// shows no name goes to the list of unrecognised NIFs. Each request is bounded by the service's
// connection and response times; a transport failure stops the run and keeps what was found.
#include "registry/nif_lookup.h"
#include "tax/etat_104.h"

#include <functional>
#include <vector>

namespace vorta::tax {

// The NIF with "0" appended up to 20 characters; longer ones unchanged.
QString paddedNif(const QString& stored);
// Tags replaced by blanks, whitespace collapsed, trimmed; character references left as they are.
QString stripHtmlTags(const QString& text);
// The name after the cell holding `nif`, or in the plain text after the NIF; empty when none.
QString extractDgiName(const QString& html, const QString& nif);

struct DgiNifAnswer
{
    bool found = false;
    QString name;
    QString rawReply;
};
// One lookup of `nif` as given; an answer other than 200 is not found. Throws registry::HttpError
// when the page cannot be reached (connection, name, TLS, time-out).
DgiNifAnswer queryDgiNifName(const QString& nif, const registry::NifServiceOptions& options);

struct NifVerification
{
    std::vector<NifError> errors; // in the statement's order
    int checked = 0;              // customers looked up
    bool stopped = false;         // the user stopped the run
    QString failure;              // why the run ended early, in French; empty otherwise
};

// Looks up the NIF of each row; `progress(done, total)` is called before each lookup and after the
// last one, and returns false to stop.
NifVerification verifyNifs(const std::vector<Etat104Row>& rows, const registry::NifServiceOptions& options,
                           const std::function<bool(int done, int total)>& progress = {});

} // namespace vorta::tax
