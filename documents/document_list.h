#pragma once
// The logic every document list shares, over a family's schema: the period and the filters of the
// header query (named lines replaced, grid filters sent as conditions with parameters), the lines of
// the focused document, adding and changing documents through the entry screen, deleting, and the
// lock column. A family's list derives from it and adds its own steps through the hooks.
//
// The opening command has opened the header dataset on the kind and the fiscal year; the list works on
// it and on the lines dataset (the lines of the focused document). Every change the list makes is
// committed at once (commit retaining of TR_VORTA), so other workstations see it on their next refresh.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"
#include "documents/document_schema.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace vorta {
class TDM;
}

namespace vorta::documents {

// What the list needs of the logged-in user.
struct ListUser
{
    qint64 userId = -1;           // USERS.ID_USERS: the row of `Actif_user` reloaded before a rights check
    bool mayUnlockClosed = false; // USERS.VEROUILLER as read at login
};

// Texts of the lists.
namespace list_texts {
inline constexpr auto kConfirmDelete = "Confirmer la suppression";
inline constexpr auto kClosedDocument = "Document verouillé";
// Followed by the numbers of the documents.
inline constexpr auto kEmptyDocumentsLeft =
    "Des documents ont été ajoutés puis laissés vides (le programme a été arrêté pendant leur saisie) : "
    "N° %1.\nLes supprimer ? Leurs numéros seront repris par les prochains documents.";
// "Modifier" and "Supprimer" on a locked document: why nothing happens, and how to free it.
inline constexpr auto kLockedDocument =
    "Ce document est verouillé : il ne peut être ni modifié ni supprimé.\n"
    "Double-cliquez sur sa case « Verouillée » dans la liste pour le libérer, puis recommencez.";
// Added for a document closed with the older documents, for a user who may not free it.
inline constexpr auto kClosedNeedsRight =
    "Il a été clôturé avec les documents anciens : seul un utilisateur ayant le droit « Ne pas Verouiller "
    "les docuiments » peut le libérer.";
} // namespace list_texts

// What "Supprimer" asks of a document of the family.
QString deleteQuestion(const DocumentSchema& schema);

// The family's header query opened as its list opens, all from the schema: its select slots
// declared, the grid filter neutral, the period's text (the opening one where the schema has one),
// the order the settings say, the kind, the variant and the period as parameters.
void openListDocuments(TDM& dm, const DocumentSchema& schema, int kind, const QDate& from, const QDate& to,
                       const QVariant& variant = {});
// What openListDocuments wrote put back: the header query closed, its filter conditions dropped and
// the slots it wrote back to their design text.
void closeListDocuments(TDM& dm, const DocumentSchema& schema);

class DocumentList
{
public:
    DocumentList(TDM& dm, UserInteraction& ui, const Clock& clock, const DocumentSchema& schema, int kind,
                 ListUser user);
    virtual ~DocumentList();
    DocumentList(const DocumentList&) = delete;
    DocumentList& operator=(const DocumentList&) = delete;

    const DocumentSchema& schema() const { return m_schema; }
    int kind() const { return m_kind; }
    // The value of the schema's variant parameter the header query is read with (the production
    // sheets' type); null for a family without variants.
    const QVariant& variant() const { return m_variant; }
    data::Dataset& documents() const;
    // The lines of the focused document; a family without lines (settlements) has none, and every
    // step of the list leaves the lines out.
    bool hasLines() const { return !m_schema.linesDataset.isEmpty(); }
    data::Dataset& lines() const;
    // A family without a lock column (notes) is changed and deleted whenever it has a current
    // document; the lock steps leave it alone.
    bool hasLock() const { return !m_schema.locked.isEmpty(); }

    // ---- period and filters; each reopens the header query. The period, "Ajouter", "Modifier" and
    // "Supprimer" are virtual: a family that does more (a second query to follow the period, the entry
    // screen's request) overrides them and calls these.
    virtual void setPeriod(const QDate& from, const QDate& to);
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    // Replaces the named line of the header query (design text: restoreSlot) and reopens.
    void setSlot(const QString& slotName, const QString& text);
    // The grid's filter row: one condition per filtered column, the values passed as parameters; an
    // empty list puts the neutral text back. Throws data::ValidationError for a column the query does
    // not have, or a value longer than its text column.
    virtual void setGridFilter(const std::vector<data::FilterCondition>& conditions);
    // The grid filter's line back to the neutral text, without reopening.
    void clearGridFilter();
    // The focused document changed: its lines are read (a family with more to follow adds it).
    virtual void documentFocused();

