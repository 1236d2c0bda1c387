/*
 * Keeps the rows of a SELECT in memory, lets callers move through them and edit one at a time, and
 * writes the edited row back with supplied or generated SQL. open() binds the parameters, runs the
 * query, builds the fields from its columns and reads a first packet; further rows are fetched
 * when navigation or a search needs them. Field writes arrive in storeValue(), which starts an
 * edit that post() or cancel() ends, and cursor moves settle a pending edit through
 * checkBrowseMode(). m_rows, m_cur and m_state are shared by nearly all of this, and a field's
 * index is the place of its value in a row. Hooks and signals let rules, views and detail datasets
 * follow the changes.
 */
#include "core/dataset/dataset.h"

#include <QRegularExpression>
#include <algorithm>

namespace vorta::data {

namespace {

// Maps a database column to the field kind that decides how coerce() converts its values and how
// they are shown.
FieldKind kindOf(const db::ColumnInfo& c)
{
    switch (c.kind) {
    case db::ColumnInfo::Integer:
        return FieldKind::Integer;
    case db::ColumnInfo::Decimal:
        // The scale is the negated number of decimals: a column with 2 decimals has scale -2 and
        // becomes Money, one with 6 has -6 and becomes Float.
        return c.scale >= -4 ? FieldKind::Money : FieldKind::Float;
    case db::ColumnInfo::Float:
        return FieldKind::Float;
    case db::ColumnInfo::Text:
        return FieldKind::Text;
    case db::ColumnInfo::TextBlob:
        return FieldKind::Memo;
    case db::ColumnInfo::BinaryBlob:
        return FieldKind::Blob;
    case db::ColumnInfo::Date:
        return FieldKind::Date;
    case db::ColumnInfo::Time:
        return FieldKind::Time;
    case db::ColumnInfo::Timestamp:
        return FieldKind::DateTime;
    case db::ColumnInfo::Boolean:
        return FieldKind::Boolean;
    case db::ColumnInfo::Unknown:
        break;
    }
    return FieldKind::Unknown;
}

// Doubles embedded quotes, as SQL requires inside a quoted identifier: a"b becomes "a""b". A
// quoted name is matched case for case by the server, which is why table and key names are
// upper-cased before they get here.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QChar('"'), QStringLiteral("\"\""));
    return QChar('"') + s + QChar('"');
}

// Brings a value to the field's type, so that rules and statements see one representation.
QVariant coerce(const QVariant& v, FieldKind kind)
{
    // Any null becomes an invalid QVariant, whatever its type was, so null has one form for all
    // kinds.
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int t = v.userType();
    switch (kind) {
    case FieldKind::Money:
        if (t == qMetaTypeId<Money>())
            return v;
        // Typed text: blank means null, and text that is not an amount raises a ValidationError
        // with a message for the user.
        if (t == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            if (auto m = Money::parse(v.toString()))
                return QVariant::fromValue(*m);
            throw ValidationError(QStringLiteral("« %1 » n'est pas un montant valide.").arg(v.toString()));
        }
        if (t == QMetaType::Double || t == QMetaType::Float)
            return QVariant::fromValue(Money::fromDouble(v.toDouble()));
        // Whatever is left, such as an integer, is taken as a whole number of units.
        return QVariant::fromValue(Money::fromInt(v.toLongLong()));
    case FieldKind::Integer:
        if (t == qMetaTypeId<Money>())
            return QVariant(qint64(v.value<Money>().toScaled(0)));
        if (t == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            qint64 x = v.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw ValidationError(
                    QStringLiteral("« %1 » n'est pas un nombre entier valide.").arg(v.toString()));
            return QVariant(x);
        }
        if (t == QMetaType::Bool)
            return QVariant(qint64(v.toBool() ? 1 : 0));
        return QVariant(v.toLongLong());
    case FieldKind::Float:
        if (t == qMetaTypeId<Money>())
            return QVariant(v.value<Money>().toDouble());
        if (t == QMetaType::QString) {
            QString s = v.toString().trimmed();
            // Accepts French notation: "1 234,5" loses its space, the comma becomes a point, and
            // 1234.5 is parsed.
            s.remove(QChar(' '));
            s.replace(QChar(','), QChar('.'));
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            double x = s.toDouble(&ok);
            if (!ok)
                throw ValidationError(QStringLiteral("« %1 » n'est pas un nombre valide.").arg(v.toString()));
            return QVariant(x);
        }
        return QVariant(v.toDouble());
    case FieldKind::Text:
    case FieldKind::Memo:
        if (t == qMetaTypeId<Money>())
            return QVariant(v.value<Money>().toString(2));
        // Other types use Qt's own text form; amounts are handled above so that they always carry
        // two decimals.
        return QVariant(v.toString());
    case FieldKind::Date:
        if (t == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        return QVariant(v.toDate());
    case FieldKind::DateTime:
        // A date without a time stands for midnight at the start of that day.
        if (t == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        return QVariant(v.toDateTime());
    case FieldKind::Time:
        return QVariant(v.toTime());
    case FieldKind::Boolean:
        return QVariant(v.toBool());
    case FieldKind::Blob:
    case FieldKind::Unknown:
        break;
    }
    return v;
}

// Compares values of possibly different types: null equals only null, an amount on either side
// makes it a comparison of amounts, and text on either side makes it one of texts, so the integer
// 12 equals "12". Case matters only in the text comparison.
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.userType() == qMetaTypeId<Money>() || b.userType() == qMetaTypeId<Money>()) {
        auto toM = [](const QVariant& v) {
            return v.userType() == qMetaTypeId<Money>() ? v.value<Money>()
                                                        : coerce(v, FieldKind::Money).value<Money>();
        };
        return toM(a) == toM(b);
    }
    if (a.userType() == QMetaType::QString || b.userType() == QMetaType::QString)
        return a.toString().compare(b.toString(),
                                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    return a == b;
}

} // namespace

Dataset::Dataset(const QString& name, db::Transaction& tr, QObject* parent)
    : QObject(parent), m_name(name), m_tr(&tr)
{
}

// The connected lambdas use this object's members, which are destroyed before the QObject base
// would cut the connections itself.
Dataset::~Dataset()
{
    QObject::disconnect(m_masterConn);
    QObject::disconnect(m_masterOpenConn);
}

// Open rows belong to the old transaction, so the dataset is closed, and the query bound to that
// transaction is dropped; the next open() creates one on the new transaction.
void Dataset::setTransaction(db::Transaction& tr)
{
    if (isActive())
        close();
    m_query.reset();
    m_tr = &tr;
}

// Throws std::logic_error, not a ValidationError: using a closed dataset is a programming mistake,
// not something the user typed.
void Dataset::requireActive() const
{
    if (!isActive())
        throw std::logic_error(("dataset " + m_name + " is not open").toStdString());
}

// ------------------------------------------------------------- SQL texts

void Dataset::setSelectSql(const QStringList& lines)
{
    // The same text is kept twice: filters and callers change m_lines, and restoreSqlLine() goes
    // back to m_defaultLines.
    m_lines = lines;
    m_defaultLines = lines;
}

void Dataset::setSelectSql(const QStringList& lines, const QMap<QString, int>& namedSlots)
{
    setSelectSql(lines);
    for (auto it = namedSlots.begin(); it != namedSlots.end(); ++it)
        declareSlot(it.key(), it.value());
}

// Gives a name to a line of the select that callers may replace. The line must already exist: with
// 5 lines, 0 to 4 are accepted.
void Dataset::declareSlot(const QString& name, int line)
{
    if (line < 0 || line >= m_lines.size())
        throw std::out_of_range(("slot " + name + " names no line of " + m_name).toStdString());
    m_slots.insert(name, line);
}

int Dataset::slotLine(const QString& name) const
{
    auto it = m_slots.constFind(name);
    if (it == m_slots.constEnd())
        throw std::out_of_range(("no slot " + name + " in " + m_name).toStdString());
    return it.value();
}

QString Dataset::sqlLine(int index) const
{
    // An index outside the text gives an empty line instead of an error.
    return index >= 0 && index < m_lines.size() ? m_lines[index] : QString();
}

QString Dataset::defaultSqlLine(int index) const
{
    return index >= 0 && index < m_defaultLines.size() ? m_defaultLines[index] : QString();
}

void Dataset::setSqlLine(int index, const QString& text)
{
    while (m_lines.size() <= index)
        m_lines.append(QString());
    m_lines[index] = text;
}

void Dataset::restoreSqlLine(int index)
{
    setSqlLine(index, defaultSqlLine(index));
}

void Dataset::setUpdateTable(const QString& table, const QString& keyField)
{
    // Upper case matches the way Firebird stores names that were created without quotes; the
    // generated statements quote them.
    m_table = table.toUpper();
    m_keyField = keyField.toUpper();
    forgetWriteStatements();
}

namespace {
// Decides whether a generated INSERT or UPDATE may include the field. A field without a known
// table counts as belonging, while one from another table of a join is left out.
bool belongs(const Field& f, const QString& table)
{
    return f.isWritten() && (f.table().isEmpty() || f.table().compare(table, Qt::CaseInsensitive) == 0);
}
} // namespace

// Must run whenever the fields, the table or the key change: the built texts list the columns, and
// m_paramSources holds field indexes that would then point at other values.
void Dataset::forgetWriteStatements()
{
    m_builtInsertSql.clear();
    m_builtModifySql.clear();
    m_paramSources.clear();
}

// A statement set explicitly wins over the generated one. With neither a statement nor a table the
// result is empty, which post() treats as a dataset that cannot be written.
QString Dataset::insertSql() const
{
    if (!m_insertSql.isEmpty() || m_table.isEmpty())
        return m_insertSql;
    if (!m_builtInsertSql.isEmpty())
        return m_builtInsertSql;
    QStringList cols, vals;
    for (const auto& f : m_fields) {
        if (!belongs(*f, m_table) || m_readOnlyColumns.contains(f->name(), Qt::CaseInsensitive))
            continue;
        cols << quoted(f->name());
        vals << QChar(':') + f->name();
    }
    m_builtInsertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(m_table), cols.join(", "), vals.join(", "));
    return m_builtInsertSql;
}

