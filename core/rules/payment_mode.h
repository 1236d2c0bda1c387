#pragma once
// What a payment mode (a row of REGLEMENTS) says about the documents paid by it: whether they bear
// stamp duty, and the treasury account their settlements go to. Every document, settlement and print
// reads these two facts here.
#include <QVariant>
#include <optional>

namespace vorta::db {
class Transaction;
}

namespace vorta::rules {

// REGLEMENTS.TIMBRE = 1 of `mode` (an ID_REGLEMENT), read in `tr`: documents paid by it bear stamp
// duty. False for no mode, an unknown one or a NULL flag.
bool paymentModeBearsStamp(db::Transaction& tr, const QVariant& mode);

// REGLEMENTS.ID_COMPTE of `mode`, read in `tr`: the treasury account (COMPTES_TRESORIE.ID_CPTE) the
// settlements of documents paid by it go to; NULL for a mode naming no account. Empty for no mode or
// an unknown one.
std::optional<QVariant> paymentModeAccount(db::Transaction& tr, const QVariant& mode);

} // namespace vorta::rules
