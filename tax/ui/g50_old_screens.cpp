/*
 * Builds the screens of the older G50 return and registers the menu commands that open them. A
 * builder command asks for the period, builds and stores the return without a commit, then gives a
 * copy to the editor TG50. Each box left in the editor writes into m_record, and showReturn
 * refills the boxes from it. The editor settles the pending transaction itself: validating commits
 * it, closing either saves or rolls back. Tliste_g50 works on the stored returns directly, storing
 * after each edited cell, and TIRGS only displays. Prints and exports are hooks which the commands
 * fill before running a screen.
 */
#include "tax/ui/g50_old_screens.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/report/report_runner.h"
#include "tax/g50_old_prints.h"
#include "tax/g50_prints.h"
#include "tax/ui/periode_g50.h"
#include "tax/ui/workbook_path.h"
#include "ui_common/show_print.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta::tax::ui {

namespace {

// The bases show their centimes, every other amount whole dinars.
QString oldBoxText(const G50OldReturn& r, const QString& column)
{
    // A missing value gives an empty text before any formatting, so amount() is not asked for a
    // column that holds nothing.
    const QVariant v = r.value(column);
    if (!v.isValid() || v.isNull())
        return {};
    // Among the columns that are no amounts, a date is recognised by the type of the stored value,
    // not by the column's name. boxLeft and cellEdited parse dates as dd/MM/yyyy, so a change in
    // the form shown here has to be matched in both.
    if (!G50OldReturn::isAmount(column)) {
        if (v.metaType() == QMetaType::fromType<QDate>())
            return formatDate(v.toDate());
        return v.toString();
    }
    // The mask follows from the column's name: ASSIETTE_E1L20 gets "#,0.00" and MNT_E1L20 gets
    // "#,0". The second prefix is needed for TOTAL_ASSIETTE_IRG, which does not begin with
    // ASSIETTE. Only the text is affected; the record keeps its centimes.
    const bool base =
        column.startsWith(QLatin1String("ASSIETTE")) || column.startsWith(QLatin1String("TOTAL_ASSIETTE"));
    return formatNumber(r.amount(column), base ? QStringLiteral("#,0.00") : QStringLiteral("#,0"));
}

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The scroll area takes ownership of the content and is itself unparented until addTab adopts it.
// Without the resizable flag the content would not widen with the tab.
QWidget* scrolledPage(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    return area;
}

// The item belongs to nobody until setItem hands it to a grid, which then deletes it.
QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* it = new QTableWidgetItem(text);
    if (number)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

// A read-only grid with its rows and a footer row of sums in bold.
QTableWidget* readOnlyGrid(QWidget* parent, const QStringList& captions)
{
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 1 takes the spare width, so the captions must number at least two.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return grid;
}

// Appends the footer below the rows already present, so it has to be called after the last data
// row is in. The keys of sums are column indexes; a column without a key gets no item at all, and
// item() returns null for it.
void addFooter(QTableWidget* grid, const QHash<int, Money>& sums, const QString& mask)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        QTableWidgetItem* c = cell(formatNumber(it.value(), mask), true);
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        grid->setItem(row, it.key(), c);
    }
}

} // namespace

