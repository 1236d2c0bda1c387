/*
 * Saves, deletes, locks and lists weighbridge tickets by handing the general document code a
 * ticket schema and two small subclasses, one for the save and one for the list's actions. Saving,
 * deleting and locking go through openTicket(), which puts the wanted row into one dataset of the
 * data module; the subclasses then act on that row. The dataset is shared, so a later openTicket()
 * replaces the row and drops an edit still open in it. The register's list has a dataset of its
 * own, created on first use.
 */
#include "weighbridge/tickets.h"

#include "core/dataset/dataset.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_list.h"
#include "documents/document_numbering.h"
#include "documents/document_save.h"
#include "weighbridge/quarry_arithmetic.h"

namespace vorta::weighbridge {

namespace {

// The joined columns are named in a derived table, so that the filter row's conditions can name
// them; the period bounds stay inside, where the index on DATE_BRUTE serves them.
const QStringList kTicketListLines{
    "select * from (",
    "select B.ID_BUL, coalesce(B.IS_TRANSERED, 0) as IS_TRANSERED, coalesce(B.LOCKED, 0) as LOCKED,",
    "B.IS_AUTO, B.ACHAT_VENTE, B.NUM_BUL, cast(B.DATE_BRUTE as date) as DATE_BUL, B.DATE_BRUTE,",
    "T.MATRICULE, H.NOM, D.DEPRAT, C.DENOMINATION, A.DESIGNATION, B.BRUTE, B.TARE, B.NET",
    "from BULLETIN_PESEES B left join CAMION T on T.ID_CAMION = B.ID_CAMION",
    "left join CHAUFFEURS H on H.ID_CHAUFFEUR = B.ID_CHAUFFEUR",
    "left join DESTINATION D on D.ID_DESTINATION = B.ID_DESTINATION",
    "left join CLIENTS C on C.ID_CLIENT = B.ID_CLIENT",
    "left join ARTICLES A on A.ID_ART = B.ID_ARTICLE",
    "where B.DATE_BRUTE >= :DU and B.DATE_BRUTE < :LENDEMAIN_AU",
    ") R",
    "where 1 = 1",
    "and 1 = 1",
    "order by R.DATE_BRUTE, R.ID_BUL"};
// Counted from zero, entry 12 is "and 1 = 1": the alias ") R" is entry 10 and "where 1 = 1" entry
// 11. A line added or removed above it shifts the slot, and this number has to follow.
constexpr int kTicketFilterLine = 12;

// The family's save: a new ticket stored, locked and numbered, a modified one locked and posted, in the
// save's one savepoint.
class TicketSave : public documents::DocumentSave
{
public:
    using DocumentSave::DocumentSave;
    // Filled by saved(); TicketRegister::save() reads it only once the save has returned true.
    SavedTicket ticket;

protected:
    std::vector<Step> steps(int kind, bool inserted) override
    {
        // Only an inserted ticket gets the numbering step, so a modified one keeps the number it
        // has.
        if (inserted)
            return {lockStep(), numberStep(kind)};
        return {lockStep(), postStep()};
    }
    QString emptyLinesMessage() const override { return {}; }
    void saved() override
    {
        // Both values come from the header row, because the entry of a new ticket has no id and
        // its number was still the unnumbered mark when the fields were filled.
        ticket.id = header().field(m_schema.key).value().toLongLong();
        ticket.number = header().field(m_schema.number).asString();
    }
};

// The family's list, over the one ticket the register acts on.
class TicketList : public documents::DocumentList
{
public:
    TicketList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user)
        : DocumentList(dm, ui, clock, ticketSchema(), 0, user)
    {
    }
    // Gives changeGivenUp() a way to lock the ticket without going through a double click.
    void lockAgain() { writeLocked(1); }

protected:
    // A ticket whose deletion is declined stays as it was.
    void deleteDeclined() override {}
};

documents::DocumentSchema makeTicketSchema()
{
    documents::DocumentSchema s;
    s.name = QStringLiteral("TICKETS");
    s.headerDataset = QString::fromLatin1(kTicketDataset);
    s.headerTable = QStringLiteral("BULLETIN_PESEES");
    s.key = QStringLiteral("ID_BUL");
    s.number = QStringLiteral("NUM_BUL");
    s.date = QStringLiteral("DATE_BRUTE");
    s.closed.clear();
    s.lockNeedsRight = true;
    s.party = QStringLiteral("ID_CLIENT");
    s.deleteQuestion = QString::fromUtf8(ticket_texts::kConfirmDelete);
    s.numbering.perKind = {QStringLiteral("NUM_BUL_PESEES"), {}, QString::fromLatin1(kTicketSeries), {}};
    s.numbering.width = 5;
    s.life.newHeader = documents::NewHeader::Saved;
    return s;
}

} // namespace

