// The product multi-pick and the small dialogs of the sales screens, driven as a user drives them on a
// real company database: each modal screen is handed to a script instead of its event loop.
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/typing.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/entry_dialogs.h"
#include "sales/ui/liste_produits.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/sale_lines.h"
#include "sales/ui/small_dialogs.h"
#include "sales_ui_company.h"
#include "ui_common/line_cell_delegate.h"
#include "ui_common/lookup_box.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::ui;
using vorta::sales::ui::test::SalesUiCompany;
using vorta::test::typeInto;

namespace {

constexpr qint64 kTile = 1, kService = 2, kCement = vorta::test::company::kCement;

std::string money(const QVariant& v)
{
    return v.isNull() ? std::string("NULL") : v.value<Money>().toString(2).toStdString();
}

void choose(widgets::LookupBox* box, qint64 key)
{
    ASSERT_NE(box, nullptr);
    const int i = box->findData(key);
    ASSERT_GE(i, 0) << "no such row in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

int listRowOf(TDM& dm, qint64 article)
{
    data::Dataset& list = dm.ds("PRODUIT_A_VENDRE");
    list.fetchAll();
    const auto row = list.find("ID_ARTICLE", article);
    return row ? *row : -1;
}

bool setCell(TEDIT_VENTE& e, const QString& column, const QString& text)
{
    auto* model = e.DETAIL_VENTE->columnsModel();
    const QModelIndex index = model->index(e.dm().SORTIES().recNo(), e.lineColumn(column));
    return model->setData(index, text, Qt::EditRole);
}

// Types `text` into the cell of `grid` at `index` through its editor, as a user does, then Enter.
void typeInCell(QTableView* grid, const QModelIndex& index, const QString& text)
{
    grid->setCurrentIndex(index);
    grid->edit(index);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

class SalesDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        company = std::make_unique<SalesUiCompany>(vorta::test::currentTestName());
        company->run = [this](QDialog& d) -> int {
            d.show();
            QApplication::processEvents();
            if (auto* l = qobject_cast<TLISTE_VENTES*>(&d)) {
                if (listScript)
                    listScript(*l);
            } else if (auto* e = qobject_cast<TEDIT_VENTE*>(&d)) {
                if (entryScript)
                    entryScript(*e);
            } else if (dialogScript) {
                dialogScript(d);
            }
            const int result = d.result();
            d.hide();
            return result;
        };
        listScript = [](TLISTE_VENTES& l) {
            l.FormShow();
            l.AJOUTERClick();
            l.cxButton4Click();
        };
    }
    void TearDown() override { company.reset(); }

    TDM& dm() { return company->dm(); }
    ScriptedInteraction& ui() { return company->ui; }
    QVariant value(const QString& sql, const QVariantMap& params = {}) { return company->value(sql, params); }

    // A new invoice of customer 1 on 18/03/2026 with the lines given (article, quantity), the focus
    // left in the header.
    void startInvoice(TEDIT_VENTE& e, const QList<QPair<qint64, const char*>>& lines)
    {
        e.FormShow();
        typeInto(e.date_fact, "18/03/2026");
        e.DATE_FACTExit();
        choose(e.CODE_CLIENT, 1);
        ASSERT_TRUE(e.CLIENTExit());
        ASSERT_TRUE(e.cxGrid1Enter()) << ui().messages.join(" | ").toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(e.pickArticle("DETAIL_VENTEREF", listRowOf(dm(), lines[i].first)));
            ASSERT_TRUE(setCell(e, "QUANTITE", QString::fromLatin1(lines[i].second)));
            ui().confirmAnswers << (i + 1 < lines.size());
            EXPECT_TRUE(e.DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return));
        }
        ASSERT_TRUE(e.cxGrid1Exit());
    }

    std::unique_ptr<SalesUiCompany> company;
    std::function<void(TLISTE_VENTES&)> listScript;
    std::function<void(TEDIT_VENTE&)> entryScript;
    std::function<void(QDialog&)> dialogScript;
};

bool pickersReadOnly(TEDIT_VENTE& e)
{
    auto* ref = qobject_cast<widgets::LineCellDelegate*>(
        e.DETAIL_VENTE->itemDelegateForColumn(e.lineColumn("DETAIL_VENTEREF")));
    return ref && ref->isReadOnly();
}

} // namespace

