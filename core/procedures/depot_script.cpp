/*
 * Creates the first depot and attaches the existing documents and lines to it with a fixed script,
 * then brings the depot generator into line with the key that the script wrote by hand.
 */
#include "core/procedures/depot_script.h"

#include "core/db/script.h"

namespace vorta::procedures {

namespace {

const char* const kScript = R"SQL(
INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, A_I, I_F, RC, INITIAL, ACTIVITE, DIRECTION, INSPECTION,
                      RECETTE, NIS, VAC, ID_COMMUNE)
VALUES (1, 'PRINCIPALE', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', 0, NULL);
UPDATE ENTETE_SORTIES SET ID_MAGAZIN = 1;
UPDATE SORTIES SET ID_MAGAZIN = 1;
UPDATE ENTETE_ENTREES SET ID_MAGAZIN = 1;
UPDATE ENTREES SET ID_MAGAZIN = 1;
Commit;
)SQL";

} // namespace

void addMagazin(db::Transaction& tr)
{
    db::ScriptRunner runner(tr);
    runner.run(QString::fromUtf8(kScript), QStringLiteral("add_magazin"), db::ScriptRunner::OnError::Stop);
    // Generators stand outside transactions: raising it to 1 cannot be undone, and need not be.
    const qint64 current = db::nextGeneratorValue(tr, QStringLiteral("MAGAZINS_ID_MAG_GEN"), 0);
    // A step of 0 reads the generator without moving it. From 0 the step is 1, from -3 it is 4,
    // both ending at 1; a value of 5 is left alone.
    if (current < 1)
        db::nextGeneratorValue(tr, QStringLiteral("MAGAZINS_ID_MAG_GEN"), 1 - current);
}

} // namespace vorta::procedures
