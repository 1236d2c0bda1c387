// The line grid of TEDIT_VENTE: its columns and cell editors, the article pickers, entering and
// leaving the grid, the column checks, its keys and the buttons that work on the lines.
#include "sales/ui/edit_vente.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "masterdata/rights.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/ui/line_delegates.h"
#include "sales/ui/liste_produits.h"
#include "ui_common/lookup_box.h"
#include "ui_common/wait_box.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace vorta::sales::ui {

using data::Dataset;
using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::LineCellDelegate;

namespace {

// The columns whose Space shows the document's totals.
const QStringList kAmountColumns{"QUANTITE", "P_U_A_REM", "TAUX_REMISE", "REMISE", "PRIX_UNITAIRE"};

// What the pickers of the per-reference list show of a row, in order.
const QStringList kBatchByReference{"REF", "DESIGNATION", "STOCK", "COUT", "PRIX", "REF_ENTREE"};
// The same per-reference rows as above with the designation leading and REF left out.
const QStringList kBatchByDesignation{"DESIGNATION", "STOCK", "COUT", "PRIX", "REF_ENTREE"};
// A lot list shows each lot with its number and expiry date, so that two lots of one article at one
// cost are told apart.
const QStringList kLotByReference{"REF",   "DESIGNATION", "NUM_LOT", "DATE_PEREMPTION",
                                  "STOCK", "COUT",        "PRIX"};
const QStringList kLotByDesignation{"DESIGNATION", "NUM_LOT", "DATE_PEREMPTION", "STOCK", "COUT", "PRIX"};

// pickArticle relies on this test twice: it decides which list a row number refers to and which
// column of that list holds the article key. A further picker on the per-reference list has to be
// named here too, or its row would be looked up in PRODUIT_A_VENDRE.
bool isBatchPicker(const QString& name)
{
    return name == QLatin1String("DETAIL_VENTEREF1") || name == QLatin1String("DETAIL_VENTEDESIGNATION1");
}

Money moneyCell(const QVariant& v)
{
    return moneyFromVariant(v);
}

} // namespace

