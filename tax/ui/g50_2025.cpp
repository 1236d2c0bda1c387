/*
 * Builds the window that edits a G50 return: tabs of text boxes, each tied to one column of the
 * session's return by its object name, then two VAT list tabs. Leaving a box runs boxLeft, which
 * stores changed text in the return or recalculates a page, and then showReturn writes the return
 * back into the boxes, so the screen follows the return. The page builders fill m_boxes as they
 * go, and some columns have two boxes, which affects how boxes are looked up. Closing the window
 * passes through FermerClick, which closes the session first.
 */
#include "tax/ui/g50_2025.h"

#include "core/money/format.h"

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

// Gives the text a box shows for one column. The amount format has no decimals, yet the stored
// decimals survive, because boxLeft reads back only text the user has modified.
QString g50BoxText(const G50Return& r, const G50Column& c)
{
    // An empty column shows as a blank box, which keeps "nothing declared" distinct from a
    // declared zero.
    if (r.isEmpty(c.name))
        return {};
    if (c.kind == G50ColumnKind::Amount || c.kind == G50ColumnKind::Rate) {
        // Stamp-duty rates are recognised by name and keep two decimals: P3_TIMBRE_L1_TX matches
        // both tests, while P3_AUTRES_L1_TX fails the first and is shown without decimals.
        const bool stampRate =
            c.name.startsWith(QLatin1String("P3_TIMBRE_")) && c.name.endsWith(QLatin1String("_TX"));
        return formatNumber(r.amount(c.name), stampRate ? QStringLiteral("#,0.00") : QStringLiteral("#,0"));
    }
    return r.value(c.name).toString();
}

// Wraps a page so that it scrolls when the window is smaller than its lines. The area takes
// ownership of the content, and the tab widget later takes ownership of the area.
QWidget* scrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    // Without this the page would stay at its preferred size and the column stretches set by the
    // page builders would have no spare width to share out.
    area->setWidgetResizable(true);
    return area;
}

// Changes a copy of the label's own font, so family and size stay as they are. The label has no
// parent until the caller puts it in a layout.
QLabel* bold(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Captions are matched to tlsMonthlyLines() by position, so both must keep the same order, and
// this array needs at least as many entries as that list. The accented text is UTF-8 and has to be
// read with fromUtf8.
const char* const kTlsMonthlyCaptions[] = {
    "Transport des hydrocarbures par canalisations (3 %)",
    "Activités minières avec réfaction de 30 % (1,5 %)",
    "Activités minières sans réfaction",
    "Opérations exonérées ou non imposables (AAPI)",
    "ANDI",
    "ANADE",
    "ANGEM",
    "CNAC",
    "Opérations intra-groupe",
    "Opérations inter-unités",
    "Autres",
};

// Matched by position to tlsInstalmentLines(). "Acompte" and "Solde" occur twice, once under each
// heading, so only the order tells which line a caption belongs to.
const char* const kTlsInstalmentCaptions[] = {
    "Transport par canalisations", "Période de référence", "Acompte", "Solde", "Activités minières",
    "Période de référence",        "Date de notification", "Acompte", "Solde",
};

// Matched by position to vatLines(), whose code page4 prints before the caption. Repeated texts
// such as "Productions (art. 21)", at indexes 6 and 14, stand for different lines, so they must
// not be merged.
const char* const kVatCaptions[] = {
    "Marchandises, produits et denrées (art. 23)",
    "Prestations de services (art. 23)",
    "Opérations immobilières (art. 23)",
    "Actes médicaux",
    "Commissionnaires et courtiers",
    "Fourniture d'énergie",
    "Productions (art. 21)",
    "Revente en l'état (art. 21)",
    "Autres travaux immobiliers à 7 %",
    "Professions libérales",
    "Opérations bancaires et d'assurances",
    "Services de téléphone et télex",
    "Autres prestations de services",
    "Débits de boissons",
    "Productions (art. 21)",
    "Revente en l'état (art. 21)",
    "Tabacs et allumettes",
    "Spectacles, jeux et divertissements",
    "Autres prestations (art. 21)",
    "Consommations sur place",
    "Autres",
};

} // namespace

