/*
 * Fills in the proforma's own steps of the generic DocumentList: the lookups to open, the first
 * values of a new header, and the datasets that follow the chosen document. The base class drives
 * the sequence; the overrides here keep PIED_PROFORMA on the same ID_PROF as the entry screen, and
 * close it when that screen ends.
 */
#include "sales/proformas/proforma_list.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_life.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/proformas/rules/proforma_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;
using documents::reopenWith;

ProformaList::ProformaList(TDM& dm, UserInteraction& ui, const Clock& clock, QString programDir)
    : DocumentList(dm, ui, clock, proformaSchema(), 0, {}), m_programDir(std::move(programDir))
{
}

void ProformaList::openForEntry(bool)
{
    for (const char* name : {"DESTINATION", "CAMIONS", "CHAUFFEURS", "ARTICLES", "UNITES", "REGLEMENTS"})
        documents::opened(m_dm.ds(QLatin1String(name)));
}

// An empty m_programDir falls back to the executable's folder. A file that is missing or cannot be
// read gives an empty text, and prepareNewDocument then leaves OBS alone.
QString ProformaList::salesConditions() const
{
    const QString dir = m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
    QFile f(QDir(dir).filePath(QString::fromLatin1(proforma_texts::kConditionsFile)));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

void ProformaList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("DATE_FACT")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    const QString conditions = salesConditions();
    if (!conditions.isEmpty())
        h.field(QStringLiteral("OBS")).setValue(conditions);
    h.field(QStringLiteral("ID_MAG"))
        .setValue(currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT")));
    h.field(QStringLiteral("LOCKED")).setValue(0);
}

// Footer and lines are both moved to the header just added; otherwise they would still hold the
// previously shown proforma's rows.
void ProformaList::documentStarted(Dataset&)
{
    reopenWith(rules::PIED_PROFORMA(m_dm), QStringLiteral("ID_PROF"), addedDocument());
    reopenWith(lines(), QStringLiteral("ID_PROF"), addedDocument());
}

void ProformaList::prepareChange(Dataset&, const QVariant& id)
{
    reopenWith(rules::PIED_PROFORMA(m_dm), QStringLiteral("ID_PROF"), id);
}

void ProformaList::closeAfterEntry(bool added)
{
    // The footer closes after an addition and after a change alike, which also covers a cancelled
    // entry, since ProformaEntry closes it only on a successful save.
    rules::PIED_PROFORMA(m_dm).close();
    if (added)
        removeUnsavedNewDocument();
}

void ProformaList::close()
{
    clearGridFilter();
    documents().setSlot(QString::fromLatin1(select_slots::kPeriod), QString::fromLatin1(kEveryDatedProforma));
}

} // namespace vorta::sales