// Takes the record as its own working copy, while the figures are read only here, to fill the two
// tables. The order matters: the tables exist before the pages that lay them out, the pages before
// showReturn looks for their boxes. The hooks and the two recovery lists are still empty when the
// constructor ends.
TG50::TG50(TDM& dm, UserInteraction& ui, G50OldReturn record, const G50OldFigures& figures, bool stampOnly,
           QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent), m_record(std::move(record))
{
    setObjectName(QStringLiteral("TG50"));
    setWindowTitle(QStringLiteral("G50"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Edition G 50")));
    pages = new QTabWidget(this);
    VUE_TAP = readOnlyGrid(this, {QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("CA"),
                                  QStringLiteral("IMPO"), QStringLiteral("TAP")});
    VUE_TAP->setObjectName(QStringLiteral("VUE_TAP"));
    VUE_TVA = readOnlyGrid(this, {QStringLiteral("CODE"), QStringLiteral("TOTAL C.A."),
                                  QStringLiteral("C.A. EXONERE"), QStringLiteral("C.A. IMPOSABLE"),
                                  QStringLiteral("TX"), QStringLiteral("TVA")});
    VUE_TVA->setObjectName(QStringLiteral("VUE_TVA"));
    // A stamp-only return shows no TAP and no VAT table.
    if (!stampOnly) {
        for (const G50TapRow& t : figures.tap) {
            const int row = VUE_TAP->rowCount();
            VUE_TAP->insertRow(row);
            VUE_TAP->setItem(row, 0, cell(t.code));
            VUE_TAP->setItem(row, 1, cell(t.label));
            VUE_TAP->setItem(row, 2, cell(formatNumber(t.turnover, QStringLiteral("#,0")), true));
            VUE_TAP->setItem(row, 3, cell(formatNumber(t.taxable, QStringLiteral("#,0")), true));
            VUE_TAP->setItem(row, 4, cell(formatNumber(t.tap, QStringLiteral("#,0")), true));
        }
        // The TAP totals come from g50TapTotals, whereas the VAT totals are added up row by row in
        // the loop that fills the table.
        const G50TapTotals tap = g50TapTotals(figures.tap);
        addFooter(VUE_TAP, {{2, tap.turnover}, {3, tap.taxable}, {4, tap.tap}}, QStringLiteral("#,0"));
        Money ca, exo, imp, vat;
        for (const procedures::VatCodeTurnover& v : figures.vat) {
            const int row = VUE_TVA->rowCount();
            VUE_TVA->insertRow(row);
            VUE_TVA->setItem(row, 0, cell(v.code));
            VUE_TVA->setItem(row, 1, cell(formatNumber(v.turnover, QStringLiteral("#,0")), true));
            VUE_TVA->setItem(row, 2, cell(formatNumber(v.exempt, QStringLiteral("#,0")), true));
            VUE_TVA->setItem(row, 3, cell(formatNumber(v.taxable, QStringLiteral("#,0")), true));
            VUE_TVA->setItem(row, 4, cell(formatNumber(v.rate, QStringLiteral("#,0.00")), true));
            VUE_TVA->setItem(row, 5, cell(formatNumber(v.vat, QStringLiteral("#,0")), true));
            ca += Money::fromInt(v.turnover);
            exo += Money::fromInt(v.exempt);
            imp += Money::fromInt(v.taxable);
            vat += Money::fromInt(v.vat);
        }
        // Keys 1, 2, 3 and 5 leave out column 0, the code, and column 4, the rate, since a sum of
        // rates means nothing.
        addFooter(VUE_TVA, {{1, ca}, {2, exo}, {3, imp}, {5, vat}}, QStringLiteral("#,0"));
    }
    // page1() and page3() put VUE_TAP and VUE_TVA into their layouts, which moves the grids from
    // this screen to the page. For a stamp-only return both are still placed, but with headers
    // only and no footer.
    pages->addTab(scrolledPage(page1()), QStringLiteral("PAGE 01"));
    pages->addTab(scrolledPage(page2()), QStringLiteral("PAGE 02"));
    pages->addTab(scrolledPage(page3()), QStringLiteral("PAGE 03"));
    // The captions follow the field order that oldListRows gives a row: name, number, date, amount
    // with tax, VAT. The rows arrive later through setLists.
    auto listGrid = [this] {
        return readOnlyGrid(this, {QStringLiteral("DENOMINATION"), QStringLiteral("N° FACT"),
                                   QStringLiteral("DATE"), QStringLiteral("T.T.C."), QStringLiteral("TVA")});
    };
    recoveryGrid = listGrid();
    // readOnlyGrid already stretches column 1, so the name and the invoice number share the spare
    // width.
    recoveryGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    omittedGrid = listGrid();
    omittedGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    pages->addTab(recoveryGrid, QStringLiteral("ETAT DE RECUPERATION T.V.A."));
    pages->addTab(omittedGrid, QStringLiteral("ETAT DE RECUPERATION T.V.A. OMISE"));
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // A push button in a dialog is auto-default unless told otherwise, and Enter in a box
        // would then press one of them. Here Enter should just finish the box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BitBtn4 = button(QStringLiteral("Imprimer"));
    Button1 = button(QStringLiteral("Recap. G50"));
    Button2 = button(QStringLiteral("Etat T.V.A. mois"));
    Button4 = button(QStringLiteral("Etat T.V.A. omise"));
    Button3 = button(QStringLiteral("Excel"));
    buttons->addStretch(1);
    BitBtn1 = button(QStringLiteral("Valider"));
    BitBtn5 = button(QStringLiteral("Fermer"));
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TG50::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TG50::BitBtn5Click);
    // Takes a pointer to the hook member rather than the hook, so the member is read at click time
    // and may be assigned after construction. An empty hook makes the button do nothing; whatever
    // a hook throws reaches guarded().
    auto run = [this](QPushButton* b, std::function<void()> TG50::*hook) {
        connect(b, &QPushButton::clicked, this, [this, hook] {
            if (this->*hook)
                guarded([this, hook] { (this->*hook)(); });
        });
    };
    run(BitBtn4, &TG50::onPrint);
    run(Button1, &TG50::onRecap);
    run(Button2, &TG50::onRecovery);
    run(Button4, &TG50::onOmitted);
    run(Button3, &TG50::onExcel);
    resize(900, 680);
    // Has to come last: it searches the children of this screen, and the boxes become such only
    // once their pages are added as tabs.
    showReturn();
}

// Makes the box of one column and ties it to the record in two ways: the object name lets
// showReturn find it, and m_boxes lets boxLeft read it. Call it once per column, because a second
// call would replace the entry in m_boxes and edits in the first box would then be looked up in
// the wrong one. The box has no parent until a layout takes it.
QLineEdit* TG50::makeBox(const QString& column, bool readOnly)
{
    auto* b = new QLineEdit;
    b->setObjectName(column);
    if (G50OldReturn::isAmount(column))
        b->setAlignment(Qt::AlignRight);
    b->setReadOnly(readOnly);
    // The text columns' sizes in G50: longer text could not be stored.
    if (column == QLatin1String("DIRECTION") || column == QLatin1String("INSPECTION") ||
        column == QLatin1String("RECETTE"))
        b->setMaxLength(32);
    else if (column == QLatin1String("PERIODE_E1M10"))
        b->setMaxLength(8);
    else if (column.startsWith(QLatin1String("LIBELLE_")))
        b->setMaxLength(64);
    m_boxes.insert(column, b);
    connect(b, &QLineEdit::editingFinished, this, [this, column] { boxLeft(column); });
    return b;
}

QWidget* TG50::page1()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("DIRECTION")), 0, 0);
    g->addWidget(makeBox(QStringLiteral("DIRECTION")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("INSPECTION")), 1, 0);
    g->addWidget(makeBox(QStringLiteral("INSPECTION")), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("RECETTE")), 2, 0);
    g->addWidget(makeBox(QStringLiteral("RECETTE")), 2, 1);
    auto* title = heading(QStringLiteral("DECLARATION SERIE G N° 50"));
    g->addWidget(title, 0, 2, 1, 2);
    // Left blank here. The builder command writes the period's text into it after construction,
    // and the print of the return reads it back from this label.
    periode = heading({});
    periode->setObjectName(QStringLiteral("periode"));
    g->addWidget(periode, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Le")), 2, 2);
    QLineEdit* le = makeBox(QStringLiteral("DATE_G50"));
    le->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    g->addWidget(le, 2, 3);
    v->addLayout(g);
    v->addWidget(VUE_TAP, 1);
    auto* lines = new QGridLayout;
    int row = 0;
    lines->addWidget(heading(QStringLiteral("Acompte provisionnel")), row, 0);
    lines->addWidget(makeBox(QStringLiteral("PERIODE_E1M10")), row, 1);
    lines->addWidget(makeBox(QStringLiteral("LIBELLE_E1M10")), row, 2);
    // The last widget of a line carries the row++, so a box added to a line must go before it or
    // it lands one row lower.
    lines->addWidget(makeBox(QStringLiteral("MNT_E1M10")), row++, 3);
    const std::pair<const char*, const char*> irg[] = {
        {"IRG salaires, pensions et rentes viagères", "E1L20"},
        {"IRG revenus des créances, dépôts et cautionnements", "E1L30"},
        {"IRG bénéfices distribués par les sociétés de capitaux", "E1L40"},
        {"IRG bons de caisse anonymes", "E1L60"},
        {"IRG autres retenues à la source", "E1L80"},
        {"IBS revenus des entreprises étrangères non installées en Algérie", "E1M30"},
        {"IBS autres retenues à la source", "E1M40"},
    };
    lines->addWidget(heading(QStringLiteral("Base")), row, 2);
    lines->addWidget(heading(QStringLiteral("Montant")), row++, 3);
    for (const auto& [caption, code] : irg) {
        lines->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0, 1, 2);
        // The code completes two column names: E1L20 gives ASSIETTE_E1L20 and MNT_E1L20. Both must
        // be in G50OldReturn::columns(), because showReturn fills boxes by walking that list and a
        // name outside it would stay blank.
        lines->addWidget(makeBox(QStringLiteral("ASSIETTE_%1").arg(QLatin1String(code))), row, 2);
        lines->addWidget(makeBox(QStringLiteral("MNT_%1").arg(QLatin1String(code))), row++, 3);
    }
    lines->addWidget(new QLabel(QStringLiteral("Total")), row, 0, 1, 2);
    // The totals are read-only, which makes boxLeft skip them; they change on screen only when
    // showReturn copies them from the record.
    lines->addWidget(makeBox(QStringLiteral("TOTAL_ASSIETTE_IRG"), true), row, 2);
    lines->addWidget(makeBox(QStringLiteral("TOTAL_MNT_IRG"), true), row++, 3);
    v->addLayout(lines);
    return w;
}