// Keeps a reference to the session, which therefore has to outlive the window. The window does not
// load a return itself; it shows whatever record the session holds.
TG50_2025::TG50_2025(TDM& dm, UserInteraction& ui, G50Session& session, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent), m_session(session)
{
    setObjectName(QStringLiteral("TG50_2025"));
    setWindowTitle(QStringLiteral("Série  G n°50 (2025)"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->addTab(scrolled(page1()), QStringLiteral("PAGE 01"));
    pages->addTab(scrolled(page2()), QStringLiteral("PAGE 02"));
    pages->addTab(scrolled(page3()), QStringLiteral("PAGE 03"));
    // Page 4 has to be built before its continuation: both create a box for P4_C_TOT_DROITS_DUS,
    // and page4 locks its own through m_boxes before the second one takes over the entry.
    pages->addTab(scrolled(page4()), QStringLiteral("PAGE 04"));
    pages->addTab(scrolled(page4Continued()), QStringLiteral("SUITE PAGE 04"));
    // Both list tabs share this layout and differ only in the caption of the last column. They
    // start without rows and are filled by setLists.
    auto makeGrid = [this](const QString& amountCaption) {
        auto* grid = new QTableWidget(0, 5, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("DENOMINATION"), QStringLiteral("N° FACT"),
                                         QStringLiteral("DATE"), QStringLiteral("T.T.C."), amountCaption});
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        return grid;
    };
    recoveryGrid = makeGrid(QStringLiteral("TVA"));
    omittedGrid = makeGrid(QStringLiteral("MONTANT T.V.A."));
    pages->addTab(recoveryGrid, QStringLiteral("ETAT DE RECUPERATION T.V.A."));
    pages->addTab(omittedGrid, QStringLiteral("ETAT DE T.V.A. OMISE"));
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // Push buttons in a dialog are auto-default, so Enter typed in a box could otherwise click
        // one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Imprimer = button(QStringLiteral("Imprimer"));
    RecapG50 = button(QStringLiteral("Recap. G50"));
    EtatRecupTva = button(QStringLiteral("Etat Recup. T.V.A."));
    ExcelButton = button(QStringLiteral("Excel"));
    EtatTvaOmise = button(QStringLiteral("Etat T.V.A. omise"));
    buttons->addStretch(1);
    Valider = button(QStringLiteral("Valider"));
    Fermer = button(QStringLiteral("Fermer"));
    layout->addLayout(buttons);

    // The pages' lines read best wide; fitToScreen keeps the window within the display.
    resize(1180, 700);
    connect(Valider, &QPushButton::clicked, this, &TG50_2025::ValiderClick);
    connect(Fermer, &QPushButton::clicked, this, &TG50_2025::FermerClick);
    // Takes a pointer to the hook member rather than its current value. The hook is looked up at
    // the click, so it can be set after construction, and a click on a button whose hook is unset
    // does nothing.
    auto run = [this](QPushButton* b, std::function<void()> TG50_2025::*hook) {
        connect(b, &QPushButton::clicked, this, [this, hook] {
            if (this->*hook)
                guarded([this, hook] { (this->*hook)(); });
        });
    };
    run(Imprimer, &TG50_2025::onPrint);
    run(RecapG50, &TG50_2025::onRecap);
    run(EtatRecupTva, &TG50_2025::onRecovery);
    run(EtatTvaOmise, &TG50_2025::onOmitted);
    run(ExcelButton, &TG50_2025::onExcel);
    // Comes after the tabs are added, since showReturn finds the boxes by searching the window's
    // children.
    showReturn();
}

// Creates the box of a column and connects it to boxLeft. The object name must be the exact column
// name, because showReturn looks boxes up by it.
QLineEdit* TG50_2025::makeBox(const QString& column, bool readOnly)
{
    auto* box = new QLineEdit;
    box->setObjectName(column);
    const G50Column* c = g50Column(column);
    // The column description may be null for an unknown name; such a box keeps the default
    // alignment and width.
    if (c && isAmountColumn(*c))
        box->setAlignment(Qt::AlignRight);
    box->setReadOnly(readOnly);
    if (c && c->kind == G50ColumnKind::Text && c->size > 100)
        box->setMinimumWidth(260);
    // A second box for the same column replaces the first in this map. That happens for
    // P4_C_TOT_DROITS_DUS and P4_C_TOT_DED_B, so code that must reach both boxes searches by
    // object name instead.
    m_boxes.insert(column, box);
    // The column name is captured by value because the connection lives on after this call
    // returns.
    connect(box, &QLineEdit::editingFinished, this, [this, column] { boxLeft(column); });
    return box;
}

// Puts a caption in grid column 0 and one box per name from firstColumn on. An empty name leaves
// its cell free without shifting the rest: {"P1_IRG_E1L20_BASE", "", "P1_IRG_E1L20_MT"} lands in
// columns 1 and 3, under "Base" and "Montant".
void TG50_2025::addLine(QGridLayout* grid, int row, const QString& caption, const QStringList& columns,
                        int firstColumn)
{
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    grid->addWidget(label, row, 0);
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].isEmpty())
            grid->addWidget(makeBox(columns[i]), row, firstColumn + i);
}

