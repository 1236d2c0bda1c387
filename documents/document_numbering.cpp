/*
 * Turns a family's numbering rules into the number text of a new document. The company switch and
 * the kind pick one of two series. The series is locked before its procedure is asked, so the
 * answer holds until the caller's transaction ends, and the value drawn is then padded to the
 * family's width.
 */
#include "documents/document_numbering.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_kind.h"

namespace vorta::documents {

namespace {

int inputValue(NumberInput input, int kind, int depot)
{
    return input == NumberInput::Kind ? kind : depot;
}

} // namespace

qint64 drawNumber(db::Transaction& tr, const NumberSeries& series, int kind, int depot,
                  const procedures::SeriesLockPolicy& policy)
{
    Q_ASSERT(series.exists() && db::isSafeIdentifier(series.procedure));
    // A key the series leaves out stays 0, and no more than two keys are passed to the lock.
    int keys[2] = {0, 0};
    for (size_t i = 0; i < series.lockKeys.size() && i < 2; ++i)
        keys[i] = inputValue(series.lockKeys[i], kind, depot);
    procedures::lockSeries(tr, series.lock, keys[0], keys[1], policy);

    // Inputs Kind and Depot with kind 2 and depot 7 end the statement with "(:P0, :P1)", P0 = 2
    // and P1 = 7. Without inputs the parentheses are left out.
    QStringList markers;
    QVariantMap params;
    for (size_t i = 0; i < series.inputs.size(); ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        markers << QLatin1Char(':') + name;
        params.insert(name, inputValue(series.inputs[i], kind, depot));
    }
    QString sql = QStringLiteral("SELECT NUM FROM ") + series.procedure;
    if (!markers.isEmpty())
        sql += QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QVariant v = db::selectValue(tr, sql, params);
    return v.isNull() || !v.isValid() ? 1 : v.toLongLong();
}

QString numberText(const Numbering& numbering, qint64 number)
{
    return numbering.width > 0 ? procedures::padNumber(number, numbering.width) : QString::number(number);
}

QString drawDocumentNumber(TDM& dm, const DocumentSchema& schema, int kind, const QVariant& depot,
                           const std::function<void()>& drawnInDepot)
{
    const Numbering& n = schema.numbering;
    db::Transaction& tr = dm.TR_VORTA;
    const DocumentKind* k = schema.kinds ? schema.kinds->find(kind) : nullptr;
    // A kind not found in the table follows the switch like one numbered per depot.
    const bool followsSwitch = !n.perDepotSwitch.isEmpty() && (!k || k->numberedPerDepot);
    const qint64 perDepot = followsSwitch ? companySwitch(dm, n.perDepotSwitch) : 0;
    if (perDepot == 0)
        return numberText(n, drawNumber(tr, n.perKind, kind));
    if (perDepot != 1)
        return n.unnumbered;
    // Refused before the draw, so that no series lock is taken for it.
    if (depot.isNull())
        throw data::ValidationError(QStringLiteral("Dépôt obligatoire"));
    const QString number = numberText(n, drawNumber(tr, n.perKindAndDepot, kind, depot.toInt()));
    if (drawnInDepot)
        drawnInDepot();
    return number;
}

} // namespace vorta::documents
