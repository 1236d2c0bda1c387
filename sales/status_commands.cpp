#include "sales/status_commands.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "core/rules/payment_mode.h"
#include "sales/sales_common.h"

namespace vorta::sales {

using data::Dataset;
using namespace status_texts;

namespace {

constexpr int kCustomerPayment = 1; // REGL_TIERS.TYPE_REGT

// Flips a 0/1 flag of the focused document: 1 when it was 0 or empty, else 0. Returns the new value.
int flipped(const data::Field& flag)
{
    return flag.isNull() || flag.asInt() == 0 ? 1 : 0;
}

} // namespace

SalesStatusCommands::SalesStatusCommands(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login))
{
}

bool SalesStatusCommands::toggleFiled()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h))
        return false;
    h.edit();
    try {
        const int filed = flipped(h.field(QStringLiteral("CLASSE")));
        h.field(QStringLiteral("CLASSE")).setValue(filed);
        h.field(QStringLiteral("VEROUILLE")).setValue(filed);
        h.post();
    } catch (...) {
        h.cancel();
        throw;
    }
    m_dm.TR_VORTA.commitRetaining();
    return true;
}

bool SalesStatusCommands::togglePaid()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h))
        return false;
    h.edit();
    try {
        h.field(QStringLiteral("REGLEE")).setValue(flipped(h.field(QStringLiteral("REGLEE"))));
        h.post();
    } catch (...) {
        h.cancel();
        throw;
    }
    m_dm.TR_VORTA.commitRetaining();
    return true;
}

// The settlement of the focused document, posted: its columns as the cash settlement fills them.
void SalesStatusCommands::writeSettlement(const QVariant& existing)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    const auto f = [&h](const char* column) { return h.field(QLatin1String(column)).value(); };
    const QDate date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    const QString label =
        (QStringLiteral("REGL CLIENT ") + h.field(QStringLiteral("DENOMINATION")).asString() +
         QStringLiteral(" REF N° ") + h.field(QStringLiteral("NUM_PIECE")).asString())
            .left(64);
    // The account of the document's payment mode; an unknown mode leaves the settlement's as it is.
    const std::optional<QVariant> modeAccount = rules::paymentModeAccount(tr, f("ID_REGLEMENT"));
    const bool modeFound = modeAccount.has_value();
    const QVariant account = modeAccount.value_or(QVariant());
    QVariantMap params{
        {QStringLiteral("DOC"), f("ID_ENT_SORT")},
        {QStringLiteral("D"), date},
        {QStringLiteral("NUM"), procedures::nextSettlementNumber(tr, kCustomerPayment)},
        {QStringLiteral("T"), f("ID_CLIENT")},
        {QStringLiteral("M"), QVariant::fromValue(h.field(QStringLiteral("ENCAISSE")).asMoney())},
        {QStringLiteral("LIB"), label}};
    // The settlement carries its third party's name, as choosing the third party gives it.
    const QString common = QStringLiteral(
        "ID_ENTET_PIECE = :DOC, TYPE_REGT = 1, DATE_REGT = :D, NUM_PIECE = :NUM, ID_TIER = :T, "
        "DENOMINATION = (SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :T), MONTANT = :M, "
        "LIBELLE = :LIB, AVANCE = 0, ETAT = 'Ok', LOCKED = 1");
    // The balances at a moment count a settlement by its DATETIME_PIECE, a new one as a rewritten one.
    params.insert(QStringLiteral("DT"), documentMoment(date, m_clock));
    if (!existing.isNull()) {
        params.insert(QStringLiteral("ID"), existing);
        QString sql =
            QStringLiteral("UPDATE REGL_TIERS SET ") + common + QStringLiteral(", DATETIME_PIECE = :DT");
        if (modeFound) {
            sql += QStringLiteral(", ID_CPTE = :CPTE");
            params.insert(QStringLiteral("CPTE"), account);
        }
        db::executeSql(tr, sql + QStringLiteral(" WHERE ID_REGL = :ID"), params);
        return;
    }
    params.insert(QStringLiteral("ID"), db::nextGeneratorValue(tr, QStringLiteral("REGL_TIERS_ID_REGL_GEN")));
    params.insert(QStringLiteral("CPTE"), account);
    params.insert(QStringLiteral("USR"), m_login.userName);
    db::executeSql(
        tr,
        QStringLiteral(
            "INSERT INTO REGL_TIERS (ID_REGL, ID_ENTET_PIECE, TYPE_REGT, DATE_REGT, NUM_PIECE, "
            "ID_TIER, DENOMINATION, MONTANT, LIBELLE, ID_CPTE, AVANCE, ETAT, LOCKED, UTILISATEUR, "
            "REMISE, DATETIME_PIECE) VALUES (:ID, :DOC, 1, :D, :NUM, :T, (SELECT DENOMINATION FROM "
            "CLIENTS WHERE ID_CLIENT = :T), :M, :LIB, :CPTE, 0, 'Ok', 1, :USR, 0, :DT)"),
        params);
}

std::optional<int> SalesStatusCommands::settleInCash()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!h.isActive())
        return 0;
    db::Transaction& tr = m_dm.TR_VORTA;
    h.fetchAll();
    int settled = 0;
    db::Savepoint savepoint(tr, QStringLiteral("SALES_CASH_SETTLEMENT"));
    try {
        for (int row = 0; row < h.recordCount(); ++row) {
            h.moveTo(row);
            // Only a document bearing a stamp duty was paid in cash.
            if (h.field(QStringLiteral("TIMBRE")).asMoney().isZero())
                continue;
            h.edit();
            h.field(QStringLiteral("ENCAISSE")).set(h.field(QStringLiteral("TOTAL_FACTURE")).asMoney());
            h.field(QStringLiteral("REGLEE")).setValue(1);
            h.post();
            // The document's settlement is found by its link alone, whatever its date: a document
            // dated outside the fiscal year must not gain another settlement at each run.
            const QVariant existing = db::selectValue(
                tr,
                QStringLiteral("SELECT FIRST 1 ID_REGL FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID "
                               "AND TYPE_REGT = 1 ORDER BY ID_REGL"),
                {{QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_SORT")).value()}});
            writeSettlement(existing);
            ++settled;
        }
        tr.commitRetaining();
        savepoint.release(); // gone with the commit
    } catch (const std::exception& e) {
        const QString why = detail::failureMessage(e);
        savepoint.rollback();
        savepoint.release();
        const QVariant focused = detail::currentValue(h, QStringLiteral("ID_ENT_SORT"));
        if (h.isEditing())
            h.cancel();
        // The list's rows may hold the payments that were just undone.
        detail::reloadKeepingDocument(h, focused);
        m_ui.error(QString::fromUtf8(kSettlementFailed).arg(why));
        return std::nullopt;
    }
    h.first();
    return settled;
}

} // namespace vorta::sales