QWidget* TG50::page2()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    int row = 0;
    g->addWidget(heading(QStringLiteral("Droit de timbre sur état")), row++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("[E2E00]")), row, 0);
    g->addWidget(makeBox(QStringLiteral("ASSIETTE_E2E00")), row, 1);
    g->addWidget(makeBox(QStringLiteral("MNT_E2E00")), row++, 2);
    g->addWidget(heading(QStringLiteral("Impôts et taxes non repris ci-dessus")), row++, 0, 1, 3);
    // Each suffix gives one free line of three columns: "01" makes LIBELLE_AUTRE_01,
    // ASSIETTE_AUTRE_01 and MNT_AUTRE_01. The label is typed too, with the 64-character limit that
    // makeBox sets for LIBELLE_ columns.
    for (const char* n : {"01", "02", "03"}) {
        g->addWidget(makeBox(QStringLiteral("LIBELLE_AUTRE_%1").arg(QLatin1String(n))), row, 0);
        g->addWidget(makeBox(QStringLiteral("ASSIETTE_AUTRE_%1").arg(QLatin1String(n))), row, 1);
        g->addWidget(makeBox(QStringLiteral("MNT_AUTRE_%1").arg(QLatin1String(n))), row++, 2);
    }
    g->addWidget(heading(QStringLiteral("RECAPITULATION (EN DA)")), row++, 0, 1, 3);
    // Pairs a caption with the column it repeats. An empty column, as for TIC, gives a box without
    // a name, which showReturn cannot find, so it stays blank.
    const std::pair<const char*, const char*> recap[] = {
        {"1 TAP", "TOTAL_TAP"},
        {"2 AP/IBS", "MNT_E1M10"},
        {"3.1 IRG salaires", "MNT_E1L20"},
        {"3.2 IRG autres retenues", "IRG_RET_SOURCE"},
        {"3.3 IBS retenues à la source", "IBS_RET_A_SOURCE"},
        {"TIC", ""},
        {"4 Droit de timbre", "MNT_E2E00"},
        {"5 Autres impôts et taxes", "MNT_AUTRES"},
        {"6 T.V.A.", "TVA_A_PAYER"},
        {"MONTANT TOTAL A PAYER", "MNT_G50"},
    };
    for (const auto& [caption, column] : recap) {
        g->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0, 1, 2);
        // A plain QLineEdit instead of makeBox: MNT_E1M10, for example, already has its typed box
        // on page 1, and registering this one would take that box's place in m_boxes. Sharing the
        // object name is enough for showReturn to fill both.
        auto* b = new QLineEdit;
        b->setReadOnly(true);
        b->setAlignment(Qt::AlignRight);
        if (*column) {
            // The recap repeats boxes of other pages: shown from the record, never typed here.
            b->setObjectName(QLatin1String(column));
        }
        g->addWidget(b, row++, 2);
    }
    g->setRowStretch(row, 1);
    return w;
}

