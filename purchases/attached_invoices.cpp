/*
 * Ties third-party invoices to the current ENTET_ENTREES header and turns their sums into that
 * header's charge totals. The rules hang on the dataset's events: opening binds the header's id,
 * inserting stores a new header first, and field changes derive the total with tax and the
 * supplier's account. AttachedInvoices drives that dataset for a screen, which calls open() once
 * the header is current and closing() at the end. The totals are read from the table, so an
 * invoice still in edit counts only once posted.
 */
#include "purchases/attached_invoices.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"

namespace vorta::purchases {

using data::Dataset;
using data::Field;
using namespace attached_texts;

namespace {

const QString kName = QStringLiteral("FACT_DD_JOINT");

// The header columns each kind's sums go to.
struct KindColumns
{
    const char* kind;
    const char* prefix;
};
// The kind is compared with TYPE_FACT in the sums' query, and the prefix is completed with HT, TVA
// or TTC: "D.D." fills TOTAL_DD_HT, TOTAL_DD_TVA and TOTAL_DD_TTC.
constexpr KindColumns kKinds[] = {{"D.D.", "TOTAL_DD_"},
                                  {"TRANSPORT", "TOTAL_TRANSPORT_"},
                                  {"TRANSIT", "TOTAL_TRANSITE_"},
                                  {"AUTRES", "TOTAL_AUTRES_"}};

QVariant headerId(TDM& dm)
{
    return documents::currentValue(dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT"));
}

} // namespace

QStringList attachedInvoiceKinds()
{
    QStringList out;
    for (const KindColumns& k : kKinds)
        out << QLatin1String(k.kind);
    return out;
}

void installAttachedInvoiceRules(TDM& dm)
{
    Dataset& d = dm.ds(kName);
    d.beforeOpen.add([&dm](Dataset& a) { a.setParam(QStringLiteral("ID_ENT_ENT"), headerId(dm)); });
    // An invoice refers to a stored header.
    d.beforeInsert.add([&dm](Dataset&) {
        Dataset& h = dm.ENTET_ENTREES();
        if (h.state() == data::DatasetState::Insert) {
            // The post gives the invoice a stored header to refer to, and edit() reopens it so
            // that its entry can go on. The header has then left Insert, so a second invoice skips
            // this block.
            h.post();
            h.edit();
            dm.TR_VORTA.commitRetaining();
        }
    });
    d.afterInsert.add([&dm](Dataset& a) { a.field(QStringLiteral("ID_DD")).setValue(headerId(dm)); });
    for (const char* column : {"MNT_HT", "TVA", "TIMBRE"})
        d.defineField(QLatin1String(column)).onChange.add([&d](Field&) {
            // A change in one part sums all three again: MNT_HT 1000, TVA 190 and TIMBRE 10 give a
            // TTC of 1200.
            Money ttc;
            for (const char* part : {"MNT_HT", "TVA", "TIMBRE"})
                ttc += d.field(QLatin1String(part)).asMoney();
            d.field(QStringLiteral("TTC")).setValue(QVariant::fromValue(ttc));
        });
    // The supplier's own account, whichever row a list stands on.
    d.defineField(QStringLiteral("ID_FOURN")).onChange.add([&d](Field& f) {
        d.field(QStringLiteral("CPTE_TIER"))
            .setValue(f.isNull()
                          ? QVariant()
                          : db::selectValue(d.transaction(),
                                            QStringLiteral("SELECT CPTE FROM CLIENTS WHERE ID_CLIENT = :ID"),
                                            {{QStringLiteral("ID"), f.value()}}));
    });
}

AttachedInvoices::AttachedInvoices(TDM& dm, UserInteraction& ui) : m_dm(dm), m_ui(ui) {}

Dataset& AttachedInvoices::invoices() const
{
    return m_dm.ds(kName);
}

void AttachedInvoices::open()
{
    Dataset& d = invoices();
    // Closed first so that opening runs beforeOpen again and binds the header that is current now.
    d.close();
    d.open();
}

void AttachedInvoices::close()
{
    Dataset& d = invoices();
    if (d.isEditing())
        d.cancel();
    d.close();
}

bool AttachedInvoices::add()
{
    Dataset& d = invoices();
    if (d.isEditing())
        d.post();
    d.append();
    return true;
}

void AttachedInvoices::post()
{
    Dataset& d = invoices();
    if (d.isEditing())
        d.post();
}

void AttachedInvoices::cancelEdit()
{
    Dataset& d = invoices();
    if (d.isEditing())
        d.cancel();
}

bool AttachedInvoices::remove()
{
    Dataset& d = invoices();
    // An invoice still in Insert has no stored row to delete; cancelEdit() is the way to drop it.
    if (!documents::hasCurrentRow(d) || d.state() == data::DatasetState::Insert)
        return false;
    if (!m_ui.confirm(QString::fromUtf8(kConfirmDelete)))
        return false;
    d.remove();
    return true;
}

bool AttachedInvoices::kindLeft()
{
    Dataset& d = invoices();
    if (d.state() == data::DatasetState::Insert) {
        // The answer only decides whether another row follows: the new invoice is posted on No as
        // well.
        const bool another = m_ui.confirm(QString::fromUtf8(kAddAnother));
        d.post();
        if (!another)
            return false;
        d.append();
        return true;
    }
    if (d.isEditing())
        d.post();
    return false;
}

void AttachedInvoices::closing()
{
    if (m_ui.confirm(QString::fromUtf8(kUpdateTotals)))
        writeHeaderTotals();
}

void AttachedInvoices::writeHeaderTotals()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    const QVariant id = headerId(m_dm);
    if (!h.isEditing())
        h.edit();
    for (const KindColumns& k : kKinds) {
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("SELECT SUM(MNT_HT) AS HT, SUM(TVA) AS TVA, SUM(TIMBRE) AS TIMBRE, "
                                   "SUM(TTC) AS TTC FROM FACT_DD_JOINTE "
                                   "WHERE ID_DD = :ID_ENT_ENT AND TYPE_FACT = :TP"));
        q.bind(QStringLiteral("ID_ENT_ENT"), id);
        q.bind(QStringLiteral("TP"), QLatin1String(k.kind));
        // A sum without GROUP BY returns one row even when no invoice matches, with null sums, so
        // the null test on TTC is what detects an empty kind.
        q.open();
        // A kind no invoice carries keeps the total typed on the file: the sums replace only what the
        // invoices bill.
        if (!q.next() || q.fieldValue(QStringLiteral("TTC")).isNull())
            continue;
        for (const char* part : {"HT", "TVA", "TTC"}) {
            const Money sum = moneyFromVariant(q.fieldValue(QLatin1String(part)));
            h.field(QLatin1String(k.prefix) + QLatin1String(part)).setValue(QVariant::fromValue(sum));
        }
    }
}

} // namespace vorta::purchases
