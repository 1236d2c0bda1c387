/*
 * Runs a save as a chain of named steps that share the header dataset, the schema and the record
 * of the failed step. The save first settles the line and header being typed, then takes a
 * savepoint, runs the family's steps and commits in the header's transaction. A failure after the
 * savepoint undoes the steps and gives the typed values back to the screen. The same steps can
 * also run inside a caller's transaction, where failures are thrown instead of shown and the
 * commit is left to the caller.
 */
#include "documents/document_save.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "documents/closed_year.h"
#include "documents/document_data.h"
#include "documents/document_kind.h"
#include "documents/document_numbering.h"

#include <chrono>

namespace vorta::documents {

using data::Dataset;
using namespace save_texts;

DocumentSave::DocumentSave(TDM& dm, UserInteraction& ui, const DocumentSchema& schema)
    : m_dm(dm), m_ui(ui), m_schema(schema)
{
}

DocumentSave::~DocumentSave() = default;

Dataset& DocumentSave::header() const
{
    return m_dm.ds(m_schema.headerDataset);
}

Dataset& DocumentSave::lines() const
{
    return m_dm.ds(m_schema.linesDataset);
}

void DocumentSave::postPendingLine()
{
    // A family without a lines dataset has no line to settle, and asking the data module for an
    // empty name is avoided.
    if (m_schema.linesDataset.isEmpty())
        return;
    postOrDropLine(lines(), m_schema.lineArticle);
}

void DocumentSave::numberedInDepot(int) {}

std::optional<db::DatabaseError> DocumentSave::explainRefusedNumber(const db::DatabaseError&, const QString&)
{
    return std::nullopt;
}

void DocumentSave::saveFailed() {}

void DocumentSave::saved() {}

// ------------------------------------------------------------------ numbering

void DocumentSave::numberDocument(int kind)
{
    const Numbering& n = m_schema.numbering;
    Dataset& h = header();
    data::Field& number = h.field(m_schema.number);
    // A number already given is kept, so saving a document again draws nothing and takes no series
    // lock.
    if (number.asString().trimmed() != n.unnumbered)
        return;
    try {
        // A family without a depot column passes a null depot, which the per-depot series refuses
        // and the per-kind series does not look at.
        const QVariant depot = m_schema.depot.isEmpty() ? QVariant() : h.field(m_schema.depot).value();
        // The draw finishes before setValue runs, so a draw that throws leaves the field with its
        // unnumbered text.
        number.setValue(drawDocumentNumber(m_dm, m_schema, kind, depot, [&] { numberedInDepot(kind); }));
    } catch (const std::exception& e) {
        // The series lock's own message already says that numbering is impossible.
        const QString why = failureMessage(e);
        throw data::ValidationError(why.startsWith(QStringLiteral("Numérotation"))
                                        ? why
                                        : QStringLiteral("Numérotation impossible : %1").arg(why));
    }
}

// ------------------------------------------------------------------ standard steps

DocumentSave::Step DocumentSave::lockStep()
{
    return {QStringLiteral("lock"), [this] {
                Dataset& h = header();
                // An earlier step may have posted the header or left it in edit, so edit mode is
                // entered only when needed.
                if (!h.isEditing())
                    h.edit();
                h.field(m_schema.locked).setValue(1);
            }};
}

DocumentSave::Step DocumentSave::totalsStep(std::function<void()> copyTotals)
{
    // The callback is moved into the step because the step runs after this method has returned.
    // With no lines, the header's totals are left as they stand.
    return {QStringLiteral("totals"), [this, copyTotals = std::move(copyTotals)] {
                Dataset& h = header();
                if (!h.isEditing())
                    h.edit();
                // The totals follow the stored lines, however the user left the grid.
                if (lines().isActive() && !lines().isEmpty())
                    copyTotals();
            }};
}

DocumentSave::Step DocumentSave::postStep()
{
    return {QStringLiteral("post"), [this] { header().post(); }};
}

DocumentSave::Step DocumentSave::numberStep(int kind)
{
    // The kind is captured by value, since the step outlives this call.
    return {QStringLiteral("number"), [this, kind] {
                Dataset& h = header();
                h.edit();
                numberDocument(kind);
                try {
                    h.post();
                } catch (const db::DatabaseError& e) {
                    // After the refused post the field still holds the number just drawn, which
                    // the family needs for its explanation. Without an explanation the database
                    // error goes on unchanged.
                    if (auto explained = explainRefusedNumber(e, h.field(m_schema.number).asString()))
                        throw *explained;
                    throw;
                }
            }};
}

// ------------------------------------------------------------------ save

qint64 DocumentSave::storedLineCount(const QVariant& document)
{
    // A family without lines (settlements) has nothing to count.
    if (m_schema.linesTable.isEmpty())
        return 0;
    // The schema's names are the only text pasted into the statement.
    Q_ASSERT(db::isSafeIdentifier(m_schema.linesTable) && db::isSafeIdentifier(m_schema.lineHeaderKey));
    return db::selectValue(m_dm.TR_VORTA,
                           QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID")
                               .arg(m_schema.linesTable, m_schema.lineHeaderKey),
                           {{QStringLiteral("ID"), document}})
        .toLongLong();
}

void DocumentSave::saveWithin(int kind, bool inserted)
{
    Dataset& h = header();
    m_failedStep.clear();
    m_stepTimes.clear();
    if (!hasCurrentRow(h))
        throw std::logic_error("no document to save");
    QString running = QStringLiteral("prepare");
    try {
        postPendingLine();
        // Counted after the pending line is posted, so a document whose first line was still being
        // typed is accepted.
        if (!m_schema.linesTable.isEmpty() && storedLineCount(h.field(m_schema.key).value()) == 0 &&
            !emptyLinesMessage().isEmpty())
            throw data::ValidationError(emptyLinesMessage());
        if (h.state() == data::DatasetState::Insert)
            h.post();
        for (const Step& step : steps(kind, inserted)) {
            // Named before it runs, so that a throw is recorded under the right step. "prepare"
            // stands for everything before the first step.
            running = step.name;
            step.run();
        }
    } catch (...) {
        m_failedStep = running;
        saveFailed();
        throw;
    }
}

bool DocumentSave::save(int kind, bool inserted)
{
    Dataset& h = header();
    m_failedStep.clear();
    m_stepTimes.clear();
    auto started = std::chrono::steady_clock::now();
    // Measures from the previous call and restarts the clock: calls at 0.2 s and 0.5 s after the
    // start record 0.2 and 0.3.
    const auto timed = [&](const QString& name) {
        const auto now = std::chrono::steady_clock::now();
        m_stepTimes.push_back({name, std::chrono::duration<double>(now - started).count()});
        started = now;
    };
    if (!hasCurrentRow(h))
        throw std::logic_error("no document to save");
    try {
        // No savepoint exists yet, so a refusal here just warns and leaves the failed step empty.
        postPendingLine();
    } catch (const std::exception& e) {
        m_ui.warn(failureMessage(e));
        return false;
    }
    // Kept for the reload after the commit, which finds the document again by this key.
    const QVariant document = h.field(m_schema.key).value();
    const bool hasLines = !m_schema.linesTable.isEmpty();
    const qint64 lineCount = storedLineCount(document);
    if (hasLines && lineCount == 0 && !emptyLinesMessage().isEmpty()) {
        m_ui.warn(emptyLinesMessage());
        return false;
    }
    // Taken before the header is posted or any step changes it, so it holds the values as the user
    // left them.
    const RowSnapshot typed(h);
    // A family whose new document lives in its screen's boxes until "Valider" stores it inside the
    // savepoint; any other header not stored yet is stored first, so that undoing a failed save keeps it.
    const bool storedBySave =
        m_schema.life.newHeader == NewHeader::Saved && h.state() == data::DatasetState::Insert;
    try {
        if (!storedBySave && h.state() == data::DatasetState::Insert)
            h.post();
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(kCannotSave).arg(failureMessage(e)));
        return false;
    }

