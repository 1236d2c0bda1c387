/*
 * Works out codes for third parties, looks up clashes and warnings in the database, and holds the
 * fixed lists and picture paths. Code generation is layered: nextCode is plain text arithmetic,
 * proposedCode repeats it against the stored codes, and appendThirdParty puts the outcome on a new
 * row. The duplicate check is layered too: codeHolder searches, and checkCodeIsFree turns a hit
 * into an exception. Database work runs in the transaction handed in, or in that of the dataset,
 * and nothing here commits it.
 */
#include "masterdata/third_parties.h"

#include "core/dm/tdm.h"
#include "core/settings/path_builder.h"

#include <QSet>

namespace vorta::masterdata {

namespace {

// QChar::isDigit also accepts the digits of other scripts, while the carry in nextCode only knows
// "0" to "9".
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where the trailing number of `code` begins (its length when it has none).
qsizetype trailingNumberStart(const QString& code)
{
    // Scans from the end: "C0007" gives 1, "DIVERS" gives 6 (its length) and "123" gives 0.
    qsizetype start = code.size();
    while (start > 0 && isAsciiDigit(code[start - 1]))
        --start;
    return start;
}

} // namespace

QString nextCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    const qsizetype start = trailingNumberStart(trimmed);
    // The next step then finds a trailing number: "DIVERS1" is followed by "DIVERS2".
    if (start == trimmed.size())
        return trimmed + QLatin1Char('1');
    // Counted on the digits themselves: a number of any length, its leading zeros kept.
    QString digits = trimmed.mid(start);
    // Carries by hand, from the right: in "0099" both nines become 0 and i stops at 1, where 0
    // becomes 1, giving "0100". No integer type is involved, so a long number cannot overflow.
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == QLatin1Char('9'))
        digits[i--] = QLatin1Char('0');
    // i falls below 0 when every digit was 9: "999" has become "000" and the leading 1 makes it
    // "1000".
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return trimmed.left(start) + digits;
}

QString proposedCode(db::Transaction& tr, int mode)
{
    // The row with the highest ID_CLIENT need not hold the highest code, so the code after it may
    // be taken; the loop below deals with that.
    const QString last =
        db::selectValue(tr, "SELECT FIRST 1 CODE FROM CLIENTS WHERE CLIENT = :C ORDER BY ID_CLIENT DESC",
                        {{"C", mode == kCustomers ? 1 : 0}})
            .toString();
    QString candidate = nextCode(last);
    if (candidate.isEmpty())
        return {};
    // Every code the stepping could reach begins with the same letters: one read, then in memory.
    QSet<QString> taken;
    // TRIM takes off padding spaces, which would make a stored code differ from the unpadded
    // candidate in the set.
    db::Query q(tr, QStringLiteral("SELECT TRIM(CODE) FROM CLIENTS WHERE CODE STARTING WITH :P"));
    // For "C0008" the prefix is "C". Stepping changes only the trailing digits, so the prefix
    // holds for every later candidate. A code made of digits alone has an empty prefix, and every
    // code begins with that.
    q.bind(QStringLiteral("P"), candidate.left(trailingNumberStart(candidate)));
    q.open();
    while (q.next())
        taken.insert(q.value(0).toString());
    // Ends because the set is finite and each step yields a higher number.
    while (taken.contains(candidate))
        candidate = nextCode(candidate);
    // The width is tested after the loop, since stepping can add a digit: "C99999999999" fills the
    // 12 characters, and its successor has 13 and is dropped.
    return candidate.size() <= kCodeWidth ? candidate : QString();
}

std::optional<QString> codeHolder(db::Transaction& tr, const QString& code, const QVariant& ownKey)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // IS DISTINCT FROM treats NULL as a value. With "<>", a NULL key of an unsaved row would make
    // the condition unknown and no holder would be found.
    db::Query q(tr, QStringLiteral("SELECT FIRST 1 DENOMINATION FROM CLIENTS WHERE CODE = :CODE "
                                   "AND ID_CLIENT IS DISTINCT FROM :ID ORDER BY ID_CLIENT"));
    q.bind(QStringLiteral("CODE"), trimmed);
    q.bind(QStringLiteral("ID"), ownKey);
    q.open();
    if (!q.next())
        return std::nullopt;
    // A holder without a name still gives an optional that has a value, so callers must test the
    // optional and not the text.
    return q.value(0).toString();
}

QString duplicateCodeMessage(const QString& code, const QString& holder)
{
    QString message = QString::fromUtf8("Ce code est déjà utilisé par un autre tiers : ") + code.trimmed();
    if (!holder.trimmed().isEmpty())
        message += QStringLiteral(" (") + holder.trimmed() + QLatin1Char(')');
    return message;
}

void checkCodeIsFree(db::Transaction& tr, const QString& code, const QVariant& ownKey)
{
    // Passing the row's own key lets a third party be saved again under its unchanged code.
    if (const std::optional<QString> holder = codeHolder(tr, code, ownKey))
        throw DuplicateCode(duplicateCodeMessage(code, *holder));
}

void appendThirdParty(TDM& dm, int mode)
{
    data::Dataset& c = dm.CLIENTS();
    // Read through the dataset's own transaction, so codes stored there but not yet committed
    // count as taken.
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
    // A mixed third party counts as a customer even when its CLIENT is 0. If several rows share
    // the A.I., the one with the lowest ID_CLIENT is reported.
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
    // Every register number begins with an empty prefix, so without this test a blank entry would
    // match the whole list.
    if (prefix.isEmpty())
        return 0;
    // STARTING WITH rather than LIKE: a "%" or "_" typed in the number is no wildcard.
    return db::selectValue(tr, "SELECT COUNT(RC) FROM FRAUDEURS WHERE RC STARTING WITH :RC", {{"RC", prefix}})
        .toLongLong();
}

void applyAccountToAll(db::Transaction& tr, int mode, const QString& account)
{
    // Writes to the table directly, not through the CLIENTS dataset. The condition looks at CLIENT
    // alone, whatever MIXTE says.
    db::executeSql(tr, "UPDATE CLIENTS SET CPTE = :CPTE WHERE CLIENT = :C",
                   {{"CPTE", account}, {"C", mode == kCustomers ? 1 : 0}});
}

const QStringList& registrationKinds()
{
    // The order matters: appendThirdParty takes the first entry as the default of a new row.
    static const QStringList kinds{"REGISTRE", "AGREMENT", "CARTE FELLAH", "PIECE D'IDENTITE"};
    return kinds;
}

const QStringList& wilayaList()
{
    // Ordered by official wilaya number: ALGER, sixteenth here, is wilaya 16. Insert nothing in
    // the middle.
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
    // Both codes are checked before they become part of a path. With folder "/a", company "01" and
    // code "C0001" the result is "/a/CLI01/cliC0001_QrCode.jpg".
    const QString company = checkedPathName(companyCode, PathNameKind::CompanyCode);
    const QString code = checkedPathName(thirdPartyCode, QStringLiteral("Le code du tiers"));
    return archiveFolder + QStringLiteral("/CLI") + company + QStringLiteral("/cli") + code +
           QStringLiteral("_QrCode.jpg");
}

QString blankPicturePath(const QString& archiveFolder)
{
    return archiveFolder + QStringLiteral("/blanc.jpg");
}

} // namespace vorta::masterdata
