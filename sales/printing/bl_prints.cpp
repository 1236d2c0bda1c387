/*
 * Computes the values that the sales layouts print: balances, titles, weights, transport details
 * and the fiscal invoice. The functions take their keys from the current row of ENTET_SORTIES, so
 * the right document must be current before they run, and they read the database through the
 * TR_VORTA transaction. Those that fill a ReportParameters only insert named values and do not
 * clear it, which lets several be combined for one layout. Balances start from the fiscal year and
 * leave as formatted text, through amountText().
 */
#include "sales/printing/bl_prints.h"

#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/procedures/balances.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "sales/printing/bl_sources.h"

#include <QFileInfo>

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;

namespace {

// The result may be null, and callers that must tell null from zero use this instead of
// headerInt().
QVariant headerValue(TDM& dm, const char* column)
{
    return currentValue(dm.ENTET_SORTIES(), QLatin1String(column));
}

// A null column becomes 0, which then goes to the balance procedures as an ordinary id.
int headerInt(TDM& dm, const char* column)
{
    return headerValue(dm, column).toInt();
}

} // namespace

// A null customer is answered without a query and counts as not the walk-in customer. The code is
// trimmed before the comparison, so padding in the column does not matter.
bool isCounterCustomer(db::Transaction& tr, const QVariant& customer)
{
    if (customer.isNull())
        return false;
    return db::selectValue(tr, QStringLiteral("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :C"),
                           {{QStringLiteral("C"), customer}})
               .toString()
               .trimmed() == QLatin1String("C0000");
}

QString amountText(Money m)
{
    return formatNumber(m.rounded(2), QStringLiteral("#,0.00"));
}

void noteBalanceParameters(TDM& dm, ReportParameters& p)
{
    // An invalid date means no known start of year, and is passed on as "no value" so that the
    // procedure does not receive an invalid date.
    const QDate yearStart = documents::fiscalYearStart(dm);
    const procedures::NoteBalance b =
        procedures::deliveryNoteBalance(dm.TR_VORTA, headerInt(dm, "ID_ENT_SORT"), headerInt(dm, "ID_CLIENT"),
                                        headerValue(dm, "DATETIME_PIECE").toDateTime(),
                                        yearStart.isValid() ? std::optional<QDate>(yearStart) : std::nullopt);
    p.insert(QStringLiteral("SOLDE_ANT"), amountText(b.before));
    p.insert(QStringLiteral("ENCAISSE"), amountText(b.paid));
    p.insert(QStringLiteral("SOLDE_FIN"), amountText(b.after));
}

void periodBalanceParameters(TDM& dm, ReportParameters& p)
{
    // The walk-in customer has no account: each counter sale is settled in full when saved, and its
    // balance without the sale would only be the sale's own settlement, negative.
    if (isCounterCustomer(dm.TR_VORTA, headerValue(dm, "ID_CLIENT"))) {
        p.insert(QStringLiteral("periode"), QStringLiteral("0"));
        return;
    }
    // Both balances run over the same dates, up to the note's own date; they differ only in
    // whether this note is counted.
    const QDate from = documents::fiscalYearStart(dm);
    const QDate to = headerValue(dm, "DATE_PIECE").toDate();
    const int customer = headerInt(dm, "ID_CLIENT");
    p.insert(QStringLiteral("soldeav"), amountText(procedures::customerBalanceExcluding(
                                            dm.TR_VORTA, customer, headerInt(dm, "ID_ENT_SORT"), from, to)));
    p.insert(QStringLiteral("solde"),
             amountText(procedures::customerBalance(dm.TR_VORTA, customer, from, to)));
}

// The earlier balance is derived, not queried: with a balance of 1500 and a note of 400, ANSOLDE
// is 1100 and NVSOLDE 1500. This relies on the balance already including the note.
void voucherBalanceParameters(TDM& dm, ReportParameters& p)
{
    const Money balance =
        procedures::customerBalance(dm.TR_VORTA, headerInt(dm, "ID_CLIENT"), documents::fiscalYearStart(dm),
                                    headerValue(dm, "DATE_PIECE").toDate());
    p.insert(QStringLiteral("ANSOLDE"),
             amountText(balance - moneyFromVariant(headerValue(dm, "TOTAL_FACTURE"))));
    p.insert(QStringLiteral("NVSOLDE"), amountText(balance));
}

// Null and 0 give a delivery-note title, 1 a cession invoice. Any other value inserts no TITRE at
// all.
void titleByCession(TDM& dm, ReportParameters& p)
{
    const QVariant cession = headerValue(dm, "CESSION");
    const QString number = headerValue(dm, "NUM_PIECE").toString();
    if (cession.isNull() || cession.toInt() == 0)
        p.insert(QStringLiteral("TITRE"), QStringLiteral("B.L. N° : ") + number);
    else if (cession.toInt() == 1)
        p.insert(QStringLiteral("TITRE"), QStringLiteral("Facture de cession N° : ") + number);
}

void palletTotal(TDM& dm, ReportParameters& p)
{
    // SUM gives null, not 0, when the note has no lines or no line has a pallet count; T_P is then
    // sent as an empty text.
    const QVariant sum = db::selectValue(
        dm.TR_VORTA, QStringLiteral("SELECT SUM(QUANTITE_PALETTES) FROM SORTIES WHERE ID_ENTETE = :ID"),
        {{QStringLiteral("ID"), headerValue(dm, "ID_ENT_SORT")}});
    p.insert(QStringLiteral("T_P"),
             sum.isNull() ? QString() : formatNumber(sum.toDouble(), QStringLiteral("0.######")));
}

