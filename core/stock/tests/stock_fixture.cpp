/*
 * Prepares a database copy for a test and writes the stock documents that the test works on. SetUp
 * opens the copy and one transaction, and the helpers read and write through tr(), so a test sees
 * its own rows before any commit. The document writers draw a key from a database generator,
 * insert the row under it and return the key of the line, not of the header. purchase and sell are
 * short forms that fill an EntryLine or a SaleLine and hand it to entry or sale.
 */
#include "stock_fixture.h"

#include "core/testing/db_fixture.h"

namespace vorta::stock::test {

using db::executeSql;

namespace {

// Turns an empty string into an invalid QVariant, so a line without a reference is not bound as an
// empty text.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

void StockDbTest::SetUp()
{
    // Parameterised tests carry a slash in their name: "Refuses/0" becomes "Refuses_0" before it
    // names the database copy.
    const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
                             .replace(QLatin1Char('/'), QLatin1Char('_'));
    m_db = std::make_unique<db::Database>();
    m_db->setParams(vorta::test::embeddedParams(vorta::test::freshCompanyCopy(name)));
    m_db->connect();
    // The helpers below dereference m_tr through tr(), so the transaction must exist before the
    // first addDepot, and the connection before the transaction.
    m_tr = std::make_unique<db::Transaction>(*m_db);
    addDepot(1, QStringLiteral("PRINCIPALE"));
    addDepot(2, QStringLiteral("DEPOT 2"));
    // Clears the settings rows the copy came with, so that the year inserted next is the one the
    // test runs under.
    executeSql(tr(), QStringLiteral("DELETE FROM PARAMETRES"));
    executeSql(tr(), QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) "
                                    "VALUES (1, 2026, :DU, :AU)"),
               {{"DU", QDate(2026, 1, 1)}, {"AU", QDate(2026, 12, 31)}});
    addArticle(1, QStringLiteral("A1"));
}

void StockDbTest::TearDown()
{
    // The transaction was built on *m_db, so it goes before the connection is closed.
    m_tr.reset();
    // m_db is still null when SetUp failed before creating it, and not connected when connect()
    // failed.
    if (m_db && m_db->isConnected())
        m_db->disconnect();
}

// Draws the key before the insert, so the writers can return it without reading the row back. The
// value is narrowed to int.
int StockDbTest::next(const char* generator)
{
    return int(db::nextGeneratorValue(tr(), QString::fromLatin1(generator)));
}

void StockDbTest::addDepot(int id, const QString& name)
{
    executeSql(tr(), QStringLiteral("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (:ID, :NOM)"),
               {{"ID", id}, {"NOM", name}});
}

void StockDbTest::addArticle(int id, const QString& ref, int matiere, int gestionStock)
{
    executeSql(tr(),
               QStringLiteral("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) "
                              "VALUES (:ID, :REF, :DES, :MAT, :GEST)"),
               {{"ID", id}, {"REF", ref}, {"DES", QStringLiteral("Article ") + ref}, {"MAT", matiere},
                {"GEST", gestionStock}});
}

void StockDbTest::setArticle(int id, const QString& column, const QVariant& value)
{
    // A column name cannot be a bound parameter, so it is checked before it is spliced into the
    // SQL. On failure ASSERT_TRUE records the error and leaves this method only; the calling test
    // goes on with the article unchanged.
    ASSERT_TRUE(db::isSafeIdentifier(column));
    executeSql(tr(), QStringLiteral("UPDATE ARTICLES SET %1 = :V WHERE ID_ART = :ID").arg(column),
               {{"V", value}, {"ID", id}});
}

// Writes one opening count. VALEUR is derived from the arguments: 5 pieces at a cost of 100 are
// stored with a value of 500. Article and depot come first here, whereas purchase and sell start
// with the date.
int StockDbTest::inventory(int article, int depot, const QDate& date, double quantity, const Money& cost,
                           const QString& refEntree)
{
    const int id = next("INVENTAIRE_ID_INVENTAIRE_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                              "QUANTITE, COUT, VALEUR, REF_ENTREE) VALUES (:ID, :D, :A, :M, :Q, :C, :V, :R)"),
               {{"ID", id}, {"D", date}, {"A", article}, {"M", depot}, {"Q", quantity},
                {"C", QVariant::fromValue(cost)}, {"V", QVariant::fromValue(cost * quantity)},
                {"R", textOrNull(refEntree)}});
    return id;
}

// Stores the header first because the line carries its key in ID_ENTETE. Returns the line's key;
// headerOf leads back to the header.
int StockDbTest::sale(const SaleLine& line)
{
    const int header = next("ENTETE_SORTIES_ID_ENT_SORT_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                              "DENOMINATION, ID_MAGAZIN, CESSION, DESTOCKER) VALUES (:ID, :K, :N, :D, 'Client', "
                              ":M, :CES, :DES)"),
               {{"ID", header}, {"K", line.kind}, {"N", line.number}, {"D", line.date}, {"M", line.depot},
                {"CES", line.cession}, {"DES", line.destocker}});
    return saleLineOn(header, line);
}

