#pragma once
// The JSON of a register search, the one form the screens read: "search_result" (the first result
// row as flat pairs), "detail" (the detail's sections as objects and arrays) and "normalized" (a fixed
// English-keyed record built from both). Portal labels become keys through one naming and a table
// of aliases, so that the portal's spellings of one label give one key.
#include "registry/portal_client.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vorta::registry {

// Lower-case ASCII, quotes dropped, French accented letters and "°" folded, every other run of
// characters as "_": "Numéro d'inscription" gives numero_dinscription.
QString normalizeCnrcFieldName(const QString& label);
// The normalised name through the alias table (numero_dinscription gives numero_inscription).
QString canonicalCnrcFieldName(const QString& label);
QString canonicalCnrcSectionName(const QString& title);
// Text as JSON: no-break spaces as spaces, trimmed; empty and "-" give null.
QJsonValue jsonTextValue(const QString& text);
// Adds under `name` (or "field"), or under name_2, name_3... when taken.
void addUniquePair(QJsonObject& object, const QString& name, const QJsonValue& value);

QJsonObject searchSummaryToJson(const QString& searchSummary);
QJsonObject detailSummaryToJson(const QString& detailSummary);
// The "normalized" record of a result.
QJsonObject searchResultToNormalizedJsonObject(const PortalSearchResult& result);
QJsonObject searchResultToJsonObject(const PortalSearchResult& result);
// The root object as compact JSON text (characters beyond ASCII written as they are).
QString searchResultToJson(const PortalSearchResult& result);

} // namespace vorta::registry
