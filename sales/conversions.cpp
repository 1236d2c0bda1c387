#include "sales/conversions.h"

#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "documents/document_numbering.h"
#include "documents/document_writer.h"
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

// One run of "Transferer en factures": the list, the focused note's customer, what was chosen and how.
struct NotesToInvoice
{
    TDM& dm;
    UserInteraction& ui;
    const NotesMerge& how;
    rules::StockGuard* guard;
    QString customerName;
    QVariant customer, contract, depot, focusedMode;
    int listKind = 0;
    QList<int> rows;  // the selected rows, in display order
    QList<int> notes; // those taken: the customer's, not invoiced yet
    QStringList alreadyInvoiced;
};

// The notes taken among the selected rows, in display order: those of the focused note's customer that
// no stored invoice holds yet (the others named in alreadyInvoiced).
void chooseNotes(NotesToInvoice& run, const QList<int>& selectedRows)
{
    Dataset& h = run.dm.ENTET_SORTIES();
    db::Transaction& tr = run.dm.TR_VORTA;
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int row) { return row < 0 || row >= h.recordCount(); }),
        rows.end());
    const bool byKey = run.how.customerByKey;
    const int keyColumn = h.field(QStringLiteral("ID_ENT_SORT")).index();
    const int customerColumn =
        h.field(byKey ? QStringLiteral("ID_CLIENT") : QStringLiteral("DENOMINATION")).index();
    const int numberColumn = h.field(QStringLiteral("NUM_PIECE")).index();
    for (int row : std::as_const(rows)) {
        const QVariant owner = h.valueAt(row, customerColumn);
        if (byKey ? owner.isNull() || owner.toLongLong() != run.customer.toLongLong()
                  : owner.toString() != run.customerName)
            continue;
        if (heldByAnInvoice(tr, h.valueAt(row, keyColumn)))
            run.alreadyInvoiced << h.valueAt(row, numberColumn).toString().trimmed();
        else
            run.notes << row;
    }
    run.rows = rows;
}

// The invoice's day: as a save dates a new invoice, or the latest of the list's own kind.
QDate invoiceDate(const NotesToInvoice& run, const Clock& clock)
{
    db::Transaction& tr = run.dm.TR_VORTA;
    QDate date = clock.today();
    if (run.how.dating == NotesMerge::Dating::LatestOfTheList) {
        if (auto last = procedures::lastSalesDate(tr, run.listKind))
            date = *last;
    } else if (detail::companySwitch(run.dm, QStringLiteral("DATE_FACT")) != 1) {
        if (auto last = procedures::lastSalesDate(tr, kInvoice))
            date = *last;
    }
    return date;
}

qint64 writeInvoiceHeader(documents::DocumentWriter& writer, const NotesToInvoice& run, const QDate& date,
                          const QString& user)
{
    documents::HeaderToWrite header;
    header.kind = kInvoice;
    header.date = date;
    header.depot = run.depot;
    header.columns = {{QStringLiteral("ID_CLIENT"), run.customer},
                      {QStringLiteral("DENOMINATION"), run.customerName},
                      {QStringLiteral("CONTRAT"), run.contract},
                      {QStringLiteral("REFACTION"), 1},
                      {QStringLiteral("DESTOCKER"), 0},
                      {QStringLiteral("AJOUTER_CREANCE"), run.how.invoiceCarriesReceivable ? 1 : 0},
                      {QStringLiteral("F_POSE"), 0},
                      {QStringLiteral("CESSION"), 0},
                      {QStringLiteral("REGLEE"), 0},
                      {QStringLiteral("LOCKED"), 1},
                      {QStringLiteral("UTILISATEUR"), user}};
    return writer.insertHeader(header).key;
}

// The note's lines onto the invoice (summed into a line of the same article, lot and price when asked).
void copyNoteLines(documents::DocumentWriter& writer, const NotesToInvoice& run, qint64 invoice,
                   const QVariant& note, const QDate& date)
{
    db::Transaction& tr = run.dm.TR_VORTA;
    const QVariantMap overrides{
        {QStringLiteral("NATURE_SORTIE"), kInvoice},
        {QStringLiteral("DATE_PIECE"), date},
        {QStringLiteral("DESTOCKER"), 0},
        {QStringLiteral("AJOUTER_CREANCE"), run.how.invoiceCarriesReceivable ? 1 : 0}};
    for (const QVariant& line : lineKeys(tr, note)) {
        const QVariant like = run.how.sumEqualLines ? invoiceLineLike(tr, invoice, line) : QVariant();
        if (like.isNull())
            writer.copyLine(line, invoice, overrides);
        else
            addLineInto(tr, like, line);
    }
}

