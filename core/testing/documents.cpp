/*
 * Writes test documents straight into the tables: stock movements, the headers and settlements
 * that balances are made of, and whole invoices. The stock methods insert a header before its line
 * and return the line's key, except for inventories, which are single rows. InvoiceWriter rebinds
 * two queries it keeps for its lifetime and computes an invoice's totals from the same rounded
 * amounts it writes on the lines. No function here commits, so keeping the rows is up to the owner
 * of the transaction.
 */
#include "core/testing/documents.h"

#include "core/testing/rows.h"

namespace vorta::test {

using db::executeSql;

namespace {

// Stores a missing reference as NULL, so that SQL does not see it as a reference equal to ''.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// ---------------------------------------------------------------- documents that move stock

int StockDocuments::next(const char* generator)
{
    // The key is narrowed to int, so the generator must stay within int's range for the returned
    // id to match the row.
    return int(drawKey(*m_tr, generator));
}

int StockDocuments::inventory(int article, int depot, const QDate& date, double quantity, const Money& cost,
                              const QString& refEntree)
{
    const int id = next("INVENTAIRE_ID_INVENTAIRE_GEN");
    // VALEUR is derived from the other two figures, 10 units at 25.00 giving 250.00, and is not
    // rounded here.
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, "
                       "QUANTITE, COUT, VALEUR, REF_ENTREE) VALUES (:ID, :D, :A, :M, :Q, :C, :V, :R)"),
        {{"ID", id},
         {"D", date},
         {"A", article},
         {"M", depot},
         {"Q", quantity},
         {"C", QVariant::fromValue(cost)},
         {"V", QVariant::fromValue(cost * quantity)},
         {"R", textOrNull(refEntree)}});
    return id;
}

int StockDocuments::sale(const SaleLine& line)
{
    const int header = line.id ? line.id : next("ENTETE_SORTIES_ID_ENT_SORT_GEN");
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "DENOMINATION, ID_MAGAZIN, CESSION, DESTOCKER) VALUES (:ID, :K, :N, :D, 'Client', "
                       ":M, :CES, :DES)"),
        {{"ID", header},
         {"K", line.kind},
         {"N", line.number},
         {"D", line.date},
         {"M", line.depot},
         {"CES", line.cession},
         {"DES", line.destocker}});
    return saleLineOn(header, line);
}

// Adds a line to a header that already exists; `sale` uses it for the first one. Kind, date, depot
// and the two flags are taken from `line`, not read from the header, so the caller must repeat the
// header's values for both to agree. Each further line needs an id of its own, or 0 to have one
// drawn.
int StockDocuments::saleLineOn(int header, const SaleLine& line)
{
    const int id = line.id ? line.id : next("SORTIES_ID_SORTIE_GEN");
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
                       "ID_MAGAZIN, QUANTITE, CR_U, PRIX_UNITAIRE, DESTOCKER, CESSION, REF_ENTREE) "
                       "VALUES (:ID, :H, :K, :D, :A, :M, :Q, :C, :P, :DES, :CES, :R)"),
        {{"ID", id},
         {"H", header},
         {"K", line.kind},
         {"D", line.date},
         {"A", line.article},
         {"M", line.depot},
         {"Q", line.quantity},
         {"C", QVariant::fromValue(line.crU)},
         {"P", QVariant::fromValue(line.price)},
         {"DES", line.destocker},
         {"CES", line.cession},
         {"R", textOrNull(line.refEntree)}});
    return id;
}

int StockDocuments::entry(const EntryLine& line)
{
    const int header = line.id ? line.id : next("ENTETE_ENTREES_ID_ENT_ENT_GEN");
    // The one number fills both NUM_FACT and NUM_DOS.
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS, DATE_FACT, "
                       "DENOMINATION, ID_MAGAZIN, STOCKER) VALUES (:ID, :K, :N, :N, :D, 'Fournisseur', :M, "
                       ":S)"),
        {{"ID", header},
         {"K", line.kind},
         {"N", line.number},
         {"D", line.date},
         {"M", line.depot},
         {"S", line.stocker}});
    // Same rule as for a sale: a given id serves for the line as well as the header, otherwise the
    // line draws its own.
    const int id = line.id ? line.id : next("ENTREES_ID_ENTREE_GEN");
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                       "ID_MAGAZIN, QUANTITE, COUT_ACHAT, STOCKER, REF_ENTREE) "
                       "VALUES (:ID, :H, :K, :D, :A, :M, :Q, :C, :S, :R)"),
        {{"ID", id},
         {"H", header},
         {"K", line.kind},
         {"D", line.date},
         {"A", line.article},
         {"M", line.depot},
         {"Q", line.quantity},
         {"C", QVariant::fromValue(line.cost)},
         {"S", line.stocker},
         {"R", textOrNull(line.refEntree)}});
    return id;
}

