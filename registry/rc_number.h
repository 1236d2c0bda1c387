#pragma once
// Algerian commercial-register numbers ("RC") as people type them: with or without spaces, slashes
// and dashes, letter before or after the serial, zero, one or two two-digit blocks. Parsing gives the
// five parts; the normal form is what the program stores and shows, the search form what the portal
// search and its answers use. Nothing here touches the network or a database.
#include <QString>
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
    QString ww;     // wilaya of the registration, 2 digits
    QString letter; // A, B, C or D, upper case
    QString serial; // 7 digits, left-padded with zeros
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
inline QString rcTargetLabel(RcTarget t) { return rcTargetLabel(int(t)); }

inline constexpr auto kInvalidRcFormat =
    "Format RC invalide. Exemples acceptes: 08A1842660, 08A1842660-01, 08A1842660/36-01, 1842660 A 08 ou "
    "A08 1842660.";

} // namespace vorta::registry
