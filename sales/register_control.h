#pragma once
// The commercial-register control of a sale's customer: before a customer is invoiced, the register
// portal must show the customer's entry as active and conform, and the customer's record must have
// taken the register's latest modification into account. A failed control asks whether to go on.
#include "core/common/user_interaction.h"

#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

namespace vorta {
class TDM;
}

namespace vorta::sales {

// What a register search answers.
struct RegisterSearchResult
{
    bool success = false;
    QString noResultMessage; // shown under the failure when not empty
    QString jsonText;        // the answer: members "normalized", "search_result" and "detail"
};

// The register portal as the control uses it (the portal client and its settings).
class RegisterPortal
{
public:
    virtual ~RegisterPortal() = default;
    // True when the portal account could be loaded from the company-file list database; without
    // it (no user or password kept, list database not connected) the control passes silently.
    virtual bool settingsLoaded() = 0;
    // Searches a register number; throws std::exception for network and portal failures.
    virtual RegisterSearchResult searchByRc(const QString& registerNumber) = 0;
};

// An installation without portal settings: the control always passes.
class NoRegisterPortal : public RegisterPortal
{
public:
    bool settingsLoaded() override { return false; }
    RegisterSearchResult searchByRc(const QString&) override
    {
        throw std::runtime_error("register portal not configured");
    }
};

// ---- the control

class CustomerRegisterControl
{
public:
    CustomerRegisterControl(TDM& dm, UserInteraction& ui, RegisterPortal& portal);

    struct Verdict
    {
        bool passed = true;
        QString message; // lines joined with CR LF
    };
    // CheckSaleClientCnrc: the control of customer `customerId` (-1: none chosen), asking nothing.
    Verdict check(qint64 customerId);
    // ConfirmSaleClientCnrc: the control; on failure asks its message + "Continuer quand meme ?"
    // and passes on Yes.
    bool confirm(qint64 customerId);
    // ControlSaleClientCnrc: passes at once for the customer last passed or accepted (ids above 0),
    // otherwise confirms and remembers the customer when it passes.
    bool control(qint64 customerId);

private:
    struct ModificationDate
    {
        bool columnExists = false;
        std::optional<QDate> stored;
    };
    ModificationDate readModificationDate(qint64 customerId);

    TDM& m_dm;
    UserInteraction& m_ui;
    RegisterPortal& m_portal;
    qint64 m_lastAccepted = -1;
};

} // namespace vorta::sales
