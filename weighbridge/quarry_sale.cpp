/*
 * Saves a quarry entry as a sales document and proposes its unit price. The entry is checked
 * before the documents writer is involved; then, inside one write, the sale is built, written and
 * settled, in that order, because the settlement needs the new document's id and number. Inside
 * that write a failure travels as an exception, so that it leaves the writer's callback before
 * save() turns it into an unsaved result.
 */
#include "weighbridge/quarry_sale.h"

#include "core/db/column_limits.h"

#include "core/dataset/field.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_writer.h"
#include "documents/settlement_writer.h"
#include "masterdata/catalogue.h"
#include "sales/entry_settlement.h"
#include "sales/sales_schema.h"
#include "weighbridge/quarry_arithmetic.h"

namespace vorta::weighbridge {

// A catalogue price wins as soon as one is found, even a price of 0; PRIX_V1 is read only when the
// catalogue returns nothing. Without an article the price is 0 and no query runs.
Money quarryUnitPrice(db::Transaction& tr, const QVariant& customer, const QVariant& article)
{
    if (article.isNull() || !article.isValid())
        return {};
    if (const std::optional<Money> listed = masterdata::cataloguePrice(tr, customer, article))
        return *listed;
    return moneyFromVariant(db::selectValue(tr,
                                            QStringLiteral("SELECT PRIX_V1 FROM ARTICLES WHERE ID_ART = :A"),
                                            {{QStringLiteral("A"), article}}));
}

namespace {

// Thrown to leave the save once the user was told why.
struct SaveStopped
{
};

} // namespace

QuarrySale::QuarrySale(TDM& dm, UserInteraction& ui, const Clock& clock, documents::DocumentLogin login,
                       std::function<std::optional<int>()> chooseAccount)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_chooseAccount(std::move(chooseAccount))
{
}

// A refused entry returns with saved false and the box to focus. Once writing has begun, a failure
// returns a fresh result instead, so that the caller never receives the id of a document or
// settlement that was not kept.
QuarrySaveResult QuarrySale::save(const QuarrySaleEntry& e)
{
    QuarrySaveResult r;
    const QVariant depot = checkEntry(e, r.focus);
    if (depot.isNull())
        return r;
    documents::DocumentWriter writer(m_dm, sales::salesSchema(), m_clock, &m_ui);
    try {
        writer.write([&] {
            // The truck is read and the sale assembled before the first row is written. r.sale
            // must be filled before settle(), which uses its document id and number.
            const WeighedSale s = weighedSale(e, depot);
            r.sale = writeWeighedSale(writer, s);
            settle(e, r);
        });
    } catch (const SaveStopped&) {
        // SaveStopped does not derive from std::exception, so it needs its own handler. The user
        // has already been warned, hence no second message.
        return QuarrySaveResult{};
    } catch (const std::exception& ex) {
        m_ui.error(QString::fromUtf8(quarry_texts::kSaveFailed).arg(documents::failureMessage(ex)));
        return QuarrySaveResult{};
    }
    // Reached only when write() returned without throwing.
    r.saved = true;
    return r;
}

// A null result means refused, and the user has been told why. Only the refusals tied to a box set
// the focus; purchases mode and a missing sales depot leave it as it was.
QVariant QuarrySale::checkEntry(const QuarrySaleEntry& e, QuarryBox& focus)
{
    if (e.purchases) {
        m_ui.inform(QString::fromUtf8(quarry_texts::kPurchasesNotSaved));
        return {};
    }
    const auto refuse = [&](const char* text, QuarryBox box) {
        m_ui.warn(QString::fromUtf8(text));
        focus = box;
        return QVariant();
    };
    if (e.truck.isNull())
        return refuse(quarry_texts::kTruckRequired, QuarryBox::Truck);
    if (e.customer.isNull())
        return refuse(quarry_texts::kCustomerRequired, QuarryBox::Customer);
    if (e.article.isNull())
        return refuse(quarry_texts::kProductRequired, QuarryBox::Product);
    const QVariant depot =
        documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT"));
    // An id of 0 or less counts as no depot, just like null.
    if (depot.isNull() || depot.toInt() <= 0) {
        m_ui.error(QString::fromUtf8(quarry_texts::kNoSalesDepot));
        return {};
    }

    db::Transaction& tr = m_dm.TR_VORTA;
    // The delivery note keeps the truck's registration in a column shorter than the truck's own: a
    // longer one is told here, in French, rather than refused by the engine when the note is written.
    const QVariant registration =
        db::selectValue(tr, QStringLiteral("select MATRICULE from CAMION where ID_CAMION = :ID"),
                        {{QStringLiteral("ID"), e.truck}});
    // An empty answer means the registration fits the column; otherwise the text is the reason,
    // inserted in the warning.
    if (const QString why =
            db::ColumnLimits(tr, {QStringLiteral("ENTETE_SORTIES")})
                .refusal(QStringLiteral("ENTETE_SORTIES"), QStringLiteral("MATRICULE"), registration);
        !why.isEmpty()) {
        m_ui.warn(QString::fromUtf8(quarry_texts::kRegistrationTooLong).arg(why));
        focus = QuarryBox::Truck;
        return {};
    }
    return depot;
}

// Gathers the entry, the computed quantities and the truck's data into the row values. It runs
// inside the write, so its exception cancels the save.
WeighedSale QuarrySale::weighedSale(const QuarrySaleEntry& e, const QVariant& depot)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    WeighedSale s;
    s.kind = e.kind;
    s.date = e.date;
    s.moment = documentMoment(e.date, m_clock);
    s.customer = e.customer.toInt();
    s.paymentMode = e.paymentMode;
    s.depot = depot;
    s.article = e.article.toInt();
    // Only quantities, transport amount and discount are used from this result, so stamp duty is
    // off, no stamp function is given and the VAT rate stays at its default. The values are
    // positional and must follow the field order of QuarryLoad. With tare 12000, gross 32000 and
    // unite 1000, the quantity is 20.
    const QuarryAmounts a =
        quarryAmounts({e.tare, e.gross, e.unitPrice, e.discount, e.transportUnitPrice, false, e.unite}, {});
    s.quantity = a.quantity;
    s.unitPrice = e.unitPrice;
    // Taken from the computed amounts rather than the entry, so it is 0 when there is no net
    // weight.
    s.discount = a.discount;
    s.tare = e.tare;
    s.gross = e.gross;
    s.tareDate = e.tareDate;
    s.transportUnitPrice = e.transportUnitPrice;
    s.transportQuantity = a.transportQuantity;
    s.transportAmount = a.transportAmount;
    s.user = m_login.userName;
    db::Query truck(tr, QStringLiteral("select MATRICULE, ID_FOURNISSEUR from CAMION where ID_CAMION = :ID"));
    truck.bind(QStringLiteral("ID"), e.truck);
    truck.open();
    // checkEntry only made sure that a truck was chosen; here its row must exist, or the save
    // stops.
    if (!truck.next())
        throw data::ValidationError(QString::fromUtf8(quarry_texts::kTruckRequired));
    s.truck = e.truck;
    s.registration = truck.value(0).toString();
    // The carrier is kept only when it is still a third party of the file.
    if (!truck.isNull(1) &&
        db::selectValue(tr, QStringLiteral("select count(*) from CLIENTS where ID_CLIENT = :ID"),
                        {{QStringLiteral("ID"), truck.value(1)}})
                .toInt() > 0)
        s.carrier = truck.value(1);
    setDriver(tr, s, e.driver);
    return s;
}

