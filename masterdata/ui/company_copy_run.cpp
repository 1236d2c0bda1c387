/*
 * Runs a copy in three steps: choose the other company, copy under a progress window, report in
 * the status bar. Failures inside the first two are caught by the screen's guarded(), and every
 * outcome without copied rows returns false.
 */
#include "masterdata/ui/company_copy_run.h"

#include "core/dm/tdm.h"
#include "ui_common/screen.h"

#include <QApplication>
#include <QProgressDialog>

namespace vorta::masterdata::ui {

bool runCompanyCopy(widgets::Screen& screen, db::Transaction& target, const OtherCompanyChooser& choose,
                    CopyKind kind, int mode)
{
    if (!choose)
        return false;
    std::optional<OtherCompany> other;
    // An empty `other` means no company was chosen, which ends the run without a message. The 2 or
    // 3 given to the chooser is separate from the `mode` parameter, which goes to the copy
    // unchanged.
    if (!screen.guarded([&] { other = choose(kind == CopyKind::ThirdParties ? 2 : 3); }) || !other)
        return false;
    const bool parties = kind == CopyKind::ThirdParties;
    CopyResult result;
    const bool ok = screen.guarded([&] {
        // Minimum and maximum both 0 show a busy bar until the first callback brings a total.
        QProgressDialog progress(parties
                                     ? QStringLiteral("Copie des tiers du dossier %1...").arg(other->code)
                                     : QStringLiteral("Copie des articles du dossier %1...").arg(other->code),
                                 QStringLiteral("Arrêter"), 0, 0, &screen);
        progress.setWindowTitle(QStringLiteral("Importer depuis un autre dossier"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        result = copyFromOtherCompany(target, *other, kind, mode, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            // Lets a click on "Arrêter" be handled during the copy; the false returned next asks
            // the copy to stop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    });
    if (!ok)
        return false;
    if (result.cancelled) {
        screen.interaction().status(QStringLiteral("Copie arrêtée : rien n'a été copié."));
        return false;
    }
    QString text =
        parties
            ? QStringLiteral("%1 tiers copiés depuis le dossier %2").arg(result.copied).arg(other->code)
            : QStringLiteral("%1 articles copiés depuis le dossier %2").arg(result.copied).arg(other->code);
    // With 12 copied, 3 present and no reference created, the text ends in ", 3 déjà présents" and
    // the result is true; with 0 copied the text still shows but the result is false.
    if (result.present)
        text += QStringLiteral(", %1 déjà présents").arg(result.present);
    if (result.referencesCreated)
        text += QStringLiteral(", %1 familles, unités ou codes créés").arg(result.referencesCreated);
    screen.interaction().status(text);
    return result.copied > 0;
}

} // namespace vorta::masterdata::ui