QWidget* TG50::page3()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->addWidget(VUE_TVA, 1);
    auto* g = new QGridLayout;
    int row = 0;
    g->addWidget(heading(QStringLiteral("B / Déductions à opérer")), row, 0, 1, 2);
    g->addWidget(heading(QStringLiteral("C / TVA à payer")), row++, 2, 1, 2);
    const std::pair<const char*, const char*> deductions[] = {
        {"Précompte antérieur", "PRECOMPTE_ANT"},
        {"TVA sur achats de biens, matières et services", "TVA_ACHATS"},
        {"TVA sur biens amortissables", "TVA_INVEST"},
        {"Régularisation du prorata", "PRORATA_ACHATS"},
        {"TVA à récupérer sur factures annulées ou impayées", "AVOIR_VENTES"},
        {"Autres déductions", "AUTRES_DEDUCTION"},
        {"Total des déductions", "TOTAL_DEDUCTION"},
    };
    const std::pair<const char*, const char*> duties[] = {
        {"TVA due", "TOTAL_TVA_DU"},
        {"Régularisation du prorata (art. 40)", "PRORATA_VENTE"},
        {"Reversement de déduction (art. 38)", "REVERSMENT_DEDUCTION"},
        {"Total des droits à rappeler", "TOTAL_DROIS_DUS"},
        {"Total des déductions", ""},
        {"TVA à payer", "TVA_A_PAYER"},
        {"Précompte à reporter", "PRECOMPTE"},
    };
    // Columns listed here get a read-only box on this page. The others, TOTAL_TVA_DU among them,
    // can be typed over.
    const QStringList computed{QStringLiteral("TOTAL_DEDUCTION"), QStringLiteral("TOTAL_DROIS_DUS"),
                               QStringLiteral("TVA_A_PAYER"), QStringLiteral("PRECOMPTE")};
    // One index walks both tables, so they must keep the same number of rows, seven, which is also
    // the bound of the loop.
    for (int i = 0; i < 7; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(deductions[i].first)), row + i, 0);
        const QString d = QLatin1String(deductions[i].second);
        g->addWidget(makeBox(d, computed.contains(d)), row + i, 1);
        g->addWidget(new QLabel(QString::fromUtf8(duties[i].first)), row + i, 2);
        const QString c = QLatin1String(duties[i].second);
        // The empty column marks the line that repeats the total of the left side. At i = 4 it
        // gets a read-only box named TOTAL_DEDUCTION, while the box registered for that column is
        // the left one at i = 6.
        if (c.isEmpty()) {
            auto* b = new QLineEdit;
            b->setReadOnly(true);
            b->setAlignment(Qt::AlignRight);
            b->setObjectName(QStringLiteral("TOTAL_DEDUCTION"));
            g->addWidget(b, row + i, 3);
        } else {
            g->addWidget(makeBox(c, computed.contains(c)), row + i, 3);
        }
    }
    v->addLayout(g);
    return w;
}

