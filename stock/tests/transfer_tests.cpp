#include "stock/tests/transfer_fixture.h"

#include "core/stock/stock_procedures.h"
#include "stock/transfer_conversion.h"

namespace vorta::stock::test {

using vorta::test::m;

// A transfer moves stock out of the source depot at its cost there, into the destination, whose
// average cost follows; the voucher is numbered, locked and committed at its first "Valider".
TEST_F(TransferTest, TransferMovesStockAtTheSourceCost)
{
    struct Case
    {
        int article;
        double quantity;
        const char* value;
        double leftInSource;
        const char* destinationCost;
    };
    const Case cases[] = {{1, 12.5, "7500.00", 87.5, "600.00"}, {3, 12.5, "6250.00", 37.5, "500.00"}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.article);
        ASSERT_TRUE(addAndSave(1, 2, QDate(2026, 3, 10), {{c.article, c.quantity}}));
        ++number;
        const QVariantMap id{{"N", number}};
        EXPECT_EQ(committedValue(
                      QString("SELECT COUNT(*) FROM ENTETE_TRANSFERT WHERE NUM_PIECE = %1 AND LOCKED = 1")
                          .arg(number))
                      .toInt(),
                  1);
        EXPECT_EQ(value("SELECT L.NUM_PIECE FROM LIGNES_TRANSFERT L JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = "
                        "L.ID_ENTETE WHERE H.NUM_PIECE = :N",
                        id)
                      .toString(),
                  QString::number(number));
        EXPECT_EQ(moneyFromVariant(value("SELECT TOTAL_HT FROM ENTETE_TRANSFERT WHERE NUM_PIECE = :N", id)),
                  m(c.value));
        EXPECT_EQ(moneyFromVariant(value("SELECT L.PAMP FROM LIGNES_TRANSFERT L JOIN ENTETE_TRANSFERT H ON "
                                         "H.ID_ENTETE = L.ID_ENTETE WHERE H.NUM_PIECE = :N",
                                         id)),
                  m(c.destinationCost));
        EXPECT_DOUBLE_EQ(stockOf(c.article, 1), c.leftInSource);
        EXPECT_DOUBLE_EQ(stockOf(c.article, 2), c.quantity);
        EXPECT_EQ(depotAverageCost(dm->TR_VORTA, c.article, 2, QDate(2026, 3, 10)).value_or(Money()),
                  m(c.destinationCost));
    }
}

// A line the source depot cannot supply, at the transfer's date or at a later date of the year, is
// refused when the quantity is left (its quantity goes back to 0) and again by "Valider", which then
// writes nothing.
TEST_F(TransferTest, GuardRefusesALineTurningTheSourceNegative)
{
    // 60 tiles leave depot 1 on 1 February.
    vorta::test::StockDocuments(dm->TR_VORTA).transfer({"1", QDate(2026, 2, 1), 1, 1, 2, 60, m("600.00")});
    dm->TR_VORTA.commitRetaining();
    struct Case
    {
        QDate date;
        double quantity;
        bool laterMessage;
    };
    const Case cases[] = {{QDate(2026, 3, 10), 41, false}, {QDate(2026, 1, 15), 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        ui.messages.clear();
        bool left = true, saved = true;
        addTransfer([&](TransferEntry& e) {
            data::Dataset& h = e.header();
            h.field("DATE_PIECE").setValue(c.date);
            h.field("ID_MAGAZIN_1").setValue(1);
            h.field("ID_MAGAZIN_2").setValue(2);
            ASSERT_TRUE(e.linesEntered().ok);
            typeLines(e, {{1, c.quantity}}, false);
            left = e.quantityLeft();
            EXPECT_EQ(e.lines().field("QUANTITE").asDouble(), 0.0);
            e.lines().field("QUANTITE").setValue(c.quantity); // typed again, then "Valider" at once
            saved = e.valider();
            e.annuler();
        });
        EXPECT_FALSE(left);
        EXPECT_FALSE(saved);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.first().startsWith("Vous allez perturber le stock"), c.laterMessage);
        EXPECT_TRUE(ui.messages.contains("Quantité insuffisante en stock"));
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_TRANSFERT").toInt(), 1);
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM LIGNES_TRANSFERT").toInt(), 1);
        EXPECT_DOUBLE_EQ(stockOf(1, 1), 40.0);
    }
}

