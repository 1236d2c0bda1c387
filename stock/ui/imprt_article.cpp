/*
 * Asks which rows and columns of a workbook hold the article data, then imports articles and stock
 * from it. The boxes are gathered into an ImportColumns value, which importArticlesAndStock()
 * receives together with a progress callback. The import runs in the window's own thread, and the
 * callback processes pending events so that the window still reacts. m_running and m_stopAsked
 * link the two sides: the buttons and reject() read the first and set the second, and the callback
 * reports the stop to the import.
 */
#include "stock/ui/imprt_article.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/settings/dialog_folder.h"
#include "documents/document_data.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorta::stock::ui {

Timprt_article::Timprt_article(const StockScreenContext& context, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("Timprt_article"));
    setWindowTitle(QStringLiteral("Importer articles et stock"));

    // The range is set before the value because QSpinBox clamps a value to the current range,
    // which ends at 99 by default.
    auto spin = [this](int value, int maximum) {
        auto* s = new QSpinBox(this);
        s->setRange(0, maximum);
        s->setValue(value);
        return s;
    };
    // Row numbers start at 1, so the minimum of 0 given by the helper is raised for both row
    // boxes.
    pl = spin(1, 1048576);
    pl->setMinimum(1);
    dl = spin(1, 1048576);
    dl->setMinimum(1);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Lignes du :"), this));
    range->addWidget(pl);
    range->addWidget(new QLabel(QStringLiteral("Au"), this));
    range->addWidget(dl);
    range->addStretch();

    auto* grid = new QGridLayout;
    int at = 0;
    // Places two caption and box pairs per grid row, in call order. The fifth call has at = 4 and
    // lands in row 2, columns 0 and 1; the sixth has at = 5 and lands in row 2, columns 2 and 3.
    // The box is taken by reference so that the member pointer itself is set. It starts at 0,
    // which Button1Click() reads for the depot as no column given.
    auto column = [&](QSpinBox*& box, const char* caption) {
        box = spin(0, 16384);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), at / 2, (at % 2) * 2);
        grid->addWidget(box, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    column(ref_col, "Ref");
    column(fam_col, "Famille");
    column(des_col, "Designation");
    column(dep_col, "Dépôt");
    column(unite_col, "Unité");
    column(cout_col, "Coût");
    column(val_col, "Valeur");
    column(qte_col, "Qte");
    column(type_col, "Type article");
    column(prix_achat_col, "Pu Achat");
    column(prix_vente_g_col, "Prix Vente Gros");
    column(prix_vente_d_col, "Pu Detail");
    column(taux_tva_col, "Taux TVA");
    column(ref_entree_col, "Ref. Entrée");
    auto* columns = new QGroupBox(QStringLiteral("Colonnes"), this);
    columns->setLayout(grid);

    // Stock enters a named depot: the rows of a workbook that gives none take this one.
    depot = new QComboBox(this);
    {
        // The name is shown and the id kept as item data, so two depots of the same name stay
        // distinct; ordering by id as well keeps their sequence stable.
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("SELECT ID_MAG, MAGAZIN FROM MAGAZINS ORDER BY MAGAZIN, ID_MAG"));
        q.open();
        while (q.next())
            depot->addItem(q.value(1).toString(), q.value(0));
    }
    const QVariant salesDepot =
        documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT"));
    // A combo box selects its first item by itself once it is filled, so -1 is set explicitly when
    // no default depot is configured. findData() also gives -1 for an id that is not in the list.
    // Either way the user has to choose.
    depot->setCurrentIndex(salesDepot.isNull() ? -1 : depot->findData(salesDepot));
    auto* depotRow = new QHBoxLayout;
    depotRow->addWidget(new QLabel(QStringLiteral("Dépôt des lignes sans dépôt :"), this));
    depotRow->addWidget(depot, 1);

    auto* legend =
        new QLabel(QStringLiteral("1 - Prestation\n2 - Matières\n3 - Marchandises\n4 - Porduits Finis\n"
                                  "5 - Emballages\n6 - Semi Finis"),
                   this);
    auto* notice = new QLabel(
        QStringLiteral(
            "<b>Important</b><br>Le classeur doit être bien structuré. Préparez au préalable les comptes "
            "comptables et les comptes des clients et des fournisseurs. Les résultats du transfert sont "
            "sous votre responsabilité."),
        this);
    notice->setWordWrap(true);
    PRG = new QProgressBar(this);
    PRG->setValue(0);
    Button1 = new QPushButton(QStringLiteral("Importer"), this);
    Button2 = new QPushButton(QStringLiteral("Annuler"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* side = new QHBoxLayout;
    side->addWidget(columns, 1);
    side->addWidget(legend);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(side);
    layout->addLayout(depotRow);
    layout->addWidget(notice);
    layout->addWidget(PRG);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Timprt_article::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Timprt_article::Button2Click);
}