QWidget* TG50_2025::page1()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* heading = bold(QStringLiteral("DECLARATION SERIE G N° 50"));
    heading->setAlignment(Qt::AlignCenter);
    v->addWidget(heading);
    auto* offices = new QGridLayout;
    int r = 0;
    for (const auto& [caption, column] :
         {std::pair{"Direction", "P1_DIRECTION"}, std::pair{"Inspection", "P1_INSPECTION"},
          std::pair{"Recette", "P1_RECETTE"}}) {
        offices->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0);
        QLineEdit* b = makeBox(QString::fromLatin1(column));
        // The office boxes are disabled, so they cannot be focused or typed in, but showReturn
        // still fills them from the return.
        b->setEnabled(false);
        offices->addWidget(b, r++, 1);
    }
    // Created without text and left to the owner of the window to fill: showReturn writes to line
    // edits only and does not touch this label.
    periode = bold({});
    periode->setObjectName(QStringLiteral("periode"));
    offices->addWidget(periode, 0, 2);
    offices->addWidget(new QLabel(QStringLiteral("A")), 1, 2);
    offices->addWidget(makeBox(QStringLiteral("P1_PERIODE_A")), 1, 3);
    offices->addWidget(new QLabel(QStringLiteral("Le")), 2, 2);
    offices->addWidget(makeBox(QStringLiteral("P1_PERIODE_LE")), 2, 3);
    v->addLayout(offices);

    auto* g = new QGridLayout;
    g->setColumnStretch(0, 1);
    int row = 0;
    g->addWidget(bold(QStringLiteral("Base")), row, 1);
    g->addWidget(bold(QStringLiteral("Taux")), row, 2);
    g->addWidget(bold(QStringLiteral("Montant")), row++, 3);
    // A single amount is given first column 3 so that it stands under "Montant" rather than under
    // "Base".
    addLine(g, row++, QStringLiteral("IBS : acompte provisionnel [E1M10]"), {"P1_IBS_ICBS_L1_MT"}, 3);
    addLine(g, row++, QStringLiteral("IBS : solde de liquidation"), {"P1_IBS_ICBS_L2_MT"}, 3);
    addLine(g, row++, QStringLiteral("ICBS : acompte provisionnel"), {"P1_IBS_ICBS_L3_MT"}, 3);
    addLine(g, row++, QStringLiteral("ICBS : solde de liquidation"), {"P1_IBS_ICBS_L4_MT"}, 3);
    addLine(g, row++, QStringLiteral("Total 1"), {"P1_IBS_ICBS_TOT_MT"}, 3);
    addLine(g, row++,
            QStringLiteral("IBS retenu à la source, sociétés étrangères non installées, prestations [E1M30]"),
            {"P1_IRS_E1M30_BASE", "P1_IRS_E1M30_TX", "P1_IRS_E1M30_MT"});
    addLine(g, row++, QStringLiteral("IBS, autres retenues à la source [E1M40]"),
            {"P1_IRS_E1M40_BASE", "P1_IRS_E1M40_TX", "P1_IRS_E1M40_MT"});
    addLine(g, row++, QStringLiteral("Total 2"), {"P1_IRS_TOT_MT"}, 3);
    addLine(g, row++, QStringLiteral("IRG BIC / BNC / RA : acompte"), {"P1_IRG_BIC_BNC_RA_ACPT_MT"}, 3);
    addLine(g, row++, QStringLiteral("IRG BIC / BNC / RA : solde"), {"P1_IRG_BIC_BNC_RA_SOLD_MT"}, 3);
    addLine(g, row++, QStringLiteral("Total 3"), {"P1_IRG_BIC_BNC_RA_TOT_MT"}, 3);
    addLine(g, row++, QStringLiteral("IRG salaires, pensions et rentes, barème [E1L20]"),
            {"P1_IRG_E1L20_BASE", "", "P1_IRG_E1L20_MT"});
    addLine(g, row++, QStringLiteral("IRG revenus des créances, dépôts et cautionnements, 10 % [E1L30]"),
            {"P1_IRG_E1L30_BASE", "", "P1_IRG_E1L30_MT"});
    addLine(g, row++, QStringLiteral("IRG bénéfices distribués, 15 % [E1L40]"),
            {"P1_IRG_E1L40_BASE", "", "P1_IRG_E1L40_MT"});
    addLine(g, row++, QStringLiteral("IRG titres anonymes ou au porteur, 50 % [E1L60]"),
            {"P1_IRG_E1L60_BASE", "", "P1_IRG_E1L60_MT"});
    addLine(g, row++, QStringLiteral("IRG sociétés étrangères non installées, prestations"),
            {"P1_IRG_ETRANG_BASE", "", "P1_IRG_ETRANG_MT"});
    addLine(g, row++, QStringLiteral("IRG, autres retenues à la source [E1L80]"),
            {"P1_IRG_E1L80_BASE", "", "P1_IRG_E1L80_MT"});
    addLine(g, row++, QStringLiteral("Total 4"), {"P1_IRG_TOT_MT"}, 3);
    v->addLayout(g);
    v->addStretch(1);
    // Totals are shown but not typed. Each name must have been added above, since m_boxes gives
    // null for a column without a box and the call would then dereference it.
    for (const char* total :
         {"P1_IBS_ICBS_TOT_MT", "P1_IRS_TOT_MT", "P1_IRG_BIC_BNC_RA_TOT_MT", "P1_IRG_TOT_MT"})
        m_boxes.value(QString::fromLatin1(total))->setReadOnly(true);
    return w;
}