    // The transaction the header is written in: the session's, or one of its own (a settlement taken
    // from a document being typed).
    db::Transaction& tr = h.transaction();
    // A schema named SALES gives the savepoint SALES_SAVE.
    db::Savepoint savepoint(tr, m_schema.name + QStringLiteral("_SAVE"));
    QString running;
    try {
        timed(QStringLiteral("prepare"));
        if (storedBySave) {
            running = QStringLiteral("store");
            h.post();
            timed(running);
        }
        // The time is recorded once the step has returned, so a failed step has no entry.
        for (const Step& step : steps(kind, inserted)) {
            running = step.name;
            step.run();
            timed(step.name);
        }
        running = QStringLiteral("commit");
        // The commit stays inside the try: if it fails, the user's values come back just as after
        // a failed step, and the step is reported as "commit".
        tr.commitRetaining();
        savepoint.release(); // gone with the commit
        timed(running);
    } catch (const std::exception& e) {
        const QString why = failureMessage(e);
        m_failedStep = running;
        // Nothing of the save stays, and the screen gets the document back as the user left it.
        savepoint.rollback();
        // The rollback undoes the work, and the release then drops the savepoint itself, which
        // would otherwise stay in the open transaction.
        savepoint.release();
        saveFailed();
        // The dataset still holds values written by the steps, such as the lock or a drawn number.
        // They are dropped before the typed values are put back on a row in edit or insert mode.
        h.cancel();
        if (storedBySave) {
            // The row the save stored went with the savepoint: the list forgets it and the document
            // is new again, as typed.
            reloadKeepingDocument(h, m_schema.key, QVariant());
            h.append();
        } else
            h.edit();
        typed.restore(h);
        m_ui.error(QString::fromUtf8(kNotSaved).arg(why));
        return false;
    }

    saved();
    reloadKeepingDocument(h, m_schema.key, document);
    // The lines are reopened after the header list, because their parameter is the key of the
    // header row now current.
    if (!m_schema.linesDataset.isEmpty())
        reopenWith(lines(), m_schema.linesParam, currentValue(h, m_schema.key));
    timed(QStringLiteral("reload"));
    if (m_schema.carriedIntoNextYear)
        tellSavedInClosedYear(m_dm, m_ui);
    return true;
}

} // namespace vorta::documents
