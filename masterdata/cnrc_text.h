#pragma once
// The readings of the register portal's answer that the third party and company-file screens share
// beyond the register-number module: the split of a "commune/wilaya" text, address lines, the
// activity text, the warning of a bad register status and amounts. Pure functions.
#include "registry/rc_number.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vorta::masterdata {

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
// The labels of `normalized.activities` (else their codes) joined with " / ", a label already
// contained in the text so far being skipped.
QString cnrcActivityText(const QJsonObject& root);
// "ALERTE CNRC: ..." when the register status is bad, else empty.
QString cnrcStatusAlert(const QJsonObject& root);
// An amount as the portal writes it (spaces, "," or "." decimals); empty when it does not read.
std::optional<double> readCnrcAmount(const QString& text);

} // namespace vorta::masterdata