// Runs when a box is finished by Enter or by leaving it. The text is converted according to its
// column and set in m_record; then showReturn redraws all boxes, so totals and repeated boxes
// follow. If the conversion throws, the record keeps its former value and the redraw puts that
// back in the box. Nothing is stored in the database here.
void TG50::boxLeft(const QString& column)
{
    QLineEdit* b = m_boxes.value(column);
    // editingFinished also comes when nothing was typed, and setText clears the modified flag, so
    // only real typing passes. This protects the centimes: an MNT_E1L20 of 1250.40 is shown
    // without its centimes, and merely walking through the box must not write 1250 back.
    if (!b || !b->isModified() || b->isReadOnly())
        return;
    // Cleared before the conversion because showReturn spares a focused box that is still marked
    // modified. After Enter the focus stays, and without this the box would keep the raw or
    // refused text.
    b->setModified(false);
    guarded([&] {
        const QString text = b->text().trimmed();
        if (column == QLatin1String("DATE_G50")) {
            // An impossible date such as 31/02/2024 parses as invalid and is refused. Empty text
            // is invalid as well, so it is tested separately: it clears the date to null.
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!text.isEmpty() && !d.isValid())
                throw std::invalid_argument("Date invalide : saisissez-la sous la forme jj/mm/aaaa.");
            m_record.set(column, text.isEmpty() ? QVariant() : QVariant(d));
        } else if (G50OldReturn::isAmount(column)) {
            QString plain = text;
            // The shown number may be grouped with a narrow no-break space (U+202F) or a no-break
            // space (U+00A0). Both are taken out, so "1 234 567" grouped that way goes to set() as
            // "1234567"; a decimal sign is left for set() to read.
            plain.remove(QChar(0x202F)).remove(QChar(0xA0));
            m_record.set(column, plain);
        } else {
            m_record.set(column, b->text());
        }
    });
    showReturn();
}

// Copies the record into the boxes. The search goes by object name through all levels of children,
// so a column shown on several pages is filled in each. A box with the focus and unfinished typing
// is spared. setText does not emit editingFinished, so this does not call boxLeft again.
void TG50::showReturn()
{
    for (const QString& c : G50OldReturn::columns())
        for (QLineEdit* b : findChildren<QLineEdit*>(c))
            if (!b->hasFocus() || !b->isModified())
                b->setText(oldBoxText(m_record, c));
}

void TG50::setLists(const std::vector<G50ListRow>& recovery, const std::vector<G50ListRow>& omitted)
{
    const auto fill = fillG50List;
    fill(recoveryGrid, recovery);
    fill(omittedGrid, omitted);
}

// Writes the working copy and commits everything pending on TR_VORTA, the builder's first store
// included. A store that throws skips the commit. The retaining form leaves the transaction
// usable, which the prints need after a validation.
void TG50::save()
{
    storeG50OldReturn(dm().TR_VORTA, m_record);
    dm().TR_VORTA.commitRetaining();
}

// Saves without closing. The status line is reached only when both the store and the commit went
// through.
void TG50::BitBtn1Click()
{
    guarded([this] {
        save();
        interaction().status(QStringLiteral("Déclaration G50 enregistrée"));
    });
}

// A "yes" saves and a "no" rolls back; if an earlier "Valider" already committed, the rollback
// undoes just what came after it. The screen closes only when guarded() reports success, so a
// failed save leaves it open with what was typed.
void TG50::BitBtn5Click()
{
    const bool ok = guarded([this] {
        if (interaction().confirm(QStringLiteral("Enregistrer les modifications?..."))) {
            save();
        } else {
            // Undoes the builder's store as well: a period never built before leaves no return.
            dm().TR_VORTA.rollbackRetaining();
        }
    });
    if (ok) {
        // Set before accept(), so that a close event arriving from now on passes through
        // closeEvent and does not ask the question again.
        m_closing = true;
        accept();
    }
}

// Closing by the window frame takes the same path as "Fermer". The event is ignored first, which
// keeps the window up while the question is asked; BitBtn5Click then closes it through accept() if
// all went well.
void TG50::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        e->ignore();
        BitBtn5Click();
        return;
    }
    Screen::closeEvent(e);
}

