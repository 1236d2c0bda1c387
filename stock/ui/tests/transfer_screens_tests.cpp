// The transfer list and its entry screen shown and typed in as a user does, on a real company
// database: each modal screen is shown and handed to a script instead of its event loop.
#include "core/dm/tdm.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/ui/typing.h"
#include "stock/transfer_rules.h"
#include "stock/ui/edit_transfert.h"
#include "stock/ui/liste_transfert.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::stock;
using namespace vorta::stock::ui;

namespace {

class TransferScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const vorta::test::CompanyCopies copies =
            vorta::test::freshTestCompany(vorta::test::currentTestName());
        dm = vorta::test::openDataModule(copies);
        installTransferRules(*dm);
        dm->PARAMETRES().open();
        dm->DOSSIERS().open();
        dm->MAGAZINS().open();
        dm->ARTICLES().open();
        data::Dataset& h = dm->ds("ENTET_TRANSFERT");
        h.setParam("DU", QDate(2026, 1, 1));
        h.setParam("AU", QDate(2026, 12, 31));
        h.open();
        context.dm = dm.get();
        context.ui = &ui;
        context.clock = &clock;
        context.login.userName = "ALI";
        context.run = [this](QDialog& d) -> int {
            d.show();
            QApplication::setActiveWindow(&d);
            if (auto* e = qobject_cast<TEDIT_TRANSFERT*>(&d); e && entryScript)
                entryScript(*e);
            d.close();
            return d.result();
        };
    }
    void TearDown() override { dm.reset(); }

    QVariant value(const QString& sql) { return db::selectValue(dm->TR_VORTA, sql); }

    static void key(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), k);
        // What the key sets off once its event is done (the next cell's editor) has run.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    }

    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    FixedClock clock{QDate(2026, 3, 10)};
    StockScreenContext context;
    std::function<void(TEDIT_TRANSFERT&)> entryScript;
};

// A transfer typed with the keyboard: the date, both depots, a line of 12.5 tiles picked in the
// article cell, Enter through the columns (no other line), then "Valider".
TEST_F(TransferScreens, ATransferTypedWithTheKeyboardIsNumberedAndMovesTheStock)
{
    entryScript = [&](TEDIT_TRANSFERT& e) {
        e.DATE_FACT->setFocus();
        QApplication::processEvents();
        e.DATE_FACT->selectAll();
        type("10/03/2026");
        key(nullptr, Qt::Key_Return); // to the source depot
        EXPECT_EQ(QApplication::focusWidget(), e.DEPOT_1);
        e.DEPOT_1->setCurrentIndex(e.DEPOT_1->findData(1));
        emit e.DEPOT_1->activated(e.DEPOT_1->currentIndex());
        e.DEPOT_2->setFocus();
        QApplication::processEvents();
        e.DEPOT_2->setCurrentIndex(e.DEPOT_2->findData(2));
        emit e.DEPOT_2->activated(e.DEPOT_2->currentIndex());
        e.DETAIL_VENTE->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(e.entry().lines().isEditing()) << ui.messages.join(" | ").toStdString();
        // The article cell: its drop-down takes the typed reference.
        e.DETAIL_VENTE->focusColumn("ID_ARTICLE");
        key(e.DETAIL_VENTE, Qt::Key_F2);
        type("CR30");
        key(nullptr, Qt::Key_Return);
        EXPECT_EQ(e.entry().lines().field("ID_ARTICLE").asInt(), 1) << ui.messages.join(" | ").toStdString();
        // The quantity, then the cost: Enter on the last column asks for another line.
        EXPECT_EQ(e.DETAIL_VENTE->currentIndex().column(), e.lineColumn("QUANTITE"));
        type("12.5");
        key(nullptr, Qt::Key_Return);
        ui.confirmAnswers << false;
        key(nullptr, Qt::Key_Return);
        QTest::mouseClick(e.Valider, Qt::LeftButton);
        QApplication::processEvents();
    };
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    context.reports = &project;
    QTemporaryDir dir;
    QString printed;
    context.preview = [&](const report::Document& doc, QWidget*) {
        const QString pdf = dir.filePath("print.pdf");
        doc.writePdf(pdf);
        printed = vorta::test::pdfText(pdf);
    };
    TLISTE_TRANSFERT list(context);
    list.show();
    QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_TRUE(ui.messages.contains("Ajouter une nouvelle ligne?")) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(value("SELECT NUM_PIECE || '/' || LOCKED || '/' || TOTAL_HT FROM ENTETE_TRANSFERT").toString(),
              "1/1/7500.00");
    EXPECT_DOUBLE_EQ(value("SELECT STOCK FROM EN_STOCK(1, 2, DATE '2026-12-31')").toDouble(), 12.5);
    EXPECT_EQ(list.VENTES->model()->rowCount(), 1);
    EXPECT_TRUE(list.documentsFooter->text().startsWith("Nombre de facture = 1"));

    // Its prints from the list's menu, read back from the PDF the preview was given.
    struct Print
    {
        QAction* action;
        const char* expected;
    };
    for (const Print& p : {Print{list.Bondetransfert011, "12.5"}, Print{list.Bondetransfert021, "12.5"},
                           Print{list.FactureUne1, "Sept Mille Cinq Cent Dinars"},
                           Print{list.Etatsdestransfert1, "Du 01/01/2026 au 31/12/2026"}}) {
        SCOPED_TRACE(p.action->text().toStdString());
        printed.clear();
        p.action->trigger();
        EXPECT_TRUE(printed.contains("CR30") || p.action == list.Etatsdestransfert1) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QString::fromUtf8(p.expected), Qt::CaseInsensitive))
            << printed.toStdString();
    }
}

} // namespace