const documents::DocumentSchema& ticketSchema()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // the save and list objects that receive it.
    static const documents::DocumentSchema schema = makeTicketSchema();
    return schema;
}

data::Dataset& openTicket(TDM& dm, const QVariant& id)
{
    data::Dataset& d = dm.ds(QString::fromLatin1(kTicketDataset));
    // An edit left open by an abandoned operation is dropped before the dataset moves to another
    // ticket.
    if (d.isEditing())
        d.cancel();
    documents::reopenWith(d, QStringLiteral("ID_BUL"), id);
    return d;
}

data::Dataset& openTicketList(TDM& dm, const QDate& from, const QDate& to)
{
    // The columns and the filter slot are declared once; later calls only change the period and
    // read again.
    if (!dm.hasDataset(QLatin1String(kTicketList))) {
        data::Dataset& d = dm.addDataset(QLatin1String(kTicketList), TDM::On::Company, kTicketListLines);
        d.declareSlot(QLatin1String(kTicketFilterSlot), kTicketFilterLine);
        for (const char* weight : {"BRUTE", "TARE", "NET"})
            d.defineField(QLatin1String(weight), data::FieldKind::Money)
                .setDisplayFormat(QStringLiteral("#,0"));
        d.defineField(QStringLiteral("DATE_BUL"), data::FieldKind::Date);
    }
    data::Dataset& d = dm.ds(QLatin1String(kTicketList));
    d.close();
    d.setParam(QStringLiteral("DU"), QDateTime(from, QTime(0, 0)));
    // The upper bound is the midnight after the last day and is itself excluded. For 1 to 3 March
    // the query takes DATE_BRUTE from 1 March 00:00 to before 4 March 00:00, so a ticket weighed
    // on 3 March at 23:59 is listed.
    d.setParam(QStringLiteral("LENDEMAIN_AU"), QDateTime(to.addDays(1), QTime(0, 0)));
    d.open();
    return d;
}

TicketRegister::TicketRegister(TDM& dm, UserInteraction& ui, const Clock& clock, qint64 userId)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_userId(userId)
{
}

documents::CheckResult TicketRegister::check(const TicketEntry& e)
{
    using documents::EntryField;
    // The first refusal ends the check, so the user is told of one problem at a time and sent to
    // one box.
    if (e.truck.isNull())
        return documents::refuseSaying(m_ui, EntryField::Truck, ticket_texts::kTruckRequired);
    if (e.party.isNull())
        return documents::refuseSaying(m_ui, EntryField::Party, ticket_texts::kPartyRequired);
    if (e.article.isNull())
        return documents::refuseSaying(m_ui, EntryField::Product, ticket_texts::kProductRequired);
    // Equal weights pass: a gross of 12000 with a tare of 12000 gives a net of 0, while a tare of
    // 12001 is refused.
    if (e.gross - e.tare < 0)
        return documents::refuseSaying(m_ui, EntryField::Weights, ticket_texts::kGrossBelowTare);
    return documents::CheckResult::accepted();
}