// Both keys are always drawn, as a transfer takes no id from the caller. The number has to be
// numeric text: the header stores it as an integer and the line as it stands, so "0012" becomes 12
// in the header and stays "0012" on the line. The two stock flags go on the header alone, while
// the depots are written on both rows.
int StockDocuments::transfer(const TransferLine& line)
{
    const int header = next("ENTETE_TRANSFERT_ID_ENTETE_GEN");
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN_1, "
                       "ID_MAGAZIN_2, SORTIE_STOCK, ENTREE_STOCK) VALUES (:ID, :N, :D, :M1, :M2, :S, :E)"),
        {{"ID", header},
         {"N", line.number.toInt()},
         {"D", line.date},
         {"M1", line.from},
         {"M2", line.to},
         {"S", line.sortieStock},
         {"E", line.entreeStock}});
    const int id = next("LIGNES_TRANSFERT_ID_LIGNE_GEN");
    executeSql(
        *m_tr,
        QStringLiteral("INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_MAGAZIN_1, ID_MAGAZIN_2, "
                       "DATE_PIECE, NUM_PIECE, ID_ARTICLE, QUANTITE, PAMP, REF_ENTREE) "
                       "VALUES (:ID, :H, :M1, :M2, :D, :N, :A, :Q, :P, :R)"),
        {{"ID", id},
         {"H", header},
         {"M1", line.from},
         {"M2", line.to},
         {"D", line.date},
         {"N", line.number},
         {"A", line.article},
         {"Q", line.quantity},
         {"P", QVariant::fromValue(line.pamp)},
         {"R", textOrNull(line.refEntree)}});
    return id;
}

// Shortcut over `entry` that leaves the kind and the stock flag at EntryLine's defaults. The
// number comes from the date, 5 March giving F0305, so purchases of the same day share it, as do
// those of the same day in different years.
int StockDocuments::purchase(const QDate& date, double quantity, const Money& cost, int article, int depot,
                             const QString& ref)
{
    EntryLine e;
    e.number = QStringLiteral("F") + date.toString(QStringLiteral("MMdd"));
    e.date = date;
    e.article = article;
    e.depot = depot;
    e.quantity = quantity;
    e.cost = cost;
    e.refEntree = ref;
    return entry(e);
}

// Shortcut over `sale`: price, unit cost and flags keep SaleLine's defaults. The result is the
// line's key; `headerOf` leads from it to the document.
int StockDocuments::sell(const QDate& date, double quantity, const QString& number, int article, int depot,
                         int kind)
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

// Needed because a sale returns its line's key and the header's, drawn from another generator,
// cannot be deduced from it. The result is what `saleLineOn` expects for adding a line.
int StockDocuments::headerOf(int saleLine)
{
    return int(db::selectValue(*m_tr, QStringLiteral("SELECT ID_ENTETE FROM SORTIES WHERE ID_SORTIE = :ID"),
                               {{"ID", saleLine}})
                   .toLongLong());
}

// ---------------------------------------------------------------- balances

void writeSalesHeader(db::Transaction& tr, const SalesHeader& h)
{
    // The id and the total are the caller's: no key is drawn and no line is written to back the
    // amount. Without a valid moment the document is timed at 09:00, an hour before the default of
    // a settlement, so that on the same day the sale comes first.
    executeSql(
        tr,
        QStringLiteral("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE, "
                       "DATE_PIECE, DATETIME_PIECE, ID_CLIENT, TOTAL_FACTURE, AJOUTER_CREANCE) VALUES (:ID, "
                       ":N, :M, :NUM, :D, :DT, :C, :T, :A)"),
        {{"ID", h.id},
         {"N", h.kind},
         {"M", h.depot},
         {"NUM", h.number},
         {"D", h.date},
         {"DT", h.moment.isValid() ? h.moment : QDateTime(h.date, QTime(9, 0))},
         {"C", h.customer},
         {"T", QVariant::fromValue(h.total)},
         {"A", h.addToReceivable}});
}

