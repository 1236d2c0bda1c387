// One workstation of the several-workstations run: logged in as its own user on a company served by
// a Firebird server, it saves, each round of a family drawn at random, invoices, delivery notes and
// counter sales with random lines through the sales list and the entry screen's logic (line rules,
// stock guard, "Valider"), some of them over the stock so that the guard refuses them; customer
// settlements through the settlement entry; expenses through the expense list and entry; weighbridge
// tickets through the ticket register; production sheets through the production list's "Ajouter" and
// the sheet entry (a product line and a consumption line typed); invoices of the bags of one lot
// through the entry with the lot guard, the lot's count running out during the run; until its time
// or its count is used up.
//
// Its journal gets "B <kind> <id>" when a save starts, "C <kind> <number> <id>" once it is committed and
// "R <kind>" when a document was refused, each flushed at once, so that whoever kills it knows what
// it reported. The kind is the sales document's (1, 2, 3) or the family's (soak_rig.h: 101 settlement,
// 102 expense, 103 ticket, 104 production sheet, 105 lot sale). A production sheet is numbered and
// stored at "Ajouter": its "B" comes before, with id 0. It ends with a summary line on
// standard output: "saved N refused N retried N lost N longest_ms N".
//
//   soak_workstation --company PATH --list PATH --user NAME --user-id N --journal FILE
//                    [--seconds S] [--count N] [--seed N]
// The server and its account come from the file named by VORTA_FBSERVER_ENV (scripts/fbserver.sh).
#include "core/common/clock.h"
#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/scripted_interaction.h"
#include "production/production_list.h"
#include "production/production_sheet.h"
#include "sales/lots/lot_stock.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"
#include "sales/tests/soak/soak_rig.h"
#include "stock/entry_document_rules.h"
#include "treasury/expenses.h"
#include "treasury/settlement_entry.h"
#include "weighbridge/tickets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace vorta;

namespace {

struct Options
{
    QString company, list, user, journal;
    int userId = 0;
    int seconds = 30;
    int count = 0; // 0: no limit but the time
    unsigned seed = 1;
};

struct ServerAccount
{
    QString server, user, password;
};

ServerAccount readServer()
{
    QFile f(qEnvironmentVariable("VORTA_FBSERVER_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("VORTA_FBSERVER_ENV does not name the server's settings");
    QString host, port;
    ServerAccount a;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "FB_HOST")
            host = value;
        else if (key == "FB_PORT")
            port = value;
        else if (key == "FB_USER")
            a.user = value;
        else if (key == "FB_PASSWORD")
            a.password = value;
    }
    a.server = host + "/" + port;
    return a;
}

// The data module as the program opens a company for a user, with the sales rules and the stock
// module's exit guard.
struct Session
{
    TDM dm;
    ScriptedInteraction ui;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    std::unique_ptr<sales::lots::LotStockGuard> lotGuard;
    rules::SalesRulesDeps deps;
    sales::SalesLogin login;
    QTemporaryDir programDir;

