#pragma once
// What the register lookup on third parties shows beyond plain messages: the check list of the values
// to apply, the progress window of the bulk update with its stop button, the report of that update,
// the viewers' tables, the portal settings screen and the tax-id check window. Screens implement it
// with widgets, tests with scripted answers.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorta::registry {

class RegisterDialogs
{
public:
    virtual ~RegisterDialogs() = default;
    // Every line ticked at first; the ticks as the user left them, or empty for "Annuler".
    virtual std::optional<QList<bool>> checkList(const QString& caption, const QString& text,
                                                 const QStringList& lines) = 0;
    // The bulk update's progress window: shown, moved after each row, asked for a stop between rows.
    virtual void progressStart(const QString& caption, int total) = 0;
    virtual void progressStep(int done, const QString& label) = 0;
    virtual bool progressStopped() = 0;
    virtual void progressEnd() = 0;
    // A long read-only text in a fixed-pitch font with "Fermer".
    virtual void report(const QString& caption, const QString& text) = 0;
    // A read-only table with a heading line and "Fermer".
    virtual void table(const QString& caption, const QString& heading, const QStringList& columns,
                       const QList<QStringList>& rows) = 0;
    // The portal settings screen, shown modally.
    virtual void portalSettings() = 0;
    // The tax-id check window of one NIF.
    virtual void taxNumberCheck(const QString& nif) = 0;
    // The hourglass while the portal is asked.
    virtual void busy(bool on) { (void)on; }
};

} // namespace vorta::registry
