#pragma once
// What the third party screen does beyond editing the shared `CLIENTS` dataset: the defaults of a
// new row, the proposed code, the A.I. and fraud-list warnings, the account given to every row of
// a kind, and the paths of a third party's pictures.
#include "core/db/database.h"

#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}

namespace vorta::masterdata {

// The screen's mode (its tag): 1 customers, 0 suppliers.
inline constexpr int kCustomers = 1;
inline constexpr int kSuppliers = 0;

// The code of the row of that kind (CLIENT = 1 for customers, 0 otherwise) with the highest
// ID_CLIENT, copied unchanged (the user edits it); empty when the kind has no row yet.
QString proposedCode(db::Transaction& tr, int mode);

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
// An archived page: archive folder + "/ARHICVES/CLI" + company code + "/" + fiscal year + "/" +
// page key + ".JPG" (the folder name is spelt as existing archives have it).
QString archivePagePath(const QString& archiveFolder, const QString& companyCode, const QString& fiscalYear,
                        qint64 pageKey);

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
