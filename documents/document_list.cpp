/*
 * Runs a document list over two datasets, the headers and the lines of the focused header, whose
 * names, slots and parameters come from the schema. A change of period or filter is written into
 * slots and parameters first; the header query is then closed and reopened, and the lines are read
 * again under its current key. Adding, changing and deleting work in the one transaction TR_VORTA,
 * each behind a savepoint taken before its first write, so that unfinished work can be undone. The
 * family's hooks run at fixed points between those steps, and several of them rely on that order.
 */
#include "documents/document_list.h"

#include "core/commands/rights.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_life.h"

namespace vorta::documents {

using data::Dataset;
using data::DatasetFlag;
using namespace list_texts;

namespace {

// Called both by openListDocuments and by the DocumentList constructor on the same dataset; the
// hasSlot test makes the second call harmless.
void declareSelectSlots(Dataset& h, const DocumentSchema& schema)
{
    for (const SelectSlot& s : schema.selectSlots)
        if (!h.hasSlot(s.name))
            h.declareSlot(s.name, s.line);
}

// The opening text wins where the schema has one. reopenDocuments writes periodText instead, so
// the opening text lasts until the list's first reopening.
QString listPeriodText(const DocumentSchema& schema)
{
    return schema.openingPeriodText.isEmpty() ? schema.periodText : schema.openingPeriodText;
}

} // namespace

void openListDocuments(TDM& dm, const DocumentSchema& schema, int kind, const QDate& from, const QDate& to,
                       const QVariant& variant)
{
    Dataset& h = dm.ds(schema.headerDataset);
    h.close();
    declareSelectSlots(h, schema);
    // Both calls address the same slot; the neutral text is written last so that it is what the
    // slot holds when the query opens.
    if (h.hasSlot(schema.gridFilterSlot)) {
        h.applyFilter(schema.gridFilterSlot, {});
        h.setSlot(schema.gridFilterSlot, schema.noGridFilter);
    }
    const QString period = listPeriodText(schema);
    if (!period.isEmpty())
        h.setSlot(QString::fromLatin1(select_slots::kPeriod), period);
    // With a single order text that one is used and the settings are not read. With both,
    // ORDER_ASC decides: 1 gives the ascending text, 0 or another value the descending one.
    if (schema.order.isSet()) {
        const bool ascending =
            schema.order.descending.isEmpty() ||
            (!schema.order.ascending.isEmpty() &&
             currentValue(opened(dm.PARAMETRES()), QStringLiteral("ORDER_ASC")).toLongLong() == 1);
        h.setSlot(QString::fromLatin1(select_slots::kOrder),
                  ascending ? schema.order.ascending : schema.order.descending);
    }
    if (!schema.kindParam.isEmpty())
        h.setParam(schema.kindParam, kind);
    if (!schema.variantParam.isEmpty())
        h.setParam(schema.variantParam, variant);
    if (!schema.fromParam.isEmpty())
        h.setParam(schema.fromParam, from);
    if (!schema.toParam.isEmpty())
        h.setParam(schema.toParam, to);
    h.open();
}

// Tests the same schema entries as openListDocuments, so that a slot the opening left alone is not
// restored here. Keep the two in step when a slot is added.
void closeListDocuments(TDM& dm, const DocumentSchema& schema)
{
    Dataset& h = dm.ds(schema.headerDataset);
    h.close();
    if (h.hasSlot(schema.gridFilterSlot)) {
        h.applyFilter(schema.gridFilterSlot, {});
        h.restoreSlot(schema.gridFilterSlot);
    }
    if (!listPeriodText(schema).isEmpty())
        h.restoreSlot(QString::fromLatin1(select_slots::kPeriod));
    if (schema.order.isSet())
        h.restoreSlot(QString::fromLatin1(select_slots::kOrder));
}

DocumentList::DocumentList(TDM& dm, UserInteraction& ui, const Clock& clock, const DocumentSchema& schema,
                           int kind, ListUser user)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_schema(schema), m_kind(kind), m_user(user)
{
    Dataset& h = documents();
    declareSelectSlots(h, m_schema);
    // The period is taken back from the parameters the query was opened with. Each end falls back
    // on its own: with a valid start and no end, the start is kept and the end becomes the fiscal
    // year's last day.
    m_from = h.param(m_schema.fromParam).toDate();
    m_to = h.param(m_schema.toParam).toDate();
    if (!m_from.isValid())
        m_from = fiscalYearStart(m_dm);
    if (!m_to.isValid())
        m_to = fiscalYearEnd(m_dm);
}

DocumentList::~DocumentList() = default;

Dataset& DocumentList::documents() const
{
    return m_dm.ds(m_schema.headerDataset);
}

// Call it only when hasLines() is true: the schema of a family without lines has an empty dataset
// name.
Dataset& DocumentList::lines() const
{
    return m_dm.ds(m_schema.linesDataset);
}

// ------------------------------------------------------------------ period and filters

void DocumentList::reopenDocuments()
{
    Dataset& h = documents();
    if (!m_schema.kindParam.isEmpty())
        h.setParam(m_schema.kindParam, m_kind);
    if (!m_schema.variantParam.isEmpty())
        h.setParam(m_schema.variantParam, m_variant);
    // Written at each reopening, even one caused by a filter, which is how an opening text gives
    // way to the ordinary one.
    if (!m_schema.periodText.isEmpty())
        h.setSlot(QString::fromLatin1(select_slots::kPeriod), m_schema.periodText);
    // A family listing every document of the database (supplier orders) has no period parameters.
    if (!m_schema.fromParam.isEmpty())
        h.setParam(m_schema.fromParam, m_from);
    if (!m_schema.toParam.isEmpty())
        h.setParam(m_schema.toParam, m_to);
    // The parameters and slots written above reach the rows through this close and open. The
    // current row may have changed with them, hence the lines read again just after.
    h.close();
    h.open();
    documentFocused();
}

// The dates are kept in members because each later reopening writes them into the parameters
// again. Their order is not checked here.
void DocumentList::setPeriod(const QDate& from, const QDate& to)
{
    m_from = from;
    m_to = to;
    reopenDocuments();
}

// In a family with a periodText, the period slot cannot be changed this way: reopenDocuments
// overwrites it before the query runs.
void DocumentList::setSlot(const QString& slotName, const QString& text)
{
    documents().setSlot(slotName, text);
    reopenDocuments();
}

// Judges the length of text values alone; unknown columns, other kinds, columns without a size and
// the two null tests are passed over. For a column of size 10, a value of 10 characters passes and
// one of 11 throws.
void DocumentList::checkFilterValues(const Dataset& d, const std::vector<data::FilterCondition>& conditions)
{
    for (const data::FilterCondition& c : conditions) {
        const data::Field* f = d.findField(c.field);
        if (!f || f->kind() != data::FieldKind::Text || f->size() <= 0 ||
            c.op == data::FilterCondition::IsNull || c.op == data::FilterCondition::NotNull)
            continue;
        if (c.value.toString().size() > f->size())
            throw data::ValidationError(
                QStringLiteral("Filtre trop long pour la colonne %1 : %2 caractères au plus.")
                    .arg(f->displayLabel())
                    .arg(f->size()));
    }
}

void DocumentList::setGridFilter(const std::vector<data::FilterCondition>& conditions)
{
    Dataset& h = documents();
    // Checked before anything is written, so a refused value leaves the filter in force and the
    // rows shown as they were.
    checkFilterValues(h, conditions);
    h.applyFilter(m_schema.gridFilterSlot, conditions);
    if (conditions.empty())
        h.setSlot(m_schema.gridFilterSlot, m_schema.noGridFilter);
    reopenDocuments();
}

// The rows shown stay filtered until the header query is next opened.
void DocumentList::clearGridFilter()
{
    Dataset& h = documents();
    h.applyFilter(m_schema.gridFilterSlot, {});
    h.setSlot(m_schema.gridFilterSlot, m_schema.noGridFilter);
}

void DocumentList::documentFocused()
{
    if (!hasLines())
        return;
    reopenWith(lines(), m_schema.linesParam, currentValue(documents(), m_schema.key));
}

void DocumentList::close()
{
    clearGridFilter();
}

// ------------------------------------------------------------------ add, modify

void DocumentList::openForEntry(bool) {}

// Runs between the append and startNewDocument, so the values set here are part of the header when
// it is stored. The unnumbered value stands until a number is drawn.
void DocumentList::prepareNewDocument(Dataset& h)
{
    h.field(m_schema.date).setValue(firstDate(m_dm, m_clock, m_schema, m_kind));
    if (!m_schema.kind.isEmpty())
        h.field(m_schema.kind).setValue(m_kind);
    h.field(m_schema.number).setValue(m_schema.numbering.unnumbered);
}

// Without this the entry screen would show the lines of the document that was focused before
// "Ajouter".
void DocumentList::documentStarted(Dataset& h)
{
    if (hasLines())
        reopenWith(lines(), m_schema.linesParam, h.field(m_schema.key).value());
}

void DocumentList::prepareChange(Dataset&, const QVariant&) {}

void DocumentList::closeAfterEntry(bool) {}

void DocumentList::finishChange() {}

void DocumentList::deleteWith(db::Transaction&, const QVariant&) {}

// remove() asks its question for an unlocked document only, so a No changes the lock from 0 to 1
// and commits it.
void DocumentList::deleteDeclined()
{
    writeLocked(1);
}

namespace {

// The lines' part of the list's steps, for a family with lines.
struct LinesOf
{
    // Null for a family without lines, which turns both methods into no-ops; the dataset belongs
    // to the data module.
    Dataset* lines;
    bool isEditing() const { return lines && lines->isEditing(); }
    void cancel() const
    {
        if (lines)
            lines->cancel();
    }
};

} // namespace

void DocumentList::add(const std::function<void()>& showEntry)
{
    Dataset& h = documents();
    const LinesOf s{hasLines() ? &lines() : nullptr};
    db::Transaction& tr = m_dm.TR_VORTA;
    // A document the screen neither saved nor cancelled must not stay behind: everything the adding
    // writes is undone from here in that case.
    db::Savepoint start(tr, m_schema.name + QStringLiteral("_LIST_ADD"));
    // Raised before openForEntry and the append, and lowered on both ways out, the exception
    // included; left up, it would mark later work on other documents as new.
    h.setFlag(DatasetFlag::NewDocument);
    m_added = QVariant();
    try {
        openForEntry(true);
        h.append();
        prepareNewDocument(h);
        // For a family numbered at once this commits, and the savepoint taken above goes with the
        // commit.
        startNewDocument(m_dm, m_schema, m_kind);
        m_added = h.field(m_schema.key).value();
        documentStarted(h);
        // The entry screen opens whatever the company's settings: without it the appended header
        // would be stored bare, unnumbered, by the next move in the list.
        showEntry();
    } catch (...) {
        // Pending edits are dropped before the rollback, then the headers and lines are read
        // again, since the datasets still hold rows the rollback has undone. closeAfterEntry is
        // not run on this path.
        m_added = QVariant();
        h.setFlag(DatasetFlag::NewDocument, false);
        h.cancel();
        s.cancel();
        start.rollback();
        start.release();
        reloadKeepingDocument(h, m_schema.key, QVariant());
        documentFocused();
        throw;
    }
    h.setFlag(DatasetFlag::NewDocument, false);
    // A dataset still in edit means that the screen closed without saving or cancelling.
    if (h.isEditing() || s.isEditing()) {
        s.cancel();
        h.cancel();
        // When a commit since the start took the savepoint away, the rollback answers false and
        // the work is undone to that last commit instead. A header committed by startNewDocument
        // is then still stored; removeUnsavedNewDocument is there for a family to call from
        // closeAfterEntry.
        if (!start.rollback())
            tr.rollbackRetaining();
        start.release();
        reloadKeepingDocument(h, m_schema.key, QVariant());
    } else {
        start.release();
    }
    // m_added must still be set here, because removeUnsavedNewDocument returns at once when it is
    // null. It is cleared just after.
    closeAfterEntry(true);
    m_added = QVariant();
    if (h.isActive() && !h.isEmpty())
        h.first();
    documentFocused();
}

int DocumentList::offerToRemoveEmptyDocuments()
{
    const std::vector<EmptyDocument> left = emptyNumberedDocuments(m_dm, m_schema, m_kind);
    if (left.empty())
        return 0;
    QStringList numbers;
    for (const EmptyDocument& d : left)
        numbers << d.number;
    if (!m_ui.confirm(
            QString::fromUtf8(list_texts::kEmptyDocumentsLeft).arg(numbers.join(QStringLiteral(", ")))))
        return 0;
    int removed = 0;
    // Each removal commits by itself, so a failure midway keeps the earlier ones. Documents gone
    // in the meantime are not counted: three listed and one already deleted elsewhere gives 2.
    for (const EmptyDocument& d : left)
        if (removeStoredDocument(m_dm, m_schema, d.id))
            ++removed;
    reloadKeepingDocument(documents(), m_schema.key, QVariant());
    documentFocused();
    return removed;
}

void DocumentList::removeUnsavedNewDocument()
{
    if (m_added.isNull())
        return;
    // The table and column names are the schema's, never the user's.
    const bool open = db::selectValue(m_dm.TR_VORTA,
                                      QStringLiteral("select count(*) from %1 where %2 = :ID "
                                                     "and coalesce(%3, 0) = 0")
                                          .arg(m_schema.headerTable, m_schema.key, m_schema.locked),
                                      {{QStringLiteral("ID"), m_added}})
                          .toLongLong() > 0;
    Dataset& h = documents();
    if (h.isEditing())
        h.cancel();
    // True for a stored row whose lock is 0 or null. A validated document carries its lock and is
    // kept; one the screen gave up is no longer found, and the count is 0.
    if (open)
        removeStoredDocument(m_dm, m_schema, m_added);
    // The lines are not read again here; add() does it through documentFocused once
    // closeAfterEntry returns.
    h.close();
    h.open();
}

bool DocumentList::modify(const std::function<void()>& showEntry)
{
    Dataset& h = documents();
    const LinesOf s{hasLines() ? &lines() : nullptr};
    if (!hasCurrentRow(h))
        return false;
    if (isLocked(h)) {
        sayLocked(h);
        return false;
    }
    db::Transaction& tr = m_dm.TR_VORTA;
    // Kept aside because the entry screen and the reloads can move the current row; the reload and
    // the relocking below rely on it.
    const QVariant id = h.field(m_schema.key).value();
    db::Savepoint start(tr, m_schema.name + QStringLiteral("_LIST_MODIFY"));

    h.setFlag(DatasetFlag::NewDocument, false);
    openForEntry(false);
    h.edit();
    if (!m_schema.kind.isEmpty())
        h.field(m_schema.kind).setValue(m_kind);
    if (s.lines)
        reopenWith(*s.lines, m_schema.linesParam, id);
    prepareChange(h, id);

    try {
        showEntry();
    } catch (...) {
        // What the screen left pending stays pending, as the transaction holds it.
        start.release();
        throw;
    }

    // A change the screen neither saved nor cancelled is not committed by the relocking below.
    if (h.isEditing() || s.isEditing()) {
        s.cancel();
        h.cancel();
        // As in add(): back to the savepoint, or to the last commit when the savepoint is gone.
        if (!start.rollback())
            tr.rollbackRetaining();
        reloadKeepingDocument(h, m_schema.key, id);
    }
    start.release();
    closeAfterEntry(false);
    if (hasCurrentRow(h) && h.field(m_schema.key).value() != id)
        h.locate(m_schema.key, id);
    // The key is compared again because locate may not find the document, for instance when its
    // new date lies outside the period. The row then current is another document, which must not
    // be locked in its place.
    if (hasLock() && hasCurrentRow(h) && h.field(m_schema.key).value() == id) {
        h.edit();
        h.field(m_schema.locked).setValue(1);
        postQuietLines(h);
    }
    // Runs for a family without a lock too, and commits whatever the screen posted.
    tr.commitRetaining();
    finishChange();
    if (!h.isEmpty())
        h.first();
    documentFocused();
    return true;
}

// ------------------------------------------------------------------ delete, lock

void DocumentList::postQuietLines(Dataset& h)
{
    // The header's rules do not copy a lock onto the lines.
    if (!hasLines()) {
        h.post();
        return;
    }
    // Lasts to the end of the function, so the lines' rules are quiet for this post alone.
    data::QuietScope quiet(lines());
    h.post();
}

bool DocumentList::isLocked(const Dataset& h) const
{
    return hasLock() && h.field(m_schema.locked).asInt() != 0;
}

void DocumentList::sayLocked(const Dataset& h)
{
    QString text = QString::fromUtf8(kLockedDocument);
    // The right tested here is the one read at login, whereas userMayUnlockClosed reads it again;
    // this only chooses the wording.
    const data::Field* closed = m_schema.closed.isEmpty() ? nullptr : h.findField(m_schema.closed);
    if (closed && closed->asInt() == 1 && !m_user.mayUnlockClosed)
        text += QLatin1Char('\n') + QString::fromUtf8(kClosedNeedsRight);
    m_ui.warn(text);
}

// Needs a current row, which the callers check. The commit covers everything pending in TR_VORTA,
// not the lock alone.
void DocumentList::writeLocked(int value)
{
    if (!hasLock())
        return;
    Dataset& h = documents();
    h.edit();
    h.field(m_schema.locked).setValue(value);
    postQuietLines(h);
    m_dm.TR_VORTA.commitRetaining();
}

QString deleteQuestion(const DocumentSchema& schema)
{
    return schema.deleteQuestion.isEmpty() ? QString::fromUtf8(kConfirmDelete) : schema.deleteQuestion;
}

bool DocumentList::remove()
{
    Dataset& h = documents();
    if (!hasCurrentRow(h))
        return false;
    if (isLocked(h)) {
        sayLocked(h);
        return false;
    }
    if (!m_ui.confirm(deleteQuestion(m_schema))) {
        deleteDeclined();
        return false;
    }
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant id = h.field(m_schema.key).value();
    // Either the document goes with what goes with it, or nothing goes.
    db::Savepoint start(tr, m_schema.name + QStringLiteral("_LIST_DELETE"));
    try {
        deleteWith(tr, id);
        h.remove();
        // Inside the try, so that a refusal at commit is undone and reported like a refused
        // deletion.
        tr.commitRetaining();
        start.release(); // gone with the commit
    } catch (const std::exception& e) {
        const QString why = failureMessage(e);
        start.rollback();
        start.release();
        reloadKeepingDocument(h, m_schema.key, id);
        documentFocused();
        m_ui.error(QStringLiteral("Suppression impossible : %1").arg(why));
        return false;
    }
    documentFocused();
    return true;
}

bool DocumentList::userMayUnlockClosed()
{
    // The right is read again from the user's row: it may have changed since the login.
    if (m_dm.GEST_DOS.isConnected() && m_user.userId >= 0) {
        Dataset& user = m_dm.Actif_user();
        reopenWith(user, QStringLiteral("ID"), m_user.userId);
        if (hasCurrentRow(user))
            return currentValue(user, QStringLiteral("VEROUILLER")).toLongLong() == 1;
    }
    return m_user.mayUnlockClosed;
}

// Asked only before unlocking; locking a document needs no such permission.
bool DocumentList::unlockAllowed()
{
    if (!m_mayUnlock || m_mayUnlock())
        return true;
    m_ui.warn(QString::fromUtf8(kNoRightsMessage));
    return false;
}

bool DocumentList::toggleLock(bool onLockColumn)
{
    Dataset& h = documents();
    if (!onLockColumn || !hasLock() || !hasCurrentRow(h))
        return false;
    const bool locked = h.field(m_schema.locked).asInt() != 0;
    if (locked && !unlockAllowed())
        return false;
    writeLocked(locked ? 0 : 1);
    return true;
}

bool DocumentList::doubleClick(bool onLockColumn)
{
    Dataset& h = documents();
    if (!hasLock() || !hasCurrentRow(h))
        return false;
    const qint64 locked = h.field(m_schema.locked).asInt();
    if (onLockColumn) {
        // With lockNeedsRight the right is asked for locking as well as unlocking. Otherwise only
        // a document whose closed column is 1 needs it, and the user's row is not read for the
        // others.
        const bool free =
            m_schema.lockNeedsRight
                ? userMayUnlockClosed()
                : m_schema.closed.isEmpty() || h.field(m_schema.closed).asInt() != 1 || userMayUnlockClosed();
        if (!free)
            m_ui.warn(QString::fromUtf8(kClosedDocument));
        else if (locked == 0 || unlockAllowed()) {
            writeLocked(locked == 1 ? 0 : 1);
            return true;
        }
    }
    // Reached by a double click outside the lock column or by a refusal above. A closed document
    // with lock 0 and a user without the right: the warning is said, then the lock is written and
    // the answer is true. With lock 1 nothing is written and the answer is false.
    if (locked == 0) {
        writeLocked(1);
        return true;
    }
    return false;
}

} // namespace vorta::documents