// Adds a line to an existing header. Kind, date, depot and the two flags are taken from the
// argument and not read from the header, so a second line must repeat those of the first to belong
// to the same document.
int StockDbTest::saleLineOn(int header, const SaleLine& line)
{
    const int id = next("SORTIES_ID_SORTIE_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
                              "ID_MAGAZIN, QUANTITE, CR_U, PRIX_UNITAIRE, DESTOCKER, CESSION, REF_ENTREE) "
                              "VALUES (:ID, :H, :K, :D, :A, :M, :Q, :C, :P, :DES, :CES, :R)"),
               {{"ID", id}, {"H", header}, {"K", line.kind}, {"D", line.date}, {"A", line.article},
                {"M", line.depot}, {"Q", line.quantity}, {"C", QVariant::fromValue(line.crU)},
                {"P", QVariant::fromValue(line.price)}, {"DES", line.destocker}, {"CES", line.cession},
                {"R", textOrNull(line.refEntree)}});
    return id;
}

// Header and line receive the same kind, date, depot and STOCKER flag from one EntryLine, so the
// two rows agree. The number is bound once and fills both NUM_FACT and NUM_DOS.
int StockDbTest::entry(const EntryLine& line)
{
    const int header = next("ENTETE_ENTREES_ID_ENT_ENT_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS, DATE_FACT, "
                              "DENOMINATION, ID_MAGAZIN, STOCKER) VALUES (:ID, :K, :N, :N, :D, 'Fournisseur', :M, "
                              ":S)"),
               {{"ID", header}, {"K", line.kind}, {"N", line.number}, {"D", line.date}, {"M", line.depot},
                {"S", line.stocker}});
    const int id = next("ENTREES_ID_ENTREE_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                              "ID_MAGAZIN, QUANTITE, COUT_ACHAT, STOCKER, REF_ENTREE) "
                              "VALUES (:ID, :H, :K, :D, :A, :M, :Q, :C, :S, :R)"),
               {{"ID", id}, {"H", header}, {"K", line.kind}, {"D", line.date}, {"A", line.article},
                {"M", line.depot}, {"Q", line.quantity}, {"C", QVariant::fromValue(line.cost)},
                {"S", line.stocker}, {"R", textOrNull(line.refEntree)}});
    return id;
}

// Writes one transfer as a header and a single line, both naming the depot left (ID_MAGAZIN_1) and
// the depot reached (ID_MAGAZIN_2). The flags for goods gone out and goods come in are stored on
// the header alone.
int StockDbTest::transfer(const TransferLine& line)
{
    const int header = next("ENTETE_TRANSFERT_ID_ENTETE_GEN");
    // The header takes the number as an integer and the line takes it as text: "00012" is stored
    // as 12 here and as "00012" below. A number that is not numeric becomes 0 here.
    executeSql(tr(),
               QStringLiteral("INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, "
                              "ID_MAGAZIN_2, SORTIE_STOCK, ENTREE_STOCK) VALUES (:ID, :N, :D, :M1, :M2, :S, :E)"),
               {{"ID", header}, {"N", line.number.toInt()}, {"D", line.date}, {"M1", line.from}, {"M2", line.to},
                {"S", line.sortieStock}, {"E", line.entreeStock}});
    const int id = next("LIGNES_TRANSFERT_ID_LIGNE_GEN");
    executeSql(tr(),
               QStringLiteral("INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_MAGAZIN_1, ID_MAGAZIN_2, "
                              "DATE_PIECE, NUM_PIECE, ID_ARTICLE, QUANTITE, PAMP, REF_ENTREE) "
                              "VALUES (:ID, :H, :M1, :M2, :D, :N, :A, :Q, :P, :R)"),
               {{"ID", id}, {"H", header}, {"M1", line.from}, {"M2", line.to}, {"D", line.date},
                {"N", line.number}, {"A", line.article}, {"Q", line.quantity},
                {"P", QVariant::fromValue(line.pamp)}, {"R", textOrNull(line.refEntree)}});
    return id;
}

int StockDbTest::purchase(const QDate& date, double quantity, const Money& cost, int article, int depot,
                          const QString& ref)
{
    EntryLine e;
    // The number comes from the month and day: 5 March gives "F0305". Two purchases of the same
    // day therefore share a number, though each has its own header.
    e.number = QStringLiteral("F") + date.toString(QStringLiteral("MMdd"));
    e.date = date;
    e.article = article;
    e.depot = depot;
    e.quantity = quantity;
    e.cost = cost;
    e.refEntree = ref;
    return entry(e);
}

// Fields not set here, such as price, unit cost, reference and flags, keep the defaults of
// SaleLine; a test that needs others fills a SaleLine and calls sale.
int StockDbTest::sell(const QDate& date, double quantity, const QString& number, int article, int depot, int kind)
{
    SaleLine s;
    s.kind = kind;
    s.number = number;
    s.date = date;
    s.article = article;
    s.depot = depot;
    s.quantity = quantity;
    return sale(s);
}

// Needed because sale and sell return the line's key, while saleLineOn and the checks of a whole
// document ask for the header's.
int StockDbTest::headerOf(int saleLine)
{
    return int(db::selectValue(tr(), QStringLiteral("SELECT ID_ENTETE FROM SORTIES WHERE ID_SORTIE = :ID"),
                               {{"ID", saleLine}})
                   .toLongLong());
}

// Counts inside the test's transaction, uncommitted rows included. A name refused as an identifier
// gives -1, which no real count can equal.
qint64 StockDbTest::count(const QString& table)
{
    if (!db::isSafeIdentifier(table))
        return -1;
    return db::selectValue(tr(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

} // namespace vorta::stock::test
