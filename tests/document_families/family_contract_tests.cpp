// What every document family's list and entry screens owe the user: each suite runs over the registry of
// families (family_registry.h), each family opened by its own menu command on the test company, and
// takes every family that has the capability it tests; the others are skipped with their exemption.
#include "tests/document_families/family_registry.h"

#include "core/db/database_error.h"
#include "ui_common/entry_form.h"

#include "documents/closed_year.h"
#include "documents/document_list.h"
#include "documents/document_numbering.h"
#include "documents/fiscal_year.h"
#include "production/production_list.h"
#include "production/tile_production.h"
#include "production/ui/edit_fiche_production.h"
#include "production/ui/tile_sheet_form.h"
#include "purchases/import_file.h"
#include "purchases/import_file_list.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_schema.h"
#include "purchases/supplier_orders.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/edition_d10_form.h"
#include "purchases/ui/supplier_order_screens.h"
#include "sales/lots/lot_sales.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/proformas/ui/edit_proforma.h"
#include "sales/sales_entry.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/ui/edit_vente.h"
#include "stock/other_exits.h"
#include "stock/other_movement_schema.h"
#include "stock/transfer_entry.h"
#include "stock/transfer_schema.h"
#include "stock/ui/edit_autres_entrees.h"
#include "stock/ui/edit_transfert.h"
#include "stock/ui/edition_autres_sorties.h"
#include "treasury/expenses.h"
#include "treasury/fund_transfers.h"
#include "treasury/notes.h"
#include "treasury/service_purchases.h"
#include "treasury/settlement_entry.h"
#include "treasury/settlement_schema.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/edit_vir_fonds.h"
#include "treasury/ui/notes_screens.h"
#include "treasury/ui/service_purchase_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/lookup_box.h"
#include "weighbridge/tickets.h"
#include "weighbridge/ui/bulletin_pesees_frm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <optional>

namespace vorta::test::families {

namespace {

// A family's list as the cases drive it: a list screen of its own, or the weighbridge tickets' register,
// whose list and entry share one screen.
struct ListDriver
{
    data::Dataset* documents = nullptr;
    QLabel* footer = nullptr;
    QAbstractButton* modify = nullptr;
    QAbstractButton* remove = nullptr;
    std::function<int(const QString& field)> column;
    std::function<void(int column)> doubleClick;
    std::function<void()> close;

    explicit operator bool() const { return documents != nullptr; }
};

ListDriver listOf(QDialog& d)
{
    if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d))
        return {&list->documentsGrid->dataset(),
                list->documentsFooter,
                list->MODIFIER,
                list->SUPPRIMER,
                [list](const QString& field) { return list->documentColumn(field); },
                [list](int column) { list->documentsDblClick(column); },
                [list] { list->cxButton4Click(); }};
    if (auto* reg = qobject_cast<weighbridge::ui::TBULLETIN_PESEES_FRM*>(&d)) {
        widgets::DatasetGrid* grid = reg->BULLETIN_PESEE;
        return {&grid->dataset(),
                reg->footer,
                reg->MODIFIERBtn,
                reg->SUPPRIMERbtn,
                [grid](const QString& field) {
                    for (int c = 0; c < grid->columnsModel()->columnCount(); ++c)
                        if (grid->columnsModel()->column(c).field == field)
                            return c;
                    return -1;
                },
                [grid](int column) {
                    emit grid->doubleClicked(grid->model()->index(grid->dataset().recNo(), column));
                },
                [reg] { reg->cxButton5Click(); }};
    }
    return {};
}

// The family's documents and lines as the company database holds them: through the list's own
// transaction, and as another workstation sees them (committed only).
struct Counts
{
    int headers = 0, lines = 0;
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os)
{
    *os << c.headers << " documents, " << c.lines << " lines";
}

