// The boxes row of a report screen (depot, date or period, amounts, decimals, choices, "Actualiser")
// and the parameters the boxes give the dataset before it reopens.
#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "ui_common/dataset_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vorta::widgets {

namespace {

QDateEdit* dateBox(const char* name, const QDate& value, QWidget* parent)
{
    // An invalid date opens the box on today.
    auto* box = new QDateEdit(value.isValid() ? value : QDate::currentDate(), parent);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

// The boxes row: depot, date or period, amounts, decimals, choices, "Actualiser" and the buttons
// placed among the boxes.
QHBoxLayout* ReportScreen::buildBoxes()
{
    auto* boxes = new QHBoxLayout;
    // Called at one of two places, according to depotFirst. Without a depotParam no box is made,
    // which is why depotId, depotName and setParameters test depot.
    auto addDepot = [&] {
        if (m_setup.depotParam.isEmpty())
            return;
        depot = new QComboBox(this);
        depot->setObjectName(QStringLiteral("depot"));
        boxes->addWidget(new QLabel(QStringLiteral("Dépôt "), this));
        boxes->addWidget(depot, 1);
    };
    // A date box with its caption, both out of sight when the command asked the period.
    auto addDate = [&](const QString& caption, QDateEdit* box) {
        auto* label = new QLabel(caption, this);
        label->setVisible(!m_setup.datesHidden);
        box->setVisible(!m_setup.datesHidden);
        boxes->addWidget(label);
        boxes->addWidget(box);
    };
    if (m_setup.depotFirst)
        addDepot();
    if (m_setup.dates == ReportSetup::Dates::One) {
        D = dateBox("D", m_setup.date, this);
        addDate(m_setup.dateCaption, D);
        // When the date waits for the depot, leaving the date box does nothing; depotChanged
        // passes the date on.
        if (!m_setup.dateWaitsForDepot && m_setup.refresh == ReportSetup::Refresh::OnLeave)
            connect(D, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
    } else if (m_setup.dates == ReportSetup::Dates::Period) {
        DU = dateBox("DU", m_setup.from, this);
        AU = dateBox("AU", m_setup.to, this);
        addDate(QStringLiteral("Du"), DU);
        addDate(QStringLiteral("Au"), AU);
        if (m_setup.refresh == ReportSetup::Refresh::OnLeave) {
            connect(DU, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
            connect(AU, &QDateEdit::editingFinished, this, &ReportScreen::boxLeft);
        }
    }
    for (const ReportAmount& a : m_setup.amounts) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(a.name);
        box->setRange(-1e13, 1e13);
        box->setDecimals(2);
        box->setGroupSeparatorShown(true);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setValue(a.value);
        box->setMinimumWidth(120);
        boxes->addWidget(new QLabel(a.caption, this));
        boxes->addWidget(box);
        // Appended in the order of m_setup.amounts, because setParameters pairs the two lists by
        // index.
        m_amounts.append(box);
        if (m_setup.refresh == ReportSetup::Refresh::OnLeave)
            connect(box, &QDoubleSpinBox::editingFinished, this, &ReportScreen::boxLeft);
    }
    if (!m_setup.depotFirst)
        addDepot();
    if (m_setup.decimals) {
        decimal = new QDoubleSpinBox(this);
        decimal->setObjectName(QStringLiteral("decimal"));
        decimal->setRange(-99, 99);
        decimal->setDecimals(2);
        decimal->setValue(m_setup.decimals->value);
        boxes->addSpacing(20);
        boxes->addWidget(new QLabel(m_setup.decimals->caption, this));
        boxes->addWidget(decimal);
        // Copied so that the handler keeps its own callback, whatever later happens to m_setup.
        const auto changed = m_setup.decimals->changed;
        // The decimals value changes what is shown, not what is queried: the callback takes the
        // value first, then the rows are repainted and the footer is worked out again, without a
        // reload.
        connect(decimal, &QDoubleSpinBox::editingFinished, this, [this, changed] {
            if (changed)
                guarded([&] { changed(*this, decimal->value()); });
            if (m_grid)
                m_grid->viewport()->update();
            refreshFooter();
        });
    }
    for (const ReportChoice& c : m_setup.choices) {
        auto* box = new QComboBox(this);
        box->setObjectName(c.name);
        box->addItems(c.items);
        if (!c.caption.isEmpty())
            boxes->addWidget(new QLabel(c.caption, this));
        boxes->addWidget(box);
        m_choices.append(box);
        const auto apply = c.apply;
        // activated fires only on a user's choice, even of the item already shown, so code that
        // sets the index does not reload the report. The choice is applied before reload so that
        // the reopened dataset reflects it.
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, apply](int index) {
            if (apply)
                apply(index);
            reload();
        });
    }
    // In this mode dates, amounts and the depot take effect only when the button is clicked, while
    // the choice boxes above still reload at once.
    if (m_setup.refresh == ReportSetup::Refresh::Button) {
        ACTUALISER = new QPushButton(QStringLiteral("Actualiser"), this);
        ACTUALISER->setObjectName(m_setup.refreshName);
        ACTUALISER->setAutoDefault(false);
        boxes->addWidget(ACTUALISER);
        connect(ACTUALISER, &QPushButton::clicked, this, &ReportScreen::reload);
    }
    for (const ReportButton& b : m_setup.buttons)
        if (b.inBoxes)
            boxes->addWidget(makeButton(b));
    boxes->addStretch(1);
    return boxes;
}

// The depot box: every depot in list order.
void ReportScreen::fillDepots()
{
    // Needs the depot box, so it can run only after buildBoxes has made one. It appends without
    // clearing, so a second run would list each depot twice.
    data::Dataset& depots = m_dm.MAGAZINS();
    if (!depots.isActive())
        depots.open();
    depots.fetchAll();
    const data::Field& id = depots.field(QStringLiteral("ID_MAG"));
    const data::Field& name = depots.field(QStringLiteral("MAGAZIN"));
    for (int r = 0; r < depots.recordCount(); ++r) {
        // Each depot goes into m_depots and the box together, so an index in the box is also its
        // index in m_depots. With ids 4 and 9 in list order, choosing the second item gives index
        // 1 and so id 9.
        m_depots.append(
            {depots.valueAt(r, id.index()).toInt(), depots.valueAt(r, name.index()).toString().trimmed()});
        depot->addItem(m_depots.back().second);
    }
    if (m_setup.refresh != ReportSetup::Refresh::Button)
        connect(depot, qOverload<int>(&QComboBox::activated), this, &ReportScreen::depotChanged);
}

void ReportScreen::depotChanged()
{
    // setParameters leaves out a date that waits for the depot, so it is set here, before the
    // reload.
    if (D && m_setup.dateWaitsForDepot)
        m_setup.dataset->setParam(m_setup.dateParam, D->date());
    reload();
}

// Finds the box by the name its ReportAmount gave it; the result is null for an unknown name, so
// callers must test it.
QDoubleSpinBox* ReportScreen::amountBox(const QString& name) const
{
    for (QDoubleSpinBox* b : m_amounts)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// As amountBox, null when no choice has that name.
QComboBox* ReportScreen::choiceBox(const QString& name) const
{
    for (QComboBox* b : m_choices)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QString ReportScreen::dateText() const
{
    // A screen without this box gives an empty text, as do fromText and toText for theirs.
    return D ? formatDate(D->date()) : QString();
}
QString ReportScreen::fromText() const
{
    return DU ? formatDate(DU->date()) : QString();
}
QString ReportScreen::toText() const
{
    return AU ? formatDate(AU->date()) : QString();
}

int ReportScreen::depotId() const
{
    return depot ? depotIdAt(depot->currentIndex()) : 0;
}

int ReportScreen::depotIdAt(int index) const
{
    // The range test covers the -1 of a box with nothing selected, which gives 0, the same as a
    // screen with no depot box.
    return index >= 0 && index < m_depots.size() ? m_depots[index].first : 0;
}

QString ReportScreen::depotName() const
{
    return depot ? depot->currentText() : QString();
}

// Copies the boxes into the dataset's parameters; it must run before the dataset reopens for the
// new values to count. Only the boxes this screen has are copied, so the parameters of absent ones
// keep their values.
void ReportScreen::setParameters()
{
    data::Dataset& ds = *m_setup.dataset;
    if (D && !m_setup.dateWaitsForDepot)
        ds.setParam(m_setup.dateParam, D->date());
    if (DU && AU) {
        ds.setParam(m_setup.fromParam, DU->date());
        ds.setParam(m_setup.toParam, AU->date());
    }
    if (depot)
        ds.setParam(m_setup.depotParam, depotId());
    // Box i belongs to amount i, as buildBoxes appended them in that order.
    for (int i = 0; i < m_amounts.size(); ++i)
        ds.setParam(m_setup.amounts[i].param, m_amounts[i]->value());
    // Runs last so that the screen can read the parameters set above, or replace them.
    if (m_setup.beforeReopen)
        m_setup.beforeReopen(*this);
}

} // namespace vorta::widgets
