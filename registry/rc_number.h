#pragma once
// Algerian commercial-register numbers ("RC") as people type them: with or without spaces, slashes
// and dashes, letter before or after the serial, zero, one or two two-digit blocks, and the readings
// of a register answer that every screen asking the portal shares. Parsing gives the five parts. A
// number is written in one of four forms, each where its readers expect it:
//   - the normal form (rcNormalForm): what the portal client and the workbook batch show;
//   - the search form (rcSearchForm): what the portal search and its answers use;
//   - the third-party form (rcThirdPartyForm): what third parties and the company file store;
//   - the batch result form (rcBatchResultForm): the workbook batch's RC column.
// They agree on most numbers; a fourteen-character number typed without separators is where they
// part (08A18426603600: normal and batch result forms 08A1842660/36-00, third-party form
// 08A1842660/00-36, because the third-party form reads a packed number with the secondary number
// first). Nothing here touches the network or a database.
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace vorta::registry {

// The faults of the register and tax-id clients that reach the user as their message.
class RegistryError : public std::runtime_error
{
public:
    explicit RegistryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Which register the letter points to: A and D natural persons, B and C legal persons.
enum class RcTarget { PersonnePhysique = 0, PersonneMorale = 1 };

// How two typed blocks are read: Wilaya takes the first typed block as the wilaya block (X) and the
// second as the secondary-establishment number (Y); Secondaire the other way round. Stored in the
// portal settings as RC_BLOC1_WILAYA (1 Wilaya, 0 Secondaire).
enum class PairFirstBlock { Wilaya = 0, Secondaire = 1 };

struct RcParts
{
    QString ww;                       // wilaya of the registration, 2 digits
    QString letter;                   // A, B, C or D, upper case
    QString serial;                   // 7 digits, left-padded with zeros
    QString x = QStringLiteral("00"); // wilaya block of an establishment
    QString y = QStringLiteral("00"); // secondary-establishment number; "00" the main one

    // WW, letter and serial together: 10 characters (08A1842660).
    QString base() const { return ww + letter + serial; }
};

// The parts of a typed number, or empty when it cannot be read (never throws).
std::optional<RcParts> parseRcNumber(const QString& text, PairFirstBlock order);
// base, base-Y or base/X-Y (base/Y-X when the secondary number is typed first).
QString rcNormalForm(const RcParts& parts, PairFirstBlock order);
// base when both blocks are "00", otherwise always with both blocks: 08A1842660-01 searches as
// 08A1842660/00-01.
QString rcSearchForm(const RcParts& parts, PairFirstBlock order);
// The normal form of a typed number, or empty when it cannot be read.
std::optional<QString> tryNormalizeRc(const QString& text, PairFirstBlock order);

// Throws RegistryError for a letter other than A-D (any case).
RcTarget rcTargetOfLetter(const QString& letter);
// "Personnes Physiques", "Personnes Morales", "Inconnu" for any other value.
QString rcTargetLabel(int target);
inline QString rcTargetLabel(RcTarget t)
{
    return rcTargetLabel(int(t));
}

// The third-party form of a number as the portal's answer gives it, read on its packed letters and
// digits (letters upper-cased). With a register letter A, B or D third: 10 characters stay packed;
// 12 give base/(11-12)-00 when a "/" was typed, else base-(11-12), or the base alone for "00"; 14 or
// more give base/(11-12)-(13-14) when a "/" was typed, else base/(13-14)-(11-12). Anything else (a
// letter C included) stays packed; empty packed text gives the trimmed input.
QString rcThirdPartyForm(const QString& rc);
// The batch result form: without white space and upper-cased; WWLNNNNNNNXXYY becomes base/XX-YY,
// anything else stays as it is then.
QString rcBatchResultForm(const QString& text);

// ---- wilayas

// The wilaya of a code 1 to 69 (read as an integer, "08" and "8" alike), or empty: the register
// portal's spelling (ADRAR, ..., EL ARICHA), which differs from the third-party screen's fixed list.
QString wilayaNameFromCode(const QString& code);
inline constexpr int kWilayaCount = 69;
// The two-character wilaya code a register number carries: the two characters after a "/"; else,
// for a packed number of 14 or more characters with a letter A, B or D third, characters 13-14 when
// they name a wilaya, otherwise 11-12; empty otherwise.
QString wilayaCodeFromRc(const QString& rc);

// ---- texts of a register answer

// Trims, upper-cases, folds the French accented letters to their base letter and keeps only 0-9 and
// A-Z: "Société" gives SOCIETE. The form in which statuses, places and activities are compared.
QString foldCnrcText(const QString& text);
// Trims, upper-cases the ASCII letters and keeps only 0-9 and A-Z: accented letters vanish, so
// "Béjaia" gives BJAIA where foldCnrcText gives BEJAIA. Column headings and wilaya aliases are
// compared in this form.
QString normalizeHeader(const QString& text);
// The first text that is not blank, trimmed; empty when all are.
QString firstNonEmpty(const QStringList& texts);
// A register date: day/month/year (also with "-" or "."), or year/month/day when the first part has
// four characters; anything after a space is ignored; empty when the date does not exist.
std::optional<QDate> parseCnrcDate(const QString& text);

// The member when it is an object (resp. array), else an empty one.
QJsonObject jsonChildObject(const QJsonObject& parent, const QString& key);
QJsonArray jsonChildArray(const QJsonObject& parent, const QString& key);
// The member as text (numbers and booleans written out), trimmed; empty when missing or null.
QString jsonMemberText(const QJsonObject& object, const QString& key);
// jsonMemberText, and also empty for "null" (any case) and "-": the portal's placeholders for
// nothing, which the third-party, sales and purchase readers never take as a value.
QString cnrcMemberText(const QJsonObject& object, const QString& key);

// ---- register status

// True when the folded status names a strike-off: "RAD" but not "NONRAD".
bool registerStatusRadiated(const QString& status);
// The sales and purchase control: a status is accepted only when it is not empty, says nothing
// refusing (not conform, not or in-active, ceased, suspended, struck off) and says something positive
// (CONFORM, ACTIF, ACTIV).
bool registerStatusAccepted(const QString& status);
// The third-party lookup's warning: a status is alarming when it says something refusing, or, unless
// it says "not struck off", names a strike-off or says nothing positive. An empty status and a bare
// "NON RADIE" raise no warning here, while the control above refuses both.
bool registerStatusAlarming(const QString& status);

inline constexpr auto kInvalidRcFormat =
    "Format RC invalide. Exemples acceptes: 08A1842660, 08A1842660-01, 08A1842660/36-01, 1842660 A 08 ou "
    "A08 1842660.";

} // namespace vorta::registry
