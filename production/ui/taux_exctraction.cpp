/*
 * Shows the extraction rates as four linked grids: raw materials, production norms, the finished
 * products with their rates, and the packaging. The rows and the rules belong to the logic object;
 * the screen tells it when another row becomes current and when the focus leaves a grid, so that a
 * row being typed is dealt with before the user goes on. "Valider" saves and closes, while
 * "Annuler", Escape and the window's close button all cancel. Slots call the logic through
 * guarded, and where a later step depends on the call, a false result stops it.
 */
#include "production/ui/taux_exctraction.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "production/bill_of_materials.h"
#include "production/ui/rounding_captions.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::production::ui {

using data::Dataset;
using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

// A cell's editor is a descendant of its grid, so typing in a cell counts as being in the grid. A
// null widget, which Qt reports when the focus leaves the application, is nowhere.
bool ratesWithin(QWidget* w, QWidget* area)
{
    return w && area && (w == area || area->isAncestorOf(w));
}

QPushButton* ratesButton(const QString& text, const char* name, QWidget* parent, QBoxLayout* layout)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter typed in a grid could otherwise press
    // one of them.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// The logic is built before the body runs, as the grids bind to its datasets. The rate caption is
// only the heading of the TAUX column; the field and its handling are the same for both commands
// that open the screen.
TTAUX_EXCTRACTION::TTAUX_EXCTRACTION(const widgets::ScreenContext& context, const QString& rateCaption,
                                     QWidget* parent, std::function<int()> productionType)
    : Screen(context, Rights::all(), parent), m_logic(*context.dm, *context.ui, std::move(productionType))
{
    setObjectName(QStringLiteral("TTAUX_EXCTRACTION"));
    setWindowTitle(QString::fromUtf8(kRatesTitle));
    TDM& dm = *context.dm;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* materials = new QGroupBox(QString::fromUtf8("Matières premières"), this);
    auto* materialsLayout = new QVBoxLayout(materials);
    cxGrid1 = new DatasetGrid(m_logic.materials(), *context.ui, materials);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // Materials are only chosen here: the current one is what the other grids follow.
    cxGrid1->setReadOnly(true);
    // The units go through documents::opened because the command that shows this screen does not
    // list them among its datasets.
    cxGrid1->setColumns({GridColumn::plain(QStringLiteral("REF"), QStringLiteral("REF")),
                         GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("MATIERES")),
                         GridColumn::lookup(QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"),
                                            documents::opened(dm.ds(QStringLiteral("UNITES"))),
                                            QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"))});
    materialsLayout->addWidget(cxGrid1);
    top->addWidget(materials, 3);

    auto* norms = new QGroupBox(QStringLiteral("Normes de production"), this);
    auto* normsLayout = new QVBoxLayout(norms);
    cxGrid4 = new DatasetGrid(m_logic.norms(), *context.ui, norms);
    cxGrid4->setObjectName(QStringLiteral("cxGrid4"));
    cxGrid4->setColumns({GridColumn::plain(QStringLiteral("NORME"), QStringLiteral("NORMES"))});
    cxGrid4->setAppending(true);
    normsLayout->addWidget(cxGrid4);
    auto* normsNav = new QHBoxLayout;
    normAppend = ratesButton(QStringLiteral("+"), "normAppend", norms, normsNav);
    normDelete = ratesButton(QStringLiteral("-"), "normDelete", norms, normsNav);
    normsLayout->addLayout(normsNav);
    top->addWidget(norms, 2);
    layout->addLayout(top, 1);

    Dataset& products = dm.ds(QStringLiteral("PF"));
    auto* rates = new QGroupBox(QStringLiteral("Produits finis"), this);
    auto* ratesLayout = new QVBoxLayout(rates);
    cxGrid2 = new DatasetGrid(m_logic.rates(), *context.ui, rates);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // The first two columns look up the same field, ID_PF, once by reference and once by
    // description, so choosing in either one sets the product and changes both.
    cxGrid2->setColumns(
        {GridColumn::lookup(QStringLiteral("ID_PF"), QStringLiteral("REF"), products,
                            QStringLiteral("ID_ART"), QStringLiteral("REF")),
         GridColumn::lookup(QStringLiteral("ID_PF"), QStringLiteral("PRODUITS FINIS"), products,
                            QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
         GridColumn::plain(QStringLiteral("TAUX"), rateCaption),
         GridColumn::lookup(QStringLiteral("ARRONDI"), QStringLiteral("AR."), rateRoundingCaptions(dm),
                            QStringLiteral("CODE"), QStringLiteral("LIBELLE"))});
    cxGrid2->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Columns count from 0, so 3 is "AR."; adding a column before it means changing this number
    // and the ones in rateCellSubmitted.
    cxGrid2->setColumnWidth(3, 130); // the rounding in words
    ratesLayout->addWidget(cxGrid2);
    auto* ratesNav = new QHBoxLayout;
    rateAppend = ratesButton(QStringLiteral("+"), "rateAppend", rates, ratesNav);
    rateDelete = ratesButton(QStringLiteral("-"), "rateDelete", rates, ratesNav);
    ratesLayout->addLayout(ratesNav);
    layout->addWidget(rates, 2);

    // The articles offered as packaging, not the rows being edited, which are the logic's
    // packaging dataset. The first two columns again share one field.
    Dataset& packs = dm.ds(QStringLiteral("EMBALLAGE"));
    auto* packaging = new QGroupBox(QStringLiteral("Emballage"), this);
    auto* packagingLayout = new QVBoxLayout(packaging);
    cxGrid3 = new DatasetGrid(m_logic.packaging(), *context.ui, packaging);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    cxGrid3->setColumns({GridColumn::lookup(QStringLiteral("ID_MATIERE"), QStringLiteral("REF"), packs,
                                            QStringLiteral("ID_ART"), QStringLiteral("REF")),
                         GridColumn::lookup(QStringLiteral("ID_MATIERE"), QStringLiteral("EMBALLAGE"), packs,
                                            QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
                         GridColumn::plain(QStringLiteral("QTE"), QStringLiteral("QTE")),
                         GridColumn::lookup(QStringLiteral("ARRONDI"), QStringLiteral("Arrondi"),
                                            ratePackagingRoundingCaptions(dm), QStringLiteral("CODE"),
                                            QStringLiteral("LIBELLE"))});
    cxGrid3->setEditTriggers(QAbstractItemView::AllEditTriggers);
    cxGrid3->setColumnWidth(3, 130);
    packagingLayout->addWidget(cxGrid3);
    auto* packagingNav = new QHBoxLayout;
    packagingAppend = ratesButton(QStringLiteral("+"), "packagingAppend", packaging, packagingNav);
    packagingDelete = ratesButton(QStringLiteral("-"), "packagingDelete", packaging, packagingNav);
    packagingLayout->addLayout(packagingNav);
    layout->addWidget(packaging, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cxButton1 = ratesButton(QStringLiteral("Valider"), "cxButton1", this, bottom);
    cxButton2 = ratesButton(QStringLiteral("Annuler"), "cxButton2", this, bottom);
    layout->addLayout(bottom);

    // Needs no test for editing, unlike the two below, since the materials grid is read-only.
    connect(&m_logic.materials(), &Dataset::currentChanged, this,
            [this] { guarded([this] { m_logic.materialFocused(); }); });
    // A norm just appended is being named: leaving it for another row posts or drops it first.
    connect(&m_logic.norms(), &Dataset::currentChanged, this, [this] {
        if (!m_logic.norms().isEditing())
            guarded([this] { m_logic.normFocused(); });
    });
    // The same wait as for the norms: a rate still being typed is not treated as a newly chosen
    // one.
    connect(&m_logic.rates(), &Dataset::currentChanged, this, [this] {
        if (!m_logic.rates().isEditing())
            guarded([this] { m_logic.rateFocused(); });
    });
    // When the click takes the focus from the grid, followFocus has already run leaveNorms, so the
    // row typed before is settled when the new one is appended.
    connect(normAppend, &QPushButton::clicked, this, [this] {
        guarded([this] {
            m_logic.norms().append();
            cxGrid4->setFocus();
        });
    });
    connect(normDelete, &QPushButton::clicked, this, [this] { guarded([this] { m_logic.removeNorm(); }); });
    connect(rateAppend, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // The logic may refuse a new rate; the focus then stays where it is.
            if (m_logic.appendRate())
                cxGrid2->setFocus();
        });
    });
    connect(rateDelete, &QPushButton::clicked, this, [this] { guarded([this] { m_logic.removeRate(); }); });
    connect(packagingAppend, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (m_logic.appendPackaging())
                cxGrid3->setFocus();
        });
    });
    connect(packagingDelete, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // A row not yet stored is cancelled, a stored one is deleted, and with no current row
            // (recNo below 0) nothing happens. Deleting during an insert would not be the same: it
            // is the new row that must go.
            Dataset& p = m_logic.packaging();
            if (p.isActive() && p.state() == data::DatasetState::Insert)
                p.cancel();
            else if (p.isActive() && p.recNo() >= 0)
                p.remove();
        });
    });
    connect(cxGrid2, &DatasetGrid::editSubmitted, this, &TTAUX_EXCTRACTION::rateCellSubmitted);
    // A double click on a norm or on a rate offers a new rate row.
    for (DatasetGrid* g : {cxGrid2, cxGrid4})
        connect(g, &QAbstractItemView::doubleClicked, this, &TTAUX_EXCTRACTION::NOMENCLATUREDblClick);
    connect(cxButton1, &QPushButton::clicked, this, &TTAUX_EXCTRACTION::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TTAUX_EXCTRACTION::cxButton2Click);
    // This signal covers the whole application, so followFocus has to sort out the changes that
    // concern this screen.
    connect(qApp, &QApplication::focusChanged, this, &TTAUX_EXCTRACTION::followFocus);
    resize(1000, 660);
}

