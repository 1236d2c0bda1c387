// The proforma list and entry logic on the test company: numbers taken at "Ajouter", what
// "Valider" and "Annuler" leave, deleting, the lock column and the header checks.
#include "proforma_fixture.h"

#include "core/procedures/numbering.h"
#include "documents/document_list.h"

namespace vorta::sales::test {

TEST_F(ProformaTest, TheNumberIsTakenAtAjouterAndStoredAtOnce)
{
    auto list = openList();
    QVariant first;
    list->add([&] {
        data::Dataset& h = header();
        first = h.field("ID_PROF").value();
        EXPECT_EQ(h.field("NUM_FACT").asInt(), 1);
        EXPECT_EQ(h.field("DATE_FACT").asDate(), QDate(2026, 3, 10));
        EXPECT_EQ(h.field("ID_MAG").asInt(), 1);
        EXPECT_TRUE(h.isEditing());
        // Another workstation sees the number taken.
        EXPECT_EQ(committedValue("select NUM_FACT from PROFORMA").toInt(), 1);
        ProformaEntry(*dm, ui).cancel();
    });
    // "Annuler" on a new proforma leaves nothing behind, lines included.
    EXPECT_EQ(committedValue("select count(*) from PROFORMA").toInt(), 0);

    // A later one takes the highest number + 1, also after gaps.
    exec("insert into PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, LOCKED) values (1, 7, '2026-02-01', 1)");
    dm->TR_VORTA.commitRetaining();
    const QVariant id = addProforma(*list, 1, {{"CR30", 2, "1000"}});
    EXPECT_EQ(stored(id, "NUM_FACT").toInt(), 8);
    EXPECT_EQ(stored(id, "LOCKED").toInt(), 1);
    EXPECT_EQ(committedValue("select count(*) from LIGNES_PROFORMA").toInt(), 1);

    // An entry screen closed without "Valider" nor "Annuler" leaves nothing behind either.
    list->add([&] { header().field("ID_CLIENT").setValue(1); });
    EXPECT_EQ(committedValue("select count(*) from PROFORMA").toInt(), 2);
}

TEST_F(ProformaTest, TwoWorkstationsAddingAtOnceNeverShareANumber)
{
    auto list = openList();
    db::Database other;
    other.setParams(vorta::test::embeddedParams(companyPath));
    other.connect();
    {
        // The other workstation is drawing its number and keeps the series: "Ajouter" waits, then
        // gives up without storing anything.
        db::Transaction tr(other);
        EXPECT_EQ(procedures::nextProformaNumber(tr), 1);
        EXPECT_THROW(list->add([] { FAIL() << "no entry screen without a number"; }), db::DatabaseError);
        EXPECT_EQ(committedValue("select count(*) from PROFORMA").toInt(), 0);
        db::executeSql(tr, "insert into PROFORMA (ID_PROF, NUM_FACT, DATE_FACT) values (1, 1, '2026-03-10')");
        tr.commit();
    }
    // Once it has committed, this workstation draws the next number.
    QVariant id;
    list->add([&] {
        id = header().field("ID_PROF").value();
        EXPECT_EQ(header().field("NUM_FACT").asInt(), 2);
        // And the other one, adding now, the one after.
        db::Transaction tr(other);
        EXPECT_EQ(procedures::nextProformaNumber(tr, {1, std::chrono::milliseconds(0)}), 3);
        // A number stored twice is refused by the database.
        EXPECT_THROW(db::executeSql(tr, "insert into PROFORMA (ID_PROF, NUM_FACT) values (2, 2)"),
                     db::DatabaseError);
        tr.rollback();
        header().field("ID_CLIENT").setValue(1);
        // A number typed over an existing one is refused at "Valider", with the reason.
        header().field("NUM_FACT").setValue(1);
        ui.messages.clear();
        EXPECT_FALSE(ProformaEntry(*dm, ui).validate());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains("déjà utilisé")) << ui.messages[0].toStdString();
        header().cancel();
        header().edit();
        EXPECT_TRUE(ProformaEntry(*dm, ui).validate());
    });
    EXPECT_EQ(stored(id, "NUM_FACT").toInt(), 2);
}