// Takes a copy of the settings, so changes made in the boxes during the import do not affect it.
ImportColumns Timprt_article::columns() const
{
    ImportColumns c;
    c.firstRow = pl->value();
    c.lastRow = dl->value();
    c.reference = ref_col->value();
    c.family = fam_col->value();
    c.designation = des_col->value();
    c.depot = dep_col->value();
    c.unit = unite_col->value();
    c.cost = cout_col->value();
    c.value = val_col->value();
    c.quantity = qte_col->value();
    c.kind = type_col->value();
    c.purchasePrice = prix_achat_col->value();
    c.wholesalePrice = prix_vente_g_col->value();
    c.retailPrice = prix_vente_d_col->value();
    c.vatRate = taux_tva_col->value();
    c.entryReference = ref_entree_col->value();
    // With nothing selected, defaultDepot keeps its initial value.
    if (depot->currentIndex() >= 0)
        c.defaultDepot = depot->currentData();
    return c;
}

void Timprt_article::Button1Click()
{
    // The callback below processes events, so this slot could be entered again while an import is
    // running.
    if (m_running)
        return;
    // A depot must come from somewhere: either a workbook column is given or one is chosen in the
    // list.
    if (dep_col->value() == 0 && depot->currentIndex() < 0) {
        m_ui.warn(QString::fromUtf8(kChooseDepot));
        depot->setFocus();
        return;
    }
    const QString path = m_ctx.askWorkbook
                             ? m_ctx.askWorkbook(this)
                             : QFileDialog::getOpenFileName(this, QString(), fileDialogFolder(),
                                                            QStringLiteral("Fichies Excel (*.xls *.xlsx)"));
    // An empty path means no file was chosen; the window stays open with its settings.
    if (path.isEmpty())
        return;
    const ImportColumns c = columns();
    // The scale is the number of the last row, not the count of rows: rows 500 to 1000 give a
    // maximum of 1000. A maximum of 0 would turn the bar into a busy indicator.
    PRG->setMaximum(std::max(c.lastRow, 1));
    PRG->setValue(0);
    m_running = true;
    m_stopAsked = false;
    Button1->setEnabled(false);
    ImportResult result;
    try {
        result = importArticlesAndStock(m_dm, path, c, [this](int row, int) {
            PRG->setValue(row);
            // The bar moves and "Annuler" is heard while the rows are written.
            QApplication::processEvents();
            // Read after the events have been processed, so a click on Annuler handled in that
            // pass stops the import at this row.
            return !m_stopAsked;
        });
    } catch (const ImportError& e) {
        m_running = false;
        m_ui.warn(QStringLiteral("Erreur: ") + e.message());
        // An import error closes the window just as a finished or interrupted import does, so
        // Button1 is not enabled again.
        accept();
        return;
    }
    m_running = false;
    if (result.cancelled)
        m_ui.inform(QStringLiteral("Import interrompu : rien n'a été écrit."));
    else
        m_ui.status(
            QStringLiteral("Import terminé : %1 article(s) créé(s), %2 ligne(s) d'inventaire, %3 ligne(s) "
                           "ignorée(s).")
                .arg(result.articlesCreated)
                .arg(result.inventoryRows)
                .arg(result.rowsSkipped));
    accept();
}

// During an import the button only raises the flag, and the import ends at its next progress call.
// Otherwise it closes the window.
void Timprt_article::Button2Click()
{
    if (m_running) {
        m_stopAsked = true;
        return;
    }
    reject();
}

// Escape and the title bar's close button also arrive here in a QDialog. Closing at once would
// take the window away while Button1Click() is still running on it.
void Timprt_article::reject()
{
    // Closing the window while rows are written stops the import; the loop then closes it.
    if (m_running) {
        m_stopAsked = true;
        return;
    }
    Screen::reject();
}

} // namespace vorta::stock::ui
