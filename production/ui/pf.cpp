/*
 * Lets the user point at a product and one of its norms, for a caller that reads both after the
 * window closes. Each move in the product list reopens the norms query with that product as its
 * parameter. The two datasets are registered in the data module under the picker's own names, so
 * browsing here does not move the current record of the bills screen.
 */
#include "production/ui/pf.h"

#include "core/dm/tdm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::production::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

// A dataset found under the name is returned as it is; `lines` counts only when it is first
// created.
data::Dataset& productPickerQuery(TDM& dm, const QString& name, const QStringList& lines)
{
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lines);
}

} // namespace

TPF::TPF(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent),
      m_products(productPickerQuery(dm, QStringLiteral("TPF_PF"), dm.ds(QStringLiteral("PF")).selectSql())),
      m_norms(productPickerQuery(
          dm, QStringLiteral("TPF_CAT_PROD"),
          {QStringLiteral("select * from CAT_PROD"), QStringLiteral("WHERE ID_FAM_PROD = :ID_FAM_PROD")}))
{
    setObjectName(QStringLiteral("TPF"));
    setWindowTitle(QStringLiteral("Produits finis"));
    // The product list as the bills screen shows it (by article or by family).
    m_products.close();
    // A reused dataset still holds the SQL of an earlier opening, so the current text of PF is
    // copied each time, between close and open.
    m_products.setSelectSql(dm.ds(QStringLiteral("PF")).selectSql());
    m_products.open();

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Liste des produits finis"), this));
    cxGrid1 = new DatasetGrid(m_products, ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns({GridColumn::plain(QStringLiteral("REF"), QStringLiteral("REF")),
                         GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("PRODUITS")),
                         GridColumn::plain(QStringLiteral("UNITE"), QStringLiteral("UNITE"))});
    left->addWidget(cxGrid1, 1);
    lists->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Normes de production"), this));
    cxGrid4 = new DatasetGrid(m_norms, ui, this);
    cxGrid4->setObjectName(QStringLiteral("cxGrid4"));
    cxGrid4->setReadOnly(true);
    cxGrid4->setColumns({GridColumn::plain(QStringLiteral("LIBELLE"), QStringLiteral("NORMES"))});
    right->addWidget(cxGrid4, 1);
    lists->addLayout(right, 2);
    layout->addLayout(lists, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    bottom->addWidget(cxButton1);
    layout->addLayout(bottom);

    connect(&m_products, &data::Dataset::currentChanged, this, &TPF::cxGrid1DBTableView1FocusedRecordChanged);
    connect(cxButton1, &QPushButton::clicked, this, &TPF::cxButton1Click);
    // The products were opened before the signal was connected, so the first norms are loaded by
    // hand.
    cxGrid1DBTableView1FocusedRecordChanged();
    resize(760, 460);
}

TPF::~TPF()
{
    // Only closed, not deleted: the data module keeps both for the next picker.
    m_norms.close();
    m_products.close();
}

QVariant TPF::chosenProduct() const
{
    return m_products.isActive() && m_products.recNo() >= 0
               ? m_products.field(QStringLiteral("ID_ART")).value()
               : QVariant();
}

QVariant TPF::chosenNorm() const
{
    if (!m_norms.isActive() || m_norms.recNo() < 0)
        return 0;
    return m_norms.field(QStringLiteral("ID_CAT_PROD")).value();
}

void TPF::cxGrid1DBTableView1FocusedRecordChanged()
{
    guarded([this] {
        m_norms.close();
        // The parameter must be set before the query opens. With no product it is null, and an SQL
        // comparison with null matches no row, so the norms list is empty and `chosenNorm()` gives
        // 0.
        m_norms.setParam(QStringLiteral("ID_FAM_PROD"), chosenProduct());
        m_norms.open();
    });
}

void TPF::cxButton1Click()
{
    accept();
}

} // namespace vorta::production::ui
