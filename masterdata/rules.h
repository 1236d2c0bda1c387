#pragma once
// The rules of the data module's master datasets: article price levels, accounts and VAT rate,
// the defaults of new articles from the product settings file, the single principal depot, the
// defaults of new third parties and the refusal of a code another third party already has (for
// the screen and every import alike), catalogue rows, open invoices, product variants, treasury
// accounts, drivers and serial numbers, the keys of the tax-code and commune lists, and the guard
// that keeps a used master row from being deleted. Installing them sets the fields' change rules
// and the datasets' events (after any handler already there); from then on they run whoever
// assigns the field or moves the dataset.
#include "core/common/user_interaction.h"

#include <QString>
#include <stdexcept>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

struct MasterDataRulesDeps
{
    UserInteraction* ui = nullptr; // the depot refusal and the variant deletion question
    QString productSettingsFolder; // where "Vorta.ini" is read: the program's folder
};

void installMasterDataRules(TDM& dm, const MasterDataRulesDeps& deps);

// Raised by a rule the user stopped (a deletion answered No).
using vorta::Cancelled;

// Messages of the rules.
inline constexpr auto kOnePrincipalDepot = "Un seul magasin principal par dossier...!";
inline constexpr auto kConfirmVariantDeletion =
    "Confirmer la suppression de la nomres et sa nomenclature...?";

} // namespace vorta::masterdata
