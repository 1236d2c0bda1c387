/*
 * Reads, reopens, settles and restores dataset rows for the document services. The fiscal year,
 * the company switches and the required-field check all read through currentValue, so a closed or
 * empty dataset gives them a null value instead of an error. RowSnapshot puts values back through
 * setQuietly, past the field rules. Only deleteStoredDocument runs SQL itself, in the caller's
 * transaction.
 */
#include "documents/document_data.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "documents/document_schema.h"

namespace vorta::documents {

QVariant currentValue(const data::Dataset& d, const QString& column)
{
    if (!hasCurrentRow(d))
        return {};
    const data::Field* f = d.findField(column);
    return f ? f->value() : QVariant();
}

data::Dataset& opened(data::Dataset& d)
{
    if (!d.isActive())
        d.open();
    return d;
}

void reopenWith(data::Dataset& d, const QString& param, const QVariant& value)
{
    // The query runs at open, so the parameter is set between the close and the open.
    d.close();
    d.setParam(param, value);
    d.open();
}

QDate fiscalYearStart(TDM& dm)
{
    return currentValue(opened(dm.PARAMETRES()), QStringLiteral("EXER_DU")).toDate();
}

QDate fiscalYearEnd(TDM& dm)
{
    return currentValue(opened(dm.PARAMETRES()), QStringLiteral("EXER_AU")).toDate();
}

qint64 companySwitch(TDM& dm, const QString& column)
{
    // A null value converts to 0, so a switch that cannot be read counts as off.
    return currentValue(dm.DOSSIERS(), column).toLongLong();
}

void reloadKeepingDocument(data::Dataset& headers, const QString& keyColumn, const QVariant& id)
{
    headers.close();
    headers.open();
    // A null id skips the search and goes to the first row; EntryStay::giveUp passes one for a new
    // document.
    if (id.isNull() || !headers.locate(keyColumn, id))
        if (!headers.isEmpty())
            headers.first();
}

QString failureMessage(const std::exception& e)
{
    if (const auto* v = dynamic_cast<const data::ValidationError*>(&e))
        return v->message();
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e)) {
        // A user exception's own text comes first; when it is empty, the error's general message
        // is used.
        if (d->category() == db::ErrorCategory::UserException && !d->exceptionMessage().isEmpty())
            return d->exceptionMessage();
        return d->message();
    }
    return QString::fromUtf8(e.what());
}

bool postOrDropLine(data::Dataset& lines, const QString& article, const std::function<bool()>& post)
{
    if (!lines.isEditing())
        return true;
    // Tested before `post` is called, so a family's own posting never receives a line without its
    // article.
    if (!article.isEmpty() && lines.field(article).isNull()) {
        lines.cancel();
        return true;
    }
    if (post)
        return post();
    lines.post();
    return true;
}

CheckResult checkFilled(UserInteraction& ui, const data::Dataset& header,
                        std::initializer_list<RequiredField> fields, Saying saying)
{
    for (const RequiredField& f : fields) {
        const QVariant v = currentValue(header, QLatin1String(f.column));
        // Text of three blanks trims to nothing and is refused, while a number 0 is not text and
        // passes as filled.
        if (!v.isNull() && !(v.userType() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            continue;
        const QString said = QString::fromUtf8(f.message);
        if (saying == Saying::Inform)
            ui.inform(said);
        else
            ui.warn(said);
        return CheckResult::refused(f.back, said);
    }
    return CheckResult::accepted();
}

void enterLines(data::Dataset& lines)
{
    if (lines.isEditing())
        return;
    if (lines.isEmpty())
        lines.append();
    else
        lines.last();
}

void setQuietly(data::Field& f, const QVariant& v)
{
    f.setValueWithoutRules(v);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // NULL against 0 gives false, and two NULLs give true whatever their types.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

RowSnapshot::RowSnapshot(const data::Dataset& d)
{
    // Values are kept by field position, so restore needs a dataset with the same field order.
    for (int i = 0; i < d.fieldCount(); ++i)
        m_values.push_back(d.field(i).value());
}

void RowSnapshot::restore(data::Dataset& d) const
{
    for (int i = 0; i < d.fieldCount() && i < int(m_values.size()); ++i) {
        data::Field& f = d.field(i);
        // Fields still equal to the snapshot are skipped, so only changed ones are assigned.
        if (!f.isCalculated() && !f.isLookup() && !sameValue(f.value(), m_values[size_t(i)]))
            setQuietly(f, m_values[size_t(i)]);
    }
}

void deleteStoredDocument(db::Transaction& tr, const DocumentSchema& schema, const QVariant& id)
{
    // The table and column names are the family's own; only the key is a value.
    const QVariantMap key{{QStringLiteral("ID"), id}};
    db::executeSql(
        tr, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(schema.linesTable, schema.lineHeaderKey),
        key);
    // Nothing is committed here: if this fails, rolling back `tr` also brings the lines back.
    db::executeSql(tr, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(schema.headerTable, schema.key),
                   key);
}

} // namespace vorta::documents
