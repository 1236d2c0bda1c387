#include "stock/ui/stock_report_screens.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/excel/workbook_export.h"
#include "documents/document_data.h"
#include "ui_common/filter_row.h"
#include "ui_common/grid_export.h"
#include "ui_common/wait_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QDateEdit* dateBox(const char* name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    l->setFont(f);
    return l;
}

// The alert look of the status grids: a row below its minimum stock (SMILET or SMILTY 0) in red on
// silver, the stock column always in its own colours, and the alert column drawn as an icon.
class StockRowDelegate : public QStyledItemDelegate
{
public:
    StockRowDelegate(const QString& flagField, const QString& stockField, QObject* parent)
        : QStyledItemDelegate(parent), m_flag(flagField), m_stock(stockField)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* model = qobject_cast<const widgets::ColumnsModel*>(index.model());
        if (!model)
            return;
        const data::Dataset& d = model->dataset();
        const data::Field* flag = m_flag.isEmpty() ? nullptr : d.findField(m_flag);
        const QString field = model->column(index.column()).field;
        if (field.compare(m_stock, Qt::CaseInsensitive) == 0) {
            option->backgroundBrush = QColor(128, 0, 128);
            option->palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipBase));
            return;
        }
        const bool below = flag && index.row() < d.recordCount() && d.valueAt(index.row(), flag->index()).toInt() == 0;
        if (flag && field.compare(m_flag, Qt::CaseInsensitive) == 0) {
            option->text.clear();
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = QApplication::style()->standardIcon(below ? QStyle::SP_MessageBoxWarning
                                                                     : QStyle::SP_DialogApplyButton);
        }
        if (below) {
            option->backgroundBrush = QColor(Qt::lightGray);
            option->palette.setColor(QPalette::Text, Qt::red);
        }
    }

private:
    QString m_flag, m_stock;
};

QString askFile(const StockScreenContext& c, QWidget* parent)
{
    if (c.askExcelFile)
        return c.askExcelFile(parent);
    return QFileDialog::getSaveFileName(parent, QString(), QString(), QStringLiteral("Excel files (*.xlsx)"));
}

void exportTo(const StockScreenContext& c, const DatasetGrid& grid, QWidget* parent)
{
    QString path = askFile(c, parent);
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    widgets::exportGrid(grid, path, c.opener, c.ui);
}

void setFormats(data::Dataset& d, const QStringList& fields, const QString& format)
{
    for (const QString& f : fields)
        d.defineField(f).setDisplayFormat(format);
    // A field made when the dataset opened takes the format at once.
    for (const QString& f : fields)
        if (data::Field* field = d.findField(f))
            field->setDisplayFormat(format);
}

QList<GridColumn> cardColumns(bool salePrice)
{
    QList<GridColumn> c;
    c << GridColumn::plain("DATE_OPER", QStringLiteral("DATE")) << GridColumn::plain("LIBELLE")
      << GridColumn::plain("CLIENT_FOURNISSEUR", QStringLiteral("CLIENT/FOURNISSEUR"))
      << GridColumn::plain("OPER", QStringLiteral("E/S")) << GridColumn::plain("COUT");
    if (salePrice)
        c << GridColumn::plain("PRIX_VENTE", QStringLiteral("PRIX VENTE"));
    c << GridColumn::plain("ENTREE") << GridColumn::plain("SORTIE") << GridColumn::plain("STOCK")
      << GridColumn::plain("VALEUR_ENTREE", QStringLiteral("VAL ENTREE"))
      << GridColumn::plain("VALEUR_SORTIE", QStringLiteral("VAL SORTIE"))
      << GridColumn::plain("VALEUR_STOCK", QStringLiteral("V. STOCK")) << GridColumn::plain("P_A_M_P", QStringLiteral("PAMP"));
    return c;
}

data::Dataset& cardDatasetOf(const StockScreenContext& c, CardKind kind, CostingMode mode)
{
    if (mode == CostingMode::EntryReference && c.dmRef)
        return c.dmRef->ds(cardDataset(kind));
    return c.dm->ds(cardDataset(kind));
}

} // namespace

// ------------------------------------------------------------------ TQTE_VALEUR

TQTE_VALEUR::TQTE_VALEUR(TDM& dm, UserInteraction& ui, QWidget* parent) : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("TQTE_VALEUR"));
    setWindowTitle(QStringLiteral("Etat de stock"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Veuillez indiquer type etat de stock"), this));
    outer->addWidget(new QLabel(QStringLiteral("que vous voullez imprimer."), this));
    auto* row = new QHBoxLayout;
    quantite = button(QStringLiteral("Quantités"), "quantite", this);
    valeur = button(QStringLiteral("Valeurs"), "valeur", this);
    VENTE = button(QStringLiteral("Ventes"), "VENTE", this);
    for (QPushButton* b : {quantite, valeur, VENTE}) {
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] {
            b->setProperty("tag", 1);
            accept();
        });
    }
    outer->addLayout(row);
}

StatusChoice TQTE_VALEUR::choice() const
{
    if (quantite->property("tag").toInt() == 1)
        return StatusChoice::Quantities;
    if (valeur->property("tag").toInt() == 1)
        return StatusChoice::Values;
    if (VENTE->property("tag").toInt() == 1)
        return StatusChoice::Sales;
    return StatusChoice::None;
}

// ------------------------------------------------------------------ Tstk_mvt