QWidget* TG50_2025::page2()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setColumnStretch(0, 1);
    int row = 0;
    g->addWidget(bold(QStringLiteral("TLS : régime mensuel")), row, 0);
    g->addWidget(bold(QStringLiteral("Chiffre d'affaires")), row, 1);
    g->addWidget(bold(QStringLiteral("Base imposable")), row, 2);
    g->addWidget(bold(QStringLiteral("Montant à payer")), row++, 3);
    for (int i = 0; i < tlsMonthlyLines().size(); ++i) {
        // The line code becomes the middle of three column names, with the endings _CA, _BASE and
        // _MT, in the order of the headings above.
        const QString l = tlsMonthlyLines()[i];
        addLine(g, row++, QString::fromUtf8(kTlsMonthlyCaptions[i]),
                {"P2_M_" + l + "_CA", "P2_M_" + l + "_BASE", "P2_M_" + l + "_MT"});
    }
    g->addWidget(bold(QStringLiteral("TLS : régime des acomptes")), row++, 0);
    for (int i = 0; i < tlsInstalmentLines().size(); ++i) {
        const QString l = tlsInstalmentLines()[i];
        // Skipping the boxes here still uses up the caption and the index i, so the captions of
        // the lines that follow stay matched.
        if (l == QLatin1String("MINACT")) {
            // The mining line counts in total 5 but takes nothing typed, as on the form.
            g->addWidget(new QLabel(QString::fromUtf8(kTlsInstalmentCaptions[i])), row++, 0);
            continue;
        }
        addLine(g, row++, QString::fromUtf8(kTlsInstalmentCaptions[i]),
                {"P2_A_" + l + "_CA", "P2_A_" + l + "_BASE", "P2_A_" + l + "_MT"});
    }
    addLine(g, row++, QStringLiteral("Total 5"), {"P2_TOTAL_CA_5", "P2_TOTAL_BASE_5", "P2_TOTAL_MT_5"});
    for (const char* total : {"P2_TOTAL_CA_5", "P2_TOTAL_BASE_5", "P2_TOTAL_MT_5"})
        m_boxes.value(QString::fromLatin1(total))->setReadOnly(true);
    // At this point row is one past the last line used. Giving that empty row the stretch keeps
    // the lines packed at the top when the window is tall.
    g->setRowStretch(row, 1);
    return w;
}