// Needs m_entry, since the entry-reference mode decides which columns show and which pickers
// exist. The steps depend on their order: the names are collected before lineColumn is used, and
// the pickers are created before the key handler and the empty-list message are attached to them.
void TEDIT_VENTE::buildLinesGrid()
{
    Dataset& s = m_dm.SORTIES();
    DETAIL_VENTE = new DatasetGrid(s, m_ui, this);
    DETAIL_VENTE->setObjectName(QStringLiteral("DETAIL_VENTE"));
    // A column carries a name of its own because its field is not enough to identify it: the four
    // article columns all sit on ID_ARTICLE, and the pickers, the focus moves and the column
    // checks must tell them apart.
    struct Column
    {
        const char* name;
        GridColumn column;
        bool editable;
    };
    Dataset& articles = m_dm.ARTICLES();
    // By entry reference the line's batch is picked with its article; a counter sale may also type it.
    const bool byBatch = m_entry->entryReference();
    // The order here is the order in the grid and the index that lineColumn returns, so
    // DETAIL_VENTEREF is column 1 and QUANTITE column 12 in either mode. The columns marked false
    // show values the user cannot type, such as the cost, the stock, the net price and the
    // amounts.
    const std::vector<Column> columns{
        {"DETAIL_VENTEREF1", GridColumn::lookup("ID_ARTICLE", "REF", articles, "ID_ART", "REF"), byBatch},
        {"DETAIL_VENTEREF", GridColumn::lookup("ID_ARTICLE", "REF", articles, "ID_ART", "REF"), true},
        {"DETAIL_VENTEDESIGANTION",
         GridColumn::lookup("ID_ARTICLE", "DESIGNATION", articles, "ID_ART", "DESIGNATION"), true},
        {"DETAIL_VENTEDESIGNATION1",
         GridColumn::lookup("ID_ARTICLE", "DESIGNATION", articles, "ID_ART", "DESIGNATION"), byBatch},
        {"REF_ENTREE", GridColumn::plain("REF_ENTREE", "REF_ENTREE"), byBatch && m_request.kind == 3},
        {"CR_U", GridColumn::plain("CR_U", "COUT"), false},
        {"ID_UNITE", GridColumn::lookup("ID_UNITE", "UNITE", m_dm.ds("UNITES"), "ID_UNITE", "UNITE"), false},
        {"STOCK", GridColumn::plain("STOCK", "EN STOCK"), false},
        {"ID_QUALITE",
         GridColumn::lookup("ID_QUALITE", "QUALITE", m_dm.ds("QUALITES"), "ID_QUALITE", "QUALITE"), true},
        {"QUANTITE_PALETTES", GridColumn::plain("QUANTITE_PALETTES", "PALLETES"), true},
        {"QUANTITE_CONDITIONNE", GridColumn::plain("QUANTITE_CONDITIONNE", "CARTONS"), true},
        {"DISTANCE", GridColumn::plain("DISTANCE", "DISTANCE"), true},
        {"QUANTITE", GridColumn::plain("QUANTITE", "QTE"), true},
        {"P_U_A_REM", GridColumn::plain("P_U_A_REM", "PU A REM"), true},
        {"TAUX_REMISE", GridColumn::plain("TAUX_REMISE", "TX REM"), true},
        {"REMISE", GridColumn::plain("REMISE", "REMISE"), true},
        {"PRIX_UNITAIRE", GridColumn::plain("PRIX_UNITAIRE", "PRIX U."), false},
        {"HT", GridColumn::plain("HT", "H.T."), false},
        {"TAUX_TVA", GridColumn::plain("TAUX_TVA", "TVA"), true},
        {"TVA", GridColumn::plain("TVA", "TVA"), false},
    };
    QList<GridColumn> gridColumns;
    for (const Column& c : columns) {
        GridColumn g = c.column;
        g.editable = c.editable;
        gridColumns << g;
        // Filled in step with gridColumns, one name per column, hidden ones included. lineColumn
        // and columnName translate between name and index through this list, so a column added to
        // one and not to the other would shift the ones after it.
        m_columnNames << QLatin1String(c.name);
    }
    DETAIL_VENTE->setColumns(gridColumns);
    DETAIL_VENTE->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Both sets of article columns stay in the grid and one of them is hidden, so the column
    // indexes are the same in both modes. Only articleCell and focusLineColumn have to choose the
    // visible twin.
    for (const char* plain : {"DETAIL_VENTEREF", "DETAIL_VENTEDESIGANTION"})
        DETAIL_VENTE->setColumnHidden(lineColumn(plain), byBatch);
    for (const char* batch : {"DETAIL_VENTEREF1", "DETAIL_VENTEDESIGNATION1", "REF_ENTREE"})
        DETAIL_VENTE->setColumnHidden(lineColumn(batch), !byBatch);
    for (const char* designation : {"DETAIL_VENTEDESIGANTION", "DETAIL_VENTEDESIGNATION1"})
        DETAIL_VENTE->horizontalHeader()->resizeSection(lineColumn(designation), 300);

    // The delegate for every column without one of its own. Qt prefers a column's delegate to the
    // view's, so the article pickers and the quality lookup set below take their columns over from
    // it.
    m_cells = new LineCellDelegate(DETAIL_VENTE);
    DETAIL_VENTE->setItemDelegate(m_cells);
    m_refPicker = articlePicker(m_dm.ds("PRODUIT_A_VENDRE"), ArticleOrder::ByReference, DETAIL_VENTE);
    m_designationPicker =
        articlePicker(m_dm.ds("PRODUIT_A_VENDRE"), ArticleOrder::ByDesignation, DETAIL_VENTE);
    DETAIL_VENTE->setItemDelegateForColumn(lineColumn("DETAIL_VENTEREF"), m_refPicker);
    DETAIL_VENTE->setItemDelegateForColumn(lineColumn("DETAIL_VENTEDESIGANTION"), m_designationPicker);
    // The two batch pickers exist in this mode only and stay null otherwise, which is why
    // delegates() and the empty-list loop below test each pointer.
    if (byBatch) {
        Dataset& batches = m_entry->articleList();
        // Evaluated when the picker calls it, not when the grid is built, so it gives the entry
        // reference of the line that is current at that moment, or an empty string when there is
        // no line.
        const auto lineEntryReference = [this] {
            Dataset& lines = m_dm.SORTIES();
            return lines.isActive() && lines.recNo() >= 0
                       ? lines.field(QStringLiteral("REF_ENTREE")).asString()
                       : QString();
        };
        const bool lots = m_request.lotList != nullptr;
        m_batchRefPicker = batchPicker(batches, lots ? kLotByReference : kBatchByReference,
                                       lineEntryReference, DETAIL_VENTE);
        m_batchDesignationPicker = batchPicker(batches, lots ? kLotByDesignation : kBatchByDesignation,
                                               lineEntryReference, DETAIL_VENTE);
        DETAIL_VENTE->setItemDelegateForColumn(lineColumn("DETAIL_VENTEREF1"), m_batchRefPicker);
        DETAIL_VENTE->setItemDelegateForColumn(lineColumn("DETAIL_VENTEDESIGNATION1"),
                                               m_batchDesignationPicker);
        m_batchRefPicker->onPicked = [this](int row) {
            pickArticle(QStringLiteral("DETAIL_VENTEREF1"), row);
        };
        m_batchDesignationPicker->onPicked = [this](int row) {
            pickArticle(QStringLiteral("DETAIL_VENTEDESIGNATION1"), row);
        };
    }
    auto* qualities = new widgets::LookupDelegate(DETAIL_VENTE);
    DETAIL_VENTE->setItemDelegateForColumn(lineColumn("ID_QUALITE"), qualities);
    // Has to follow the creation of the pickers, as delegates() leaves out those still null. The
    // column number is turned into its name here, so the key handling does not depend on the
    // column order.
    for (LineCellDelegate* d : delegates())
        d->keyHandler = [this](int column, int key, Qt::KeyboardModifiers mods) {
            return DETAIL_VENTEEditKeyDown(columnName(column), key, mods);
        };
    m_refPicker->onPicked = [this](int row) { pickArticle(QStringLiteral("DETAIL_VENTEREF"), row); };
    m_designationPicker->onPicked = [this](int row) {
        pickArticle(QStringLiteral("DETAIL_VENTEDESIGANTION"), row);
    };

    // Only a move between two columns of one line runs the column checks: from QUANTITE to
    // P_U_A_REM on the same row does, from QUANTITE to the row below does not. A move made by
    // focusLineColumn is left out through m_settingColumn, and the first cell to become current
    // has no valid previous one.
    connect(DETAIL_VENTE->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (m_settingColumn || !current.isValid() || !previous.isValid() ||
                    current.row() != previous.row() || current.column() == previous.column())
                    return;
                DETAIL_VENTEFocusedItemChanged(columnName(previous.column()), columnName(current.column()));
            });
    // Insert, Down on the last line and a click below it add a line, Delete and the context menu
    // delete one, Enter moves through the columns and, on the last one, asks for another line.
    LineKeys keys;
    keys.append = true;
    keys.deleteQuestion = QString::fromUtf8(line_texts::kDeleteLine);
    keys.enterThroughColumns = true;
    // The name passed is TAUX_TVA whichever column the grid counts as its last, because
    // DETAIL_VENTEEditKeyDown stores the line and asks for another one only under that name.
    keys.lastColumnEnter = [this] { DETAIL_VENTEEditKeyDown(QStringLiteral("TAUX_TVA"), Qt::Key_Return); };
    keys.appended = [this] { focusLineColumn(articleCell()); };
    setLineKeys(*DETAIL_VENTE, keys);
    // An article cell opening on an empty list says why, once until the list is read again.
    for (widgets::ListPickDelegate* d :
         {m_refPicker, m_designationPicker, m_batchRefPicker, m_batchDesignationPicker})
        if (d)
            d->onEmptyList = [this] {
                if (m_emptyListTold || isClosed())
                    return;
                m_emptyListTold = true;
                m_ui.inform(QString::fromUtf8(kNoArticleInStock));
            };
    // Reading either list again makes the message possible again, as the new rows may be empty for
    // another reason, such as a different depot. With this screen as the receiver, the connections
    // end when it is destroyed.
    for (Dataset* list : {&m_dm.ds("PRODUIT_A_VENDRE"), &m_entry->articleList()})
        connect(list, &Dataset::resetDone, this, [this] { m_emptyListTold = false; });

    Dataset& footer = m_dm.ds("PIED_VENTE");
    PIED_FACT = new DatasetGrid(footer, m_ui, this);
    PIED_FACT->setObjectName(QStringLiteral("PIED_FACT"));
    QList<GridColumn> footerColumns{
        GridColumn::plain("TAUX", "TAUX T.V.A."),    GridColumn::plain("HT_AV", "TOTAL HT AV REM"),
        GridColumn::plain("REMISE", "TOTAL REMISE"), GridColumn::plain("HT", "TOTAL H.T."),
        GridColumn::plain("TVA", "TOTAL T.V.A."),    GridColumn::plain("TCC", "TOTAL T.T.C.")};
    for (GridColumn& c : footerColumns)
        c.editable = false;
    PIED_FACT->setColumns(footerColumns);
    PIED_FACT->setReadOnly(true);
    // The footer only displays, so it takes no focus: tabbing through the screen passes it by, and
    // clicking on it does not pull the focus out of the line grid.
    PIED_FACT->setFocusPolicy(Qt::NoFocus);
    PIED_FACT->setMaximumHeight(110);
    PIED_FACTFooter = new QLabel(this);
    PIED_FACTFooter->setObjectName(QStringLiteral("PIED_FACTFooter"));
    // The sums follow each new reading of the footer. The direct call after it covers a footer
    // that was already open before the connection was made.
    connect(&footer, &Dataset::resetDone, this, &TEDIT_VENTE::refreshFooterSums);
    refreshFooterSums();
}