    Session(const Options& o, const ServerAccount& server, const Clock& clock)
    {
        dm.DataModuleCreate({server.user, server.password});
        dm.VORTA.setDatabaseName(db::connectionString(server.server, o.company));
        dm.GEST_DOS.setDatabaseName(db::connectionString(server.server, o.list));
        dm.VORTA.connect();
        dm.GEST_DOS.connect();
        exitGuard = std::make_unique<stock::StockGuard>(dm.TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        lotGuard = std::make_unique<sales::lots::LotStockGuard>(dm.TR_VORTA);
        deps.clock = &clock;
        const QString user = o.user;
        deps.userName = [user] { return user; };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        rules::installSalesLineRules(dm, deps);
        rules::installSalesHeaderRules(dm, deps);
        treasury::installExpenseRules(dm, deps.userName);
        stock::installEntryDocumentRules(dm, {&clock, deps.userName});
        dm.PARAMETRES().open();
        dm.MAGAZINS().open();
        dm.ds("REGLEMENTS").open();
        dm.ds("COMPTES").open();
        dm.setCurrentUserId(o.userId);
        dm.DOSSIERS().open();
        login.userName = o.user;
        login.userId = o.userId;
    }

    // What the main-menu command does before it shows the list of a kind.
    std::unique_ptr<sales::SalesList> openList(int kind, const Clock& clock)
    {
        data::Dataset& h = dm.ENTET_SORTIES();
        h.close();
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        h.setParam("NATURE_SORTIE", kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        data::Dataset& clients = dm.CLIENTS();
        clients.close();
        clients.setSqlLine(1, kind == 3 ? "WHERE ((CLIENT = :C) or (MIXTE = 1))"
                                        : "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 1);
        clients.open();
        h.open();
        return std::make_unique<sales::SalesList>(dm, ui, clock, login,
                                                  sales::SalesListOptions{kind, programDir.path()});
    }
};

const QDate kYearStart(2026, 1, 1);
const QDate kYearEnd(2026, 12, 31);

struct Line
{
    int article;
    double quantity;
    int price;
    int vatRate;
    QString lot; // REF_ENTREE of a lot sale's line
};

struct Tally
{
    int saved = 0, refused = 0, retried = 0, lost = 0;
    qint64 longestMs = 0;
};

bool isLockConflict(const QStringList& messages)
{
    for (const QString& m : messages)
        if (m.contains(QStringLiteral("un autre poste")) || m.contains(QStringLiteral("verrou")))
            return true;
    return false;
}

bool isConnectionLost(const QStringList& messages)
{
    for (const QString& m : messages)
        if (m.contains(QStringLiteral("connexion"), Qt::CaseInsensitive) ||
            m.contains(QStringLiteral("serveur"), Qt::CaseInsensitive))
            return true;
    return false;
}

class Workstation
{
public:
    Workstation(const Options& o, FILE* journal) : m_o(o), m_journal(journal), m_random(o.seed) {}

    // One document of a family drawn at random typed and saved; throws db::DatabaseError when the
    // connection is gone.
    void document(Session& s)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        const int family = pick(m_random);
        if (family < 40)
            salesDocument(s, false);
        else if (family < 53)
            settlement(s);
        else if (family < 66)
            expense(s);
        else if (family < 78)
            ticket(s);
        else if (family < 89)
            productionSheet(s);
        else
            salesDocument(s, true);
    }

    // A transformation sheet as the production list's "Ajouter" and its entry's "Valider" make it: the
    // tiles made, the cement they took typed in the consumption grid (now and then more than the
    // materials depot holds).
    void productionSheet(Session& s)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        const double made = 1 + pick(m_random) % 20;
        const double cement = pick(m_random) < 5 ? 10000000 : 1 + pick(m_random) % 4;
        production::openProductionSheets(s.dm, production::kTransformation, kYearStart, kYearEnd);
        production::ProductionList list(s.dm, s.ui, m_clock, production::kTransformation,
                                        {s.login.userId, false});
        bool shown = false, saved = false;
        qint64 id = 0;
        // The sheet is numbered and stored by "Ajouter" itself.
        begin(soak::kProductionKind, 0);
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            s.ui.messages.clear();
            list.add([&] {
                shown = true;
                production::ProductionSheetSettings settings;
                settings.isNew = true;
                settings.variant = production::kTransformation;
                settings.userName = s.login.userName;
                settings.stockGuard = s.guard.get();
                production::ProductionSheetEntry e(s.dm, s.ui, production::productionSchema(), settings);
                id = e.header().field("ID_ENT_ENT").value().toLongLong();
                if (fillSheet(s, e, made, cement))
                    saved = retried([&] { return e.save().ok; }, s);
                if (!saved)
                    e.cancel();
            });
            if (shown || !isLockConflict(s.ui.messages))
                break;
            ++m_tally.retried;
        }
        list.close();
        production::closeProductionSheets(s.dm);
        end(s, saved, soak::kProductionKind, id,
            "SELECT NUM_FACT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :ID");
    }

    // The product, its norm and its quantity as the boxes write them, then one consumption line of
    // cement picked in the grid; false when a box or the line was refused.
    bool fillSheet(Session& s, production::ProductionSheetEntry& e, double made, double cement)
    {
        try {
            data::Dataset& p = e.product();
            if (!p.isEditing())
                p.edit();
            p.field("ID_ARTICLE").setValue(soak::kSheetProduct);
            if (!e.productExit().ok)
                return false;
            p.field("ID_NORME").setValue(soak::kSheetNorm);
            if (!e.normExit().ok)
                return false;
            e.quantityEnter();
            if (!p.isEditing())
                p.edit();
            p.field("QUANTITE").setValue(made);
            if (!e.quantityExit().ok)
                return false;
            e.gridEnter();
            data::Dataset& l = e.lines();
            l.append();
            data::Dataset& picker = e.picker();
            const std::optional<int> row = picker.find("REF", QString::fromLatin1(soak::kSheetMaterial));
            if (!row || !e.pickMaterial(picker, *row))
                return false;
            l.field("QUANTITE").setValue(cement);
            l.post();
            return e.gridExit();
        } catch (const data::ValidationError& err) {
            s.ui.messages << err.message();
            return false;
        } catch (const db::DatabaseError& err) {
            // The screen says it ("réessayez dans un instant": the tiles' row is held by another
            // workstation's sheet being typed, its last price written by the product line) and the user
            // gives the sheet up; a lost server ends the session.
            if (err.category() == db::ErrorCategory::ConnectionLost)
                throw;
            s.ui.messages << db::failureReason(err);
            return false;
        }
    }