    // ---- documents
    // "Ajouter": appends a header (flagged as a new document while the entry screen shows), fills it
    // (prepareNewDocument), starts it by the family's DocumentLife, shows the entry screen and goes back to
    // the first document. A document the screen neither saved nor cancelled leaves nothing behind.
    virtual void add(const std::function<void()>& showEntry);
    // "Modifier": only an unlocked document (false otherwise; a locked one says kLockedDocument, and
    // kClosedNeedsRight when closed by date); shows the entry screen
    // on it, then locks it again (where the family has a lock) and commits.
    virtual bool modify(const std::function<void()>& showEntry);
    // "Supprimer": only an unlocked document (a locked one says why, as "Modifier"); asks deleteQuestion. Yes
    // deletes the document (with what deleteWith adds) and commits; No runs deleteDeclined (locks it again).
    // False when nothing was deleted. A failure deletes nothing and says why.
    virtual bool remove();
    // Double click in a grid: on the lock column toggles the lock (a closed document, or any document
    // of a family whose lock needs the right, only for a user with the VEROUILLER right, else "Document
    // verouillé"); anywhere else, and on the lock column refused, an unlocked document is locked. True
    // when the lock was written.
    bool doubleClick(bool onLockColumn);
    // The double click of a family whose lock anyone may toggle (no closing): on the lock column
    // only, with a document focused, the lock toggled and committed. True when the lock was written.
    bool toggleLock(bool onLockColumn);
    // Whether the user may free a document for change (the list screen's right to change documents),
    // asked at every double click that would unlock one; refused, the document stays locked and the
    // user hears the common refusal. Unset: anyone with the list may.
    void setMayUnlock(std::function<bool()> mayUnlock) { m_mayUnlock = std::move(mayUnlock); }
    // The document "Ajouter" appended, from the moment it is started until the list is back on its
    // first document; null otherwise.
    QVariant addedDocument() const { return m_added; }

    // At the list's opening: the empty documents a stopped program left (emptyNumberedDocuments) are
    // offered for removal; Yes removes them as "Annuler" does (their numbers drawn again by the next
    // documents) and reads the list again, No keeps them. The number of documents removed.
    int offerToRemoveEmptyDocuments();

    // "Fermer": the grid filter back to its neutral text.
    virtual void close();

protected:
    // ---- the family's steps
    // Before a header is appended ("Ajouter") or put in edit ("Modifier"): the reference datasets of
    // the entry screen.
    virtual void openForEntry(bool adding);
    // After the append: the new header's values. By default the family's first date (DocumentLife), the
    // kind and the unnumbered number. The header is then stored (and numbered) as the family starts a
    // new document (startNewDocument).
    virtual void prepareNewDocument(data::Dataset& header);
    // The new document started, before the entry screen shows: by default its lines opened on it.
    virtual void documentStarted(data::Dataset& header);
    // After the edit of "Modifier" (kind set, lines reopened on the document).
    virtual void prepareChange(data::Dataset& header, const QVariant& id);
    // Once the entry screen has closed and what it left pending is undone.
    virtual void closeAfterEntry(bool added);
    // After "Modifier" locked the document again and committed.
    virtual void finishChange();
    // Inside the deletion, before the header goes: what goes with it (a settlement...).
    virtual void deleteWith(db::Transaction& tr, const QVariant& id);
    // "Supprimer" answered No: by default the document is locked again.
    virtual void deleteDeclined();
    // The list's variant (DocumentSchema::variantParam), given by the family's list as it is made.
    void setVariant(const QVariant& variant) { m_variant = variant; }

    void reopenDocuments();
    void writeLocked(int value);
    // Once the entry screen of a document that "Ajouter" stored and committed at once has closed: the
    // document, still stored and free (neither validated, which locks it, nor given up by the screen),
    // is removed with its lines, and the list read again.
    void removeUnsavedNewDocument();
    // The current document is locked against change (never for a family without a lock).
    bool isLocked(const data::Dataset& header) const;
    // A locked document refused for change or deletion: said, with how to free it.
    void sayLocked(const data::Dataset& header);
    // The header posted with its lines' rules quiet.
    void postQuietLines(data::Dataset& header);
    bool userMayUnlockClosed();
    // False, with the refusal said, when the user may not free documents.
    bool unlockAllowed();
    // Refuses a filter value longer than its text column, with the column's limit.
    static void checkFilterValues(const data::Dataset& d,
                                  const std::vector<data::FilterCondition>& conditions);

    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;

private:
    const DocumentSchema& m_schema;
    int m_kind;
    QVariant m_variant;
    ListUser m_user;
    std::function<bool()> m_mayUnlock;
    QDate m_from, m_to;
    QVariant m_added;
};

} // namespace vorta::documents
