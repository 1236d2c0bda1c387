/*
 * Works out the stamp duty of a document from its payment mode and total. Both public entry points
 * that take a mode meet in ofMode, which reads the mode's flag and hands modeStampDuty a callback
 * to F_calcul_timbre. That function chooses between the list database's procedure and the settings
 * row, whose figures stampDutyFromSettings turns into an amount.
 */
#include "core/rules/stamp_duty.h"

#include "core/rules/payment_mode.h"

#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

namespace vorta::rules {

// The product of two unit counts carries the scale twice, so dividing by kScale x 100 removes one
// scale and the percent in a single rounding. 1234.565 at 1 % comes to 123456.5 units, and the tie
// goes to 123456, that is 12.3456.
Money stampDutyFromSettings(Money amount, const StampSettings& s)
{
    // The duty is a product of amounts: four decimals, ties to even, computed once.
    Money duty = Money::fromUnits(
        divRoundHalfEven(Int128(amount.units()) * s.ratePercent.units(), Int128(Money::kScale) * 100));
    if (duty < s.minimum)
        duty = s.minimum;
    if (duty > s.maximum)
        duty = s.maximum;
    // The fraction goes after the bounds are applied, so a minimum of 5.50 gives 5.
    if (s.dropFraction)
        duty = duty.truncated();
    return duty;
}

StampSettings StampDuty::settings() const
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (!p.isActive())
        p.open();
    StampSettings s;
    // Without a settings row the defaults stand, and their zero maximum brings the duty to 0.
    if (p.isEmpty())
        return s;
    s.ratePercent = p.field("TAUX_TIMBRE").asMoney();
    s.minimum = p.field("VAL_MIN_TIMBRE").asMoney();
    s.maximum = p.field("VAL_MAX_TIMBRE").asMoney();
    s.dropFraction = p.field("ARRONDI_TIMBRE").asInt() == 1;
    return s;
}

namespace {

Money toMoney(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>();
    // Floating values are caught before the integer fallback, which would lose their fraction.
    if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float)
        return Money::fromDouble(v.toDouble());
    return Money::fromInt(v.toLongLong());
}

} // namespace

Money modeStampDuty(bool modeBears, Money ttc, Money base, const std::function<Money(Money)>& scale)
{
    return modeBears && !ttc.isZero() && scale ? scale(base) : Money();
}

ModeStamp StampDuty::ofMode(const QVariant& mode, Money ttc, std::optional<Money> base) const
{
    ModeStamp s;
    s.bears = paymentModeBearsStamp(m_dm.TR_VORTA, mode);
    // The zero test looks at ttc even when a base is given, so a zero total bears no duty whatever
    // the base.
    s.duty = modeStampDuty(s.bears, ttc, base.value_or(ttc),
                           [this](Money amount) { return F_calcul_timbre(amount); });
    return s;
}

Money StampDuty::ofPaymentMode(const QVariant& mode, Money ttc) const
{
    if (ttc.isZero())
        return Money();
    return ofMode(mode, ttc).duty;
}

Money StampDuty::F_calcul_timbre(Money amount) const
{
    // The VIEW_SOURCE condition leaves out a view of the same name.
    const qint64 scales =
        db::selectValue(m_dm.T_GEST_DOS, QStringLiteral("select count(*) from RDB$RELATIONS "
                                                        "where RDB$RELATION_NAME = 'BAREME_TIMBRE' "
                                                        "and RDB$VIEW_SOURCE is null"))
            .toLongLong();
    if (scales == 0) {
        const StampSettings s = settings();
        const Money duty = stampDutyFromSettings(amount, s);
        // Kept on the data module, so that the user hears it once, not at every line typed.
        static const char* const kTold = "vortaStampRateMissingTold";
        if (m_ui && duty.isZero() && s.ratePercent.isZero() && !m_dm.property(kTold).toBool()) {
            // Set before the message is shown, so a calculation started again from inside inform
            // stays silent.
            m_dm.setProperty(kTold, true);
            m_ui->inform(QString::fromUtf8(kStampRateMissing));
        }
        return duty;
    }

    // Stays null when no company row is current; the procedure is still called with it.
    QVariant scaleId;
    data::Dataset& company = m_dm.DOSSIERS();
    if (company.isActive() && company.recNo() >= 0)
        scaleId = company.field("BAREME_TIMBRE").value();
    try {
        db::Query q(m_dm.T_GEST_DOS, QStringLiteral("EXECUTE PROCEDURE CALCUL_TIMBRE(:ID_BAREME, :TTC)"));
        q.bind(QStringLiteral("ID_BAREME"), scaleId);
        q.bind(QStringLiteral("TTC"), QVariant::fromValue(amount));
        q.execute();
        return toMoney(q.fieldValue(QStringLiteral("TIMBRE")));
    } catch (const std::exception&) {
        // The scale belongs to the installation: a missing or failing procedure gives no duty.
        return Money();
    }
}

} // namespace vorta::rules