Tstk_mvt::Tstk_mvt(const StockScreenContext& context, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("Tstk_mvt"));
    setWindowTitle(QStringLiteral("Fiche de stock"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading(QStringLiteral("Fiche de stock"), this));
    cxGrid1 = new DatasetGrid(m_dm.ds(QStringLiteral("MVT_STK")), m_ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns({GridColumn::plain("MAGAZIN"), GridColumn::plain("DESIGNATION"), GridColumn::plain("REF_ENTREE"),
                         GridColumn::plain("DATE_PIECE", QStringLiteral("DATE")), GridColumn::plain("LIBELLE"),
                         GridColumn::plain("BENEFICIARE"), GridColumn::plain("QTE_ENTREE", QStringLiteral("ENTREE")),
                         GridColumn::plain("QTE_SORTIE", QStringLiteral("SORTIE"))});
    cxGrid1->setReadOnly(true);
    outer->addWidget(cxGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Imprimer = button(QStringLiteral("Imprimer"), "Imprimer", this);
    Fermer = button(QStringLiteral("Fermer"), "Fermer", this);
    row->addWidget(Imprimer);
    row->addWidget(Fermer);
    outer->addLayout(row);
    connect(Imprimer, &QPushButton::clicked, this, [this] { guarded([&] { exportTo(m_ctx, *cxGrid1, this); }); });
    connect(Fermer, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 600);
}

// ------------------------------------------------------------------ the report screens

StockReportScreen::StockReportScreen(const StockScreenContext& context, StockReport report, const QString& name,
                                     QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_report(report),
      m_mode(costingMode(*context.dm))
{
    setObjectName(name);
    if (m_ctx.run)
        setModalRunner(m_ctx.run);
    ensureStockReportQueries(m_dm, m_ctx.dmRef);
    PRODUIT_titre = heading(QStringLiteral("Variation de stocks"), this);
    tm = new QCheckBox(QStringLiteral("Tous les mouvements"), this);
    tm->setObjectName(QStringLiteral("tm"));
    tm->setChecked(true);
    cxButton2 = button(QStringLiteral("Imprimer"), "cxButton2", this);
    cxButton1 = button(QStringLiteral("Fiche de stock"), "cxButton1", this);
    cxButton3 = button(QStringLiteral("Fermer"), "cxButton3", this);
    printMenu = new QMenu(this);
    connect(tm, &QCheckBox::clicked, this, &StockReportScreen::tmClick);
    connect(cxButton2, &QPushButton::clicked, this,
            [this] { printMenu->popup(cxButton2->mapToGlobal(QPoint(0, cxButton2->height()))); });
    connect(cxButton1, &QPushButton::clicked, this, &StockReportScreen::cxButton1Click);
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::accept);
    m_superAdmin = superAdmin(m_dm, m_ctx.login.userId);
    resize(1200, 650);
}

data::Dataset& StockReportScreen::list() const
{
    return reportDataset(m_dm, m_ctx.dmRef, m_mode, m_report);
}

DatasetGrid* StockReportScreen::shownGrid() const
{
    return m_mode == CostingMode::EntryReference && m_ctx.dmRef ? cxGrid2 : cxGrid1;
}

void StockReportScreen::buildGrids(const QList<GridColumn>& average, const QList<GridColumn>& byReference,
                                   const QStringList& quantityColumns)
{
    auto make = [&](CostingMode mode, const char* name, const QList<GridColumn>& columns) -> DatasetGrid* {
        if (mode == CostingMode::EntryReference && !m_ctx.dmRef)
            return nullptr;
        data::Dataset& d = reportDataset(m_dm, m_ctx.dmRef, mode, m_report);
        auto* grid = new DatasetGrid(d, m_ui, this);
        grid->setObjectName(QLatin1String(name));
        grid->setColumns(columns);
        grid->setReadOnly(true);
        grid->setItemDelegate(new StockRowDelegate(
            m_report == StockReport::Status || m_report == StockReport::DepotStatus
                ? (mode == CostingMode::AverageCost ? QStringLiteral("SMILET") : QString())
                : QString(),
            QStringLiteral("STOCK"), grid));
        const bool showCost = m_superAdmin;
        for (int c = 0; c < columns.size(); ++c) {
            const QString f = columns[c].field.toUpper();
            if ((f == QLatin1String("COUT") || f == QLatin1String("VALEUR") || f == QLatin1String("VALEUR_STOCK")) &&
                !showCost)
                grid->setColumnHidden(c, true);
        }
        connect(grid, &QTableView::doubleClicked, this, [this] { guarded([&] { openCard(false); }); });
        return grid;
    };
    cxGrid1 = make(CostingMode::AverageCost, "cxGrid1", average);
    cxGrid2 = make(CostingMode::EntryReference, "cxGrid2", byReference);
    for (DatasetGrid* g : {cxGrid1, cxGrid2})
        if (g)
            g->setVisible(g == shownGrid());
    // The filter row of the grid shown: its conditions go on the line after the filter line.
    if (DatasetGrid* g = shownGrid()) {
        m_filter1 = new widgets::FilterRow(*g, m_ui, this);
        m_filter1->setObjectName(QStringLiteral("filtre"));
        m_filter1->setToolTip(QStringLiteral("Cherchez..."));
        m_filter1->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
            guarded([&] {
                data::Dataset& d = list();
                d.applyFilter(2, conditions);
                d.close();
                d.open();
            });
        };
    }
    Q_UNUSED(quantityColumns);
}

void StockReportScreen::addButtonsRow(QLayout* layout, QPushButton* extra)
{
    auto* row = new QHBoxLayout;
    row->addWidget(tm);
    row->addStretch(1);
    if (extra)
        row->addWidget(extra);
    row->addWidget(cxButton2);
    row->addWidget(cxButton1);
    row->addWidget(cxButton3);
    static_cast<QBoxLayout*>(layout)->addLayout(row);
}

bool StockReportScreen::hasCurrentRow() const
{
    const data::Dataset& d = list();
    return d.isActive() && !d.isEmpty() && d.recNo() >= 0;
}

QVariant StockReportScreen::current(const char* column) const
{
    return documents::currentValue(list(), QLatin1String(column));
}

void StockReportScreen::reload()
{
    widgets::WaitBox wait(this);
    reopenReport(list(), m_report, m_mode, tm->isChecked(), listParams());
}

void StockReportScreen::tmClick()
{
    guarded([&] { reload(); });
}

void StockReportScreen::cxButton1Click()
{
    guarded([&] { openCard(true); });
}

void StockReportScreen::VersExcel1Click()
{
    guarded([&] {
        if (DatasetGrid* g = shownGrid())
            exportTo(m_ctx, *g, this);
    });
}

void StockReportScreen::show(const report::Document& doc)
{
    if (m_ctx.preview)
        m_ctx.preview(doc, this);
}

void StockReportScreen::printList(const QString& layout, const std::vector<std::pair<QString, QString>>& params)
{
    if (!m_ctx.reports || layout.isEmpty() || !hasCurrentRow())
        return;
    StockReportPrint print;
    print.layout = layout;
    print.dataset = &list();
    print.connection = reportConnection(m_report, m_mode);
    print.shortName = m_report == StockReport::Balance || m_report == StockReport::DepotBalance ? QStringLiteral("BALANCE")
                                                                                                : QStringLiteral("ETAT");
    print.parameters = params;
    show(previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder));
}