void writeSettlement(db::Transaction& tr, const Settlement& s)
{
    // The 10:00 default puts a settlement after a sale of the same date that has no moment either.
    // A test that needs another order within the day must set the moments itself.
    executeSql(
        tr,
        QStringLiteral("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, MONTANT, DATE_REGT, "
                       "DATETIME_PIECE, ID_ENTET_PIECE, ETAT) VALUES (:ID, :K, :P, :M, :D, :DT, :E, 'Ok')"),
        {{"ID", s.id},
         {"K", s.kind},
         {"P", s.party},
         {"M", QVariant::fromValue(s.amount)},
         {"D", s.date},
         {"DT", s.moment.isValid() ? s.moment : QDateTime(s.date, QTime(10, 0))},
         {"E", s.document}});
}

// ---------------------------------------------------------------- invoices

Money lineHt(const InvoiceLine& l)
{
    // Rounded per line, before anything is added up: 1.25 × 2.25 = 2.8125 gives 2.81.
    return (l.price * l.quantity).rounded(2);
}

Money lineTva(const InvoiceLine& l)
{
    // The rate is a percentage and applies to the amount already rounded: 2.81 at 19 gives 0.5339,
    // hence 0.53.
    return (lineHt(l) * l.vatRate / Money::fromInt(100)).rounded(2);
}

Totals totalsOf(const Invoice& invoice)
{
    // Sums rounded lines instead of taxing the sum, so that the header agrees with its lines. Two
    // lines of 2.81 at 19 give 5.62 and a tax of 1.06, where 19 % of 5.62 would round to 1.07.
    // With a stamp duty of 1.00, `ttc` is 6.68 and `total` 7.68.
    Totals t;
    for (const InvoiceLine& l : invoice.lines) {
        t.ht += lineHt(l);
        t.tva += lineTva(l);
    }
    t.ttc = t.ht + t.tva;
    t.total = t.ttc + invoice.stampDuty;
    return t;
}

InvoiceWriter::InvoiceWriter(db::Transaction& tr, qint64 paymentMode) : m_tr(tr), m_paymentMode(paymentMode)
{
    // Built once and bound again for each invoice, so the transaction must outlive the writer. The
    // discount is a literal 0, which is why :HT fills the amounts both before and after it.
    m_insertHeader = std::make_unique<db::Query>(
        tr,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT_AVANT_REMISE, REMISE, TOTAL_HT, TOTAL_TVA, "
        "TOTAL_TTC, "
        "TIMBRE, TOTAL_FACTURE, IMP, CESSION, REGLEE, F_POSE, REFACTION, DESTOCKER, AJOUTER_CREANCE) VALUES "
        "(:ID, 1, :NUM, :D, :CLIENT, :NOM, :MAG, :MODE, :HT, 0, :HT, :TVA, :TTC, :TIMBRE, :TOTAL, :IMP, 0, "
        "0, "
        "0, 0, 1, 1)");
    // :PU and :HT each fill two columns for the same reason: without a discount, the price and the
    // amount are the same before and after it.
    m_insertLine = std::make_unique<db::Query>(
        tr, "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_CLIENT, ID_UNITE, "
            "DATE_PIECE, DESIGNATION, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, TAUX_REMISE, REMISES, "
            "HT_AVANT_REMISE, HT, TAUX_TVA, TVA, TTC, ID_MAGAZIN, DESTOCKER) VALUES (:ID, :ENT, 1, :ART, "
            ":CLIENT, 1, :D, :DES, :QTE, :PU, :PU, 0, 0, :HT, :HT, :TX, :TVA, :TTC, :MAG, 1)");
}

InvoiceWriter::~InvoiceWriter() = default;

