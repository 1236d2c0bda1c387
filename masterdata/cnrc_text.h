#pragma once
// The readings of the register portal's answer that the third party and company-file screens share:
// JSON texts, dates, folded texts, the wilaya table and the wilaya of a register number, the split of
// a "commune/wilaya" text, address lines, the stored form of a register number, the activity text and
// the warning of a bad register status. Pure functions.
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vorta::masterdata {

QJsonObject cnrcChildObject(const QJsonObject& o, const QString& key);
// The member's text, trimmed; empty when missing, null, "null" (any case) or "-".
QString cnrcText(const QJsonObject& o, const QString& key);
QString firstNonEmpty(const QStringList& texts);
// Day/month/year (also with "-" or "."), or year/month/day; the time after a space is ignored.
std::optional<QDate> parseCnrcDate(const QString& text);
// Upper case without accents, only 0-9 and A-Z kept: the form texts are compared in.
QString foldCnrcText(const QString& text);
// The wilaya of a two-digit code (1 to 69), or empty.
QString wilayaNameFromCode(const QString& code);
// The two-character wilaya code a register number carries, or empty.
QString wilayaCodeFromRc(const QString& rc);
// Without leading and trailing spaces, ",", "-", "/", ":" and ";".
QString trimSeparators(const QString& text);
// Commune and wilaya of a place text: around the first "/" (else "-"); without either, the wilaya is
// the longest entry of `wilayas` the text ends with (folded comparison).
std::pair<QString, QString> splitCommuneWilaya(const QString& text, const QStringList& wilayas);
// The company-file form of the split: around the first "/" (else "-"); else the whole text is the
// commune.
std::pair<QString, QString> splitCompanyPlace(const QString& text);
// The first piece of at most `limit` characters, cut at a word when one ends past half the limit,
// and the rest; both trimmed.
std::pair<QString, QString> cutAtWord(const QString& text, int limit);
// Three lines of at most 128 characters.
QStringList splitAddressLines(const QString& address);
// The register number in the form third parties store it (08A1842660, 08A1842660-01,
// 08A1842660/36-00).
QString normalizeRcForClient(const QString& rc);
// The labels of `normalized.activities` (else their codes) joined with " / ", a label already
// contained in the text so far being skipped.
QString cnrcActivityText(const QJsonObject& root);
// "ALERTE CNRC: ..." when the register status is bad, else empty.
QString cnrcStatusAlert(const QJsonObject& root);
// An amount as the portal writes it (spaces, "," or "." decimals); empty when it does not read.
std::optional<double> readCnrcAmount(const QString& text);

} // namespace vorta::masterdata