// The focused note of the list (in edit) keeps its stock exit and hands its receivable to the invoice.
// A note entered without taking its goods out of stock takes them out now, as far as the stock allows.
void handReceivableOver(NotesToInvoice& run, const QVariant& note)
{
    Dataset& h = run.dm.ENTET_SORTIES();
    db::Transaction& tr = run.dm.TR_VORTA;
    const bool takesStockNow =
        run.guard && !db::selectValue(tr,
                                      QStringLiteral("SELECT FIRST 1 1 FROM SORTIES WHERE ID_ENTETE = "
                                                     ":ID AND COALESCE(DESTOCKER, 0) <> 1"),
                                      {{QStringLiteral("ID"), note}})
                          .isNull();
    db::executeSql(
        tr, QStringLiteral("UPDATE SORTIES SET DESTOCKER = 1, AJOUTER_CREANCE = 0 WHERE ID_ENTETE = :ID"),
        {{QStringLiteral("ID"), note}});
    if (takesStockNow)
        recheckStoredLines(run.dm, *run.guard, run.ui, note, h.field(QStringLiteral("DATE_PIECE")).asDate(),
                           h.field(QStringLiteral("ID_MAGAZIN")).value());
    h.field(QStringLiteral("DESTOCKER")).setValue(1);
    h.field(QStringLiteral("AJOUTER_CREANCE")).setValue(0);
}

// What the invoice sums of its notes when it does not total its own lines, and the last note's mode.
struct NoteSums
{
    QMap<QString, Money> totals;
    QVariant mode;
};

// Every note taken: its lines copied, the note marked as invoiced (through the header rules).
NoteSums takeNotes(documents::DocumentWriter& writer, NotesToInvoice& run, qint64 invoice, const QDate& date)
{
    Dataset& h = run.dm.ENTET_SORTIES();
    NoteSums sums;
    for (int row : std::as_const(run.notes)) {
        h.moveTo(row);
        const QVariant note = h.field(QStringLiteral("ID_ENT_SORT")).value();
        copyNoteLines(writer, run, invoice, note, date);
        h.edit();
        if (run.how.invoiceCarriesReceivable)
            handReceivableOver(run, note);
        h.field(QStringLiteral("FACTURE")).setValue(1);
        h.field(QStringLiteral("ID_FACTURE")).setValue(invoice);
        h.post();
        for (const char* total : kSummedTotals)
            sums.totals[QLatin1String(total)] += h.field(QLatin1String(total)).asMoney();
        sums.mode = h.field(QStringLiteral("ID_REGLEMENT")).value();
    }
    return sums;
}

// The invoice's totals: from its own lines by the sales' rule with the focused note's payment mode, or
// the notes' summed totals with the last note's mode.
void totalInvoice(documents::DocumentWriter& writer, const NotesToInvoice& run, qint64 invoice,
                  const NoteSums& sums, const QString& observations)
{
    const auto modeOrNone = [](const QVariant& mode) { return mode.isNull() ? QVariant(-1) : mode; };
    if (run.how.totalsFromLines) {
        writer.writeTotals(invoice, {{QStringLiteral("REMISE"), QVariant::fromValue(Money())},
                                     {QStringLiteral("ID_REGLEMENT"), modeOrNone(run.focusedMode)},
                                     {QStringLiteral("DESTOCKER"), 0},
                                     {QStringLiteral("AJOUTER_CREANCE"), 1},
                                     {QStringLiteral("OBS"), observations},
                                     {QStringLiteral("CLASSE"), 0}});
        return;
    }
    QVariantMap columns{{QStringLiteral("DESTOCKER"), 0},
                        {QStringLiteral("AJOUTER_CREANCE"), 0},
                        {QStringLiteral("OBS"), observations},
                        {QStringLiteral("ID_REGLEMENT"), modeOrNone(sums.mode)},
                        {QStringLiteral("CLASSE"), 0}};
    for (const char* total : kSummedTotals)
        columns.insert(QLatin1String(total), QVariant::fromValue(sums.totals.value(QLatin1String(total))));
    writer.updateHeader(invoice, columns);
}

} // namespace