qint64 InvoiceWriter::addCustomer(const QString& name, const QString& nameAr)
{
    // Drawn ahead of the insert because the code is made from it: key 12 gives CL12. The address
    // and registration numbers are the same for every customer added here, so only the key, code
    // and names tell them apart.
    const qint64 id = drawKey(m_tr, "CLIENTS_ID_CLIENT_GEN");
    executeSql(
        m_tr,
        "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, DENOMINATION_AR, ADRESSE1, ACTIVITE, RC_AGR, "
        "REF_RC, I_F, AI, NIS, CLIENT, MIXTE) VALUES (:ID, :CODE, :NOM, :AR, '5 boulevard de l''ALN, Blida', "
        "'Alimentation générale', 'REGISTRE', '09/00-7654321A10', '000909087654321', '09123456789', "
        "'000909010098765', 1, 0)",
        {{"ID", id},
         {"CODE", QStringLiteral("CL%1").arg(id)},
         {"NOM", name},
         {"AR", nameAr.isEmpty() ? QVariant() : QVariant(nameAr)}});
    return id;
}

qint64 InvoiceWriter::article(const QString& ref, const QString& designation)
{
    // One article per reference within this writer. The first designation is the one stored in
    // ARTICLES; a later one for the same reference appears only on its invoice line. The lookup
    // covers this map alone, so an article inserted by other means is not found and a second row
    // is written.
    if (auto it = m_articles.constFind(ref); it != m_articles.constEnd())
        return it.value();
    const qint64 id = drawKey(m_tr, "ARTICLES_ID_ART_GEN");
    executeSql(
        m_tr,
        "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, GESTION_STOCK, MATIERE) VALUES (:ID, "
        ":REF, :DES, 1, 1, 3)",
        {{"ID", id}, {"REF", ref}, {"DES", designation}});
    // Remembered only after the insert, so an exception there does not leave a key without a row.
    m_articles.insert(ref, id);
    return id;
}

qint64 InvoiceWriter::write(const Invoice& invoice, qint64 defaultCustomer)
{
    // Invoice and line ids come from the writer's own counters, not from the generators
    // StockDocuments draws on. A test using both in one database must keep the two ranges apart.
    const qint64 id = m_nextHeader++;
    // A customer of 0 on the invoice means the default one.
    const qint64 customer = invoice.customer ? invoice.customer : defaultCustomer;
    const QString customerName =
        db::selectValue(m_tr, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID", {{"ID", customer}})
            .toString();
    // Computed from the lines beforehand, since the header is inserted first and is not updated
    // afterwards.
    const Totals t = totalsOf(invoice);
    db::Query& h = *m_insertHeader;
    h.bind("ID", id);
    h.bind("NUM", invoice.number);
    h.bind("D", invoice.date);
    h.bind("CLIENT", customer);
    h.bind("NOM", customerName);
    h.bind("MAG", invoice.depot);
    h.bind("MODE", m_paymentMode);
    h.bind("HT", QVariant::fromValue(t.ht));
    h.bind("TVA", QVariant::fromValue(t.tva));
    h.bind("TTC", QVariant::fromValue(t.ttc));
    h.bind("TIMBRE", QVariant::fromValue(invoice.stampDuty));
    h.bind("TOTAL", QVariant::fromValue(t.total));
    h.bind("IMP", invoice.imp);
    h.execute();
    for (const InvoiceLine& l : invoice.lines) {
        db::Query& q = *m_insertLine;
        // The same functions as in `totalsOf`, so the line columns add up to the header's totals
        // to the cent.
        const Money ht = lineHt(l);
        const Money tva = lineTva(l);
        q.bind("ID", m_nextLine++);
        q.bind("ENT", id);
        // May insert the article while this line is half bound. It runs a statement of its own,
        // and the article exists by the time the line is executed.
        q.bind("ART", article(l.ref, l.designation));
        q.bind("CLIENT", customer);
        q.bind("D", invoice.date);
        q.bind("DES", l.designation);
        q.bind("QTE", l.quantity);
        q.bind("PU", QVariant::fromValue(l.price));
        q.bind("HT", QVariant::fromValue(ht));
        q.bind("TX", QVariant::fromValue(l.vatRate));
        q.bind("TVA", QVariant::fromValue(tva));
        q.bind("TTC", QVariant::fromValue(ht + tva));
        q.bind("MAG", invoice.depot);
        q.execute();
    }
    return id;
}

} // namespace vorta::test
