/*
 * Turns the texts typed in a row of boxes into filter conditions and hands them to a grid's owner
 * or straight to a dataset. The constructor used settles the form for good: either m_grid or m_ds
 * is set, and the methods branch on which one it is. m_fields, m_applied and m_boxes run in
 * parallel by index, so an entry added to one must be added to all three. Under a grid, a finished
 * edit goes through apply, conditions and parse to onChange; on a dataset line, each change of
 * text goes through apply to applyToLine, which closes and reopens the dataset.
 */
#include "ui_common/filter_row.h"

#include "core/money/format.h"
#include "ui_common/dataset_grid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace vorta::widgets {

using data::FieldKind;
using data::FilterCondition;

namespace {

// A comparison sign as typed and the condition it selects. parse takes the first entry that begins
// the text, so the order of the table matters.
struct Operator
{
    const char* text;
    FilterCondition::Op op;
};
// Longest first, so that "<=" is not read as "<" followed by "=".
const Operator kOperators[] = {{"<>", FilterCondition::NotEqual},       {"<=", FilterCondition::LessOrEqual},
                               {">=", FilterCondition::GreaterOrEqual}, {"<", FilterCondition::Less},
                               {">", FilterCondition::Greater},         {"=", FilterCondition::Equal}};

} // namespace

FilterRow::FilterRow(QTableView& grid, UserInteraction& ui, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_grid(&grid)
{
    // With a model of another type the count is 0: the row gets no boxes and a height of 0.
    auto* model = qobject_cast<ColumnsModel*>(grid.model());
    const int count = model ? model->columnCount() : 0;
    for (int c = 0; c < count; ++c) {
        const GridColumn& column = model->column(c);
        m_fields << column.field;
        m_applied << QString();
        if (column.kind != GridColumn::Kind::Plain || column.format) {
            // The null keeps the later boxes at their logical column number, which place and
            // conditions rely on.
            m_boxes << nullptr;
            continue;
        }
        QLineEdit* box = addBox(column.field);
        box->setClearButtonEnabled(true);
        // This signal also comes when a box is left unchanged; apply compares the texts to drop
        // such calls.
        connect(box, &QLineEdit::editingFinished, this, &FilterRow::apply);
    }
    // The boxes are positioned by hand, with no layout to give the row a height, so it is taken
    // from a sample line edit.
    setFixedHeight(m_boxes.isEmpty() ? 0 : QLineEdit().sizeHint().height());
    QHeaderView* header = grid.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { place(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { place(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { place(); });
    connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    place();
}

FilterRow::FilterRow(data::Dataset& ds, int line, const QStringList& fields, UserInteraction& ui,
                     QWidget* parent)
    : QWidget(parent), m_ui(ui), m_ds(&ds), m_line(line)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& f : fields) {
        m_fields << f;
        m_applied << QString();
        QLineEdit* box = addBox(f);
        layout->addWidget(box);
        connect(box, &QLineEdit::textChanged, this, [this] { apply(); });
    }
}

QLineEdit* FilterRow::addBox(const QString& field)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("filtre_") + field);
    box->setPlaceholderText(QStringLiteral("Cherchez..."));
    m_boxes << box;
    return box;
}

// Returns the first field that matches without regard to case, or null both for an unknown field
// and for a column that has no box.
QLineEdit* FilterRow::box(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_boxes[i];
    return nullptr;
}

// Gives no condition for a blank text. Text columns take the whole trimmed text, so "<5" there
// searches for those two characters. Elsewhere a leading sign is split off: ">= 12,5" on a Float
// column gives GreaterOrEqual with the value 12.5, and a bare "12,5" gives Equal.
std::optional<FilterCondition> FilterRow::parse(const QString& field, FieldKind kind, const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (kind == FieldKind::Text || kind == FieldKind::Memo || kind == FieldKind::Unknown)
        return FilterCondition{field, FilterCondition::Contains, t};

    FilterCondition c{field, FilterCondition::Equal, {}};
    for (const Operator& o : kOperators) {
        if (t.startsWith(QLatin1String(o.text))) {
            c.op = o.op;
            // A sign typed alone leaves an empty text here, which the integer and float branches
            // then refuse.
            t = t.mid(int(qstrlen(o.text))).trimmed();
            break;
        }
    }
    // The message quotes the whole entry, sign included, rather than the remainder held in t.
    auto refuse = [&](const char* what) {
        return data::ValidationError(
            QStringLiteral("« %1 » n'est pas %2.").arg(text.trimmed(), QLatin1String(what)));
    };
    switch (kind) {
    case FieldKind::Integer: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            throw refuse("un nombre entier valide");
        c.value = v;
        break;
    }
    case FieldKind::Money: {
        auto v = Money::parse(t);
        if (!v)
            throw refuse("un montant valide");
        c.value = QVariant::fromValue(*v);
        break;
    }
    case FieldKind::Float: {
        bool ok = false;
        const double v = QString(t).replace(QChar(','), QChar('.')).toDouble(&ok);
        if (!ok)
            throw refuse("un nombre valide");
        c.value = v;
        break;
    }
    case FieldKind::Date: {
        auto d = parseDate(t, QDate::currentDate().year());
        if (!d)
            throw refuse("une date valide");
        c.value = *d;
        break;
    }
    default:
        // Times, time stamps and blobs have no filter of their own.
        return std::nullopt;
    }
    return c;
}

