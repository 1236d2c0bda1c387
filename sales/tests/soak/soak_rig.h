#pragma once
// What the several-workstations test and benchmark share: the private server's settings, a company
// on it with stock for a long run and one user per workstation, the arguments of a workstation and
// the summary line it prints when it stops.
#include "core/db/database.h"
#include "core/testing/test_company.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vorta::soak {

struct Server
{
    QString host, port, user, password, data;
    QString address() const { return host + "/" + port; }
};

// The settings scripts/fbserver.sh wrote into the file VORTA_FBSERVER_ENV names.
inline Server readServer()
{
    QFile f(qEnvironmentVariable("VORTA_FBSERVER_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("no test server: run scripts/fbserver.sh start");
    Server s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "FB_HOST")
            s.host = value;
        else if (key == "FB_PORT")
            s.port = value;
        else if (key == "FB_USER")
            s.user = value;
        else if (key == "FB_PASSWORD")
            s.password = value;
        else if (key == "FB_DATA")
            s.data = value;
    }
    return s;
}

inline std::unique_ptr<db::Database> connect(const Server& server, const QString& path)
{
    auto d = std::make_unique<db::Database>();
    db::ConnectionParams p;
    p.database = db::connectionString(server.address(), path);
    p.user = server.user;
    p.password = server.password;
    d->setParams(p);
    d->connect();
    return d;
}

// The journal's kinds of the families other than the sales documents (whose kinds are their own).
inline constexpr int kSettlementKind = 101; // a customer payment (REGL_TIERS)
inline constexpr int kExpenseKind = 102;    // an expense (DEPENSES)
inline constexpr int kTicketKind = 103;     // a weighbridge ticket (BULLETIN_PESEES)
inline constexpr int kProductionKind = 104; // a production sheet (ENTETE_ENTREES of kind 3)
inline constexpr int kLotSaleKind = 105;    // an invoice of bags of the lot below (ENTETE_SORTIES of kind 1)

// The production sheets make the tiles (article 1) by the norm "Standard" from the cement (article 3)
// of the materials depot (2); the finished products go to depot 1.
inline constexpr int kSheetProduct = 1;
inline constexpr int kSheetNorm = 1;
inline constexpr auto kSheetMaterial = "CIM"; // its reference, as the grid's picker finds it
// The lot the lot sales draw on: bags of cement in depot 1, counted on their own and fewer than the
// run asks for, so that the lot guard refuses the last sales.
inline constexpr auto kLot = "SOAK-L1";
inline constexpr int kLotArticle = 3;
inline constexpr int kLotDepot = 1;
inline constexpr int kLotBags = 400;
inline constexpr int kLotCost = 500;

inline QString userName(int i)
{
    return QStringLiteral("POSTE%1").arg(i);
}

struct Company
{
    QString company, list;
    void remove() const
    {
        QFile::remove(company);
        QFile::remove(list);
    }
};

// Copies of the test company where the server may open them, with a million of each article in both
// depots, the production depots and norm, the lot, and the users POSTE1..POSTE<workstations> (ids
// 101...).
inline Company prepareCompany(const Server& server, int workstations)
{
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    Company c{QDir(server.data).absoluteFilePath("soak_" + tag + ".fdb"),
              QDir(server.data).absoluteFilePath("soak_list_" + tag + ".fdb")};
    if (!QFile::copy(test::testCompanyTemplate(), c.company) ||
        !QFile::copy(test::testListTemplate(), c.list))
        throw std::runtime_error("the test company could not be copied to the server's folder");
    for (const QString& p : {c.company, c.list})
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    auto d = connect(server, c.company);
    db::Transaction tr(*d);
    db::executeSql(tr, "UPDATE INVENTAIRE SET QUANTITE = 1000000, VALEUR = 1000000 * COUT");
    db::executeSql(tr, "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                       "QUANTITE, COUT, VALEUR) SELECT ID_INVENTAIRE + 1000, DATE_INVENTAIRE, ID_ARTICLE, 2, "
                       "QUANTITE, COUT, VALEUR FROM INVENTAIRE");
    // A second treasury account, so that settlements and expenses spread over two balances.
    db::executeSql(tr, "INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) "
                       "VALUES (2, '512', 'Banque', 0)");
    // A truck, a driver and a route for the weighbridge tickets.
    db::executeSql(tr, "INSERT INTO CAMION (ID_CAMION, MATRICULE, TARE) VALUES (1, '999-111-16', 9000)");
    db::executeSql(tr, "INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Karim')");
    db::executeSql(tr, "INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) "
                       "VALUES (1, 'Carrière', 'Sétif', 0.5)");
    // The production sheets' depots and the tiles' norm.
    db::executeSql(tr, "UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 2");
    db::executeSql(tr, "INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (:N, 1, 'Standard')",
                   {{"N", kSheetNorm}});
    db::executeSql(
        tr,
        "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, "
        "COUT, VALEUR, REF_ENTREE) VALUES (9100, '2026-01-01', :A, :M, :Q, :C, :V, :L)",
        {{"A", kLotArticle},
         {"M", kLotDepot},
         {"Q", kLotBags},
         {"C", kLotCost},
         {"V", kLotBags * kLotCost},
         {"L", kLot}});
    tr.commit();
    auto l = connect(server, c.list);
    db::Transaction lt(*l);
    for (int i = 1; i <= workstations; ++i) {
        db::executeSql(lt,
                       "INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, ADM, BLOQUER, VEROUILLER) "
                       "VALUES (:ID, :U, 0, 0, 0, 0)",
                       {{"ID", 100 + i}, {"U", userName(i)}});
        db::executeSql(lt, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (:ID, :ID, 1)",
                       {{"ID", 100 + i}});
    }
    lt.commit();
    return c;
}

// The arguments of workstation `i`; `seconds` and `count` bound its run (count 0: time only).
inline QStringList workstationArguments(const Company& c, int i, const QString& journal, int seconds,
                                        int count, unsigned seed)
{
    return {"--company", c.company,
            "--list",    c.list,
            "--user",    userName(i),
            "--user-id", QString::number(100 + i),
            "--journal", journal,
            "--seconds", QString::number(seconds),
            "--count",   QString::number(count),
            "--seed",    QString::number(seed)};
}

// The sums of the summary lines of workstations that stopped by themselves.
struct Summary
{
    int saved = 0, refused = 0, retried = 0, lost = 0;
    qint64 longestMs = 0;

    void add(const QByteArray& output)
    {
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> w = line.trimmed().split(' ');
            if (w.size() == 10 && w[0] == "saved") {
                saved += w[1].toInt();
                refused += w[3].toInt();
                retried += w[5].toInt();
                lost += w[7].toInt();
                longestMs = std::max(longestMs, w[9].toLongLong());
            }
        }
    }
};

} // namespace vorta::soak