TTAUX_EXCTRACTION::~TTAUX_EXCTRACTION()
{
    // Destroying the child widgets can move the focus, and the slot would then run on a screen
    // whose own members are already gone.
    disconnect(qApp, &QApplication::focusChanged, this, &TTAUX_EXCTRACTION::followFocus);
    // Closed but still registered, so the next opening binds the captions again. A list that was
    // never made is simply not found.
    for (const char* name : {"ARRONDIS_TAUX", "ARRONDIS_TAUX_EMBALLAGES"})
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            d->close();
}

void TTAUX_EXCTRACTION::followFocus(QWidget* old, QWidget* now)
{
    // On the way to "Annuler" the row being typed is not posted: "Annuler" drops it. Nor on the way
    // to a grid's "-", which drops that row rather than the stored one before it.
    if (!now || !isAncestorOf(now) || now == cxButton2)
        return;
    // Only the way from a grid to its own "-" is exempt. Going from the rates grid to normDelete
    // still runs leaveRates, because that button does not touch the rate being typed.
    if ((now == normDelete && ratesWithin(old, cxGrid4)) ||
        (now == rateDelete && ratesWithin(old, cxGrid2)) ||
        (now == packagingDelete && ratesWithin(old, cxGrid3)))
        return;
    // Leaving means the old widget was inside and the new one is outside, so passing between a
    // cell's editor and its grid does nothing. The grids do not contain one another, so at most
    // one of the three tests holds.
    if (ratesWithin(old, cxGrid4) && !ratesWithin(now, cxGrid4))
        guarded([this] { m_logic.leaveNorms(); });
    if (ratesWithin(old, cxGrid2) && !ratesWithin(now, cxGrid2))
        guarded([this] { m_logic.leaveRates(); });
    if (ratesWithin(old, cxGrid3) && !ratesWithin(now, cxGrid3))
        guarded([this] { m_logic.leavePackaging(); });
}