// For table CLIENT with key ID and one other column NOM, the text is UPDATE "CLIENT" SET "ID" =
// :ID, "NOM" = :NOM WHERE "ID" = :OLD_ID. Using the value from before the edit in the WHERE finds
// the row even when its key was changed.
QString Dataset::modifySql() const
{
    if (!m_modifySql.isEmpty() || m_table.isEmpty())
        return m_modifySql;
    if (!m_builtModifySql.isEmpty())
        return m_builtModifySql;
    QStringList sets;
    for (const auto& f : m_fields) {
        if (!belongs(*f, m_table) || m_readOnlyColumns.contains(f->name(), Qt::CaseInsensitive))
            continue;
        sets << quoted(f->name()) + QStringLiteral(" = :") + f->name();
    }
    m_builtModifySql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%4")
                           .arg(quoted(m_table), sets.join(", "), quoted(m_keyField), m_keyField);
    return m_builtModifySql;
}

// Not cached, unlike the insert and update texts, since it depends on the table and key names
// alone.
QString Dataset::deleteSql() const
{
    if (!m_deleteSql.isEmpty() || m_table.isEmpty())
        return m_deleteSql;
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%3")
        .arg(quoted(m_table), quoted(m_keyField), m_keyField);
}

QString Dataset::refreshSql() const
{
    if (!m_refreshSql.isEmpty() || m_table.isEmpty())
        return m_refreshSql;
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%3")
        .arg(quoted(m_table), quoted(m_keyField), m_keyField);
}

