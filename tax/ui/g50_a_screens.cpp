/*
 * Runs the G 50 A command: it asks for a period, lists other communes, and opens an editable form
 * for the one picked. The form is prefilled with the commune's TAP rows and the identity of the
 * establishment there, and the user can complete it by hand. Printing copies the boxes into a
 * G50AForm, which goes through G50APrint to a preview. The dialogs hold no printing or lookup
 * logic of their own: runG50A supplies it through their onOk and onPrint callbacks.
 */
#include "tax/ui/g50_a_screens.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "tax/ui/periode_g50.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/show_print.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::tax::ui {

namespace {

QLabel* g50aHeading(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Reads an amount box. A blank box gives a default Money, and text that does not parse throws an
// error naming the caption and quoting the text as typed, so the user can find the box.
Money g50aAmount(const QLineEdit* box, const QString& caption)
{
    QString t = box->text().trimmed();
    // Removes the narrow no-break space, the no-break space and the plain space, which may
    // separate thousands, so "12 500" is parsed as "12500".
    t.remove(QChar(0x202F)).remove(QChar(0xA0)).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return {};
    const std::optional<Money> v = Money::parse(t);
    if (!v)
        throw std::invalid_argument(
            QStringLiteral("Montant invalide pour « %1 » : « %2 ».").arg(caption, box->text()).toStdString());
    return *v;
}

} // namespace

// Takes over the list of communes and keeps it beside the grid. The grid shows just the names; the
// rest of the chosen record comes from m_communes.
Tliste_hors_commune::Tliste_hors_commune(std::vector<OtherCommune> communes, QWidget* parent)
    : QDialog(parent), m_communes(std::move(communes))
{
    setObjectName(QStringLiteral("Tliste_hors_commune"));
    setWindowTitle(QStringLiteral("Ventes hors communes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(g50aHeading(QStringLiteral("Ventes hors communes")));
    grid = new QTableWidget(int(m_communes.size()), 1, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("COMMUNES")});
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Row i shows m_communes[i], and current() relies on that match, so the grid must not be
    // sorted or filtered on its own.
    for (int i = 0; i < int(m_communes.size()); ++i)
        grid->setItem(i, 0, new QTableWidgetItem(m_communes[size_t(i)].name));
    // Preselects the first commune, so Ok works without a click in the list. An empty list has no
    // current row.
    if (!m_communes.empty())
        grid->setCurrentCell(0, 0);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Annuler"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // The callback runs while the picker is still open, since it may use the picker as the parent
    // of another window; the picker closes once the callback returns.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (onOk)
            onOk(current());
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(182, 326);
    // The window manager cuts a title wider than the window.
    setMinimumWidth(widgets::titleBarWidth(*this));
}

// Gives the commune of the selected row, or nothing when no row is current, as with an empty list.
// The caller has to handle that case.
std::optional<OtherCommune> Tliste_hors_commune::current() const
{
    const int row = grid->currentRow();
    if (row < 0 || row >= int(m_communes.size()))
        return std::nullopt;
    return m_communes[size_t(row)];
}

// The form starts blank apart from the zero amounts; the caller fills in the boxes and calls
// setTap before showing it.
TG50_A::TG50_A(TDM& dm, UserInteraction& ui, QWidget* parent) : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("TG50_A"));
    setWindowTitle(QStringLiteral("Edition G 50 A"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(g50aHeading(QStringLiteral("Edition G 50 A")));
    auto* title = g50aHeading(QStringLiteral("DECLARATION SERIE G N° 50 A"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto make = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // The creation order is also the focus order, as no other tab order is set, so Enter goes down
    // the left column and then the right one. Moving one of these lines changes that path.
    direction = make("direction");
    inspection = make("inspection");
    recette = make("recette");
    COMMUNE = make("COMMUNE");
    adresse = make("adresse");
    activite = make("activite");
    NIF = make("NIF");
    AI = make("AI");
    periode = make("periode");
    a = make("a");
    le = make("le");
    // The mask requires two digits for the day and two for the month, while the digits of the year
    // are optional. It checks the shape and not whether the date exists.
    le->setInputMask(QStringLiteral("99/99/0000;_"));
    auto* g = new QGridLayout;
    const std::pair<const char*, QLineEdit*> left[] = {
        {"DIRECTION", direction}, {"INSPECTION", inspection}, {"RECETTE", recette},
        {"COMMUNE", COMMUNE},     {"Adresse", adresse},       {"Activité", activite},
    };
    const std::pair<const char*, QLineEdit*> right[] = {
        {"NIF", NIF}, {"A.I.", AI}, {"Periode", periode}, {"A", a}, {"Le", le},
    };
    int row = 0;
    for (const auto& [caption, box] : left) {
        g->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        g->addWidget(box, row++, 1);
    }
    row = 0;
    for (const auto& [caption, box] : right) {
        g->addWidget(new QLabel(QString::fromUtf8(caption)), row, 2);
        g->addWidget(box, row++, 3);
    }
    layout->addLayout(g);
    tapGrid = new QTableWidget(0, 5, this);
    tapGrid->setObjectName(QStringLiteral("VUE_TAP"));
    tapGrid->setHorizontalHeaderLabels({QStringLiteral("CODE"), QStringLiteral("LIBELLE"),
                                        QStringLiteral("CA"), QStringLiteral("IMPO"), QStringLiteral("TAP")});
    tapGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tapGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(tapGrid, 1);
    auto* irg = new QGridLayout;
    // Created after the TAP grid, so these boxes come after it in the focus order. DETAIL is made
    // between irg2 and mirg2 and gets the focus there, although it stands to the left of both.
    IRG1 = make("IRG1");
    mirg1 = make("mirg1");
    irg2 = make("irg2");
    DETAIL = make("DETAIL");
    mirg2 = make("mirg2");
    irg3 = make("irg3");
    mirg3 = make("mirg3");
    // DETAIL is left out because it holds text. The six amounts start at "0", so an untouched box
    // is read as zero.
    for (QLineEdit* b : {IRG1, mirg1, irg2, mirg2, irg3, mirg3}) {
        b->setAlignment(Qt::AlignRight);
        b->setText(QStringLiteral("0"));
    }
    irg->addWidget(new QLabel(QStringLiteral("IRG/ Traitements salaires, pensions et rentes viagères")), 0, 0,
                   1, 2);
    irg->addWidget(IRG1, 0, 2);
    irg->addWidget(mirg1, 0, 3);
    irg->addWidget(new QLabel(QStringLiteral("IRG/ Autres retenues à la source")), 1, 0);
    irg->addWidget(DETAIL, 1, 1);
    irg->addWidget(irg2, 1, 2);
    irg->addWidget(mirg2, 1, 3);
    irg->addWidget(new QLabel(QStringLiteral("IBS/ Revenus entr. étrangères non installées en Algérie ")), 2,
                   0, 1, 2);
    irg->addWidget(irg3, 2, 2);
    irg->addWidget(mirg3, 2, 3);
    layout->addLayout(irg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn4 = new QPushButton(QStringLiteral("Imprimer"), this);
    BitBtn5 = new QPushButton(QStringLiteral("Fermer"), this);
    for (QPushButton* b : {BitBtn4, BitBtn5}) {
        // With auto-default off, Enter on a focused button is passed on to keyPressEvent and moves
        // the focus, instead of printing or closing the form.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // An error thrown while the form is read or printed is handled by guarded, so the form stays
    // open with its contents. Without a callback the button does nothing.
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        if (onPrint)
            guarded(onPrint);
    });
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::accept);
    resize(656, 468);
    direction->setFocus();
}

// Taking Enter here also keeps it from the dialog's own handling, which could click a default
// button. Other keys go on to the base class.
void TG50_A::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next box, as on the paper form's order.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    Screen::keyPressEvent(e);
}

// Keeps the rows themselves as well as showing them, because form() hands them to the print and
// the grid holds formatted text.
void TG50_A::setTap(std::vector<G50TapRow> rows)
{
    m_tap = std::move(rows);
    tapGrid->setRowCount(0);
    auto cell = [](const QString& t, bool number) {
        auto* it = new QTableWidgetItem(t);
        if (number)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return it;
    };
    for (const G50TapRow& r : m_tap) {
        const int row = tapGrid->rowCount();
        tapGrid->insertRow(row);
        tapGrid->setItem(row, 0, cell(r.code, false));
        tapGrid->setItem(row, 1, cell(r.label, false));
        tapGrid->setItem(row, 2, cell(formatNumber(r.turnover, QStringLiteral("#,0")), true));
        tapGrid->setItem(row, 3, cell(formatNumber(r.taxable, QStringLiteral("#,0")), true));
        tapGrid->setItem(row, 4, cell(formatNumber(r.tap, QStringLiteral("#,0")), true));
    }
    // The totals are added to the grid as a last row with no code or label. They are not put into
    // m_tap, so the print receives the detail rows alone.
    const G50TapTotals t = g50TapTotals(m_tap);
    const int row = tapGrid->rowCount();
    tapGrid->insertRow(row);
    tapGrid->setItem(row, 2, cell(formatNumber(t.turnover, QStringLiteral("#,0")), true));
    tapGrid->setItem(row, 3, cell(formatNumber(t.taxable, QStringLiteral("#,0")), true));
    tapGrid->setItem(row, 4, cell(formatNumber(t.tap, QStringLiteral("#,0")), true));
}

// Copies the boxes into a plain structure for the print. The first invalid amount throws, so the
// caller gets either a complete form or none.
G50AForm TG50_A::form() const
{
    G50AForm f;
    f.direction = direction->text();
    f.inspection = inspection->text();
    f.recette = recette->text();
    f.commune = COMMUNE->text();
    f.address = adresse->text();
    f.activity = activite->text();
    f.nif = NIF->text();
    f.ai = AI->text();
    f.periode = periode->text();
    f.place = a->text();
    f.date = le->text();
    f.detail = DETAIL->text();
    f.irg1 = g50aAmount(IRG1, QStringLiteral("IRG salaires : base"));
    f.mirg1 = g50aAmount(mirg1, QStringLiteral("IRG salaires : montant"));
    f.irg2 = g50aAmount(irg2, QStringLiteral("IRG autres retenues : base"));
    f.mirg2 = g50aAmount(mirg2, QStringLiteral("IRG autres retenues : montant"));
    f.irg3 = g50aAmount(irg3, QStringLiteral("IBS entreprises étrangères : base"));
    f.mirg3 = g50aAmount(mirg3, QStringLiteral("IBS entreprises étrangères : montant"));
    // Taken from the stored rows and not from the grid, whose amounts have been formatted without
    // decimals.
    f.tap = m_tap;
    return f;
}

namespace {

// Uses the runner supplied by the context when there is one, and otherwise the dialog's own modal
// loop.
int runG50ADialog(const widgets::ScreenContext& c, QDialog& d)
{
    return c.run ? c.run(d) : d.exec();
}

// Carries out the whole command. The picker and the form are local objects, so their callbacks can
// refer to the variables here without outliving them.
void runG50A(const TaxCommandDeps& deps)
{
    const widgets::ScreenContext c = deps.context();
    // Without a data module or a user interface there is nothing to query or show, so the command
    // ends silently.
    if (!c.dm || !c.ui)
        return;
    TDM& dm = *c.dm;
    UserInteraction& ui = *c.ui;
    // The context's clock takes precedence over the system date, so the date proposed in the
    // period box can be controlled from outside.
    const QDate today = c.clock ? c.clock->today() : QDate::currentDate();
    // Reads a field of the current dossier, trimmed, and gives an empty string when that dataset
    // is not open.
    auto dossier = [&](const char* field) {
        return dm.DOSSIERS().isActive() ? dm.DOSSIERS().field(field).asString().trimmed() : QString();
    };
    TPERIODE_G50 periodBox(deps.parent);
    const G50Company company = readG50Company(dm.TR_VORTA, dossier("COMMUNE"), {});
    periodBox.ANNEE->setValue(company.fiscalYear);
    periodBox.prepare(dossier("COMMUNE"), today);
    runG50ADialog(c, periodBox);
    const G50Period period = periodBox.period();
    const int year = company.fiscalYear;
    const int own = communeIdByCode(dm.TR_VORTA, dossier("CODE_COMMUNE"));
    const QString companyAi = dossier("A_I");

    Tliste_hors_commune picker(otherCommunes(dm.TR_VORTA, own, period, year), deps.parent);
    // Called by the picker's Ok, with no value if the list was empty; the form then opens without
    // a commune and with an empty TAP list.
    picker.onOk = [&](const std::optional<OtherCommune>& commune) {
        // The picker is the form's parent and is still open at this point. The form is destroyed
        // at the end of the callback, before its parent.
        TG50_A form(dm, ui, &picker);
        if (c.run)
            form.setModalRunner(c.run);
        // The dossier's value is a starting point that the establishment's own replaces below. The
        // other identity boxes have no such default and stay blank if no establishment is found.
        form.AI->setText(companyAi);
        if (commune) {
            // The TAP rows depend on the commune alone, so they are shown even when no
            // establishment is found there.
            form.setTap(g50TapRows(dm.TR_VORTA, period, year, commune->id, false));
            form.COMMUNE->setText(commune->name);
            if (const std::optional<G50AEstablishment> e = establishmentIn(dm.TR_VORTA, commune->id)) {
                form.direction->setText(e->direction);
                form.inspection->setText(e->inspection);
                form.recette->setText(e->recette);
                form.adresse->setText(e->address);
                form.AI->setText(e->ai);
                form.NIF->setText(e->nif);
                form.activite->setText(e->activity);
            } else {
                // Never another depot's identity on a commune's return.
                ui.warn(noEstablishmentMessage(commune->name));
            }
        } else {
            form.setTap({});
        }
        form.onPrint = [&] {
            // Thrown inside the print callback, so the form's guarded call handles it and the form
            // remains open.
            if (!c.reports)
                throw std::runtime_error("Le projet de rapports n'est pas chargé.");
            // The boxes are read at each click, so later corrections are printed. An invalid
            // amount stops here, before a report runner is created.
            const G50AForm f = form.form();
            report::ReportRunner runner(*c.reports);
            G50APrint print(runner);
            // Comes before the preview because it returns the layout that the preview needs,
            // prepared from the form and the period.
            const QString layout = print.prepare(f, period);
            widgets::showPrint(c, runner.preview(layout), &form);
        };
        runG50ADialog(c, form);
    };
    runG50ADialog(c, picker);
}

} // namespace

// Adds the command to the table. The dependencies are captured by copy, so the command can run
// after the caller's object is gone, and the context is asked for anew at each run.
void registerG50ACommand(CommandTable& table, const TaxCommandDeps& deps)
{
    table.add(Command{
        QStringLiteral("SrieG50A1Click"), QStringLiteral("Série G50 A"), CommandCheck::None, 0, {}, [deps] {
            runG50A(deps);
        }});
}

} // namespace vorta::tax::ui
