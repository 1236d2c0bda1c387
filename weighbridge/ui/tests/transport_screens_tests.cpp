// The transport menu's screens on the test company, opened by their commands and used through their
// buttons: the direct purchase-and-sale written and ready for the next load, the drivers' pay list
// committed on closing and printed under the company's identity (read back from the PDF), the
// transport statement's expense detail and its workbook (read back).
#include "core/commands/commands.h"
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_reader.h"
#include "core/report/document.h"
#include "core/testing/pdf_text.h"
#include "ui_common/column_footer.h"
#include "ui_common/dataset_grid.h"
#include "weighbridge/tests/transport_fixture.h"
#include "weighbridge/ui/achat_vente.h"
#include "weighbridge/ui/transport_screens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace vorta::weighbridge::ui {

namespace {

class RecordingOpener : public excel::DesktopOpener
{
public:
    void open(const QString& path) override { opened << path; }
    QStringList opened;
};

class TransportScreens : public test::TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        dm->setCurrentUserId(vorta::test::company::kCashier);
        TransportCommandDeps deps;
        deps.context = [this] {
            widgets::ScreenContext c;
            c.dm = dm;
            c.ui = &ui;
            c.clock = &clock;
            c.login.userName = QStringLiteral("ALI");
            c.stockGuard = station->guard.get();
            c.rights = [](int) { return Rights::all(); };
            c.opener = &opener;
            c.askExcelFile = [this](QWidget*) {
                ++asked;
                return dir.filePath(QStringLiteral("export.xlsx"));
            };
            c.preview = [this](const report::Document& doc, QWidget*) {
                lastPdf = dir.filePath(QStringLiteral("print.pdf"));
                doc.writePdf(lastPdf);
            };
            c.run = [this](QDialog& d) -> int {
                d.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                if (script)
                    script(d);
                if (d.isVisible())
                    d.reject();
                return d.result();
            };
            return c;
        };
        registerTransportCommands(table, deps);
    }

    void run(const char* command)
    {
        const Command* c = table.find(QString::fromLatin1(command));
        ASSERT_NE(c, nullptr) << command;
        LoginState login;
        CommandEnv env{*dm, login, ui};
        runCommand(*c, env);
    }

    static void choose(QComboBox* box, const QVariant& key)
    {
        const int at = box->findData(key);
        ASSERT_GE(at, 0) << box->objectName().toStdString();
        box->setCurrentIndex(at);
        emit box->activated(at);
    }
    static void type(QDoubleSpinBox* box, double v)
    {
        box->setValue(v);
        emit box->editingFinished();
    }
    // Ten tonnes bought from the supplier at 600 and sold to the customer at 800 by the first mode.
    static void buyAndSellTen(TACHAT_VENTE& s)
    {
        choose(s.Fournisseur, 10);
        choose(s.Produit, 1);
        type(s.quantite, 10);
        type(s.pua, 600);
        choose(s.Client, 1);
        type(s.puv, 800);
        choose(s.REGL_CLIENT, 1);
    }

    CommandTable table;
    std::function<void(QDialog&)> script;
    RecordingOpener opener;
    QTemporaryDir dir;
    QString lastPdf;
    int asked = 0;
};

} // namespace

// "Valider" writes both documents and keeps the parties for the next load; "Fermer" drops a driver
// typed after it.
TEST_F(TransportScreens, DirectPurchaseAndSaleFromItsScreen)
{
    exec("INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Sétif', 'Oran', 150)");
    dm->TR_VORTA.commitRetaining();
    DirectTripSaved saved;
    script = [&](QDialog& d) {
        auto& s = static_cast<TACHAT_VENTE&>(d);
        EXPECT_EQ(s.DU->date(), QDate(2026, 4, 15));
        buyAndSellTen(s);
        s.num_fact->setText(QStringLiteral("FA-9"));
        choose(s.destination, 1);
        EXPECT_EQ(s.depart->currentData().toInt(), 1);
        EXPECT_DOUBLE_EQ(s.mnt_tr->value(), 1500);
        QTest::mouseClick(s.DEPENSES, Qt::LeftButton);
        s.DEP_TR_CXGRID->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Gasoil")));
        s.DEP_TR_CXGRID->setItem(0, 1, new QTableWidgetItem(QStringLiteral("1120.50")));
        // The filled row offers the next one.
        ASSERT_EQ(s.DEP_TR_CXGRID->rowCount(), 2);
        s.DEP_TR_CXGRID->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Péage")));
        s.DEP_TR_CXGRID->setItem(1, 1, new QTableWidgetItem(QStringLiteral("80")));
        QTest::mouseClick(s.DEPENSES, Qt::LeftButton);
        EXPECT_EQ(s.total_dep_tr->text().toStdString(), "1 200.50");
        saved = s.validate();
        EXPECT_TRUE(saved.saved) << ui.messages.join(" | ").toStdString();
        // Ready for the next load of the same trip.
        EXPECT_EQ(s.quantite->value(), 0);
        EXPECT_TRUE(s.num_fact->text().isEmpty());
        EXPECT_EQ(s.Fournisseur->currentData().toInt(), 10);
        EXPECT_EQ(s.Client->currentData().toInt(), 1);
        EXPECT_EQ(s.total_dep_tr->text().toStdString(), "0.00");
        s.chauffeur->setEditText(QStringLiteral("Nouveau chauffeur"));
        emit s.chauffeur->lineEdit()->editingFinished();
        QTest::mouseClick(s.FERMER, Qt::LeftButton);
    };
    run("AchatetVentedirect1Click");
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(text("SELECT NUM_PIECE || '/' || CAST(MONTANT_TR AS VARCHAR(20)) || '/' || CAST(DEPENSES AS "
                   "VARCHAR(20)) FROM ENTETE_SORTIES"),
              "00001/1500.00/1200.50");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM DEPENSES_TR").toInt(), 2);
    EXPECT_EQ(text("SELECT NUM_FACT FROM ENTETE_ENTREES"), "FA-9");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CHAUFFEURS").toInt(), 0);
}

