#pragma once
// What the other-exit and other-entry screens share: the article read by id, reference,
// designation or barcode, the depot's average cost of an article, and the texts of the screens. A new
// document is numbered and stored at once by its DocumentLife (NewHeader::Numbered).
#include "core/db/database.h"
#include "core/money/money.h"
#include "documents/document_life.h"
#include "documents/document_schema.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vorta {
class TDM;
class UserInteraction;
} // namespace vorta
namespace vorta::data {
class Dataset;
}
namespace vorta::documents {
class DocumentSave;
}

namespace vorta::stock {

// An article's row (ARTICLES, upper-case column names); empty when there is none. References and
// designations are not unique: the first article (by key) is taken.
using ArticleRow = QVariantMap;
std::optional<ArticleRow> articleById(db::Transaction& tr, const QVariant& id);
std::optional<ArticleRow> articleByRef(db::Transaction& tr, const QString& ref);
std::optional<ArticleRow> articleByDesignation(db::Transaction& tr, const QString& designation);
// The article whose BAR_CODE is `code` (a parameter of the statement, never its text).
std::optional<ArticleRow> articleByBarcode(db::Transaction& tr, const QString& code);

// The weighted average cost of the article of reference `ref` in `depot` at the end of `date`
// (cout_ref); empty when the article never moved there.
std::optional<Money> averageCost(TDM& dm, const QString& ref, const QVariant& depot, const QDate& date);

// What the entry screens of an other entry and of an other exit share: the document's datasets, a
// line posted with its refusal said, the return to the lines, the scanned article's line made ready,
// "Valider" through the family's save and "Annuler".
class OtherMovementEntry
{
public:
    bool inserted() const { return m_inserted; }
    // The company keeps its stock by entry reference (TAUX_IFU 2), read when the screen opens.
    bool entryReference() const { return m_entryReference; }

    // "Valider": the family's save of a document of kind 10.
    bool save();
    // "Annuler": a new document leaves nothing stored; a changed one goes back to what was stored.
    void cancel();
    // Enter in the barcode box.
    virtual void scanBarcode(const QString& code) = 0;

protected:
    OtherMovementEntry(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema, bool inserted);
    virtual ~OtherMovementEntry();

    data::Dataset& header() const;
    data::Dataset& lines() const;
    // The line being edited posted; refused: the refusal said and false.
    bool postLine();
    // True, with "Dépôt obligatoire" said, when the header has no depot.
    bool depotMissing();
    // The last line made current, or a first line appended to a document without lines; a line being
    // edited stays.
    void enterLines();
    // The article of a scanned code with the lines made ready for it: the line left empty by the grid
    // goes, one being typed is stored first and every line is fetched. Empty when no article has that
    // code (said) or the typed line is refused.
    std::optional<ArticleRow> scannedArticle(const QString& code);

    TDM& m_dm;
    UserInteraction& m_ui;
    const documents::DocumentSchema& m_schema;
    bool m_inserted;
    bool m_entryReference = false;
    std::unique_ptr<documents::DocumentSave> m_save;
    documents::EntryStay m_stay;
};

// The texts of the screens.
namespace movement_texts {
inline constexpr auto kUnknownBarcode = "liste des produits est vide avec ce produit...!";
inline constexpr auto kDepotRequired = "Dépôt obligatoire";
inline constexpr auto kNoRight = "Vous n'avez pas les autorisatins nécessaires";
} // namespace movement_texts

} // namespace vorta::stock
