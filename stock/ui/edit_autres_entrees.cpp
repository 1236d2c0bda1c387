/*
 * Builds the entry form in code: header boxes bound to ENTET_ENTREES, a lines grid over ENTREES
 * and three buttons. User actions are passed on to the entry object, which decides whether they
 * are accepted, while the base form supplies the binding, saving, printing and focus handling.
 * Moving into the grid is the main checkpoint: pending box texts are written, the header is
 * checked, and a refusal sends the focus back to the box concerned. The grid's columns are
 * addressed by position throughout.
 */
#include "stock/ui/edit_autres_entrees.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/other_movement_common.h"
#include "stock/other_movement_schema.h"
#include "ui_common/list_pick_delegate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::GridColumn;

// The base form receives m_entry before that member is constructed, so the base constructor may
// keep the reference but must not call through it.
TEDIT_AUTRES_ENTREES::TEDIT_AUTRES_ENTREES(const StockScreenContext& context, bool inserted, QWidget* parent)
    : OtherMovementForm(context, otherEntrySchema(), m_entry, QStringLiteral("TEDIT_AUTRES_ENTREES"),
                        QStringLiteral("Edition bon d'entrée"), parent),
      m_entry(*context.dm, *context.ui, inserted)
{
    TDM& dm = *context.dm;
    data::Dataset& h = dm.ENTET_ENTREES();
    data::Dataset& s = dm.ENTREES();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Edition bon d'entrée"), this));
    auto* form = new QFormLayout;
    NUM_FACT = m_binder->lineEdit(QStringLiteral("NUM_FACT"), this);
    NUM_FACT->setObjectName(QStringLiteral("NUM_FACT"));
    DATE_FACT = m_binder->lineEdit(QStringLiteral("DATE_FACT"), this);
    DATE_FACT->setObjectName(QStringLiteral("DATE_FACT"));
    TYPE_AUTRE = new widgets::LookupBox(*m_binder, QStringLiteral("ID_TYPE_AUTRES_ENTREES"),
                                        dm.ds(QStringLiteral("TYPE_AUTRES_ENTREES")),
                                        QStringLiteral("ID_TYPE"), QStringLiteral("LIBELLE"), this);
    TYPE_AUTRE->setObjectName(QStringLiteral("TYPE_AUTRE"));
    m_binder->add(TYPE_AUTRE);
    // The picker returns false when no screen could be opened, for lack of the right or of a
    // factory. True only means that the screen was shown, not that a kind was chosen.
    TYPE_AUTRE->setPicker([this] {
        if (!rightsFor(kOtherEntryKindsScreen).ouvrir) {
            m_ui.inform(QString::fromUtf8(movement_texts::kNoRight));
            return false;
        }
        if (!m_ctx.otherEntryKindsScreen)
            return false;
        // The unique_ptr destroys the screen when the picker returns. Having this form as parent
        // does no harm, as a deleted QObject removes itself from its parent.
        const std::unique_ptr<widgets::Screen> kinds =
            m_ctx.otherEntryKindsScreen(m_ctx, rightsFor(kOtherEntryKindsScreen), this);
        showModal(*kinds);
        return true;
    });
    // Has to run before the rows below, which use DEPOT and bare_code.
    makeDepotAndBarcodeBoxes();
    form->addRow(QStringLiteral("N° Bon"), NUM_FACT);
    form->addRow(QStringLiteral("Du"), DATE_FACT);
    form->addRow(QStringLiteral("Nature entrée"), TYPE_AUTRE);
    form->addRow(QStringLiteral("Dépôt "), DEPOT);
    form->addRow(QStringLiteral("Code barre"), bare_code);
    layout->addLayout(form);

    ensureOtherMovementQueries(dm);
    data::Dataset& articles = documents::opened(dm.ds(QStringLiteral("PRODUIT_ACHAT_LOCAL")));
    DETAIL_ACHAT = new widgets::DatasetGrid(s, *context.ui, this);
    DETAIL_ACHAT->setObjectName(QStringLiteral("DETAIL_ACHAT"));
    // The order matters: the hidden columns, the read-only flags and the article delegate all use
    // positions counted from 0, with REF at 1, PALETTES at 3, CARTONS at 4 and HT at 7. A column
    // inserted in the middle means changing them all, showPallets included.
    QList<GridColumn> columns{GridColumn::plain(QStringLiteral("REF_ENTREE"), QStringLiteral("REF ENTREE")),
                              GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"),
                                                 articles, QStringLiteral("ID_ART"), QStringLiteral("REF")),
                              GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"),
                                                 articles, QStringLiteral("ID_ART"),
                                                 QStringLiteral("DESIGNATION")),
                              GridColumn::plain(QStringLiteral("PALETTES"), QStringLiteral("PALETTES")),
                              GridColumn::plain(QStringLiteral("CARTONS"), QStringLiteral("CARTONS")),
                              GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                              GridColumn::plain(QStringLiteral("P_U_DA_AV_REM"), QStringLiteral("COUT")),
                              GridColumn::plain(QStringLiteral("HT"), QStringLiteral("HT"))};
    // DESIGNATION shows the same ID_ARTICLE as REF, so the article is chosen in the REF column
    // alone, and HT is not typed.
    columns[2].editable = columns[7].editable = false;
    DETAIL_ACHAT->setColumns(columns);
    DETAIL_ACHAT->setColumnHidden(0, !m_entry.entryReference());
    // Hidden by default; a caller that needs these columns shows them after construction.
    showPallets(false);
    DETAIL_ACHAT->setAppending(true);
    auto* pick = new widgets::ListPickDelegate(articles, QStringList{"REF", "DESIGNATION"}, DETAIL_ACHAT);
    pick->setSeparator(QStringLiteral(" - "));
    // The row is a row of the article list, not of the grid, so it is turned into the article's
    // ID_ART before the entry sees it. The captured dataset belongs to the data module, which must
    // outlive the form.
    pick->onPicked = [this, &articles](int row) {
        guarded([&] {
            m_entry.pickArticle(articles.valueAt(row, articles.field(QStringLiteral("ID_ART")).index()));
        });
    };
    DETAIL_ACHAT->setItemDelegateForColumn(1, pick);
    layout->addWidget(DETAIL_ACHAT, 1);

    auto* buttons = new QHBoxLayout;
    cxButton5 = new QPushButton(QStringLiteral("Valider"), this);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    cxButton1 = new QPushButton(QStringLiteral("Imprimer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("Annuler"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton* b : {cxButton5, cxButton1, cxButton2}) {
        // In a dialog, Enter would otherwise press an auto-default button while the user is typing
        // in a box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(cxButton5, &QPushButton::clicked, this, &TEDIT_AUTRES_ENTREES::cxButton5Click);
    connect(cxButton1, &QPushButton::clicked, this, &TEDIT_AUTRES_ENTREES::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TEDIT_AUTRES_ENTREES::cancelEntry);
    addCancelControl(cxButton2);
    followChanges(h);
    followChanges(s);

    bindField(documents::EntryField::Kind, TYPE_AUTRE);
    bindField(documents::EntryField::Depot, DEPOT);
    // An accepted depot lets the user go on: only a refusal brings the focus back to it.
    watchCheck(DEPOT, [this] { return m_entry.depotExit(); });
    followLinesGrid(
        DETAIL_ACHAT,
        [this] {
            guarded([&] {
                // Writes any text still waiting in a box to the header first, since gridEnter
                // checks the header.
                m_binder->flush();
                const documents::CheckResult refused = m_entry.gridEnter();
                if (!refused.ok) {
                    sendFocus(fieldBox(refused.focus));
                    return;
                }
                // Set only once the header is accepted; after a refusal the form does not count as
                // being in the lines.
                setInLinesGrid(true);
                DETAIL_ACHAT->focusColumn(QStringLiteral("ID_ARTICLE"));
            });
        },
        [this] {
            // Cleared before the guarded call, so the flag is reset even if gridExit fails.
            setInLinesGrid(false);
            guarded([&] { m_entry.gridExit(); });
        });
    // Comes last, when the boxes have been added to the binder, so that they all show the current
    // row.
    m_binder->reload();
}

TEDIT_AUTRES_ENTREES::~TEDIT_AUTRES_ENTREES()
{
    // Done here and not left to the base: m_entry is destroyed before the base destructor runs,
    // and a focus change while the child widgets are being deleted would call handlers that use
    // it.
    stopFollowingFocus();
}

void TEDIT_AUTRES_ENTREES::showPallets(bool shown)
{
    // Positions of PALETTES and CARTONS in the column list set by the constructor, so the grid
    // must already have its columns.
    DETAIL_ACHAT->setColumnHidden(3, !shown);
    DETAIL_ACHAT->setColumnHidden(4, !shown);
}

void TEDIT_AUTRES_ENTREES::cxButton5Click()
{
    saveAndClose();
}

void TEDIT_AUTRES_ENTREES::cxButton1Click()
{
    printVoucher(MovementFamily::OtherEntry, QStringLiteral("BEINTERNE"));
}

} // namespace vorta::stock::ui