// `moment` chooses whether the key is drawn when the record is created, in append(), or only when
// it is written, in post().
void Dataset::setKeyGenerator(const QString& keyField, const QString& generator, KeyMoment moment)
{
    m_keyField = keyField.toUpper();
    m_generator = generator;
    m_keyMoment = moment;
    forgetWriteStatements();
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Names are stored in upper case, so callers may write them in any case.
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

// The value open() would bind for this name: a filter value comes before a parameter set by the
// caller.
QVariant Dataset::selectParamValue(const QString& name) const
{
    const QString key = name.toUpper();
    const auto it = m_filterParams.constFind(key);
    return it != m_filterParams.constEnd() ? *it : m_params.value(key);
}

// ------------------------------------------------------------- filter

void Dataset::applyFilter(int line, const std::vector<FilterCondition>& conditions)
{
    const QString prefix = QStringLiteral("FLT%1_").arg(line);
    for (auto it = m_filterParams.begin(); it != m_filterParams.end();) {
        if (it.key().startsWith(prefix))
            it = m_filterParams.erase(it);
        else
            ++it;
    }
    // No condition means the select's original line comes back. In either case only the text
    // changes; rows already read stay until the dataset is opened again.
    if (conditions.empty()) {
        restoreSqlLine(line);
        return;
    }
    setSqlLine(line, buildFilterText(conditions, line));
}

QString Dataset::buildFilterText(const std::vector<FilterCondition>& conds, int line)
{
    QStringList parts;
    int k = 0;
    for (const FilterCondition& c : conds) {
        // The column comes from the dataset's own fields, never from the user's text.
        const Field* f = findField(c.field);
        if (!f || f->isCalculated() || f->isLookup() || !db::isSafeIdentifier(f->name()))
            throw ValidationError(QStringLiteral("Filtre sur une colonne inconnue : %1").arg(c.field));
        QString column = quoted(f->name());
        // The counter also advances for IS NULL and IS NOT NULL, which bind nothing; numbers may
        // have gaps but are never used twice on one line.
        QString p = QStringLiteral("FLT%1_%2").arg(line).arg(k++);
        QVariant value = c.value;
        switch (c.op) {
        case FilterCondition::IsNull:
            parts << column + QStringLiteral(" IS NULL");
            // Leaves the loop's current turn before a value is stored, as there is no parameter to
            // receive it.
            continue;
        case FilterCondition::NotNull:
            parts << column + QStringLiteral(" IS NOT NULL");
            continue;
        case FilterCondition::Contains:
            parts << column + QStringLiteral(" CONTAINING :") + p;
            value = value.toString();
            break;
        case FilterCondition::StartsWith:
            parts << column + QStringLiteral(" STARTING WITH :") + p;
            value = value.toString();
            break;
        case FilterCondition::Equal:
            parts << column + QStringLiteral(" = :") + p;
            break;
        case FilterCondition::NotEqual:
            parts << column + QStringLiteral(" <> :") + p;
            break;
        case FilterCondition::Less:
            parts << column + QStringLiteral(" < :") + p;
            break;
        case FilterCondition::LessOrEqual:
            parts << column + QStringLiteral(" <= :") + p;
            break;
        case FilterCondition::Greater:
            parts << column + QStringLiteral(" > :") + p;
            break;
        case FilterCondition::GreaterOrEqual:
            parts << column + QStringLiteral(" >= :") + p;
            break;
        }
        // A fragment searched with CONTAINING or STARTING WITH remains text, since converting it
        // to the column's type could reject or alter it; other operators compare with a value of
        // the column's own type.
        if (c.op != FilterCondition::Contains && c.op != FilterCondition::StartsWith)
            value = coerce(value, f->kind());
        m_filterParams.insert(p, value);
    }
    return QStringLiteral("And (") + parts.join(QStringLiteral(" AND ")) + QChar(')');
}

// ------------------------------------------------------------- fields

Field& Dataset::defineField(const QString& column, FieldKind kind)
{
    if (Field* f = findField(column))
        return *f;
    for (auto& d : m_definitions)
        if (d->name().compare(column, Qt::CaseInsensitive) == 0)
            return *d;
    m_definitions.push_back(std::make_unique<Field>(this, column.toUpper(), kind));
    return *m_definitions.back();
}

// Added while the dataset is open, the field has no place in the rows yet; the next open() binds
// it after the columns.
Field& Dataset::addCalculatedField(const QString& name, FieldKind kind)
{
    Field& f = defineField(name, kind);
    f.m_calculated = true;
    f.m_kind = kind;
    return f;
}

// The field stores no value: valueAt() reads `keyField` in the row, looks it up in `lookupKey` of
// the other dataset and returns `lookupResult`.
Field& Dataset::addLookupField(const QString& name, FieldKind kind, const QString& keyField, Dataset* lookup,
                               const QString& lookupKey, const QString& lookupResult)
{
    Field& f = defineField(name, kind);
    f.m_lookup = true;
    f.m_kind = kind;
    f.m_lookupKeyField = keyField;
    f.m_lookupDataset = lookup;
    f.m_lookupKey = lookupKey;
    f.m_lookupResult = lookupResult;
    return f;
}

// Searches only bound fields, ignoring case, and remembers a hit under the spelling that was asked
// for. Misses are not remembered.
Field* Dataset::findField(const QString& name) const
{
    if (Field* known = m_fieldByName.value(name))
        return known;
    Field* found = nullptr;
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) {
            found = f.get();
            break;
        }
    // The name may also carry the dataset's name in front: in a dataset named Client, "ClientNom"
    // finds the column NOM. The plain name was tried first, so a column really called CLIENTNOM
    // wins.
    if (!found && name.startsWith(m_name, Qt::CaseInsensitive)) {
        QString column = name.mid(m_name.size());
        for (const auto& f : m_fields)
            if (f->name().compare(column, Qt::CaseInsensitive) == 0) {
                found = f.get();
                break;
            }
    }
    if (found)
        m_fieldByName.insert(name, found);
    return found;
}

