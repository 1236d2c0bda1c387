// The document layer on a family that is not sales: the list over ENTETE_ENTREES (period written into
// its slot, grid filters as parameters, the lock column, deleting with the lines), and the save as
// steps (numbered unpadded from NUM_DOS_IMPORTATION, a failing step of the family undone to the
// savepoint with what the user typed left in the header).
#include "documents/document_data.h"
#include "documents/document_list.h"
#include "documents/document_numbering.h"
#include "documents/document_save.h"
#include "entries_fixture.h"

using namespace vorta;
using namespace vorta::documents;
using namespace vorta::documents::test;

namespace {

// The entry family's own steps: its lines go with a deleted document.
class EntryList : public DocumentList
{
public:
    using DocumentList::DocumentList;

protected:
    void deleteWith(db::Transaction& tr, const QVariant& id) override
    {
        db::executeSql(tr, "DELETE FROM ENTREES WHERE ID_ENTETE = :ID", {{"ID", id}});
    }
};

// The entry family's save: totals from the stored lines, the lock, the number, and a step of its own
// that refuses a blocked supplier.
class EntrySave : public DocumentSave
{
public:
    EntrySave(TDM& dm, UserInteraction& ui) : DocumentSave(dm, ui, entriesSchema()) {}
    bool supplierBlocked = false;

protected:
    std::vector<Step> steps(int kind, bool inserted) override
    {
        std::vector<Step> out;
        out.push_back({"totals", [this] {
                           data::Dataset& h = header();
                           h.edit();
                           h.field("TOTAL_HT")
                               .setValue(db::selectValue(m_dm.TR_VORTA,
                                                         "SELECT SUM(HT) FROM ENTREES WHERE ID_ENTETE = :ID",
                                                         {{"ID", h.field("ID_ENT_ENT").value()}}));
                       }});
        out.push_back(lockStep());
        out.push_back(postStep());
        if (inserted)
            out.push_back(numberStep(kind));
        out.push_back({"debt", [this] {
                           if (supplierBlocked)
                               throw data::ValidationError("Fournisseur bloqué");
                       }});
        return out;
    }
    QString emptyLinesMessage() const override { return "Liste des articles vide"; }
};

class EntryDocuments : public EntriesTest
{
protected:
    QStringList numbers()
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.fetchAll();
        QStringList out;
        for (int i = 0; i < h.recordCount(); ++i)
            out << h.valueAt(i, h.field("NUM_DOS").index()).toString();
        return out;
    }
    std::unique_ptr<EntryList> openList()
    {
        openHeaders();
        return std::make_unique<EntryList>(*dm, ui, clock, entriesSchema(), 2, ListUser{7, false});
    }
};

TEST_F(EntryDocuments, TheListFiltersLocksAndDeletesOverItsOwnColumns)
{
    addDocument(101, "1", QDate(2026, 2, 10), "SARL Nour");
    addDocument(102, "2", QDate(2026, 3, 15), "EURL Atlas");
    addDocument(103, "3", QDate(2026, 5, 20), "SARL Nour", 1, 1);
    dm->TR_VORTA.commitRetaining();
    auto list = openList();
    data::Dataset& h = list->documents();

    list->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(h.sqlLine(2), "AND DATE_FACT BETWEEN :D1 AND :D2");
    EXPECT_EQ(numbers(), QStringList{"2"});
    // The lines follow the focused document.
    EXPECT_EQ(list->lines().recordCount(), 1);
    EXPECT_EQ(list->lines().field("ID_ENTETE").asInt(), 102);

    list->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
    using C = data::FilterCondition;
    list->setGridFilter({{"DENOMINATION", C::Contains, "Nour"}});
    EXPECT_EQ(numbers(), (QStringList{"3", "1"}));
    list->setGridFilter({{"DENOMINATION", C::Equal, "x' OR '1'='1"}});
    EXPECT_TRUE(numbers().isEmpty());
    list->setGridFilter({});
    EXPECT_EQ(h.sqlLine(3), "AND ID_ENT_ENT IS NOT NULL");
    EXPECT_EQ(numbers().size(), 3);

    // A closed document stays locked for a user without the right.
    ASSERT_TRUE(h.locate("ID_ENT_ENT", 103));
    EXPECT_FALSE(list->doubleClick(true));
    EXPECT_EQ(ui.messages, QStringList{"Document verouillé"});
    EXPECT_FALSE(list->remove());
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 103").toInt(), 1);

    // Declining the deletion locks the document; once unlocked, it goes with its lines.
    ui.messages.clear();
    ASSERT_TRUE(h.locate("ID_ENT_ENT", 101));
    ui.confirmAnswers = {false};
    EXPECT_FALSE(list->remove());
    EXPECT_EQ(ui.messages, QStringList{"Confirmer la suppression"});
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 101").toInt(), 1);
    ASSERT_TRUE(h.locate("ID_ENT_ENT", 101));
    ASSERT_TRUE(list->doubleClick(true));
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 101").toInt(), 0);
    ui.confirmAnswers = {true};
    EXPECT_TRUE(list->remove());
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 101").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = 101").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTREES").toInt(), 2);

    list->close();
    EXPECT_EQ(h.sqlLine(3), "AND ID_ENT_ENT IS NOT NULL");
}

