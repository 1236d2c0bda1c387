/*
 * Shows a list of articles in which quantities and prices are typed, or whole batches selected,
 * and adds them to the caller's document. ProductMultiPick holds the rows and computes the values;
 * the table model here keeps no data, it reads those rows and writes typed values back to them. A
 * change in the model or in the batch selection recomputes the footers. The caller fills the rows
 * through pick() and then calls refill(), since the model does not notice a change made behind its
 * back. The dialog is accepted only once the addition is complete.
 */
#include "sales/ui/liste_produits.h"

#include "core/dataset/dataset.h"
#include "core/money/format.h"
#include "ui_common/dataset_grid.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta::sales::ui {

namespace {

struct PlainColumn
{
    const char* field;
    const char* caption;
};
// The order here is the column order of the grid. data() right-aligns from index 3 (STOCK) on, so
// a column inserted before it moves that limit; other code finds its columns by name through
// plainColumn().
const PlainColumn kPlainColumns[] = {
    {"REF", "REF"},
    {"DESIGNATION", "DESIGNATION"},
    {"COUT", "COUT"},
    {"STOCK", "EN STOCK"},
    {"QTE", "QTE"},
    {"PRIX_HT", "PRIX_HT"},
    {"VALEUR_HT", "VALEUR_HT"},
    {"PRIX_TTC", "PRIX TTC"},
    {"VALEUR_TTC", "VALEUR TTC"},
};
constexpr int kPlainColumnCount = int(sizeof(kPlainColumns) / sizeof(kPlainColumns[0]));

QString amount(Money m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

// Tells three cases apart: empty text is valid and gives no number, readable text gives its
// number, and anything else sets *ok to false, in which case the result must not be used.
std::optional<double> typedNumber(const QVariant& v, bool* ok)
{
    const QString text = v.toString().trimmed();
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    // Accepts the comma as decimal sign and spaces between thousands: "1 234,5" becomes "1234.5"
    // and gives 1234.5. With both signs, "1.234,5" becomes "1.234.5" and is refused.
    const double d = QString(text).replace(QChar(','), QChar('.')).remove(QChar(' ')).toDouble(ok);
    return d;
}

} // namespace

// The in-memory list as the plain grid shows it: only the quantity and the price are typed.
class ProductPickModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the pick, not a copy, so the rows shown are those that will be added.
    ProductPickModel(ProductMultiPick& pick, QObject* parent) : QAbstractTableModel(parent), m_pick(pick) {}

