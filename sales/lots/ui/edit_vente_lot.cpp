/*
 * Builds the lot sale entry on top of the sales entry screen: two hidden title labels, lot
 * captions, a print menu and a lock on two flags. The constructor does all the set-up, and
 * afterwards control comes in through signals and the line cells' key hook. Flag clicks, the key
 * hook and the price and stock figures work on the data module's current header and line records.
 * Printing goes through one printer object, which exists only when the context supplies reports.
 */
#include "sales/lots/ui/edit_vente_lot.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "core/stock/stock_procedures.h"
#include "sales/printing/lot_print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales/ui/liste_ventes.h"
#include "ui_common/enter_moves_focus.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <stdexcept>

namespace vorta::sales::lots::ui {

TEDIT_VENTE_LOT::TEDIT_VENTE_LOT(const sales::ui::SalesScreenContext& context, const EntryRequest& request,
                                 QWidget* parent)
    : TEDIT_VENTE(context, request, parent), m_lotContext(context)
{
    // Refused here, though the base constructor has already run with the same request.
    if (!request.lotList)
        throw std::invalid_argument("TEDIT_VENTE_LOT without its lot list");
    setObjectName(QStringLiteral("EDIT_VENTE_LOT"));
    COUT = new QLabel(this);
    COUT->setObjectName(QStringLiteral("COUT"));
    STOCK = new QLabel(this);
    STOCK->setObjectName(QStringLiteral("STOCK"));
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // Both labels start hidden; only lineCellKey shows them.
    for (QLabel* l : {COUT, STOCK}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->hide();
        bar->addWidget(l);
    }
    // When Label1 is not directly in this layout, indexOf gives -1 and the bar goes in at position
    // 0, the top.
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        main->insertLayout(main->indexOf(Label1) + 1, bar);
    lotCaptions();
    buildPrintMenu();
    // A lot line is priced when it is picked (a cession at its lot's cost): the document's kind of
    // sale cannot change under lines already priced.
    for (const auto& [flag, column] : {std::pair{cession, "CESSION"}, std::pair{fp, "F_POSE"}})
        connect(flag, &QCheckBox::clicked, this,
                [this, flag, column](bool on) { restoreUnderLines(*flag, QLatin1String(column), on); });
}

// Runs on clicked, which Qt emits for a user's click and not for setChecked, so reloading the box
// cannot call it again.
void TEDIT_VENTE_LOT::restoreUnderLines(widgets::DbCheckBox& flag, const QString& column, bool on)
{
    data::Dataset& lines = dm().SORTIES();
    // A closed dataset counts as having no lines. All rows are fetched before counting, so the
    // count does not depend on how many were read so far.
    if (!lines.isActive() || (lines.fetchAll(), lines.recordCount()) == 0)
        return;
    m_ui.inform(QString::fromUtf8(kLinesNotEmpty));
    // The click has already flipped the box, so the opposite of its new state is written: ticking
    // it (on is true) puts 0 back in the column.
    guarded([&] {
        data::Dataset& h = dm().ENTET_SORTIES();
        h.field(column).setValue(on ? 0 : 1);
    });
    flag.load(true);
}

// The lot entry's own captions over the controls it shares with the sales entry.
void TEDIT_VENTE_LOT::lotCaptions()
{
    // Labels are looked up by object name, and one that is not found is skipped without an error.
    for (const auto& [label, caption] :
         {std::pair{"LabelREGLEMENT", "M.Regl."}, std::pair{"LabelNUM_BC", "Bon de Commande"},
          std::pair{"Label14", "Nom du Chauffeur"}, std::pair{"Label15", "Matricule Camion"},
          std::pair{"LabelOBS", "Obs."}})
        if (auto* l = findChild<QLabel*>(QLatin1String(label)))
            l->setText(QString::fromUtf8(caption));
    Gros->setText(QStringLiteral("Réfaction"));
    cession->setText(QStringLiteral("Facture deCession"));
}

// Defined here because the header only forward-declares SalesPrinter, and unique_ptr needs the
// complete type to delete it.
TEDIT_VENTE_LOT::~TEDIT_VENTE_LOT() = default;

void TEDIT_VENTE_LOT::buildPrintMenu()
{
    IMPRIMER = widgets::namedButton("IMPRIMER", QStringLiteral("Imprimer"), this);
    // Beside "Valider", in the buttons' row.
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        for (int i = 0; i < main->count(); ++i)
            if (auto* row = qobject_cast<QBoxLayout*>(main->itemAt(i)->layout());
                row && row->indexOf(valider) >= 0) {
                // Inserting at the index of valider puts the button just before it.
                row->insertWidget(row->indexOf(valider), IMPRIMER);
                break;
            }
    printPopup = new QMenu(this);
    const std::optional<PrintMenu> menu = lotEntryPrintMenu(kind());
    // Without reports there is no printer; the menu is still filled, but its commands stay
    // disabled.
    if (m_lotContext.reports) {
        m_printer =
            std::make_unique<SalesPrinter>(dm(), *m_lotContext.reports, m_lotContext.archiveFolder, m_ui);
        m_printer->setPrinterOutput(report::printOnDefaultPrinter);
        m_printer->setClock(m_lotContext.clock);
        m_printer->setLotColumns(true);
    }
    // A std::function because it calls itself for submenus. Capturing by reference is enough, as
    // it runs only during this method.
    const std::function<void(QMenu*, const QList<PrintMenuEntry>&, const QStringList&)> fill =
        [&](QMenu* into, const QList<PrintMenuEntry>& entries, const QStringList& path) {
            for (const PrintMenuEntry& e : entries) {
                if (e.kind == PrintMenuEntry::Separator) {
                    into->addSeparator();
                    continue;
                }
                // The path of captions becomes the action's object name, such as "Model 01/Le bon
                // de livraison 01". printAction joins its path the same way, so the separator must
                // match in both.
                const QStringList at = path + QStringList{e.caption};
                if (e.kind == PrintMenuEntry::Submenu) {
                    fill(into->addMenu(e.caption), e.entries, at);
                    continue;
                }
                QAction* a = into->addAction(e.caption);
                a->setObjectName(at.join(QChar('/')));
                if (e.kind != PrintMenuEntry::Command)
                    continue; // "Feuille d'imputation" is shown and does nothing
                // A disabled action is not triggered, which is why the handler below can use
                // m_printer without a null check.
                a->setEnabled(m_printer && m_lotContext.reports &&
                              sales::isEnabled(e, *m_lotContext.reports));
                // The command is captured by value, since the entry it comes from is gone when the
                // user clicks.
                connect(a, &QAction::triggered, this, [this, command = e.command] {
                    guarded([&] {
                        if (auto doc = m_printer->previewCurrent(command))
                            sales::ui::showSalesDocument(m_lotContext, *this, *doc,
                                                         m_printer->currentPdfName(command));
                    });
                });
            }
        };
    if (menu)
        fill(printPopup, menu->entries, {});
    // A kind without a print menu leaves the popup empty, so the button is disabled.
    IMPRIMER->setEnabled(menu.has_value());
    connect(IMPRIMER, &QPushButton::clicked, this,
            [this] { printPopup->popup(IMPRIMER->mapToGlobal(QPoint(0, IMPRIMER->height()))); });
}

QAction* TEDIT_VENTE_LOT::printAction(const QStringList& path) const
{
    // findChild searches submenus too, since each is a child of its parent menu.
    return printPopup->findChild<QAction*>(path.join(QChar('/')));
}

bool TEDIT_VENTE_LOT::lineCellKey(const QString& field, int key)
{
    Q_UNUSED(field);
    COUT->hide();
    STOCK->hide();
    if (key != Qt::Key_F1 && key != Qt::Key_F2)
        return false;
    TDM& dm = this->dm();
    data::Dataset& s = dm.SORTIES();
    // F1 and F2 return true even when there is nothing to show, here and for an article not
    // managed in stock.
    if (!s.isActive() || s.recNo() < 0 || s.field(QStringLiteral("ID_ARTICLE")).isNull())
        return true;
    const QVariant article = s.field(QStringLiteral("ID_ARTICLE")).value();
    const bool managed =
        db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT GESTION_STOCK FROM ARTICLES WHERE ID_ART = :ID"),
                        {{QStringLiteral("ID"), article}})
            .toInt() == 1;
    if (!managed)
        return true;
    if (key == Qt::Key_F1) {
        COUT->setText(
            vorta::formatNumber(s.field(QStringLiteral("CR_U")).asMoney(), QStringLiteral("#,0.00")));
        COUT->show();
    } else {
        data::Dataset& h = dm.ENTET_SORTIES();
        // No lot is passed, so this figure can exceed the lot stock the line is tested against.
        const double stock = stock::stockAt(dm.TR_VORTA, int(article.toLongLong()),
                                            int(h.field(QStringLiteral("ID_MAGAZIN")).asInt()),
                                            h.field(QStringLiteral("DATE_PIECE")).asDate());
        // Up to 15 significant digits without trailing zeros: 4 shows as "4", and 0.1 + 0.2 as
        // "0.3".
        STOCK->setText(QString::number(stock, 'g', 15));
        STOCK->show();
    }
    return true;
}

} // namespace vorta::sales::lots::ui