void netWeight(TDM& dm, ReportParameters& p)
{
    // Rounded only after the subtraction: 1250.6 gross less 250 tare is 1000.6, printed as 1001
    // Kg. Rounding each weight first could shift the result.
    const Money net = moneyFromVariant(headerValue(dm, "BRUTE")) - moneyFromVariant(headerValue(dm, "TARE"));
    p.insert(QStringLiteral("net"),
             formatNumber(net.rounded(0), QStringLiteral("#,0")) + QStringLiteral(" Kg"));
}

// Builds two texts whose parts match by position: lines of 10 T of A and 5 of B without a unit
// give "A / B" and "10 T / 5". The left join keeps lines that have no unit, and the fixed order
// keeps the line sequence.
WeighedGoods weighedGoods(db::Transaction& tr, qint64 document)
{
    db::Query q(tr, QStringLiteral("SELECT L.DESIGNATION, L.QUANTITE, U.UNITE FROM SORTIES L "
                                   "LEFT JOIN UNITES U ON U.ID_UNITE = L.ID_UNITE WHERE L.ID_ENTETE = :ID "
                                   "ORDER BY L.ID_SORTIE"));
    q.bind(QStringLiteral("ID"), document);
    q.open();
    QStringList products, quantities;
    while (q.next()) {
        products << q.value(0).toString().trimmed();
        const QString unit = q.value(2).toString().trimmed();
        quantities << formatNumber(q.value(1).toDouble(), QStringLiteral("#,0.###")) +
                          (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
    }
    return {products.join(QStringLiteral(" / ")), quantities.join(QStringLiteral(" / "))};
}

void weighedGoodsParameters(TDM& dm, ReportParameters& p)
{
    const WeighedGoods g = weighedGoods(dm.TR_VORTA, headerValue(dm, "ID_ENT_SORT").toLongLong());
    p.insert(QStringLiteral("produit"), g.products);
    p.insert(QStringLiteral("quantite"), g.quantities);
}

namespace {

// A null key returns an empty text without running a query. The SQL passed in must name its
// parameter :ID.
QString lookup(TDM& dm, const QString& sql, const QVariant& key)
{
    if (key.isNull())
        return {};
    return db::selectValue(dm.TR_VORTA, sql, {{QStringLiteral("ID"), key}}).toString();
}

} // namespace

// The three values are inserted even when empty, so the layout receives each name whether or not
// the note has a driver, truck or destination.
void transportParameters(TDM& dm, ReportParameters& p)
{
    p.insert(QStringLiteral("chauffeur"),
             lookup(dm, QStringLiteral("SELECT NOM FROM CHAUFFEURS WHERE ID_CHAUFFEUR = :ID"),
                    headerValue(dm, "ID_CHAUF1")));
    p.insert(QStringLiteral("matricule"),
             lookup(dm, QStringLiteral("SELECT MATRICULE FROM CAMION WHERE ID_CAMION = :ID"),
                    headerValue(dm, "ID_CAMION")));
    p.insert(QStringLiteral("destination"),
             lookup(dm, QStringLiteral("SELECT ARRIVE FROM DESTINATION WHERE ID_DESTINATION = :ID"),
                    headerValue(dm, "ID_DESTINATION")));
}

QString depotName(TDM& dm)
{
    return lookup(dm, QStringLiteral("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = :ID"),
                  headerValue(dm, "ID_MAGAZIN"));
}

QString customerName(TDM& dm)
{
    return lookup(dm, QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                  headerValue(dm, "ID_CLIENT"));
}

// A header without an id matches no line, as nothing equals null in SQL, so the answer is then
// false.
bool documentHasLines(TDM& dm)
{
    return db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = :ID"),
                           {{QStringLiteral("ID"), headerValue(dm, "ID_ENT_SORT")}})
               .toInt() > 0;
}

// Prices and VAT rates come from the article's P_U_F and TX_TVA_F, and only the quantity from the
// note's line, so the total can differ from that of the note.
FiscalInvoice fiscalInvoice(TDM& dm)
{
    FiscalInvoice f;
    db::Query q(
        dm.TR_VORTA,
        QStringLiteral("SELECT A.REF, A.DESIGNATION, U.UNITE, A.P_U_F, A.TX_TVA_F, S.QUANTITE FROM SORTIES S "
                       "LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE "
                       "LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE "
                       "WHERE S.ID_ENTETE = :ID ORDER BY S.ID_SORTIE"));
    q.bind(QStringLiteral("ID"), headerValue(dm, "ID_ENT_SORT"));
    q.open();
    while (q.next()) {
        FiscalLine l;
        l.ref = q.value(0).toString();
        l.designation = q.value(1).toString();
        l.unite = q.value(2).toString();
        l.unitPrice = moneyFromVariant(q.value(3));
        l.vatRate = moneyFromVariant(q.value(4));
        l.quantity = q.value(5).toDouble();
        // The rate is a percentage: 3 units at 100 with a rate of 19 give an amount of 300, VAT of
        // 57 and 357 with tax.
        l.amount = l.unitPrice * l.quantity;
        l.vat = l.vatRate * l.amount / 100;
        l.ttc = l.amount + l.vat;
        f.ht += l.amount;
        f.vat += l.vat;
        f.ttc += l.ttc;
        f.lines << l;
    }
    // Must follow the loop, because the duty is worked out on the full total with tax and depends
    // on the payment mode.
    f.stampDuty = rules::StampDuty(dm).ofPaymentMode(headerValue(dm, "ID_REGLEMENT"), f.ttc);
    f.total = f.ttc + f.stampDuty;
    return f;
}

} // namespace vorta::sales
