#include "sales/conversions.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "documents/document_numbering.h"
#include "documents/row_copy.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"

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

QString drawSalesNumber(TDM& dm, int kind, const QVariant& depot)
{
    // Drawn before the document is stored, so its depot's row holds the number the document takes,
    // as after a save.
    return documents::drawDocumentNumber(dm, salesSchema(), kind, depot,
                                         [&] { detail::fillDepotNumbers(dm, kind); });
}

SalesConversions::SalesConversions(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login))
{
}

std::optional<qint64> SalesConversions::deliveryNotesToInvoice(const QList<int>& selectedRows)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    if (!detail::hasCurrentRow(h))
        return std::nullopt;
    if (selectedRows.isEmpty()) {
        m_ui.inform(QString::fromUtf8(kEmptyList));
        return std::nullopt;
    }
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant focusedId = h.field(QStringLiteral("ID_ENT_SORT")).value();
    const QString customerName = h.field(QStringLiteral("DENOMINATION")).asString();
    const QVariant customer = h.field(QStringLiteral("ID_CLIENT")).value();
    const QVariant contract = h.field(QStringLiteral("CONTRAT")).value();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();

    // The notes taken, in display order: those of the focused note's customer, not invoiced yet.
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int keyColumn = h.field(QStringLiteral("ID_ENT_SORT")).index();
    const int nameColumn = h.field(QStringLiteral("DENOMINATION")).index();
    const int numberColumn = h.field(QStringLiteral("NUM_PIECE")).index();
    QList<int> notes;
    QStringList alreadyInvoiced;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= h.recordCount() || h.valueAt(row, nameColumn).toString() != customerName)
            continue;
        if (heldByAnInvoice(tr, h.valueAt(row, keyColumn)))
            alreadyInvoiced << h.valueAt(row, numberColumn).toString().trimmed();
        else
            notes << row;
    }
    if (notes.isEmpty()) {
        m_ui.inform(QString::fromUtf8(kNothingToInvoice));
        return std::nullopt;
    }

    qint64 invoice = 0;
    db::Savepoint savepoint(tr, QStringLiteral("SALES_TO_INVOICE"));
    try {
        QDate date = m_clock.today();
        if (detail::companySwitch(m_dm, QStringLiteral("DATE_FACT")) != 1)
            if (auto last = procedures::lastSalesDate(tr, kInvoice))
                date = *last;
        const QString number = drawSalesNumber(m_dm, kInvoice, depot);
        invoice = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral(
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                "ID_CLIENT, DENOMINATION, CONTRAT, ID_MAGAZIN, REFACTION, DESTOCKER, "
                "AJOUTER_CREANCE, F_POSE, CESSION, REGLEE, LOCKED, UTILISATEUR) VALUES (:ID, 1, :NUM, "
                ":D, :CLIENT, :NAME, :CONTRAT, :DEPOT, 1, 0, 0, 0, 0, 0, 1, :USR)"),
            {{QStringLiteral("ID"), invoice},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("D"), date},
             {QStringLiteral("CLIENT"), customer},
             {QStringLiteral("NAME"), customerName},
             {QStringLiteral("CONTRAT"), contract},
             {QStringLiteral("DEPOT"), depot},
             {QStringLiteral("USR"), m_login.userName}});

        documents::RowCopy lineCopy = kLineCopy;
        lineCopy.overrides = {{QStringLiteral("ID_ENTETE"), invoice},
                              {QStringLiteral("NATURE_SORTIE"), kInvoice},
                              {QStringLiteral("DATE_PIECE"), date},
                              {QStringLiteral("DESTOCKER"), 0},
                              {QStringLiteral("AJOUTER_CREANCE"), 0}};
        QMap<QString, Money> sums;
        QString observations;
        bool observationsFull = false;
        QVariant mode;
        for (int row : std::as_const(notes)) {
            h.moveTo(row);
            const QVariant note = h.field(QStringLiteral("ID_ENT_SORT")).value();
            // Whole references only: the column holds 254 characters, a cut reference would mislead.
            const QString reference =
                QStringLiteral("BL N° : ") + h.field(QStringLiteral("NUM_PIECE")).asString() +
                QStringLiteral(" DU : ") +
                h.field(QStringLiteral("DATE_PIECE")).asDate().toString(QStringLiteral("dd/MM/yyyy")) +
                QChar('\r');
            if (!observationsFull && observations.size() + reference.size() <= kObservationsLength)
                observations += reference;
            else
                observationsFull = true;
            for (const QVariant& line : lineKeys(tr, note))
                documents::copyRow(tr, lineCopy, line);
            h.edit();
            h.field(QStringLiteral("FACTURE")).setValue(1);
            h.field(QStringLiteral("ID_FACTURE")).setValue(invoice);
            h.post();
            for (const char* total : kSummedTotals)
                sums[QLatin1String(total)] += h.field(QLatin1String(total)).asMoney();
            mode = h.field(QStringLiteral("ID_REGLEMENT")).value();
        }

        QStringList sets;
        QVariantMap params{{QStringLiteral("ID"), invoice},
                           {QStringLiteral("OBS"), observations},
                           {QStringLiteral("MODE"), mode.isNull() ? QVariant(-1) : mode}};
        for (const char* total : kSummedTotals) {
            sets << QLatin1String(total) + QStringLiteral(" = :") + QLatin1String(total);
            params.insert(QLatin1String(total), QVariant::fromValue(sums.value(QLatin1String(total))));
        }
        db::executeSql(tr,
                       QStringLiteral("UPDATE ENTETE_SORTIES SET DESTOCKER = 0, AJOUTER_CREANCE = 0, %1, "
                                      "OBS = :OBS, ID_REGLEMENT = :MODE, CLASSE = 0 WHERE ID_ENT_SORT = :ID")
                           .arg(sets.join(QStringLiteral(", "))),
                       params);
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
    if (!alreadyInvoiced.isEmpty())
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
        documents::RowCopy header{QStringLiteral("ENTETE_SORTIES"),
                                  QStringLiteral("ID_ENT_SORT"),
                                  QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"),
                                  {QStringLiteral("NUM_PIECE")},
                                  {{QStringLiteral("NATURE_SORTIE"), kind},
                                   {QStringLiteral("NUM_PIECE"), QString::number(number)}}};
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
