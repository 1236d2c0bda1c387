#include "masterdata/third_parties.h"

#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"

namespace vorta::masterdata {

QString proposedCode(db::Transaction& tr, int mode)
{
    return db::selectValue(tr, "SELECT FIRST 1 CODE FROM CLIENTS WHERE CLIENT = :C ORDER BY ID_CLIENT DESC",
                           {{"C", mode == kCustomers ? 1 : 0}})
        .toString();
}

void appendThirdParty(TDM& dm, int mode)
{
    data::Dataset& c = dm.CLIENTS();
    const QString code = proposedCode(c.transaction(), mode);
    c.append();
    if (!code.isEmpty())
        c.field("CODE").setValue(code);
    c.field("CLIENT").setValue(mode == kCustomers ? 1 : 0);
    c.field("LOCAL").setValue(0);
    c.field("MIXTE").setValue(0);
    c.field("RC_AGR").setValue(registrationKinds().first());
    c.field("SOLDE_INI_CLIENT").set(Money());
    c.field("SOLDE_INI_FOURN").set(Money());
}

QString customerWithAi(db::Transaction& tr, const QString& ai)
{
    if (ai.isEmpty())
        return {};
    return db::selectValue(tr,
                           "SELECT FIRST 1 CODE FROM CLIENTS WHERE (CLIENT = 1 OR MIXTE = 1) AND AI = :AI "
                           "ORDER BY ID_CLIENT",
                           {{"AI", ai}})
        .toString();
}

QString existingCustomerWarning(const QString& code)
{
    return QStringLiteral("Ce client existe : ") + code;
}

qint64 fraudListMatches(db::Transaction& tr, const QString& registerNumber)
{
    const QString prefix = registerNumber.trimmed().left(10);
    if (prefix.isEmpty())
        return 0;
    // STARTING WITH rather than LIKE: a "%" or "_" typed in the number is no wildcard.
    return db::selectValue(tr, "SELECT COUNT(RC) FROM FRAUDEURS WHERE RC STARTING WITH :RC", {{"RC", prefix}})
        .toLongLong();
}

void applyAccountToAll(db::Transaction& tr, int mode, const QString& account)
{
    db::executeSql(tr, "UPDATE CLIENTS SET CPTE = :CPTE WHERE CLIENT = :C",
                   {{"CPTE", account}, {"C", mode == kCustomers ? 1 : 0}});
}

const QStringList& registrationKinds()
{
    static const QStringList kinds{"REGISTRE", "AGREMENT", "CARTE FELLAH", "PIECE D'IDENTITE"};
    return kinds;
}

const QStringList& wilayaList()
{
    static const QStringList list{"ADRAR",         "CHLEF",
                                  "LAGHOUAT",      "OUM EL-BOUAGHI",
                                  "BATNA",         "BEJAIA",
                                  "BISKRA",        "BECHAR",
                                  "BLIDA",         "BOUIRA",
                                  "TAMANRASSET",   "TEBESSA",
                                  "TLEMCEN",       "TIARET",
                                  "TIZI-OUZOU",    "ALGER",
                                  "DJELFA",        "JIJEL",
                                  "SETIF",         "SAIDA",
                                  "SKIKDA",        "SIDI BEL-ABBES",
                                  "ANNABA",        "GUELMA",
                                  "CONSTANTINE",   "MEDEA",
                                  "MOSTAGANEM",    "M'SILA",
                                  "MASCARA",       "OUARGLA",
                                  "ORAN",          "EL - BAYADH",
                                  "ILLIZI",        "BORDJ BOU - ARRERIDJ",
                                  "BOUMERDES",     "EL - TAREF",
                                  "TINDOUF",       "TISSEMSILT",
                                  "EL - OUED",     "KHENCHELA",
                                  "SOUK - AHRAS",  "TIPAZA",
                                  "MILA",          "AIN - DEFLA",
                                  "NAAMA",         "AIN - TEMOUCHENT",
                                  "GHARDAIA",      "RELIZANE",
                                  "TIMIMOUN",      "Bordj Badji Mokhtar",
                                  "Ouled Djellal", QString::fromUtf8("Béni Abbès"),
                                  "In Salah",      "In Guezzam",
                                  "Touggourt",     "Djanet",
                                  "El M'Ghair",    "El Meniaa"};
    return list;
}

QString qrCodePicturePath(const QString& archiveFolder, const QString& companyCode,
                          const QString& thirdPartyCode)
{
    const QString company = checkedPathName(companyCode, PathNameKind::CompanyCode);
    const QString code = checkedPathName(thirdPartyCode, QStringLiteral("Le code du tiers"));
    return archiveFolder + QStringLiteral("/CLI") + company + QStringLiteral("/cli") + code +
           QStringLiteral("_QrCode.jpg");
}

QString blankPicturePath(const QString& archiveFolder)
{
    return archiveFolder + QStringLiteral("/blanc.jpg");
}

QString archivePagePath(const QString& archiveFolder, const QString& companyCode, const QString& fiscalYear,
                        qint64 pageKey)
{
    const QString company = checkedPathName(companyCode, PathNameKind::CompanyCode);
    const QString year = checkedPathName(fiscalYear, PathNameKind::FiscalYear);
    return archiveFolder + QStringLiteral("/ARHICVES/CLI") + company + QLatin1Char('/') + year +
           QLatin1Char('/') + QString::number(pageKey) + QStringLiteral(".JPG");
}

} // namespace vorta::masterdata