void StockReportScreen::showCard(CardKind kind, const std::vector<std::pair<QString, QVariant>>& params,
                                 const QString& title, const QString& depotText)
{
    data::Dataset& d = cardDatasetOf(m_ctx, kind, m_mode);
    d.close();
    for (const auto& [name, value] : params)
        d.setParam(name, value);
    d.open();
    struct Closer
    {
        data::Dataset& d;
        ~Closer() { d.close(); }
    } closer{d};
    TFICHE_STOCK card(m_ctx, kind, m_mode, this);
    card.PRODUIT->setText(title);
    card.depot->setText(depotText);
    showModal(card);
}

// ------------------------------------------------------------------ TETAT_STOCK

TETAT_STOCK::TETAT_STOCK(const StockScreenContext& context, QWidget* parent)
    : StockReportScreen(context, StockReport::Status, QStringLiteral("TETAT_STOCK"), parent)
{
    setWindowTitle(QStringLiteral("Etat de stock"));
    D = dateBox("D", this);
    decimal = new QDoubleSpinBox(this);
    decimal->setObjectName(QStringLiteral("decimal"));
    decimal->setRange(-99, 99);
    decimal->setDecimals(2);
    decimal->setValue(2);
    mvtbtn = button(QStringLiteral("Mouvement"), "mvtbtn", this);
    mvtbtn->setVisible(mode() == CostingMode::EntryReference);

    QList<GridColumn> avg;
    avg << GridColumn::plain("SMILET", QString())
        << GridColumn::lookup("ID_MAGAZIN", QStringLiteral("DEPOTS"), m_dm.MAGAZINS(), "ID_MAG", "MAGAZIN")
        << GridColumn::plain("REF") << GridColumn::plain("DESIGNATION") << GridColumn::plain("FAMILLE")
        << GridColumn::plain("STOCK_MIN", QStringLiteral("STOCK MIN"))
        << GridColumn::plain("SUM_INITIALE", QStringLiteral("STOCK INI"))
        << GridColumn::plain("SUM_ENTREE", QStringLiteral("ENTREES")) << GridColumn::plain("SUM_SORTIE", QStringLiteral("SORTIES"))
        << GridColumn::plain("STOCK", QStringLiteral("EN STOCK")) << GridColumn::plain("STOCK_CARTON", QStringLiteral("CARTONS"))
        << GridColumn::plain("STOCK_PALETTE", QStringLiteral("PALETTES")) << GridColumn::plain("COUT")
        << GridColumn::plain("VALEUR_STOCK") << GridColumn::plain("PRIX_HT", QStringLiteral("PRIX HT"))
        << GridColumn::plain("VALEUR_HT", QStringLiteral("VALEUR HT")) << GridColumn::plain("PRIX_TTC", QStringLiteral("PRIX TTC"))
        << GridColumn::plain("VALEUR_TTC", QStringLiteral("VALEUR TTC")) << GridColumn::plain("TAUX_TVA", QStringLiteral("TAUX TVA"));
    QList<GridColumn> ref;
    ref << GridColumn::plain("REF_ENTREE", QStringLiteral("REF ENTREE")) << GridColumn::plain("REF")
        << GridColumn::plain("DESIGNATION") << GridColumn::plain("FAMILLE") << GridColumn::plain("UNITE")
        << GridColumn::plain("ST_INI", QStringLiteral("STOCK INI")) << GridColumn::plain("ST_ENT", QStringLiteral("ENTREES"))
        << GridColumn::plain("ST_SRT", QStringLiteral("SORTIES")) << GridColumn::plain("STOCK", QStringLiteral("EN STOCK"))
        << GridColumn::plain("STOCK_CARTON", QStringLiteral("CARTON")) << GridColumn::plain("STOCK_PALETTE", QStringLiteral("PALETTE"))
        << GridColumn::plain("COUT") << GridColumn::plain("VALEUR") << GridColumn::plain("PRIX_HT", QStringLiteral("PRIX HT"))
        << GridColumn::plain("VALEUR_HT", QStringLiteral("VALEUR HT")) << GridColumn::plain("PRIX_TTC", QStringLiteral("PRIX TTC"))
        << GridColumn::plain("VALEUR_TTC", QStringLiteral("VALEUR TTC"));
    buildGrids(avg, ref, {});

    printMenu->addAction(QStringLiteral("Etat des stock par produit"), this, &TETAT_STOCK::Etatdesstockparproduit1Click);
    printMenu->addAction(QStringLiteral("Etat des stock par famille"), this, &TETAT_STOCK::Etatdesstockparfamille1Click);
    printMenu->addSeparator();
    printMenu->addAction(QStringLiteral("Vers Excel"), this, &StockReportScreen::VersExcel1Click);
    connect(mvtbtn, &QPushButton::clicked, this, &TETAT_STOCK::mvtbtnClick);
    connect(decimal, &QDoubleSpinBox::editingFinished, this, &TETAT_STOCK::decimalExit);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PRODUIT_titre);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Arrêté au"), this));
    top->addWidget(D);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Quantité chiffres après la virgule"), this));
    top->addWidget(decimal);
    top->addStretch(1);
    outer->addLayout(top);
    if (m_filter1)
        outer->addWidget(m_filter1);
    for (DatasetGrid* g : {cxGrid1, cxGrid2})
        if (g)
            outer->addWidget(g, 1);
    addButtonsRow(outer, mvtbtn);
}