// The command opening a list opens its documents from the schema alone: the kind, the variant and
// the period as parameters, the grid filter neutral whatever the last list left, the period's text
// (the opening one where the family first shows every date), the order the settings say; closing
// puts the design text back.
TEST_F(EntryDocuments, AListOpensItsDocumentsFromItsSchemaAndPutsThemBackAfter)
{
    addDocument(101, "1", QDate(2026, 2, 10), "SARL Nour");
    addDocument(102, "2", QDate(2026, 3, 15), "EURL Atlas");
    addDocument(103, "3", QDate(2026, 5, 20), "SARL Nour");
    dm->TR_VORTA.commitRetaining();
    DocumentSchema schema = entriesSchema();
    schema.variantParam = "TYPE_PRODUCTION";
    schema.order = {"order by ENTETE_ENTREES.DATE_FACT", "order by ENTETE_ENTREES.DATE_FACT desc"};
    data::Dataset& h = dm->ENTET_ENTREES();
    const QStringList design{h.sqlLine(2), h.sqlLine(3), h.sqlLine(4)};
    // What a list left behind: a filter of its grid.
    openHeaders();
    h.applyFilter(3, {{"DENOMINATION", data::FilterCondition::Contains, "Atlas"}});
    h.close();

    struct Case
    {
        int ascending;
        QString openingText;
        QStringList listed;
    };
    for (const Case& c : {Case{0, {}, {"2", "1"}}, Case{1, {}, {"1", "2"}},
                          Case{0, "AND DATE_FACT IS NOT NULL", {"3", "2", "1"}}}) {
        SCOPED_TRACE(c.ascending);
        exec("UPDATE PARAMETRES SET ORDER_ASC = :A", {{"A", c.ascending}});
        dm->PARAMETRES().close();
        schema.openingPeriodText = c.openingText;
        openListDocuments(*dm, schema, 2, QDate(2026, 1, 1), QDate(2026, 4, 30), 7);
        EXPECT_EQ(numbers(), c.listed);
        EXPECT_EQ(h.param("NATURE_ENTREE").toInt(), 2);
        EXPECT_EQ(h.param("TYPE_PRODUCTION").toInt(), 7);
        EXPECT_EQ(h.sqlLine(3), "AND ID_ENT_ENT IS NOT NULL");
        closeListDocuments(*dm, schema);
        EXPECT_FALSE(h.isActive());
        EXPECT_EQ((QStringList{h.sqlLine(2), h.sqlLine(3), h.sqlLine(4)}), design);
    }
    // A list made on the opened documents reads them again on the same kind and variant.
    openListDocuments(*dm, schema, 2, QDate(2026, 1, 1), QDate(2026, 4, 30), 7);
    EntryList list(*dm, ui, clock, schema, 2, ListUser{7, false});
    list.setPeriod(QDate(2026, 3, 1), QDate(2026, 12, 31));
    EXPECT_EQ(numbers(), (QStringList{"3", "2"}));
    closeListDocuments(*dm, schema);
}

