/*
 * Holds the menu's commands by name, runs one once its rights check passes, and supplies screens
 * with dates and datasets. runCommand goes through commandAllowed, which shows the refusal itself,
 * so a caller that gets false has nothing left to tell the user. The date functions all rest on
 * the year read from PARAMETRES, and dateInYear does the clamping for the others.
 */
#include "core/commands/commands.h"

#include "core/commands/rights.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

namespace vorta {

void CommandTable::add(Command command)
{
    const QString name = command.name;
    m_commands[name] = std::move(command);
}

const Command* CommandTable::find(const QString& name) const
{
    // The pointer leads into the map: it survives later additions, but adding the same name again
    // overwrites the command it points to.
    const auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

QStringList CommandTable::names() const
{
    QStringList out;
    for (const auto& [name, c] : m_commands)
        out << name;
    return out;
}

bool commandAllowed(const Command& command, CommandEnv& env)
{
    switch (command.check) {
    case CommandCheck::None:
        return true;
    case CommandCheck::Screen:
        return checkOpenRight(env.dm, env.ui, command.screen, command.refusal);
    case CommandCheck::SuperAdmin:
        if (isSuperAdmin(env.dm, env.login))
            return true;
        env.ui.warn(command.refusal.isEmpty() ? QString::fromUtf8(kNoRightsMessage) : command.refusal);
        return false;
    }
    // Reached only by a value outside the enum, which is refused.
    return false;
}

bool runCommand(const Command& command, CommandEnv& env)
{
    if (!commandAllowed(command, env))
        return false;
    if (command.handler)
        command.handler();
    return true;
}

Period fiscalYearPeriod(TDM& dm)
{
    // PARAMETRES is not opened here: closed or empty, it gives two invalid dates, which dateInYear
    // treats as no bounds.
    data::Dataset& p = dm.PARAMETRES();
    if (!p.isActive() || p.isEmpty())
        return {};
    return {p.field(QStringLiteral("EXER_DU")).asDate(), p.field(QStringLiteral("EXER_AU")).asDate()};
}

Period yearToDate(const Period& year, const QDate& today)
{
    return {year.du, dateInYear(year, today)};
}

QDate dateInYear(const Period& year, const QDate& day)
{
    if (!day.isValid())
        return day;
    if (year.du.isValid() && day < year.du)
        return year.du;
    if (year.au.isValid() && day > year.au)
        return year.au;
    return day;
}

QDate proposedDate(TDM& dm, const QDate& day)
{
    data::Dataset& p = dm.PARAMETRES();
    if (!p.isActive())
        p.open();
    return dateInYear(fiscalYearPeriod(dm), day);
}

void runScreenCommand(TDM& dm, const ScreenCommand& command)
{
    // Declared before the guard, which refers to it and is destroyed first. The guard in turn
    // precedes the opening loop, so a failed open still closes the datasets opened before it.
    std::vector<data::Dataset*> opened;
    struct Cleanup
    {
        TDM& dm;
        const ScreenCommand& command;
        std::vector<data::Dataset*>& opened;
        ~Cleanup()
        {
            try {
                if (command.cleanup)
                    command.cleanup(dm);
                for (data::Dataset* d : opened)
                    d->close();
            } catch (...) {
            }
        }
    } cleanup{dm, command, opened};

    for (const QString& name : command.datasets) {
        data::Dataset& d = dm.ds(name);
        if (d.isActive())
            continue;
        d.open();
        opened.push_back(&d);
    }
    const Period period = fiscalYearPeriod(dm);
    if (command.prepare)
        command.prepare(dm, period);
    if (command.show)
        command.show(period);
}

} // namespace vorta