void TETAT_STOCK::FormShow()
{
    data::Dataset& p = m_dm.PARAMETRES();
    const bool pallets = p.isActive() && documents::currentValue(p, QStringLiteral("USE_PALETTE")).toInt() == 1;
    for (DatasetGrid* g : {cxGrid1, cxGrid2}) {
        if (!g)
            continue;
        for (const char* f : {"STOCK_CARTON", "STOCK_PALETTE"}) {
            const int c = g->columnsModel()->columnOf(QLatin1String(f));
            if (c >= 0)
                g->setColumnHidden(c, !pallets);
        }
    }
    mvtbtn->setVisible(costingMode(m_dm) == CostingMode::EntryReference);
}

std::vector<std::pair<QString, QVariant>> TETAT_STOCK::listParams() const
{
    return {{QStringLiteral("D"), D->date()}};
}

bool TETAT_STOCK::enterPressed(QWidget* focus)
{
    if (focus && (focus == D || D->isAncestorOf(focus))) {
        DKeyPress();
        return true;
    }
    return false;
}

void TETAT_STOCK::DKeyPress()
{
    guarded([&] {
        widgets::WaitBox wait(this);
        data::Dataset& d = list();
        d.close();
        d.setParam(QStringLiteral("D"), D->date());
        d.open();
    });
}

void TETAT_STOCK::decimalExit()
{
    const std::optional<QString> format = decimalsFormat(decimal->value());
    if (!format)
        return;
    const QStringList fields = mode() == CostingMode::AverageCost
                                   ? QStringList{"SUM_INITIALE", "SUM_ENTREE", "SUM_SORTIE", "STOCK"}
                                   : QStringList{"ST_INI", "ST_ENT", "ST_SRT", "STOCK"};
    setFormats(list(), fields, *format);
    if (DatasetGrid* g = shownGrid())
        g->viewport()->update();
}

void TETAT_STOCK::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    const QString name = byButton ? QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                                        current("DESIGNATION").toString()
                                  : current("DESIGNATION").toString();
    if (mode() == CostingMode::AverageCost)
        showCard(CardKind::ToDate,
                 {{"D", D->date()}, {"ID", current("ID_ARTICLE")}, {"ID_MAG", current("ID_MAGAZIN")}}, name, {});
    else
        showCard(CardKind::ToDate, {{"D", D->date()}, {"ID", current("ID_ART")}, {"REF_ENTREE", current("REF_ENTREE")}},
                 QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                     current("DESIGNATION").toString() + QStringLiteral("REF. ENTREE : ") +
                     current("REF_ENTREE").toString(),
                 {});
}

void TETAT_STOCK::Etatdesstockparproduit1Click()
{
    guarded([&] {
        if (!hasCurrentRow())
            return;
        TQTE_VALEUR dialog(m_dm, m_ui, this);
        showModal(dialog);
        const QString layout = statusLayout(mode(), dialog.choice());
        printList(layout, {{QStringLiteral("arrete"), QStringLiteral("Arrêté le : ") + dateText(D->date())},
                           {QStringLiteral("TITRE"), mode() == CostingMode::AverageCost ? QStringLiteral("ETAT DES STOCKS")
                                                                                       : QStringLiteral("ETAT DES STOCK")}});
    });
}

void TETAT_STOCK::Etatdesstockparfamille1Click()
{
    guarded([&] {
        data::Dataset& f = m_dm.ds(QStringLiteral("STOCK_FAMILLE"));
        f.close();
        f.setParam(QStringLiteral("D"), D->date());
        f.open();
        struct Closer
        {
            data::Dataset& d;
            ~Closer() { d.close(); }
        } closer{f};
        if (f.isEmpty() || !m_ctx.reports)
            return;
        StockReportPrint print;
        print.layout = QStringLiteral("STOCK_FAMILLE");
        print.dataset = &f;
        print.connection = QStringLiteral("RV_STOCK_FAMILLE");
        print.shortName = QStringLiteral("STOCK_FAMILLE");
        print.parameters = {{QStringLiteral("DU"), QStringLiteral("Arrêté le : ") + dateText(D->date())}};
        show(previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder));
    });
}

void TETAT_STOCK::mvtbtnClick()
{
    guarded([&] {
        data::Dataset& m = m_dm.ds(QStringLiteral("MVT_STK"));
        m.close();
        m.setParam(QStringLiteral("D"), D->date());
        {
            widgets::WaitBox wait(this);
            m.open();
        }
        struct Closer
        {
            data::Dataset& d;
            ~Closer() { d.close(); }
        } closer{m};
        Tstk_mvt screen(m_ctx, this);
        showModal(screen);
    });
}

