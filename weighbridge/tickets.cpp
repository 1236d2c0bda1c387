#include "weighbridge/tickets.h"

#include "core/dataset/dataset.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "documents/document_data.h"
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
constexpr int kTicketFilterLine = 12;

} // namespace

data::Dataset& openTicketList(TDM& dm, const QDate& from, const QDate& to)
{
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
    d.setParam(QStringLiteral("LENDEMAIN_AU"), QDateTime(to.addDays(1), QTime(0, 0)));
    d.open();
    return d;
}

QString nextTicketNumber(std::optional<qint64> highest)
{
    return procedures::padNumber(highest.value_or(0) + 1, 5);
}

TicketRegister::TicketRegister(TDM& dm, UserInteraction& ui, const Clock& clock)
    : m_dm(dm), m_ui(ui), m_clock(clock)
{
}

std::optional<SavedTicket> TicketRegister::save(const TicketEntry& e, TicketBox* focus)
{
    const auto refuse = [&](const char* text, TicketBox box) -> std::optional<SavedTicket> {
        m_ui.warn(QString::fromUtf8(text));
        if (focus)
            *focus = box;
        return std::nullopt;
    };
    if (e.truck.isNull())
        return refuse(ticket_texts::kTruckRequired, TicketBox::Truck);
    if (e.party.isNull())
        return refuse(ticket_texts::kPartyRequired, TicketBox::Party);
    if (e.article.isNull())
        return refuse(ticket_texts::kProductRequired, TicketBox::Product);
    if (e.gross - e.tare < 0)
        return refuse(ticket_texts::kGrossBelowTare, TicketBox::Net);

    db::Transaction& tr = m_dm.TR_VORTA;
    db::Savepoint savepoint(tr, QStringLiteral("TICKET_SAVE"));
    SavedTicket saved;
    try {
        const auto money = [](Money m) { return QVariant::fromValue(m); };
        QVariantMap p{{QStringLiteral("TRUCK"), e.truck},
                      {QStringLiteral("PARTY"), e.party},
                      {QStringLiteral("ART"), e.article},
                      {QStringLiteral("DRIVER"), e.driver},
                      {QStringLiteral("DEST"), e.destination},
                      {QStringLiteral("PU"), money(e.unitPrice)},
                      {QStringLiteral("PR_TR"), money(e.transportPrice)},
                      {QStringLiteral("FLAT"), e.flatPrice ? 1 : 0},
                      {QStringLiteral("FLAT_TR"), e.flatTransport ? 1 : 0},
                      {QStringLiteral("AV"), e.purchase ? 0 : 1},
                      {QStringLiteral("TARED"), e.tareWeighed ? 1 : 0},
                      {QStringLiteral("WEIGHTED"), e.grossWeighed ? 1 : 0},
                      {QStringLiteral("AUTO"), e.automatic ? 1 : 0}};
        if (!e.id) {
            // The series stays locked until the commit below: a second workstation saving meanwhile
            // waits, then reads the number stored here.
            procedures::lockSeries(tr, QString::fromLatin1(kTicketSeries));
            saved.number = nextTicketNumber(procedures::highestTicketDigits(tr));
            saved.id = db::nextGeneratorValue(tr, QStringLiteral("BULLETIN_PESEES_ID_BUL_GEN"));
            const Money net = netWeight(Money::fromInt(e.tare), Money::fromInt(e.gross));
            const TicketAmounts a =
                ticketAmounts({net, e.unitPrice, e.flatPrice, e.transportPrice, e.flatTransport, e.unite});
            const QDateTime now = m_clock.now();
            p.insert({{QStringLiteral("ID"), saved.id},
                      {QStringLiteral("NUM"), saved.number},
                      {QStringLiteral("CARRIER"), e.carrier},
                      {QStringLiteral("TARE"), money(Money::fromInt(e.tare))},
                      {QStringLiteral("BRUTE"), money(Money::fromInt(e.gross))},
                      {QStringLiteral("NET"), money(net)},
                      {QStringLiteral("NOW"), now},
                      {QStringLiteral("MNT_TR"), money(a.transportAmount)}});
            db::executeSql(
                tr,
                QStringLiteral(
                    "insert into BULLETIN_PESEES (ID_BUL, NUM_BUL, IS_TRANSERED, IS_PU_FORFAIT, "
                    "IS_PU_TR_FORFAIT, "
                    "ID_CAMION, ID_CLIENT, ID_TRANSPORTEUR, ID_ARTICLE, ID_CHAUFFEUR, ID_DESTINATION, TARE, "
                    "BRUTE, "
                    "NET, DATE_TARE, DATE_BRUTE, P_U, PR_TR, MONTANT_TR, LOCKED, ACHAT_VENTE, IS_TARED, "
                    "IS_WEIGHTED, IS_AUTO) values (:ID, :NUM, 0, :FLAT, :FLAT_TR, :TRUCK, :PARTY, :CARRIER, "
                    ":ART, "
                    ":DRIVER, :DEST, :TARE, :BRUTE, :NET, :NOW, :NOW, :PU, :PR_TR, :MNT_TR, 1, :AV, :TARED, "
                    ":WEIGHTED, :AUTO)"),
                p);
        } else {
            saved.id = *e.id;
            // The weights, their dates, the number and the carrier stay as first saved.
            db::Query stored(tr,
                             QStringLiteral("select NET, NUM_BUL from BULLETIN_PESEES where ID_BUL = :ID"));
            stored.bind(QStringLiteral("ID"), saved.id);
            stored.open();
            if (!stored.next())
                throw std::runtime_error("Ce bulletin n'existe plus : un autre poste l'a supprimé.");
            saved.number = stored.value(1).toString();
            const TicketAmounts a = ticketAmounts({moneyFromVariant(stored.value(0)), e.unitPrice,
                                                   e.flatPrice, e.transportPrice, e.flatTransport, e.unite});
            p.insert(
                {{QStringLiteral("ID"), saved.id}, {QStringLiteral("MNT_TR"), money(a.transportAmount)}});
            db::executeSql(
                tr,
                QStringLiteral("update BULLETIN_PESEES set IS_TRANSERED = 0, IS_PU_FORFAIT = :FLAT, "
                               "IS_PU_TR_FORFAIT = :FLAT_TR, ID_CAMION = :TRUCK, ID_CLIENT = :PARTY, "
                               "ID_ARTICLE = :ART, ID_CHAUFFEUR = :DRIVER, ID_DESTINATION = :DEST, "
                               "P_U = :PU, PR_TR = :PR_TR, MONTANT_TR = :MNT_TR, LOCKED = 1, "
                               "ACHAT_VENTE = :AV, IS_TARED = :TARED, IS_WEIGHTED = :WEIGHTED, "
                               "IS_AUTO = :AUTO where ID_BUL = :ID"),
                p);
        }
        tr.commitRetaining();
        savepoint.release();
    } catch (const std::exception& ex) {
        const QString why = documents::failureMessage(ex);
        savepoint.rollback();
        savepoint.release();
        m_ui.error(QString::fromUtf8(ticket_texts::kSaveFailed).arg(why));
        return std::nullopt;
    }
    return saved;
}

