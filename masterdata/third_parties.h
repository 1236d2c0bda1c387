#pragma once
// What the third party screen does beyond editing the shared `CLIENTS` dataset: the defaults of a
// new row, the proposed code, the A.I. and fraud-list warnings, the account given to every row of
// a kind, and the paths of a third party's pictures.
#include "core/dataset/field.h"
#include "core/db/database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

// The screen's mode (its tag): 1 customers, 0 suppliers.
inline constexpr int kCustomers = 1;
inline constexpr int kSuppliers = 0;

// The width of CLIENTS.CODE.
inline constexpr int kCodeWidth = 12;

// The code that follows `code`: its trailing number plus one at the same width ("C0007" ->
// "C0008", "F12" -> "F13", "C0099" -> "C0100"), one digit wider only when every digit was 9
// ("C9999" -> "C10000"); a code that does not end in digits gets "1" ("DIVERS" -> "DIVERS1").
// Spaces around the code are dropped; an empty code stays empty.
QString nextCode(const QString& code);

// The code offered to a new third party: the one after the code of the row of that kind
// (CLIENT = 1 for customers, 0 otherwise) with the highest ID_CLIENT, stepped on past every code
// already stored, so that the offer is free (a new company file's first customer is offered
// "C0001" after the counter customer "C0000"). Empty when the kind has no row yet, or when the next
// code would not fit the column: the user types one.
QString proposedCode(db::Transaction& tr, int mode);

// The denomination of the third party other than `ownKey` (NULL for a row not stored yet) whose
// code is `code` (spaces around it aside, letters as typed, as the look-ups by code compare);
// nothing when no other row has it or `code` is empty.
std::optional<QString> codeHolder(db::Transaction& tr, const QString& code, const QVariant& ownKey);

// "Ce code est déjà utilisé par un autre tiers : " + code, with the holder's name when it has one.
QString duplicateCodeMessage(const QString& code, const QString& holder);

// Raised when a third party is posted with a code another one already has: nothing is stored.
class DuplicateCode : public data::ValidationError
{
public:
    using data::ValidationError::ValidationError;
};

// Refuses (DuplicateCode) to store `code` on the row `ownKey` when another third party has it.
void checkCodeIsFree(db::Transaction& tr, const QString& code, const QVariant& ownKey);

// Appends a third party to `CLIENTS` (open on the mode's rows): proposed code, CLIENT := mode,
// LOCAL 0, MIXTE 0, RC_AGR "REGISTRE", both opening balances 0. The key is drawn when it is posted.
void appendThirdParty(TDM& dm, int mode);

// The code of a customer or mixed third party holding exactly this A.I. (case counts); empty when
// none does or the A.I. is empty.
QString customerWithAi(db::Transaction& tr, const QString& ai);
// "Ce client existe : " + code, or empty.
QString existingCustomerWarning(const QString& code);

// Rows of the fraud list whose register number begins with the first 10 characters of the
// trimmed `registerNumber`; 0 for an empty number. The number is a parameter, so quotes and
// wildcard characters in it match themselves.
qint64 fraudListMatches(db::Transaction& tr, const QString& registerNumber);

// Gives every row whose CLIENT equals `mode` the account `account`, stored exactly as typed
// (mixed rows of the other kind keep theirs). One statement, not committed.
void applyAccountToAll(db::Transaction& tr, int mode, const QString& account);

// Kinds of registration document, the first being the default of a new row.
const QStringList& registrationKinds();
// The wilayas the wilaya box accepts, in its order.
const QStringList& wilayaList();

// Per-third party QR-code picture: archive folder + "/CLI" + company code + "/cli" + code +
// "_QrCode.jpg". Both codes must be plain names (letters, digits, "-", "_"): throws PathError
// otherwise, so that no code can lead a copied file outside the archive folder.
QString qrCodePicturePath(const QString& archiveFolder, const QString& companyCode,
                          const QString& thirdPartyCode);
// The stand-in picture: archive folder + "/blanc.jpg".
QString blankPicturePath(const QString& archiveFolder);

// Archive categories of the scan window.
inline constexpr int kCustomerArchive = 7;
inline constexpr int kSupplierArchive = 8;

// Messages of the third party screen.
inline constexpr auto kConfirmDeletion = "Confirmer la suppression";
inline constexpr auto kSavePending = "Enregistrer les modifications encours?";
inline constexpr auto kFraudWarning =
    "Attention ce numéro de Registe est enregistrer dans la liste des fraudeurs";
inline constexpr auto kNifMissing = "NIF doit avoir une valeur...!";
inline constexpr auto kArchiveMissing = "Fichier archive supprimé ou déplacé";

} // namespace vorta::masterdata