// Continues the entry after a cell is submitted: the logic decides from the column's name whether
// to stay, go to the next column or offer another row.
void TTAUX_EXCTRACTION::rateCellSubmitted(const QString&)
{
    const int column = cxGrid2->currentIndex().column();
    // No current cell gives -1, and column 3, the rounding, has no step of its own; both stop
    // here.
    if (column < 0 || column > 2)
        return;
    // Column 2 goes by its field, TAUX, but columns 0 and 1 go by their headings: both stand on
    // ID_PF, so the field name could not tell them apart.
    const QString name = column == 2   ? QStringLiteral("TAUX")
                         : column == 0 ? QStringLiteral("REF")
                                       : QStringLiteral("PRODUITS FINIS");
    ExtractionRates::EnterStep step = ExtractionRates::EnterStep::Stay;
    if (!guarded([&] { step = m_logic.enterPressed(name); }))
        return;
    if (step == ExtractionRates::EnterStep::NextColumn) {
        cxGrid2->editNextColumn();
    } else if (step == ExtractionRates::EnterStep::AskAnotherRow) {
        guarded([&] { m_logic.askAnotherRow(); });
        // Back to the first column of the current row, ready to choose a product. With no current
        // row recNo is negative, and max makes that row 0 instead of an invalid index.
        cxGrid2->setCurrentIndex(cxGrid2->model()->index(std::max(0, m_logic.rates().recNo()), 0));
    }
}

void TTAUX_EXCTRACTION::NOMENCLATUREDblClick()
{
    // A rate still being typed is finished first; no second row is offered on top of it.
    if (m_logic.rates().isEditing())
        return;
    guarded([&] {
        if (m_ui.confirm(QString::fromUtf8(kAnotherBillRow)))
            m_logic.appendRate();
    });
}

void TTAUX_EXCTRACTION::cxButton1Click()
{
    // When saving fails the screen stays open with its rows, so the user can correct them and try
    // again.
    if (!guarded([this] { m_logic.save(); }))
        return;
    m_leaving = true;
    accept();
}

void TTAUX_EXCTRACTION::cxButton2Click()
{
    // The result is not looked at: the screen closes even when the cancel fails.
    guarded([this] { m_logic.cancel(); });
    m_leaving = true;
    QDialog::reject();
}

// Escape and the window's close button reach QDialog's reject, which is overridden so that they
// cancel the changes as "Annuler" does. Once m_leaving is set the work is already saved or
// cancelled, and the dialog only closes, without a second cancel.
void TTAUX_EXCTRACTION::reject()
{
    if (m_leaving) {
        QDialog::reject();
        return;
    }
    cxButton2Click();
}

} // namespace vorta::production::ui