    // Announces a full reset without touching any data: the rows were already changed in the pick,
    // and the views must drop their indexes and read everything again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children, hence 0.
        return parent.isValid() ? 0 : int(m_pick.rows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : kPlainColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kPlainColumnCount)
            return QString::fromUtf8(kPlainColumns[section].caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        const QString field = QLatin1String(kPlainColumns[index.column()].field);
        if (field == QLatin1String("QTE") || field == QLatin1String("PRIX_HT"))
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The view works on the filter proxy, which translates its indexes before calling here, so
        // index.row() is the position in the pick's own list whatever the filter hides.
        const ProductPickRow& r = m_pick.rows()[size_t(index.row())];
        const QString field = QLatin1String(kPlainColumns[index.column()].field);
        if (role == Qt::TextAlignmentRole && index.column() >= 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (field == QLatin1String("REF"))
            return r.reference;
        if (field == QLatin1String("DESIGNATION"))
            return r.designation;
        if (field == QLatin1String("STOCK"))
            return formatNumber(r.stock, QStringLiteral("#,0.##"));
        // A row without a quantity shows an empty cell, not 0, matching the empty text that
        // typedNumber() accepts.
        if (field == QLatin1String("QTE"))
            return r.quantity ? QVariant(formatNumber(*r.quantity, QStringLiteral("0.##"))) : QVariant();
        if (field == QLatin1String("PRIX_HT"))
            return amount(r.unitPrice);
        if (field == QLatin1String("VALEUR_HT"))
            return amount(r.value);
        if (field == QLatin1String("PRIX_TTC"))
            return amount(r.unitPriceWithTax);
        if (field == QLatin1String("VALEUR_TTC"))
            return amount(r.valueWithTax);
        // COUT ends here with no value; the screen hides that column.
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        const QString field = QLatin1String(kPlainColumns[index.column()].field);
        bool ok = false;
        const std::optional<double> number = typedNumber(value, &ok);
        // Unreadable text leaves the row as it was, and the view is told that the edit failed.
        if (!ok)
            return false;
        bool accepted = true;
        // An emptied quantity is passed on as "none", and the pick may refuse a quantity. An
        // emptied price becomes 0.
        if (field == QLatin1String("QTE"))
            accepted = m_pick.setQuantity(index.row(), number);
        else if (field == QLatin1String("PRIX_HT"))
            m_pick.setUnitPrice(index.row(), Money::fromDouble(number.value_or(0)));
        else
            return false;
        // The whole row is announced, not just the typed cell, because the values beside it depend
        // on quantity and price. It is sent for a refused quantity too, so the cell shows what the
        // pick really holds. The footers follow this signal.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kPlainColumnCount - 1));
        return accepted;
    }

private:
    ProductMultiPick& m_pick;
};

// Returns -1 for an unknown field. The index is that of the model, which the proxy keeps for its
// columns.
int TLISTE_PRODUITS::plainColumn(const QString& field)
{
    for (int c = 0; c < kPlainColumnCount; ++c)
        if (field == QLatin1String(kPlainColumns[c].field))
            return c;
    return -1;
}

// The pick is made before the body runs because the model and the first refreshFooters() read it.
// `batches` must outlive the screen, whose second grid shows it directly.
TLISTE_PRODUITS::TLISTE_PRODUITS(TDM& dm, UserInteraction& ui, int tag, data::Dataset* batches,
                                 QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent), m_pick(std::make_unique<ProductMultiPick>(dm, ui, tag, batches))
{
    setObjectName(QStringLiteral("LISTE_PRODUITS"));
    setTag(tag);
    setWindowTitle(QStringLiteral("Liste des produits"));
    resize(1000, 560);
    auto* main = new QVBoxLayout(this);

    cxGrid1Filter = new QLineEdit(this);
    cxGrid1Filter->setObjectName(QStringLiteral("cxGrid1Filter"));
    cxGrid1Filter->setPlaceholderText(QStringLiteral("Filtrer (référence ou désignation)"));
    main->addWidget(cxGrid1Filter);
    m_model = new ProductPickModel(*m_pick, this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // -1 makes the proxy search every column, so a typed number also matches prices and
    // quantities.
    m_filter->setFilterKeyColumn(-1);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_filter);
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->setColumnHidden(plainColumn(QStringLiteral("COUT")), true);
    // The purchase list is every article at its last purchase price: it carries no stock figure.
    cxGrid1->setColumnHidden(plainColumn(QStringLiteral("STOCK")), tag == ProductMultiPick::PurchaseLines);
    cxGrid1->horizontalHeader()->resizeSection(plainColumn(QStringLiteral("DESIGNATION")), 300);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    main->addWidget(cxGrid1, 1);
    cxGrid1Footer = new QLabel(this);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    main->addWidget(cxGrid1Footer);
    connect(cxGrid1Filter, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TLISTE_PRODUITS::refreshFooters);

    if (batches) {
        cxGrid2 = new widgets::DatasetGrid(*batches, ui, this);
        cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
        QList<widgets::GridColumn> columns{widgets::GridColumn::plain("REF", "REF"),
                                           widgets::GridColumn::plain("REF_ENTREE", "REF_ENTREE"),
                                           widgets::GridColumn::plain("DESIGNATION", "DESIGNATION"),
                                           widgets::GridColumn::plain("COUT", "COUT"),
                                           widgets::GridColumn::plain("STOCK", "EN STOCK"),
                                           widgets::GridColumn::plain("PRIX", "PRIX"),
                                           widgets::GridColumn::plain("TOTAL", "TOTAL")};
        // The batch grid is for selecting only: a batch is taken whole, so nothing in it is typed.
        for (widgets::GridColumn& c : columns)
            c.editable = false;
        cxGrid2->setColumns(columns);
        cxGrid2->setReadOnly(true);
        cxGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
        cxGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Column 2 is DESIGNATION in the list above; the number must follow if the order changes.
        cxGrid2->horizontalHeader()->resizeSection(2, 300);
        main->addWidget(cxGrid2, 1);
        cxGrid2Footer = new QLabel(this);
        cxGrid2Footer->setObjectName(QStringLiteral("cxGrid2Footer"));
        main->addWidget(cxGrid2Footer);
        connect(cxGrid2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TLISTE_PRODUITS::refreshFooters);
    }
    // The grid of the mode shows; the other stays hidden.
    const bool byBatch =
        m_pick->byBatch() && (tag == ProductMultiPick::SaleLines || tag == ProductMultiPick::TransferLines ||
                              tag == ProductMultiPick::Nothing);
    // The plain grid is hidden, not left out, so the code that uses it needs no null test.
    // AjouterClick() reads this visibility to know which mode is in use.
    cxGrid1Filter->setVisible(!byBatch);
    cxGrid1->setVisible(!byBatch);
    cxGrid1Footer->setVisible(!byBatch);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Ajouter = new QPushButton(QStringLiteral("Ajouter à la facture"), this);
    Ajouter->setObjectName(QStringLiteral("Ajouter"));
    Ajouter->setAutoDefault(false);
    cxButton3 = new QPushButton(QStringLiteral("Annuler "), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setAutoDefault(false);
    buttons->addWidget(Ajouter);
    buttons->addWidget(cxButton3);
    main->addLayout(buttons);
    // Opened to look only: a command that closed the list as if it had added lines would mislead.
    Ajouter->setEnabled(tag != ProductMultiPick::Nothing);
    connect(Ajouter, &QPushButton::clicked, this, &TLISTE_PRODUITS::AjouterClick);
    connect(cxButton3, &QPushButton::clicked, this, &TLISTE_PRODUITS::cxButton3Click);
    // Comes last because it writes to labels created above.
    refreshFooters();
}

// Without a batch list cxGrid2 is null and the delete does nothing. Otherwise the grid leaves the
// screen's children when deleted, so Qt does not delete it a second time.
TLISTE_PRODUITS::~TLISTE_PRODUITS()
{
    // The per-reference grid follows a shared dataset: it goes first.
    delete cxGrid2;
}

void TLISTE_PRODUITS::refill()
{
    m_model->reset();
    refreshFooters();
}

void TLISTE_PRODUITS::refreshFooters()
{
    cxGrid1Footer->setText(QStringLiteral("VALEUR_HT : %1    VALEUR TTC : %2")
                               .arg(amount(m_pick->totalValue()), amount(m_pick->totalValueWithTax())));
    // The batch grid and its footer are created together, so one test covers both. The total
    // covers the selected batches only, and selecting none passes an empty list.
    if (cxGrid2) {
        QList<int> rows;
        for (const QModelIndex& i : cxGrid2->selectionModel()->selectedRows())
            rows << i.row();
        cxGrid2Footer->setText(QStringLiteral("TOTAL : %1").arg(amount(m_pick->selectedBatchesTotal(rows))));
    }
}

void TLISTE_PRODUITS::AjouterClick()
{
    QList<int> selected;
    // isVisibleTo(this) asks whether the plain grid was itself hidden, whatever the state of the
    // window. In plain mode the list stays empty and the pick works from the typed quantities.
    if (cxGrid2 && !cxGrid1->isVisibleTo(this))
        for (const QModelIndex& i : cxGrid2->selectionModel()->selectedRows())
            selected << i.row();
    ProductMultiPick::Outcome outcome;
    // An error or an incomplete addition leaves the dialog open with its entries, so the user can
    // correct them and try again.
    if (!guarded([&] { outcome = m_pick->AjouterClick(selected); }) || !outcome.complete)
        return;
    cxGrid1->setCurrentIndex(m_filter->index(0, 0));
    accept();
}

void TLISTE_PRODUITS::cxButton3Click()
{
    reject();
}

} // namespace vorta::sales::ui