// Has its own cache keyed by the raw characters, so a repeated lookup with a literal builds no
// QString.
Field* Dataset::findField(QLatin1String name) const
{
    const std::string_view key(name.data(), std::size_t(name.size()));
    if (const auto it = m_fieldByLatin1.find(key); it != m_fieldByLatin1.end())
        return it->second;
    Field* found = findField(QString(name));
    if (found)
        m_fieldByLatin1.emplace(std::string(key), found);
    return found;
}

Field& Dataset::field(QLatin1String name) const
{
    Field* f = findField(name);
    if (!f)
        throw std::out_of_range(("field " + QString(name) + " not found in " + m_name).toStdString());
    return *f;
}

Field& Dataset::field(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw std::out_of_range(("field " + name + " not found in " + m_name).toStdString());
    return *f;
}

// Tells whether the bound fields still match the query: the columns first, in the same order and
// with the same names, then only calculated and lookup fields. A calculated or lookup field still
// waiting in m_definitions forces a full rebuild, as it needs a place in the rows.
bool Dataset::refreshSameFields()
{
    const auto& cols = m_query->columns();
    if (m_fields.size() < cols.size())
        return false;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = *m_fields[i];
        const bool column = i < cols.size();
        // Positions below the number of columns must hold plain fields and later ones calculated
        // or lookup fields; with 5 columns and 7 fields, indexes 5 and 6 must be of the second
        // sort.
        if (column != !(f.m_calculated || f.m_lookup))
            return false;
        // The exact comparison comes first because it is cheaper and normally settles the matter.
        if (column && f.name() != cols[i].name && f.name().compare(cols[i].name, Qt::CaseInsensitive) != 0)
            return false;
    }
    for (const auto& d : m_definitions)
        if (d->m_calculated || d->m_lookup)
            return false;
    return true;
}

void Dataset::buildFields()
{
    const auto& cols = m_query->columns();
    // Also needed when the fields are the same, because a column's table may differ and that
    // decides what the statements contain.
    forgetWriteStatements();
    // Opened again on the same columns (new parameters, the same select): the fields are those of the
    // last open, in the same places, and the names already looked up still find them; only what the
    // server says of each column is taken again.
    if (refreshSameFields()) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            Field& f = *m_fields[i];
            const auto& c = cols[i];
            f.m_kind = kindOf(c);
            f.m_table = c.relation;
            f.m_size = c.charLength();
            f.m_scale = -c.scale;
            if (f.m_format.isEmpty() && f.m_kind == FieldKind::Money)
                f.m_format = QStringLiteral("#,0.00");
            if (m_readOnlyColumns.contains(f.name(), Qt::CaseInsensitive))
                f.m_written = false;
        }
        return;
    }
    // Reuse the field objects of an earlier open so that references held by rules stay valid.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    // Both caches point at fields by name and must be emptied before the fields are redistributed,
    // or a name could find a field no longer bound.
    m_fieldByName.clear();
    m_fieldByLatin1.clear();
    // Moves a field out of its list, so each object is used once. When a join returns ID twice,
    // the first column takes the existing field and the second gets a new one; a search by name
    // then finds the first.
    auto takeExisting = [&](const QString& name) -> std::unique_ptr<Field> {
        for (auto* pool : {&old, &m_definitions}) {
            for (auto it = pool->begin(); it != pool->end(); ++it) {
                if ((*it)->name().compare(name, Qt::CaseInsensitive) == 0) {
                    std::unique_ptr<Field> f = std::move(*it);
                    pool->erase(it);
                    return f;
                }
            }
        }
        return nullptr;
    };
    for (const auto& c : cols) {
        std::unique_ptr<Field> f = takeExisting(c.name);
        FieldKind kind = kindOf(c);
        if (!f)
            f = std::make_unique<Field>(this, c.name.toUpper(), kind);
        if (f->m_calculated || f->m_lookup) {
            // A calculated definition shadowing a column: keep the column.
            f->m_calculated = f->m_lookup = false;
        }
        f->m_kind = kind;
        f->m_table = c.relation;
        f->m_size = c.charLength();
        f->m_scale = -c.scale;
        if (f->m_format.isEmpty() && kind == FieldKind::Money)
            f->m_format = QStringLiteral("#,0.00");
        if (m_readOnlyColumns.contains(f->name(), Qt::CaseInsensitive))
            f->m_written = false;
        // The position in m_fields is also the position in every row's values, so both must be set
        // together.
        f->m_index = int(m_fields.size());
        m_fields.push_back(std::move(f));
    }
    // Calculated and lookup fields follow the columns.
    for (auto* pool : {&old, &m_definitions}) {
        for (auto it = pool->begin(); it != pool->end();) {
            if ((*it)->m_calculated || (*it)->m_lookup) {
                (*it)->m_index = int(m_fields.size());
                m_fields.push_back(std::move(*it));
                it = pool->erase(it);
            } else {
                ++it;
            }
        }
    }
    // Definitions of columns this select does not return wait for a later select.
    for (auto& f : old) {
        // Unbound: reading the field gives an empty value and writing to it throws, but the object
        // lives on for references held elsewhere.
        f->m_index = -1;
        m_definitions.push_back(std::move(f));
    }
}