QWidget* TG50_2025::page3()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setColumnStretch(1, 1);
    int row = 0;
    // The family is the middle part of the column names, so both blocks come out of one loop, each
    // with three lines and a total.
    for (const auto& [family, caption] : {std::pair{"TIMBRE", "Droits de timbre sur état [E2E00]"},
                                          std::pair{"AUTRES", "Autres impôts et taxes"}}) {
        g->addWidget(bold(QString::fromUtf8(caption)), row, 0);
        g->addWidget(bold(QStringLiteral("Libellé")), row, 1);
        g->addWidget(bold(QStringLiteral("Chiffre d'affaires")), row, 2);
        g->addWidget(bold(QStringLiteral("Taux")), row, 3);
        g->addWidget(bold(QStringLiteral("Montant")), row++, 4);
        for (int n = 1; n <= 3; ++n) {
            // For family TIMBRE and n = 2 this gives P3_TIMBRE_L2, and the boxes P3_TIMBRE_L2_LIB,
            // _CA, _TX and _MT go to grid columns 1 to 4.
            const QString line = QStringLiteral("P3_%1_L%2").arg(QLatin1String(family)).arg(n);
            addLine(g, row++, QStringLiteral("Ligne %1").arg(n),
                    {line + "_LIB", line + "_CA", line + "_TX", line + "_MT"});
        }
        const QString total = QStringLiteral("P3_%1_TOT_MT").arg(QLatin1String(family));
        // The total starts at column 4 to stand under "Montant", below the amounts of its own
        // family.
        addLine(g, row++,
                QString::fromLatin1(family) == QLatin1String("TIMBRE") ? QStringLiteral("Total 6")
                                                                       : QStringLiteral("Total 7"),
                {total}, 4);
        m_boxes.value(total)->setReadOnly(true);
    }
    g->setRowStretch(row, 1);
    return w;
}

QWidget* TG50_2025::page4()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setColumnStretch(0, 1);
    int row = 0;
    g->addWidget(bold(QStringLiteral("A. Chiffre d'affaires imposable")), row, 0);
    int col = 1;
    for (const char* caption : {"C.A. total", "C.A. exonéré", "C.A. imposable", "Taux", "Droits"})
        g->addWidget(bold(QString::fromUtf8(caption)), row, col++);
    ++row;
    for (int i = 0; i < vatLines().size(); ++i) {
        // Each VAT line has five boxes whose endings follow the five headings, so the order of the
        // endings must change together with the headings.
        const QString line = "P4_A_" + vatLines()[i];
        addLine(g, row++, QStringLiteral("%1  %2").arg(vatLines()[i], QString::fromUtf8(kVatCaptions[i])),
                {line + "_CATOT", line + "_CAEXO", line + "_CAIMP", line + "_TX", line + "_DRT"});
    }
    // The empty fourth name leaves the "Taux" cell free, as a total has no rate. The total of
    // duties is at index 4 and so lands in column 1 + 4 = 5, under "Droits".
    addLine(g, row++, QStringLiteral("Totaux"),
            {"P4_C_TOT_DROITS_CATOT", "P4_C_TOT_DROITS_CAEXO", "P4_C_TOT_DROITS_CAIMP", "",
             "P4_C_TOT_DROITS_DUS"});
    for (const char* total :
         {"P4_C_TOT_DROITS_CATOT", "P4_C_TOT_DROITS_CAEXO", "P4_C_TOT_DROITS_CAIMP", "P4_C_TOT_DROITS_DUS"})
        m_boxes.value(QString::fromLatin1(total))->setReadOnly(true);
    g->setRowStretch(row, 1);
    return w;
}

