#pragma once
// The data module on a fresh copy of the test company with the transfer rules installed, a fixed
// clock (10 March 2026) and scripted answers; helpers that go through the transfer list and entry
// as the screens do. The test company holds 100 tiles at 600.00 and 50 bags of cement at 500.00 in
// depot 1 on 1 January.
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "stock/transfer_entry.h"
#include "stock/transfer_list.h"
#include "stock/transfer_rules.h"

#include <gtest/gtest.h>

namespace vorta::stock::test {

struct LineSpec
{
    int article;
    double quantity;
};

class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("transfer");
        companyPath = copies.company;
        dm = vorta::test::openDataModule(copies);
        installTransferRules(*dm);
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->DOSSIERS().open();
        openList();
    }
    void TearDown() override
    {
        list.reset();
        dm.reset();
    }

    void openList()
    {
        data::Dataset& h = dm->ds("ENTET_TRANSFERT");
        h.close();
        h.setParam("DU", QDate(2026, 1, 1));
        h.setParam("AU", QDate(2026, 12, 31));
        h.open();
        list = std::make_unique<TransferList>(*dm, ui, clock, documents::ListUser{7, false});
    }

    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    QVariant committedValue(const QString& sql) { return vorta::test::committedValue(companyPath, sql); }
    double stockOf(int article, int depot, const QDate& d = QDate(2026, 12, 31))
    {
        return value("SELECT STOCK FROM EN_STOCK(:A, :M, :D)", {{"A", article}, {"M", depot}, {"D", d}})
            .toDouble();
    }

    // Types the lines of a transfer through the entry, as the grid does; the last one is left being
    // edited (the quantity typed and not left, unless `leaveQuantity`).
    void typeLines(TransferEntry& e, const std::vector<LineSpec>& lines, bool leaveQuantity = true)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            data::Dataset& l = e.lines();
            if (!l.isEditing())
                l.append();
            data::Dataset& products = e.productList();
            products.fetchAll();
            ASSERT_TRUE(products.locate("ID_ARTICLE", lines[i].article));
            e.pickArticle(products.recNo());
            l.field("QUANTITE").setValue(lines[i].quantity);
            if (leaveQuantity)
                e.quantityLeft();
        }
    }

    // "Ajouter" with `work` run on the entry, which closes as the screen does afterwards.
    void addTransfer(const std::function<void(TransferEntry&)>& work)
    {
        list->add([&] {
            TransferEntry e(*dm, nullptr, ui, true);
            work(e);
            e.closing();
        });
    }
    // A transfer typed and validated; true when it was committed.
    bool addAndSave(int from, int to, const QDate& date, const std::vector<LineSpec>& lines)
    {
        bool saved = false;
        addTransfer([&](TransferEntry& e) {
            data::Dataset& h = e.header();
            h.field("DATE_PIECE").setValue(date);
            h.field("ID_MAGAZIN_1").setValue(from);
            h.field("ID_MAGAZIN_2").setValue(to);
            EXPECT_TRUE(e.linesEntered().ok);
            typeLines(e, lines);
            saved = e.valider();
        });
        return saved;
    }

    QString companyPath;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TransferList> list;
    ScriptedInteraction ui;
    FixedClock clock{QDate(2026, 3, 10)};
};

} // namespace vorta::stock::test
