#include "documents/closed_year.h"

#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"

namespace vorta::documents {

using namespace closed_year_texts;

std::optional<int> closedIntoYear(TDM& dm)
{
    const QVariant company = currentValue(dm.DOSSIERS(), QStringLiteral("ID_DOS"));
    if (company.isNull() || !dm.GEST_DOS.isConnected() || !dm.VORTA.isConnected())
        return std::nullopt;
    const QVariant year = db::selectValue(
        dm.TR_VORTA, QStringLiteral("SELECT FIRST 1 EXERCICE FROM PARAMETRES ORDER BY ID_PARAM"));
    if (year.isNull())
        return std::nullopt;
    const int next = year.toInt() + 1;
    // In a transaction of its own: what the session has pending in the list stays its own, and a year
    // another workstation's closing added is seen at once.
    db::Transaction list(dm.GEST_DOS);
    const bool listed =
        db::selectValue(
            list, QStringLiteral("SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :D AND EXERCICE = :E"),
            {{QStringLiteral("D"), company}, {QStringLiteral("E"), next}})
            .toInt() > 0;
    list.commit();
    return listed ? std::optional<int>(next) : std::nullopt;
}

void tellSavedInClosedYear(TDM& dm, UserInteraction& ui)
{
    std::optional<int> next;
    try {
        next = closedIntoYear(dm);
    } catch (const std::exception&) {
        // The document is saved; a year list that cannot be read leaves nothing to say.
        return;
    }
    if (!next)
        return;
    const QString said = QString::fromUtf8(kSavedInClosedYear).arg(*next - 1).arg(*next);
    if (!dm.closeYearAgain) {
        ui.warn(said + QLatin1Char('\n') + QString::fromUtf8(kCloseAgainLater).arg(*next - 1));
        return;
    }
    if (!ui.confirm(said + QLatin1Char('\n') + QString::fromUtf8(kCloseAgain).arg(*next - 1)))
        return;
    // The document is saved whatever becomes of the closing.
    try {
        dm.closeYearAgain();
    } catch (const std::exception& e) {
        ui.warn(failureMessage(e));
    }
}

} // namespace vorta::documents
