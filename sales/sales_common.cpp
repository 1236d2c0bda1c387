#include "sales/sales_common.h"

#include "core/dm/tdm.h"

namespace vorta::sales::detail {

Savepoint::Savepoint(db::Transaction& tr, const QString& name) : m_tr(tr), m_name(name)
{
    Q_ASSERT(db::isSafeIdentifier(name));
    db::executeSql(m_tr, QStringLiteral("SAVEPOINT ") + m_name);
}

bool Savepoint::rollback()
{
    try {
        db::executeSql(m_tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    } catch (const db::DatabaseError&) {
        // "Unable to find savepoint": a commit retaining came in between.
        return false;
    }
    return true;
}

void Savepoint::release()
{
    try {
        db::executeSql(m_tr, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
    } catch (const db::DatabaseError&) {
    }
}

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

data::Dataset& ensureQuery(TDM& dm, const QString& name, const QStringList& lines)
{
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lines);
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
    return currentValue(dm.DOSSIERS(), column).toLongLong();
}

void reloadKeepingDocument(data::Dataset& headers, const QVariant& id)
{
    headers.close();
    headers.open();
    if (id.isNull() || !headers.locate(QStringLiteral("ID_ENT_SORT"), id))
        if (!headers.isEmpty())
            headers.first();
}

QString failureMessage(const std::exception& e)
{
    if (const auto* v = dynamic_cast<const data::ValidationError*>(&e))
        return v->message();
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e)) {
        if (d->category() == db::ErrorCategory::UserException && !d->exceptionMessage().isEmpty())
            return d->exceptionMessage();
        return d->message();
    }
    return QString::fromUtf8(e.what());
}

void setQuietly(data::Field& f, const QVariant& v)
{
    auto change = std::move(f.onChange);
    auto validate = std::move(f.onValidate);
    f.onChange = nullptr;
    f.onValidate = nullptr;
    try {
        f.setValue(v);
    } catch (...) {
        f.onChange = std::move(change);
        f.onValidate = std::move(validate);
        throw;
    }
    f.onChange = std::move(change);
    f.onValidate = std::move(validate);
}

} // namespace vorta::sales::detail