// A suite over the registry: SetUp skips a family that lacks one of the capabilities `needs()` names,
// saying why, before anything is built for it; otherwise the test company is opened with what the
// family's documents and screens need.
class FamilyDocuments : public FamilyFixture
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_FAMILY_CAN(family(), needs());
        FamilyFixture::SetUp();
        if (family().prepare) {
            family().prepare(dm->TR_VORTA);
            dm->TR_VORTA.commitRetaining();
            dm->PARAMETRES().close();
            dm->PARAMETRES().open();
        }
        if (family().screens) {
            family().screens(*this);
            dm->TR_VORTA.commitRetaining();
        }
    }
    virtual const Family& family() const = 0;
    virtual std::vector<Capability> needs() const = 0;
    const documents::DocumentSchema& schema() const { return family().schema(); }

    QString headersOfFamily() const
    {
        const documents::DocumentSchema& s = schema();
        return s.kind.isEmpty()
                   ? s.headerTable
                   : QStringLiteral("%1 WHERE %2 = %3").arg(s.headerTable, s.kind).arg(family().kind);
    }
    QString headersSql() const { return QStringLiteral("SELECT COUNT(*) FROM %1").arg(headersOfFamily()); }
    // A family without lines counts none.
    QString linesSql() const
    {
        return schema().linesTable.isEmpty()
                   ? QStringLiteral("SELECT 0 FROM RDB$DATABASE")
                   : QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema().linesTable);
    }
    // `documents` stored of one line each, as the family's store writes them.
    Counts stored(int documents) const { return {documents, schema().linesTable.isEmpty() ? 0 : documents}; }

    Counts own()
    {
        return {db::selectValue(dm->TR_VORTA, headersSql()).toInt(),
                db::selectValue(dm->TR_VORTA, linesSql()).toInt()};
    }
    QVariant committed(const QString& sql)
    {
        db::Database other;
        other.setParams(embeddedParams(copies.company));
        other.connect();
        db::Transaction tr(other);
        const QVariant v = db::selectValue(tr, sql);
        tr.rollback();
        return v;
    }
    Counts committedCounts() { return {committed(headersSql()).toInt(), committed(linesSql()).toInt()}; }

    // One document of the family with its line, stored and committed with its lock and closing.
    QVariant storeOne(int locked, int closed)
    {
        family().store(dm->TR_VORTA, 1, 1);
        const documents::DocumentSchema& s = schema();
        // A family without a lock (notes) stores its documents free.
        if (s.locked.isEmpty()) {
        } else if (s.closed.isEmpty())
            exec(QStringLiteral("UPDATE %1 SET %2 = :L").arg(s.headerTable, s.locked), {{"L", locked}});
        else
            exec(QStringLiteral("UPDATE %1 SET %2 = :L, %3 = :C").arg(s.headerTable, s.locked, s.closed),
                 {{"L", locked}, {"C", closed}});
        dm->TR_VORTA.commitRetaining();
        return db::selectValue(dm->TR_VORTA,
                               QStringLiteral("SELECT MAX(%1) FROM %2").arg(s.key, s.headerTable));
    }
    QVariant committedOf(const QString& column, const QVariant& id)
    {
        return committed(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                             .arg(column, schema().headerTable, schema().key, id.toString()));
    }

    static QAbstractButton* button(QWidget& w, const QString& caption)
    {
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption && b->isVisible())
                return b;
        return nullptr;
    }
    // Leaves the entry screen as the user gives a document up, the abandon confirmation answered yes.
    static void giveUp(QDialog& entry, bool byEscape, ScriptedInteraction& ui)
    {
        ui.confirmAnswers = {true};
        QApplication::setActiveWindow(&entry);
        QApplication::processEvents();
        if (byEscape) {
            QWidget* focus = entry.focusWidget() ? entry.focusWidget() : &entry;
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            QAbstractButton* cancel = button(entry, QStringLiteral("Annuler"));
            ASSERT_NE(cancel, nullptr) << "no \"Annuler\" on " << entry.objectName().toStdString();
            cancel->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(entry.isVisible()) << "the entry screen stayed open";
    }
};

// One family of the registry as a suite's parameter.
class FamilyDocument : public FamilyDocuments, public ::testing::WithParamInterface<const Family*>
{
protected:
    const Family& family() const override { return *GetParam(); }
    // "Modifier" on a free document, then back to the list.
    std::vector<Capability> needs() const override { return {Capability::Lock, Capability::Entry}; }
};

// The list shows the lines of the document it stands on.
class DocumentLines : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Lines}; }
};

// The numbered families, each numbered per kind.
class SeriesNumbering : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Numbering}; }
};

// The families whose list locks documents, through their list screen or register.
class LockedDocument : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Lock}; }
};

// How the user leaves the entry screen of a new document without saving it.
enum class GivenUpBy { Cancel, Escape };

class NewDocumentGivenUp : public FamilyDocuments,
                           public ::testing::WithParamInterface<std::tuple<const Family*, GivenUpBy>>
{
protected:
    const Family& family() const override { return *std::get<0>(GetParam()); }
    std::vector<Capability> needs() const override { return {Capability::Entry}; }
};

// Answer to "Confirmer la suppression".
class DocumentDeletion : public FamilyDocuments,
                         public ::testing::WithParamInterface<std::tuple<const Family*, bool>>
{
protected:
    const Family& family() const override { return *std::get<0>(GetParam()); }
    std::vector<Capability> needs() const override { return {Capability::Deletion}; }
};

// A family and a second parameter, named after both.
template <typename Second>
std::function<std::string(const ::testing::TestParamInfo<std::tuple<const Family*, Second>>&)>
named(std::function<std::string(const Second&)> second)
{
    return [second](const ::testing::TestParamInfo<std::tuple<const Family*, Second>>& info) {
        return std::string(std::get<0>(info.param)->name) + "_" + second(std::get<1>(info.param));
    };
}

} // namespace

namespace {

// The list's footer over more than one fetch packet.
class DocumentFamilyContract : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Footer}; }
};

} // namespace

// The list opens on its first packet of documents; its footer still counts and sums every document of
// the period, as the server does over the list's own query.
TEST_P(DocumentFamilyContract, TheListFooterTotalsEveryDocumentBeyondTheFirstFetch)
{
    const Family& family = *GetParam();
    const int count = 150; // more than one packet of the list's rows
    family.store(dm->TR_VORTA, count, 1);
    dm->TR_VORTA.commitRetaining();
    QString footer;
    int fetched = -1;
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        ASSERT_TRUE(list) << d.objectName().toStdString();
        QApplication::processEvents();
        footer = list.footer->text();
        fetched = list.documents->recordCount();
    };
    run(family.command);
    EXPECT_LT(fetched, count) << "the list is expected to open on its first rows only";
    EXPECT_EQ(footer.toStdString(), family.footer);
}

