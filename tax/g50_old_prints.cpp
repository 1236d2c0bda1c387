/*
 * Prepares the data behind the printed older return and its recap, and hands them to the report
 * runner as named sources and text parameters. The sources live in memory and belong to the
 * printing object, while the runner gets plain pointers to them, so the object must stay alive as
 * long as a report may read them. Each prepare method fills its sources, binds them, sets the
 * parameters and returns the layout name for the caller to run.
 */
#include "tax/g50_old_prints.h"

#include "core/money/format.h"

namespace vorta::tax {

namespace {

QString wholeDinars(qint64 n)
{
    return formatNumber(Money::fromInt(n), QStringLiteral("#,0"));
}

// Returns the first entry whose trimmed code matches, or null. The argument is compared as given,
// so it must come without surrounding spaces. The pointer leads into f.vat and holds only while
// that vector is unchanged.
const procedures::VatCodeTurnover* vatOf(const G50OldFigures& f, const QString& code)
{
    for (const procedures::VatCodeTurnover& v : f.vat)
        if (v.code.trimmed() == code)
            return &v;
    return nullptr;
}

} // namespace

QVariantMap g50OldPrintParameters(const G50OldFigures& figures, const QStringList& vatCodes,
                                  const G50Period& period, const QString& caption, const QString& bp,
                                  bool stampOnly)
{
    QVariantMap p;
    // Both keys are created blank and one is filled below, so the layout finds the two of them
    // whether the period is monthly or not.
    p[QStringLiteral("TR")] = QString();
    p[QStringLiteral("MOIS")] = QString();
    if (!stampOnly) {
        for (const QString& code : vatCodes) {
            // Parameter names are the code plus a suffix: code "19" gives 19_CAT, 19_EXO, 19_IMP
            // and 19_MNT. A code without figures in the period prints blank, not 0.
            const procedures::VatCodeTurnover* v = vatOf(figures, code);
            p[code + QStringLiteral("_CAT")] = v ? wholeDinars(v->turnover) : QString();
            p[code + QStringLiteral("_EXO")] = v ? wholeDinars(v->exempt) : QString();
            p[code + QStringLiteral("_IMP")] = v ? wholeDinars(v->taxable) : QString();
            p[code + QStringLiteral("_MNT")] = v ? wholeDinars(v->vat) : QString();
        }
    }
    if (period.monthly())
        p[QStringLiteral("MOIS")] = period.text();
    else
        p[QStringLiteral("TR")] = period.text();
    p[QStringLiteral("periode")] = caption;
    p[QStringLiteral("BP")] = bp;
    return p;
}

G50OldPrints::G50OldPrints(report::ReportRunner& runner, G50Identity identity)
    : m_runner(runner), m_id(std::move(identity))
{
}

// Takes back all the names the prepare methods can bind, because the sources are destroyed with
// this object right after this body and the runner would keep pointers to freed memory.
G50OldPrints::~G50OldPrints()
{
    for (const char* name : {"G50", "TAP_PERIODE", "CODE_TVA", "DOSSIERS", "RECAP"})
        m_runner.unbindSource(QString::fromLatin1(name));
}

QString G50OldPrints::prepareReturn(const G50OldReturn& r, const G50OldFigures& figures,
                                    const QStringList& vatCodes, const G50Period& period,
                                    const QString& caption, bool stampOnly)
{
    const QStringList& columns = G50OldReturn::columns();
    // Replacing the source frees the one from an earlier call, so the new one has to be bound
    // before the runner reads G50 again. The same holds for the sources below.
    m_return = std::make_unique<report::MemoryDataSource>(columns);
    QVariantList row;
    // Values are appended in the order of the column list given to the source. Empty amounts
    // become 0 here, while other columns keep their stored value.
    for (const QString& c : columns)
        row << (G50OldReturn::isAmount(c) ? QVariant::fromValue(r.amount(c)) : r.value(c));
    m_return->appendRow(row);
    m_runner.bindSource(QStringLiteral("G50"), m_return.get());

    // A stamp-only return prints no TAP and no VAT table, as its editor shows none.
    m_tap = std::make_unique<report::MemoryDataSource>(QStringList{"CODE", "LIBELLE", "CA", "IMPO", "TAP"});
    // Only the rows are skipped: the source itself is still created and bound, so the name exists
    // and the table is empty.
    if (!stampOnly)
        for (const G50TapRow& t : figures.tap)
            m_tap->appendRow({t.code, t.label, QVariant::fromValue(t.turnover),
                              QVariant::fromValue(t.taxable), QVariant::fromValue(t.tap)});
    m_runner.bindSource(QStringLiteral("TAP_PERIODE"), m_tap.get());

    // The form's VAT lines: every VAT code of the company in its order, each with the figures the
    // parameters carry, so that a code added by the user prints without a change of the layout.
    const QVariantMap params = g50OldPrintParameters(figures, vatCodes, period, caption, m_id.bp, stampOnly);
    m_vat = std::make_unique<report::MemoryDataSource>(QStringList{"CODE", "CAT", "EXO", "IMP", "MNT"});
    if (!stampOnly)
        for (const QString& code : vatCodes)
            m_vat->appendRow({code, params.value(code + QStringLiteral("_CAT")),
                              params.value(code + QStringLiteral("_EXO")),
                              params.value(code + QStringLiteral("_IMP")),
                              params.value(code + QStringLiteral("_MNT"))});
    m_runner.bindSource(QStringLiteral("CODE_TVA"), m_vat.get());

    m_company = std::make_unique<report::MemoryDataSource>(
        QStringList{"DENOMINATION", "COMMUNE", "ADRESSE", "ACTIVITE", "I_F", "A_I", "NIN"});
    m_company->appendRow(
        {m_id.denomination, m_id.commune, m_id.address, m_id.activity, m_id.nif, m_id.ai, m_id.nin});
    m_runner.bindSource(QStringLiteral("DOSSIERS"), m_company.get());

    for (auto it = params.begin(); it != params.end(); ++it)
        m_runner.setParameter(it.key(), it.value().toString());
    return QStringLiteral("G50");
}

// Gives one row per return, in the order received.
QString G50OldPrints::prepareRecap(const QString& periodText, const std::vector<G50OldReturn>& returns)
{
    m_recap = std::make_unique<report::MemoryDataSource>(
        QStringList{"LIBELLE", "IRG", "TLS", "TIMBRE", "TVA", "TOTAL"});
    // The four tax columns together cover the six amounts that make up MNT_G50, but unrounded,
    // while the total adds whole dinars. A return with only a TAP of 10.40 shows 10.40 under TLS
    // and 10 under TOTAL.
    for (const G50OldReturn& r : returns)
        m_recap->appendRow({g50TypeLabel(r.value(QStringLiteral("TYPE_G50")).toLongLong()),
                            QVariant::fromValue(r.amount("MNT_E1M10") + r.amount("TOTAL_MNT_IRG")),
                            QVariant::fromValue(r.amount("TOTAL_TAP")),
                            QVariant::fromValue(r.amount("MNT_E2E00") + r.amount("MNT_AUTRES")),
                            QVariant::fromValue(r.amount("TVA_A_PAYER")),
                            QVariant::fromValue(r.amount("MNT_G50"))});
    m_runner.bindSource(QStringLiteral("RECAP"), m_recap.get());
    m_runner.setParameter(QStringLiteral("PERIODE"), periodText);
    m_runner.setParameter(QStringLiteral("DENOMINATION"), m_id.denomination);
    // The older form's local tax is the TAP: the recap names its column so.
    m_runner.setParameter(QStringLiteral("ANCIENNE_G50"), QStringLiteral("1"));
    return QStringLiteral("RECAP_G50");
}

std::vector<G50OldReturn> periodOldReturns(db::Transaction& tr, const G50Period& period)
{
    std::vector<G50OldReturn> returns;
    // The order of this list fixes the order of the result, whatever the order of storage. A
    // variant not stored is skipped, so the result may be empty.
    for (G50Type type : {G50Type::WithStamp, G50Type::WithoutStamp, G50Type::StampOnly})
        if (std::optional<G50OldReturn> r = findG50OldReturn(tr, period.kindLetter(), period.number, type))
            returns.push_back(std::move(*r));
    return returns;
}

} // namespace vorta::tax