QWidget* TG50_2025::page4Continued()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setColumnStretch(0, 1);
    int row = 0;
    g->addWidget(bold(QStringLiteral("B. Déductions")), row++, 0);
    // The order of this table is the order on screen. The P4_B_ prefix matters too: it keeps these
    // boxes editable in the loop at the end of the method.
    const std::pair<const char*, const char*> deductions[] = {
        {"P4_B_E3B91_MT", "Précompte antérieur [E3B91]"},
        {"P4_B_E3B92_MT", "TVA sur achats de biens, matières et services [E3B92]"},
        {"P4_B_E3B93_MT", "TVA sur biens amortissables [E3B93]"},
        {"P4_B_E3B94_MT", "Régularisation du prorata (déduction complémentaire) [E3B94]"},
        {"P4_B_E3B95_MT", "TVA à récupérer sur factures annulées ou impayées [E3B95]"},
        {"P4_B_E3B96_MT", "Autres déductions (notification de crédit, TVA omise) [E3B96]"},
    };
    for (const auto& [column, caption] : deductions)
        addLine(g, row++, QString::fromUtf8(caption), {QString::fromLatin1(column)});
    addLine(g, row++, QStringLiteral("Total des déductions (B)"), {"P4_C_TOT_DED_B"});
    g->addWidget(bold(QStringLiteral("C. TVA à payer")), row++, 0);
    addLine(g, row++, QStringLiteral("Total des droits"), {"P4_C_TOT_DROITS_DUS"});
    addLine(g, row++, QStringLiteral("Régularisation du prorata (+) [E3B97]"), {"P4_C_E3B97_MT"});
    addLine(g, row++, QStringLiteral("Reversement de déduction (+) [E3B98]"), {"P4_C_E3B98_MT"});
    addLine(g, row++, QStringLiteral("Total à rappeler (C)"), {"P4_C_TOT_A_RAPPEL"});
    // The same column as the total under section B, repeated here beside the figures it is
    // subtracted from. Both boxes are kept in step by showReturn.
    addLine(g, row++, QStringLiteral("Total des déductions (B)"), {"P4_C_TOT_DED_B"});
    addLine(g, row++, QStringLiteral("TVA à payer (C - B) [E3B00]"), {"P4_C_E3B00_TVA_PAY"});
    addLine(g, row++, QStringLiteral("Précompte à reporter (B - C) [E3B99]"), {"P4_C_E3B99_PREC_RPT"});
    addLine(g, row++, QStringLiteral("MONTANT A PAYER"), {"MONTANT_A_PAYER"});
    // Locks all the boxes except the P4_B_ deductions and the two typed additions, E3B97 and
    // E3B98. It walks the page's children because m_boxes knows just the later of the two
    // P4_C_TOT_DED_B boxes. A new typed line outside P4_B_ needs its own exception here.
    for (auto* b : w->findChildren<QLineEdit*>())
        if (!b->objectName().startsWith(QLatin1String("P4_B_")) &&
            !b->objectName().contains(QLatin1String("E3B97")) &&
            !b->objectName().contains(QLatin1String("E3B98")))
            b->setReadOnly(true);
    g->setRowStretch(row, 1);
    return w;
}