    // A sale's weighing ticket as the ticket screen's "Valider" saves it.
    void ticket(Session& s)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        weighbridge::TicketEntry e;
        e.truck = 1;
        e.party = 1 + pick(m_random) % 2;
        e.article = 1 + pick(m_random) % 3;
        e.driver = 1;
        e.destination = 1;
        e.tare = 9000;
        e.gross = 9000 + 100 * (1 + pick(m_random));
        e.tareWeighed = e.grossWeighed = true;
        e.unitPrice = Money::fromInt(850);
        e.transportPrice = Money::fromDouble(0.5);
        weighbridge::TicketRegister reg(s.dm, s.ui, m_clock, s.login.userId);
        begin(soak::kTicketKind, 0);
        std::optional<weighbridge::SavedTicket> saved;
        const bool ok = retried(
            [&] {
                saved = reg.save(e);
                return bool(saved);
            },
            s);
        end(s, ok, soak::kTicketKind, ok ? saved->id : 0,
            "SELECT NUM_BUL FROM BULLETIN_PESEES WHERE ID_BUL = :ID");
    }

    // A customer payment as the settlement list's "Ajouter" and its entry's "Valider" make it.
    void settlement(Session& s)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        treasury::SettlementEntry entry(s.dm, s.ui, m_clock);
        entry.openFor(treasury::settlement_kinds::CustomerPayment, kYearStart, kYearEnd);
        entry.appendNew(treasury::settlement_kinds::CustomerPayment);
        data::Dataset& r = entry.rows();
        r.field("ID_CPTE").setValue(1 + pick(m_random) % 2);
        r.field("ID_TIER").setValue(1 + pick(m_random) % 2);
        r.field("MONTANT").set(Money::fromInt(100 + 37 * pick(m_random)));
        treasury::SettlementOpening opening;
        opening.kind = treasury::settlement_kinds::CustomerPayment;
        opening.isNew = true;
        begin(soak::kSettlementKind, r.field("ID_REGL").value().toLongLong());
        const bool saved = retried([&] { return entry.validate(opening).ok; }, s);
        const qint64 id = r.field("ID_REGL").value().toLongLong();
        if (!saved)
            entry.cancel(opening);
        end(s, saved, soak::kSettlementKind, id, "SELECT NUM_PIECE FROM REGL_TIERS WHERE ID_REGL = :ID");
    }

    // An expense as the expense list's "Ajouter" and its entry's "Valider" make it.
    void expense(Session& s)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        data::Dataset& rows = s.dm.ds("DEPENSES");
        rows.close();
        rows.setParam("d1", kYearStart);
        rows.setParam("d2", kYearEnd);
        rows.open();
        treasury::ExpenseList list(s.dm, s.ui, m_clock, {s.login.userId, false});
        list.setPeriod(kYearStart, kYearEnd);
        bool saved = false;
        qint64 id = 0;
        s.ui.messages.clear();
        list.add([&] {
            treasury::TreasuryRowEntry entry(s.dm, s.ui, treasury::TreasuryRow::Expense, true);
            data::Dataset& row = entry.row();
            row.field("ID_CPTE").setValue(1 + pick(m_random) % 2);
            row.field("MONTANT_HT").set(Money::fromInt(50 + 13 * pick(m_random)));
            if (pick(m_random) < 30)
                row.field("MONTANT_TVA").set(Money::fromInt(pick(m_random)));
            begin(soak::kExpenseKind, row.field("ID_DEP").value().toLongLong());
            saved = retried([&] { return entry.validate().ok; }, s);
            id = row.field("ID_DEP").value().toLongLong();
            if (!saved)
                entry.cancel();
        });
        end(s, saved, soak::kExpenseKind, id, "SELECT NUM_DEP FROM DEPENSES WHERE ID_DEP = :ID");
    }

    void begin(int kind, qint64 id)
    {
        std::fprintf(m_journal, "B %d %lld\n", kind, id);
        std::fflush(m_journal);
    }

    // "Valider" pressed again while another workstation holds the series too long.
    bool retried(const std::function<bool()>& save, Session& s)
    {
        QElapsedTimer waited;
        waited.start();
        bool saved = false;
        for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
            s.ui.messages.clear();
            saved = save();
            if (saved || !isLockConflict(s.ui.messages))
                break;
            ++m_tally.retried;
        }
        m_tally.longestMs = std::max(m_tally.longestMs, waited.elapsed());
        return saved;
    }

    // The journal's end of a save, the committed number read back by the key.
    void end(Session& s, bool saved, int kind, qint64 id, const char* numberSql)
    {
        if (saved) {
            const QString number = db::selectValue(s.dm.TR_VORTA, numberSql, {{"ID", id}}).toString();
            std::fprintf(m_journal, "C %d %s %lld\n", kind, qPrintable(number), id);
            std::fflush(m_journal);
            ++m_tally.saved;
            return;
        }
        std::fprintf(m_journal, "R %d\n", kind);
        std::fflush(m_journal);
        ++m_tally.refused;
        if (isConnectionLost(s.ui.messages))
            throw db::DatabaseError(db::ErrorCategory::ConnectionLost, s.ui.messages.join(" | "));
    }

    // An invoice, delivery note or counter sale with random lines; with `lot`, an invoice of one or two
    // lines of bags of the soak's lot, through the lot guard.
    void salesDocument(Session& s, bool lot)
    {
        std::uniform_int_distribution<int> pick(0, 99);
        const int roll = pick(m_random);
        const int kind = lot ? 1 : roll < 40 ? 1 : roll < 75 ? 2 : 3;
        const int journalKind = lot ? soak::kLotSaleKind : kind;
        std::vector<Line> lines;
        const int count = lot ? 1 + pick(m_random) % 2 : 1 + pick(m_random) % 4;
        for (int i = 0; i < count; ++i) {
            const int a = pick(m_random) % 3;
            const Line catalogue[] = {{1, 0, 1000, 19}, {2, 0, 250, 19}, {3, 0, 750, 9}};
            Line l = lot ? Line{soak::kLotArticle, 0, 800, 9, QString::fromLatin1(soak::kLot)} : catalogue[a];
            // Now and then a quantity no depot holds: the guard must refuse it. The lot runs out on
            // its own.
            l.quantity = lot                  ? 1 + pick(m_random) % 6
                         : pick(m_random) < 8 ? 10000000
                                              : 1 + pick(m_random) % 5;
            lines.push_back(l);
        }
        const int customer = kind == 3 ? 0 : 1 + pick(m_random) % 2;
        const int mode = kind == 3 ? 2 : 1 + pick(m_random) % 2;

        auto list = s.openList(kind, m_clock);
        s.ui.messages.clear();
        bool saved = false;
        qint64 id = 0;
        list->add([&](const sales::EntryRequest& r) {
            sales::EntryOptions eo;
            eo.kind = r.kind;
            eo.inserted = r.inserted;
            eo.stockGuard = lot ? static_cast<rules::StockGuard*>(s.lotGuard.get()) : s.guard.get();
            if (lot)
                eo.lotList = &sales::lots::lotList(s.dm);
            sales::SalesEntry e(s.dm, s.ui, m_clock, s.login, eo);
            e.show();
            if (fill(s, e, customer, mode, lines)) {
                id = s.dm.ENTET_SORTIES().field("ID_ENT_SORT").value().toLongLong();
                std::fprintf(m_journal, "B %d %lld\n", journalKind, id);
                std::fflush(m_journal);
                QElapsedTimer waited;
                waited.start();
                // A series held too long by another workstation: the user tries again.
                for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
                    s.ui.messages.clear();
                    saved = e.save();
                    if (saved || !isLockConflict(s.ui.messages))
                        break;
                    ++m_tally.retried;
                }
                m_tally.longestMs = std::max(m_tally.longestMs, waited.elapsed());
            }
            if (saved) {
                // The screen may already stand on a fresh document: the committed one is read back
                // by the key it had while it was typed.
                const QString number =
                    db::selectValue(s.dm.TR_VORTA,
                                    "SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID",
                                    {{"ID", id}})
                        .toString();
                std::fprintf(m_journal, "C %d %s %lld\n", journalKind, qPrintable(number), id);
                std::fflush(m_journal);
            } else {
                std::fprintf(m_journal, "R %d\n", journalKind);
                std::fflush(m_journal);
                e.cancel();
            }
            e.close();
        });
        if (saved) {
            ++m_tally.saved;
        } else {
            ++m_tally.refused;
            if (isConnectionLost(s.ui.messages))
                throw db::DatabaseError(db::ErrorCategory::ConnectionLost, s.ui.messages.join(" | "));
        }
    }

    int run()
    {
        const ServerAccount server = readServer();
        QElapsedTimer clock;
        clock.start();
        const qint64 until = qint64(m_o.seconds) * 1000;
        int done = 0;
        while (clock.elapsed() < until && (m_o.count == 0 || done < m_o.count)) {
            std::unique_ptr<Session> s;
            try {
                s = std::make_unique<Session>(m_o, server, m_clock);
                while (clock.elapsed() < until && (m_o.count == 0 || done < m_o.count)) {
                    document(*s);
                    ++done;
                }
            } catch (const db::DatabaseError& e) {
                if (e.category() != db::ErrorCategory::ConnectionLost)
                    throw;
                // The server went away: say so, wait, attach again.
                ++m_tally.lost;
                std::fprintf(stderr, "%s : connexion au serveur perdue, nouvelle tentative : %s\n",
                             qPrintable(m_o.user), e.what());
                s.reset();
                if (m_tally.lost > 50) {
                    std::fprintf(stderr, "%s : le serveur ne répond plus, arrêt du poste.\n",
                                 qPrintable(m_o.user));
                    break;
                }
                QThread::msleep(500);
            }
        }
        std::printf("saved %d refused %d retried %d lost %d longest_ms %lld\n", m_tally.saved,
                    m_tally.refused, m_tally.retried, m_tally.lost, m_tally.longestMs);
        return 0;
    }