// ------------------------------------------------------------------ TETAT_STOCK_DEPOT

TETAT_STOCK_DEPOT::TETAT_STOCK_DEPOT(const StockScreenContext& context, QWidget* parent)
    : StockReportScreen(context, StockReport::DepotStatus, QStringLiteral("TETAT_STOCK_DEPOT"), parent)
{
    setWindowTitle(QStringLiteral("Etat de stock par dépôt"));
    depot = new QComboBox(this);
    depot->setObjectName(QStringLiteral("depot"));
    D = dateBox("D", this);
    QList<GridColumn> avg;
    avg << GridColumn::plain("SMILET", QString()) << GridColumn::plain("REF")
        << GridColumn::plain("DESIGNATION", QStringLiteral("DEIGNATION")) << GridColumn::plain("FAMILLE")
        << GridColumn::plain("STOCK_MIN", QStringLiteral("STOCK MIN"))
        << GridColumn::plain("SUM_INITIALE", QStringLiteral("STOCK INI"))
        << GridColumn::plain("SUM_ENTREE", QStringLiteral("ENTREES")) << GridColumn::plain("SUM_SORTIE", QStringLiteral("SORTIES"))
        << GridColumn::plain("STOCK", QStringLiteral("EN STOCK")) << GridColumn::plain("STOCK_CARTON", QStringLiteral("CARTON"))
        << GridColumn::plain("STOCK_PALETTE", QStringLiteral("PALETTE")) << GridColumn::plain("COUT")
        << GridColumn::plain("VALEUR_STOCK") << GridColumn::plain("PRIX_HT", QStringLiteral("PRIX H.T."))
        << GridColumn::plain("VALEUR_HT", QStringLiteral("VALEUR H.T.")) << GridColumn::plain("PRIX_TTC", QStringLiteral("PRIX T.T.C."))
        << GridColumn::plain("VALEUR_TTC", QStringLiteral("VALEUR T.T.C.")) << GridColumn::plain("TAUX_TVA", QStringLiteral("TAUX TVA"));
    QList<GridColumn> ref;
    ref << GridColumn::plain("REF_ENTREE", QStringLiteral("REF ENTREE")) << GridColumn::plain("REF")
        << GridColumn::plain("DESIGNATION", QStringLiteral("DEIGNATION")) << GridColumn::plain("FAMILLE")
        << GridColumn::plain("ST_INI", QStringLiteral("STOCK INI")) << GridColumn::plain("ST_ENT", QStringLiteral("ENTREES"))
        << GridColumn::plain("ST_SRT", QStringLiteral("SORTIES")) << GridColumn::plain("STOCK", QStringLiteral("EN STOCK"))
        << GridColumn::plain("STOCK_CARTON", QStringLiteral("CARTON")) << GridColumn::plain("STOCK_PALETTE", QStringLiteral("PALETTE"))
        << GridColumn::plain("COUT") << GridColumn::plain("VALEUR") << GridColumn::plain("PRIX_HT")
        << GridColumn::plain("VALEUR_HT") << GridColumn::plain("PRIX_TTC") << GridColumn::plain("VALEUR_TTC");
    buildGrids(avg, ref, {});
    printMenu->addAction(QStringLiteral("Etat des stock"), this, &TETAT_STOCK_DEPOT::Etatdesstock1Click);
    printMenu->addSeparator();
    printMenu->addAction(QStringLiteral("Vers Excel"), this, &StockReportScreen::VersExcel1Click);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PRODUIT_titre);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
    top->addWidget(depot, 1);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Arrêté au"), this));
    top->addWidget(D);
    top->addStretch(1);
    outer->addLayout(top);
    if (m_filter1)
        outer->addWidget(m_filter1);
    for (DatasetGrid* g : {cxGrid1, cxGrid2})
        if (g)
            outer->addWidget(g, 1);
    addButtonsRow(outer);
}

void TETAT_STOCK_DEPOT::FormShow()
{
    guarded([&] {
        data::Dataset& m = documents::opened(m_dm.MAGAZINS());
        QSignalBlocker block(depot);
        depot->clear();
        m.fetchAll();
        const data::Field* id = m.findField(QStringLiteral("ID_MAG"));
        const data::Field* name = m.findField(QStringLiteral("MAGAZIN"));
        for (int r = 0; id && name && r < m.recordCount(); ++r)
            depot->addItem(m.valueAt(r, name->index()).toString().trimmed(), m.valueAt(r, id->index()));
    });
    connect(depot, &QComboBox::currentIndexChanged, this, &TETAT_STOCK_DEPOT::depotChange, Qt::UniqueConnection);
    if (depot->count() > 0) {
        depot->setCurrentIndex(0);
        depotChange();
    }
}

QVariant TETAT_STOCK_DEPOT::depotId() const
{
    return depot->currentIndex() >= 0 ? depot->currentData() : QVariant();
}

std::vector<std::pair<QString, QVariant>> TETAT_STOCK_DEPOT::listParams() const
{
    const QString depotParam = mode() == CostingMode::AverageCost ? QStringLiteral("ID_MAGAZIN") : QStringLiteral("ID");
    return {{depotParam, depotId()}, {QStringLiteral("D"), D->date()}};
}

void TETAT_STOCK_DEPOT::depotChange()
{
    guarded([&] {
        if (!depotId().isValid())
            return;
        m_dm.MAGAZINS().locate(QStringLiteral("ID_MAG"), depotId());
        widgets::WaitBox wait(this);
        data::Dataset& d = list();
        d.close();
        for (const auto& [name, value] : listParams())
            d.setParam(name, value);
        d.open();
        m_listDate = D->date();
        if (mode() == CostingMode::AverageCost && !d.isEmpty())
            d.last();
    });
}