// The money collected: the customer's settlement and the note marked as settled, or as not settled.
void QuarrySale::settle(const QuarrySaleEntry& e, QuarrySaveResult& r)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    if (e.collected != Money()) {
        // The settlement comes before the update: if no account is chosen it throws, and the note
        // is not marked as settled.
        r.settlement = writeSettlement(e, r.sale);
        db::executeSql(
            tr, QStringLiteral("update ENTETE_SORTIES set ENCAISSE = :E, REGLEE = 1 where ID_ENT_SORT = :ID"),
            {{QStringLiteral("E"), QVariant::fromValue(e.collected)},
             {QStringLiteral("ID"), r.sale.document}});
    } else {
        db::executeSql(tr, QStringLiteral("update ENTETE_SORTIES set REGLEE = 0 where ID_ENT_SORT = :ID"),
                       {{QStringLiteral("ID"), r.sale.document}});
    }
}

// Returns the id of the inserted settlement. Its label carries the document number, so the sale
// must already be written.
qint64 QuarrySale::writeSettlement(const QuarrySaleEntry& e, const WrittenSale& sale)
{
    documents::SettlementRow row;
    row.kind = documents::settlement_kinds::CustomerPayment;
    row.document = sale.document;
    row.party = e.customer;
    row.date = e.date;
    row.amount = e.collected;
    row.label = QStringLiteral("BL N° : ") + sale.number;
    row.paymentMode = e.paymentMode;
    row.user = m_login.userName;
    const documents::SettlementWriter writer(m_dm.TR_VORTA, m_clock);
    // No value and a null value both mean that no account was found for this settlement, and the
    // user is asked for one.
    if (writer.account(row).value_or(QVariant()).isNull()) {
        m_ui.warn(QString::fromUtf8(sales::settlement_texts::kModeWithoutAccount));
        // Without a chooser the outcome is the same as when the user picks nothing.
        const std::optional<int> chosen = m_chooseAccount ? m_chooseAccount() : std::nullopt;
        if (!chosen) {
            m_ui.warn(QString::fromUtf8(quarry_texts::kNoAccount));
            // Thrown rather than returned, so that the sale already written in this save is
            // abandoned too.
            throw SaveStopped{};
        }
        row.account = *chosen;
    }
    return writer.insert(row);
}

} // namespace vorta::weighbridge