// Unlike the other grids, this one leaves the edit triggers on: the cells are the editor.
// cellChanged is connected before the first reload, which is why filling the grid has to be masked
// by m_loading.
Tliste_g50::Tliste_g50(TDM& dm, UserInteraction& ui, QWidget* parent) : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("Tliste_g50"));
    setWindowTitle(QStringLiteral("Liste des G50"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Liste des G50")));
    top->addStretch(1);
    Supprimer = new QPushButton(QStringLiteral("Supprimer"), this);
    Supprimer->setAutoDefault(false);
    top->addWidget(Supprimer);
    cxLabel1 = new QPushButton(QStringLiteral("X"), this);
    cxLabel1->setAutoDefault(false);
    cxLabel1->setFlat(true);
    top->addWidget(cxLabel1);
    layout->addLayout(top);
    // The grid has one column per entry of G50OldReturn::columns(), in the same order. cellEdited
    // turns a column index back into a name by that order, so a column may not be added or hidden
    // by shifting indexes.
    grid = new QTableWidget(0, int(G50OldReturn::columns().size()), this);
    grid->setHorizontalHeaderLabels(G50OldReturn::columns());
    layout->addWidget(grid, 1);
    connect(cxLabel1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Supprimer, &QPushButton::clicked, this, &Tliste_g50::deleteCurrent);
    connect(grid, &QTableWidget::cellChanged, this, &Tliste_g50::cellEdited);
    resize(911, 513);
    reload();
}

// Reads the returns anew and rebuilds the cells. setItem emits cellChanged, and without m_loading
// each filled cell would be taken for an edit and stored. Row r of the grid is entry r of m_rows,
// a match the editing and deleting code relies on. If the read throws, the former rows stay.
void Tliste_g50::reload()
{
    guarded([this] {
        m_loading = true;
        m_rows = allG50OldReturns(dm().TR_VORTA);
        grid->setRowCount(int(m_rows.size()));
        const QStringList& cols = G50OldReturn::columns();
        for (int r = 0; r < int(m_rows.size()); ++r)
            for (int c = 0; c < cols.size(); ++c)
                grid->setItem(r, c,
                              cell(oldBoxText(m_rows[size_t(r)], cols[c]), G50OldReturn::isAmount(cols[c])));
        m_loading = false;
    });
    // Needed for the case where the read throws before the flag is reset inside; otherwise the
    // list would ignore edits from then on.
    m_loading = false;
}

// Converts the typed text according to its column, sets it in the row's return and stores that
// return at once. Whether this succeeds or throws, the return is then read back and the whole row
// redrawn.
void Tliste_g50::cellEdited(int row, int column)
{
    if (m_loading || row < 0 || row >= int(m_rows.size()))
        return;
    const QString col = G50OldReturn::columns().value(column);
    G50OldReturn& r = m_rows[size_t(row)];
    // item() cannot be null here, since reload puts an item in every cell, empty ones included.
    QString text = grid->item(row, column)->text().trimmed();
    guarded([&] {
        if (col == QLatin1String("DATE_G50")) {
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!text.isEmpty() && !d.isValid())
                throw std::invalid_argument("Date invalide : saisissez-la sous la forme jj/mm/aaaa.");
            r.set(col, text.isEmpty() ? QVariant() : QVariant(d));
        } else if (col == QLatin1String("PERIODE") || col == QLatin1String("TYPE_G50")) {
            // These two columns hold whole numbers: "12" is set as the integer 12, "12a" or "1.5"
            // is refused, and empty text sets null.
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!text.isEmpty() && !ok)
                throw std::invalid_argument("Saisissez un nombre entier.");
            r.set(col, text.isEmpty() ? QVariant() : QVariant(n));
        } else if (G50OldReturn::isAmount(col)) {
            // Ordinary spaces go too, so an amount typed as "1 234" is set as "1234".
            text.remove(QChar(0x202F)).remove(QChar(0xA0)).remove(QLatin1Char(' '));
            r.set(col, text);
        } else {
            r.set(col, text);
        }
        // Stores the whole return, not just the edited column. A text refused above never gets
        // this far.
        storeG50OldReturn(dm().TR_VORTA, r);
    });
    // The row shows what is stored, its totals recomputed (or the value refused put back).
    const std::optional<G50OldReturn> fresh = [&]() -> std::optional<G50OldReturn> {
        // The return is found by its id, not by its position, so returns added or removed
        // meanwhile cannot put another one in this row. If the id is gone, the row keeps the
        // values held in memory.
        for (G50OldReturn& x : allG50OldReturns(dm().TR_VORTA))
            if (x.id() == r.id())
                return x;
        return std::nullopt;
    }();
    if (fresh)
        r = *fresh;
    // Each setText below emits cellChanged; the flag stops those signals from coming back into
    // this method and storing the return once per column.
    m_loading = true;
    const QStringList& cols = G50OldReturn::columns();
    for (int c = 0; c < cols.size(); ++c)
        grid->item(row, c)->setText(oldBoxText(r, cols[c]));
    m_loading = false;
}

// Does nothing without a current row, for which currentRow() gives -1. The reload follows a failed
// delete as well, so the grid shows what is stored in either case.
void Tliste_g50::deleteCurrent()
{
    const int row = grid->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    if (!interaction().confirm(QStringLiteral("Supprimer l'enregistrement ?")))
        return;
    guarded([&] { deleteG50OldReturn(dm().TR_VORTA, m_rows[size_t(row)].id()); });
    reload();
}

