#pragma once
// "Transferer la selection en B.L.": the transfers of a period that reached one depot become one
// delivery note of a customer, priced at the transfers' costs: their lines summed by article, unit
// cost and unit. The note moves no stock (the transfers moved it) and counts in the customer's
// receivable. It is numbered as a delivery note's save numbers it (per kind, or per kind and depot
// by the company's NUM_FACT_MAGAZIN). All or nothing: one savepoint, committed at its end. The
// transfers are left as they were.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"

#include <QDate>
#include <QVariant>
#include <functional>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::stock {

namespace conversion_texts {
inline constexpr auto kEmptyList = "Liste vide";
inline constexpr auto kDone = "Fin opération de transfert des bons d'interventions en facture";
inline constexpr auto kFailed = "Transfert impossible : %1\nRien n'a été enregistré.";
} // namespace conversion_texts

struct ConversionRequest
{
    QDate from, to;       // the list's period
    QVariant destination; // ID_MAGAZIN_2 of the focused transfer
    QString userName;     // UTILISATEUR of the note and its lines
};

class TransferConversion
{
public:
    TransferConversion(TDM& dm, UserInteraction& ui, const Clock& clock);

    // `chooseCustomer` shows the customer list and returns the customer current when it closes
    // (the list has no cancel). Returns the note's ID_ENT_SORT; nothing when the period holds no
    // line for the depot ("Liste vide") or when the note could not be written (said in French).
    std::optional<qint64> toDeliveryNote(const ConversionRequest& request,
                                         const std::function<QVariant()>& chooseCustomer);

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    const Clock& m_clock;
};

} // namespace vorta::stock