// The screen writes a local purchase and a sale: a user who may not add one of them is refused the
// whole trip, in the menu's words, and nothing is written.
TEST_F(TransportScreens, DirectPurchaseAndSaleNeedsTheRightToAddWhatItWrites)
{
    const struct
    {
        const char* refused;
        int screen;
        int saleKind; // index of "Facture" / "B. L."
    } cases[] = {{"local purchases", 11, 0}, {"invoices", 16, 0}, {"delivery notes", 17, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        Rights allButAdding = Rights::all();
        allButAdding.ajouter = false;
        DirectTripSaved saved;
        script = [&](QDialog& d) {
            auto& s = static_cast<TACHAT_VENTE&>(d);
            s.setRightsLookup([&](int screen) { return screen == c.screen ? allButAdding : Rights::all(); });
            buyAndSellTen(s);
            s.fact_bl->setCurrentIndex(c.saleKind);
            ui.messages.clear();
            saved = s.validate();
            EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kNoRightsMessage)});
            QTest::mouseClick(s.FERMER, Qt::LeftButton);
        };
        run("AchatetVentedirect1Click");
        EXPECT_FALSE(saved.saved);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    }
}

// Rows typed into the pay list are committed when it closes; its print carries the company's identity,
// the rows and their total.
TEST_F(TransportScreens, PayListIsCommittedOnClosingAndPrinted)
{
    exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Kaci Amar')");
    dm->TR_VORTA.commitRetaining();
    script = [&](QDialog& d) {
        auto& s = static_cast<TRENUMERATION_CHAUFFEURS&>(d);
        // "Imprimer" on an empty list does nothing.
        QTest::mouseClick(s.AJOUTER, Qt::LeftButton);
        EXPECT_TRUE(lastPdf.isEmpty());
        data::Dataset& pay = s.REN_CHAUFFEURS->dataset();
        const struct
        {
            const char* date;
            const char* label;
            const char* amount;
        } rows[] = {{"2026-03-05", "Voyage Oran", "3000"}, {"2026-03-09", "Voyage Alger", "1250.5"}};
        for (const auto& r : rows) {
            pay.append();
            pay.field("DATE_RENUM").setValue(QDate::fromString(r.date, Qt::ISODate));
            pay.field("ID_CHAUFFEUR").setValue(1);
            pay.field("LIBELLES").setValue(r.label);
            pay.field("MONTANT").set(test::m(r.amount));
        }
        QTest::mouseClick(s.AJOUTER, Qt::LeftButton);
        QTest::keyClick(&s, Qt::Key_Escape);
    };
    run("Rnumrationschauffeurs1Click");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM RENUM_CHAUFFEURS").toInt(), 2);
    ASSERT_FALSE(lastPdf.isEmpty());
    const QString printed = vorta::test::pdfText(lastPdf);
    for (const char* expected : {"du Hodna", "Activité : Fabrication de carreaux", "Liste rénumérations des",
                                 "Kaci Amar", "Voyage Alger", "1 250.50", "4 250.50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
}

// The transport statement shows a trip's expenses on demand and writes its rows to a workbook; an empty
// statement writes nothing.
TEST_F(TransportScreens, TransportStatementDetailAndWorkbook)
{
    DirectTrip trip = tilesTrip();
    trip.expenses = {{QStringLiteral("Gasoil"), test::m("100")}, {QStringLiteral("Péage"), test::m("250.5")}};
    ASSERT_TRUE(station->logic->save(trip).saved) << ui.messages.join(" | ").toStdString();
    script = [&](QDialog& d) {
        auto& s = static_cast<TETAT_TR&>(d);
        ASSERT_EQ(s.dataset().recordCount(), 1);
        EXPECT_FALSE(s.expensesShown());
        QTest::mouseClick(s.button(QStringLiteral("DETAILS")), Qt::LeftButton);
        EXPECT_TRUE(s.expensesShown());
        EXPECT_EQ(s.extraGrid(0)->dataset().recordCount(), 2);
        QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
        // A month without transport: "Imprimer" asks nothing.
        s.DU->setDate(QDate(2026, 5, 1));
        s.AU->setDate(QDate(2026, 5, 31));
        s.reload();
        EXPECT_TRUE(s.dataset().isEmpty());
        QTest::mouseClick(s.IMPRIMER, Qt::LeftButton);
    };
    run("ETATDESTRANSPORTS1Click");
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(opener.opened.size(), 1);
    const auto sheet = excel::WorkbookReader(opener.opened.front()).sheet(0);
    ASSERT_TRUE(sheet.has_value());
    const QStringList headings{"TYPE TRAN", "NUM PIECE", "DATE", "FOURNISSEUR", "CHAUFFEUR", "MATRICULE",
                               "DEPRAT",    "ARRIVE",    "QTE",  "PRIX",        "MONTANT",   "DEPENSES"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(sheet->cell(0, c).toString(), headings[c]) << c;
    EXPECT_EQ(sheet->cell(1, 0).toString(), "Ventes");
    EXPECT_EQ(sheet->cell(1, 1).toString(), "00001");
    EXPECT_EQ(sheet->cell(1, 2).toDate(), QDate(2026, 4, 15));
    EXPECT_DOUBLE_EQ(sheet->cell(1, 8).toDouble(), 10);
    EXPECT_DOUBLE_EQ(sheet->cell(1, 10).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(sheet->cell(1, 11).toDouble(), 350.5);
}

// The expenses as the operator leaves them in the grid: the row it offers after the last one, left
// blank, is no expense; the statement's detail shows the trip's rows and their sum.
TEST_F(TransportScreens, TripExpensesTypedAreTheOnesStatedAndSummed)
{
    script = [&](QDialog& d) {
        auto& s = static_cast<TACHAT_VENTE&>(d);
        buyAndSellTen(s);
        type(s.putr, 150);
        QTest::mouseClick(s.DEPENSES, Qt::LeftButton);
        s.DEP_TR_CXGRID->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Gasoil")));
        s.DEP_TR_CXGRID->setItem(0, 1, new QTableWidgetItem(QStringLiteral("100")));
        s.DEP_TR_CXGRID->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Péage")));
        s.DEP_TR_CXGRID->setItem(1, 1, new QTableWidgetItem(QStringLiteral("250.5")));
        // An editor opened on the offered row and left empty leaves an empty cell behind.
        s.DEP_TR_CXGRID->setItem(2, 0, new QTableWidgetItem(QString()));
        QTest::mouseClick(s.DEPENSES, Qt::LeftButton);
        EXPECT_TRUE(s.validate().saved) << ui.messages.join(" | ").toStdString();
    };
    run("AchatetVentedirect1Click");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM DEPENSES_TR").toInt(), 2);
    EXPECT_EQ(text("SELECT CAST(DEPENSES AS VARCHAR(20)) FROM ENTETE_SORTIES"), "350.50");

    script = [&](QDialog& d) {
        auto& s = static_cast<TETAT_TR&>(d);
        ASSERT_EQ(s.dataset().recordCount(), 1);
        QTest::mouseClick(s.button(QStringLiteral("DETAILS")), Qt::LeftButton);
        ASSERT_EQ(s.extraGrid(0)->dataset().recordCount(), 2);
        auto* footer = s.findChild<widgets::ColumnFooter*>(QStringLiteral("DEP_TR_CXGRID_footer"));
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->text(QStringLiteral("MNT_DEP_TR")), QStringLiteral("350.50"));
    };
    run("ETATDESTRANSPORTS1Click");
}

// A price the boxes propose (the supplier's last price, the customer's price) changes the amount beside
// it, as typing it would.
TEST_F(TransportScreens, ProposedPricesCarryTheirAmounts)
{
    DirectTrip earlier = tilesTrip();
    earlier.date = QDate(2026, 4, 1);
    ASSERT_TRUE(station->logic->save(earlier).saved) << ui.messages.join(" | ").toStdString();
    script = [&](QDialog& d) {
        auto& s = static_cast<TACHAT_VENTE&>(d);
        type(s.quantite, 5);
        type(s.pua, 999);
        EXPECT_DOUBLE_EQ(s.mntachatht->value(), 4995);
        choose(s.Fournisseur, 10);
        choose(s.Produit, 1);
        EXPECT_DOUBLE_EQ(s.pua->value(), 600) << "the supplier's last price";
        EXPECT_DOUBLE_EQ(s.mntachatht->value(), 3000);
        choose(s.Client, 1);
        EXPECT_GT(s.puv->value(), 0);
        EXPECT_DOUBLE_EQ(s.mntvteht->value(), s.puv->value() * 5);
    };
    run("AchatetVentedirect1Click");
}

} // namespace vorta::weighbridge::ui
