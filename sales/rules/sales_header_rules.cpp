// Rules of the sales headers dataset `ENTET_SORTIES`: totals chain, defaults, issuer identity,
// copies into the lines and the delete cascade. The running marks of the discount pair are the tags
// of the fields TAUX_REMISE and REMISE. Arithmetic lives in amounts.h, the stamp duty in stamp_duty.h.
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "sales/rules/sales_common.h"
#include "sales/rules/sales_rules.h"

namespace vorta::rules {

using data::Dataset;
using data::Field;
using detail::currentValue;
using detail::hasCurrentRow;

namespace {

// A sum over the stored lines; a document without lines sums to 0.
Money sumOf(const Dataset& sums, const char* column)
{
    return moneyFromVariant(currentValue(sums, QLatin1String(column)));
}

// The QObject parent deletes this object together with the data module. The handlers added in
// install() capture `this`, so it has to live as long as the datasets can call it.
class SalesHeaderRules : public QObject
{
public:
    SalesHeaderRules(TDM& dm, const SalesRulesDeps& deps) : QObject(&dm), m_dm(dm), m_deps(deps), m_stamp(dm)
    {
    }
    void install();

private:
    Dataset& header() const { return m_dm.ENTET_SORTIES(); }
    Dataset& lines() const { return m_dm.SORTIES(); }
    Field& f(const char* column) const { return header().field(QLatin1String(column)); }
    QVariant id() const { return f("ID_ENT_SORT").value(); }
    // Looks at the loaded lines dataset, not at the table: a closed dataset counts as a document
    // without lines.
    bool linesExist() const { return lines().isActive() && !lines().isEmpty(); }
    // Opens a reference dataset on first use and leaves it open. One that is already open is
    // returned as it stands, neither read again nor moved, so the caller must locate its row.
    Dataset& reference(const char* name) const
    {
        Dataset& d = m_dm.ds(QLatin1String(name));
        if (!d.isActive())
            d.open();
        return d;
    }

    void netToPayStep();
    void copyIntoLines(const char* column, const char* statement);
    void fillCompanyIdentity();
    bool fillDepotIdentity();
    std::optional<QDate> lastDateOfKind(const QVariant& kind) const;

    void ENTET_SORTIESTOTAL_TVAChange();
    void ENTET_SORTIESFRANCHISEChange();
    void ENTET_SORTIESTOTAL_TTCChange();
    void ENTET_SORTIESTIMBREChange();
    void ENTET_SORTIESTAUX_REMISEChange();
    void ENTET_SORTIESREMISEChange();
    void ENTET_SORTIESENCAISSEChange();
    void ENTET_SORTIESTRANSPORTChange();
    void ENTET_SORTIESID_CHAUF2Change();
    void ENTET_SORTIESID_CAMIONChange();
    void ENTET_SORTIESID_CLIENTChange();
    void ENTET_SORTIESDESTINATIONChange();

    void ENTET_SORTIESBeforeOpen();
    void ENTET_SORTIESAfterOpen();
    void ENTET_SORTIESBeforeClose();
    void ENTET_SORTIESAfterInsert();
    void ENTET_SORTIESBeforePost();
    void ENTET_SORTIESAfterPost();
    void ENTET_SORTIESBeforeDelete();
    void ENTET_AVOIR_VENTEBeforeDelete();