// Adds up the footer's rows, one per VAT rate, into a single line of text. With rows of 100 and 50
// in HT, the H.T. total reads 150. The rate column is not summed, and a closed footer leaves the
// label empty.
void TEDIT_VENTE::refreshFooterSums()
{
    Dataset& footer = m_dm.ds("PIED_VENTE");
    QStringList parts;
    if (footer.isActive()) {
        // All the rows have to be loaded first: recordCount would otherwise cover just those
        // fetched so far and the sums would come out short.
        footer.fetchAll();
        const QList<QPair<const char*, const char*>> columns{{"HT_AV", "TOTAL HT AV REM"},
                                                             {"REMISE", "TOTAL REMISE"},
                                                             {"HT", "TOTAL H.T."},
                                                             {"TVA", "TOTAL T.V.A."},
                                                             {"TCC", "TOTAL T.T.C."}};
        for (const auto& [column, caption] : columns) {
            const data::Field* f = footer.findField(QLatin1String(column));
            Money sum;
            // A column the footer lacks gives a null field, so the loop does not run and its total
            // shows as zero.
            for (int r = 0; f && r < footer.recordCount(); ++r) {
                const QVariant v = footer.valueAt(r, f->index());
                // Cells that do not hold a Money, null ones among them, are skipped and so count
                // as zero.
                if (v.userType() == qMetaTypeId<Money>())
                    sum += v.value<Money>();
            }
            parts << QStringLiteral("%1 : %2").arg(QLatin1String(caption),
                                                   formatNumber(sum, QStringLiteral("#,0.00")));
        }
    }
    PIED_FACTFooter->setText(parts.join(QStringLiteral("    ")));
}