INSTANTIATE_TEST_SUITE_P(Families, DocumentFamilyContract, ::testing::ValuesIn(everyFamily()), familyName);
// "Ajouter" then "Annuler" or Escape: whatever the family stored for the new document when it was
// added (a transfer, an other exit or entry are stored at once, numbered or not) goes again, lines
// included, and nothing of it is committed.
TEST_P(NewDocumentGivenUp, NothingOfTheNewDocumentIsLeft)
{
    const GivenUpBy by = std::get<1>(GetParam());
    const Counts before = own();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        entryShown = true;
        QApplication::processEvents();
        giveUp(d, by == GivenUpBy::Escape, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(own(), before);
    EXPECT_EQ(committedCounts(), before);
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentGivenUp,
                         ::testing::Combine(::testing::ValuesIn(everyFamily()),
                                            ::testing::Values(GivenUpBy::Cancel, GivenUpBy::Escape)),
                         named<GivenUpBy>([](const GivenUpBy& by) {
                             return by == GivenUpBy::Cancel ? "Annuler" : "Escape";
                         }));

// "Modifier" opens the entry screen on a free document (LOCKED 0) in edit; once the screen is left
// ("Annuler", or Escape where "Annuler" serves new documents only) the list locks it again and
// commits, so other workstations see it locked.
TEST_P(FamilyDocument, ModifyingAFreeDocumentLocksItAgainOnReturn)
{
    const QVariant id = storeOne(0, 0);
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            ASSERT_TRUE(list->documentsGrid->dataset().locate(schema().key, id));
            list->MODIFIER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        entryShown = true;
        data::Dataset& h = dm->ds(schema().headerDataset);
        EXPECT_TRUE(h.isEditing());
        EXPECT_EQ(h.field(schema().key).value(), id);
        if (!family().cancelsChanges) {
            QAbstractButton* cancel = button(d, QStringLiteral("Annuler"));
            ASSERT_NE(cancel, nullptr);
            EXPECT_FALSE(cancel->isEnabled());
        }
        giveUp(d, !family().cancelsChanges, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(committedOf(schema().locked, id).toInt(), 1);
    EXPECT_EQ(committed(headersSql()).toInt(), 1);
}

// The list opens standing on its first document with that document's lines shown, before the user
// moves to any row.
TEST_P(DocumentLines, TheListOpensWithTheLinesOfItsFirstDocument)
{
    const QVariant id = storeOne(1, 0);
    dm->ds(schema().linesDataset).close();
    bool shown = false;
    onScreen = [&](QDialog& d) {
        auto* list = qobject_cast<widgets::DocumentListScreen*>(&d);
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        shown = true;
        QApplication::processEvents();
        // A family whose list shows its documents only names that as its exemption.
        if (!list->linesGrid) {
            list->cxButton4Click();
            FAIL() << "the list shows no lines";
        }
        data::Dataset& lines = list->linesGrid->dataset();
        EXPECT_TRUE(lines.isActive());
        EXPECT_EQ(lines.recordCount(), 1);
        if (lines.isActive() && lines.recordCount() > 0) {
            EXPECT_EQ(lines.field(schema().lineHeaderKey).value(), id);
        }
        list->cxButton4Click();
    };
    run(family().command);
    EXPECT_TRUE(shown);
}

// A closed document (VEROUILLE 1, locked): "Modifier" shows no entry screen, "Supprimer" deletes
// nothing, and a user without the VEROUILLER right cannot unlock it on the lock column. A family
// without closing (proformas) keeps a locked document from both the same way, and its lock column
// frees it for anyone.
TEST_P(LockedDocument, AClosedDocumentIsNeitherChangedNorDeleted)
{
    db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET VEROUILLER = 0");
    dm->T_GEST_DOS.commitRetaining();
    const QVariant id = storeOne(1, 1);
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        if (!list) {
            entryShown = true;
            d.reject();
            return;
        }
        QApplication::processEvents();
        ASSERT_TRUE(list.documents->locate(schema().key, id));
        list.modify->click();
        list.remove->click();
        const int lockColumn = list.column(schema().locked);
        ASSERT_GE(lockColumn, 0);
        list.doubleClick(lockColumn);
    };
    run(family().command);
    EXPECT_FALSE(entryShown);
    EXPECT_FALSE(ui.messages.contains(documents::deleteQuestion(schema())));
    // A family whose lock needs the right keeps every locked document as the others keep a closed one.
    const bool closes = !schema().closed.isEmpty() || schema().lockNeedsRight;
    EXPECT_EQ(ui.messages.contains(QString::fromUtf8(documents::list_texts::kClosedDocument)), closes)
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedOf(schema().locked, id).toInt(), closes ? 1 : 0);
    EXPECT_EQ(committedCounts(), stored(1));
}

// "Supprimer" on a free document asks "Confirmer la suppression": Yes removes it with its lines and
// commits; No keeps both.
TEST_P(DocumentDeletion, DeletingAsksAndTakesTheLinesAlong)
{
    const bool yes = std::get<1>(GetParam());
    const QVariant id = storeOne(0, 0);
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        ASSERT_TRUE(list) << d.objectName().toStdString();
        QApplication::processEvents();
        ASSERT_TRUE(list.documents->locate(schema().key, id));
        ui.confirmAnswers = {yes};
        list.remove->click();
    };
    run(family().command);
    EXPECT_TRUE(ui.messages.contains(documents::deleteQuestion(schema())))
        << ui.messages.join(" | ").toStdString();
    const Counts left = stored(yes ? 0 : 1);
    EXPECT_EQ(own(), left);
    EXPECT_EQ(committedCounts(), left);
}

