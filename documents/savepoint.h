/*
 * Two small helpers, one for a transaction and one for a dataset. Savepoint sets its savepoint
 * when constructed and leaves rollback and release to explicit calls. QuietMark holds a dataset's
 * tag at 1 for its own lifetime and then puts the earlier value back.
 */
#pragma once
// Stand-ins for the savepoint guard and the quiet flag of the document services.
#include "core/dataset/dataset.h"
#include "core/db/database.h"

namespace vorta::documents {

class Savepoint
{
public:
    Savepoint(db::Transaction& tr, const QString& name) : m_tr(tr), m_name(name)
    {
        Q_ASSERT(db::isSafeIdentifier(name));
        db::executeSql(m_tr, QStringLiteral("SAVEPOINT ") + m_name);
    }
    bool rollback()
    {
        try {
            db::executeSql(m_tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
        } catch (const db::DatabaseError&) {
            return false;
        }
        return true;
    }
    void release()
    {
        try {
            // ONLY keeps savepoints set after this one; without it they would be released too.
            db::executeSql(m_tr, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
        } catch (const db::DatabaseError&) {
        }
    }

private:
    db::Transaction& m_tr;
    QString m_name;
};

class QuietMark
{
public:
    // Keeping the earlier tag lets marks nest: the inner one restores 1, the outer one the
    // original value.
    explicit QuietMark(data::Dataset& d) : m_ds(d), m_previous(d.tag) { d.tag = 1; }
    ~QuietMark() { m_ds.tag = m_previous; }
    QuietMark(const QuietMark&) = delete;
    QuietMark& operator=(const QuietMark&) = delete;

private:
    data::Dataset& m_ds;
    int m_previous;
};

} // namespace vorta::documents
