#pragma once
// "Valider" of an entry screen, as named steps over a family's schema. In order: the line being
// edited is posted (dropped without its article), a document without lines is refused (unless the family
// stores them), a header not stored yet is stored (after the savepoint, for a family whose new document
// "Valider" alone stores: NewHeader::Saved), a savepoint is taken, the family's steps run (re-checking
// the stock, totals, the lock, the number while the document is unnumbered, what the family adds), and the
// transaction is committed (commit retaining of the header dataset's transaction: TR_VORTA, or one
// a screen's guard gave it). Any failure inside rolls back to the savepoint -
// the header, its number, whatever the steps wrote and the series lock go back to what they were - puts the
// header back in edit mode with what the user typed and says why in French.
//
// Works on the current row of the header dataset and its lines, with the family's rules installed.
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "documents/document_schema.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::documents {

class DocumentSave
{
public:
    struct Step
    {
        QString name;
        std::function<void()> run;
    };

    DocumentSave(TDM& dm, UserInteraction& ui, const DocumentSchema& schema);
    virtual ~DocumentSave();
    DocumentSave(const DocumentSave&) = delete;
    DocumentSave& operator=(const DocumentSave&) = delete;

    // Saves the current document of kind `kind`; `inserted` for a document added by "Ajouter". True when
    // the document is committed; the header list is then read again and stands on it.
    bool save(int kind, bool inserted);

    // The same save as one part of a larger write that the caller commits or rolls back as a whole (a
    // purchase and its resale written together): the pending line posted, a document without lines
    // refused, the header stored, the family's steps run, in the caller's transaction and under its
    // savepoint. Commits nothing, says nothing and reads nothing again; throws the first failure (a
    // document without lines as data::ValidationError with the family's message) after the family
    // forgot what a failed save forgets, for the caller to roll back.
    void saveWithin(int kind, bool inserted);

    // The numbering: a new number for the current header, drawn in the series of its kind or of its kind
    // and depot (the company switch of the schema), only while the number is the unnumbered text; with
    // another switch value the number stays unnumbered. Throws data::ValidationError with the French
    // reason ("Numérotation impossible...") and leaves the number as it was; the series stays locked
    // until the transaction ends.
    void numberDocument(int kind);

    // The step that failed in the last save; empty when it was committed or stopped before the steps.
    QString failedStep() const { return m_failedStep; }

    // How long each step of the last save took, in order, then "commit" and "reload" (the header list
    // read again and its lines); the benchmarks print where a save spends its time.
    struct StepTime
    {
        QString name;
        double seconds = 0;
    };
    const std::vector<StepTime>& stepTimes() const { return m_stepTimes; }

protected:
    // ---- the family's part
    // The steps run inside the savepoint, in order; the commit follows them.
    virtual std::vector<Step> steps(int kind, bool inserted) = 0;
    // What is said of a document without lines; empty: such a document is saved.
    virtual QString emptyLinesMessage() const = 0;
    // Before anything else: the line being edited is posted, or dropped without the schema's
    // lineArticle (postOrDropLine).
    virtual void postPendingLine();
    // The number drawn in the series of `kind` and the header's depot is about to be written.
    virtual void numberedInDepot(int kind);
    // A header refused while it took its number: the family's French explanation, when it has one.
    virtual std::optional<db::DatabaseError> explainRefusedNumber(const db::DatabaseError& error,
                                                                  const QString& number);
    // The save failed and was rolled back: what the family forgets.
    virtual void saveFailed();
    // The save is committed; the header list is read again next.
    virtual void saved();

    // ---- steps every family uses
    Step lockStep(); // the header in edit, locked := 1
    Step postStep(); // the header posted
    // The header in edit, its totals taken from its lines by `copyTotals` when it has some.
    Step totalsStep(std::function<void()> copyTotals);
    Step numberStep(int kind); // the header in edit, numbered, posted

    data::Dataset& header() const;
    data::Dataset& lines() const;

    TDM& m_dm;
    UserInteraction& m_ui;
    const DocumentSchema& m_schema;

private:
    qint64 storedLineCount(const QVariant& document);

    QString m_failedStep;
    std::vector<StepTime> m_stepTimes;
};

// The texts of the save.
namespace save_texts {
inline constexpr auto kCannotSave = "Enregistrement impossible : %1";
inline constexpr auto kNotSaved = "Enregistrement impossible : %1\nLa pièce n'a pas été enregistrée.";
} // namespace save_texts

} // namespace vorta::documents