std::optional<SavedTicket> TicketRegister::save(const TicketEntry& e, documents::CheckResult* result)
{
    const documents::CheckResult checked = check(e);
    // The caller gets the answer on acceptance too, and before anything has been opened or
    // changed.
    if (result)
        *result = checked;
    if (!checked.ok)
        return std::nullopt;

    // A null id opens the dataset without a row, ready for the append below.
    data::Dataset& h = openTicket(m_dm, e.id ? QVariant(*e.id) : QVariant());
    const auto set = [&](const char* column, const QVariant& v) {
        h.field(QLatin1String(column)).setValue(v);
    };
    const auto setMoney = [&](const char* column, Money m) { h.field(QLatin1String(column)).set(m); };
    Money net;
    if (e.id) {
        // Another workstation may have deleted the ticket since "Modifier" opened it; there is
        // then no row to edit.
        if (!documents::hasCurrentRow(h)) {
            m_ui.error(QString::fromUtf8(documents::save_texts::kNotSaved)
                           .arg(QString::fromUtf8(ticket_texts::kTicketGone)));
            return std::nullopt;
        }
        // The weights, their dates, the number and the carrier stay as first saved.
        net = h.field(QStringLiteral("NET")).asMoney();
        h.edit();
    } else {
        // netWeight() takes the tare first and the gross second.
        net = netWeight(Money::fromInt(e.tare), Money::fromInt(e.gross));
        h.append();
        // Read once, so that DATE_TARE and DATE_BRUTE of a new ticket are the same instant.
        const QDateTime now = m_clock.now();
        set("NUM_BUL", ticketSchema().numbering.unnumbered);
        set("ID_TRANSPORTEUR", e.carrier);
        setMoney("TARE", Money::fromInt(e.tare));
        setMoney("BRUTE", Money::fromInt(e.gross));
        setMoney("NET", net);
        set("DATE_TARE", now);
        set("DATE_BRUTE", now);
    }
    // The net is the stored one for a modified ticket and the one just computed for a new ticket.
    // Of the results, only the transport amount is written to the row.
    const TicketAmounts a =
        ticketAmounts({net, e.unitPrice, e.flatPrice, e.transportPrice, e.flatTransport, e.unite});
    // A modified ticket may be transferred again.
    set("IS_TRANSERED", 0);
    set("IS_PU_FORFAIT", e.flatPrice ? 1 : 0);
    set("IS_PU_TR_FORFAIT", e.flatTransport ? 1 : 0);
    set("ID_CAMION", e.truck);
    set("ID_CLIENT", e.party);
    set("ID_ARTICLE", e.article);
    // Without a driver or a destination chosen the ticket keeps the one it has.
    if (!e.driver.isNull() || !e.id)
        set("ID_CHAUFFEUR", e.driver);
    if (!e.destination.isNull() || !e.id)
        set("ID_DESTINATION", e.destination);
    setMoney("P_U", e.unitPrice);
    setMoney("PR_TR", e.transportPrice);
    setMoney("MONTANT_TR", a.transportAmount);
    set("ACHAT_VENTE", e.purchase ? 0 : 1);
    set("IS_TARED", e.tareWeighed ? 1 : 0);
    set("IS_WEIGHTED", e.grossWeighed ? 1 : 0);
    set("IS_AUTO", e.automatic ? 1 : 0);

    // The second argument of save() tells a new ticket from a modified one, which decides the
    // steps TicketSave returns.
    TicketSave save(m_dm, m_ui, ticketSchema());
    if (!save.save(0, !e.id)) {
        // The row is still being edited after a failed save; cancelling gives up the values set
        // above.
        h.cancel();
        return std::nullopt;
    }
    return save.ticket;
}

bool TicketRegister::isUnlocked(qint64 id)
{
    // Asks the database and not the ticket dataset, so an edit in progress there is left alone. A
    // NULL in LOCKED counts as unlocked.
    return db::selectValue(
               m_dm.TR_VORTA,
               QStringLiteral("select coalesce(LOCKED, 0) from BULLETIN_PESEES where ID_BUL = :ID"),
               {{QStringLiteral("ID"), id}})
               .toInt() == 0;
}

bool TicketRegister::remove(qint64 id)
{
    // The list object is given no id: it acts on the row opened here, so this call has to come
    // first.
    openTicket(m_dm, id);
    TicketList list(m_dm, m_ui, m_clock, {m_userId, false});
    return list.remove();
}

void TicketRegister::lockClicked(qint64 id, bool onLockColumn, bool mayUnlock)
{
    openTicket(m_dm, id);
    // The right is passed along with the user's id; the list decides from both and from the column
    // clicked.
    TicketList list(m_dm, m_ui, m_clock, {m_userId, mayUnlock});
    list.doubleClick(onLockColumn);
}

void TicketRegister::changeGivenUp(qint64 id, WeighedTares& tares)
{
    // The tare a weighing wrote to the truck goes with the change.
    tares.putBack(m_dm.VORTA);
    data::Dataset& h = openTicket(m_dm, id);
    // The tares are already back by now, even when the ticket has been deleted meanwhile and there
    // is nothing left to lock.
    if (!documents::hasCurrentRow(h))
        return;
    TicketList list(m_dm, m_ui, m_clock, {m_userId, false});
    list.lockAgain();
}

} // namespace vorta::weighbridge
