/*
 * Builds four modal dialogs in code and turns leaving a box or pressing a button into work on
 * datasets of the data module. The transport and issuer dialogs edit the current row of
 * ENTET_SORTIES through a DataBinder: reload fills the boxes from the row and flush writes them
 * back, so a flush has to come before a step that reads the header. The purchases dialog shows
 * rows opened by customerProducts and keeps its footer in step through the dataset's signals. The
 * total dialog touches no dataset; its caller reads value() from it.
 */
#include "sales/ui/entry_dialogs.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "sales/entry_extras.h"
#include "sales/sales_common.h"
#include "sales/sales_entry.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/lookup_box.h"
#include "ui_common/transport_form.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::sales::ui {

using data::Dataset;
using widgets::LookupBox;

namespace {

// Runs `left` each time the focus leaves `box`.
class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget* box, std::function<void()> left) : QObject(box), m_left(std::move(left))
    {
        // Qt deletes the watcher with the box, its parent, so the filter cannot outlive what it
        // watches.
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt also sends FocusOut when a popup opens or the window is deactivated, so the callback
        // can run several times without the text having changed and has to bear repetition.
        if (e->type() == QEvent::FocusOut)
            m_left();
        // False lets the box handle the event as well; true would withhold the focus change from
        // it.
        return false;
    }

private:
    // Called without a test, so it must hold a function: an empty std::function throws when
    // called.
    std::function<void()> m_left;
};

void onLeave(QWidget* box, std::function<void()> left)
{
    // The pointer need not be kept, since the box owns the watcher.
    new LeaveWatcher(box, std::move(left));
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog a push button is auto-default, so Enter pressed in a line edit could click it.
    b->setAutoDefault(false);
    return b;
}

// The row has no parent yet; the layout it is added to takes ownership.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ------------------------------------------------------------------ TBON_TRANSPORT

