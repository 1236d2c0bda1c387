#pragma once
// What the register workbook batch reads out of one search answer (the result JSON): the found flag
// and the seven values of its result columns, each the first non-blank of a list of places in the
// JSON, so that a legal person, a natural person and a secondary establishment all fill them.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vorta::registry {

// The member as text, trimmed; empty when the object lacks it or it is null.
QString jsonMemberText(const QJsonObject& object, const QString& name);
// The first text that is not blank, trimmed; empty when all are.
QString firstNonBlank(const QStringList& texts);

struct CnrcResultValues
{
    QString found = QStringLiteral("NON"); // "OUI" or "NON"
    QString type;
    QString name;
    QString address;
    QString email;
    QString state;
    QString nif;
    QString rc;
    // The batch log's line for an answer without a finding; empty when found.
    QString logLine;
};

CnrcResultValues readCnrcResult(const QJsonObject& answer);
// "OUI" or "NON" when both sides carry at least 15 digits (the first 15 compared), empty otherwise.
QString compareNif15(const QString& a, const QString& b);
// A register number as base/X-Y when its digits allow it, upper case without spaces otherwise.
QString canonicalRcText(const QString& text);

} // namespace vorta::registry