// An index outside the rows or fields gives an empty value. Lookup fields are worked out on each
// call and searched only among the rows the other dataset has already fetched, so a key further
// down its list gives an empty value.
QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    const Field& f = *m_fields[size_t(fieldIndex)];
    if (f.m_lookup) {
        const Field* key = findField(f.m_lookupKeyField);
        if (!key || !f.m_lookupDataset || !f.m_lookupDataset->isActive())
            return {};
        QVariant k = m_rows[size_t(row)].values[size_t(key->index())];
        auto hit = f.m_lookupDataset->find(f.m_lookupKey, k);
        if (!hit)
            return {};
        const Field* res = f.m_lookupDataset->findField(f.m_lookupResult);
        // Goes through valueAt() again, so the result may itself be a lookup field of the other
        // dataset.
        return res ? f.m_lookupDataset->valueAt(*hit, res->index()) : QVariant();
    }
    return m_rows[size_t(row)].values[size_t(fieldIndex)];
}

QString Dataset::displayTextAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    const Field& f = *m_fields[size_t(fieldIndex)];
    return Field::formatValue(valueAt(row, fieldIndex), f.kind(), f.displayFormat());
}

QVariant Dataset::currentValue(const Field& f) const
{
    if (m_cur < 0 || f.index() < 0)
        return {};
    return valueAt(m_cur, f.index());
}

// The way in for field writes: the value is converted, checked by onValidate, stored, and then
// announced to onChange, the calculated fields and the views.
void Dataset::storeValue(Field& f, const QVariant& input)
{
    if (f.index() < 0)
        throw std::logic_error(("field " + f.name() + " is not bound in " + m_name).toStdString());
    if (m_cur < 0)
        throw std::logic_error(("dataset " + m_name + " has no current record").toStdString());
    // Calculated fields are written by onCalcFields for any row, so they neither start an edit nor
    // mark the record as modified, and no rule or signal follows.
    if (f.m_calculated) {
        m_rows[size_t(m_cur)].values[size_t(f.index())] = coerce(input, f.kind());
        return;
    }
    if (!isEditing()) {
        // Writing to a row that is only being read starts an edit by itself, which takes the copy
        // that cancel() restores.
        if (m_state == DatasetState::Browse)
            edit();
        else
            requireActive();
    }
    QVariant v = coerce(input, f.kind());
    // Runs before the value is stored, so a rule that throws leaves the previous value in the row.
    if (f.onValidate && !f.m_rulesSuspended)
        f.onValidate(f, v);
    m_rows[size_t(m_cur)].values[size_t(f.index())] = v;
    m_modified = true;
    if (f.onChange && !f.m_rulesSuspended)
        f.onChange(f);
    // m_cur is tested again because onChange may have moved or closed the dataset.
    if (onCalcFields && m_cur >= 0)
        computeCalculated(m_rows[size_t(m_cur)]);
    emit rowChanged(m_cur);
}

// `row` must be an element of m_rows, since its number comes from its address. The rule should set
// calculated fields only: writing a plain field goes through storeValue(), which calls the rule
// again.
void Dataset::computeCalculated(Row& row)
{
    if (!onCalcFields)
        return;
    // The rule reads and writes through the current record: point it at `row` meanwhile.
    int saved = m_cur;
    int idx = int(&row - m_rows.data());
    if (idx < 0 || idx >= int(m_rows.size()))
        return;
    m_cur = idx;
    onCalcFields(*this);
    m_cur = saved;
}

// ------------------------------------------------------------- lifecycle

void Dataset::open()
{
    if (isActive())
        return;
    // Runs before the SQL text is put together and the parameters are read, so the hook can still
    // change both.
    if (beforeOpen)
        beforeOpen(*this);
    if (!m_query)
        m_query = std::make_unique<db::Query>(*m_tr, selectText());
    else
        m_query->setSql(selectText());
    for (const QString& p : m_query->paramNames()) {
        if (m_filterParams.contains(p))
            m_query->bind(p, m_filterParams.value(p));
        else
            m_query->bind(p, m_params.value(p));
    }
    emit aboutToReset();
    m_query->open();
    m_cursorOpen = true;
    // Must come before the first fetch: loadRowFromQuery() gives each row as many values as there
    // are fields.
    buildFields();
    m_rows.clear();
    m_state = DatasetState::Browse;
    // Reads only the first packet; the cursor stays open for the rest.
    fetchRows(m_packet);
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    emit resetDone();
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
    emit currentChanged(m_cur);
}

// A pending edit is dropped without being written. The fields stay, so references to them hold and
// a later open() can reuse them.
void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    emit aboutToReset();
    if (m_query)
        m_query->close();
    m_cursorOpen = false;
    m_rows.clear();
    m_cur = -1;
    m_state = DatasetState::Inactive;
    m_modified = false;
    emit resetDone();
    emit stateChanged();
}

void Dataset::loadRowFromQuery(Row& row, db::Query& q)
{
    // Column values fill the front of the row; the places of calculated and lookup fields behind
    // them stay empty.
    row.values.assign(m_fields.size(), QVariant());
    const auto& src = q.row();
    for (size_t i = 0; i < src.size() && i < row.values.size(); ++i)
        row.values[i] = src[i];
}

// Reads up to `count` more rows, or all the remaining ones when it is negative. They are gathered
// first and added in one go, so the views get one insertion instead of one per row.
void Dataset::fetchRows(int count)
{
    if (!m_cursorOpen || count == 0)
        return;
    std::vector<Row> batch;
    batch.reserve(size_t(count > 0 ? count : 256));
    while (count < 0 || int(batch.size()) < count) {
        if (!m_query->next()) {
            // The query has no more rows; from here on canFetchMore() is false.
            m_cursorOpen = false;
            break;
        }
        Row r;
        loadRowFromQuery(r, *m_query);
        batch.push_back(std::move(r));
    }
    appendFetched(batch);
}