// The rows are read once, during construction, and the grid is filled from them; nothing refreshes
// them while the screen is open.
TIRGS::TIRGS(TDM& dm, UserInteraction& ui, QWidget* parent) : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("TIRGS"));
    setWindowTitle(QStringLiteral("Liste des I.R.G.S."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Liste des I.R.G.S.")));
    grid = readOnlyGrid(this, {QStringLiteral("MOIS"), QStringLiteral("ASSIETTE"), QStringLiteral("IRG")});
    layout->addWidget(grid, 1);
    // The explicit this-> is required because the constructor's parameter dm hides the accessor of
    // the same name. A read that throws leaves m_rows empty, and the screen opens with no rows.
    guarded([this] { m_rows = irgsRows(this->dm().TR_VORTA); });
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        grid->setItem(r, 0, cell(m_rows[size_t(r)].month));
        grid->setItem(r, 1, cell(formatNumber(m_rows[size_t(r)].base, QStringLiteral("#,0.00")), true));
        grid->setItem(r, 2, cell(formatNumber(m_rows[size_t(r)].irg, QStringLiteral("#,0.00")), true));
    }
    auto* buttons = new QHBoxLayout;
    cxButton3 = new QPushButton(QStringLiteral("Imprimer"), this);
    // No print layout exists for this list.
    cxButton3->setEnabled(false);
    cxButton1 = new QPushButton(QStringLiteral("Vers Excel"), this);
    cxButton2 = new QPushButton(QStringLiteral("Fermer"), this);
    for (QPushButton* b : {cxButton3, cxButton1, cxButton2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The hook is looked at when clicked, because the command assigns it after the constructor has
    // run.
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        if (onExcel)
            guarded(onExcel);
    });
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
    resize(482, 272);
}