INSTANTIATE_TEST_SUITE_P(Families, DocumentDeletion,
                         ::testing::Combine(::testing::ValuesIn(everyFamily()), ::testing::Bool()),
                         named<bool>([](const bool& yes) { return yes ? "Yes" : "No"; }));

namespace {

// Answer to the offer to remove the empty documents left.
class EmptyDocumentLeft : public FamilyDocuments,
                          public ::testing::WithParamInterface<std::tuple<const Family*, bool>>
{
protected:
    const Family& family() const override { return *std::get<0>(GetParam()); }
    std::vector<Capability> needs() const override { return {Capability::StoredAtAdd}; }
};

} // namespace

// The program stops (killed, a power cut) while a new document of a family numbered at "Ajouter" is
// typed: what "Ajouter" committed stays, numbered and empty. A second workstation opening the list
// meanwhile is not offered the document being typed; the next opening once the program is gone offers
// to remove it: "Oui" removes it as "Annuler" would, "Non" keeps it.
TEST_P(EmptyDocumentLeft, TheNextOpeningOfTheListOffersToRemoveIt)
{
    const bool yes = std::get<1>(GetParam());
    const Counts before = committedCounts();
    QVariant id;
    QString number;
    std::size_t offeredElsewhere = 1;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        data::Dataset& h = dm->ds(schema().headerDataset);
        id = h.field(schema().key).value();
        number = h.field(schema().number).asString().trimmed();
        auto second = openDataModule(copies);
        offeredElsewhere = documents::emptyNumberedDocuments(*second, schema(), family().kind).size();
        // The program stops here: nothing after what "Ajouter" committed runs.
        throw Cancelled();
    };
    run(family().command);
    // What it had not committed goes with it.
    dm->TR_VORTA.rollbackRetaining();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(offeredElsewhere, 0u) << "the document being typed was offered to another workstation";
    ASSERT_EQ(committedCounts().headers, before.headers + 1);

    ui.messages.clear();
    ui.confirmAnswers = {yes};
    bool shown = false;
    onScreen = [&](QDialog&) { shown = true; };
    run(family().command);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(
        ui.messages.contains(QString::fromUtf8(documents::list_texts::kEmptyDocumentsLeft).arg(number)))
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedCounts().headers, before.headers + (yes ? 0 : 1));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                            .arg(schema().headerTable, schema().key, id.toString()))
                  .toInt(),
              yes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Families, EmptyDocumentLeft,
                         ::testing::Combine(::testing::ValuesIn(everyFamily()), ::testing::Bool()),
                         named<bool>([](const bool& yes) { return yes ? "Oui" : "Non"; }));

// Two workstations on the company numbering a new document of the same kind at once: while the first
// holds the series (drawn, not yet committed) the second is refused rather than given the same
// number; once the first has stored and committed, the second draws the next one.
TEST_P(SeriesNumbering, TwoWorkstationsNumberingAtOnceGetConsecutiveNumbers)
{
    const Family& family = *GetParam();
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET NUM_FACT_MAGAZIN = 0");
    dm->T_GEST_DOS.commitRetaining();
    auto second = openDataModule(copies);
    second->setCurrentUserId(8);
    for (TDM* m : {dm.get(), second.get()}) {
        m->PARAMETRES().close();
        m->PARAMETRES().open();
        m->DOSSIERS().close();
        m->DOSSIERS().open();
    }

    const QString first = documents::drawDocumentNumber(*dm, schema(), family.kind, QVariant());
    try {
        documents::drawNumber(second->TR_VORTA, schema().numbering.perKind, family.kind, 0,
                              {1, std::chrono::milliseconds(0)});
        ADD_FAILURE() << "the second workstation drew a number while the first held the series";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.category(), db::ErrorCategory::LockConflict) << e.what();
    }
    family.store(dm->TR_VORTA, 1, first.toInt());
    dm->TR_VORTA.commitRetaining();

    const QString next = documents::drawDocumentNumber(*second, schema(), family.kind, QVariant());
    family.store(second->TR_VORTA, 1, next.toInt());
    second->TR_VORTA.commitRetaining();

    EXPECT_EQ(next.toInt(), first.toInt() + 1) << first.toStdString() << " then " << next.toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(DISTINCT %1) || ' ' || COUNT(*) FROM %2")
                            .arg(schema().number, headersOfFamily()))
                  .toString(),
              "2 2");
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyDocument, ::testing::ValuesIn(everyFamily()), familyName);
INSTANTIATE_TEST_SUITE_P(Families, DocumentLines, ::testing::ValuesIn(everyFamily()), familyName);
INSTANTIATE_TEST_SUITE_P(Families, SeriesNumbering, ::testing::ValuesIn(everyFamily()), familyName);
INSTANTIATE_TEST_SUITE_P(Families, LockedDocument, ::testing::ValuesIn(everyFamily()), familyName);
namespace {

class NewDocumentSaved : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Save}; }

    // "Ajouter" on the list, the least the document needs, "Valider"; `focused` gets the document the
    // list stands on after "Ajouter".
    void addAndValidate(QVariant& focused)
    {
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
        exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
        addBankAccount(dm->TR_VORTA);
        dm->TR_VORTA.commitRetaining();
        onScreen = [&](QDialog& d) {
            if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
                QApplication::processEvents();
                list->AJOUTER->click();
                QApplication::processEvents();
                data::Dataset& h = list->documentsGrid->dataset();
                if (h.isActive() && !h.isEmpty())
                    focused = h.field(schema().key).value();
                return;
            }
            family().entry->fill(*this, d);
            if (HasFatalFailure())
                return;
            family().entry->valider(d)->click();
            QApplication::processEvents();
            EXPECT_FALSE(d.isVisible()) << ui.messages.join(" | ").toStdString();
        };
        run(family().command);
    }
};

} // namespace