    TDM& m_dm;
    SalesRulesDeps m_deps;
    StampDuty m_stamp;
};

void SalesHeaderRules::install()
{
    Dataset& h = header();
    auto rule = [&](const char* column, void (SalesHeaderRules::*handler)()) {
        detail::onFieldChange(h, column, this, handler);
    };
    rule("TOTAL_TVA", &SalesHeaderRules::ENTET_SORTIESTOTAL_TVAChange);
    rule("FRANCHISE", &SalesHeaderRules::ENTET_SORTIESFRANCHISEChange);
    rule("TOTAL_TTC", &SalesHeaderRules::ENTET_SORTIESTOTAL_TTCChange);
    rule("TIMBRE", &SalesHeaderRules::ENTET_SORTIESTIMBREChange);
    rule("TAUX_REMISE", &SalesHeaderRules::ENTET_SORTIESTAUX_REMISEChange);
    rule("REMISE", &SalesHeaderRules::ENTET_SORTIESREMISEChange);
    rule("ENCAISSE", &SalesHeaderRules::ENTET_SORTIESENCAISSEChange);
    rule("PU_TR", &SalesHeaderRules::ENTET_SORTIESTRANSPORTChange);
    rule("QTE_TR", &SalesHeaderRules::ENTET_SORTIESTRANSPORTChange);
    rule("ID_CHAUF2", &SalesHeaderRules::ENTET_SORTIESID_CHAUF2Change);
    rule("ID_CAMION", &SalesHeaderRules::ENTET_SORTIESID_CAMIONChange);
    rule("ID_CLIENT", &SalesHeaderRules::ENTET_SORTIESID_CLIENTChange);
    rule("DESTINATION", &SalesHeaderRules::ENTET_SORTIESDESTINATIONChange);
    h.defineField(QStringLiteral("DATE_PIECE")).onChange.add([this](Field&) {
        copyIntoLines("DATE_PIECE", "UPDATE SORTIES SET DATE_PIECE = :VALUE WHERE ID_ENTETE = :ID");
    });
    h.defineField(QStringLiteral("DESTOCKER")).onChange.add([this](Field&) {
        copyIntoLines("DESTOCKER", "UPDATE SORTIES SET DESTOCKER = :VALUE WHERE ID_ENTETE = :ID");
    });
    h.defineField(QStringLiteral("AJOUTER_CREANCE")).onChange.add([this](Field&) {
        copyIntoLines("AJOUTER_CREANCE", "UPDATE SORTIES SET AJOUTER_CREANCE = :VALUE WHERE ID_ENTETE = :ID");
    });
    h.defineField(QStringLiteral("CESSION")).onChange.add([this](Field&) {
        copyIntoLines("CESSION", "UPDATE SORTIES SET CESSION = :VALUE WHERE ID_ENTETE = :ID");
    });
    // TOTAL_HT carries no rule. The chain starts at TOTAL_TVA and reads TOTAL_HT on its way to
    // TOTAL_TTC, so a new TOTAL_HT has to be in the row before TOTAL_TVA is written.
    h.defineField(QStringLiteral("TOTAL_HT")).onChange.clear();

    h.beforeOpen.add([this](Dataset&) { ENTET_SORTIESBeforeOpen(); });
    h.afterOpen.add([this](Dataset&) { ENTET_SORTIESAfterOpen(); });
    h.beforeClose.add([this](Dataset&) { ENTET_SORTIESBeforeClose(); });
    h.afterInsert.add([this](Dataset&) { ENTET_SORTIESAfterInsert(); });
    h.beforePost.add([this](Dataset&) { ENTET_SORTIESBeforePost(); });
    h.afterPost.add([this](Dataset&) { ENTET_SORTIESAfterPost(); });
    h.beforeDelete.add([this](Dataset&) { ENTET_SORTIESBeforeDelete(); });
    m_dm.ds(QStringLiteral("ENTET_AVOIR_VENTE")).beforeDelete.add([this](Dataset&) {
        ENTET_AVOIR_VENTEBeforeDelete();
    });
}

// ------------------------------------------------------------------ totals

void SalesHeaderRules::netToPayStep()
{
    detail::setNetToPay(header());
}

// First link of the totals chain: writing FRANCHISE starts its rule, which writes TOTAL_TTC, whose
// rule reads the line sums, the stamp duty and the net to pay. IS_FRANCHISE is read here, so it
// must be set before TOTAL_TVA.
void SalesHeaderRules::ENTET_SORTIESTOTAL_TVAChange()
{
    f("FRANCHISE").set(franchiseAmount(f("TOTAL_TVA").asMoney(), f("IS_FRANCHISE").asInt() == 1));
}

void SalesHeaderRules::ENTET_SORTIESFRANCHISEChange()
{
    f("TOTAL_TTC")
        .set(headerTtc(f("TOTAL_HT").asMoney(), f("TOTAL_TVA").asMoney(), f("FRANCHISE").asMoney()));
}

void SalesHeaderRules::ENTET_SORTIESTOTAL_TTCChange()
{
    Dataset& sums = m_dm.ds(QStringLiteral("SUM_CONSOMMATION"));
    // The sums come from the lines stored in the table, read again for this document each time; a
    // line still being typed is not in them yet.
    detail::reopenWith(sums, QStringLiteral("ID"), id());
    f("AUTRES_TAXES").set(sumOf(sums, "AUTRES_TAXES"));
    f("CBM").set(sumOf(sums, "CBM"));
    f("POIDS").set(sumOf(sums, "POIDS"));

    // Only a payment mode that carries stamp duty recomputes it; another leaves the duty as it is.
    // The duty's base is the total including tax alone, other taxes left out.
    if (const rules::ModeStamp stamp = m_stamp.ofMode(f("ID_REGLEMENT").value(), f("TOTAL_TTC").asMoney());
        stamp.bears)
        f("TIMBRE").set(stamp.duty);
    // Needed even though TIMBRE has a rule that ends in the same step: when the mode bears no
    // duty, TIMBRE is not written and only this call brings the net to pay up to date.
    netToPayStep();
    sums.close();
}

void SalesHeaderRules::ENTET_SORTIESTIMBREChange()
{
    netToPayStep();
}

void SalesHeaderRules::ENTET_SORTIESTAUX_REMISEChange()
{
    detail::discountRateChanged(header());
}

void SalesHeaderRules::ENTET_SORTIESREMISEChange()
{
    detail::discountChanged(header());
}

void SalesHeaderRules::ENTET_SORTIESENCAISSEChange()
{
    f("ECART").set(balanceGap(f("TOTAL_FACTURE").asMoney(), f("ENCAISSE").asMoney()));
}

void SalesHeaderRules::ENTET_SORTIESTRANSPORTChange()
{
    f("MONTANT_TR").set(transportAmount(f("PU_TR").asMoney(), f("QTE_TR").asDouble()));
}

// ------------------------------------------------------------------ names and copies

void SalesHeaderRules::ENTET_SORTIESID_CHAUF2Change()
{
    Dataset& drivers = reference("CHAUFFEURS");
    // An unknown or emptied driver empties the name rather than keeping another driver's.
    const bool found =
        !f("ID_CHAUF2").isNull() && drivers.locate(QStringLiteral("ID_CHAUFFEUR"), f("ID_CHAUF2").value());
    f("CHAUFFEUR2").setValue(found ? currentValue(drivers, QStringLiteral("NOM")) : QVariant());
}

void SalesHeaderRules::ENTET_SORTIESID_CAMIONChange()
{
    Dataset& trucks = reference("CAMIONS");
    const bool found =
        !f("ID_CAMION").isNull() && trucks.locate(QStringLiteral("ID_CAMION"), f("ID_CAMION").value());
    f("MATRICULE").setValue(found ? currentValue(trucks, QStringLiteral("MATRICULE")) : QVariant());
}

void SalesHeaderRules::ENTET_SORTIESID_CLIENTChange()
{
    // ID_CLIENT_DEST follows the customer only while it is empty. Example: customer 12 entered
    // first puts 12 in both; changing the customer to 15 afterwards leaves ID_CLIENT_DEST at 12.
    if (f("ID_CLIENT_DEST").isNull())
        f("ID_CLIENT_DEST").setValue(f("ID_CLIENT").value());
    Dataset& customer = m_dm.ds(QStringLiteral("SELECT_TIERS"));
    detail::reopenWith(customer, QStringLiteral("ID"), f("ID_CLIENT").value());
    f("DENOMINATION").setValue(currentValue(customer, QStringLiteral("DENOMINATION")));
    const QVariant contract = currentValue(customer, QStringLiteral("CONTRAT"));
    if (!contract.toString().isEmpty())
        f("NUM_CONTRAT").setValue(contract);
    customer.close();
    copyIntoLines("ID_CLIENT", "UPDATE SORTIES SET ID_CLIENT = :VALUE WHERE ID_ENTETE = :ID");
}

// The statements run in the open transaction and are committed with the document.
void SalesHeaderRules::copyIntoLines(const char* column, const char* statement)
{
    // Nothing to update without loaded lines. A line added later takes DATE_PIECE, ID_CLIENT,
    // DESTOCKER, AJOUTER_CREANCE and CESSION from the header by itself, in the line rules'
    // copyFromHeader().
    if (!linesExist())
        return;
    // Writes straight to the table, past the lines dataset: the line rules do not run, and rows
    // already loaded keep their old value until they are read again. `column` supplies the value
    // and `statement` names the column to update, so the two must be changed together.
    db::executeSql(header().transaction(), QLatin1String(statement),
                   {{QStringLiteral("VALUE"), f(column).value()}, {QStringLiteral("ID"), id()}});
}

void SalesHeaderRules::fillCompanyIdentity()
{
    // Copies from the current row of DOSSIERS without opening it or searching in it; the right
    // company must already be the current one.
    const Dataset& company = m_dm.DOSSIERS();
    f("RAISON_SOCIALE").setValue(currentValue(company, QStringLiteral("DENOMINATION")));
    f("CAPITAL").setValue(currentValue(company, QStringLiteral("CAPITAL")));
    f("NIS_RAISON_SOCIALE").setValue(currentValue(company, QStringLiteral("NIS")));
}

// The issuing depot's identity, from the depots dataset's current row; false when it has none.
bool SalesHeaderRules::fillDepotIdentity()
{
    // Neither opens nor searches: the caller decides which depot is current. The insert rule takes
    // the row the dataset stands on, the others locate ID_MAGAZIN first.
    const Dataset& depots = m_dm.MAGAZINS();
    if (!hasCurrentRow(depots))
        return false;
    f("ACTIVITE_RAISON_SOCIALE").setValue(currentValue(depots, QStringLiteral("ACTIVITE")));
    f("ADRESSE_RAISON_SOCIALE").setValue(currentValue(depots, QStringLiteral("ADRESSE")));
    f("RC_RAISON_SOCIALE").setValue(currentValue(depots, QStringLiteral("RC")));
    f("AI_RAISON_SOCIALE").setValue(currentValue(depots, QStringLiteral("A_I")));
    f("IF_RAISON_SOCIALE").setValue(currentValue(depots, QStringLiteral("I_F")));
    return true;
}

void SalesHeaderRules::ENTET_SORTIESDESTINATIONChange()
{
    // A depot that cannot be found must not lend another depot's register numbers to the document.
    Dataset& depots = reference("MAGAZINS");
    // When the search fails, the identity fields stay untouched. When it succeeds, the shared
    // MAGAZINS dataset is left standing on that depot, which is the row fillDepotIdentity() reads.
    if (!f("ID_MAGAZIN").isNull() && depots.locate(QStringLiteral("ID_MAG"), f("ID_MAGAZIN").value()))
        fillDepotIdentity();
}

// ------------------------------------------------------------------ lifecycle

std::optional<QDate> SalesHeaderRules::lastDateOfKind(const QVariant& kind) const
{
    // An empty kind must stay distinct from kind 0, which is what toInt() gives for a null value.
    std::optional<int> k;
    if (!kind.isNull())
        k = kind.toInt();
    // A supplied function replaces the query below and is asked even for an empty kind; the query
    // needs a real one.
    if (m_deps.lastDateOfKind)
        return m_deps.lastDateOfKind(k);
    if (!k)
        return std::nullopt;
    const QVariant d =
        db::selectValue(header().transaction(),
                        QStringLiteral("select max(DATE_PIECE) from ENTETE_SORTIES where NATURE_SORTIE = :N"),
                        {{QStringLiteral("N"), *k}});
    if (d.isNull())
        return std::nullopt;
    return d.toDate();
}

void SalesHeaderRules::ENTET_SORTIESAfterInsert()
{
    const Dataset& depots = m_dm.MAGAZINS();
    f("ID_MAGAZIN").setValue(currentValue(depots, QStringLiteral("ID_MAG")));
    // The payment mode goes in before the totals, because the rule of TOTAL_TTC looks up the stamp
    // duty from ID_REGLEMENT.
    f("ID_REGLEMENT")
        .setValue(currentValue(m_dm.ds(QStringLiteral("REGLEMENTS")), QStringLiteral("ID_REGLEMENT")));

    // The issuer's identity is frozen on the document as it stands today.
    fillCompanyIdentity();
    fillDepotIdentity();
    f("ID_CODE_COMMUNE").setValue(currentValue(depots, QStringLiteral("ID_COMMUNE")));
    f("ID_CODE_TAP").setValue(currentValue(m_dm.PARAMETRES(), QStringLiteral("ID_CODE_TAP")));

    f("IS_FRANCHISE").setValue(0);
    // The order counts: writing TOTAL_TVA can set off the whole chain, down to TIMBRE and the net
    // to pay. TIMBRE comes last so that a duty put there by the chain is brought back to zero, and
    // its own rule then refreshes the net.
    for (const char* total : {"TOTAL_TVA", "TOTAL_FACTURE", "TOTAL_HT", "TOTAL_TTC", "TIMBRE"})
        f(total).set(Money());
    f("DESTOCKER").setValue(1);
    f("CALCUL_TIMBRE").setValue(0);
    f("REMISE").set(Money());
    for (const char* flag : {"REFACTION", "F_POSE", "REGLEE", "CESSION", "IMP", "FACTURE", "CLASSE"})
        f(flag).setValue(0);
    f("FRANCHISE").set(Money());
    f("UTILISATEUR").setValue(detail::userNameOf(m_deps));
    f("AJOUTER_CREANCE").setValue(1);

    // NATURE_SORTIE is not set in this handler, so it has to be in the row by now. Example: when
    // the last document of the kind is dated Monday, one created on Wednesday starts with Monday's
    // date; the first of its kind starts with today's.
    const std::optional<QDate> last = lastDateOfKind(f("NATURE_SORTIE").value());
    f("DATE_PIECE").setValue(last ? *last : detail::todayOf(m_deps));
    f("ID_CODE_TLS").setValue(currentValue(m_dm.PARAMETRES(), QStringLiteral("ID_CODE_TLS")));
}

void SalesHeaderRules::ENTET_SORTIESBeforePost()
{
    // Only a document without a company name is completed. One that has it keeps the identity
    // stored with it, even if the company's or the depot's record has changed since.
    if (f("RAISON_SOCIALE").asString().isEmpty()) {
        fillCompanyIdentity();
        Dataset& depots = reference("MAGAZINS");
        if (!f("ID_MAGAZIN").isNull() && depots.locate(QStringLiteral("ID_MAG"), f("ID_MAGAZIN").value()))
            fillDepotIdentity();
    }
    // The kind is read from the query parameter of the dataset, not from the row. For kind 4 the
    // document is tied to the current row of ENTET_ENTREES, unless it already has a link.
    if (header().param(QStringLiteral("NATURE_SORTIE")).toInt() == 4 && f("ID_FP").isNull())
        f("ID_FP").setValue(currentValue(m_dm.ENTET_ENTREES(), QStringLiteral("ID_ENT_ENT")));

    Dataset& sums = m_dm.ds(QStringLiteral("SUM_CONSOMMATION"));
    // Read again here because lines may have been stored since TOTAL_TTC last changed.
    // TOTAL_CONSOMMATION is filled at this point and not by the TOTAL_TTC rule.
    detail::reopenWith(sums, QStringLiteral("ID"), id());
    f("AUTRES_TAXES").set(sumOf(sums, "AUTRES_TAXES"));
    f("TOTAL_CONSOMMATION").set(sumOf(sums, "CONSOMATION"));
    f("CBM").set(sumOf(sums, "CBM"));
    f("POIDS").set(sumOf(sums, "POIDS"));
    sums.close();
}

void SalesHeaderRules::ENTET_SORTIESAfterPost()
{
    // The packaging rows of the document follow its date and customer.
    db::executeSql(
        header().transaction(),
        QStringLiteral("UPDATE LIGNES_CONSIGNATION SET DATE_PIECE = cast(:D as date), ID_TIERS = :T "
                       "WHERE ID_ENTET = :ID"),
        {{QStringLiteral("D"), f("DATETIME_PIECE").value()},
         {QStringLiteral("T"), f("ID_CLIENT").value()},
         {QStringLiteral("ID"), id()}});
}

void SalesHeaderRules::ENTET_SORTIESBeforeOpen()
{
    reference("CLIENTS");
}

void SalesHeaderRules::ENTET_SORTIESAfterOpen()
{
    // With no header row the parameter is null, and a comparison with null matches nothing: the
    // lines open empty instead of showing those of the previous document.
    detail::reopenWith(lines(), QStringLiteral("ID"), hasCurrentRow(header()) ? id() : QVariant());
    reference("ARTICLES");
}

void SalesHeaderRules::ENTET_SORTIESBeforeClose()
{
    m_dm.CLIENTS().close();
    lines().close();
    m_dm.ARTICLES().close();
}

void SalesHeaderRules::ENTET_SORTIESBeforeDelete()
{
    // Copied first, as the key is needed by each step below, after the lines are gone too.
    const QVariant document = id();
    // Every line goes through its own clean-up (serial numbers, packaging rows).
    detail::reopenWith(lines(), QStringLiteral("ID"), document);
    detail::deleteAllRows(lines());
    db::Transaction& tr = header().transaction();
    const QVariantMap invoice{{QStringLiteral("ID"), document}};
    // An invoice that carried the receivable of its delivery notes (the lot list's merge) hands it
    // back to them: without it the customer would owe nothing for goods that left the stock.
    if (f("AJOUTER_CREANCE").asInt() == 1) {
        // The lines go first: the subquery finds the notes by AJOUTER_CREANCE = 0 on their
        // headers, which the next statement sets to 1. Both must run before ID_FACTURE is cleared,
        // as that link is how the notes are found. Example: invoice 90 groups notes 41 and 42,
        // both at 0; their lines become 1, then their headers, and only then do both lose the link
        // to 90.
        db::executeSql(tr,
                       QStringLiteral("UPDATE SORTIES SET AJOUTER_CREANCE = 1 WHERE ID_ENTETE IN (SELECT "
                                      "ID_ENT_SORT FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 2 AND "
                                      "ID_FACTURE = :ID AND AJOUTER_CREANCE = 0)"),
                       invoice);
        db::executeSql(tr,
                       QStringLiteral("UPDATE ENTETE_SORTIES SET AJOUTER_CREANCE = 1 WHERE NATURE_SORTIE = 2 "
                                      "AND ID_FACTURE = :ID AND AJOUTER_CREANCE = 0"),
                       invoice);
    }
    // Delivery notes grouped into this invoice are free to be invoiced again.
    db::executeSql(tr,
                   QStringLiteral("UPDATE ENTETE_SORTIES SET ID_FACTURE = NULL, FACTURE = 0 "
                                  "WHERE NATURE_SORTIE = 2 AND ID_FACTURE = :ID"),
                   invoice);
}

// The header row is still there at this point, so its ID_ENT_SORT can select the credit note's
// lines. They are deleted through their dataset, so that its own delete rules can run.
void SalesHeaderRules::ENTET_AVOIR_VENTEBeforeDelete()
{
    Dataset& creditNote = m_dm.ds(QStringLiteral("ENTET_AVOIR_VENTE"));
    Dataset& creditLines = m_dm.ds(QStringLiteral("AVOIR_VENTE"));
    detail::reopenWith(creditLines, QStringLiteral("ID"),
                       currentValue(creditNote, QStringLiteral("ID_ENT_SORT")));
    detail::deleteAllRows(creditLines);
}

} // namespace

// Does not write TOTAL_HT; `ht` only enters TOTAL_TTC. A new amount before tax must be stored
// before this call, since the rules set off here read the field.
void writeVatTotals(Dataset& h, Money ht, Money vat)
{
    const bool exempt = h.field(QStringLiteral("IS_FRANCHISE")).asInt() != 0;
    // Writing TOTAL_TVA sets off the chain, which puts its own values into FRANCHISE and
    // TOTAL_TTC. The two writes below replace them, so this one must stay first.
    h.field(QStringLiteral("TOTAL_TVA")).set(exempt ? Money() : vat);
    // Example: 1000 before tax with 190 of VAT gives TOTAL_TVA 190 and TOTAL_TTC 1190; the same
    // document when exempt gives 0 and 1000, while FRANCHISE is still worked out from the 190.
    h.field(QStringLiteral("TOTAL_TTC")).set(exempt ? ht : ht + vat);
    // The rule of FRANCHISE would add it to TOTAL_TTC once more: the exemption is already in the total
    // (an exempt document keeps no VAT to cancel), the amount is kept for the franchise invoices.
    h.field(QStringLiteral("FRANCHISE"))
        .setValueWithoutRules(QVariant::fromValue(franchiseAmount(vat, exempt)));
}

// Call once per data module: each call creates another rules object and attaches its handlers
// again. The queries come first because the rules look them up by name.
void installSalesHeaderRules(TDM& dm, const SalesRulesDeps& deps)
{
    detail::ensureQuery(
        dm, QStringLiteral("SUM_CONSOMMATION"),
        {QStringLiteral("select sum(CONSOMATION) as CONSOMATION, sum(AUTRES_TAXES) as AUTRES_TAXES,"),
         QStringLiteral("sum(POIDS) as POIDS, sum(CBM) as CBM"), QStringLiteral("from SORTIES"),
         QStringLiteral("where ID_ENTETE = :ID")});
    detail::ensureQuery(dm, QStringLiteral("SELECT_TIERS"),
                        {QStringLiteral("select * from CLIENTS"), QStringLiteral("where ID_CLIENT = :ID")});
    // Grouping by ID_CLIENT keeps two customers of the same name apart. REF_RC lands in RC or in
    // AGREMENT according to RC_AGR, leaving the other null. Without the coalesce calls, one null
    // half would make the whole joined address null.
    if (!dm.hasDataset(QStringLiteral("PRODUIT_FRANCHISE"))) {
        // VAT-exempt sales of a period, per customer and designation.
        Dataset& exempt =
            dm.addDataset(QStringLiteral("PRODUIT_FRANCHISE"), TDM::On::Company,
                          {QStringLiteral("select C.DENOMINATION, coalesce(C.ADRESSE1, '') || ' ' || "
                                          "coalesce(C.ADRESSE2, '') as ADRESSE,"),
                           QStringLiteral("C.I_F, case when C.RC_AGR = 'REGISTRE' then C.REF_RC end as RC,"),
                           QStringLiteral("case when C.RC_AGR = 'AGREMENT' then C.REF_RC end as AGREMENT,"),
                           QStringLiteral("S.DESIGNATION, sum(S.QUANTITE) as QUANTITE, sum(S.HT) as HT"),
                           QStringLiteral("from SORTIES S join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT"),
                           QStringLiteral("where S.DATE_PIECE between :du and :au"),
                           QStringLiteral("and S.TAUX_TVA = 0 and S.DESTOCKER = 1 and S.AJOUTER_CREANCE = 1"),
                           QStringLiteral("group by C.ID_CLIENT, C.DENOMINATION, C.ADRESSE1, C.ADRESSE2, "
                                          "C.I_F, C.RC_AGR, C.REF_RC, S.DESIGNATION"),
                           QStringLiteral("order by C.DENOMINATION, S.DESIGNATION")});
        exempt.addCalculatedField(QStringLiteral("NUM_ORD"), data::FieldKind::Integer)
            .setDisplayLabel(QStringLiteral("N°"));
        // Row numbers are computed, not stored: recNo() 0 shows as 1, in the order of the query.
        exempt.onCalcFields.add(
            [](Dataset& d) { d.field(QStringLiteral("NUM_ORD")).setValue(d.recNo() + 1); });
    }
    auto* rules = new SalesHeaderRules(dm, deps); // owned by the data module
    rules->install();
}

} // namespace vorta::rules