std::optional<qint64> SalesConversions::deliveryNotesToInvoice(const QList<int>& selectedRows,
                                                               const NotesMerge& how,
                                                               rules::StockGuard* guard)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    const auto closing = [&] {
        if (how.onlyClosingMessage)
            m_ui.inform(QString::fromUtf8(kInvoiced));
        return std::optional<qint64>();
    };
    if (!detail::hasCurrentRow(h))
        return closing();
    const QVariant focusedId = h.field(QStringLiteral("ID_ENT_SORT")).value();
    if (how.focusedMustBeFree && heldByAnInvoice(m_dm.TR_VORTA, focusedId))
        return closing();
    if (selectedRows.isEmpty()) {
        if (how.onlyClosingMessage)
            return closing();
        m_ui.inform(QString::fromUtf8(kEmptyList));
        return std::nullopt;
    }
    NotesToInvoice run{m_dm, m_ui, how, guard};
    run.customerName = h.field(QStringLiteral("DENOMINATION")).asString();
    run.customer = h.field(QStringLiteral("ID_CLIENT")).value();
    run.contract = h.field(QStringLiteral("CONTRAT")).value();
    run.depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    run.focusedMode = h.field(QStringLiteral("ID_REGLEMENT")).value();
    run.listKind = h.field(QStringLiteral("NATURE_SORTIE")).asInt();
    chooseNotes(run, selectedRows);
    if (run.notes.isEmpty()) {
        if (how.onlyClosingMessage)
            return closing();
        m_ui.inform(QString::fromUtf8(kNothingToInvoice));
        return std::nullopt;
    }
    const QString observations = observationsOf(h, how.nameEverySelected ? run.rows : run.notes);

    // The invoice's number as the list numbers it (its own width).
    documents::DocumentSchema schema = salesSchema();
    schema.numbering.width = how.numberWidth;
    documents::DocumentWriter writer(m_dm, schema, m_clock, &m_ui);
    qint64 invoice = 0;
    try {
        writer.write([&] {
            const QDate date = invoiceDate(run, m_clock);
            invoice = writeInvoiceHeader(writer, run, date, m_login.userName);
            const NoteSums sums = takeNotes(writer, run, invoice, date);
            totalInvoice(writer, run, invoice, sums, observations);
        });
    } catch (const std::exception& e) {
        const QString why = detail::failureMessage(e);
        if (h.isEditing())
            h.cancel();
        // The list's rows may hold the marks that were just undone.
        detail::reloadKeepingDocument(h, focusedId);
        m_ui.error(QString::fromUtf8(kFailed).arg(why));
        return std::nullopt;
    }
    h.locate(QStringLiteral("ID_ENT_SORT"), focusedId);
    QString done = QString::fromUtf8(kInvoiced);
    if (!run.alreadyInvoiced.isEmpty() && !how.onlyClosingMessage)
        done += QChar('\n') +
                QString::fromUtf8(kSkippedInvoiced).arg(run.alreadyInvoiced.join(QStringLiteral(", ")));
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
    const QVariant source = h.field(QStringLiteral("ID_ENT_SORT")).value();
    // Numbered per kind, as the procedure returns it (no leading zeros, whatever the company switch).
    documents::DocumentSchema schema = salesSchema();
    schema.numbering.width = 0;
    schema.numbering.perDepotSwitch.clear();
    documents::DocumentWriter writer(m_dm, schema, m_clock, &m_ui);
    qint64 copy = 0;
    try {
        writer.write([&] {
            // Entered now, on the source's day: not at the source's own moment.
            copy = writer.copyHeader(source, kind, h.field(QStringLiteral("DATE_PIECE")).asDate(), QVariant())
                       .key;
            for (const QVariant& line : lineKeys(m_dm.TR_VORTA, source))
                writer.copyLine(line, copy, {{QStringLiteral("NATURE_SORTIE"), kind}},
                                {QStringLiteral("DESIGNATION")});
        });
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(kFailed).arg(detail::failureMessage(e)));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(kCopied));
    return copy;
}

} // namespace vorta::sales