TEST_F(ProformaTest, HeaderChecksAndGridEntry)
{
    auto list = openList();
    list->add([&] {
        ProformaEntry e(*dm, ui);
        data::Dataset& h = header();
        struct Case
        {
            const char* field;
            QVariant value;
            documents::CheckResult (ProformaEntry::*check)();
            const char* message; // empty: accepted
        } cases[] = {
            {"NUM_FACT", QVariant(), &ProformaEntry::numberCheck, "N° Facture obligatoire"},
            {"NUM_FACT", 1, &ProformaEntry::numberCheck, ""},
            {"DATE_FACT", QVariant(), &ProformaEntry::dateCheck, "Date facture obligatoire"},
            {"DATE_FACT", QDate(2025, 12, 31), &ProformaEntry::dateCheck, "Date hors exercice"},
            {"DATE_FACT", QDate(2026, 12, 31), &ProformaEntry::dateCheck, ""},
            {"ID_CLIENT", QVariant(), &ProformaEntry::customerCheck, "Nom client obligatoire"},
            {"ID_CLIENT", 2, &ProformaEntry::customerCheck, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            h.field(c.field).setValue(c.value);
            ui.messages.clear();
            const auto refusal = (e.*c.check)();
            EXPECT_EQ(refusal.message.toStdString(), c.message);
            EXPECT_EQ(refusal.ok, !*c.message);
            EXPECT_EQ(ui.messages.join("|").toStdString(), c.message);
        }
        // The grid refuses a missing customer even with number and date.
        h.field("ID_CLIENT").setValue(QVariant());
        const auto refused = e.gridEnter();
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(refused.focus, documents::EntryField::Customer);
        h.field("ID_CLIENT").setValue(2);
        EXPECT_TRUE(e.gridEnter().ok);
        EXPECT_EQ(lines().state(), data::DatasetState::Insert);
        // A line left without an article is dropped when the grid is left.
        e.gridExit();
        EXPECT_TRUE(lines().isEmpty());
        e.cancel();
    });
}

TEST_F(ProformaTest, DeletingLockingAndChanging)
{
    auto list = openList();
    const QVariant id = addProforma(*list, 1, {{"CR30", 2, "1000"}, {"CIM", 1, "750"}});
    ASSERT_TRUE(header().locate("ID_PROF", id));
    // Validated: neither "Modifier" nor "Supprimer" does anything, and each says why and how to free it.
    ui.messages.clear();
    EXPECT_FALSE(list->modify([] { FAIL(); }));
    EXPECT_FALSE(list->remove());
    const QString locked = QString::fromUtf8(documents::list_texts::kLockedDocument);
    EXPECT_EQ(ui.messages, (QStringList{locked, locked}));

    // The lock column opens it again, the lines left as they are.
    exec("update LIGNES_PROFORMA set DATE_FACT = '2026-01-01' where ID_ENTET = :ID", {{"ID", id}});
    EXPECT_FALSE(list->toggleLock(false));
    EXPECT_TRUE(list->toggleLock(true));
    EXPECT_EQ(committedValue("select LOCKED from PROFORMA").toInt(), 0);
    EXPECT_EQ(value("select min(DATE_FACT) from LIGNES_PROFORMA").toDate(), QDate(2026, 1, 1));

    // "Modifier" then "Annuler" restores the lines as committed and leaves it validated.
    ASSERT_TRUE(list->modify([&] {
        lines().first();
        lines().edit();
        lines().field("QTE").setValue(50.0);
        lines().post();
        ProformaEntry(*dm, ui).cancel();
    }));
    EXPECT_EQ(value("select max(QTE) from LIGNES_PROFORMA").toDouble(), 2.0);
    EXPECT_EQ(committedValue("select LOCKED from PROFORMA").toInt(), 1);

    // Unlocked, "Supprimer" asks; No leaves it as it is, Yes takes the lines with it.
    ASSERT_TRUE(list->toggleLock(true));
    ui.confirmAnswers = {false};
    EXPECT_FALSE(list->remove());
    EXPECT_EQ(committedValue("select LOCKED from PROFORMA").toInt(), 0);
    ui.messages.clear();
    EXPECT_TRUE(list->remove());
    EXPECT_EQ(ui.messages, QStringList{"Confirmer la suppression"});
    EXPECT_EQ(committedValue("select count(*) from PROFORMA").toInt(), 0);
    EXPECT_EQ(committedValue("select count(*) from LIGNES_PROFORMA").toInt(), 0);
}

TEST_F(ProformaTest, ThePeriodAppliesOnceSetAndFermerListsEveryDatedProforma)
{
    exec("insert into PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, LOCKED) values (1, 1, '2026-01-15', 1)");
    exec("insert into PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, LOCKED) values (2, 2, '2026-03-01', 1)");
    exec("insert into PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, LOCKED) values (3, 3, null, 1)");
    auto list = openList();
    EXPECT_EQ(header().recordCount(), 2);
    list->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(header().recordCount(), 1);
    list->setGridFilter({{"NUM_FACT", data::FilterCondition::Equal, 1}});
    EXPECT_EQ(header().recordCount(), 0);
    list->close();
    header().reopen();
    EXPECT_EQ(header().recordCount(), 2);
}

} // namespace vorta::sales::test
