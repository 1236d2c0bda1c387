#pragma once
// Stamp duty of documents paid in cash: either the installation's scale in the company-file list
// database (table BAREME_TIMBRE, procedure CALCUL_TIMBRE) or the rate and bounds of the fiscal
// year's settings row.
#include "core/money/money.h"

#include <QVariant>
#include <functional>
#include <optional>

namespace vorta {
class TDM;
class UserInteraction;
} // namespace vorta

namespace vorta::rules {

// The settings row's stamp-duty columns (NULL counts as 0).
struct StampSettings
{
    Money ratePercent;         // TAUX_TIMBRE
    Money minimum;             // VAL_MIN_TIMBRE
    Money maximum;             // VAL_MAX_TIMBRE
    bool dropFraction = false; // ARRONDI_TIMBRE = 1
};

// amount x rate / 100 (four decimals, ties to even; no rounding to cents), raised to the minimum,
// then capped at the maximum (so the maximum wins when the minimum exceeds it: a maximum of 0 gives
// 0), then without its fraction when asked. A negative amount (credit note) gets the minimum.
Money stampDutyFromSettings(Money amount, const StampSettings& settings);

// The stamp-duty rule of a document paid by a payment mode: `scale(base)` when the mode bears the duty
// and the document's total including tax `ttc` is not 0; 0 otherwise, and without a scale. Every road
// that gives a document its duty comes here, through StampDuty::ofMode; the pure arithmetic of a
// family (its header totals) takes it from here too.
Money modeStampDuty(bool modeBears, Money ttc, Money base, const std::function<Money(Money)>& scale);

// What a payment mode gives a document: whether it bears stamp duty and the duty itself.
struct ModeStamp
{
    bool bears = false; // REGLEMENTS.TIMBRE = 1
    Money duty;
};

// Said once per data module, the first time a document bears the duty while the settings row has no
// rate (a new company's), rather than charging nothing without a word.
inline constexpr auto kStampRateMissing =
    "Aucun taux de timbre n'est fixé : ce document réglé en espèces ne porte donc pas de droit de timbre.\n"
    "Fixez le « Taux timbre » (et ses minimum et maximum) dans « Paramètres », groupe « Timbre ».";

// F_calcul_timbre of the data module.
class StampDuty
{
public:
    // `ui`, when given, hears kStampRateMissing (once for the data module).
    explicit StampDuty(TDM& dm, UserInteraction* ui = nullptr) : m_dm(dm), m_ui(ui) {}

    // The duty of an amount including tax. When the list database holds the table BAREME_TIMBRE,
    // the answer of its procedure CALCUL_TIMBRE(ID_BAREME = the open company's BAREME_TIMBRE,
    // TTC = amount), 0 when that call fails in any way; otherwise stampDutyFromSettings over the
    // open settings row (PARAMETRES, opened when needed), kStampRateMissing said when it has no rate and
    // the duty comes to 0. A failure to look for the table (list database not connected) is thrown to
    // the caller.
    Money F_calcul_timbre(Money amount) const;

    // What `mode` (an ID_REGLEMENT) gives a document of total `ttc`: whether the mode bears the duty
    // (REGLEMENTS.TIMBRE = 1, read in TR_VORTA; false for no mode or an unknown one) and the duty,
    // modeStampDuty over F_calcul_timbre. `base`: the amount the duty is worked on when it is not `ttc`
    // (a purchase's goods and VAT, TOTAL_HT + TOTAL_TVA).
    ModeStamp ofMode(const QVariant& mode, Money ttc, std::optional<Money> base = std::nullopt) const;
    // The duty alone: ofMode(mode, ttc).duty, the mode left unread when `ttc` is 0.
    Money ofPaymentMode(const QVariant& mode, Money ttc) const;

    // The stamp-duty columns of the current settings row.
    StampSettings settings() const;

private:
    TDM& m_dm;
    UserInteraction* m_ui;
};

} // namespace vorta::rules