// "Ajouter", the least the document needs, "Valider": one document of one line stored, committed and
// numbered once (the first number of its series, the next one still free), and the list on it.
TEST_P(NewDocumentSaved, OneDocumentIsStoredNumberedOnceAndTheListStandsOnIt)
{
    QVariant focused;
    addAndValidate(focused);
    EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
    const QVariant id =
        committed(QStringLiteral("SELECT MAX(%1) FROM %2").arg(schema().key, headersOfFamily()));
    EXPECT_EQ(committedOf(schema().number, id).toString(), documents::numberText(schema().numbering, 1));
    EXPECT_EQ(focused, id);
    EXPECT_EQ(documents::drawNumber(dm->TR_VORTA, schema().numbering.perKind, family().kind), 2);
    dm->TR_VORTA.rollbackRetaining();
}

// Saved in a year already closed into the next one (the company's year list holds 2027), a document of
// a family the closing carries says that 2027's opening figures no longer follow and offers the closing
// again, once; a proforma, which the closing leaves behind, says nothing.
TEST_P(NewDocumentSaved, InAYearClosedIntoTheNextSaysSoAndOffersTheClosingAgain)
{
    db::executeSql(
        dm->T_GEST_DOS,
        "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (NEXT VALUE FOR "
        "EXER_ID_EXER_GEN, :D, 2027, '2027')",
        {{"D", company::kFile}});
    dm->T_GEST_DOS.commitRetaining();
    int offered = 0;
    dm->closeYearAgain = [&] { ++offered; };
    QVariant focused;
    addAndValidate(focused);
    dm->closeYearAgain = {};
    EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
    const QString said =
        QString::fromUtf8(documents::closed_year_texts::kSavedInClosedYear).arg(2026).arg(2027) +
        QLatin1Char('\n') + QString::fromUtf8(documents::closed_year_texts::kCloseAgain).arg(2026);
    const int expected = schema().carriedIntoNextYear ? 1 : 0;
    EXPECT_EQ(ui.messages.count(said), expected) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(offered, expected);
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentSaved, ::testing::ValuesIn(everyFamily()), familyName);

// ------------------------------------------------------------------ a line left without its article
// ------------------------------------------------------------------ a line left without its article

namespace {

class HalfTypedLine : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::ArticleLines}; }

    // A new document of the family filled with its line with an article, then `typing` on its lines,
    // then "Valider": the document must be stored with that one line, of quantity 1.
    void validatedAfter(const std::function<void(QDialog&, data::Dataset& lines)>& typing)
    {
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
        exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
        const Family& c = family();
        dm->TR_VORTA.commitRetaining();
        // A production sheet's product is one line of its header's, its consumption is typed in the grid.
        const QString lines = c.typedLines ? QLatin1String(c.typedLines) : schema().linesDataset;
        const QString linesTable = c.typedLines ? QLatin1String(c.typedLines) : schema().linesTable;
        bool validated = false;
        onScreen = [&](QDialog& d) {
            if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
                QApplication::processEvents();
                list->AJOUTER->click();
                return;
            }
            c.entry->fill(*this, d);
            if (HasFatalFailure())
                return;
            typing(d, dm->ds(lines));
            if (HasFatalFailure())
                return;
            c.entry->valider(d)->click();
            QApplication::processEvents();
            validated = true;
            EXPECT_FALSE(d.isVisible()) << ui.messages.join(" | ").toStdString();
        };
        run(family().command);
        EXPECT_TRUE(validated);
        EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed(QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, linesTable)).toDouble(),
                  1.0);
    }
};

} // namespace

// A line with its article, then a line started below it and given a quantity but no article, then
// "Valider": the document is stored with its one real line. The half-typed line is dropped, neither
// stored empty nor a reason to refuse the document. (A line with its article still being edited at
// "Valider" is stored by the same step: NewDocumentSaved.)
TEST_P(HalfTypedLine, IsDroppedAtValiderAndTheDocumentStoredWithItsLines)
{
    validatedAfter([&](QDialog&, data::Dataset& l) {
        l.append(); // the line with its article goes through its rules first
        ASSERT_TRUE(l.isEditing());
        l.field(QLatin1String(family().quantity)).setValue(2.0);
    });
}