private:
    // Header and lines as the entry screen's boxes and grid fill them; false when a check or a line
    // was refused.
    bool fill(Session& s, sales::SalesEntry& e, int customer, int mode, const std::vector<Line>& lines)
    {
        data::Dataset& h = s.dm.ENTET_SORTIES();
        if (!e.dateExit().ok)
            return false;
        h.field("ID_CLIENT").setValue(customer);
        e.customerExit();
        h.field("ID_REGLEMENT").setValue(mode);
        if (!e.gridEnter().ok)
            return false;
        data::Dataset& sl = s.dm.SORTIES();
        for (size_t i = 0; i < lines.size(); ++i) {
            try {
                if (i > 0) {
                    sl.post();
                    sl.append();
                } else if (!sl.isEditing()) {
                    sl.append();
                }
                sl.field("ID_ARTICLE").setValue(lines[i].article);
                if (!lines[i].lot.isEmpty()) {
                    sl.field("REF_ENTREE").setValue(lines[i].lot);
                    sl.field("CR_U").set(Money::fromInt(soak::kLotCost));
                }
                sl.field("TAUX_TVA").set(Money::fromInt(lines[i].vatRate));
                sl.field("QUANTITE").setValue(lines[i].quantity);
                sl.field("P_U_A_REM").set(Money::fromInt(lines[i].price));
            } catch (const data::ValidationError& err) {
                s.ui.messages << err.message();
                return false;
            }
        }
        return e.gridExit();
    }

    Options m_o;
    FILE* m_journal;
    std::mt19937 m_random;
    SystemClock m_clock;
    Tally m_tally;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == "--company")
            o.company = v;
        else if (k == "--list")
            o.list = v;
        else if (k == "--user")
            o.user = v;
        else if (k == "--user-id")
            o.userId = v.toInt();
        else if (k == "--journal")
            o.journal = v;
        else if (k == "--seconds")
            o.seconds = v.toInt();
        else if (k == "--count")
            o.count = v.toInt();
        else if (k == "--seed")
            o.seed = v.toUInt();
    }
    if (o.company.isEmpty() || o.list.isEmpty() || o.user.isEmpty() || o.journal.isEmpty()) {
        std::fprintf(stderr, "usage: soak_workstation --company PATH --list PATH --user NAME --user-id N "
                             "--journal FILE [--seconds S] [--count N] [--seed N]\n");
        return 2;
    }
    FILE* journal = std::fopen(o.journal.toLocal8Bit().constData(), "a");
    if (!journal)
        return 2;
    try {
        Workstation w(o, journal);
        const int rc = w.run();
        std::fclose(journal);
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