bool TicketRegister::isUnlocked(qint64 id)
{
    return db::selectValue(
               m_dm.TR_VORTA,
               QStringLiteral("select coalesce(LOCKED, 0) from BULLETIN_PESEES where ID_BUL = :ID"),
               {{QStringLiteral("ID"), id}})
               .toInt() == 0;
}

bool TicketRegister::remove(qint64 id)
{
    if (!isUnlocked(id) || !m_ui.confirm(QString::fromUtf8(ticket_texts::kConfirmDelete)))
        return false;
    db::executeSql(
        m_dm.TR_VORTA,
        QStringLiteral("delete from BULLETIN_PESEES where ID_BUL = :ID and coalesce(LOCKED, 0) = 0"),
        {{QStringLiteral("ID"), id}});
    m_dm.TR_VORTA.commitRetaining();
    return true;
}

void TicketRegister::lockClicked(qint64 id, bool onLockColumn, bool mayUnlock)
{
    const bool unlocked = isUnlocked(id);
    int lock = 1;
    if (onLockColumn && mayUnlock)
        lock = unlocked ? 1 : 0;
    else if (onLockColumn)
        m_ui.warn(QString::fromUtf8(ticket_texts::kLocked));
    if (!unlocked && lock == 1)
        return;
    db::executeSql(m_dm.TR_VORTA, QStringLiteral("update BULLETIN_PESEES set LOCKED = :L where ID_BUL = :ID"),
                   {{QStringLiteral("L"), lock}, {QStringLiteral("ID"), id}});
    m_dm.TR_VORTA.commitRetaining();
}

} // namespace vorta::weighbridge
