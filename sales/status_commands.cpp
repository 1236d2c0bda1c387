#include "sales/status_commands.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "documents/settlement_writer.h"
#include "sales/sales_common.h"

namespace vorta::sales {

using data::Dataset;
using namespace status_texts;

namespace {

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

// The settlement of the focused document, written as the cash settlement fills it.
void SalesStatusCommands::writeSettlement(const QVariant& existing)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    const auto f = [&h](const char* column) { return h.field(QLatin1String(column)).value(); };
    documents::SettlementRow row;
    row.kind = documents::settlement_kinds::CustomerPayment;
    row.document = f("ID_ENT_SORT");
    row.party = f("ID_CLIENT");
    row.date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    row.amount = h.field(QStringLiteral("ENCAISSE")).asMoney();
    row.label = QStringLiteral("REGL CLIENT ") + h.field(QStringLiteral("DENOMINATION")).asString() +
                QStringLiteral(" REF N° ") + h.field(QStringLiteral("NUM_PIECE")).asString();
    row.paymentMode = f("ID_REGLEMENT");
    row.user = m_login.userName;
    const documents::SettlementWriter writer(m_dm.TR_VORTA, m_clock);
    if (existing.isNull())
        writer.insert(row);
    else
        // A mode naming no account leaves the settlement's account as it is.
        writer.rewrite(existing, row, {true, true, true});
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
