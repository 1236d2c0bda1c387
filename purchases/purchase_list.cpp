/*
 * Runs the list of purchase documents of one kind. It opens the datasets the entry screen reads,
 * presets a new header, copies a document into a credit note, pads file numbers and sets flags on
 * the current row. Flags and file numbers are changed through the dataset, posted and then
 * committed with commitRetaining, which keeps the transaction's context. The credit note is
 * written through a DocumentWriter.
 */
#include "purchases/purchase_list.h"

#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "documents/document_data.h"
#include "documents/document_life.h"
#include "documents/document_writer.h"
#include "purchases/purchase_schema.h"
#include "stock/other_movement_prints.h"

namespace vorta::purchases {

using data::Dataset;

// Pads on the left to five characters: "42" becomes "00042" and an empty number "00000". Five
// characters or more come back unchanged, so nothing is cut.
QString organisedNumber(const QString& number)
{
    QString n = number;
    while (n.size() < 5)
        n.prepend(QLatin1Char('0'));
    return n;
}

PurchaseList::PurchaseList(TDM& dm, UserInteraction& ui, const Clock& clock, int kind,
                           documents::ListUser user)
    : DocumentList(dm, ui, clock, purchaseSchema(), kind, user)
{
}

void PurchaseList::openForEntry(bool)
{
    stock::ensureOtherMovementQueries(m_dm);
    for (const char* name : {"REGLEMENTS", "PRODUIT_ACHAT_LOCAL", "CHAUFFEURS", "CAMIONS", "DESTINATION"})
        documents::opened(m_dm.ds(QLatin1String(name)));
    documents::opened(m_dm.MAGAZINS());
    Dataset& suppliers = m_dm.ds(QStringLiteral("CLIENTS"));
    documents::reopenWith(suppliers, QStringLiteral("C"), 0);
}

// Fills a header already open for writing and does not post it. The file date and the invoice date
// share one proposed date, while DATE_SAISIE is today's date by the clock. The depot is preset
// only if PARAMETRES names one.
void PurchaseList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("NUM_DOS")).setValue(QStringLiteral("0"));
    h.field(QStringLiteral("LOCKED")).setValue(1);
    h.field(QStringLiteral("NATURE_ENTREE")).setValue(kind());
    const QDate date = documents::firstDate(m_dm, m_clock, schema(), kind());
    h.field(QStringLiteral("DATE_DOS")).setValue(date);
    h.field(QStringLiteral("DATE_FACT")).setValue(date);
    h.field(QStringLiteral("DATE_SAISIE")).setValue(m_clock.today());
    Dataset& p = documents::opened(m_dm.PARAMETRES());
    if (documents::hasCurrentRow(p) && !p.field(QStringLiteral("ID_DEPOT_ACHAT")).isNull())
        h.field(QStringLiteral("ID_MAGAZIN")).setValue(p.field(QStringLiteral("ID_DEPOT_ACHAT")).value());
}

// Copies the current document with its lines and leaves the source as it is. Returns false,
// without a message, when no document is current.
bool PurchaseList::transferToCreditNote()
{
    Dataset& h = documents();
    if (!documents::hasCurrentRow(h))
        return false;
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant source = h.field(QStringLiteral("ID_ENT_ENT")).value();
    documents::DocumentWriter writer(m_dm, schema(), m_clock, &m_ui);
    // The number, the header and the lines are handled inside one write call, so the number is
    // drawn as part of the same work as the header that uses it.
    writer.write([&] {
        // Numbered in the credit notes' series of supplier invoice numbers; the rest copied as it stands.
        const int number = procedures::nextEntryNumber(tr, kCreditNote);
        const qint64 note =
            writer.copyHeaderAsIs(source, {{QStringLiteral("NATURE_ENTREE"), kCreditNote},
                                           {QStringLiteral("NUM_FACT"), QString::number(number)}});
        db::Query q(tr,
                    QStringLiteral("SELECT ID_ENTREE FROM ENTREES WHERE ID_ENTETE = :ID ORDER BY ID_ENTREE"));
        q.bind(QStringLiteral("ID"), source);
        q.open();
        // The line IDs are all collected before the first copy, because copyLine adds rows to the
        // very table this query reads.
        std::vector<QVariant> sourceLines;
        while (q.next())
            sourceLines.push_back(q.fieldValue(QStringLiteral("ID_ENTREE")));
        for (const QVariant& line : sourceLines)
            writer.copyLine(line, note, {{QStringLiteral("NATURE_ENTREE"), kCreditNote}});
    });
    m_ui.inform(QString::fromUtf8(list_texts::kTransferDone));
    return true;
}

void PurchaseList::organiseNumbers()
{
    Dataset& h = documents();
    if (!h.isActive())
        return;
    const int focused = h.recNo();
    h.fetchAll();
    for (int row = 0; row < h.recordCount(); ++row) {
        h.moveTo(row);
        const QString now = h.field(QStringLiteral("NUM_DOS")).asString();
        const QString organised = organisedNumber(now);
        // A number already in shape is skipped, so its row is neither edited nor posted.
        if (organised == now)
            continue;
        h.edit();
        h.field(QStringLiteral("NUM_DOS")).setValue(organised);
        h.post();
    }
    // One commit covers all the renumbered rows, after the loop.
    m_dm.TR_VORTA.commitRetaining();
    // The user stays on the document he was on, with its lines.
    if (focused >= 0 && focused < h.recordCount())
        h.moveTo(focused);
    documentFocused();
}

// Writes the asked state whatever the flag held before, so calling it twice with the same value
// changes nothing, unlike toggle.
void PurchaseList::setInvoiced(bool invoiced)
{
    Dataset& h = documents();
    if (!documents::hasCurrentRow(h))
        return;
    h.edit();
    h.field(QStringLiteral("FACTURE")).setValue(invoiced ? 1 : 0);
    h.post();
    m_dm.TR_VORTA.commitRetaining();
}

void PurchaseList::toggle(const char* column)
{
    Dataset& h = documents();
    if (!documents::hasCurrentRow(h))
        return;
    h.edit();
    data::Field& f = h.field(QLatin1String(column));
    f.setValue(f.asInt() == 0 && !f.isNull() ? 1 : 0);
    h.post();
    m_dm.TR_VORTA.commitRetaining();
}

void PurchaseList::toggleSettled()
{
    toggle("REGLEE");
}

void PurchaseList::toggleTransportSettled()
{
    toggle("IS_SOLDE_TRANSP");
}

} // namespace vorta::purchases
