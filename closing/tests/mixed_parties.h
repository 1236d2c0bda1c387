#pragma once
// Third parties that are both customer and supplier, with an opening balance on each side and
// documents and settlements of both sides in 2026 (some before 30 June, some after), and what each
// side of theirs owes at the year's end.
#include "core/db/database.h"
#include "core/testing/documents.h"
#include "core/testing/rows.h"

#include <QString>
#include <vector>

namespace vorta::test {

struct MixedParty
{
    QString code;
    Money owed;  // its customer side at the year's end
    Money owing; // its supplier side
};

inline std::vector<MixedParty> addMixedParties(db::Transaction& tr)
{
    const auto party = [&](qint64 id, const char* code, int enteredAs, int own, int customer, int supplier) {
        addParty(tr, id, QString::fromLatin1(code), QStringLiteral("Mixte %1").arg(id), enteredAs,
                 {{"MIXTE", 1},
                  {"SOLDE_INI", QVariant::fromValue(Money::fromInt(own))},
                  {"SOLDE_INI_CLIENT", QVariant::fromValue(Money::fromInt(customer))},
                  {"SOLDE_INI_FOURN", QVariant::fromValue(Money::fromInt(supplier))}});
    };
    const auto purchase = [&](int id, qint64 supplier, const QDate& day, int net) {
        db::executeSql(
            tr,
            QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_FACT, DATE_FACT, ID_FOURN, "
                           "NATURE_ENTREE, NET_A_PAYER, AJOUTER_DETTES, REGLEE) VALUES (:I, :N, :D, "
                           ":F, 2, :M, 1, 1)"),
            {{"I", id},
             {"N", QStringLiteral("FM-%1").arg(id)},
             {"D", day},
             {"F", supplier},
             {"M", QVariant::fromValue(Money::fromInt(net))}});
    };
    const auto sale = [&](int id, int customer, const QDate& day, int total) {
        writeSalesHeader(tr, {.id = id,
                              .kind = 1,
                              .depot = 1,
                              .number = QStringLiteral("M%1").arg(id),
                              .date = day,
                              .customer = customer,
                              .total = Money::fromInt(total)});
        db::executeSql(tr, QStringLiteral("UPDATE ENTETE_SORTIES SET REGLEE = 1 WHERE ID_ENT_SORT = :I"),
                       {{"I", id}});
    };
    const QDate early(2026, 3, 12), late(2026, 10, 5);
    // Entered as a customer: 300 owed and 120 owing at the start.
    party(4801, "M4801", 1, 300, 300, 120);
    sale(4811, 4801, early, 1000);
    purchase(4812, 4801, early, 400);
    writeSettlement(tr, {.id = 4813, .kind = 0, .party = 4801, .amount = Money::fromInt(100), .date = late});
    // Entered as a supplier: 250 owing at the start, sold to.
    party(4802, "M4802", 0, 250, 0, 250);
    sale(4821, 4802, early, 700);
    sale(4822, 4802, late, 60);
    writeSettlement(tr, {.id = 4823, .kind = 1, .party = 4802, .amount = Money::fromInt(200), .date = early});
    purchase(4824, 4802, late, 30);
    // Entered as a supplier, owing nothing, owed 90 as a customer, no document.
    party(4803, "M4803", 0, 0, 90, 0);
    // Entered as a customer, bought from only.
    party(4804, "M4804", 1, 0, 0, 0);
    purchase(4841, 4804, late, 75);
    return {{QStringLiteral("M4801"), Money::fromInt(1300), Money::fromInt(420)},
            {QStringLiteral("M4802"), Money::fromInt(560), Money::fromInt(280)},
            {QStringLiteral("M4803"), Money::fromInt(90), Money()},
            {QStringLiteral("M4804"), Money(), Money::fromInt(75)}};
}

// Each side's balance of the party `code` at `last`, as the balances of the year read them.
inline std::pair<Money, Money> sidesOf(db::Transaction& tr, const QString& code, const QDate& first,
                                       const QDate& last)
{
    const QVariantMap p{{"C", code}, {"D1", first}, {"D2", last}};
    return {
        db::selectValue(tr,
                        QStringLiteral("SELECT S.SOLDE FROM CLIENTS C, SOLDE_CLIENT(C.ID_CLIENT, :D1, :D2) S "
                                       "WHERE C.CODE = :C"),
                        p)
            .value<Money>(),
        db::selectValue(tr,
                        QStringLiteral("SELECT S.SOLDE FROM CLIENTS C, SOLDE_FOURN(C.ID_CLIENT, :D2) S "
                                       "WHERE C.CODE = :C"),
                        p)
            .value<Money>()};
}

} // namespace vorta::test
