#pragma once
// The logic of the proforma list `TLISTE_PROFORMA`: the period, the grid's filter row, adding a
// proforma (dated today, numbered at once in the company's series, the default depot, the sales
// conditions as observations), changing an open one, deleting it with its lines, and the lock
// column (LOCKED 1: validated).
//
// The number is taken when "Ajouter" is clicked, as the user sees it on the entry screen: the
// series' lock is held while the number is drawn and the new header is stored with it and committed
// at once, so that a second workstation adding a proforma at the same moment waits for that commit
// and draws the next number; the unique index of PROFORMA.NUM_FACT refuses a number stored twice.
// A new proforma that the entry screen neither validated nor cancelled is removed when it closes.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/document_list.h"

#include <QString>
#include <functional>

namespace vorta::sales {

namespace proforma_texts {
inline constexpr auto kConditionsFile = "Conditions_vente.txt";
inline constexpr auto kDuplicateNumber =
    "Le numéro de facture proforma %1 est déjà utilisé par une autre facture proforma.";
} // namespace proforma_texts

class ProformaList : public documents::DocumentList
{
public:
    // `programDir`: where "Conditions_vente.txt" is looked for.
    ProformaList(TDM& dm, UserInteraction& ui, const Clock& clock, QString programDir);

    // "Ajouter" (DocumentList::add): the new proforma stored with its number, the entry screen shown
    // on it, then the list read again from its first row. Double click: DocumentList::toggleLock (the
    // lines are left as they are).

    // "Fermer": every dated proforma listed again, without filter.
    void close() override;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
    void documentStarted(data::Dataset& header) override;
    void prepareChange(data::Dataset& header, const QVariant& id) override;
    void closeAfterEntry(bool added) override;
    void deleteDeclined() override {}

private:
    QString salesConditions() const;

    QString m_programDir;
};

} // namespace vorta::sales
