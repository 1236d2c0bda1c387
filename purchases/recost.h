#pragma once
// "Recalculer PAMP": after a purchase is entered or corrected, the exits of its articles dated on or
// after its date take the cost the purchase gives them (procedure RECALCUL_COUTS_SORTIES, one call
// per line in the lines' order, so the last line of an article wins). Nothing is committed: the
// entry screen's "Valider" keeps the new costs with the document, its "Annuler" rolls them back.
#include "core/db/database.h"

#include <QDate>
#include <QVariant>

namespace vorta::purchases {

// Re-costs after every line of entry header `headerId` dated `date` (a purchase's DATE_FACT, an
// import file's DATE_D10), by lot when `byLot` (TAUX_IFU 2). The database's refusal is thrown with
// the updates made so far still pending.
void recostLaterExits(db::Transaction& tr, const QVariant& headerId, const QDate& date, bool byLot);

namespace recost_texts {
inline constexpr auto kDone = "Fin mise à jour PAMP";
}

} // namespace vorta::purchases
