#pragma once
// The partial closing: the open year purged of everything dated up to a day D, in place. The
// documents, lines, settlements and treasury movements up to D go, with what hangs on them (the serial
// numbers that went out with a purged exit, the transport expenses of a purged sale, the lines of the
// purged expense notes, the archived pages of purged records); the customers', suppliers' and treasury
// accounts' opening balances take in what the purged rows brought, and the stock of every depot at D
// (each lot in lot costing) becomes the opening inventory, so that every balance and every stock after
// D reads as before.
//
// One transaction: the balances and the stock at the year's end are read again before the commit and
// compared with those read first; any failure or difference rolls everything back, the year left as it
// was. D is a parameter of every statement.
#include "core/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace vorta::closing {

inline constexpr auto kPartialClosingQuestion = "Vous allez faire une cloture partielle...?";
inline constexpr auto kPartialClosingDone = "Fin cloture...";

struct PartialClosingRequest
{
    QDate upTo;              // D: rows dated D included
    bool lotCosting = false; // TAUX_IFU = 2: the opening inventory by lot
    // Hears what is being done (a waiting box's text).
    std::function<void(const QString&)> progress;
};

struct PartialClosingResult
{
    int documents = 0;          // headers of documents and movements deleted
    int inventoryRows = 0;      // rows of the new opening inventory
    QList<qint64> archivePages; // ARCHIVES keys deleted: their page files may go now
};

// A partial closing that did not happen, in French; the year is as it was.
class PartialClosingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// Purges `year` up to `request.upTo`. Throws PartialClosingError; refused while another workstation
// works in the year (at the start, and again before the commit).
PartialClosingResult closeUpTo(db::Database& year, const PartialClosingRequest& request);

} // namespace vorta::closing