bool TETAT_STOCK_DEPOT::enterPressed(QWidget* focus)
{
    if (focus && (focus == D || D->isAncestorOf(focus))) {
        DKeyPress();
        return true;
    }
    return false;
}

void TETAT_STOCK_DEPOT::DKeyPress()
{
    guarded([&] {
        if (!depotId().isValid())
            return;
        widgets::WaitBox wait(this);
        data::Dataset& d = list();
        d.close();
        for (const auto& [name, value] : listParams())
            d.setParam(name, value);
        d.open();
        m_listDate = D->date();
    });
}

void TETAT_STOCK_DEPOT::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    const QString title = QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") +
                          current("DESIGNATION").toString();
    if (mode() == CostingMode::AverageCost)
        showCard(CardKind::DepotToDate,
                 {{"D", byButton ? list().param(QStringLiteral("D")) : QVariant(D->date())},
                  {"ID", current("ID_ARTICLE")},
                  {"ID_MAG", byButton ? list().param(QStringLiteral("ID_MAGAZIN")) : depotId()}},
                 byButton ? title : current("DESIGNATION").toString(), depot->currentText());
    else
        showCard(CardKind::DepotToDate,
                 {{"D", D->date()}, {"ID", current("ID_ART")}, {"ID_MAG", depotId()}, {"REF_ENTREE", current("REF_ENTREE")}},
                 title, depot->currentText());
}

void TETAT_STOCK_DEPOT::Etatdesstock1Click()
{
    guarded([&] {
        if (!hasCurrentRow())
            return;
        TQTE_VALEUR dialog(m_dm, m_ui, this);
        showModal(dialog);
        printList(depotStatusLayout(mode(), dialog.choice()),
                  {{QStringLiteral("TITRE"), QStringLiteral("ETAT DES STOCK")},
                   {QStringLiteral("MAGAZIN"), QStringLiteral("DEPOT : ") + depot->currentText()},
                   {QStringLiteral("arrete"), QStringLiteral("Arrêté le : ") + dateText(D->date())}});
    });
}

// ------------------------------------------------------------------ TBALANCE_STOCK(_DEPOT)

TBALANCE_STOCK::TBALANCE_STOCK(const StockScreenContext& context, bool oneDepot, QWidget* parent)
    : StockReportScreen(context, oneDepot ? StockReport::DepotBalance : StockReport::Balance,
                        oneDepot ? QStringLiteral("TBALANCE_STOCK_DEPOT") : QStringLiteral("TBALANCE_STOCK"), parent)
{
    setWindowTitle(oneDepot ? QStringLiteral("Balance des stock par dépot") : QStringLiteral("Balance des stocks"));
    DU = dateBox("DU", this);
    AU = dateBox("AU", this);
    BitBtn1 = button(QStringLiteral("Actualiser"), "BitBtn1", this);
    if (oneDepot) {
        depot = new QComboBox(this);
        depot->setObjectName(QStringLiteral("depot"));
    }
    auto amounts = [](QList<GridColumn>& c) {
        c << GridColumn::plain("ST_INI", QStringLiteral("STOCK INI")) << GridColumn::plain("VAL_INI", QStringLiteral("VAL INI"))
          << GridColumn::plain("ST_ENT", QStringLiteral("ENTREES")) << GridColumn::plain("VAL_ENT", QStringLiteral("VAL ENT"))
          << GridColumn::plain("ST_SRT", QStringLiteral("SORTIES")) << GridColumn::plain("VAL_SRT", QStringLiteral("VAL SRT"));
    };
    QList<GridColumn> avg;
    if (!oneDepot)
        avg << GridColumn::lookup("ID_MAGAZIN", QStringLiteral("DEPOS"), m_dm.MAGAZINS(), "ID_MAG", "MAGAZIN");
    avg << GridColumn::plain("REF") << GridColumn::plain("DESIGNATION");
    if (oneDepot)
        avg << GridColumn::plain("FAMILLE") << GridColumn::plain("UNITE");
    amounts(avg);
    avg << GridColumn::plain("VAL_VTE", QStringLiteral("VENTES")) << GridColumn::plain("STOCK", QStringLiteral("EN STOCK"))
        << GridColumn::plain("COUT") << GridColumn::plain("VALEUR");
    QList<GridColumn> ref;
    ref << GridColumn::plain("DATE_ENTREE", QStringLiteral("DATE ENTREE")) << GridColumn::plain("REF_ENTREE", QStringLiteral("REF ENTREE"))
        << GridColumn::plain("REF") << GridColumn::plain("DESIGNATION");
    if (oneDepot)
        ref << GridColumn::plain("FAMILLE");
    amounts(ref);
    ref << GridColumn::plain("STOCK", QStringLiteral("EN STOCK")) << GridColumn::plain("COUT") << GridColumn::plain("VALEUR");
    if (oneDepot)
        ref << GridColumn::plain("VAL_VTE", QStringLiteral("VENTES"));
    buildGrids(avg, ref, {});
    if (oneDepot) {
        auto* hidden = printMenu->addAction(QStringLiteral("Imprimer selection"));
        hidden->setObjectName(QStringLiteral("Imprimerselection1"));
    }
    printMenu->addAction(QStringLiteral("Etat des stock"), this, &TBALANCE_STOCK::Etatdesstock1Click);
    printMenu->addAction(QStringLiteral("Vers Excel"), this, &StockReportScreen::VersExcel1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TBALANCE_STOCK::BitBtn1Click);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PRODUIT_titre);
    auto* top = new QHBoxLayout;
    if (depot) {
        top->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
        top->addWidget(depot, 1);
        top->addSpacing(20);
    }
    top->addWidget(new QLabel(QStringLiteral("Du"), this));
    top->addWidget(DU);
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(AU);
    top->addWidget(BitBtn1);
    top->addStretch(1);
    outer->addLayout(top);
    if (m_filter1)
        outer->addWidget(m_filter1);
    for (DatasetGrid* g : {cxGrid1, cxGrid2})
        if (g)
            outer->addWidget(g, 1);
    addButtonsRow(outer);
}