// The checks of the header boxes and of the way into the lines, in their order.
TEST_F(TransferTest, HeaderChecks)
{
    addTransfer([&](TransferEntry& e) {
        data::Dataset& h = e.header();
        h.field("DATE_PIECE").setValue(QDate(2025, 12, 31));
        EXPECT_EQ(e.dateLeft().message, "Date hors exercice");
        h.field("DATE_PIECE").clear();
        EXPECT_EQ(e.dateLeft().message, "Date Bon obligatoire");
        EXPECT_EQ(e.destinationLeft().focus, documents::EntryField::SourceDepot); // both empty compare as 0
        struct Step
        {
            const char* field;
            QVariant value;
            const char* refusal;
        };
        const Step steps[] = {{"NUM_PIECE", QVariant(), "N° Bon obligatoire"},
                              {"NUM_PIECE", 0, "Date Bon obligatoire"},
                              {"DATE_PIECE", QDate(2026, 3, 1), "Dépôt départ obligatoire"},
                              {"ID_MAGAZIN_1", 1, "Dépôt destination obligatoire"},
                              {"ID_MAGAZIN_2", 1, nullptr}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.field);
            h.field(s.field).setValue(s.value);
            const auto refusal = e.linesEntered();
            if (s.refusal)
                EXPECT_EQ(refusal.message, s.refusal);
            else
                EXPECT_TRUE(refusal.ok);
        }
        EXPECT_EQ(e.destinationLeft().message, "Dépôt de depart est le meme que dépôt destination");
        e.annuler();
    });
    // Annuler removed the new transfer with its lines.
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_TRANSFERT").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM LIGNES_TRANSFERT").toInt(), 0);
}

// The transfers of the period into the focused transfer's destination become one delivery note:
// lines summed by article, cost and unit; other depots and other periods are left out.
TEST_F(TransferTest, ConversionSumsLinesByArticleCostAndUnit)
{
    vorta::test::StockDocuments w(dm->TR_VORTA);
    w.transfer({"1", QDate(2026, 2, 1), 1, 1, 2, 5, m("600.00")});
    w.transfer({"2", QDate(2026, 2, 2), 1, 1, 2, 7, m("600.00")});
    w.transfer({"3", QDate(2026, 2, 3), 1, 1, 2, 2, m("650.00")});
    w.transfer({"4", QDate(2026, 2, 4), 3, 1, 2, 3, m("500.00")});
    w.transfer({"5", QDate(2026, 2, 5), 1, 2, 1, 4, m("600.00")}); // the other way
    w.transfer({"6", QDate(2026, 4, 5), 1, 1, 2, 9, m("600.00")}); // after the period
    // The writer stores the cost only; the entry gives every line its value.
    db::executeSql(dm->TR_VORTA, "UPDATE LIGNES_TRANSFERT SET HT = QUANTITE * PAMP");
    dm->TR_VORTA.commitRetaining();

    TransferConversion conversion(*dm, ui, clock);
    const auto note = conversion.toDeliveryNote({QDate(2026, 1, 1), QDate(2026, 3, 31), 2, "ALI"},
                                                [] { return QVariant(1); });
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(ui.messages.last(), "Fin opération de transfert des bons d'interventions en facture");
    struct Row
    {
        int article;
        const char* price;
        double quantity;
        const char* ht;
        const char* ttc;
    };
    const Row expected[] = {{1, "600.00", 12, "7200.00", "8568.00"},
                            {1, "650.00", 2, "1300.00", "1547.00"},
                            {3, "500.00", 3, "1500.00", "1635.00"}};
    db::Query q(dm->TR_VORTA,
                "SELECT ID_ARTICLE, PRIX_UNITAIRE, QUANTITE, HT, TTC, DESTOCKER, SENS, ID_MAGAZIN "
                "FROM SORTIES WHERE ID_ENTETE = :ID ORDER BY ID_ARTICLE, PRIX_UNITAIRE");
    q.bind("ID", *note);
    q.open();
    for (const Row& r : expected) {
        SCOPED_TRACE(r.price);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), r.article);
        EXPECT_EQ(moneyFromVariant(q.value(1)), m(r.price));
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), r.quantity);
        EXPECT_EQ(moneyFromVariant(q.value(3)), m(r.ht));
        EXPECT_EQ(moneyFromVariant(q.value(4)), m(r.ttc));
        EXPECT_EQ(q.value(5).toInt(), 0);
        EXPECT_EQ(q.value(6).toString(), "-");
        EXPECT_EQ(q.value(7).toInt(), 2);
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(
        committedValue(QString("SELECT NUM_PIECE || '/' || NATURE_SORTIE || '/' || TOTAL_FACTURE || '/' || "
                               "AJOUTER_CREANCE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1")
                           .arg(*note))
            .toString(),
        "00001/2/11750.00/1");
    // Stamped as a save stamps: the note's day at the clock's time.
    EXPECT_EQ(
        committedValue(QString("SELECT DATETIME_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1").arg(*note))
            .toDateTime(),
        QDateTime(QDate(2026, 3, 10), QTime(10, 0)));

    // Nothing to convert: said, and nothing written.
    ui.messages.clear();
    EXPECT_FALSE(conversion.toDeliveryNote({QDate(2026, 1, 1), QDate(2026, 1, 31), 2, "ALI"},
                                           [] { return QVariant(1); }));
    EXPECT_EQ(ui.messages, QStringList{"Liste vide"});
}

} // namespace vorta::stock::test