// Reads until a row holds `value` in the given column and returns its position, or -1 at the end
// of the query. It compares raw column values, so it does not serve calculated or lookup fields.
int Dataset::fetchRowsUntil(int fieldIndex, const QVariant& value, bool caseInsensitive)
{
    // Rows reach the buffer in chunks of at least a thousand: few insertions for the views, and no
    // single batch of the whole list held on the side.
    const size_t chunk = size_t(std::max(m_packet, 1000));
    int match = -1;
    while (match < 0 && m_cursorOpen) {
        std::vector<Row> batch;
        batch.reserve(chunk);
        while (match < 0 && batch.size() < chunk) {
            if (!m_query->next()) {
                m_cursorOpen = false;
                break;
            }
            Row r;
            loadRowFromQuery(r, *m_query);
            // The match is numbered as if the batch were already added: with 1000 rows in the
            // buffer and 37 in the batch, this row will be 1037. It must be computed before
            // push_back.
            if (sameValue(r.values[size_t(fieldIndex)], value, caseInsensitive))
                match = int(m_rows.size() + batch.size());
            batch.push_back(std::move(r));
        }
        appendFetched(batch);
    }
    return match;
}

// The range is announced before the rows change, as views need: 200 rows added to 500 are
// announced as 500 to 699. The vector may move its contents here, so no reference to a row should
// be kept across a fetch.
void Dataset::appendFetched(std::vector<Row>& batch)
{
    if (batch.empty())
        return;
    const int first = int(m_rows.size());
    const int last = first + int(batch.size()) - 1;
    emit rowsAboutToBeInserted(first, last);
    // Calculated fields are computed once the rows sit in the buffer.
    for (Row& r : batch)
        m_rows.push_back(std::move(r));
    if (onCalcFields)
        for (int i = first; i <= last; ++i)
            computeCalculated(m_rows[size_t(i)]);
    emit rowsInserted();
}

bool Dataset::canFetchMore() const
{
    return isActive() && m_cursorOpen;
}

// A negative count means the usual packet here, not all rows. Returns how many rows really
// arrived, 0 at the end.
int Dataset::fetchMore(int count)
{
    int before = recordCount();
    fetchRows(count < 0 ? m_packet : count);
    return recordCount() - before;
}

void Dataset::fetchAll()
{
    fetchRows(-1);
}

bool Dataset::isEmpty() const
{
    return m_rows.empty();
}

// ------------------------------------------------------------- navigation

void Dataset::setCurrent(int row, bool notify)
{
    if (row == m_cur)
        return;
    m_cur = row;
    if (notify) {
        if (afterScroll)
            afterScroll(*this);
        emit currentChanged(m_cur);
    }
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    m_bof = true;
    m_eof = m_rows.empty();
    setCurrent(m_rows.empty() ? -1 : 0);
}

// The last row is known only once all rows have been read, so this can be slow on a long list.
void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    setCurrent(int(m_rows.size()) - 1);
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // Fetches the next packet only when the cursor stands on the last buffered row.
    if (m_cur + 1 >= int(m_rows.size()) && canFetchMore())
        fetchMore();
    if (m_cur + 1 < int(m_rows.size())) {
        m_bof = false;
        m_eof = false;
        setCurrent(m_cur + 1);
    } else {
        // The end is reported only by a step beyond the last row: with 3 rows, the third next()
        // leaves the cursor on row 2 and sets m_eof, so a loop running until the end handles the
        // last row too.
        m_eof = true;
    }
}

void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_cur > 0) {
        m_eof = false;
        m_bof = false;
        setCurrent(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void Dataset::moveTo(int row)
{
    requireActive();
    // Reads packet after packet until the row is in the buffer or the query ends.
    while (row >= int(m_rows.size()) && canFetchMore())
        fetchMore();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // Moving to the current row does not settle an edit in progress.
    if (row != m_cur)
        checkBrowseMode();
    m_bof = row == 0;
    m_eof = false;
    setCurrent(row);
}

// Looks only at rows already read, respects case and moves nothing, which suits the lookups made
// from valueAt().
std::optional<int> Dataset::find(const QString& fieldName, const QVariant& value) const
{
    const Field* f = findField(fieldName);
    if (!f || !isActive())
        return std::nullopt;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (sameValue(valueAt(i, f->index()), value, false))
            return i;
    return std::nullopt;
}

// Searches the buffered rows first, then, if possible, asks the server whether the value exists at
// all, and reads on only when needed. The cursor moves on success and stays where it was on
// failure.
bool Dataset::locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    requireActive();
    const Field* f = findField(fieldName);
    if (!f)
        return false;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (sameValue(valueAt(i, f->index()), value, caseInsensitive)) {
            moveTo(i);
            return true;
        }
    }
    if (!canFetchMore())
        return false;
    const bool stored = !f->isCalculated() && !f->isLookup();
    const int type = value.userType();
    const bool integral = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
                          type == QMetaType::ULongLong || type == QMetaType::Short ||
                          type == QMetaType::UShort;
    const bool keyed = stored && !caseInsensitive &&
                       ((f->kind() == FieldKind::Integer && integral) ||
                        (f->kind() == FieldKind::Text && type == QMetaType::QString));
    // SQL equality cannot miss a row that compares equal here for these (an integer column sought
    // by an integer, a text column by a text), so a "no" from the database is final; a "yes" still
    // reads the rows.
    if (keyed && selectsRow(f->name(), value) == std::optional<bool>(false))
        return false;
    if (stored) {
        const int row = fetchRowsUntil(f->index(), value, caseInsensitive);
        if (row < 0)
            return false;
        moveTo(row);
        return true;
    }
    // Calculated and lookup values exist only once the rows sit in the buffer.
    for (int i = int(m_rows.size()); canFetchMore() && fetchMore() > 0;) {
        for (; i < int(m_rows.size()); ++i) {
            if (sameValue(valueAt(i, f->index()), value, caseInsensitive)) {
                moveTo(i);
                return true;
            }
        }
    }
    return false;
}

