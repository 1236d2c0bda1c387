#include "sales/conversions.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_numbering.h"
#include "documents/row_copy.h"
#include "sales/rules/sales_common.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/save_sales_document.h"

#include <algorithm>

namespace vorta::sales {

using data::Dataset;
using detail::currentValue;
using namespace conversion_texts;

namespace {

constexpr int kInvoice = 1;
constexpr int kObservationsLength = 254; // ENTETE_SORTIES.OBS

const documents::RowCopy kLineCopy{
    QStringLiteral("SORTIES"), QStringLiteral("ID_SORTIE"), QStringLiteral("SORTIES_ID_SORTIE_GEN"), {}, {}};

// The stored lines of a document, in the order the lists show them.
QList<QVariant> lineKeys(db::Transaction& tr, const QVariant& document)
{
    QList<QVariant> keys;
    db::Query q(tr, QStringLiteral("SELECT ID_SORTIE FROM SORTIES WHERE ID_ENTETE = :ID ORDER BY ID_SORTIE"));
    q.bind(QStringLiteral("ID"), document);
    q.open();
    while (q.next())
        keys << q.value(0);
    return keys;
}

// A delivery note that a stored invoice holds already: invoicing it again would bill its goods twice.
// A note whose invoice was removed some other way is free again.
bool heldByAnInvoice(db::Transaction& tr, const QVariant& note)
{
    return !db::selectValue(tr,
                            QStringLiteral("SELECT FIRST 1 1 FROM ENTETE_SORTIES N JOIN ENTETE_SORTIES F "
                                           "ON F.ID_ENT_SORT = N.ID_FACTURE WHERE N.ID_ENT_SORT = :ID "
                                           "AND N.FACTURE = 1"),
                            {{QStringLiteral("ID"), note}})
                .isNull();
}

// The header columns summed from the notes into the invoice.
const char* const kSummedTotals[] = {"TOTAL_HT",
                                     "TOTAL_TVA",
                                     "TOTAL_TTC",
                                     "TIMBRE",
                                     "REMISE",
                                     "TOTAL_FACTURE",
                                     "TOTAL_HT_AVANT_REMISE",
                                     "TOTAL_CONSOMMATION"};

} // namespace

QString drawSalesNumber(TDM& dm, int kind, const QVariant& depot, int width)
{
    const documents::DocumentSchema* schema = &salesSchema();
    documents::DocumentSchema other;
    if (width != schema->numbering.width) {
        other = *schema;
        other.numbering.width = width;
        schema = &other;
    }
    // Drawn before the document is stored, so its depot's row holds the number the document takes,
    // as after a save.
    return documents::drawDocumentNumber(dm, *schema, kind, depot,
                                         [&] { detail::fillDepotNumbers(dm, kind); });
}

const NotesMerge& salesListMerge()
{
    static const NotesMerge merge;
    return merge;
}

SalesConversions::SalesConversions(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login))
{
}

