/*
 * Writes documents made by code rather than typed on a screen, straight into the header and lines
 * tables. A caller wraps its work in a write, inserts or copies a header, adds lines under the key
 * returned, then has the totals computed from the stored lines. Everything runs in one transaction
 * under a savepoint, and table and column names come from the schema. Numbering and totals need
 * the data module, while plain inserts and copies need just the transaction.
 */
#include "documents/document_writer.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_numbering.h"
#include "documents/row_copy.h"

#include <stdexcept>

namespace vorta::documents {

namespace {

// Table and column names cannot be bound as parameters, so they are checked before being pasted
// into a statement. A name that fails throws before any SQL is run with it.
void requireIdentifier(const QString& name)
{
    if (!db::isSafeIdentifier(name))
        throw std::invalid_argument("document writer: not an identifier");
}

// The generator of a table's key, as every table of the company database names it.
QString generatorOf(const QString& table, const QString& key)
{
    // Table T with key K gives T_K_GEN.
    return table + QLatin1Char('_') + key + QStringLiteral("_GEN");
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

} // namespace

// Pure arithmetic over sums already read, keyed by header column. With 100 before tax, 19 VAT, 2
// other taxes, 1 duty and a discount of 5, the total including tax is 119 and the net 117. If the
// document is exempt, VAT counts as 0, the total including tax is 100 and, with the same duty, the
// net is 98.
WrittenTotals totalsOf(const DocumentTotals& rule, const QVariantMap& sums, Money headerOtherTaxes,
                       Money discount, bool vatExempt, const std::function<Money(Money ttc)>& stampOf)
{
    WrittenTotals t;
    t.sums = sums;
    t.ht = moneyFromVariant(sums.value(rule.ht));
    const Money vat = moneyFromVariant(sums.value(rule.vat));
    t.vat = vatExempt ? Money() : vat;
    t.waivedVat = rules::franchiseAmount(vat, vatExempt);
    t.ttc = t.ht + t.vat;
    // The sums are written to the header as they stand, so the VAT among them must follow the
    // exemption too. A family that does not sum VAT gets no such column added.
    if (t.sums.contains(rule.vat))
        t.sums.insert(rule.vat, money(t.vat));
    // A summed column wins over the amount passed in, so other taxes are not counted twice.
    t.otherTaxes =
        sums.contains(rule.otherTaxes) ? moneyFromVariant(sums.value(rule.otherTaxes)) : headerOtherTaxes;
    // A zero total bears no duty, and the callback is not asked.
    if (stampOf && t.ttc != Money())
        t.stamp = stampOf(t.ttc);
    t.discount = discount;
    t.net = t.ttc + t.otherTaxes + t.stamp - t.discount;
    return t;
}

DocumentWriter::DocumentWriter(TDM& dm, const DocumentSchema& schema, const Clock& clock, UserInteraction* ui)
    : m_dm(&dm), m_tr(dm.TR_VORTA), m_schema(schema), m_clock(clock), m_ui(ui)
{
}

// For callers that have a transaction but no data module: drawing a number or writing totals then
// throws through dm(), while a header with its number given can still be inserted.
DocumentWriter::DocumentWriter(db::Transaction& tr, const DocumentSchema& schema, const Clock& clock)
    : m_tr(tr), m_schema(schema), m_clock(clock)
{
}

TDM& DocumentWriter::dm() const
{
    if (!m_dm)
        throw std::logic_error("document writer: no data module to number or total with");
    return *m_dm;
}

QString DocumentWriter::savepointName() const
{
    // The suffix keeps this savepoint apart from the one DocumentSave takes for the same family:
    // SALES_WRITE beside SALES_SAVE.
    return m_schema.name + QStringLiteral("_WRITE");
}

void DocumentWriter::writeWithin(const std::function<void()>& work)
{
    try {
        // Commits nothing itself, so a caller can make this one part of a larger write.
        db::withinSavepoint(m_tr, savepointName(), work);
    } catch (...) {
        // The depots' next numbers shown were drawn by the work undone.
        if (m_dm)
            m_dm->num_fact_magazin.clear();
        throw;
    }
}

void DocumentWriter::write(const std::function<void()>& work)
{
    writeWithin([&] {
        work();
        // The commit is the last act inside the savepoint, so a commit that throws also clears the
        // depots' numbers and reaches the caller like any failure of the work.
        m_tr.commitRetaining();
    });
}

QString DocumentWriter::drawNumber(int kind, const QVariant& depot)
{
    const auto& hook = m_schema.numbering.drawnInDepot;
    TDM& data = dm();
    // The family's hook runs after a draw in the depot series and before the number is returned,
    // hence before the header is stored. A draw in the per-kind series does not call it.
    return drawDocumentNumber(data, m_schema, kind, depot, [&] {
        if (hook)
            hook(data, kind);
    });
}

qint64 DocumentWriter::insertRow(const QString& table, const QString& key, const QVariantMap& columns)
{
    requireIdentifier(table);
    requireIdentifier(key);
    // The key is drawn first, so it can be returned and used by the lines without reading the row
    // back.
    const qint64 id = db::nextGeneratorValue(m_tr, generatorOf(table, key));
    // Column markers start at 1 because P0 is kept for the key: two columns give ":P0, :P1, :P2".
    const BoundColumns bound = bindColumns(columns, QStringLiteral("P"), 1);
    const QStringList names = QStringList{key} + bound.names;
    const QStringList markers = QStringList{QStringLiteral(":P0")} + bound.markers;
    QVariantMap params = bound.params;
    params.insert(QStringLiteral("P0"), id);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    // Queries are kept by their text, which holds markers and not values. Many lines with the same
    // columns thus share one query, while another set of columns makes its own.
    std::unique_ptr<db::Query>& insert = m_inserts[sql];
    if (!insert)
        insert = std::make_unique<db::Query>(m_tr, sql);
    // Every parameter is bound again for each row, so a reused query carries nothing over from the
    // row before.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        insert->bind(it.key(), it.value());
    insert->execute();
    return id;
}

WrittenHeader DocumentWriter::insertHeader(const HeaderToWrite& h)
{
    WrittenHeader w;
    // A number given by the caller wins, even when the header is also marked as numbered.
    // Otherwise one is drawn, or the unnumbered text is stored for a later save to replace.
    w.number = h.number     ? *h.number
               : h.numbered ? drawNumber(h.kind, h.depot)
                            : m_schema.numbering.unnumbered;
    QVariantMap columns = h.columns;
    if (!m_schema.kind.isEmpty())
        columns.insert(m_schema.kind, h.kind);
    // Set after the caller's columns were copied, so the number and date given by the header's own
    // fields win over the same columns in the map.
    columns.insert(m_schema.number, w.number);
    columns.insert(m_schema.date, h.date);
    if (!m_schema.moment.isEmpty())
        columns.insert(m_schema.moment, h.moment.isValid() ? h.moment : moment(h.date));
    // The depot is the exception: a value the caller put among the columns is kept.
    if (!m_schema.depot.isEmpty() && !columns.contains(m_schema.depot))
        columns.insert(m_schema.depot, h.depot);
    w.key = insertRow(m_schema.headerTable, m_schema.key, columns);
    return w;
}

// `depot` picks the series and is not written by itself: a caller moving the copy to another depot
// also puts the depot column in `overrides`. Kind, number, date and moment are set last and win
// over the caller's overrides.
WrittenHeader DocumentWriter::copyHeader(const QVariant& source, int kind, const QDate& date,
                                         const QVariant& depot, const QVariantMap& overrides,
                                         const QStringList& leftOut)
{
    WrittenHeader w;
    w.number = drawNumber(kind, depot);
    RowCopy copy{m_schema.headerTable, m_schema.key, generatorOf(m_schema.headerTable, m_schema.key), leftOut,
                 overrides};
    // The number is left out of the copy itself: the copy would otherwise carry the source's kind,
    // depot and number at once, which a unique number index refuses.
    copy.leftOut << m_schema.number;
    if (!m_schema.kind.isEmpty())
        copy.overrides.insert(m_schema.kind, kind);
    copy.overrides.insert(m_schema.number, w.number);
    copy.overrides.insert(m_schema.date, date);
    if (!m_schema.moment.isEmpty())
        copy.overrides.insert(m_schema.moment, moment(date));
    w.key = copyRow(m_tr, copy, source);
    return w;
}

qint64 DocumentWriter::copyHeaderAsIs(const QVariant& source, const QVariantMap& overrides)
{
    // Nothing is drawn and no column is left out: number, kind and date are the source's unless
    // `overrides` replaces them.
    return copyRow(
        m_tr,
        {m_schema.headerTable, m_schema.key, generatorOf(m_schema.headerTable, m_schema.key), {}, overrides},
        source);
}

qint64 DocumentWriter::insertLine(qint64 header, const QVariantMap& columns)
{
    QVariantMap c = columns;
    // The header key passed in replaces one already among the columns, so the line belongs to this
    // document.
    c.insert(m_schema.lineHeaderKey, header);
    return insertRow(m_schema.linesTable, m_schema.lineKey, c);
}

// Inserts the line by selecting from the article's row, so some columns take the caller's values
// and others are read from the article in the same statement. The article must exist, since the
// new row is built from it.
qint64 DocumentWriter::insertLineOfArticle(qint64 header, const QVariantMap& columns,
                                           const QList<std::pair<QString, QString>>& fromArticle,
                                           const QVariant& article)
{
    requireIdentifier(m_schema.linesTable);
    requireIdentifier(m_schema.lineKey);
    const qint64 id = db::nextGeneratorValue(m_tr, generatorOf(m_schema.linesTable, m_schema.lineKey));
    requireIdentifier(m_schema.lineHeaderKey);
    const BoundColumns bound = bindColumns(columns, QStringLiteral("P"), 1);
    QStringList names = QStringList{m_schema.lineKey, m_schema.lineHeaderKey} + bound.names;
    QStringList values = QStringList{QStringLiteral(":P0"), QStringLiteral(":H")} + bound.markers;
    QVariantMap params = bound.params;
    params.insert(QStringLiteral("P0"), id);
    params.insert(QStringLiteral("H"), header);
    params.insert(QStringLiteral("ART"), article);
    // Names and values grow together, as the statement pairs them by position: a pair (X, Y)
    // writes A.Y into the line's column X.
    for (const auto& [lineColumn, articleColumn] : fromArticle) {
        requireIdentifier(lineColumn);
        requireIdentifier(articleColumn);
        names << lineColumn;
        values << QStringLiteral("A.") + articleColumn;
    }
    db::executeSql(
        m_tr,
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM ARTICLES A WHERE A.ID_ART = :ART")
            .arg(m_schema.linesTable, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
        params);
    return id;
}

qint64 DocumentWriter::copyLine(const QVariant& source, qint64 header, const QVariantMap& overrides,
                                const QStringList& leftOut)
{
    RowCopy copy{m_schema.linesTable, m_schema.lineKey, generatorOf(m_schema.linesTable, m_schema.lineKey),
                 leftOut, overrides};
    // Set last, so the copy goes under the given header whatever the overrides say.
    copy.overrides.insert(m_schema.lineHeaderKey, header);
    return copyRow(m_tr, copy, source);
}

// Removes the line that a new one replaces. With a known key, that line goes. With a null key, the
// line can be told without doubt only when the document has exactly one; with none, or with two or
// more, nothing is deleted.
void DocumentWriter::dropRewrittenLine(qint64 header, const QVariant& replaced)
{
    requireIdentifier(m_schema.linesTable);
    requireIdentifier(m_schema.lineKey);
    requireIdentifier(m_schema.lineHeaderKey);
    const QVariantMap key{{QStringLiteral("ID"), header}};
    if (!replaced.isNull()) {
        // The header key is part of the condition, so the key of another document's line deletes
        // nothing.
        db::executeSql(m_tr,
                       QStringLiteral("DELETE FROM %1 WHERE %2 = :L AND %3 = :ID")
                           .arg(m_schema.linesTable, m_schema.lineKey, m_schema.lineHeaderKey),
                       {{QStringLiteral("L"), replaced}, {QStringLiteral("ID"), header}});
        return;
    }
    const qint64 lines = db::selectValue(m_tr,
                                         QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID")
                                             .arg(m_schema.linesTable, m_schema.lineHeaderKey),
                                         key)
                             .toLongLong();
    if (lines == 1)
        db::executeSql(
            m_tr,
            QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(m_schema.linesTable, m_schema.lineHeaderKey),
            key);
}

void DocumentWriter::updateHeader(qint64 header, const QVariantMap& columns)
{
    updateRow(m_tr, m_schema.headerTable, m_schema.key, header, columns);
}

// Sums the stored lines in one query, adds what the header holds itself, lets totalsOf do the
// arithmetic and writes the result together with `extra` in one update. Call it once the lines are
// stored, because later lines are not counted. The family must have a totals rule.
WrittenTotals DocumentWriter::writeTotals(qint64 header, const QVariantMap& extra)
{
    const DocumentTotals& rule = m_schema.totals;
    Q_ASSERT(rule.exists());
    db::Transaction& tr = m_tr;

    QStringList sums;
    for (const auto& [headerColumn, lineColumn] : rule.sums) {
        requireIdentifier(headerColumn);
        requireIdentifier(lineColumn);
        // SUM gives NULL over no rows or over NULLs alone; COALESCE makes that 0, so a document
        // without lines gets zero sums.
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(lineColumn);
    }
    requireIdentifier(m_schema.linesTable);
    requireIdentifier(m_schema.lineHeaderKey);
    QVariantMap summed;
    if (!sums.isEmpty()) {
        db::Query q(tr,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID")
                        .arg(sums.join(QStringLiteral(", ")), m_schema.linesTable, m_schema.lineHeaderKey));
        q.bind(QStringLiteral("ID"), header);
        q.open();
        // An aggregate without GROUP BY returns exactly one row, even for a document without
        // lines.
        q.next();
        // Result columns come in the order of rule.sums, which is how each sum finds its header
        // column.
        for (size_t i = 0; i < rule.sums.size(); ++i)
            summed.insert(rule.sums[i].first, money(moneyFromVariant(q.value(int(i)))));
    }

    // What the header holds itself: its payment mode, its discount, its other taxes when not summed.
    const auto headerValue = [&](const QString& column) {
        if (column.isEmpty())
            return QVariant();
        // A value in `extra` is about to be written by the same update, so the totals must follow
        // it and not the one still stored. A discount changed from 5 to 8 counts as 8 here.
        if (extra.contains(column))
            return extra.value(column);
        requireIdentifier(column);
        return db::selectValue(tr,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID")
                                   .arg(column, m_schema.headerTable, m_schema.key),
                               {{QStringLiteral("ID"), header}});
    };
    const QVariant mode = headerValue(rule.paymentMode);
    const Money discount = moneyFromVariant(headerValue(rule.discount));
    // Read from the header only when the rule names the column and the lines do not supply it.
    const Money otherTaxes = summed.contains(rule.otherTaxes) || rule.otherTaxes.isEmpty()
                                 ? Money()
                                 : moneyFromVariant(headerValue(rule.otherTaxes));
    const bool exempt = headerValue(rule.vatExempt).toInt() != 0;
    const rules::StampDuty duty(dm(), m_ui);
    const WrittenTotals t = totalsOf(rule, summed, otherTaxes, discount, exempt, [&](Money ttc) {
        return rule.paymentMode.isEmpty() ? Money() : duty.ofPaymentMode(mode, ttc);
    });

    QVariantMap columns = extra;
    // Computed amounts are put in after `extra` and replace any value it gave for the same
    // columns.
    for (auto it = t.sums.cbegin(); it != t.sums.cend(); ++it)
        columns.insert(it.key(), it.value());
    // Columns the family does not keep have an empty name and are skipped here, as are the duty
    // and the net below.
    if (!rule.waivedVat.isEmpty())
        columns.insert(rule.waivedVat, money(t.waivedVat));
    columns.insert(rule.ttc, money(t.ttc));
    if (!rule.stamp.isEmpty())
        columns.insert(rule.stamp, money(t.stamp));
    if (!rule.net.isEmpty())
        columns.insert(rule.net, money(t.net));
    updateHeader(header, columns);
    return t;
}

} // namespace vorta::documents