// The real line grid: a line with its article, Down on it (the line posted, a new one started), Up
// before anything was typed in the new line, then "Valider". The new line is given up when the user
// leaves it, neither stored empty nor refused for its missing article, and the document is stored
// with its one real line.
TEST_P(HalfTypedLine, ANewLineLeftUntouchedInTheGridIsGivenUp)
{
    validatedAfter([&](QDialog& d, data::Dataset& l) {
        widgets::DatasetGrid* grid = nullptr;
        for (auto* g : d.findChildren<widgets::DatasetGrid*>())
            if (&g->dataset() == &l && g->isVisible())
                grid = g;
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(l.state(), data::DatasetState::Insert) << ui.messages.join(" | ").toStdString();
        ASSERT_EQ(l.recordCount(), 2);
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(l.state(), data::DatasetState::Browse);
        EXPECT_EQ(l.recordCount(), 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Families, HalfTypedLine, ::testing::ValuesIn(everyFamily()), familyName);

// ------------------------------------------------------------------ a new document's life
// ------------------------------------------------------------------ a new document's life

namespace {

// How each family starts a new document and what giving it up leaves, with one document of the family
// stored before (dated 2 February 2026, number 1; the clock says 14 March 2026).
class NewDocumentLife : public FamilyDocument
{
protected:
    std::vector<Capability> needs() const override { return {Capability::Life}; }

    // What another workstation reads of the article the lines take: a given-up document changes none of it.
    QString committedArticle()
    {
        return committed("SELECT COALESCE(DERNIER_P_ACHAT, 0) FROM ARTICLES WHERE ID_ART = 1").toString();
    }
    QString linesQuantity()
    {
        return committed(QStringLiteral("SELECT SUM(%1) FROM %2").arg(family().quantity, schema().linesTable))
            .toString();
    }
};

} // namespace

// "Ajouter" starts the document as its family does (its first date, its number, stored and committed
// at once or not); a line typed and "Annuler": nothing of the document stays, in the list's transaction
// or for another workstation, nothing its lines wrote stays, and a number drawn for it is drawn again
// by the next document.
TEST_P(NewDocumentLife, ANewDocumentStartsByItsFamilysRuleAndLeavesNothingWhenGivenUp)
{
    const Family& c = family();
    exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
    exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
    exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
    storeOne(1, 0);
    const Counts before = own();
    const QString article = committedArticle();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        entryShown = true;
        data::Dataset& h = dm->ds(schema().headerDataset);
        EXPECT_EQ(h.field(schema().date).asDate().toString(Qt::ISODate).toStdString(), c.life->firstDate);
        EXPECT_EQ(h.field(schema().number).asString().toStdString(), c.life->numberShown);
        EXPECT_EQ(committed(headersSql()).toInt(), c.life->committedShown);
        c.entry->fill(*this, d);
        if (HasFatalFailure())
            return;
        giveUp(d, false, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(own(), before) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedCounts(), before);
    EXPECT_EQ(committedArticle(), article);
    EXPECT_EQ(documents::drawNumber(dm->TR_VORTA, schema().numbering.perKind, family().kind), 2);
    dm->TR_VORTA.rollbackRetaining();
}

// "Modifier" on a free document, its line changed through the line's rules, then given up ("Annuler",
// or Escape where "Annuler" serves new documents only): the document is as it was stored.
TEST_P(NewDocumentLife, AChangeGivenUpGoesBackToWhatWasStored)
{
    const Family& c = family();
    const QVariant id = storeOne(0, 0);
    const QString quantity = linesQuantity();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            ASSERT_TRUE(list->documentsGrid->dataset().locate(schema().key, id));
            list->MODIFIER->click();
            return;
        }
        entryShown = true;
        data::Dataset& l = dm->ds(schema().linesDataset);
        ASSERT_FALSE(l.isEmpty());
        l.first();
        l.edit();
        l.field(QLatin1String(c.quantity)).setValue(3.0);
        l.post();
        EXPECT_NE(
            db::selectValue(dm->TR_VORTA,
                            QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, schema().linesTable))
                .toString(),
            quantity);
        giveUp(d, !family().cancelsChanges, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(committedCounts(), (Counts{1, 1}));
    EXPECT_EQ(own(), (Counts{1, 1}));
    EXPECT_EQ(linesQuantity(), quantity);
    EXPECT_EQ(db::selectValue(dm->TR_VORTA,
                              QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, schema().linesTable))
                  .toString(),
              quantity);
}

// The clock's day past the open fiscal year: a family that starts a new document on the clock's day
// starts it on the year's last day instead (the year's entries being what this file holds), one that
// starts it on its latest document's day keeps that day.
TEST_P(NewDocumentLife, ANewDocumentOfADayPastTheYearStartsOnTheYearsLastDay)
{
    const Family& c = family();
    storeOne(1, 0);
    const std::string today = clock.today().toString(Qt::ISODate).toStdString();
    const std::string expected = c.life->firstDate == today ? "2026-12-31" : c.life->firstDate;
    clock.set(QDateTime(QDate(2027, 1, 11), QTime(10, 0)));
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        entryShown = true;
        data::Dataset& h = dm->ds(schema().headerDataset);
        EXPECT_EQ(h.field(schema().date).asDate().toString(Qt::ISODate).toStdString(), expected);
        giveUp(d, false, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    dm->TR_VORTA.rollbackRetaining();
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentLife, ::testing::ValuesIn(everyFamily()), familyName);

// The one numbering of a new document, for saves and conversions alike: per kind, per kind and depot
// by the company switch (a document without a depot refused), unnumbered for any other switch value.
struct NumberingCase
{
    int perDepotSwitch;
    QVariant depot;
    const char* number;  // nullptr: refused
    const char* refusal; // the reason, when refused
};

class DocumentNumbering : public FamilyFixture, public ::testing::WithParamInterface<NumberingCase>
{
};

TEST_P(DocumentNumbering, OneRuleDrawsEveryNewDocumentsNumber)
{
    const NumberingCase& c = GetParam();
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET NUM_FACT_MAGAZIN = :S", {{"S", c.perDepotSwitch}});
    dm->T_GEST_DOS.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    int drawnInDepot = 0;
    const auto draw = [&] {
        return documents::drawDocumentNumber(*dm, sales::salesSchema(), 1, c.depot, [&] { ++drawnInDepot; });
    };
    if (!c.number) {
        try {
            draw();
            ADD_FAILURE() << "a number was drawn";
        } catch (const data::ValidationError& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        return;
    }
    EXPECT_EQ(draw().toStdString(), c.number);
    EXPECT_EQ(drawnInDepot, c.perDepotSwitch == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Switches, DocumentNumbering,
                         ::testing::Values(NumberingCase{0, QVariant(), "00001", ""},
                                           NumberingCase{1, 1, "00001", ""},
                                           NumberingCase{1, QVariant(), nullptr, "Dépôt obligatoire"},
                                           NumberingCase{2, 1, "00000", ""}));

// The date check of each family's entry screen: which rule of the fiscal year it follows, and whether
// The date check of each family's entry screen: which rule of the fiscal year it follows, and whether
// its check refuses the date of the header it is given (a new header of the family dated `date`).

// A fiscal year of the settings running from 1 April 2026 to 31 March 2027 (EXERCICE 2026).
struct DateCase
{
    QDate date;
    bool inPeriod; // between EXER_DU and EXER_AU
    bool inYear;   // in the year EXERCICE
};

class FiscalYearCheck : public FamilyDocuments,
                        public ::testing::WithParamInterface<std::tuple<const Family*, DateCase>>
{
protected:
    const Family& family() const override { return *std::get<0>(GetParam()); }
    std::vector<Capability> needs() const override { return {Capability::FiscalYear}; }
};

TEST_P(FiscalYearCheck, AnEntryRefusesADateOutsideItsFiscalYear)
{
    const DateCase& c = std::get<1>(GetParam());
    const DateCheck& family = *this->family().dateCheck;
    exec("UPDATE PARAMETRES SET EXERCICE = 2026, EXER_DU = '2026-04-01', EXER_AU = '2027-03-31'");
    dm->TR_VORTA.commitRetaining();
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    EXPECT_EQ(documents::inFiscalYear(*dm, c.date, family.rule),
              family.rule == documents::FiscalYearRule::Period ? c.inPeriod : c.inYear);
    ui.messages.clear();
    const bool expected = !(family.rule == documents::FiscalYearRule::Period ? c.inPeriod : c.inYear);
    EXPECT_EQ(family.refuses(*this, c.date), expected) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ui.messages.contains(QString::fromUtf8(documents::kOutsideFiscalYear)), expected)
        << ui.messages.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, FiscalYearCheck,
                         ::testing::Combine(::testing::ValuesIn(everyFamily()),
                                            ::testing::Values(DateCase{QDate(2026, 3, 31), false, true},
                                                              DateCase{QDate(2026, 4, 1), true, true},
                                                              DateCase{QDate(2027, 3, 31), true, false},
                                                              DateCase{QDate(2025, 12, 31), false, false})),
                         named<DateCase>([](const DateCase& c) {
                             return c.date.toString("yyyyMMdd").toStdString();
                         }));

// "Valider" of a settlement stamps, numbers, posts and balances the row: a failure at its last write
// takes all of it back, the number drawn included, so another workstation numbering meanwhile is not
// "Valider" of a settlement stamps, numbers, posts and balances the row: a failure at its last write
// takes all of it back, the number drawn included, so another workstation numbering meanwhile is not
// kept waiting on a number nobody will store.
TEST_F(FamilyFixture, ASettlementRefusedAtItsLastWriteKeepsNeitherItsNumberNorAHalfWrittenRow)
{
    // The database refuses any balance on a settlement: the last write of the save fails.
    db::Query(dm->TR_VORTA, "ALTER TABLE REGL_TIERS ADD CONSTRAINT CHK_NO_BALANCE CHECK (SOLDE_FIN IS NULL)")
        .executeRaw();
    dm->TR_VORTA.commitRetaining();
    treasury::SettlementEntry entry(*dm, ui, clock);
    entry.openFor(1, QDate(2026, 1, 1), QDate(2026, 12, 31));
    entry.appendNew(1);
    data::Dataset& r = entry.rows();
    r.field("ID_CPTE").setValue(1);
    r.field("ID_TIER").setValue(1);
    r.field("MONTANT").set(Money::fromDouble(1000.0));
    treasury::SettlementOpening opening;
    opening.kind = 1;
    opening.isNew = true;
    documents::CheckResult result;
    EXPECT_NO_THROW(result = entry.validate(opening));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.focus, documents::EntryField::None);
    EXPECT_TRUE(ui.messages.join(" | ").contains("CHK_NO_BALANCE")) << ui.messages.join(" | ").toStdString();

    // Nothing of the save is left in the transaction: no number, no stamp, no balance. (The row as typed
    // is stored before the save's savepoint, with the third party's name its rule copied when chosen.)
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM REGL_TIERS WHERE NUM_PIECE <> 0 "
                                            "OR DATETIME_PIECE IS NOT NULL OR SOLDE_ANT IS NOT NULL")
                  .toInt(),
              0);
    // The series is free: another workstation draws the first number at once.
    db::Database other;
    other.setParams(embeddedParams(copies.company));
    other.connect();
    db::Transaction tr(other);
    EXPECT_EQ(documents::drawNumber(tr, treasury::settlementSchema().numbering.perKind, 1, 0,
                                    {1, std::chrono::milliseconds(0)}),
              1);
    tr.rollback();
    // What the user typed is still there to be saved again.
    EXPECT_EQ(r.field("MONTANT").asMoney(), Money::fromDouble(1000.0));
}