// The grid's own names come first, then the field names known to the column model. A field such as
// ID_ARTICLE, which is no column's name, is found by the second search. The result is -1 when
// nothing matches or the grid is not built yet, and callers that may pass an unknown name must
// test for it.
int TEDIT_VENTE::lineColumn(const QString& name) const
{
    const int named = m_columnNames.indexOf(name);
    if (named >= 0)
        return named;
    return DETAIL_VENTE && DETAIL_VENTE->columnsModel() ? DETAIL_VENTE->columnsModel()->columnOf(name) : -1;
}

// The reverse of lineColumn for the named columns. An index out of range, such as the -1 of an
// invalid cell, gives an empty string, which equals none of the names the checks compare with.
QString TEDIT_VENTE::columnName(int column) const
{
    return column >= 0 && column < m_columnNames.size() ? m_columnNames[column] : QString();
}

QList<LineCellDelegate*> TEDIT_VENTE::delegates() const
{
    QList<LineCellDelegate*> all;
    for (LineCellDelegate* d : {m_cells, static_cast<LineCellDelegate*>(m_refPicker),
                                static_cast<LineCellDelegate*>(m_designationPicker),
                                static_cast<LineCellDelegate*>(m_batchRefPicker),
                                static_cast<LineCellDelegate*>(m_batchDesignationPicker)})
        if (d)
            all << d;
    return all;
}