// Runs when editing of a box ends, by Enter or by loss of focus. Text that the user modified is
// stored; an unmodified or read-only box stores nothing but may trigger a recalculation.
void TG50_2025::boxLeft(const QString& column)
{
    // The signal's sender is the box actually edited, which matters for a column with two boxes;
    // the map lookup serves when there is no sender.
    QLineEdit* b = qobject_cast<QLineEdit*>(sender());
    if (!b)
        b = m_boxes.value(column);
    if (b && b->isModified() && !b->isReadOnly()) {
        // Cleared before the text is handled, so a second signal for the same text, such as loss
        // of focus after Enter, does not store or warn again. It also lets showReturn rewrite this
        // box while it still has the focus.
        b->setModified(false);
        const G50Column* c = g50Column(column);
        G50Return& r = m_session.record();
        const QString text = b->text().trimmed();
        if (c && c->kind == G50ColumnKind::Text) {
            // Text is stored as typed, without the trimming applied to amounts.
            r.setText(column, b->text());
        } else if (text.isEmpty()) {
            // Erasing an amount empties the column instead of storing zero, so the box stays
            // blank.
            r.clear(column);
        } else if (const std::optional<Money> v = Money::parse(text)) {
            r.setAmount(column, *v);
        } else {
            // The return is left unchanged, and showReturn at the end puts the previous value back
            // in place of the rejected text.
            m_ui.warn(QStringLiteral("« %1 » n'est pas un montant.").arg(text));
        }
    } else if (const G50Column* c = g50Column(column); c && c->watchedBy > 0) {
        // Leaving a watched box recalculates its page, changed or not.
        G50Return& r = m_session.record();
        // Values 1 to 3 name the page to recalculate, and a higher value means page 4. Zero, for
        // an unwatched column, is excluded by the condition above.
        switch (c->watchedBy) {
        case 1:
            r.recalcPage1();
            break;
        case 2:
            r.recalcPage2();
            break;
        case 3:
            r.recalcPage3();
            break;
        default:
            r.recalcPage4();
            break;
        }
    }
    // One changed box can alter totals on several pages, so the whole window is refreshed rather
    // than this box alone.
    showReturn();
}

// Searches by object name, not through m_boxes, so both boxes of a repeated column are updated. A
// column without a box simply finds nothing.
void TG50_2025::showReturn()
{
    const G50Return& r = m_session.record();
    for (const G50Column& c : g50Columns())
        for (QLineEdit* b : findChildren<QLineEdit*>(c.name))
            if (!b->hasFocus() || !b->isModified())
                b->setText(g50BoxText(r, c));
}

void fillG50List(QTableWidget* grid, const std::vector<G50ListRow>& rows)
{
    auto cell = [](const QString& text, bool number) {
        auto* item = new QTableWidgetItem(text);
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // Dropping the old rows deletes their items, so a repeated call replaces the list instead of
    // adding to it.
    grid->setRowCount(0);
    Money ttc, vat;
    for (const G50ListRow& r : rows) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, cell(r.denomination, false));
        grid->setItem(row, 1, cell(r.number, false));
        grid->setItem(row, 2, cell(formatDate(r.date), false));
        grid->setItem(row, 3, cell(formatNumber(r.amount, QStringLiteral("#,0.00")), true));
        grid->setItem(row, 4, cell(formatNumber(r.vat, QStringLiteral("#,0.00")), true));
        ttc += r.amount;
        vat += r.vat;
    }
    const int footer = grid->rowCount();
    grid->insertRow(footer);
    // The sums go under their own columns, 3 and 4. Rows of 1190 with VAT 190 and 2380 with VAT
    // 380 give a footer of 3570 and 570. With no rows, the footer is the single row shown.
    for (const auto& [column, sum] : {std::pair{3, ttc}, std::pair{4, vat}}) {
        QTableWidgetItem* c = cell(formatNumber(sum, QStringLiteral("#,0.00")), true);
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        grid->setItem(footer, column, c);
    }
}

// Replaces the contents of both list tabs; the lists are not kept, so new data needs another call.
void TG50_2025::setLists(const std::vector<G50ListRow>& recovery, const std::vector<G50ListRow>& omitted)
{
    fillG50List(recoveryGrid, recovery);
    fillG50List(omittedGrid, omitted);
}

void TG50_2025::ValiderClick()
{
    guarded([this] {
        // If validation throws, the status message after it is skipped, so it appears just when
        // the call succeeded. The window stays open either way.
        m_session.validate();
        m_ui.status(QStringLiteral("Déclaration G50 enregistrée"));
    });
}

void TG50_2025::FermerClick()
{
    // The window closes only if the session closed without failure; otherwise it stays open with
    // the return still on screen.
    if (guarded([this] { m_session.close(); })) {
        // Set before accept(), so that a close event arriving during it goes to the base class
        // instead of starting this method again.
        m_closing = true;
        accept();
    }
}

// Closing from the title bar is refused at first and redirected to FermerClick, so it closes the
// session just as the button and Escape do. If the session cannot be closed, the refused event
// leaves the window open.
void TG50_2025::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        e->ignore();
        FermerClick();
        return;
    }
    Screen::closeEvent(e);
}

} // namespace vorta::tax::ui
