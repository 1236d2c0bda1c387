/*
 * Builds the statement dialog and keeps its grid and totals in step with the rows the load
 * callback returns. A finished date edit or a new depot calls reload, which passes the period and
 * depot to load and the result to showRows. The rows stay in m_rows, from where the print, the
 * workbook and the check take them through rows(). The callbacks are assigned after construction;
 * each is tested before its call, so an unset one does nothing.
 */
#include "tax/ui/etat_104.h"

#include "core/money/format.h"
#include "ui_common/enter_moves_focus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::tax::ui {

// Lays out the controls and connects them but reads no data: load is not set yet, so the owner
// calls reload once it is.
TETAT_104::TETAT_104(Etat104Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(QStringLiteral("Etat 104"));
    resize(1045, 607);
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(QStringLiteral("Liste  des ventes gros"), this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    auto* top = new QHBoxLayout;
    DU = new QDateEdit(this);
    AU = new QDateEdit(this);
    for (QDateEdit* d : {DU, AU}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    Label_depot = new QLabel(QStringLiteral("Dépôt "), this);
    depot = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("Du"), this));
    top->addWidget(DU);
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(AU);
    top->addWidget(Label_depot);
    top->addWidget(depot, 1);
    top->addStretch();
    layout->addLayout(top);
    // The depot controls are hidden, not left out, so depotId and setBusy can use them for every
    // kind.
    const bool perDepot = kind == Etat104Kind::Depot;
    Label_depot->setVisible(perDepot);
    depot->setVisible(perDepot);

    VENTES = new QTableWidget(0, 0, this);
    VENTES->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VENTES->setSelectionBehavior(QAbstractItemView::SelectRows);
    VENTES->verticalHeader()->hide();
    // showRows fills its cells in this same order, so a column changed here must change there too.
    // HT and TVA must stay last, as the right alignment goes by position.
    const QStringList captions =
        kind == Etat104Kind::Private
            ? QStringList{"CLIENTS", "ADRESSES", "R.C", "I.F.", "AI", "HT", "TVA"}
            : QStringList{QStringLiteral("N°"), "CLIENTS", "ADRESSES", "I.F.", "AI", "R.C.", "HT", "TVA"};
    VENTES->setColumnCount(int(captions.size()));
    VENTES->setHorizontalHeaderLabels(captions);
    // Column 1 holds the addresses in the private statement and the customers in the others.
    VENTES->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(VENTES, 1);
    footer = new QLabel(this);
    footer->setAlignment(Qt::AlignRight);
    layout->addWidget(footer);

    auto* buttons = new QHBoxLayout;
    verifierbtn = new QPushButton(QStringLiteral("Vérifier NIF DGI"), this);
    imprimerbtn = new QPushButton(QStringLiteral("Imprimer"), this);
    fermerbtn = new QPushButton(QStringLiteral("Fermer"), this);
    auto* menu = new QMenu(imprimerbtn);
    // The callback is looked up at the click, not now, so it may be assigned later.
    menu->addAction(QStringLiteral("Imprimer"), this, [this] {
        if (onPrint)
            onPrint();
    });
    menu->addAction(QStringLiteral("Vers Excel"), this, [this] {
        if (onExcel)
            onExcel();
    });
    // With a menu set, a click on the button opens the menu; that is why it has no clicked handler
    // of its own.
    imprimerbtn->setMenu(menu);
    buttons->addWidget(verifierbtn);
    buttons->addStretch();
    buttons->addWidget(imprimerbtn);
    buttons->addWidget(fermerbtn);
    layout->addLayout(buttons);

    connect(fermerbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(verifierbtn, &QPushButton::clicked, this, [this] {
        if (onVerify)
            onVerify();
    });
    // Leaving a date, or choosing a depot, reads the statement again.
    connect(DU, &QDateEdit::editingFinished, this, &TETAT_104::reload);
    connect(AU, &QDateEdit::editingFinished, this, &TETAT_104::reload);
    // This signal also comes when the first item is added to an empty list, so code that fills the
    // depots has to block it.
    connect(depot, &QComboBox::currentIndexChanged, this, &TETAT_104::reload);
    // Enter in "Du" moves to "Au", in "Au" to the grid.
    setTabOrder(DU, AU);
    setTabOrder(AU, VENTES);
    widgets::EnterMovesFocus::install(this);
}

qint64 TETAT_104::depotId() const
{
    // With no depot in the list the data is an invalid variant, which converts to 0.
    return depot->currentData().toLongLong();
}

void TETAT_104::reload()
{
    // Without a load callback the grid keeps what it shows.
    if (load)
        showRows(load(DU->date(), AU->date(), depotId()));
}

void TETAT_104::setBusy(bool busy)
{
    // The dates and the depot are included because a reload during the check would replace m_rows
    // while the check works on them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{VENTES, verifierbtn, fermerbtn, imprimerbtn, DU, AU, depot})
        w->setEnabled(!busy);
}

void TETAT_104::showRows(std::vector<Etat104Row> rows)
{
    // The parameter is empty-handed after the move; everything below reads m_rows.
    m_rows = std::move(rows);
    // Drops surplus rows of a longer earlier list; an empty result clears the grid and the footer
    // counts 0 customers.
    VENTES->setRowCount(int(m_rows.size()));
    Money ht, tva;
    const QString amounts = QStringLiteral("#,0.00");
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Etat104Row& r = m_rows[size_t(i)];
        // Under "R.C" the private statement shows a date, the others the register text. An invalid
        // date gives an empty cell.
        const QStringList cells = m_kind == Etat104Kind::Private
                                      ? QStringList{r.denomination,
                                                    r.address,
                                                    r.rcDate.toString(QStringLiteral("dd/MM/yyyy")),
                                                    r.nif,
                                                    r.ai,
                                                    formatNumber(r.ht, amounts),
                                                    formatNumber(r.tva, amounts)}
                                      : QStringList{QString::number(r.number),
                                                    r.denomination,
                                                    r.address,
                                                    r.nif,
                                                    r.ai,
                                                    r.rc,
                                                    formatNumber(r.ht, amounts),
                                                    formatNumber(r.tva, amounts)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The last two cells are the amounts: indexes 5 and 6 of seven, or 6 and 7 of eight.
            if (c >= cells.size() - 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            VENTES->setItem(i, c, item);
        }
        // Adds the amounts themselves, not the formatted texts, so display rounding does not enter
        // the totals.
        ht += r.ht;
        tva += r.tva;
    }
    footer->setText(QStringLiteral("Clients : %1      HT : %2      TVA : %3")
                        .arg(m_rows.size())
                        .arg(formatNumber(ht, amounts), formatNumber(tva, amounts)));
}

} // namespace vorta::tax::ui