// What the user is typing is in the cell editor and not yet in the field, so this goes before
// anything that reads or posts the line. With close false the editor stays open, and the user can
// go on typing after Space has shown the totals.
void TEDIT_VENTE::commitOpenEditor(bool close)
{
    for (LineCellDelegate* d : delegates())
        d->commitOpen(close);
}

void TEDIT_VENTE::discardOpenEditor()
{
    for (LineCellDelegate* d : delegates())
        d->discardOpen();
}

// Goes by the hidden state of the column, so it can be called only once buildLinesGrid has set the
// columns up.
QString TEDIT_VENTE::articleCell() const
{
    return DETAIL_VENTE->isColumnHidden(lineColumn(QStringLiteral("DETAIL_VENTEREF")))
               ? QStringLiteral("DETAIL_VENTEREF1")
               : QStringLiteral("DETAIL_VENTEREF");
}

void TEDIT_VENTE::focusLineColumn(const QString& requested)
{
    // By entry reference the plain pickers are hidden: a check sending the focus to one of them sends
    // it to its twin on the per-reference list.
    QString name = requested;
    if (entryReferenceMode() && name == QLatin1String("DETAIL_VENTEREF"))
        name = QStringLiteral("DETAIL_VENTEREF1");
    else if (entryReferenceMode() && name == QLatin1String("DETAIL_VENTEDESIGANTION"))
        name = QStringLiteral("DETAIL_VENTEDESIGNATION1");
    const int column = lineColumn(name);
    if (column < 0)
        return;
    noteRefocused(DETAIL_VENTE);
    // The move waits for the event loop, so that the focus change being handled finishes first and
    // does not undo it. The screen may be closed or the line gone by then, hence the tests inside.
    // The row is read at that time too, so a line appended in the meantime is the one that gets
    // the focus.
    QTimer::singleShot(0, this, [this, column] {
        Dataset& lines = m_dm.SORTIES();
        if (isClosed() || !DETAIL_VENTE->columnsModel() || lines.recNo() < 0)
            return;
        // Setting the current cell emits currentChanged. Without this flag, the checks would run
        // for the column being left by the program and could send the focus away again.
        m_settingColumn = true;
        DETAIL_VENTE->setFocus(Qt::OtherFocusReason);
        DETAIL_VENTE->setCurrentIndex(DETAIL_VENTE->columnsModel()->index(lines.recNo(), column));
        m_settingColumn = false;
    });
}

// ------------------------------------------------------------------ entering and leaving

bool TEDIT_VENTE::cxGrid1Enter()
{
    // Starts as refused, so an entry counts as accepted only when gridEnter has returned a
    // positive check. When the guarded step fails, the method returns before followCheck, as there
    // is no check to follow.
    documents::CheckResult check{false, documents::EntryField::None};
    // The box goes before any message of the step is shown.
    if (!guarded([&] {
            std::optional<widgets::WaitBox> wait;
            // The wait box is created only if gridEnter calls back for it. It belongs to the
            // guarded step and is destroyed on every way out of it, an exception included.
            check = m_entry->gridEnter([&] { wait.emplace(this); });
        }))
        return false;
    if (!check.ok) {
        followCheck(check);
        return false;
    }
    // Set only after the header has passed its checks; cxGrid1Exit clears it when the lines are
    // accepted. A line already being inserted starts in its article cell, while an existing line
    // keeps the cell the user chose.
    setInLinesGrid(true);
    Dataset& s = m_dm.SORTIES();
    if (s.state() == data::DatasetState::Insert)
        focusLineColumn(articleCell());
    return true;
}

