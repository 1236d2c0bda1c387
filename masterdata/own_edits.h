#pragma once
// What a master-data screen wrote since it opened or since its last save. The screen may be opened
// through "+" from a document being typed, whose pending lines share the session's transaction: its
// "Annuler" gives up its own edits only (back to a savepoint), never the document's.
#include <QString>
#include <memory>
#include <vector>

namespace vorta {
class TDM;
} // namespace vorta

namespace vorta::db {
class Savepoint;
class Transaction;
} // namespace vorta::db

namespace vorta::data {
class Dataset;
} // namespace vorta::data

namespace vorta::documents {
class OwnTransaction;
} // namespace vorta::documents

namespace vorta::masterdata {

class OwnEdits
{
public:
    // Takes the rollback point in `tr` (started when it is not).
    explicit OwnEdits(db::Transaction& tr);
    // Keeps what is still pending when the screen closes without "Annuler", as it always did: saved
    // by the next commit.
    ~OwnEdits();
    OwnEdits(const OwnEdits&) = delete;
    OwnEdits& operator=(const OwnEdits&) = delete;

    // The screen's save committed: the point went with the commit, a new one is taken.
    void committed();
    // Undoes what the screen wrote since the point. When a commit came in between that the screen did
    // not announce, there is nothing of its own left to undo and nothing is undone.
    void giveUp();

private:
    db::Transaction& m_tr;
    QString m_name;
    std::unique_ptr<db::Savepoint> m_point;
};

// Where a master-data screen's saves go: the session's transaction, with a rollback point of the
// screen's own so that its "Annuler" undoes its edits only; or, once the screen is taken from a
// document being typed (a list opened through "+", or a screen such a list opens), a transaction of
// its own for its datasets, so that its saves publish nothing of the document's pending lines and the
// document's "Annuler" takes nothing of them back.
class ListSaves
{
public:
    ListSaves(TDM& dm, data::Dataset& list);
    ~ListSaves();
    ListSaves(const ListSaves&) = delete;
    ListSaves& operator=(const ListSaves&) = delete;

    // A dataset the screen writes besides its list (a depot's new commune), kept apart with it.
    // Named before keepApartFromDocument.
    void alsoSaves(data::Dataset& ds);
    void keepApartFromDocument();
    // Whether the screen was taken from a document: the screens it opens keep apart as well.
    bool keptApart() const { return m_own != nullptr; }
    // The transaction the screen saves in.
    db::Transaction& transaction();
    void commit();
    void giveUp();
    // Back on the session's transaction (while the boxes bound to the datasets still stand); what the
    // screen's own transaction still holds uncommitted is given up.
    void release();

private:
    TDM& m_dm;
    std::vector<data::Dataset*> m_datasets; // the list first
    std::unique_ptr<OwnEdits> m_edits;
    std::unique_ptr<documents::OwnTransaction> m_own;
};

} // namespace vorta::masterdata