TEST_F(SalesDialogs, TheMultiPickAppendsTheArticlesNotYetOnTheInvoiceAtTheirOwnPrice)
{
    int shown = 0;
    dialogScript = [&](QDialog& d) {
        auto* p = qobject_cast<TLISTE_PRODUITS*>(&d);
        ASSERT_NE(p, nullptr);
        ++shown;
        if (shown == 1) {
            // Looked at, then "Annuler ": nothing is appended and the pickers stay as they were.
            QTest::mouseClick(p->cxButton3, Qt::LeftButton);
            return;
        }
        EXPECT_FALSE(p->cxGrid2 && p->cxGrid2->isVisible());
        QTableView* grid = p->cxGrid1;
        QAbstractItemModel* model = grid->model();
        auto rowOf = [&](const char* ref) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, TLISTE_PRODUITS::plainColumn("REF")).data().toString() == ref)
                    return r;
            return -1;
        };
        const int qte = TLISTE_PRODUITS::plainColumn("QTE");
        const int price = TLISTE_PRODUITS::plainColumn("PRIX_HT");
        ASSERT_GE(rowOf("CR30"), 0);
        ASSERT_GE(rowOf("POSE"), 0);
        ASSERT_GE(rowOf("CIM"), 0);
        typeInCell(grid, model->index(rowOf("CR30"), qte), "5"); // already on the invoice
        typeInCell(grid, model->index(rowOf("POSE"), qte), "3");
        // Ten bags are in stock: fifteen are refused, four taken; the price typed is the list's only.
        ui().messages.clear();
        typeInCell(grid, model->index(rowOf("CIM"), qte), "15");
        EXPECT_EQ(ui().messages, QStringList{"Quantité plus que stock"});
        EXPECT_EQ(model->index(rowOf("CIM"), qte).data().toString(), "");
        typeInCell(grid, model->index(rowOf("CIM"), qte), "4");
        typeInCell(grid, model->index(rowOf("CIM"), price), "1.00");
        EXPECT_EQ(model->index(rowOf("CIM"), TLISTE_PRODUITS::plainColumn("VALEUR_HT")).data().toString(), "4.00");
        // The filter row narrows the list, whatever the case typed.
        QTest::keyClicks(p->cxGrid1Filter, "ciment");
        EXPECT_EQ(model->rowCount(), 1);
        p->cxGrid1Filter->clear();
        QTest::mouseClick(p->Ajouter, Qt::LeftButton);
        EXPECT_EQ(p->result(), QDialog::Accepted);
    };
    entryScript = [&](TEDIT_VENTE& e) {
        startInvoice(e, {{kTile, "2"}});
        ui().messages.clear();
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        EXPECT_FALSE(pickersReadOnly(e));
        QTest::mouseClick(e.cxButton3, Qt::LeftButton);
        EXPECT_EQ(ui().messages, QStringList{"Quantité plus que stock"});
        EXPECT_EQ(dm().SORTIES().recordCount(), 3);
        EXPECT_TRUE(pickersReadOnly(e));
        e.validerClick();
        EXPECT_EQ(e.result(), QDialog::Accepted) << ui().messages.join(" | ").toStdString();
    };
    ASSERT_TRUE(company->runMenuCommand("Facruresdeventes1Click"));
    EXPECT_EQ(shown, 2);

    db::Query q(dm().TR_VORTA, "SELECT ID_ARTICLE, QUANTITE, P_U_A_REM, STOCK, HT FROM SORTIES ORDER BY ID_ARTICLE");
    q.open();
    struct Line
    {
        qint64 article;
        double quantity;
        const char* price;
        const char* ht;
    };
    // The tile keeps its one line of 2; the cement takes its list price, not the 1.00 typed.
    for (const Line& want : {Line{kTile, 2, "1000.00", "2000.00"}, Line{kService, 3, "0.00", "0.00"},
                             Line{kCement, 4, "750.00", "3000.00"}}) {
        SCOPED_TRACE(want.article);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), want.article);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), want.quantity);
        EXPECT_EQ(money(q.value(2)), want.price);
        EXPECT_EQ(money(q.value(4)), want.ht);
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(money(value("SELECT TOTAL_HT FROM ENTETE_SORTIES")), "5000.00");
}