bool TEDIT_VENTE::cxGrid1Exit()
{
    // Stays false when gridExit throws, so a failure is treated like a refusal: the focus returns
    // to the grid and the screen still counts as being in it.
    bool ok = false;
    // The open cell goes into its field first, for gridExit to judge the value the user has just
    // typed and not the one before it.
    commitOpenEditor();
    guarded([&] { ok = m_entry->gridExit(); });
    valider->setEnabled(true);
    if (!ok) {
        // The line the rules refused stays in edit where the user can mend it.
        sendFocus(DETAIL_VENTE);
        return false;
    }
    setInLinesGrid(false);
    return true;
}

// ------------------------------------------------------------------ pickers and columns

bool TEDIT_VENTE::pickArticle(const QString& picker, int listRow)
{
    // The picker's name selects the list, and listRow is a position in that list. The row's values
    // are gathered into a PickedArticle, and fillFromPick writes them to the line; the result says
    // whether it did.
    const bool batch = isBatchPicker(picker);
    if (batch && !m_entry->entryReference())
        return false;
    Dataset& list = batch ? m_entry->articleList() : m_dm.ds("PRODUIT_A_VENDRE");
    Dataset& s = m_dm.SORTIES();
    if (!list.isActive() || listRow < 0 || listRow >= list.recordCount() || !s.isActive())
        return false;
    // Reads the picked row by its number, without moving the list's current record. A column the
    // list does not have gives an empty value, which lets one reader serve lists with different
    // columns.
    auto cell = [&](const char* column) {
        const data::Field* f = list.findField(QLatin1String(column));
        return f ? list.valueAt(listRow, f->index()) : QVariant();
    };
    bool filled = false;
    guarded([&] {
        // The pick goes into the current line. A line already in insert or edit is kept as it is,
        // a stored one is put in edit, and a new one is appended only when the document has no
        // lines at all.
        if (!s.isEditing()) {
            if (s.isEmpty())
                s.append();
            else
                s.edit();
        }
        PickedArticle p;
        // The two lists name the article's key differently, so the column follows the kind of
        // picker.
        p.article = cell(batch ? "ID_ART" : "ID_ARTICLE").toLongLong();
        p.reference = cell("REF").toString();
        const QVariant stock = cell("STOCK");
        // The stock may arrive as a Money or as a plain number depending on the list's column, and
        // the line takes it as a double in both cases.
        p.stock =
            stock.userType() == qMetaTypeId<Money>() ? stock.value<Money>().toDouble() : stock.toDouble();
        if (batch) {
            p.refEntree = cell("REF_ENTREE").toString();
            p.listPrice = moneyCell(cell("PRIX"));
            // A lot carries its own cost; the per-reference list's is read for the line's date.
            if (m_request.lotList)
                p.cost = moneyCell(cell("COUT"));
        }
        filled = m_lines->fillFromPick(p);
    });
    DETAIL_VENTE->viewport()->update();
    return filled;
}

void TEDIT_VENTE::DETAIL_VENTEFocusedItemChanged(const QString& left, const QString& entered)
{
    Dataset& s = m_dm.SORTIES();
    // A line that is only being looked at is not checked: moving through its cells must neither
    // change it nor hold the focus back.
    if (!s.isEditing())
        return;
    QString target;
    guarded([&] {
        // Leaving the reference cell with no article chosen is checked under the field's name,
        // ID_ARTICLE. An article cell left in any other case has no check of its own, which is
        // what the prefix test further down ensures.
        if (left == QLatin1String("DETAIL_VENTEREF") && s.field("ID_ARTICLE").isNull()) {
            target = m_lines->columnLeft(QStringLiteral("ID_ARTICLE"));
            return;
        }
        // The unit is the one column checked on entry. When that check sends the focus elsewhere,
        // the check of the column left is skipped, since a single target can be followed.
        if (entered == QLatin1String("ID_UNITE")) {
            target = m_lines->columnEntered(entered);
            if (!target.isEmpty())
                return;
        }
        if (!left.startsWith(QLatin1String("DETAIL_VENTE")))
            target = m_lines->columnLeft(left);
    });
    // An empty target means that the checks have no objection and the focus stays where the user
    // put it.
    if (!target.isEmpty())
        focusLineColumn(target);
}