namespace {

// The references of the notes at `rows` of the list, one a line. Whole references only: the column
// holds 254 characters, a cut reference would mislead, and a longer text would refuse the invoice.
QString observationsOf(const Dataset& h, const QList<int>& rows)
{
    const int numberColumn = h.field(QStringLiteral("NUM_PIECE")).index();
    const int dateColumn = h.field(QStringLiteral("DATE_PIECE")).index();
    QString observations;
    for (int row : rows) {
        const QString reference =
            QStringLiteral("BL N° : ") + h.valueAt(row, numberColumn).toString() + QStringLiteral(" DU : ") +
            h.valueAt(row, dateColumn).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QChar('\r');
        if (observations.size() + reference.size() > kObservationsLength)
            break;
        observations += reference;
    }
    return observations;
}

// The columns of a line that grow with its quantity: what an invoice line summing several lines of
// one article, lot and price adds up, so that its amounts stay those of the notes.
const char* const kSummedLineColumns[] = {"QUANTITE",
                                          "QUANTITE_CONDITIONNE",
                                          "QUANTITE_PALETTES",
                                          "HT_AVANT_REMISE",
                                          "REMISE",
                                          "REMISES",
                                          "HT",
                                          "TVA",
                                          "TTC",
                                          "CONSOMATION",
                                          "AUTRES_TAXES",
                                          "POIDS",
                                          "CBM",
                                          "TAPT"};

// The invoice's line of the same article, lot and price before discount as the note's line `line`;
// empty when the invoice has none yet.
QVariant invoiceLineLike(db::Transaction& tr, qint64 invoice, const QVariant& line)
{
    return db::selectValue(tr,
                           QStringLiteral("SELECT FIRST 1 I.ID_SORTIE FROM SORTIES S JOIN SORTIES I ON "
                                          "I.ID_ENTETE = :INV AND I.ID_ARTICLE IS NOT DISTINCT FROM "
                                          "S.ID_ARTICLE AND I.REF_ENTREE IS NOT DISTINCT FROM S.REF_ENTREE "
                                          "AND I.P_U_A_REM IS NOT DISTINCT FROM S.P_U_A_REM WHERE "
                                          "S.ID_SORTIE = :ID ORDER BY I.ID_SORTIE"),
                           {{QStringLiteral("INV"), invoice}, {QStringLiteral("ID"), line}});
}

void addLineInto(db::Transaction& tr, const QVariant& target, const QVariant& line)
{
    QStringList sets;
    for (const char* c : kSummedLineColumns)
        sets << QStringLiteral("%1 = COALESCE(%1, 0) + COALESCE((SELECT S.%1 FROM SORTIES S WHERE "
                               "S.ID_SORTIE = :ID), 0)")
                    .arg(QLatin1String(c));
    db::executeSql(tr, QStringLiteral("UPDATE SORTIES SET %1 WHERE ID_SORTIE = :TARGET").arg(sets.join(", ")),
                   {{QStringLiteral("ID"), line}, {QStringLiteral("TARGET"), target}});
}

} // namespace

// The totals an invoice gets from its own stored lines (the footer per VAT rate), with the stamp duty
// of payment mode `mode` and the net to pay, so that it carries the receivable at once.
void SalesConversions::totalInvoiceFromLines(qint64 invoice, const QVariant& mode)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    Dataset& footer = rules::PIED_VENTE(m_dm);
    const bool wasOpen = footer.isActive();
    const QVariant shown = footer.param(QStringLiteral("Entet"));
    rules::detail::reopenWith(footer, QStringLiteral("Entet"), invoice);
    Money beforeDiscount, ht, vat;
    for (footer.first(); !footer.eof(); footer.next()) {
        beforeDiscount += footer.field(QStringLiteral("HT_AV")).asMoney();
        ht += footer.field(QStringLiteral("HT")).asMoney();
        vat += footer.field(QStringLiteral("TVA")).asMoney();
    }
    footer.close();
    if (wasOpen)
        rules::detail::reopenWith(footer, QStringLiteral("Entet"), shown);
    const Money ttc = ht + vat;

    db::Query sums(tr, QStringLiteral("SELECT SUM(AUTRES_TAXES), SUM(CONSOMATION) FROM SORTIES WHERE "
                                      "ID_ENTETE = :ID"));
    sums.bind(QStringLiteral("ID"), invoice);
    sums.open();
    sums.next();
    const Money otherTaxes = sums.value(0).value<Money>(), consumption = sums.value(1).value<Money>();
    // Only a payment mode that bears stamp duty gives the invoice one, as the invoice's own save does.
    const Money stamp = rules::StampDuty(m_dm, &m_ui).ofPaymentMode(mode, ttc);
    const auto money = [](Money v) { return QVariant::fromValue(v); };
    db::executeSql(
        tr,
        QStringLiteral("UPDATE ENTETE_SORTIES SET TOTAL_HT_AVANT_REMISE = :HT_AV, TOTAL_HT = :HT, "
                       "TOTAL_TVA = :TVA, TOTAL_TTC = :TTC, AUTRES_TAXES = :AUTRES, TIMBRE = :TIMBRE, "
                       "REMISE = 0, TOTAL_FACTURE = :NET, TOTAL_CONSOMMATION = :CONSO, "
                       "ID_REGLEMENT = :MODE WHERE ID_ENT_SORT = :ID"),
        {{QStringLiteral("ID"), invoice},
         {QStringLiteral("HT_AV"), money(beforeDiscount)},
         {QStringLiteral("HT"), money(ht)},
         {QStringLiteral("TVA"), money(vat)},
         {QStringLiteral("TTC"), money(ttc)},
         {QStringLiteral("AUTRES"), money(otherTaxes)},
         {QStringLiteral("TIMBRE"), money(stamp)},
         {QStringLiteral("NET"), money(rules::netToPay(ttc, otherTaxes, stamp, Money()))},
         {QStringLiteral("CONSO"), money(consumption)},
         {QStringLiteral("MODE"), mode.isNull() ? QVariant(-1) : mode}});
}