void TBALANCE_STOCK::FormShow()
{
    if (!depot)
        return;
    guarded([&] {
        data::Dataset& m = documents::opened(m_dm.MAGAZINS());
        depot->clear();
        m.fetchAll();
        const data::Field* id = m.findField(QStringLiteral("ID_MAG"));
        const data::Field* name = m.findField(QStringLiteral("MAGAZIN"));
        for (int r = 0; id && name && r < m.recordCount(); ++r)
            depot->addItem(m.valueAt(r, name->index()).toString().trimmed(), m.valueAt(r, id->index()));
        if (depot->count() > 0)
            m.locate(QStringLiteral("ID_MAG"), depot->itemData(0));
    });
}

QVariant TBALANCE_STOCK::depotId() const
{
    return depot && depot->currentIndex() >= 0 ? depot->currentData() : QVariant();
}

std::vector<std::pair<QString, QVariant>> TBALANCE_STOCK::listParams() const
{
    std::vector<std::pair<QString, QVariant>> p;
    if (depot)
        p.emplace_back(QStringLiteral("ID_MAGAZIN"), depotId());
    p.emplace_back(QStringLiteral("DU"), DU->date());
    p.emplace_back(QStringLiteral("AU"), AU->date());
    return p;
}

bool TBALANCE_STOCK::enterPressed(QWidget* focus)
{
    if (focus && (focus == DU || DU->isAncestorOf(focus))) {
        AU->setFocus();
        return true;
    }
    if (focus && (focus == AU || AU->isAncestorOf(focus))) {
        DU->setFocus();
        return true;
    }
    return false;
}

void TBALANCE_STOCK::BitBtn1Click()
{
    guarded([&] { reload(); });
}

void TBALANCE_STOCK::Etatdesstock1Click()
{
    guarded([&] {
        std::vector<std::pair<QString, QString>> params{
            {QStringLiteral("TITRE"), depot ? QStringLiteral("BALANCE DES STOCK PAR DEPOT") : QStringLiteral("BALANCE DES STOCK")},
            {QStringLiteral("PERIODE"),
             QStringLiteral("DU : ") + dateText(DU->date()) + QStringLiteral(" AU : ") + dateText(AU->date())}};
        if (depot)
            params.emplace_back(QStringLiteral("DEPOT"), depot->currentText());
        printList(balanceLayout(depot != nullptr, mode()), params);
    });
}

void TBALANCE_STOCK::openCard(bool byButton)
{
    if (!hasCurrentRow())
        return;
    const QString period =
        QStringLiteral(" Du : ") + dateText(DU->date()) + QStringLiteral(" Au : ") + dateText(AU->date());
    const QString title =
        QStringLiteral("Ref. : ") + current("REF").toString() + QStringLiteral("  ") + current("DESIGNATION").toString() + period;
    if (mode() == CostingMode::EntryReference) {
        const QString refTitle = title + QStringLiteral(" Ref. : ") + current("REF_ENTREE").toString();
        if (depot)
            showCard(CardKind::DepotPeriod,
                     {{"ID_MAGAZIN", depotId()}, {"ID_ART", current("ID_ART")}, {"DU", DU->date()}, {"AU", AU->date()},
                      {"REF_ENTREE", current("REF_ENTREE")}},
                     refTitle, depot->currentText());
        else
            showCard(CardKind::Period,
                     {{"DU", DU->date()}, {"AU", AU->date()}, {"ID_ARTICLE", current("ID_ART")},
                      {"REF_ENTREE", current("REF_ENTREE")}},
                     refTitle, {});
        return;
    }
    if (depot) {
        if (!byButton)
            return; // the depot balance's average-cost grid opens no card on a double-click
        showCard(CardKind::DepotPeriod,
                 {{"ID_MAGAZIN", depotId()}, {"ID_ART", current("ID_ART")}, {"DU", DU->date()}, {"AU", AU->date()}}, title,
                 depot->currentText());
        return;
    }
    const QVariant rowDepot = current("ID_MAGAZIN");
    if (!byButton || rowDepot.isNull()) {
        // Every depot together: also the card of an article that moved in several depots.
        showCard(CardKind::Period, {{"DU", DU->date()}, {"AU", AU->date()}, {"ID_ARTICLE", current("ID_ART")}},
                 byButton ? title : current("DESIGNATION").toString() + period, {});
        return;
    }
    showCard(CardKind::DepotPeriod,
             {{"ID_MAGAZIN", rowDepot}, {"ID_ART", current("ID_ART")}, {"DU", DU->date()}, {"AU", AU->date()}}, title,
             depotName(m_dm, rowDepot));
}

// ------------------------------------------------------------------ TFICHE_STOCK

