#include "sales/ui/small_dialogs.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "sales/printing/vat_recaps.h"
#include "sales/sales_common.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/show_print.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::sales::ui {

using data::Dataset;

namespace {

const QStringList kAmountColumns{"CA_00", "TVA_00", "CA_07", "TVA_07", "CA_17", "TVA_17", "CA", "TVA"};

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ------------------------------------------------------------------ TFACT_TAUX_TVA

TFACT_TAUX_TVA::TFACT_TAUX_TVA(const SalesScreenContext& context, Dataset& recap, const QString& period,
                               QWidget* parent)
    : Screen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context), m_recap(recap),
      m_period(period)
{
    setObjectName(recap.name());
    setWindowTitle(QStringLiteral("Recap ventes par taux tva"));
    resize(1100, 600);
    auto* main = new QVBoxLayout(this);
    VENTES = new widgets::DatasetGrid(recap, m_ui, this);
    VENTES->setObjectName(QStringLiteral("VENTES"));
    QList<widgets::GridColumn> columns{widgets::GridColumn::plain("NUM", "N° FACT"),
                                       widgets::GridColumn::plain("DATE_PIECE", "DATE"),
                                       widgets::GridColumn::plain("CLIENT", "CLIENTS")};
    const QStringList captions{"CA TX 00", "TVA 00", "CA 09", "TVA 09", "CA 19", "TVA 19", "CA", "TVA"};
    for (int i = 0; i < kAmountColumns.size(); ++i)
        columns << widgets::GridColumn::plain(kAmountColumns[i], captions[i]);
    for (widgets::GridColumn& c : columns)
        c.editable = false;
    VENTES->setColumns(columns);
    VENTES->setReadOnly(true);
    main->addWidget(VENTES, 1);
    VENTESFooter = new QLabel(this);
    VENTESFooter->setObjectName(QStringLiteral("VENTESFooter"));
    VENTESFooter->setWordWrap(true);
    main->addWidget(VENTESFooter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    IMPRIMER = button("IMPRIMER", QStringLiteral("Imprimer"), this);
    cxButton4 = button("cxButton4", QStringLiteral("Fermer"), this);
    buttons->addWidget(IMPRIMER);
    buttons->addWidget(cxButton4);
    main->addLayout(buttons);
    IMPRIMER->setEnabled(m_ctx.reports != nullptr);
    connect(IMPRIMER, &QPushButton::clicked, this, &TFACT_TAUX_TVA::IMPRIMERClick);
    connect(cxButton4, &QPushButton::clicked, this, &TFACT_TAUX_TVA::cxButton4Click);
    connect(&recap, &Dataset::resetDone, this, &TFACT_TAUX_TVA::refreshFooter);
    refreshFooter();
}

TFACT_TAUX_TVA::~TFACT_TAUX_TVA()
{
    // The grid follows the caller's dataset: it goes first.
    delete VENTES;
}

void TFACT_TAUX_TVA::refreshFooter()
{
    QStringList parts;
    int count = 0;
    if (m_recap.isActive()) {
        m_recap.fetchAll();
        count = m_recap.recordCount();
    }
    parts << QStringLiteral("Nombre de facture = %1").arg(count);
    const QStringList captions{"CA TX 00", "TVA 00", "CA 09", "TVA 09", "CA 19", "TVA 19", "CA", "TVA"};
    for (int i = 0; i < kAmountColumns.size(); ++i) {
        Money sum;
        const data::Field* f = m_recap.isActive() ? m_recap.findField(kAmountColumns[i]) : nullptr;
        for (int r = 0; f && r < count; ++r)
            sum += moneyFromVariant(m_recap.valueAt(r, f->index()));
        parts << QStringLiteral("%1 : %2").arg(captions[i], formatNumber(sum, QStringLiteral("#,0.00")));
    }
    VENTESFooter->setText(parts.join(QStringLiteral("    ")));
}

void TFACT_TAUX_TVA::IMPRIMERClick()
{
    if (!m_ctx.reports)
        return;
    guarded([&] {
        widgets::showPrint(m_ctx, vatRecapDocument(*m_ctx.reports, m_recap, m_period, depotLabel()), this);
    });
}

void TFACT_TAUX_TVA::cxButton4Click()
{
    accept();
}

TFACT_TAUX_TVA_DEPOT::TFACT_TAUX_TVA_DEPOT(const SalesScreenContext& context, Dataset& recap,
                                           const QString& period, const QString& label, QWidget* parent)
    : TFACT_TAUX_TVA(context, recap, period, parent)
{
    setWindowTitle(QStringLiteral("Recap ventes par taux tva / dépôt"));
    DEPOT_LIBEL = new QLabel(label, this);
    DEPOT_LIBEL->setObjectName(QStringLiteral("DEPOT_LIBEL"));
    QFont f = DEPOT_LIBEL->font();
    f.setBold(true);
    DEPOT_LIBEL->setFont(f);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, DEPOT_LIBEL);
}

QString TFACT_TAUX_TVA_DEPOT::depotLabel() const
{
    return DEPOT_LIBEL->text();
}

// ------------------------------------------------------------------ TINFOS_FACTURE

TINFOS_FACTURE::TINFOS_FACTURE(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("INFOS_FACTURE"));
    setWindowTitle(QStringLiteral("Infos Facture"));
    Dataset& h = m_dm.ENTET_SORTIES();
    const bool current = detail::hasCurrentRow(h);
    auto shown = [&](const char* column) {
        return current ? formatNumber(h.field(QLatin1String(column)).asMoney(), QStringLiteral("#,0.00"))
                       : QString();
    };
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Infos Facture"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title, 1);
    cxLabel1 = button("cxLabel1", QStringLiteral("X"), this);
    cxLabel1->setFlat(true);
    top->addWidget(cxLabel1);
    main->addLayout(top);
    auto* form = new QFormLayout;
    poids = new QLabel(shown("POIDS"), this);
    poids->setObjectName(QStringLiteral("poids"));
    cbm = new QLabel(shown("CBM"), this);
    cbm->setObjectName(QStringLiteral("cbm"));
    form->addRow(QStringLiteral("Total poids : "), poids);
    form->addRow(QStringLiteral("Total C.B.M:"), cbm);
    main->addLayout(form);
    cxButton2 = button("cxButton2", QStringLiteral("Fermer"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton2);
    main->addLayout(buttons);
    connect(cxLabel1, &QPushButton::clicked, this, &TINFOS_FACTURE::cxLabel1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TINFOS_FACTURE::cxButton2Click);
}

void TINFOS_FACTURE::cxLabel1Click()
{
    accept();
}

void TINFOS_FACTURE::cxButton2Click()
{
    accept();
}

// ------------------------------------------------------------------ Tnum_fact_fisc

Tnum_fact_fisc::Tnum_fact_fisc(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("num_fact_fisc"));
    setWindowTitle(QStringLiteral("Numéro et date"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    num = new QLineEdit(this);
    num->setObjectName(QStringLiteral("num"));
    DU = new QLineEdit(this);
    DU->setObjectName(QStringLiteral("DU"));
    DU->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    form->addRow(QStringLiteral("Num"), num);
    form->addRow(QStringLiteral("Du"), DU);
    main->addLayout(form);
    cxButton1 = button("cxButton1", QStringLiteral("Fermer"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    main->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &Tnum_fact_fisc::cxButton1Click);
}

QString Tnum_fact_fisc::numberText() const
{
    return num->text();
}

QString Tnum_fact_fisc::dateText() const
{
    return DU->text().trimmed();
}

void Tnum_fact_fisc::cxButton1Click()
{
    accept();
}

} // namespace vorta::sales::ui
