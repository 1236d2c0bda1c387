#pragma once
// The G50 A of one commune: the TAP of the company's sales made in a commune other than its own,
// with three lines of income-tax withholding, under the identity of the company's depot located
// there. Prepared on the fly and printed; nothing of it is stored.
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "tax/g50_old.h"

#include <optional>

namespace vorta::tax {

struct OtherCommune
{
    int id = 0;
    QString code, name;
};
// The communes other than `ownCommuneId` of the sales documents (every kind) of the period's months.
std::vector<OtherCommune> otherCommunes(db::Transaction& tr, int ownCommuneId, const G50Period& period,
                                        int year);

// The company's establishment in a commune: its depot there.
struct G50AEstablishment
{
    QString direction, inspection, recette, address, ai, nif, activity;
};
// The first depot (by key) located in `communeId`, none when no depot is there.
std::optional<G50AEstablishment> establishmentIn(db::Transaction& tr, int communeId);
// Said when the chosen commune has no depot: the identity boxes stay empty for the user to type.
QString noEstablishmentMessage(const QString& commune);

// What the form holds as typed or filled.
struct G50AForm
{
    QString direction, inspection, recette, commune, address, activity, nif, ai;
    QString periode, place, date, detail;
    Money irg1, irg2, irg3;    // bases
    Money mirg1, mirg2, mirg3; // amounts
    std::vector<G50TapRow> tap;
};

struct G50ATotals
{
    Money bases, amounts, toPay; // toPay: the three amounts and the TAP
    G50TapTotals tap;
};
G50ATotals g50aTotals(const G50AForm& f);

// The parameters of the layout "G50A": every number with thousands separators and no decimals, the
// TAP sums empty when the table is empty; `periodText` goes to "MOIS" for a quarter, "TR" otherwise.
QVariantMap g50aPrintParameters(const G50AForm& f, const G50Period& period);

// Binds the commune's TAP table (TAP_PERIODE_G50A) and the parameters to `runner` and returns the
// layout to run, "G50A". The table lives as long as this object.
class G50APrint
{
public:
    explicit G50APrint(report::ReportRunner& runner);
    ~G50APrint();
    QString prepare(const G50AForm& f, const G50Period& period);

private:
    report::ReportRunner& m_runner;
    report::MemoryDataSource m_tap;
};

} // namespace vorta::tax
