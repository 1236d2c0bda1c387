#pragma once
// The command table of the main menu: every subsystem registers its commands here (label, the screen
// number its rights check uses, handler), and the menu runs them through one dispatcher that checks
// the right first. A menu item whose command nobody registered is shown disabled.
#include "core/commands/login_state.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vorta {

class TDM;
class UserInteraction;

enum class CommandCheck {
    None,       // opens without a check (reports, statistics, most tools)
    Screen,     // the user's ROLES row for `screen` must have OUVRIR
    SuperAdmin, // the user must be a super-administrator
};

struct Command
{
    QString name;  // the menu's command ("Produits1Click")
    QString label; // caption of its item
    CommandCheck check = CommandCheck::None;
    int screen = 0;
    // Shown when the check fails; empty: "Vous n'avez pas les autorisatins nécessaires".
    QString refusal;
    std::function<void()> handler;
};

// What a command needs to check rights and reach the datasets.
struct CommandEnv
{
    TDM& dm;
    const LoginState& login;
    UserInteraction& ui;
};

class CommandTable
{
public:
    // Registers (or replaces) a command.
    void add(Command command);
    const Command* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    QStringList names() const;

private:
    std::map<QString, Command> m_commands;
};

// True when the command may run: its rights check passes. A refusal shows its text and changes nothing.
bool commandAllowed(const Command& command, CommandEnv& env);

// Runs a command after its rights check; false when refused. Exceptions of the handler go to the caller
// (the menu's one catch site shows them).
bool runCommand(const Command& command, CommandEnv& env);

// The open fiscal year's first and last day (PARAMETRES.EXER_DU, EXER_AU): the period screens start with.
struct Period
{
    QDate du;
    QDate au;
};
Period fiscalYearPeriod(TDM& dm);

// The period from the year's first day to `today`, the one "up to today" screens start with. In a year
// that has not begun (the next year's file opened after a year-end closing) today lies before the
// year: nothing of the year is past yet, so the period is its first day alone rather than one that
// ends before it starts. An invalid first day leaves today as it is.
Period yearToDate(const Period& year, const QDate& today);

// The date a screen proposes in the open year: `day` when it lies in `year`, else the year's nearest
// day (its first day for a year not yet begun, its last day for a year gone by), so that no screen
// starts on a date its own fiscal-year check then refuses. A bound left empty does not bound; an
// invalid `day` is returned as it is.
QDate dateInYear(const Period& year, const QDate& day);
// dateInYear over the open company's fiscal year (fiscalYearPeriod): what every screen that proposes
// a date proposes, today when today lies in the year.
QDate proposedDate(TDM& dm, const QDate& day);

// The pattern every screen command follows once its right is granted.
struct ScreenCommand
{
    // Reference datasets the screen's lookups need: opened when closed, closed afterwards (only the
    // ones this command opened).
    QStringList datasets;
    // Prepares the main dataset: lines replaced, parameters set (kind, period, side), opened.
    std::function<void(TDM&, const Period&)> prepare;
    // Creates the screen with its mode and the period preset, shows it modally and frees it.
    std::function<void(const Period&)> show;
    // Closes the main dataset and puts back the lines and tags it changed. Runs also when showing failed.
    std::function<void(TDM&)> cleanup;
};

void runScreenCommand(TDM& dm, const ScreenCommand& command);

} // namespace vorta
