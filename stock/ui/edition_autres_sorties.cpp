/*
 * Builds the entry window of an exit voucher that is not a sale: header boxes, a lines grid fed
 * from a pick list, and the save, print, cancel and product list buttons. The constructor does
 * nearly all the work; it creates the widgets and ties their events to OtherExitEntry, which
 * decides whether a date, depot or quantity is accepted. Header and lines are the data module's
 * ENTET_SORTIES and SORTIES datasets. Saving, printing, the depot and barcode boxes and the focus
 * handling come from OtherMovementForm.
 */
#include "stock/ui/edition_autres_sorties.h"

#include "core/dm/tdm.h"
#include "stock/other_movement_common.h"
#include "stock/other_movement_schema.h"
#include "ui_common/list_pick_delegate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::GridColumn;

// Base classes are constructed before members, so OtherMovementForm receives m_entry before it
// exists and may keep a reference to it but not use it yet. The body runs after m_entry is
// complete and can call it freely.
TEDITION_AUTRES_SORTIES::TEDITION_AUTRES_SORTIES(const StockScreenContext& context, bool inserted,
                                                 QWidget* parent)
    : OtherMovementForm(context, otherExitSchema(), m_entry, QStringLiteral("TEDITION_AUTRES_SORTIES"),
                        QStringLiteral("Edition bons de sorties"), parent),
      m_entry(*context.dm, *context.ui, *context.clock, inserted, context.stockGuard, context.dmRef)
{
    TDM& dm = *context.dm;
    data::Dataset& h = dm.ENTET_SORTIES();
    data::Dataset& s = dm.SORTIES();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Edition bons de sorties"), this));
    auto* form = new QFormLayout;
    NUM_FACT = m_binder->lineEdit(QStringLiteral("NUM_PIECE"), this);
    NUM_FACT->setObjectName(QStringLiteral("NUM_FACT"));
    DATE_FACT = m_binder->lineEdit(QStringLiteral("DATE_PIECE"), this);
    DATE_FACT->setObjectName(QStringLiteral("DATE_FACT"));
    TYPE_AUTRE_SORTIE = new widgets::LookupBox(*m_binder, QStringLiteral("ID_AUTRES_SORTIES"),
                                               dm.ds(QStringLiteral("TYPE_AUTRES_SORTIES")),
                                               QStringLiteral("ID_TYPE"), QStringLiteral("LIBELLE"), this);
    TYPE_AUTRE_SORTIE->setObjectName(QStringLiteral("TYPE_AUTRE_SORTIE"));
    m_binder->add(TYPE_AUTRE_SORTIE);
    // Opens the list of exit kinds. Without the right to open it the user gets a message, without
    // a screen factory nothing happens, and both return false. Once the window has been shown the
    // result is true, whatever was done in it.
    TYPE_AUTRE_SORTIE->setPicker([this] {
        if (!rightsFor(kOtherExitKindsScreen).ouvrir) {
            m_ui.inform(QString::fromUtf8(movement_texts::kNoRight));
            return false;
        }
        if (!m_ctx.otherExitKindsScreen)
            return false;
        // The unique_ptr owns the screen and deletes it when the picker returns, instead of
        // leaving it to the parent until this form closes.
        const std::unique_ptr<widgets::Screen> kinds =
            m_ctx.otherExitKindsScreen(m_ctx, rightsFor(kOtherExitKindsScreen), this);
        showModal(*kinds);
        return true;
    });
    beneficiere = m_binder->lineEdit(QStringLiteral("REPRESENTANT"), this);
    beneficiere->setObjectName(QStringLiteral("beneficiere"));
    // Has to run before the rows below are added, because it creates the DEPOT and bare_code boxes
    // they place.
    makeDepotAndBarcodeBoxes();
    form->addRow(QStringLiteral("N° Facture"), NUM_FACT);
    form->addRow(QStringLiteral("Date facture"), DATE_FACT);
    form->addRow(QStringLiteral("Nature autre sortie"), TYPE_AUTRE_SORTIE);
    form->addRow(QStringLiteral("Bénéficière"), beneficiere);
    form->addRow(QStringLiteral("Dépôt "), DEPOT);
    form->addRow(QStringLiteral("Code barre"), bare_code);
    layout->addLayout(form);

    DETAIL_VENTE = new widgets::DatasetGrid(s, *context.ui, this);
    DETAIL_VENTE->setObjectName(QStringLiteral("DETAIL_VENTE"));
    // Read once while the window is built; the visible columns, the pick list columns and the pick
    // handler all follow this value.
    const bool byReference = m_entry.entryReference();
    QList<GridColumn> columns{GridColumn::plain(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF")),
                              GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("DESIGNATION")),
                              GridColumn::plain(QStringLiteral("REF_ENTREE"), QStringLiteral("REF_ENTREE")),
                              GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                              GridColumn::plain(QStringLiteral("CR_U"), QStringLiteral("CR_U")),
                              GridColumn::plain(QStringLiteral("CONSOMATION"), QStringLiteral("CONSOMATION")),
                              GridColumn::plain(QStringLiteral("UNITE"), QStringLiteral("UNITE"))};
    // The line stores the article id, and the cell shows the REF fetched for it. Each call runs a
    // query, and dm is captured by reference, so the data module must outlive the grid.
    columns[0].format = [&dm](const QVariant& id) {
        return db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT REF FROM ARTICLES WHERE ID_ART = :ID"),
                               {{QStringLiteral("ID"), id}})
            .toString();
    };
    // By position these are DESIGNATION, CONSOMATION and UNITE. The positions hold in both modes
    // because REF_ENTREE, column 2, is hidden below rather than left out.
    columns[1].editable = columns[5].editable = columns[6].editable = false;
    DETAIL_VENTE->setColumns(columns);
    DETAIL_VENTE->setColumnHidden(2, !byReference);
    DETAIL_VENTE->setAppending(true);
    auto* pick = new widgets::ListPickDelegate(
        [this]() -> data::Dataset& { return m_entry.pickList(); },
        widgets::plainColumns(byReference
                                  ? QStringList{"REF", "DESIGNATION", "STOCK", "COUT", "PRIX", "REF_ENTREE"}
                                  : QStringList{"REF", "DESIGNATION", "STOCK"}),
        DETAIL_VENTE);
    pick->setSeparator(QStringLiteral(" - "));
    // The row is only meaningful in the list that pickList() returns, so its cells are read right
    // here and handed over as values.
    pick->onPicked = [this, byReference](int row) {
        guarded([&] {
            data::Dataset& list = m_entry.pickList();
            // Looks a column up by name. A missing one yields an invalid QVariant, which reads as
            // empty text or as 0, so a list without STOCK passes a stock of 0.
            auto cell = [&](const char* column) {
                const data::Field* f = list.findField(QLatin1String(column));
                return f ? list.valueAt(row, f->index()) : QVariant();
            };
            m_entry.fillFromPick(cell("REF").toString(),
                                 byReference ? cell("REF_ENTREE").toString() : QString(),
                                 cell("STOCK").toDouble(), false);
        });
    };
    DETAIL_VENTE->setItemDelegateForColumn(0, pick);
    layout->addWidget(DETAIL_VENTE, 1);

    auto* buttons = new QHBoxLayout;
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    cxButton3 = new QPushButton(QStringLiteral("Liste des produits"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    // Without this, Enter could trigger a button of the dialog instead of moving through the grid
    // columns.
    for (QPushButton* b : {cxButton3, Valider, Imprimer, Annuler}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Valider, &QPushButton::clicked, this, &TEDITION_AUTRES_SORTIES::ValiderClick);
    connect(Imprimer, &QPushButton::clicked, this, &TEDITION_AUTRES_SORTIES::ImprimerClick);
    connect(Annuler, &QPushButton::clicked, this, &TEDITION_AUTRES_SORTIES::cancelEntry);
    connect(cxButton3, &QPushButton::clicked, this, &TEDITION_AUTRES_SORTIES::cxButton3Click);
    addCancelControl(Annuler);
    followChanges(h);
    followChanges(s);

    bindField(documents::EntryField::Number, NUM_FACT);
    bindField(documents::EntryField::Date, DATE_FACT);
    bindField(documents::EntryField::Kind, TYPE_AUTRE_SORTIE);
    bindField(documents::EntryField::Depot, DEPOT);
    // The quantity has no box of its own, so it is bound to the whole grid.
    bindField(documents::EntryField::Quantity, DETAIL_VENTE);
    watchCheck(DATE_FACT, [this] { return m_entry.dateExit(); });
    watchCheck(DEPOT, [this] { return m_entry.depotExit(); });
    // The barcode box is watched with the check of the header as a whole, not with one on its own
    // text.
    watchBox(bare_code, [this] { followCheck(m_entry.headerCheck()); });
    // The first callback runs on entering the grid: it flushes the boxes so gridEnter() sees the
    // typed header, and a refusal sends the focus to the box at fault before the form is marked as
    // being in the lines. The second runs on leaving; it clears the mark outside the guarded
    // block, so a failure in gridExit() cannot leave it set.
    followLinesGrid(
        DETAIL_VENTE,
        [this] {
            guarded([&] {
                m_binder->flush();
                const documents::CheckResult refused = m_entry.gridEnter();
                if (!refused.ok) {
                    sendFocus(fieldBox(refused.focus));
                    return;
                }
                setInLinesGrid(true);
                DETAIL_VENTE->focusColumn(QStringLiteral("ID_ARTICLE"));
            });
        },
        [this] {
            setInLinesGrid(false);
            guarded([&] { m_entry.gridExit(); });
        });
    // Only a submitted quantity is checked here; when it is refused, the cursor returns to its
    // cell.
    connect(DETAIL_VENTE, &widgets::DatasetGrid::editSubmitted, this, [this](const QString& field) {
        if (field == QLatin1String("QUANTITE"))
            guarded([&] {
                if (!m_entry.quantityExit().ok)
                    DETAIL_VENTE->focusColumn(QStringLiteral("QUANTITE"));
            });
    });
    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    // The user's answer is handed to lineDone(), which therefore knows whether another line is
    // wanted.
    keys.lastColumnEnter = [this] {
        guarded([&] {
            // The entry appends the next line itself once this one is stored.
            askNewLine({DETAIL_VENTE, [this](bool another) { return m_entry.lineDone(another); }, false,
                        QStringLiteral("ID_ARTICLE"), true, Valider});
        });
    };
    keys.appended = [this] { DETAIL_VENTE->focusColumn(QStringLiteral("ID_ARTICLE")); };
    setLineKeys(*DETAIL_VENTE, keys);
    // Comes last, when all the boxes have been added to the binder, so that one reload fills them
    // all from the header.
    m_binder->reload();
}

// m_entry is destroyed right after this body, but the child widgets live until the QWidget base
// goes. Focus changes during that time would reach callbacks that use m_entry, so the form stops
// listening first.
TEDITION_AUTRES_SORTIES::~TEDITION_AUTRES_SORTIES()
{
    stopFollowingFocus();
}

void TEDITION_AUTRES_SORTIES::ValiderClick()
{
    saveAndClose();
}

// The flush brings a date just typed into DATE_PIECE before it is read, so the product list is for
// the date on screen. Without a productsAtDate callback nothing opens.
void TEDITION_AUTRES_SORTIES::cxButton3Click()
{
    guarded([&] {
        m_binder->flush();
        if (m_ctx.productsAtDate)
            m_ctx.productsAtDate(m_ctx, m_dm.ENTET_SORTIES().field(QStringLiteral("DATE_PIECE")).asDate(),
                                 this);
    });
}

void TEDITION_AUTRES_SORTIES::ImprimerClick()
{
    printVoucher(MovementFamily::OtherExit, QStringLiteral("BSINTERNE"));
}

} // namespace vorta::stock::ui