namespace {

// The user's rights on the list's own row: adding and deleting, neither changing nor printing; every
// right on any other row, so that a list reading the wrong row shows it.
Rights partialRights()
{
    Rights r = Rights::all();
    r.modifier = false;
    r.imprimer = false;
    r.found = true;
    return r;
}

class DeclaredListOpening : public FamilyFixture, public ::testing::WithParamInterface<const Family*>
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_FAMILY_CAN(*GetParam(), std::vector<Capability>{Capability::ListScreen});
        FamilyFixture::SetUp();
        // The families' commands again, their contexts giving partialRights() on the list's row.
        const auto limited = [this](auto context) {
            const std::optional<int> row = GetParam()->list->rightsScreen;
            context.rights = [row](int screen) {
                return !row || screen == *row ? partialRights() : Rights::all();
            };
            return context;
        };
        stock::ui::registerTransferCommands(
            commands, {[=, this] { return limited(screens<stock::ui::StockScreenContext>()); }});
        stock::ui::registerOtherMovementCommands(
            commands, {[=, this] { return limited(screens<stock::ui::StockScreenContext>()); }});
        purchases::ui::registerPurchaseCommands(
            commands, {[=, this] { return limited(screens<purchases::ui::PurchaseScreenContext>()); }});
        sales::ui::registerSalesCommands(
            commands, {[=, this] { return limited(screens<sales::ui::SalesScreenContext>()); }});
        sales::lots::ui::registerLotSalesCommands(
            commands, {[=, this] { return limited(screens<sales::ui::SalesScreenContext>()); }});
        sales::ui::registerProformaCommands(
            commands, {[=, this] { return limited(screens<sales::ui::ProformaScreenContext>()); }});
        production::ui::registerProductionCommands(
            commands, {[=, this] { return limited(screens<production::ui::ProductionScreenContext>()); }});
        treasury::ui::registerTreasuryCommands(
            commands,
            {[=, this] { return limited(screens<treasury::ui::TreasuryScreenContext>()); }, nullptr});
    }
};