// "Modifier" and "Supprimer" on a locked document say why nothing happens and how to free it; a
// document closed with the older ones adds who alone may free it, unless the user is one of them.
TEST_F(EntryDocuments, ALockedDocumentSaysWhyItIsNeitherChangedNorDeletedAndHowToFreeIt)
{
    addDocument(102, "2", QDate(2026, 3, 15), "EURL Atlas", 1, 0);
    addDocument(103, "3", QDate(2026, 5, 20), "SARL Nour", 1, 1);
    dm->TR_VORTA.commitRetaining();
    const QString locked = QString::fromUtf8(list_texts::kLockedDocument);
    const QString closed = locked + '\n' + QString::fromUtf8(list_texts::kClosedNeedsRight);
    const struct
    {
        int document;
        bool mayUnlockClosed;
        QString said;
    } cases[] = {{102, false, locked}, {103, false, closed}, {103, true, locked}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        openHeaders();
        EntryList list(*dm, ui, clock, entriesSchema(), 2, ListUser{7, c.mayUnlockClosed});
        ASSERT_TRUE(list.documents().locate("ID_ENT_ENT", c.document));
        ui.messages.clear();
        EXPECT_FALSE(list.modify([] { ADD_FAILURE() << "a locked document was opened"; }));
        EXPECT_FALSE(list.remove());
        EXPECT_EQ(ui.messages, (QStringList{c.said, c.said}));
        EXPECT_EQ(
            committedValue(
                QStringLiteral("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(c.document))
                .toInt(),
            1);
        list.close();
    }
}

TEST_F(EntryDocuments, AFailingStepOfTheFamilyUndoesTheSaveAndKeepsWhatWasTyped)
{
    auto list = openList();
    EntrySave saver(*dm, ui);
    QVariant id;
    list->add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        EXPECT_TRUE(h.hasFlag(data::DatasetFlag::NewDocument));
        EXPECT_EQ(h.field("NUM_DOS").asString(), "0");
        EXPECT_EQ(h.field("NATURE_ENTREE").asInt(), 2);
        EXPECT_EQ(h.field("DATE_FACT").asDate(), QDate(2026, 4, 15));
        h.field("ID_FOURN").setValue(1);
        h.field("NUM_FACT").setValue("F-77");
        h.field("DENOMINATION").setValue("SARL Nour");
        ui.messages.clear();
        EXPECT_FALSE(saver.save(2, true));
        EXPECT_EQ(ui.messages, QStringList{"Liste des articles vide"});

        // The header is stored with its first line, uncommitted, as an entry screen does.
        h.post();
        h.edit();
        data::Dataset& lines = dm->ENTREES();
        lines.append();
        lines.field("ID_ENTETE").setValue(h.field("ID_ENT_ENT").value());
        lines.field("NATURE_ENTREE").setValue(2);
        lines.field("ID_ARTICLE").setValue(1);
        lines.field("QUANTITE").setValue(4.0);
        lines.field("HT").setValue(QVariant::fromValue(Money::fromInt(1200)));
        // Typed after the header was stored, still pending when "Valider" is pressed.
        h.field("INFO_REGLEMENT").setValue("Chèque 1234");

        saver.supplierBlocked = true;
        ui.messages.clear();
        EXPECT_FALSE(saver.save(2, true));
        EXPECT_EQ(saver.failedStep(), "debt");
        EXPECT_EQ(
            ui.messages,
            QStringList{"Enregistrement impossible : Fournisseur bloqué\nLa pièce n'a pas été enregistrée."});
        EXPECT_TRUE(h.isEditing());
        EXPECT_EQ(h.field("NUM_DOS").asString(), "0");
        EXPECT_EQ(h.field("NUM_FACT").asString(), "F-77");
        EXPECT_EQ(h.field("INFO_REGLEMENT").asString(), "Chèque 1234");
        EXPECT_TRUE(h.field("TOTAL_HT").isNull());
        EXPECT_TRUE(h.field("LOCKED").isNull());
        // Back to the savepoint: stored but neither totalled, locked nor numbered; nothing committed.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NUM_DOS = '0' AND LOCKED IS NULL").toInt(),
                  1);
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
        // The series is free again: another workstation draws number 1 at once.
        {
            db::Database other;
            other.setParams(vorta::test::embeddedParams(companyPath));
            other.connect();
            db::Transaction tr(other);
            EXPECT_EQ(
                drawNumber(tr, entriesSchema().numbering.perKind, 2, 0, {1, std::chrono::milliseconds(0)}),
                1);
        }

        saver.supplierBlocked = false;
        ASSERT_TRUE(saver.save(2, true)) << ui.messages.join(" | ").toStdString();
        EXPECT_TRUE(saver.failedStep().isEmpty());
        id = h.field("ID_ENT_ENT").value();
        EXPECT_EQ(h.state(), data::DatasetState::Browse);
    });
    EXPECT_FALSE(dm->ENTET_ENTREES().hasFlag(data::DatasetFlag::NewDocument));
    const QString stored = "SELECT NUM_DOS || ' ' || LOCKED || ' ' || TOTAL_HT || ' ' || INFO_REGLEMENT "
                           "FROM ENTETE_ENTREES WHERE ID_ENT_ENT = " +
                           id.toString();
    EXPECT_EQ(committedValue(stored).toString(), "1 1 1200.00 Chèque 1234");

    // The next document takes the next number of the kind, unpadded.
    list->add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.field("ID_FOURN").setValue(1);
        h.post();
        h.edit();
        exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, QUANTITE, HT) "
             "VALUES (1, :H, 2, 1, 1, 10)",
             {{"H", h.field("ID_ENT_ENT").value()}});
        ASSERT_TRUE(saver.save(2, true));
    });
    EXPECT_EQ(committedValue("SELECT LIST(NUM_DOS, ',') FROM (SELECT NUM_DOS FROM ENTETE_ENTREES ORDER BY 1)")
                  .toString(),
              "1,2");
}

// A new document given up after it was stored goes with its lines, and takes nothing of the others.
TEST_F(EntryDocuments, AGivenUpStoredDocumentGoesWithItsLinesOnly)
{
    addDocument(101, "1", QDate(2026, 2, 10), "SARL Nour");
    addDocument(102, "2", QDate(2026, 3, 15), "EURL Atlas");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, QUANTITE, HT) "
         "VALUES (1021, 102, 2, 1, 3, 150)");
    dm->TR_VORTA.commitRetaining();

    deleteStoredDocument(dm->TR_VORTA, entriesSchema(), 102);
    dm->TR_VORTA.commitRetaining();

    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 102").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = 102").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = 101").toInt(), 1);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = 101").toInt(), 1);
}

} // namespace