std::vector<FilterCondition> FilterRow::conditions() const
{
    std::vector<FilterCondition> out;
    if (m_ds) {
        // Taken as typed: the spaces around a text are part of what is looked for.
        for (int i = 0; i < m_fields.size(); ++i)
            if (!m_boxes[i]->text().isEmpty())
                out.push_back({m_fields[i], FilterCondition::Contains, m_boxes[i]->text()});
        return out;
    }
    auto* model = qobject_cast<ColumnsModel*>(m_grid->model());
    if (!model)
        return out;
    const data::Dataset& ds = model->dataset();
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (!m_boxes[i] || m_boxes[i]->text().trimmed().isEmpty())
            continue;
        // While the dataset is closed or does not have the field, the column counts as text, so
        // "12" gives a Contains condition instead of an equality with the number.
        const data::Field* f = ds.isActive() ? ds.findField(m_fields[i]) : nullptr;
        const FieldKind kind = f ? f->kind() : FieldKind::Text;
        if (auto c = parse(m_fields[i], kind, m_boxes[i]->text()))
            out.push_back(*c);
    }
    return out;
}

// Trimmed, and with an empty string for each missing box, so that the list compares index by index
// with m_applied. Adding spaces around a text is therefore no change.
QStringList FilterRow::texts() const
{
    QStringList out;
    for (QLineEdit* b : m_boxes)
        out << (b ? b->text().trimmed() : QString());
    return out;
}

void FilterRow::clear()
{
    bool filtered = false;
    for (int i = 0; i < m_boxes.size(); ++i) {
        // Forgetting the applied texts along with the boxes keeps the next apply from taking the
        // emptied row for a change.
        m_applied[i].clear();
        if (m_boxes[i]) {
            filtered = filtered || !m_boxes[i]->text().isEmpty();
            // Without the blocker, each box emptied on a dataset line would emit textChanged and
            // reopen the dataset once per box.
            const QSignalBlocker block(m_boxes[i]);
            m_boxes[i]->clear();
        }
    }
    if (!m_ds)
        return;
    // The line is reset even when the boxes were already empty; the reopening below is only for an
    // open dataset whose boxes held some text.
    m_ds->applyFilter(m_line, {});
    if (!filtered || !m_ds->isActive())
        return;
    try {
        m_ds->checkBrowseMode();
        m_ds->reopen();
    } catch (const std::exception& e) {
        m_ui.warn(messageOf(e));
    }
}

void FilterRow::apply()
{
    if (m_ds) {
        // Every keystroke filters: the texts are applied whether or not they were before.
        applyToLine(conditions());
        return;
    }
    const QStringList typed = texts();
    if (typed == m_applied)
        return;
    try {
        const auto conds = conditions();
        // Set only once every text has been read, so a refused value is tried and reported again
        // at the next call. Set before onChange, so an apply triggered from within it finds
        // nothing new and returns.
        m_applied = typed;
        if (onChange)
            onChange(conds);
    } catch (const data::ValidationError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
}

void FilterRow::applyToLine(const std::vector<FilterCondition>& conditions)
{
    try {
        // Comes before the close, so that an exception here leaves the dataset open with its
        // previous filter. The new conditions are then set while it is closed and take effect on
        // opening.
        m_ds->checkBrowseMode();
        m_ds->close();
        m_ds->applyFilter(m_line, conditions);
        m_ds->open();
    } catch (const std::exception& e) {
        m_ui.warn(messageOf(e));
    }
}

void FilterRow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The row's width decides which boxes are visible, so they are placed again after each resize.
    place();
}

// Lines each box up with its grid column; it must run again whenever the header or the horizontal
// scroll position changes.
void FilterRow::place()
{
    // On a dataset line the boxes sit in their own layout.
    if (!m_grid)
        return;
    const QHeaderView* header = m_grid->horizontalHeader();
    // The boxes start where the grid's cells start, right of its row numbers.
    const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    const int frame = m_grid->frameWidth();
    for (int i = 0; i < m_boxes.size(); ++i) {
        QLineEdit* b = m_boxes[i];
        if (!b)
            continue;
        if (i >= header->count() || m_grid->isColumnHidden(i)) {
            b->hide();
            continue;
        }
        // With a frame of 1, row numbers 30 wide and a section at 100, the box starts at 131.
        const int x = frame + offset + header->sectionViewportPosition(i);
        b->setGeometry(x, 0, header->sectionSize(i), height());
        // A column scrolled wholly behind the row numbers is hidden: at position -80 with a width
        // of 80, its right edge falls at frame + offset, which is not beyond it.
        b->setVisible(x + header->sectionSize(i) > frame + offset && x < width());
    }
}

} // namespace vorta::widgets
