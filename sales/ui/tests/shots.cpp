// Pictures of the sales screens for the documentation: the invoice list with a few invoices and the
// entry screen with an invoice being entered. Usage: sales_ui_shots <folder>.
#include "core/testing/test_company.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_ventes.h"
#include "sales_ui_company.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>

using namespace vorta;
using namespace vorta::sales::ui;
using vorta::sales::ui::test::SalesUiCompany;

namespace {

constexpr int kCement = int(vorta::test::company::kCement);

// Runs the event loop several times, since handling one event can post others (layouts, deferred
// updates), then repaints at once so that a picture taken next shows the final state.
void settle(QWidget& w)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.repaint();
}

// Writes an invoice straight into the tables without the sales rules, so the amounts are worked
// out here. The lines go first because the header's totals are their sums. Prices and rates come
// as decimal text that Money::parse must accept. Nothing is committed: the caller does that.
void addInvoice(SalesUiCompany& c, int id, const char* number, const char* date, int customer,
                const char* name,
                const QList<std::tuple<int, const char*, double, const char*, const char*>>& lines)
{
    Money ht, tva;
    for (const auto& [article, designation, qty, price, rate] : lines) {
        // Each line is rounded to 2 decimals before it is added, so the header equals the sum of
        // its stored lines. 12 at 1000 gives 12000 and, at 19 %, 2280 of TVA; 20 at 750 gives
        // 15000 and, at 9 %, 1350.
        const Money lineHt = (*Money::parse(price) * qty).rounded(2);
        const Money lineTva = (lineHt * *Money::parse(rate) / Money::fromInt(100)).rounded(2);
        ht += lineHt;
        tva += lineTva;
        c.exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_CLIENT, ID_UNITE, "
               "DATE_PIECE, "
               "DESIGNATION, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT_AVANT_REMISE, HT, TAUX_TVA, TVA, TTC, "
               "ID_MAGAZIN, "
               "DESTOCKER, STOCK) VALUES (NEXT VALUE FOR SORTIES_ID_SORTIE_GEN, :H, 1, :A, :C, 1, :D, :DES, "
               ":Q, :P, :P, "
               ":HT, :HT, :TX, :TVA, :TTC, 1, 1, 100)",
               {{"H", id},
                {"A", article},
                {"C", customer},
                {"D", QDate::fromString(date, "yyyy-MM-dd")},
                {"DES", QString::fromUtf8(designation)},
                {"Q", qty},
                {"P", QVariant::fromValue(*Money::parse(price))},
                {"HT", QVariant::fromValue(lineHt)},
                {"TX", QVariant::fromValue(*Money::parse(rate))},
                {"TVA", QVariant::fromValue(lineTva)},
                {"TTC", QVariant::fromValue(lineHt + lineTva)}});
    }
    const Money ttc = ht + tva;
    // The stamp is 1 % of the TTC and comes on top of it. Invoice 101: 27000 + 3630 = 30630, stamp
    // 306.30, total 30936.30.
    const Money stamp = (ttc / 100).rounded(2);
    // Of the invoices main() adds, 103 alone is stored with LOCKED 0.
    c.exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
           "DENOMINATION, "
           "ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT_AVANT_REMISE, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, "
           "TOTAL_FACTURE, LOCKED, F_POSE, REFACTION, CESSION, REGLEE, UTILISATEUR, DESTOCKER, "
           "AJOUTER_CREANCE) VALUES "
           "(:ID, 1, :NUM, :D, :C, :N, 1, 1, :HT, :HT, :TVA, :TTC, :T, 0, :TOTAL, :L, 0, 0, 0, 0, 'caisse', "
           "1, 1)",
           {{"ID", id},
            {"NUM", QString::fromLatin1(number)},
            {"D", QDate::fromString(date, "yyyy-MM-dd")},
            {"C", customer},
            {"N", QString::fromUtf8(name)},
            {"HT", QVariant::fromValue(ht)},
            {"TVA", QVariant::fromValue(tva)},
            {"TTC", QVariant::fromValue(ttc)},
            {"T", QVariant::fromValue(stamp)},
            {"TOTAL", QVariant::fromValue(ttc + stamp)},
            {"L", id == 103 ? 0 : 1}});
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so it is set before. A value given
    // by the caller wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);
    try {
        SalesUiCompany company(QStringLiteral("shots"));
        addInvoice(company, 101, "00001", "2026-02-02", 1, "SARL El Nour",
                   {{1, "Carreau 30x30", 12, "1000", "19"}, {kCement, "Ciment 50 kg", 20, "750", "9"}});
        addInvoice(company, 102, "00002", "2026-02-10", 2, "EURL Atlas Bâtiment",
                   {{1, "Carreau 30x30", 40, "1000", "19"}});
        addInvoice(company, 103, "00003", "2026-03-01", 1, "SARL El Nour",
                   {{kCement, "Ciment 50 kg", 6, "750", "9"}});
        // More cement came in since the opening inventory.
        company.exec("UPDATE INVENTAIRE SET QUANTITE = 200, VALEUR = 100000 WHERE ID_ARTICLE = 3");
        // Commits the three invoices and the new stock together. 100000 / 200 keeps the cement at
        // 500 a unit.
        company.dm().TR_VORTA.commitRetaining();

        bool listDone = false;
        // Stands in for showing a dialog: it drives the screen by calls and returns its result, so
        // nothing waits for a user. It is entered again while the list's branch is still running,
        // when the list opens the entry screen. Another kind of dialog is rejected.
        company.run = [&](QDialog& d) -> int {
            if (auto* l = qobject_cast<TLISTE_VENTES*>(&d)) {
                l->resize(1400, 760);
                l->show();
                settle(*l);
                // The move is made on the dataset, not by a click in the grid, so SOanged() is
                // called by hand before the picture.
                l->list().documents().last();
                l->SOanged();
                settle(*l);
                // Taken before AJOUTERClick(), so the list holds just the stored invoices.
                l->grab().save(QDir(folder).filePath("liste_ventes.png"));
                listDone = true;
                l->AJOUTERClick();
                l->cxButton4Click();
                return l->result();
            }
            if (auto* e = qobject_cast<TEDIT_VENTE*>(&d)) {
                e->resize(1400, 820);
                e->show();
                settle(*e);
                auto* box = e->CODE_CLIENT;
                const int i = box->findData(2);
                box->setCurrentIndex(i);
                // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice,
                // so it is emitted by hand. The next two calls stand for the focus leaving the
                // customer and entering the lines.
                emit box->activated(i);
                e->CLIENTExit();
                e->cxGrid1Enter();
                // Enters one line: loads the whole pick list so that find() can reach the article,
                // picks it, then writes the quantity into the current line through the grid's
                // model. The article must be in the list, since the row found is used directly.
                auto line = [&](qint64 article, const char* qty) {
                    data::Dataset& list = company.dm().ds("PRODUIT_A_VENDRE");
                    list.fetchAll();
                    e->pickArticle("DETAIL_VENTEREF", *list.find("ID_ARTICLE", article));
                    auto* model = e->DETAIL_VENTE->columnsModel();
                    model->setData(model->index(company.dm().SORTIES().recNo(), e->lineColumn("QUANTITE")),
                                   QString::fromLatin1(qty), Qt::EditRole);
                };
                line(1, "25");
                // The answer is queued before the key press that asks for it: yes here, as another
                // line follows, and no after the last one.
                company.ui.confirmAnswers << true;
                e->DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return);
                line(kCement, "8");
                company.ui.confirmAnswers << false;
                e->DETAIL_VENTEEditKeyDown("TAUX_TVA", Qt::Key_Return);
                e->cxGrid1Exit();
                settle(*e);
                e->grab().save(QDir(folder).filePath("edit_vente.png"));
                e->annulerClick();
                return e->result();
            }
            return QDialog::Rejected;
        };
        company.runMenuCommand(QStringLiteral("Facruresdeventes1Click"));
        // Messages raised by the screens are only printed; the exit code depends on whether the
        // list was reached.
        if (!company.ui.messages.isEmpty())
            std::fprintf(stderr, "messages: %s\n", qPrintable(company.ui.messages.join(" | ")));
        return listDone ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