// Asks the server whether the select would return a row with this value, using the current filter
// and parameters. No value means the question could not be put and the rows must be read instead.
std::optional<bool> Dataset::selectsRow(const QString& column, const QVariant& value)
{
    const Field* f = findField(column);
    if (!f || f->isCalculated() || f->isLookup() || !db::isSafeIdentifier(f->name()) || value.isNull())
        return value.isNull() ? std::optional<bool>(false) : std::nullopt;
    // The select as a derived table: the server applies the key condition to it and answers from an
    // index, without sorting or reading the rows the list would show.
    const QString key = QStringLiteral("VORTA_SELECTS_ROW_VALUE");
    // The line breaks around the select keep a closing "--" comment in it from hiding the bracket.
    // All three texts go into one arg() call, so a "%2" inside the select, in a LIKE pattern for
    // instance, is left alone.
    const QString sql = QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM (\n%1\n) "
                                       "VORTA_LIST WHERE VORTA_LIST.%2 = :%3)")
                            .arg(selectText(), quoted(f->name()), key);
    try {
        db::Query q(*m_tr, sql);
        for (const QString& p : q.paramNames()) {
            if (p == key)
                q.bind(p, coerce(value, f->kind()));
            else if (m_filterParams.contains(p))
                q.bind(p, m_filterParams.value(p));
            else
                q.bind(p, m_params.value(p));
        }
        q.open();
        return q.next();
    } catch (const db::DatabaseError&) {
        // Columns of the same name from a join, a locking clause...: not a derived table.
        return std::nullopt;
    } catch (const ValidationError&) {
        return std::nullopt; // a value the column cannot hold: the rows will tell
    }
}

// ------------------------------------------------------------- editing

void Dataset::takeKey()
{
    if (m_generator.isEmpty() || m_keyField.isEmpty())
        return;
    Field* key = findField(m_keyField);
    if (!key || !key->isNull())
        return;
    qint64 v = db::nextGeneratorValue(*m_tr, m_generator);
    // Written straight into the row, without storeValue(), so neither the field's rules run nor
    // the record counts as modified.
    m_rows[size_t(m_cur)].values[size_t(key->index())] = coerce(QVariant(v), key->kind());
}

void Dataset::append()
{
    requireActive();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    // The new row goes after the rows read so far, even when the query still has more to deliver.
    int at = int(m_rows.size());
    emit rowsAboutToBeInserted(at, at);
    Row r;
    r.values.assign(m_fields.size(), QVariant());
    m_rows.push_back(std::move(r));
    emit rowsInserted();
    m_oldRow = Row{std::vector<QVariant>(m_fields.size())};
    m_cur = at;
    m_insertAt = at;
    // Must precede takeKey(): if the generator fails, cancel() removes the new row only in the
    // Insert state.
    m_state = DatasetState::Insert;
    m_modified = false;
    emit stateChanged();
    try {
        if (m_keyMoment == KeyMoment::OnCreate)
            takeKey();
    } catch (...) {
        cancel();
        throw;
    }
    if (afterInsert)
        afterInsert(*this);
    if (onCalcFields)
        computeCalculated(m_rows[size_t(m_cur)]);
    if (afterScroll)
        afterScroll(*this);
    emit currentChanged(m_cur);
}

// Does nothing when an edit or insert is already running, so the first copy of the row is kept.
void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (m_cur < 0)
        throw ValidationError(QStringLiteral("Aucun enregistrement à modifier."));
    if (beforeEdit)
        beforeEdit(*this);
    // This copy serves twice: cancel() puts it back, and post() binds its values to the OLD_
    // parameters.
    m_oldRow = m_rows[size_t(m_cur)];
    m_state = DatasetState::Edit;
    m_modified = false;
    emit stateChanged();
    if (afterEdit)
        afterEdit(*this);
}

// Gives each parameter its value from the field of that name, and from the dataset's parameters
// when there is no such field. The matching of names is done once per statement and then reused.
void Dataset::bindRecordParams(db::Query& q, const Row& row, const Row* old) const
{
    // The sources depend on whether OLD_ names may read the row before the edit.
    const QString key = old ? q.sql() : QStringLiteral("-") + q.sql();
    auto it = m_paramSources.constFind(key);
    if (it == m_paramSources.constEnd()) {
        std::vector<ParamSource> sources;
        for (const QString& p : q.paramNames()) {
            ParamSource source{p};
            const Field* f = nullptr;
            // OLD_ID reads the field ID in the old row; if there is no field ID, the full name
            // OLD_ID is tried as a field.
            if (p.startsWith(QStringLiteral("OLD_")) && old && (f = findField(p.mid(4))))
                source.old = true;
            else
                f = findField(p);
            // An index rather than a pointer is kept, which is why a rebuild of the fields has to
            // empty this cache.
            source.field = f ? f->index() : -1;
            sources.push_back(std::move(source));
        }
        it = m_paramSources.insert(key, std::move(sources));
    }
    for (const ParamSource& s : *it) {
        if (s.field < 0)
            q.bind(s.name, m_params.value(s.name));
        else
            q.bind(s.name, (s.old ? *old : row).values[size_t(s.field)]);
    }
}