TFICHE_STOCK::TFICHE_STOCK(const StockScreenContext& context, CardKind kind, CostingMode mode, QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_kind(kind), m_mode(mode)
{
    static const char* names[] = {"TFICHE_STOCK", "TFICHE_STOCK_DEPOT", "TFICHE_STOCK_DU_AU", "TFICHE_STOCK_DU_AU_DEPOT"};
    setObjectName(QLatin1String(names[int(kind)]));
    setWindowTitle(QStringLiteral("Fiche de stock"));
    if (m_ctx.run)
        setModalRunner(m_ctx.run);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading(QStringLiteral("Fiche de stock"), this));
    PRODUIT = new QLabel(this);
    PRODUIT->setObjectName(QStringLiteral("PRODUIT"));
    depot = new QLabel(this);
    depot->setObjectName(QStringLiteral("depot"));
    depot->setVisible(kind == CardKind::DepotToDate || kind == CardKind::DepotPeriod);
    outer->addWidget(PRODUIT);
    outer->addWidget(depot);
    cxGrid1 = new DatasetGrid(card(), m_ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(cardColumns(mode == CostingMode::AverageCost &&
                                    (kind == CardKind::ToDate || kind == CardKind::DepotToDate)));
    cxGrid1->setReadOnly(true);
    outer->addWidget(cxGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Imprimer = button(QStringLiteral("Imprimer"), "Imprimer", this);
    Fermer = button(QStringLiteral("Fermer"), "Fermer", this);
    row->addWidget(Imprimer);
    row->addWidget(Fermer);
    outer->addLayout(row);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Fiche de stock"), this, &TFICHE_STOCK::Fichedestock1Click);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Vers Excel"), this, &TFICHE_STOCK::VersExcel1Click);
    connect(Imprimer, &QPushButton::clicked, this,
            [this, menu] { menu->popup(Imprimer->mapToGlobal(QPoint(0, Imprimer->height()))); });
    connect(Fermer, &QPushButton::clicked, this, &QDialog::accept);
    resize(1200, 600);
}

data::Dataset& TFICHE_STOCK::card() const
{
    return cardDatasetOf(m_ctx, m_kind, m_mode);
}

void TFICHE_STOCK::Fichedestock1Click()
{
    guarded([&] {
        data::Dataset& d = card();
        if (!m_ctx.reports || !d.isActive() || d.isEmpty() || d.recNo() < 0)
            return;
        StockReportPrint print;
        print.layout = cardLayout(m_kind, m_mode);
        print.dataset = &d;
        print.connection = cardConnection(m_kind, m_mode);
        print.shortName = QStringLiteral("FICHE");
        print.parameters = {{QStringLiteral("TITRE"), QStringLiteral("FICHE DE STOCK")},
                            {QStringLiteral("PRODUIT"), PRODUIT->text()}};
        if (m_kind != CardKind::DepotToDate)
            print.parameters.emplace_back(QStringLiteral("UNITE"),
                                          unitOfArticle(m_dm, documents::currentValue(d, QStringLiteral("ID_ARTICLE"))));
        if (m_kind == CardKind::DepotToDate)
            print.parameters.emplace_back(QStringLiteral("MAGAZIN"), depot->text());
        if (m_kind == CardKind::DepotPeriod)
            print.parameters.emplace_back(QStringLiteral("DEPOT"), depot->text());
        const report::Document doc = previewStockReport(m_dm, *m_ctx.reports, print, m_ctx.archiveFolder);
        if (m_ctx.preview)
            m_ctx.preview(doc, this);
    });
}

void TFICHE_STOCK::VersExcel1Click()
{
    guarded([&] {
        if (card().isActive() && !card().isEmpty())
            exportTo(m_ctx, *cxGrid1, this);
    });
}

void openStockCard(const StockScreenContext& context, int articleId, int depotId, QDate from, QDate to, QWidget* parent)
{
    if (!context.dm || !context.ui)
        return;
    const CardKind kind = from.isValid() ? (depotId > 0 ? CardKind::DepotPeriod : CardKind::Period)
                                         : (depotId > 0 ? CardKind::DepotToDate : CardKind::ToDate);
    // The cards of one article over every depot or in one, at average cost: an entry-reference card
    // needs a reference the callers do not have.
    data::Dataset& d = context.dm->ds(cardDataset(kind));
    d.close();
    switch (kind) {
    case CardKind::ToDate:
    case CardKind::DepotToDate:
        d.setParam(QStringLiteral("D"), to);
        d.setParam(QStringLiteral("ID"), articleId);
        d.setParam(QStringLiteral("ID_MAG"), depotId > 0 ? QVariant(depotId) : QVariant());
        break;
    case CardKind::Period:
        d.setParam(QStringLiteral("DU"), from);
        d.setParam(QStringLiteral("AU"), to);
        d.setParam(QStringLiteral("ID_ARTICLE"), articleId);
        break;
    case CardKind::DepotPeriod:
        d.setParam(QStringLiteral("ID_MAGAZIN"), depotId);
        d.setParam(QStringLiteral("DU"), from);
        d.setParam(QStringLiteral("AU"), to);
        d.setParam(QStringLiteral("ID_ART"), articleId);
        break;
    }
    d.open();
    struct Closer
    {
        data::Dataset& d;
        ~Closer() { d.close(); }
    } closer{d};
    QString title;
    {
        db::Query q(context.dm->TR_VORTA, QStringLiteral("SELECT REF, DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
        q.bind(QStringLiteral("ID"), articleId);
        q.open();
        if (q.next())
            title = QStringLiteral("Ref. : ") + q.value(0).toString().trimmed() + QStringLiteral("  ") +
                    q.value(1).toString().trimmed();
    }
    TFICHE_STOCK card(context, kind, CostingMode::AverageCost, parent);
    card.PRODUIT->setText(title);
    card.depot->setText(depotName(*context.dm, depotId > 0 ? QVariant(depotId) : QVariant()));
    context.run ? context.run(card) : card.exec();
}

} // namespace vorta::stock::ui