std::optional<qint64> SalesConversions::deliveryNotesToInvoice(const QList<int>& selectedRows,
                                                               const NotesMerge& how,
                                                               rules::StockGuard* guard)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    const auto closing = [&] {
        if (how.onlyClosingMessage)
            m_ui.inform(QString::fromUtf8(kInvoiced));
        return std::optional<qint64>();
    };
    if (!detail::hasCurrentRow(h))
        return closing();
    const QVariant focusedId = h.field(QStringLiteral("ID_ENT_SORT")).value();
    if (how.focusedMustBeFree && heldByAnInvoice(tr, focusedId))
        return closing();
    if (selectedRows.isEmpty()) {
        if (how.onlyClosingMessage)
            return closing();
        m_ui.inform(QString::fromUtf8(kEmptyList));
        return std::nullopt;
    }
    const QString customerName = h.field(QStringLiteral("DENOMINATION")).asString();
    const QVariant customer = h.field(QStringLiteral("ID_CLIENT")).value();
    const QVariant contract = h.field(QStringLiteral("CONTRAT")).value();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    const QVariant focusedMode = h.field(QStringLiteral("ID_REGLEMENT")).value();
    const int listKind = h.field(QStringLiteral("NATURE_SORTIE")).asInt();

    // The notes taken, in display order: those of the focused note's customer, not invoiced yet.
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int row) { return row < 0 || row >= h.recordCount(); }),
        rows.end());
    const int keyColumn = h.field(QStringLiteral("ID_ENT_SORT")).index();
    const int customerColumn =
        h.field(how.customerByKey ? QStringLiteral("ID_CLIENT") : QStringLiteral("DENOMINATION")).index();
    const int numberColumn = h.field(QStringLiteral("NUM_PIECE")).index();
    QList<int> notes;
    QStringList alreadyInvoiced;
    for (int row : std::as_const(rows)) {
        const QVariant owner = h.valueAt(row, customerColumn);
        if (how.customerByKey ? owner.isNull() || owner.toLongLong() != customer.toLongLong()
                              : owner.toString() != customerName)
            continue;
        if (heldByAnInvoice(tr, h.valueAt(row, keyColumn)))
            alreadyInvoiced << h.valueAt(row, numberColumn).toString().trimmed();
        else
            notes << row;
    }
    if (notes.isEmpty()) {
        if (how.onlyClosingMessage)
            return closing();
        m_ui.inform(QString::fromUtf8(kNothingToInvoice));
        return std::nullopt;
    }
    const QString observations = observationsOf(h, how.nameEverySelected ? rows : notes);
    const int receivable = how.invoiceCarriesReceivable ? 1 : 0;

    qint64 invoice = 0;
    db::Savepoint savepoint(tr, QStringLiteral("SALES_TO_INVOICE"));
    try {
        QDate date = m_clock.today();
        if (how.dating == NotesMerge::Dating::LatestOfTheList) {
            if (auto last = procedures::lastSalesDate(tr, listKind))
                date = *last;
        } else if (detail::companySwitch(m_dm, QStringLiteral("DATE_FACT")) != 1) {
            if (auto last = procedures::lastSalesDate(tr, kInvoice))
                date = *last;
        }
        const QString number = drawSalesNumber(m_dm, kInvoice, depot, how.numberWidth);
        invoice = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral(
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                "DATETIME_PIECE, ID_CLIENT, DENOMINATION, CONTRAT, ID_MAGAZIN, REFACTION, DESTOCKER, "
                "AJOUTER_CREANCE, F_POSE, CESSION, REGLEE, LOCKED, UTILISATEUR) VALUES (:ID, 1, :NUM, "
                ":D, :DT, :CLIENT, :NAME, :CONTRAT, :DEPOT, 1, 0, :DUE, 0, 0, 0, 1, :USR)"),
            {{QStringLiteral("ID"), invoice},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("D"), date},
             {QStringLiteral("DT"), documentMoment(date, m_clock)},
             {QStringLiteral("CLIENT"), customer},
             {QStringLiteral("NAME"), customerName},
             {QStringLiteral("CONTRAT"), contract},
             {QStringLiteral("DEPOT"), depot},
             {QStringLiteral("DUE"), receivable},
             {QStringLiteral("USR"), m_login.userName}});

        documents::RowCopy lineCopy = kLineCopy;
        lineCopy.overrides = {{QStringLiteral("ID_ENTETE"), invoice},
                              {QStringLiteral("NATURE_SORTIE"), kInvoice},
                              {QStringLiteral("DATE_PIECE"), date},
                              {QStringLiteral("DESTOCKER"), 0},
                              {QStringLiteral("AJOUTER_CREANCE"), receivable}};
        QMap<QString, Money> sums;
        QVariant mode;
        for (int row : std::as_const(notes)) {
            h.moveTo(row);
            const QVariant note = h.field(QStringLiteral("ID_ENT_SORT")).value();
            for (const QVariant& line : lineKeys(tr, note)) {
                const QVariant like = how.sumEqualLines ? invoiceLineLike(tr, invoice, line) : QVariant();
                if (like.isNull())
                    documents::copyRow(tr, lineCopy, line);
                else
                    addLineInto(tr, like, line);
            }
            h.edit();
            if (how.invoiceCarriesReceivable) {
                // The note keeps its stock exit and hands its receivable to the invoice. A note entered
                // without taking its goods out of stock takes them out now, as far as the stock allows.
                const bool takesStockNow =
                    guard &&
                    !db::selectValue(tr,
                                     QStringLiteral("SELECT FIRST 1 1 FROM SORTIES WHERE ID_ENTETE = "
                                                    ":ID AND COALESCE(DESTOCKER, 0) <> 1"),
                                     {{QStringLiteral("ID"), note}})
                         .isNull();
                db::executeSql(tr,
                               QStringLiteral("UPDATE SORTIES SET DESTOCKER = 1, AJOUTER_CREANCE = 0 WHERE "
                                              "ID_ENTETE = :ID"),
                               {{QStringLiteral("ID"), note}});
                if (takesStockNow)
                    recheckStoredLines(m_dm, *guard, m_ui, note,
                                       h.field(QStringLiteral("DATE_PIECE")).asDate(),
                                       h.field(QStringLiteral("ID_MAGAZIN")).value());
                h.field(QStringLiteral("DESTOCKER")).setValue(1);
                h.field(QStringLiteral("AJOUTER_CREANCE")).setValue(0);
            }
            h.field(QStringLiteral("FACTURE")).setValue(1);
            h.field(QStringLiteral("ID_FACTURE")).setValue(invoice);
            h.post();
            for (const char* total : kSummedTotals)
                sums[QLatin1String(total)] += h.field(QLatin1String(total)).asMoney();
            mode = h.field(QStringLiteral("ID_REGLEMENT")).value();
        }

        if (how.totalsFromLines) {
            totalInvoiceFromLines(invoice, focusedMode);
            db::executeSql(tr,
                           QStringLiteral("UPDATE ENTETE_SORTIES SET DESTOCKER = 0, AJOUTER_CREANCE = 1, "
                                          "OBS = :OBS, CLASSE = 0 WHERE ID_ENT_SORT = :ID"),
                           {{QStringLiteral("ID"), invoice}, {QStringLiteral("OBS"), observations}});
        } else {
            QStringList sets;
            QVariantMap params{{QStringLiteral("ID"), invoice},
                               {QStringLiteral("OBS"), observations},
                               {QStringLiteral("MODE"), mode.isNull() ? QVariant(-1) : mode}};
            for (const char* total : kSummedTotals) {
                sets << QLatin1String(total) + QStringLiteral(" = :") + QLatin1String(total);
                params.insert(QLatin1String(total), QVariant::fromValue(sums.value(QLatin1String(total))));
            }
            db::executeSql(
                tr,
                QStringLiteral("UPDATE ENTETE_SORTIES SET DESTOCKER = 0, AJOUTER_CREANCE = 0, %1, "
                               "OBS = :OBS, ID_REGLEMENT = :MODE, CLASSE = 0 WHERE ID_ENT_SORT = :ID")
                    .arg(sets.join(QStringLiteral(", "))),
                params);
        }
        tr.commitRetaining();
        savepoint.release(); // gone with the commit
    } catch (const std::exception& e) {
        const QString why = detail::failureMessage(e);
        savepoint.rollback();
        savepoint.release();
        m_dm.num_fact_magazin.clear();
        if (h.isEditing())
            h.cancel();
        // The list's rows may hold the marks that were just undone.
        detail::reloadKeepingDocument(h, focusedId);
        m_ui.error(QString::fromUtf8(kFailed).arg(why));
        return std::nullopt;
    }
    h.locate(QStringLiteral("ID_ENT_SORT"), focusedId);
    QString done = QString::fromUtf8(kInvoiced);
    if (!alreadyInvoiced.isEmpty() && !how.onlyClosingMessage)
        done +=
            QChar('\n') + QString::fromUtf8(kSkippedInvoiced).arg(alreadyInvoiced.join(QStringLiteral(", ")));
    m_ui.inform(done);
    return invoice;
}

