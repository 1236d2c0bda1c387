#pragma once
// What the logic of an entry screen answers when it checks the document (the user leaves a header
// box, enters the lines, leaves a line's quantity, asks for "Valider"): whether the user may go on,
// and where the focus goes. The logic names the place by the field it means; each screen binds once
// which of its boxes stands for which field (widgets::EntryForm::bindField), so that no screen maps a
// family's answers to its boxes by hand.
//
// The logic says its own refusals (through its UserInteraction) before it returns them; `message`
// carries what it said where that is one text, for the callers and tests that read it.
#include "core/common/user_interaction.h"

#include <QString>

#include <utility>

namespace vorta::documents {

// The places of an entry screen a check sends the user to.
enum class EntryField {
    None, // the focus stays where the user put it
    Number,
    Date,
    Customer,     // the customer by name
    CustomerCode, // the customer by code
    Supplier,
    Party, // a settlement's third party (customer or supplier)
    InvoiceNumber,
    InvoiceDate,
    Depot,
    SourceDepot,
    DestinationDepot,
    Kind, // the kind of an other entry or exit
    PaymentMode,
    Account,
    CreditAccount, // a fund transfer's two accounts
    DebitAccount,
    Label,
    Amount,
    Lines,
    Quantity, // the quantity of the line being edited
    Product,  // a production sheet's product, its norm and its pallets
    Norm,
    Pallets,
    Truck,   // a weighed load's truck
    Weights, // a weighed load's tare and gross weight
};

struct CheckResult
{
    bool ok = true;
    // A refusal's place; for an accepted check, where it moves the user on to (None: nowhere).
    EntryField focus = EntryField::None;
    QString message;

    static CheckResult accepted(EntryField next = EntryField::None) { return {true, next, {}}; }
    static CheckResult refused(EntryField back, QString said = {}) { return {false, back, std::move(said)}; }
};

// How a family's screens say their messages: in a warning box or an information box.
enum class Saying {
    Warn,
    Inform,
};

// A header field a step needs (the lines entered, most often), what is said when it is empty and the
// box the user is sent back to.
struct RequiredField
{
    const char* column;
    const char* message; // UTF-8
    EntryField back;
};

// A refusal said: `text` (UTF-8) warned, the focus sent back to `back`.
inline CheckResult refuseSaying(UserInteraction& ui, EntryField back, const char* text)
{
    const QString said = QString::fromUtf8(text);
    ui.warn(said);
    return CheckResult::refused(back, said);
}

} // namespace vorta::documents
