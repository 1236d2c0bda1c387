#pragma once
// Stock kept by entry lot (TAUX_IFU 2): every exit names the lot (REF_ENTREE) it takes goods from. What
// a production, extraction or derived-product sheet takes of a material is drawn on the material's lots
// in the depot at the sheet's date, oldest first (first movement, then the reference), one consumption
// line per lot at that lot's cost. Every sheet that consumes draws through drawOnLots, so that the lot
// list of the sales never meets a lot left whole after its goods were consumed, nor a nameless lot
// gone negative.
#include "core/db/database.h"
#include "core/money/money.h"
#include "production/decimal.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace vorta::production {

// A lot of a material in a depot at a date: its reference, its first movement, its cost and what it
// holds.
struct MaterialLot
{
    QString ref;
    QDate first;
    Money cost;
    Decimal stock;
};

// The material's lots holding stock in the depot at the date, oldest first. `givenBack` is added to a
// lot's stock before it is kept (by lot reference): what the caller's own stored lines take, so that a
// run repeated sees the stock as it was before it.
std::vector<MaterialLot> materialLots(db::Transaction& tr, int material, int depot, const QDate& date,
                                      const std::map<QString, Decimal>& givenBack = {});

// One lot's part of a quantity drawn.
struct LotShare
{
    QString ref;
    Decimal quantity;
    Decimal stock; // what the lot held for this draw
    Money cost;
};

struct LotDraw
{
    std::vector<LotShare> shares; // oldest lot first
    Decimal uncovered;            // what the lots could not give
};

// `quantity` drawn on `lots` oldest first, each lot less what `taken` says earlier draws of the same run
// took of it (by reference); `taken` grows by the shares.
LotDraw drawOnLots(const std::vector<MaterialLot>& lots, Decimal quantity, std::map<QString, Decimal>& taken);

} // namespace vorta::production