bool TEDIT_VENTE::DETAIL_VENTEEditKeyDown(const QString& field, int key, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    Dataset& s = m_dm.SORTIES();
    // A derived screen gets the key first and can take any of them, including those handled below.
    if (lineCellKey(field, key))
        return true;
    if (key == Qt::Key_F1) {
        fullDesignation();
        return true;
    }
    if (key == Qt::Key_Control) {
        wantedTotal();
        return true;
    }
    // Enter in the VAT rate ends the line: it is stored and the user is asked about another one. A
    // refused line also returns true, so the key goes no further and the line stays there to be
    // corrected.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field == QLatin1String("TAUX_TVA")) {
        commitOpenEditor();
        bool posted = false;
        guarded([&] { posted = m_lines->postAndShowTotals(false, false); });
        if (!posted)
            return true;
        // The new line is appended in finish, under guarded, so that a failing append is reported
        // like other errors; append is false for it not to be done a second time.
        askNewLine({.grid = DETAIL_VENTE,
                    .finish =
                        [&](bool another) {
                            if (another)
                                guarded([&] { s.append(); });
                            return true;
                        },
                    .append = false,
                    .after = TX_REM,
                    // The article cell follows the reference mode of the list.
                    .enterNewLine = [this] { focusLineColumn(articleCell()); }});
        return true;
    }
    // Space is taken in the amount columns only, where it is no part of a number. In the other
    // columns it falls through to the editor as an ordinary character.
    if (key == Qt::Key_Space && kAmountColumns.contains(field)) {
        // Whatever the key, a line reaches the document only through its rules, the stock guard
        // among them: Space shows the totals of a line the stock can supply, or says why not.
        commitOpenEditor(false);
        guarded([&] { m_lines->postAndShowTotals(true, true); });
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ buttons

void TEDIT_VENTE::cxButton4Click()
{
    // "Nouv. Produit": a service article made on the spot, behind the articles' adding right.
    if (!rightsFor(masterdata::screens::Articles).ajouter) {
        m_ui.warn(QString::fromUtf8(kNoRightsMessage));
        return;
    }
    // The article row is appended and given its defaults before the form opens, so the form works
    // on a record already in insert. The unit and the family start from the current rows of their
    // lists.
    guarded([&] {
        Dataset& articles = detail::opened(m_dm.ARTICLES());
        articles.append();
        articles.field("GESTION_STOCK").setValue(0);
        articles.field("BLOCKER").setValue(0);
        articles.field("PEREMPTION").setValue(0);
        articles.field("MATIERE").setValue(1);
        articles.field("ID_UNITE")
            .setValue(detail::currentValue(m_dm.ds("UNITES"), QStringLiteral("ID_UNITE")));
        articles.field("ID_FAMILLE")
            .setValue(detail::currentValue(m_dm.ds("FAMILLES_ARTICLES"), QStringLiteral("ID_FAMILLE")));
        const std::unique_ptr<widgets::Screen> form =
            m_ctx.newArticleForm ? m_ctx.newArticleForm(m_ctx, rightsFor(masterdata::screens::Articles), this)
                                 : nullptr;
        if (form) {
            form->setTag(2);
            showModal(*form);
        }
        // A row still in edit here was not saved, because the form was closed without storing it
        // or no form is provided. It is dropped so that ARTICLES is not left with a half-made
        // record.
        if (articles.isEditing())
            articles.cancel();
    });
    focusLineColumn(articleCell());
}

void TEDIT_VENTE::cxButton3Click()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    if (h.field("ID_CLIENT").isNull()) {
        m_ui.warn(QString::fromUtf8(line_texts::kCustomerRequired));
        sendFocus(CLIENT);
        return;
    }
    Dataset& s = m_dm.SORTIES();
    int linesBefore = 0;
    guarded([&] {
        std::optional<widgets::WaitBox> wait(std::in_place, this);
        // An empty line waiting in the grid gives way to the lines the list appends.
        documents::postOrDropLine(s, salesSchema().lineArticle);
        // Counted after the empty waiting line is gone and with all rows fetched, for the
        // comparison at the end to be exact: 3 lines before and 5 after lock the plain pickers, 3
        // and 3 do not.
        linesBefore = s.isActive() ? (s.fetchAll(), s.recordCount()) : 0;
        Dataset& list = articleList();
        if (!list.isActive()) {
            // A credit note's or a return's list is every article, whatever the depot and date: it is
            // opened as it stands, for the multi-pick not to come up empty.
            if (!bringsStockBack(kind())) {
                list.setParam("ID_MAGAZIN", h.field("ID_MAGAZIN").value());
                list.setParam("D", h.field("DATE_PIECE").value());
                // The two lists name their document parameter differently, so the name follows the
                // mode. A list that is already open is used as it is, with the parameters it was
                // opened with.
                list.setParam(entryReferenceMode() ? "ID_ENTET" : "ID_ENTETE",
                              h.field("ID_ENT_SORT").value());
            }
            list.open();
        }
        // The wait box covers only the reading of the list; it has to go before a dialog waits for
        // the user.
        wait.reset();
        // A multi-pick supplied by the context replaces the built-in one, but the line count below
        // still applies to what it appended.
        if (m_ctx.productMultiPick) {
            m_ctx.productMultiPick(*this);
            return;
        }
        // A lot sale's lines take their lot's own cost and may draw on two lots of one article, as
        // only the lot picker writes them: there the list shows the depot's lots to look at.
        const bool lots = m_request.lotList != nullptr;
        TLISTE_PRODUITS multiPick(m_dm, m_ui, lots ? ProductMultiPick::Nothing : ProductMultiPick::SaleLines,
                                  entryReferenceMode() ? &articleList() : nullptr, this);
        // By entry reference the dialog is given the list itself. In the plain mode its own pick
        // table is filled from the list and then read again.
        if (!entryReferenceMode()) {
            multiPick.pick().fill(articleList());
            multiPick.refill();
        }
        showModal(multiPick);
    });
    // The plain pickers stay read-only for the rest of the screen's life once the multi-pick has
    // put lines on the document; a list closed without appending anything leaves them as they were.
    if (s.isActive() && (s.fetchAll(), s.recordCount()) > linesBefore) {
        m_pickersReadOnly = true;
        m_refPicker->setReadOnly(true);
        m_designationPicker->setReadOnly(true);
    }
    sendFocus(DETAIL_VENTE);
}

