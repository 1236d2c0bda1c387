#include "documents/document_life.h"

#include "core/commands/commands.h"
#include "core/common/clock.h"
#include "core/db/database_error.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_numbering.h"
#include "documents/document_save.h"
#include "documents/document_schema.h"

namespace vorta::documents {

using data::Dataset;

std::optional<QDate> latestDocumentDate(db::Transaction& tr, const DocumentSchema& schema, int kind)
{
    // The schema's names are the only text pasted into the statement.
    Q_ASSERT(db::isSafeIdentifier(schema.date) && db::isSafeIdentifier(schema.headerTable));
    QString sql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(schema.date, schema.headerTable);
    QVariantMap params;
    if (!schema.kind.isEmpty()) {
        Q_ASSERT(db::isSafeIdentifier(schema.kind));
        sql += QStringLiteral(" WHERE %1 = :K").arg(schema.kind);
        params.insert(QStringLiteral("K"), kind);
    }
    const QVariant v = db::selectValue(tr, sql, params);
    if (v.isNull() || !v.toDate().isValid())
        return std::nullopt;
    return v.toDate();
}

QDate firstDate(TDM& dm, const Clock& clock, const DocumentSchema& schema, int kind)
{
    // Whatever the rule gives, the date proposed lies in the open year: the latest document of a file
    // that still holds an older year's, or the clock's day in a year not yet begun, would otherwise be
    // proposed only to be refused as "Date hors exercice".
    const auto inYear = [&](const QDate& d) { return proposedDate(dm, d); };
    switch (schema.life.firstDate) {
    case FirstDate::Today:
        break;
    case FirstDate::LatestUnlessDateSwitch:
        if (companySwitch(dm, QStringLiteral("DATE_FACT")) != 1)
            if (const auto last = latestDocumentDate(dm.TR_VORTA, schema, kind))
                return inYear(*last);
        break;
    case FirstDate::LatestOrToday:
        // A date before 1900 is a blank date some older workstations stored.
        if (const auto last = latestDocumentDate(dm.TR_VORTA, schema, kind);
            last && *last >= QDate(1900, 1, 1))
            return inYear(*last);
        break;
    case FirstDate::LatestOrYearStart:
        if (const auto last = latestDocumentDate(dm.TR_VORTA, schema, kind))
            return inYear(*last);
        return fiscalYearStart(dm);
    }
    return inYear(clock.today());
}

bool inFamilyYear(TDM& dm, const DocumentSchema& schema, const QDate& date)
{
    return inFiscalYear(dm, date, schema.life.yearRule);
}

CheckResult checkFamilyYear(TDM& dm, UserInteraction& ui, const DocumentSchema& schema, const QDate& date,
                            EntryField back, Saying saying)
{
    if (inFamilyYear(dm, schema, date))
        return CheckResult::accepted();
    const QString said = QString::fromUtf8(kOutsideFiscalYear);
    if (saying == Saying::Inform)
        ui.inform(said);
    else
        ui.warn(said);
    return CheckResult::refused(back, said);
}

void startNewDocument(TDM& dm, const DocumentSchema& schema, int kind)
{
    Dataset& h = dm.ds(schema.headerDataset);
    switch (schema.life.newHeader) {
    case NewHeader::Appended:
    case NewHeader::Saved:
        return;
    case NewHeader::Stored:
        h.post();
        h.edit();
        return;
    case NewHeader::Numbered: {
        const QVariant depot = schema.depot.isEmpty() ? QVariant() : h.field(schema.depot).value();
        h.field(schema.number).setValue(drawDocumentNumber(dm, schema, kind, depot));
        h.post();
        // The commit ends the series' lock: a second workstation drawing meanwhile waited for it and
        // reads the stored number.
        dm.TR_VORTA.commitRetaining();
        // Held until the document is saved or given up: another workstation opening the list meanwhile
        // does not take it for an empty document a stopped program left (emptyNumberedDocuments).
        Q_ASSERT(db::isSafeIdentifier(schema.headerTable) && db::isSafeIdentifier(schema.key));
        db::selectValue(
            dm.TR_VORTA,
            QStringLiteral("SELECT %2 FROM %1 WHERE %2 = :ID WITH LOCK").arg(schema.headerTable, schema.key),
            {{QStringLiteral("ID"), h.field(schema.key).value()}});
        h.edit();
        return;
    }
    }
}

std::vector<EmptyDocument> emptyNumberedDocuments(TDM& dm, const DocumentSchema& schema, int kind)
{
    std::vector<EmptyDocument> found;
    if (schema.life.newHeader != NewHeader::Numbered)
        return found;
    const bool withLines = !schema.linesTable.isEmpty();
    if (!withLines && schema.life.amount.isEmpty())
        return found;
    // The schema's names are the only text pasted into the statements.
    for (const QString& name : {schema.headerTable, schema.key, schema.number, schema.kind, schema.linesTable,
                                schema.lineHeaderKey, schema.life.amount})
        Q_ASSERT(name.isEmpty() || db::isSafeIdentifier(name));
    QString sql = QStringLiteral("SELECT H.%1, H.%2 FROM %3 H WHERE 1 = 1")
                      .arg(schema.key, schema.number, schema.headerTable);
    QVariantMap params;
    if (!schema.kind.isEmpty()) {
        sql += QStringLiteral(" AND H.%1 = :K").arg(schema.kind);
        params.insert(QStringLiteral("K"), kind);
    }
    // Not by the lock: some families store their new document locked from "Ajouter" on.
    if (withLines) {
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 L WHERE L.%2 = H.%3)")
                   .arg(schema.linesTable, schema.lineHeaderKey, schema.key);
    } else {
        sql += QStringLiteral(" AND COALESCE(H.%1, 0) = 0").arg(schema.life.amount);
    }
    sql += QStringLiteral(" ORDER BY H.%1").arg(schema.key);
    std::vector<EmptyDocument> stored;
    {
        db::Query q(dm.TR_VORTA, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        while (q.next())
            stored.push_back({q.value(0), q.value(1).toString().trimmed()});
    }
    if (stored.empty())
        return found;
    // A row the workstation typing it holds refuses the lock at once (no waiting): that document
    // is being typed. The probe's locks go with its rollback.
    db::Transaction probe(dm.VORTA);
    probe.start();
    for (const EmptyDocument& d : stored) {
        try {
            db::selectValue(probe,
                            QStringLiteral("SELECT %2 FROM %1 WHERE %2 = :ID WITH LOCK")
                                .arg(schema.headerTable, schema.key),
                            {{QStringLiteral("ID"), d.id}});
            found.push_back(d);
        } catch (const db::DatabaseError& e) {
            if (e.category() != db::ErrorCategory::LockConflict)
                throw;
        }
    }
    probe.rollback();
    return found;
}

bool removeStoredDocument(TDM& dm, const DocumentSchema& schema, const QVariant& id)
{
    if (id.isNull())
        return false;
    db::Transaction& tr = dm.TR_VORTA;
    Q_ASSERT(db::isSafeIdentifier(schema.headerTable) && db::isSafeIdentifier(schema.key));
    const bool stored =
        db::selectValue(
            tr, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(schema.headerTable, schema.key),
            {{QStringLiteral("ID"), id}})
            .toLongLong() > 0;
    if (!stored)
        return false;
    Dataset& h = dm.ds(schema.headerDataset);
    reloadKeepingDocument(h, schema.key, id);
    const bool held = hasCurrentRow(h) && sameValue(h.field(schema.key).value(), id);
    if (held && !schema.linesDataset.isEmpty()) {
        Dataset& s = dm.ds(schema.linesDataset);
        reopenWith(s, schema.linesParam, id);
        s.fetchAll();
        while (!s.isEmpty()) {
            s.first();
            s.remove();
        }
    }
    if (held)
        h.remove();
    // Lines the rules left, and the header when the dataset did not hold it.
    if (!schema.linesTable.isEmpty())
        deleteStoredDocument(tr, schema, id);
    else
        db::executeSql(tr,
                       QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(schema.headerTable, schema.key),
                       {{QStringLiteral("ID"), id}});
    tr.commitRetaining();
    return true;
}

// ------------------------------------------------------------------ the entry's stay

EntryStay::EntryStay(TDM& dm, const DocumentSchema& schema, bool isNew)
    : m_dm(dm), m_schema(schema), m_new(isNew), m_id(currentValue(dm.ds(schema.headerDataset), schema.key))
{
    m_point = std::make_unique<db::Savepoint>(m_dm.TR_VORTA, m_schema.name + QStringLiteral("_ENTRY"));
}

EntryStay::~EntryStay()
{
    // A screen closed without "Valider" or "Annuler" leaves its work to the list that opened it.
    if (m_point)
        m_point->release();
}

QVariant EntryStay::document() const
{
    if (!m_id.isNull())
        return m_id;
    return currentValue(m_dm.ds(m_schema.headerDataset), m_schema.key);
}

void EntryStay::undoSinceOpening()
{
    if (!(m_point && m_point->rollback()))
        m_dm.TR_VORTA.rollbackRetaining();
    // Undone above, or gone with the commit or the rollback.
    if (m_point)
        m_point->release();
    m_point.reset();
}

void EntryStay::giveUp()
{
    Dataset& h = m_dm.ds(m_schema.headerDataset);
    Dataset* s = m_schema.linesDataset.isEmpty() ? nullptr : &m_dm.ds(m_schema.linesDataset);
    // Read before the header's row is dropped: an appended header has its key from then on.
    const QVariant id = document();
    if (s && s->isEditing())
        s->cancel();
    if (h.isEditing())
        h.cancel();
    if (m_new) {
        undoSinceOpening();
        removeStoredDocument(m_dm, m_schema, id);
        m_givenUp = true;
    } else {
        // What the list committed last is the document as stored: nothing of a change is kept.
        m_dm.TR_VORTA.rollbackRetaining();
        if (m_point)
            m_point->release(); // gone with the rollback
        m_point.reset();
    }
    // The rows held by the datasets are what was undone: read again what is stored, so that the list's
    // relocking does not write the given-up values back.
    reloadKeepingDocument(h, m_schema.key, m_new ? QVariant() : id);
    if (s)
        reopenWith(*s, m_schema.linesParam, currentValue(h, m_schema.key));
}

void EntryStay::saved()
{
    if (m_point)
        m_point->release(); // committed: the rollback point went with the commit
    m_point.reset();
}

bool EntryStay::savedBy(DocumentSave& save, int kind, bool inserted)
{
    if (!save.save(kind, inserted))
        return false;
    saved();
    return true;
}

} // namespace vorta::documents