std::optional<qint64> SalesConversions::copyAs(int kind, bool mayAdd)
{
    Q_ASSERT(kind == 5 || kind == 7);
    if (!mayAdd) {
        m_ui.inform(QString::fromUtf8(kNoRights));
        return std::nullopt;
    }
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h))
        return std::nullopt;
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant source = h.field(QStringLiteral("ID_ENT_SORT")).value();
    qint64 copy = 0;
    db::Savepoint savepoint(tr, QStringLiteral("SALES_COPY_AS"));
    try {
        const qint64 number = documents::drawNumber(tr, salesSchema().numbering.perKind, kind);
        // The number is left out of the copy itself: the copy would otherwise carry the source's kind,
        // depot and number at once, which the unique number index refuses.
        documents::RowCopy header{
            QStringLiteral("ENTETE_SORTIES"),
            QStringLiteral("ID_ENT_SORT"),
            QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"),
            {QStringLiteral("NUM_PIECE")},
            {{QStringLiteral("NATURE_SORTIE"), kind},
             {QStringLiteral("NUM_PIECE"), QString::number(number)},
             // Entered now, on the source's day: not at the source's own moment.
             {QStringLiteral("DATETIME_PIECE"),
              documentMoment(h.field(QStringLiteral("DATE_PIECE")).asDate(), m_clock)}}};
        copy = documents::copyRow(tr, header, source);
        documents::RowCopy lineCopy = kLineCopy;
        lineCopy.leftOut = {QStringLiteral("DESIGNATION")};
        lineCopy.overrides = {{QStringLiteral("NATURE_SORTIE"), kind}, {QStringLiteral("ID_ENTETE"), copy}};
        for (const QVariant& line : lineKeys(tr, source))
            documents::copyRow(tr, lineCopy, line);
        tr.commitRetaining();
        savepoint.release();
    } catch (const std::exception& e) {
        const QString why = detail::failureMessage(e);
        savepoint.rollback();
        savepoint.release();
        m_ui.error(QString::fromUtf8(kFailed).arg(why));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(kCopied));
    return copy;
}

} // namespace vorta::sales
