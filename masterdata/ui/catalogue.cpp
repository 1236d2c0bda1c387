/*
 * Shows customers on the left and the price rows of the current one on the right, as a master and
 * detail pair. Moving in CLIENTS fires currentChanged, which settles the price being edited and
 * reopens CATALOGUE for the new customer. The small buttons act on CATALOGUE directly, while
 * "Fermer" settles the pending price and commits through m_saves. Both datasets belong to the data
 * module and are shared with other screens, so the destructor removes the filter and releases
 * m_saves.
 */
#include "masterdata/ui/catalogue.h"

#include "core/dm/tdm.h"
#include "masterdata/catalogue.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/liste_clients.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DatasetGrid;
using widgets::FilterRow;
using widgets::GridColumn;
using widgets::Screen;

TCATALOGUE::TCATALOGUE(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_saves(dm, dm.ds("CATALOGUE"))
{
    setWindowTitle(QStringLiteral("Catalogue des prix"));
    data::Dataset& clients = dm.CLIENTS();
    data::Dataset& catalogue = dm.ds("CATALOGUE");
    data::Dataset& articles = dm.ARTICLES();
    auto* layout = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    filterRow = new FilterRow(clients, 3, {"CODE", "DENOMINATION"}, ui, this);
    left->addWidget(filterRow);
    cxGrid1 = new DatasetGrid(clients, ui, this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns(
        {GridColumn::plain("CODE", "CODE"), GridColumn::plain("DENOMINATION", "DENOMINATION")});
    left->addWidget(cxGrid1, 1);
    grids->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* nav = new QHBoxLayout;
    auto button = [&](const char* text, QPushButton*& b) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setAutoDefault(false);
        nav->addWidget(b);
    };
    button("+", navAppend);
    button("-", navDelete);
    button("✓", navPost);
    button("✗", navCancel);
    nav->addStretch(1);
    right->addLayout(nav);
    cxGrid2 = new DatasetGrid(catalogue, ui, this);
    cxGrid2->setObjectName("cxGrid2");
    // REF and DESIGNATION are two views of the same ID_ART, so they describe one article; only the
    // key and PRIX belong to the price row.
    cxGrid2->setColumns({GridColumn::lookup("ID_ART", "REF", articles, "ID_ART", "REF"),
                         GridColumn::lookup("ID_ART", "DESIGNATION", articles, "ID_ART", "DESIGNATION"),
                         GridColumn::plain("PRIX", "PRIX")});
    cxGrid2->setAppending(true);
    right->addWidget(cxGrid2, 1);
    grids->addLayout(right, 2);
    layout->addLayout(grids, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cxButton2 = new QPushButton(QStringLiteral("Imprimer"), this);
    cxButton2->setObjectName("cxButton2");
    cxButton2->setAutoDefault(false);
    bottom->addWidget(cxButton2);
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName("cxButton1");
    cxButton1->setAutoDefault(false);
    bottom->addWidget(cxButton1);
    layout->addLayout(bottom);

    popup = new QMenu(this);
    popup->addAction(QStringLiteral("Importer"), this, &TCATALOGUE::Importer1Click);
    // Qt gives the menu position of a scroll area in viewport coordinates, so it is mapped from
    // the viewport; mapping from the grid would shift the menu by the headers.
    cxGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(cxGrid2->viewport()->mapToGlobal(at)); });
    connect(&clients, &data::Dataset::currentChanged, this,
            &TCATALOGUE::cxGrid1DBTableView1FocusedRecordChanged);
    connect(navAppend, &QPushButton::clicked, this,
            [this, &catalogue] { guarded([&] { catalogue.append(); }); });
    connect(navDelete, &QPushButton::clicked, this, [this, &catalogue] {
        // The state is tested before asking, so no confirmation appears for a closed or empty
        // catalogue.
        if (catalogue.isActive() && !catalogue.isEmpty() && m_ui.confirm(QString::fromUtf8(kConfirmDeletion)))
            guarded([&] { catalogue.remove(); });
    });
    connect(navPost, &QPushButton::clicked, this, [this, &catalogue] { guarded([&] { catalogue.post(); }); });
    connect(navCancel, &QPushButton::clicked, this, [&catalogue] { catalogue.cancel(); });
    connect(cxButton1, &QPushButton::clicked, this, &TCATALOGUE::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TCATALOGUE::cxButton2Click);
    resize(900, 520);
}

TCATALOGUE::~TCATALOGUE()
{
    // The filter works on the shared CLIENTS, so it is lifted before this screen goes. The release
    // comes last because the commit above it still needs the transaction held by m_saves.
    filterRow->clear();
    if (m_saves.keptApart()) {
        // What was posted is kept, as the session kept it.
        guarded([this] {
            data::Dataset& catalogue = m_dm.ds("CATALOGUE");
            if (catalogue.isActive())
                catalogue.checkBrowseMode();
            m_saves.commit();
        });
    }
    m_saves.release();
}

void TCATALOGUE::cxGrid1DBTableView1FocusedRecordChanged()
{
    data::Dataset& clients = m_dm.CLIENTS();
    // C is the kind of third party CLIENTS was opened for. Prices follow the current row only when
    // it is 1; for another kind, or a closed list, the catalogue stays as it is.
    if (clients.param("C").toInt() != 1 || !clients.isActive())
        return;
    guarded([&] {
        data::Dataset& catalogue = m_dm.ds("CATALOGUE");
        // The pending price is settled before the dataset closes under it. If that throws, the
        // steps below are skipped and the previous customer's prices stay open.
        catalogue.checkBrowseMode();
        catalogue.close();
        // With no current customer (recNo below 0) the parameter is null instead of a key left
        // from the previous one.
        catalogue.setParam("ID_TIER", clients.recNo() >= 0 ? clients.field("ID_CLIENT").value() : QVariant());
        catalogue.open();
    });
}

void TCATALOGUE::Importer1Click()
{
    guarded([this] {
        // The pick list is passed as a callback, so importCatalogue decides when the user is asked
        // for the customer to copy from.
        importCatalogue(m_dm, m_ui, [this] {
            Tliste_clients pick(m_dm, m_ui, m_rights, this);
            showModal(pick);
        });
    });
}

void TCATALOGUE::cxButton1Click()
{
    // The window closes only if both steps succeed; a refused price or commit leaves it open with
    // the row.
    if (guarded([this] {
            m_dm.ds("CATALOGUE").checkBrowseMode();
            m_saves.commit();
        }))
        accept();
}

void TCATALOGUE::cxButton2Click()
{
    data::Dataset& catalogue = m_dm.ds("CATALOGUE");
    // The printer hook is tested before it is called, so without one the button does nothing.
    if (!catalogue.isActive() || catalogue.isEmpty() || !layoutPrinter())
        return;
    guarded([this] { layoutPrinter()(QStringLiteral("CATALOGUE")); });
}

} // namespace vorta::masterdata::ui