// Writes the current record within the transaction, which it does not commit. The state changes
// only after the statement succeeded, so a database error leaves the record in editing with the
// user's values, to be corrected or cancelled.
void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    // Comes before the key and the binding, so values set by this hook are written, and a key it
    // supplies is kept.
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == DatasetState::Insert;
    if (inserting && m_keyMoment == KeyMoment::OnPost)
        takeKey();
    QString sql = inserting ? insertSql() : modifySql();
    if (sql.isEmpty())
        throw std::logic_error(("dataset " + m_name + " cannot be written").toStdString());
    {
        // The inner block destroys the statement before any signal or hook runs.
        db::Query q(*m_tr, sql);
        const Row& row = m_rows[size_t(m_cur)];
        // An insert's OLD_ values are the new ones (the row did not exist).
        bindRecordParams(q, row, inserting ? &row : &m_oldRow);
        q.execute();
    }
    m_state = DatasetState::Browse;
    m_modified = false;
    m_insertAt = -1;
    if (onCalcFields)
        computeCalculated(m_rows[size_t(m_cur)]);
    emit stateChanged();
    emit rowChanged(m_cur);
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (m_state == DatasetState::Insert) {
        int at = m_cur;
        emit rowAboutToBeRemoved(at);
        // An inserted row was never in the database, so it disappears from the buffer; an edited
        // row gets its earlier values back in the other branch.
        m_rows.erase(m_rows.begin() + at);
        emit rowRemoved();
        m_state = DatasetState::Browse;
        // Stays at the same position, or goes to the new last row: removing row 5 of 6 leaves rows
        // 0 to 4, and min(5, 4) gives 4.
        m_cur = m_rows.empty() ? -1 : std::min(at, int(m_rows.size()) - 1);
        if (afterScroll)
            afterScroll(*this);
        emit currentChanged(m_cur);
    } else {
        m_rows[size_t(m_cur)] = m_oldRow;
        m_state = DatasetState::Browse;
        emit rowChanged(m_cur);
    }
    m_modified = false;
    m_insertAt = -1;
    emit stateChanged();
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::remove()
{
    requireActive();
    // A record not yet written has nothing to delete on the server; cancelling it is enough.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DatasetState::Edit)
        cancel();
    if (m_cur < 0)
        return;
    if (beforeDelete)
        beforeDelete(*this);
    QString sql = deleteSql();
    if (sql.isEmpty())
        throw std::logic_error(("dataset " + m_name + " cannot delete").toStdString());
    {
        db::Query q(*m_tr, sql);
        const Row& row = m_rows[size_t(m_cur)];
        bindRecordParams(q, row, &row);
        q.execute();
    }
    // The buffer changes only after the DELETE succeeded, so a refusal by the database leaves the
    // row on view.
    int at = m_cur;
    emit rowAboutToBeRemoved(at);
    m_rows.erase(m_rows.begin() + at);
    emit rowRemoved();
    m_cur = m_rows.empty() ? -1 : std::min(at, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
    emit currentChanged(m_cur);
}

// Reads the current row again from the database. It does nothing during an edit, as it would
// overwrite what was typed, and leaves the values alone when the row is no longer found.
void Dataset::refresh()
{
    requireActive();
    if (m_cur < 0 || isEditing())
        return;
    QString sql = refreshSql();
    if (sql.isEmpty())
        return;
    db::Query q(*m_tr, sql);
    Row& row = m_rows[size_t(m_cur)];
    bindRecordParams(q, row, &row);
    q.open();
    if (q.next()) {
        const auto& cols = q.columns();
        for (size_t i = 0; i < cols.size(); ++i)
            if (Field* f = findField(cols[i].name); f && !f->isCalculated() && !f->isLookup())
                row.values[size_t(f->index())] = q.value(int(i));
        computeCalculated(row);
    }
    q.close();
    emit rowChanged(m_cur);
}

// Settles an edit before the cursor leaves the row: changes are written, and an edit without
// changes is cancelled. An insert is written even when nothing was typed, so post() may throw here
// and stop the move.
void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified || m_state == DatasetState::Insert)
        post();
    else
        cancel();
}

// ------------------------------------------------------------- master-detail

void Dataset::setMaster(Dataset* master, const QList<QPair<QString, QString>>& paramFromField)
{
    QObject::disconnect(m_masterConn);
    QObject::disconnect(m_masterOpenConn);
    m_master = master;
    m_masterParams = paramFromField;
    if (!master)
        return;
    m_masterConn = connect(master, &Dataset::currentChanged, this, [this](int) { masterScrolled(); });
    // A detail list means nothing without its master, so it closes as soon as the master does.
    m_masterOpenConn = connect(master, &Dataset::stateChanged, this, [this] {
        if (m_master && !m_master->isActive() && isActive())
            close();
    });
}

void Dataset::masterScrolled()
{
    if (!m_master || !m_master->isActive())
        return;
    bool changed = false;
    for (const auto& [param, fieldName] : m_masterParams) {
        Field* f = m_master->findField(fieldName);
        QVariant v = f ? f->value() : QVariant();
        // Compared before the new value is stored. The second test covers the first pass: a null
        // from the master equals a parameter never set, yet must still count as a change.
        if (!sameValue(m_params.value(param.toUpper()), v, false) || !m_params.contains(param.toUpper()))
            changed = true;
        setParam(param, v);
    }
    // A closed detail just keeps the parameters for its next open(). An open one settles its
    // pending edit before the rows are replaced, and is not read again when the master moved to a
    // row with the same values.
    if (isActive() && changed) {
        checkBrowseMode();
        reopen();
    }
}

} // namespace vorta::data