QStringList topEntries(const QMenu* menu)
{
    QStringList captions;
    if (menu)
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                captions << a->text();
    return captions;
}

} // namespace

// Opened by its menu command, each list has what its family declares: the buttons following the
// rights of its own row (every right for a list without one), the fiscal year in its period, the
// context's modal runner and rights for what it opens, every entry of its print menu reachable by its
// caption, and its footer counting and summing from the first opening, before any document exists.
TEST_P(DeclaredListOpening, TheListHasTheRightsPeriodPrintsAndFooterItsFamilyDeclares)
{
    const DeclaredList& declared = *GetParam()->list;
    const Rights expected = declared.rightsScreen ? partialRights() : Rights::all();
    bool shown = false;
    onScreen = [&](QDialog& d) {
        auto* list = qobject_cast<widgets::DocumentListScreen*>(&d);
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        shown = true;
        QApplication::processEvents();
        EXPECT_EQ(list->AJOUTER->isEnabled(), expected.ajouter);
        EXPECT_EQ(list->MODIFIER->isEnabled(), expected.modifier);
        EXPECT_EQ(list->SUPPRIMER->isEnabled(), expected.supprimer);
        EXPECT_EQ(list->IMPRIMER->isEnabled(), expected.imprimer);
        EXPECT_EQ(list->DU->date(), QDate(2026, 1, 1));
        EXPECT_EQ(list->AU->date(), QDate(2026, 12, 31));
        EXPECT_TRUE(list->modalRunner())
            << "the list's own screens would not go through the context's runner";
        EXPECT_TRUE(list->rightsLookup()) << "the list's own screens would read another user's rights";
        EXPECT_EQ(topEntries(list->printPopup).join(" | ").toStdString(),
                  declared.printEntries.join(" | ").toStdString());
        for (const QString& caption : declared.printEntries)
            EXPECT_NE(list->printAction({caption}), nullptr) << caption.toStdString();
        EXPECT_EQ(list->documentsFooter->text().toStdString(), declared.emptyFooter);
        list->cxButton4Click();
    };
    run(GetParam()->command);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Families, DeclaredListOpening, ::testing::ValuesIn(everyFamily()), familyName);

} // namespace vorta::test::families