TBON_TRANSPORT::TBON_TRANSPORT(const SalesScreenContext& context, SalesEntry& entry, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_entry(entry)
{
    setObjectName(QStringLiteral("BON_TRANSPORT"));
    setWindowTitle(QStringLiteral("Bon de transport"));
    Dataset& h = m_dm.ENTET_SORTIES();
    // Has to exist before the TransportForm, which receives it by reference.
    m_binder = new widgets::DataBinder(h, m_ui, this);
    widgets::TransportFormSetup setup;
    setup.destinationColumn = QStringLiteral("ID_DESTINATION");
    setup.truckColumn = QStringLiteral("ID_CAMION");
    setup.driverColumn = QStringLiteral("ID_CHAUF1");
    setup.truckName = QStringLiteral("CAMION");
    setup.priceName = QStringLiteral("PU");
    m_form = std::make_unique<widgets::TransportForm>(m_dm, *m_binder, setup, this);
    // These public pointers are shortcuts to widgets the form has built, so they can be set only
    // after it, and must be set before onLeave uses them below.
    DESTINATION = m_form->destination;
    arrive = m_form->arrival;
    puTr = m_form->destinationPrice;
    CAMION = m_form->truck;
    fournisseur = m_form->supplierName;
    CHAUFFEUR = m_form->driver;
    QTE_TR = m_form->quantity;
    PU = m_form->price;
    MONTANT_TR = m_form->amount;

    auto* main = new QVBoxLayout(this);
    main->addLayout(m_form->layout);
    cxButton1 = button("cxButton1", QStringLiteral("Fermer"), this);
    Imprimer = button("Imprimer", QStringLiteral("Imprimer"), this);
    Imprimer->hide();
    main->addLayout(buttonRow({Imprimer, cxButton1}));
    connect(cxButton1, &QPushButton::clicked, this, &TBON_TRANSPORT::cxButton1Click);
    onLeave(CAMION, [this] { CAMIONExit(); });
    onLeave(DESTINATION, [this] { DESTINATIONExit(); });
    // The driver shares the destination's handler, which flushes the boxes before the entry logic
    // runs.
    onLeave(CHAUFFEUR, [this] { DESTINATIONExit(); });
    // Keeps the echoes right when the header row changes by another route than the exit handlers
    // here.
    connect(&h, &Dataset::rowChanged, this, &TBON_TRANSPORT::refreshEchoes);
    m_binder->reload(true);
    refreshEchoes();
}

// Defined here because the header only forward-declares TransportForm, and unique_ptr needs the
// complete type to delete it.
TBON_TRANSPORT::~TBON_TRANSPORT() = default;

void TBON_TRANSPORT::refreshEchoes()
{
    m_form->refresh();
}

// Passes the typed text itself to the entry logic, then reloads the boxes to show what the header
// now holds. The reload also runs when the guarded call fails.
void TBON_TRANSPORT::CAMIONExit()
{
    guarded([&] { m_entry.truckExit(CAMION->currentText()); });
    m_binder->reload(false);
    refreshEchoes();
}

void TBON_TRANSPORT::DESTINATIONExit()
{
    // The flush comes first so that destinationExit works on a header holding the current boxes;
    // if it throws, destinationExit is not reached.
    guarded([&] {
        m_binder->flush();
        m_entry.destinationExit(m_form->destinationArrival());
    });
    m_binder->reload(false);
    refreshEchoes();
}

void TBON_TRANSPORT::cxButton1Click()
{
    // Writes the box still being typed in to the header. Nothing is posted here, so saving the row
    // stays with the caller.
    guarded([&] { m_binder->flush(); });
    accept();
}

// ------------------------------------------------------------------ TVENTE_CLIENT_PRODUITS

TVENTE_CLIENT_PRODUITS::TVENTE_CLIENT_PRODUITS(const SalesScreenContext& context, const QVariant& customer,
                                               const QString& name, const QDate& from, const QDate& to,
                                               QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context), m_customer(customer)
{
    setObjectName(QStringLiteral("VENTE_CLIENT_PRODUITS"));
    setWindowTitle(QStringLiteral("Ventes Par client/Produits"));
    resize(900, 560);
    // Opens the rows for the first period; reopen() makes the same call with the typed dates.
    Dataset& rows = customerProducts(m_dm, customer, from, to);
    rows.defineField(QStringLiteral("PU")).setDisplayFormat(QStringLiteral("#,0.00"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Day first with a four-digit year: 5 March 2024 shows as 05/03/2024.
    DU = new QLineEdit(from.toString(QStringLiteral("dd/MM/yyyy")), this);
    DU->setObjectName(QStringLiteral("DU"));
    AU = new QLineEdit(to.toString(QStringLiteral("dd/MM/yyyy")), this);
    AU->setObjectName(QStringLiteral("AU"));
    client = new QLabel(name, this);
    client->setObjectName(QStringLiteral("client"));
    top->addWidget(new QLabel(QStringLiteral("Du"), this));
    top->addWidget(DU);
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(AU);
    top->addWidget(client, 1);
    main->addLayout(top);
    cxGrid1 = new widgets::DatasetGrid(rows, m_ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QList<widgets::GridColumn> columns{
        widgets::GridColumn::plain("REF", "REF"), widgets::GridColumn::plain("DESIGNATION", "DESIGNATION"),
        widgets::GridColumn::plain("DATE_PIECE", "DATE"), widgets::GridColumn::plain("QTE", "QTE"),
        widgets::GridColumn::plain("PU", "PRIX UNI.")};
    // Taken by reference, otherwise only copies would change, and done before setColumns receives
    // the list.
    for (widgets::GridColumn& c : columns)
        c.editable = false;
    cxGrid1->setColumns(columns);
    cxGrid1->setReadOnly(true);
    main->addWidget(cxGrid1, 1);
    cxGrid1Footer = new QLabel(this);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    main->addWidget(cxGrid1Footer);
    IMPRIMER = button("IMPRIMER", QStringLiteral("Imprimer"), this);
    cxButton3 = button("cxButton3", QStringLiteral("Fermer"), this);
    main->addLayout(buttonRow({IMPRIMER, cxButton3}));
    connect(IMPRIMER, &QPushButton::clicked, this, &TVENTE_CLIENT_PRODUITS::IMPRIMERClick);
    connect(cxButton3, &QPushButton::clicked, this, &TVENTE_CLIENT_PRODUITS::cxButton3Click);
    // editingFinished comes on Enter as well as on leaving the box, so either one reopens the
    // rows.
    connect(DU, &QLineEdit::editingFinished, this, &TVENTE_CLIENT_PRODUITS::DUExit);
    connect(AU, &QLineEdit::editingFinished, this, &TVENTE_CLIENT_PRODUITS::AUExit);
    connect(&rows, &Dataset::resetDone, this, &TVENTE_CLIENT_PRODUITS::refreshFooter);
    // The dataset was opened before resetDone was connected, so the first footer has to be asked
    // for directly.
    refreshFooter();
}

// Deleting a child widget also removes it from its parent, so the base destructor does not delete
// it a second time.
TVENTE_CLIENT_PRODUITS::~TVENTE_CLIENT_PRODUITS()
{
    // The grid follows a dataset of the data module, closed by the caller afterwards.
    delete cxGrid1;
}

// Needs both dates: while either one cannot be read, the rows shown stay as they are.
void TVENTE_CLIENT_PRODUITS::reopen()
{
    const std::optional<QDate> from = parseDate(DU->text(), QDate::currentDate().year());
    const std::optional<QDate> to = parseDate(AU->text(), QDate::currentDate().year());
    if (!from || !to)
        return;
    // The footer needs no call here, as resetDone triggers it.
    guarded([&] { customerProducts(m_dm, m_customer, *from, *to); });
}

void TVENTE_CLIENT_PRODUITS::refreshFooter()
{
    Dataset& rows = m_dm.ds(QStringLiteral("VENTE_CLIENT_PRODUITS"));
    double quantity = 0;
    Money prices;
    int count = 0;
    if (rows.isActive()) {
        // Loads the remaining rows first, otherwise the totals would cover only those fetched so
        // far.
        rows.fetchAll();
        const int q = rows.field(QStringLiteral("QTE")).index(), p = rows.field(QStringLiteral("PU")).index();
        for (int r = 0; r < rows.recordCount(); ++r, ++count) {
            const QVariant v = rows.valueAt(r, q);
            quantity += v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
            prices += moneyFromVariant(rows.valueAt(r, p));
        }
    }
    // A plain mean over the rows, not weighted by quantity: 10 pieces at 5.00 and 1 at 9.00 give
    // 14.00 / 2 = 7.00. With no rows it stays zero instead of dividing by zero.
    const Money average = count ? (prices / Money::fromInt(count)) : Money();
    cxGrid1Footer->setText(QStringLiteral("QTE : %1    PRIX UNI. moyen : %2")
                               .arg(formatNumber(quantity, QStringLiteral("#,0.##")),
                                    formatNumber(average, QStringLiteral("#,0.00"))));
}

void TVENTE_CLIENT_PRODUITS::DUExit()
{
    reopen();
}

void TVENTE_CLIENT_PRODUITS::AUExit()
{
    reopen();
}

// Enter in DU moves to AU, and leaving DU fires its editingFinished, which reopens the rows. Other
// widgets get false.
bool TVENTE_CLIENT_PRODUITS::enterPressed(QWidget* focus)
{
    if (focus == DU || focus == AU) {
        AU->setFocus();
        return true;
    }
    return false;
}

void TVENTE_CLIENT_PRODUITS::IMPRIMERClick()
{
    Dataset& rows = m_dm.ds(QStringLiteral("VENTE_CLIENT_PRODUITS"));
    if (!rows.isActive() || rows.isEmpty())
        return;
    guarded([&] {
        // A function supplied in the context replaces the file dialog. An empty path means the
        // choice was cancelled.
        QString path =
            m_ctx.askExcelFile
                ? m_ctx.askExcelFile(this)
                : QFileDialog::getSaveFileName(this, QString(), fileDialogFolderOf(m_ctx.programFolder),
                                               QStringLiteral("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
        // "ventes" becomes "ventes.xlsx"; "ventes.xls" keeps its suffix.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xlsx");
        // Used only when the context brings no opener; as a local it lasts through the export
        // call.
        excel::SystemDesktopOpener system;
        widgets::exportGrid(*cxGrid1, path, m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

void TVENTE_CLIENT_PRODUITS::cxButton3Click()
{
    accept();
}

// ------------------------------------------------------------------ TENTET_FACTURE

TENTET_FACTURE::TENTET_FACTURE(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("ENTET_FACTURE"));
    setWindowTitle(QStringLiteral("Entête facture"));
    resize(560, 320);
    m_binder = new widgets::DataBinder(m_dm.ENTET_SORTIES(), m_ui, this);
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const QList<QPair<const char*, const char*>> boxes{
        {"RAISON_SOCIALE", "Raison sociale"},    {"ADRESSE_RAISON_SOCIALE", "Adresse"},
        {"ACTIVITE_RAISON_SOCIALE", "Activité"}, {"RC_RAISON_SOCIALE", "R.C."},
        {"AI_RAISON_SOCIALE", "A.I."},           {"IF_RAISON_SOCIALE", "N.I.F."},
        {"NIS_RAISON_SOCIALE", "N.I.S."},        {"CAPITAL", "Capital"}};
    // The column name serves both as the binding and as the object name.
    for (const auto& [column, caption] : boxes) {
        auto* box = m_binder->lineEdit(QLatin1String(column), this);
        box->setObjectName(QLatin1String(column));
        // Captions such as "Activité" hold accented letters, which reading the bytes as Latin-1
        // would garble.
        form->addRow(QString::fromUtf8(caption), box);
    }
    main->addLayout(form);
    Imprimer = button("Imprimer", QStringLiteral("Fermer"), this);
    main->addLayout(buttonRow({Imprimer}));
    connect(Imprimer, &QPushButton::clicked, this, &TENTET_FACTURE::ImprimerClick);
    // Comes last because it fills the boxes created above.
    m_binder->reload(true);
}

void TENTET_FACTURE::ImprimerClick()
{
    const bool ok = guarded([&] {
        // Flushed before the post, which would otherwise miss the text of the box being left.
        m_binder->flush();
        Dataset& h = m_dm.ENTET_SORTIES();
        if (h.isEditing())
            h.post();
    });
    // After a failed flush or post the dialog stays open, so the entry can be corrected.
    if (ok)
        accept();
}

// ------------------------------------------------------------------ TTTC_FACT

TTTC_FACT::TTTC_FACT(TDM& dm, UserInteraction& ui, QWidget* parent) : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("TTC_FACT"));
    setWindowTitle(QStringLiteral("TTC Facture"));
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("TTC"), this));
    // Left untouched, the box makes value() return zero.
    ttc = new QLineEdit(QStringLiteral("0"), this);
    ttc->setObjectName(QStringLiteral("ttc"));
    ttc->setAlignment(Qt::AlignRight);
    row->addWidget(ttc, 1);
    cxLabel1 = button("cxLabel1", QStringLiteral("X"), this);
    cxLabel1->setFlat(true);
    row->addWidget(cxLabel1);
    main->addLayout(row);
    Button1 = button("Button1", QStringLiteral("Fermer"), this);
    main->addLayout(buttonRow({Button1}));
    connect(Button1, &QPushButton::clicked, this, &TTTC_FACT::Button1Click);
    connect(cxLabel1, &QPushButton::clicked, this, &TTTC_FACT::cxLabel1Click);
}

// Accepts spaces between thousands and a decimal comma: "12 500,75" becomes "12500.75" before
// parsing. The text is read at each call, so the dialog object must still exist when the caller
// asks.
Money TTTC_FACT::value() const
{
    QString text = ttc->text();
    text.remove(QChar(' '));
    text.replace(QChar(','), QChar('.'));
    return Money::parse(text).value_or(Money());
}

bool TTTC_FACT::enterPressed(QWidget* focus)
{
    // Enter in the amount only moves the focus to the button; it does not close the dialog from
    // here.
    if (focus == ttc) {
        Button1->setFocus();
        return true;
    }
    return false;
}

void TTTC_FACT::Button1Click()
{
    accept();
}

void TTTC_FACT::cxLabel1Click()
{
    accept();
}

} // namespace vorta::sales::ui