namespace {

// Uses the runner of the context when there is one, and the dialog's own modal loop otherwise. The
// callers below do not use the result code.
int runScreen(const widgets::ScreenContext& c, QDialog& d)
{
    return c.run ? c.run(d) : d.exec();
}

// The rows are filled by position, so the order of the braces must follow the fields of
// G50ListRow.
std::vector<G50ListRow> oldListRows(const std::vector<RecoveryLine>& lines)
{
    std::vector<G50ListRow> rows;
    for (const RecoveryLine& l : lines)
        rows.push_back({l.denomination, l.number, l.date, l.ttc, l.vat});
    return rows;
}

// A builder of the older return: the period, the return built (or refreshed) and stored without a
// commit, its editor.
void runG50OldBuilder(const TaxCommandDeps& deps, G50Type type)
{
    // The context is asked for at each run and not at registration, so the command works with the
    // database and user interface of that moment. Without either, nothing opens.
    const widgets::ScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    TDM& dm = *c.dm;
    UserInteraction& ui = *c.ui;
    const QDate today = c.clock ? c.clock->today() : QDate::currentDate();
    // Gives empty text when no DOSSIERS record is active, without touching the field; otherwise
    // the trimmed value.
    auto dossier = [&](const char* field) {
        return dm.DOSSIERS().isActive() ? dm.DOSSIERS().field(field).asString().trimmed() : QString();
    };
    const QString commune = dossier("COMMUNE");
    TPERIODE_G50 periodBox(deps.parent);
    const G50Company company = readG50Company(dm.TR_VORTA, commune, {});
    periodBox.ANNEE->setValue(company.fiscalYear);
    periodBox.prepare(commune, today);
    runScreen(c, periodBox);
    // Read after the box has closed, whatever its result code was.
    const G50Period period = periodBox.period();

    G50OldFigures figures;
    G50OldReturn record;
    try {
        // Also fills figures, which feeds the tables of the editor and later the print of the
        // return.
        record = buildG50OldReturn(dm.TR_VORTA, type, period, company, dossier("CODE_COMMUNE"), &figures);
    } catch (const std::exception& e) {
        // The build may have stored something before it threw. It is undone before the message is
        // shown, and no editor opens.
        dm.TR_VORTA.rollbackRetaining();
        ui.error(QStringLiteral("Construction de la G50 impossible : %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    const bool stampOnly = type == G50Type::StampOnly;
    // A document without its recovery month is deducted by no return: the return that deducts says so.
    if (const QString gap = recoveryGapMessage(figures.withoutMonth); !stampOnly && !gap.isEmpty())
        ui.warn(gap);
    // The editor works on a copy, so from here on the current state is editor.record() and no
    // longer record.
    TG50 editor(dm, ui, record, figures, stampOnly, deps.parent);
    editor.periode->setText(period.text());
    if (c.run)
        editor.setModalRunner(c.run);
    // The flag separates the two lists: false reads the recovery of the period, true the omitted
    // one. setLists expects them in that order.
    editor.setLists(oldListRows(recoveryLines(dm.TR_VORTA, period, false)),
                    oldListRows(recoveryLines(dm.TR_VORTA, period, true)));
    const G50Identity identity = readG50Identity(dm.TR_VORTA, dossier("DENOMINATION"), commune);
    // A return without a date gives empty text, because an invalid QDate formats to nothing. The
    // text is taken once, before the editor runs.
    const QString statementDate =
        editor.record().value(QStringLiteral("DATE_G50")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Shared by the two recovery statements, which differ in the flag alone. The lines are read
    // again at each print. Reports may be absent from the context, so the pointer is tested before
    // use; the exception goes to the guarded() call around the hook.
    auto print = [&](bool omitted) {
        if (!c.reports)
            throw std::runtime_error("Le projet de rapports n'est pas chargé.");
        report::ReportRunner runner(*c.reports);
        G50Prints prints(runner, identity);
        const QString layout = prints.prepareRecovery(period.text(), statementDate,
                                                      recoveryLines(dm.TR_VORTA, period, omitted), omitted);
        widgets::showPrint(c, runner.preview(layout), &editor);
    };
    // The hooks capture the locals of this function by reference. That holds because they can only
    // be called while runScreen, at the end, keeps the function alive; the editor must not outlive
    // it. The record is read at click time, so the print shows edits not yet saved.
    editor.onPrint = [&] {
        if (!c.reports)
            throw std::runtime_error("Le projet de rapports n'est pas chargé.");
        report::ReportRunner runner(*c.reports);
        G50OldPrints prints(runner, identity);
        const QString layout = prints.prepareReturn(editor.record(), figures, vatCodes(dm.TR_VORTA), period,
                                                    editor.periode->text(), stampOnly);
        widgets::showPrint(c, runner.preview(layout), &editor);
    };
    editor.onRecap = [&] {
        if (!c.reports)
            throw std::runtime_error("Le projet de rapports n'est pas chargé.");
        // The return on screen stands for its stored row: what is typed and not yet validated shows.
        std::vector<G50OldReturn> returns = periodOldReturns(dm.TR_VORTA, period);
        // Only the entry with the editor's id is replaced; other returns of the same period enter
        // the recap as stored.
        for (G50OldReturn& r : returns)
            if (r.id() == editor.record().id())
                r = editor.record();
        report::ReportRunner runner(*c.reports);
        G50OldPrints prints(runner, identity);
        widgets::showPrint(c, runner.preview(prints.prepareRecap(period.text(), returns)), &editor);
    };
    editor.onRecovery = [&] { print(false); };
    editor.onOmitted = [&] { print(true); };
    editor.onExcel = [&] {
        const QString path = askWorkbookPath(c, &editor);
        if (path.isEmpty())
            return;
        // Stands in when the context brings no opener. It lives until the hook returns, so the
        // export may not keep the pointer.
        excel::SystemDesktopOpener system;
        exportRecoveryWorkbook(path, recoveryDeclared(dm.TR_VORTA, returnMonths(period)), identity,
                               period.text(), c.opener ? c.opener : &system);
    };
    runScreen(c, editor);
}

} // namespace

// The commands capture deps by value, since the table keeps them after this call has returned and
// a reference could dangle.
void registerG50OldCommands(CommandTable& table, const TaxCommandDeps& deps)
{
    // The older builders sit in a submenu that is never shown; their commands stay callable.
    table.add(Command{QStringLiteral("SrieG50avectimbre1Click"),
                      QStringLiteral("Série G 50 sans timbre"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] { runG50OldBuilder(deps, G50Type::WithoutStamp); }});
    // Same builder with the other type: the editor then leaves the TAP and VAT tables empty, and
    // the warning about documents without a recovery month is not shown.
    table.add(Command{QStringLiteral("SrieG50avectimbre2Click"),
                      QStringLiteral("Série G 50 uniquement timbre"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] { runG50OldBuilder(deps, G50Type::StampOnly); }});
    table.add(Command{
        QStringLiteral("Liste1Click"), QStringLiteral("Liste des G50"), CommandCheck::None, 0, {}, [deps] {
            const widgets::ScreenContext c = deps.context();
            if (!c.dm || !c.ui)
                return;
            Tliste_g50 screen(*c.dm, *c.ui, deps.parent);
            runScreen(c, screen);
        }});
    table.add(Command{QStringLiteral("EtatdesIRGS1Click"),
                      QStringLiteral("Etat des I.R.G.S."),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          const widgets::ScreenContext c = deps.context();
                          if (!c.dm || !c.ui)
                              return;
                          TIRGS screen(*c.dm, *c.ui, deps.parent);
                          // Assigned before runScreen, and refers to the local screen and context,
                          // which last until the screen closes.
                          screen.onExcel = [&] {
                              const QString path = askWorkbookPath(c, &screen);
                              if (path.isEmpty())
                                  return;
                              excel::SystemDesktopOpener system;
                              // Exports the rows the screen already holds, so the workbook matches
                              // the grid without a second read.
                              exportIrgsWorkbook(path, screen.rows(), c.opener ? c.opener : &system);
                          };
                          runScreen(c, screen);
                      }});
}

} // namespace vorta::tax::ui