void TEDIT_VENTE::cxButton7Click()
{
    Dataset& s = m_dm.SORTIES();
    if (!s.isActive() || s.isEmpty() || s.recNo() < 0)
        return;
    guarded([&] {
        Dataset& all = m_dm.ds("ALL_SERIES");
        Dataset& serials = m_dm.ds("NUM_SERIES");
        all.close();
        all.open();
        // Closed before its SQL line and parameters change, so that the next open runs the query
        // with the new ones.
        serials.close();
        // A sale's numbers are kept per article and document (ID_SORTIE holds the document).
        serials.setSqlLine(2, QStringLiteral("and id_num is not null"));
        serials.setParam("ID_ARTICLE", s.field("ID_ARTICLE").value());
        serials.setParam("ID_SORTIE", s.field("ID_ENTETE").value());
        serials.setFlag(data::DatasetFlag::SalesSerials);
        // Puts the shared NUM_SERIES dataset back as it was when the block ends, also when opening
        // it or the screen throws. Otherwise its next user would inherit the extra condition and
        // the SalesSerials flag.
        struct Restore
        {
            Dataset& all;
            Dataset& serials;
            ~Restore()
            {
                serials.close();
                all.close();
                serials.setFlag(data::DatasetFlag::SalesSerials, false);
                serials.restoreSqlLine(2);
            }
        } restore{all, serials};
        serials.open();
        if (m_ctx.serialNumbersScreen)
            showModal(*m_ctx.serialNumbersScreen(m_ctx, Rights::all(), this));
    });
}

} // namespace vorta::sales::ui
