#pragma once
// What the register workbook batch reads out of one search answer (the result JSON): the found flag
// and the seven values of its result columns, each the first non-blank of a list of places in the
// JSON, so that a legal person, a natural person and a secondary establishment all fill them.
#include "registry/rc_number.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vorta::registry {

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

} // namespace vorta::registry
