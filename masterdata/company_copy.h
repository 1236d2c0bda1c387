#pragma once
// Copying third parties and articles from another company file's database into the open one. Rows
// whose code (third parties) or reference (articles) is already present are left alone. An article
// names its family, unit, brand, VAT and TAP codes, default location and product category by the
// other file's keys; those name other rows here, or none, so each is matched by its label or code
// among this file's rows, and created here when missing.
#include "core/db/database.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vorta::masterdata {

// Told after each row read from the other file; false stops the copy (nothing is kept).
using CopyProgress = std::function<bool(int done, int total)>;

struct CopyResult
{
    int copied = 0;            // rows inserted
    int present = 0;           // rows left out: their code or reference is already here
    int referencesCreated = 0; // families, units... created for the copied articles
    bool cancelled = false;    // stopped by the progress: nothing was kept
};

// The other company's database as the copy needs it: its connection (the open company's account)
// and the company's code, for the messages.
struct OtherCompany
{
    db::ConnectionParams connection;
    QString code;
};

// Shows the company-file list for a choice (mode 2 for third parties, 3 for articles) and answers
// the chosen company; nothing when none was chosen, the reason already told ("Annuler", "Liste des
// dossiers est vide").
using OtherCompanyChooser = std::function<std::optional<OtherCompany>(int mode)>;

// The third parties of `mode` (CLIENT = mode, or MIXTE = 1) read in `source`, copied into `target`
// with every column but the key, except the counter and default codes "C0000" and "F0000" and codes
// already present (exact match). One savepoint: a failure or a cancel leaves `target` as it was.
// Nothing is committed.
CopyResult copyThirdParties(db::Transaction& target, db::Transaction& source, int mode,
                            const CopyProgress& progress = {});

// Every article of `source` whose REF is not present in `target` (exact match), with every column
// but the key; its references matched or created as above. One savepoint; nothing is committed.
CopyResult copyArticles(db::Transaction& target, db::Transaction& source, const CopyProgress& progress = {});

// Attaches the other company's database, copies in one read-only transaction on it, and answers
// what was done; the target's transaction is committed (keeping its context) when rows were kept.
// The attach failure comes out as its DatabaseError, nothing copied.
enum class CopyKind { ThirdParties, Articles };
CopyResult copyFromOtherCompany(db::Transaction& target, const OtherCompany& other, CopyKind kind, int mode,
                                const CopyProgress& progress = {});

} // namespace vorta::masterdata
