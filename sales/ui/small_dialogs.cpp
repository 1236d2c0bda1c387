/*
 * Builds four small dialogs over rows and texts that already exist. The two VAT recaps differ by a
 * depot label and a flag: both are described by one setup value, which the report base class turns
 * into grid, footer, buttons and print, and the constructors then take pointers to the widgets the
 * base made. The other two dialogs lay out their own widgets, one showing two figures of the
 * current document, the other holding two typed texts that the caller reads back. Nothing here
 * opens a dataset or writes a row, so the rows must be in place before a dialog is made.
 */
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

// Paired by position with kAmountCaptions, so a column added, removed or moved here needs the same
// change there. The last pair, CA and TVA, is the one without a rate.
const QStringList kAmountColumns{"CA_00", "TVA_00", "CA_07", "TVA_07", "CA_17", "TVA_17", "CA", "TVA"};

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Qt makes push buttons auto-default, and Enter typed in a field would then press
    // one; here that would close the window in the middle of the entry.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ------------------------------------------------------------------ TFACT_TAUX_TVA

namespace {

// The texts the user sees for kAmountColumns, index for index: at index 2 the field CA_07 is shown
// under "CA 09", at index 4 CA_17 under "CA 19". The loop that joins them runs to the length of
// kAmountColumns, so this list must not be shorter.
const QStringList kAmountCaptions{"CA TX 00", "TVA 00", "CA 09", "TVA 09", "CA 19", "TVA 19", "CA", "TVA"};

widgets::ReportColumn recapColumn(const QString& field, const QString& caption)
{
    widgets::ReportColumn c;
    c.field = field;
    c.caption = caption;
    return c;
}

// Needs nothing of the screen itself, since it runs in the constructor's initializer list, before
// the base class exists. An empty `depotLabel` goes with `byDepot` false.
widgets::ReportSetup recapSetup(const SalesScreenContext& context, Dataset& recap, const QString& period,
                                const QString& depotLabel, bool byDepot)
{
    widgets::ReportSetup s;
    s.objectName = recap.name();
    s.windowTitle = byDepot ? QStringLiteral("Recap ventes par taux tva / dépôt")
                            : QStringLiteral("Recap ventes par taux tva");
    // The depot's recap names its depot above the grid; the other one has no heading.
    if (byDepot) {
        s.title = depotLabel;
        s.headingName = QStringLiteral("DEPOT_LIBEL");
    }
    // Kept as a pointer: the caller's recap has to outlive the screen.
    s.dataset = &recap;
    s.gridName = QStringLiteral("VENTES");
    s.columns = {recapColumn("NUM", "N° FACT"), recapColumn("DATE_PIECE", "DATE"),
                 recapColumn("CLIENT", "CLIENTS")};
    widgets::ReportTextFooter footer;
    footer.name = QStringLiteral("VENTESFooter");
    footer.countText = QStringLiteral("Nombre de facture = %1");
    // Each amount becomes both a grid column and a footer sum under the same caption, so the eight
    // totals read like the columns above them.
    for (int i = 0; i < kAmountColumns.size(); ++i) {
        s.columns << recapColumn(kAmountColumns[i], kAmountCaptions[i]);
        footer.sums.append({kAmountColumns[i], kAmountCaptions[i]});
    }
    s.textFooter = footer;
    s.closeName = QStringLiteral("cxButton4");
    s.excel = false;
    s.printable = context.reports != nullptr;
    s.printNeedsRow = false;
    // Runs on a later click, hence the period and label captured by value: references to the
    // constructor's arguments could be dangling by then. The context and rows are taken from the
    // screen at that moment.
    s.print = [period, depotLabel](widgets::ReportScreen& screen) {
        const widgets::ScreenContext& ctx = screen.context();
        if (ctx.reports)
            widgets::showPrint(ctx, vatRecapDocument(*ctx.reports, screen.dataset(), period, depotLabel),
                               &screen);
    };
    return s;
}

} // namespace

// The recap over all depots: no label, and `byDepot` false leaves the heading out.
TFACT_TAUX_TVA::TFACT_TAUX_TVA(const SalesScreenContext& context, Dataset& recap, const QString& period,
                               QWidget* parent)
    : TFACT_TAUX_TVA(context, recap, period, QString(), false, parent)
{
}

TFACT_TAUX_TVA::TFACT_TAUX_TVA(const SalesScreenContext& context, Dataset& recap, const QString& period,
                               const QString& depotLabel, bool byDepot, QWidget* parent)
    : ReportScreen(context, recapSetup(context, recap, period, depotLabel, byDepot), parent)
{
    // These point at widgets the base class has already built from the setup, so they can be set
    // only here, after its constructor has run.
    VENTES = grid();
    VENTESFooter = textFooter();
    cxButton4 = fermer;
    resize(1100, 600);
}

void TFACT_TAUX_TVA::IMPRIMERClick()
{
    // Goes through the button, so the call does what a user's click does, and nothing while the
    // button is disabled.
    IMPRIMER->click();
}

void TFACT_TAUX_TVA::cxButton4Click()
{
    accept();
}

TFACT_TAUX_TVA_DEPOT::TFACT_TAUX_TVA_DEPOT(const SalesScreenContext& context, Dataset& recap,
                                           const QString& period, const QString& label, QWidget* parent)
    : TFACT_TAUX_TVA(context, recap, period, label, true, parent)
{
    // The heading carries the label because the constructor above passes `byDepot` as true.
    DEPOT_LIBEL = heading;
}

// ------------------------------------------------------------------ TINFOS_FACTURE

TINFOS_FACTURE::TINFOS_FACTURE(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("INFOS_FACTURE"));
    setWindowTitle(QStringLiteral("Infos Facture"));
    Dataset& h = m_dm.ENTET_SORTIES();
    // Without a current document both figures stay blank instead of reading a field of no row.
    // They are read once, here: moving to another document afterwards does not change an open
    // dialog.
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
    // A hint in the empty box, not a check: any text can be typed.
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

// Returned exactly as typed, spaces included, whereas dateText() strips the spaces at both ends: a
// date of two spaces comes back empty, a number of two spaces does not.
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
    // Closes with the accepted result and leaves the two boxes filled, so the caller can read them
    // as long as the dialog object lives.
    accept();
}

} // namespace vorta::sales::ui
