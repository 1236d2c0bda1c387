/*
 * Keeps stock-entry documents consistent through handlers on the header dataset ENTET_ENTREES and
 * the lines dataset ENTREES. A new header gets defaults, a new line copies its header, a posted
 * header is pushed into its stored lines, and deleting it takes the lines along. A value typed in
 * a line reaches amountsChanged(), which reads the line into an EntryLine, lets EntryLineRules
 * compute and writes back the differences. The deletion handler runs even in quiet mode; the
 * others stand aside. NATURE_ENTREE steers many choices: 1 is an import file, 2 a local purchase,
 * 3 a production sheet.
 */
#include "stock/entry_document_rules.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"

namespace vorta::stock {

using data::Dataset;
using data::Field;
using documents::currentValue;
using documents::hasCurrentRow;

namespace {

// Holds what the handlers share. Their lambdas capture this, so the object must live as long as
// the datasets can fire events, and m_lines ties it to the lines dataset of one data module.
class EntryRules
{
public:
    EntryRules(TDM& dm, EntryRulesDeps deps) : m_dm(dm), m_deps(std::move(deps)), m_lines(dm.ENTREES()) {}

    void install()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        h.afterInsert.add([this](Dataset&) { headerAfterInsert(); });
        // The post made when the first line is inserted comes through here too; the document has
        // no stored lines yet, so the update then changes no row.
        h.afterPost.add([this](Dataset& d) {
            if (!d.quiet())
                copyHeaderIntoLines();
        });
        // Runs before the header row goes, so that no line is left pointing to a missing header.
        // The statements use the dataset's own transaction: a rollback brings back the lines
        // together with the header.
        h.beforeDelete.add([this](Dataset& d) {
            const QVariantMap id{{QStringLiteral("ID"), d.field(QStringLiteral("ID_ENT_ENT")).value()}};
            // A production sheet takes its consumption (the exit of kind 4 it generated) with it.
            if (d.field(QStringLiteral("NATURE_ENTREE")).asInt() == 3) {
                // Header by header, so that each deletion of lines walks the lines' header index.
                db::Query q(d.transaction(), QStringLiteral("SELECT ID_ENT_SORT FROM ENTETE_SORTIES "
                                                            "WHERE ID_FP = :ID AND NATURE_SORTIE = 4"));
                q.bind(QStringLiteral("ID"), id.value(QStringLiteral("ID")));
                q.open();
                // The ids are gathered first and the deletions wait until the loop has ended, so
                // that ENTETE_SORTIES does not lose rows while the query is still reading it.
                QVariantList consumptions;
                while (q.next())
                    consumptions << q.fieldValue(QStringLiteral("ID_ENT_SORT"));
                for (const QVariant& c : consumptions) {
                    const QVariantMap header{{QStringLiteral("ID"), c}};
                    // Lines before their header, the same order as for the entry itself.
                    db::executeSql(d.transaction(),
                                   QStringLiteral("DELETE FROM SORTIES WHERE ID_ENTETE = :ID"), header);
                    db::executeSql(d.transaction(),
                                   QStringLiteral("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"),
                                   header);
                }
            }
            db::executeSql(d.transaction(), QStringLiteral("DELETE FROM ENTREES WHERE ID_ENTETE = :ID"), id);
        });

        Dataset& l = m_dm.ENTREES();
        l.beforeInsert.add([this](Dataset& d) {
            if (d.quiet())
                return;
            // A document's first line must refer to a stored header.
            Dataset& header = m_dm.ENTET_ENTREES();
            // Only a header still being inserted needs this. post() creates its row and edit()
            // reopens it, so the user can go on changing it; from then on its state is no longer
            // Insert and further lines skip the block.
            if (header.state() == data::DatasetState::Insert) {
                header.post();
                header.edit();
                // From here the header is permanent: rolling back the line's work later does not
                // remove it.
                m_dm.TR_VORTA.commitRetaining();
            }
        });
        l.afterInsert.add([this](Dataset& d) {
            if (!d.quiet())
                lineAfterInsert();
        });
        // The article remembers the line posted last, whatever the date of its document. Kinds
        // other than 1 give P_U_DA, the price after discount. articleChanged() proposes the stored
        // price on the next local purchase.
        l.afterPost.add([this](Dataset& d) {
            if (d.quiet() || d.field(QStringLiteral("ID_ARTICLE")).isNull())
                return;
            db::executeSql(
                d.transaction(), QStringLiteral("UPDATE ARTICLES SET DERNIER_P_ACHAT = :P WHERE ID_ART = :A"),
                // An import line has no dinar price of its own: its landed unit cost is
                // what the article was last bought at.
                {{QStringLiteral("P"),
                  d.field(d.field(QStringLiteral("NATURE_ENTREE")).asInt() == 1 ? QStringLiteral("COUT_ACHAT")
                                                                                : QStringLiteral("P_U_DA"))
                      .value()},
                 {QStringLiteral("A"), d.field(QStringLiteral("ID_ARTICLE")).value()}});
        });
        // The article has a handler of its own because it loads values instead of computing them.
        // Some columns it fills, such as TAUX_TVA, have a rule and lead on to amountsChanged().
        l.defineField(QStringLiteral("ID_ARTICLE")).onChange.add([this](Field&) { articleChanged(); });
        // Each handler carries its EntryColumn, which tells the rules which value was typed and so
        // which ones to derive. The init capture copies it: before C++20 a structured binding
        // cannot be captured by name.
        for (const auto& [column, rule] : ruleColumns())
            l.defineField(QLatin1String(column)).onChange.add([this, rule = rule](Field&) {
                amountsChanged(rule);
            });
    }

private:
    Field& f(const char* column) const { return m_lines.field(QLatin1String(column)); }
    QVariant headerValue(const char* column) const
    {
        return currentValue(m_dm.ENTET_ENTREES(), QLatin1String(column));
    }
    QString userName() const { return m_deps.userName ? m_deps.userName() : QString(); }
    // The day the lines enter stock: an import file's goods on their customs declaration's date.
    QVariant stockDate() const
    {
        // A changed DATE_FACT therefore moves the lines of the other kinds at the next post, but
        // leaves those of an import file where they are.
        return headerValue(headerValue("NATURE_ENTREE").toInt() == 1 ? "DATE_D10" : "DATE_FACT");
    }

    // Fills a new header in three ways: from the rows the lists stand on, with fixed zeros and
    // flags, and with dates from the clock and the previous document. It runs as the record opens,
    // so the user can change any of it before posting.
    void headerAfterInsert()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        if (h.quiet())
            return;
        // Without a current row in the list the column is left as it is, so a company with no
        // currency, for example, gets no default one.
        auto fromCurrent = [&](const char* column, Dataset& list, const char* key) {
            if (hasCurrentRow(list))
                h.field(QLatin1String(column)).setValue(currentValue(list, QLatin1String(key)));
        };
        fromCurrent("ID_REGLEMENT", m_dm.ds(QStringLiteral("REGLEMENTS")), "ID_REGLEMENT");
        fromCurrent("ID_MAGAZIN", m_dm.MAGAZINS(), "ID_MAG");
        fromCurrent("ID_DEVISES", m_dm.ds(QStringLiteral("DEVISES")), "ID_DEVISE");
        // Explicit zeros, since in SQL an amount added to a null gives null.
        for (const char* amount : {"TOTAL_HT",
                                   "TOTAL_TVA",
                                   "TOTAL_TTC",
                                   "NET_A_PAYER",
                                   "REMISE",
                                   "TAUX_REMISE",
                                   "TIMBRE",
                                   "TOTAL_HT_AVANT_REMISE",
                                   "AUTRES_TAXES",
                                   "MONTANT_DEVISE",
                                   "FRET",
                                   "FRET_DA",
                                   "TRANSPORT_LOCAL",
                                   "TOTAL_DD_HT",
                                   "TOTAL_DD_TVA",
                                   "TOTAL_DD_TTC",
                                   "TOTAL_TRANSITE_HT",
                                   "TOTAL_TRANSITE_TVA",
                                   "TOTAL_TRANSITE_TTC",
                                   "TOTAL_TRANSPORT_HT",
                                   "TOTAL_TRANSPORT_TVA",
                                   "TOTAL_TRANSPORT_TTC",
                                   "TOTAL_AUTRES_HT",
                                   "TOTAL_AUTRES_TVA",
                                   "TOTAL_AUTRES_TTC"})
            h.field(QLatin1String(amount)).set(Money());
        h.field(QStringLiteral("TAUX_CHANGE")).setValue(0.0);
        for (const char* flag : {"CALCUL_TIMBRE", "FONCTIONNEMENT", "REGLEE", "FACTURE", "IS_SOLDE_TRANSP"})
            h.field(QLatin1String(flag)).setValue(0);
        h.field(QStringLiteral("STOCKER")).setValue(1);
        h.field(QStringLiteral("AJOUTER_DETTES")).setValue(1);
        // The injected clock lets a test fix the day; without one the system date is used.
        const QDate today = m_deps.clock ? m_deps.clock->today() : QDate::currentDate();
        h.field(QStringLiteral("DATE_SAISIE")).setValue(today);
        h.field(QStringLiteral("DATE_ECHEANCE")).setValue(today);
        h.field(QStringLiteral("UTILISATEUR")).setValue(userName());
        // The kind comes from the dataset's parameter, the one the list was opened with, because
        // this method does not fill the header's own NATURE_ENTREE.
        const QVariant kind = h.param(QStringLiteral("NATURE_ENTREE"));
        std::optional<QDate> last;
        if (!kind.isNull())
            last = procedures::lastEntryDate(h.transaction(), kind.toInt());
        // Proposes the date of the last entry of the same kind, which suits a pile of documents
        // typed in a row. With no earlier entry, or no kind given, it is today; DATE_SAISIE is
        // today in either case.
        h.field(QStringLiteral("DATE_FACT")).setValue(last ? *last : today);
    }

    // Updates the lines in the database with one statement instead of walking the dataset, so the
    // line handlers do not run and no amount is recomputed. The columns set here are among those
    // lineAfterInsert() gives a new line, so lines typed before and after a header change agree on
    // them. UTILISATEUR becomes the user who posted the header last.
    void copyHeaderIntoLines()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        db::executeSql(
            h.transaction(),
            QStringLiteral("UPDATE ENTREES SET ID_FOUR = :F, DATE_ENTREE = :D, NATURE_ENTREE = :N, "
                           "STOCKER = :S, ID_TYPE_AUTRES_ENTREES = :T, UTILISATEUR = :U, "
                           "AJOUTER_DETTE = :A, ID_MAGAZIN = :M WHERE ID_ENTETE = :ID"),
            {{QStringLiteral("F"), headerValue("ID_FOURN")},
             {QStringLiteral("D"), stockDate()},
             {QStringLiteral("N"), headerValue("NATURE_ENTREE")},
             {QStringLiteral("S"), headerValue("STOCKER")},
             {QStringLiteral("T"), headerValue("ID_TYPE_AUTRES_ENTREES")},
             {QStringLiteral("U"), userName()},
             {QStringLiteral("A"), headerValue("AJOUTER_DETTES")},
             {QStringLiteral("M"), headerValue("ID_MAGAZIN")},
             {QStringLiteral("ID"), headerValue("ID_ENT_ENT")}});
        // An import file's rate reaches its lines (their costs follow when the charges are spread again).
        if (headerValue("NATURE_ENTREE").toInt() == 1)
            db::executeSql(h.transaction(),
                           QStringLiteral("UPDATE ENTREES SET TAUX_CHANGE = :R WHERE ID_ENTETE = :ID"),
                           {{QStringLiteral("R"), headerValue("TAUX_CHANGE")},
                            {QStringLiteral("ID"), headerValue("ID_ENT_ENT")}});
    }

    // The beforeInsert handler has stored the header by now, so ID_ENT_ENT names an existing row.
    void lineAfterInsert()
    {
        f("ID_ENTETE").setValue(headerValue("ID_ENT_ENT"));
        f("DATE_ENTREE").setValue(stockDate());
        f("ID_FOUR").setValue(headerValue("ID_FOURN"));
        f("NATURE_ENTREE").setValue(headerValue("NATURE_ENTREE"));
        f("STOCKER").setValue(headerValue("STOCKER"));
        f("ID_TYPE_AUTRES_ENTREES").setValue(headerValue("ID_TYPE_AUTRES_ENTREES"));
        f("ID_MAGAZIN").setValue(headerValue("ID_MAGAZIN"));
        f("AJOUTER_DETTE").setValue(headerValue("AJOUTER_DETTES"));
        f("UTILISATEUR").setValue(userName());
        const int kind = headerValue("NATURE_ENTREE").toInt();
        // Kind 4 takes goods out. The direction sits in SENS and QTE_SENS, so QUANTITE can stay
        // positive: 5 times -1 counts as -5.
        f("SENS").setValue(kind == 4 ? QStringLiteral("-") : QStringLiteral("+"));
        f("QTE_SENS").setValue(kind == 4 ? -1 : 1);
        // The reference is the invoice number for a local purchase and the declaration's number
        // for an import file; the other kinds leave it unset.
        if (kind == 2)
            f("REF_ENTREE").setValue(headerValue("NUM_FACT"));
        else if (kind == 1)
            f("REF_ENTREE").setValue(headerValue("NUM_D10"));
        // An import line is costed at the file's rate as it stands when the line is typed.
        // Its computed costs start at 0 rather than empty: a rule that computes 0 writes nothing.
        if (kind == 1) {
            f("TAUX_CHANGE").setValue(headerValue("TAUX_CHANGE"));
            for (const char* cost :
                 {"COUT_DEVISE", "COUT_DINARS", "VALEUR_DA", "COUT_ACHAT", "VALEUR_STOCK", "ECART"})
                f(cost).setValue(QVariant::fromValue(Money()));
        }
        // Comes last because QUANTITE has a rule: should this write start it, the kind and the
        // exchange rate are already in place.
        f("QUANTITE").setValue(0.0);
    }

    void articleChanged()
    {
        // Clearing the article, or an id not found in ARTICLES, leaves the values copied earlier
        // on the line.
        if (m_lines.quiet() || f("ID_ARTICLE").isNull())
            return;
        db::Query q(
            m_dm.TR_VORTA,
            QStringLiteral("SELECT TAUX_TVA, ID_UNITE, ID_FAMILLE, CPTE_ACHAT, CPTE_STOCK, CPTE_CONSOM, "
                           "CPTE_VENTE, GESTION_STOCK, PRIX_V1, AUTRE_TAXE, PALETTES, CONDITIONNEMENT, "
                           "QTE_RECETTE, DERNIER_P_ACHAT FROM ARTICLES WHERE ID_ART = :ID"));
        q.bind(QStringLiteral("ID"), f("ID_ARTICLE").value());
        q.open();
        if (!q.next())
            return;
        // These are copies: a later change to the article's accounts, family or unit does not
        // alter lines already entered.
        f("ID_UNITE").setValue(q.fieldValue(QStringLiteral("ID_UNITE")));
        f("ID_FAMILLE").setValue(q.fieldValue(QStringLiteral("ID_FAMILLE")));
        f("CPTE_ACHAT").setValue(q.fieldValue(QStringLiteral("CPTE_ACHAT")));
        f("CPTE_STOCK").setValue(q.fieldValue(QStringLiteral("CPTE_STOCK")));
        f("CPTE_CONS").setValue(q.fieldValue(QStringLiteral("CPTE_CONSOM")));
        f("CPTE_VENTE").setValue(q.fieldValue(QStringLiteral("CPTE_VENTE")));
        f("GEST_STOCK").setValue(q.fieldValue(QStringLiteral("GESTION_STOCK")));
        f("PRIX_VENTE").setValue(q.fieldValue(QStringLiteral("PRIX_V1")));
        f("AUTRE_TAXE_U").setValue(q.fieldValue(QStringLiteral("AUTRE_TAXE")));
        // The pallet and carton contents have no rule of their own; readLine() picks them up when
        // a column with a rule changes.
        f("NBRE_PALEETTE_U").setValue(q.fieldValue(QStringLiteral("PALETTES")));
        f("NBRE_CARTON_U").setValue(q.fieldValue(QStringLiteral("CONDITIONNEMENT")));
        const double recipe = q.fieldValue(QStringLiteral("QTE_RECETTE")).toDouble();
        // A null or zero recipe quantity becomes 1, which is neutral in a product or a division;
        // 12 stays 12.
        f("QTE_RECETTE").setValue(recipe == 0 ? 1.0 : recipe);
        f("TAUX_TVA").setValue(q.fieldValue(QStringLiteral("TAUX_TVA")));
        // A local purchase proposes the article's last purchase price.
        if (headerValue("NATURE_ENTREE").toInt() == 2)
            f("P_U_DA_AV_REM").set(moneyFromVariant(q.fieldValue(QStringLiteral("DERNIER_P_ACHAT"))));
    }

    using Column = EntryColumn;
    // The columns whose change starts a calculation; a column absent from this list can change
    // without anything being recomputed. It differs from moneyColumns(): results such as TVA and
    // TTC are only there, while QUANTITE, CARTONS, PALETTES, TAUX_DD and P_U_DEVISE_N are only
    // here and are handled by name in readLine().
    static const std::vector<std::pair<const char*, Column>>& ruleColumns()
    {
        static const std::vector<std::pair<const char*, Column>> columns{
            {"QUANTITE", Column::Quantity},
            {"CARTONS", Column::Cartons},
            {"PALETTES", Column::Pallets},
            {"P_U_DA_AV_REM", Column::PriceBeforeDiscount},
            {"TAUX_REMISE", Column::DiscountRate},
            {"REMISE", Column::Discount},
            {"P_U_DA", Column::Net},
            {"HT", Column::Ht},
            {"TAUX_TVA", Column::VatRate},
            {"FRET", Column::Freight},
            {"FRET_DA", Column::FreightDa},
            {"DD", Column::Duties},
            {"TRANSITE", Column::Transit},
            {"TRANSPORT", Column::Transport},
            {"AUTRES", Column::Others},
            {"AUTRES_CHARGES", Column::OtherCharges},
            {"COUT_DINARS", Column::Value},
            {"COUT_ACHAT", Column::UnitCost},
            {"CBM", Column::Cbm},
            {"TAUX_DD", Column::DutyRate},
            {"MNT_DEVISE", Column::AmountCurrency},
            {"P_U_DEVISE_N", Column::UnitPriceCurrency},
            {"AUTRE_TAXE_U", Column::OtherTaxPerUnit}};
        return columns;
    }

    // The line's values and what its rules read of the header and the settings.
    EntryLine readLine() const
    {
        EntryLine l;
        // The line's own kind wins; the header's serves while the line has none.
        l.kind =
            f("NATURE_ENTREE").isNull() ? headerValue("NATURE_ENTREE").toInt() : f("NATURE_ENTREE").asInt();
        l.quantity = f("QUANTITE").asDouble();
        l.cartons = f("CARTONS").asDouble();
        l.pallets = f("PALETTES").asDouble();
        l.perCarton = f("NBRE_CARTON_U").asDouble();
        l.perPallet = f("NBRE_PALEETTE_U").asDouble();
        l.unitPriceCurrency = f("P_U_DEVISE_N").asDouble();
        l.exchangeRate = f("TAUX_CHANGE").asDouble();
        // A null rate leaves dutyRate at its initial value instead of being read as an amount.
        if (!f("TAUX_DD").isNull())
            l.dutyRate = f("TAUX_DD").asMoney();
        for (const auto& [column, member] : moneyColumns())
            l.*member = f(column).asMoney();
        return l;
    }
    EntryLineContext readContext() const
    {
        // Read again at each change, so a header altered between two entries counts from the next
        // value typed in a line. Lines computed earlier are not touched by that.
        EntryLineContext c;
        data::Dataset& p = m_dm.PARAMETRES();
        // Tax mode needs a settings row with TAXE_ACHAT at 1; without a row it is off.
        c.taxMode = hasCurrentRow(p) && p.field(QStringLiteral("TAXE_ACHAT")).asInt() == 1;
        c.headerFreight = moneyFromVariant(headerValue("FRET"));
        const QVariant cbm = headerValue("CBM");
        // As with the duty rate, an absent volume is not turned into a given one.
        if (!cbm.isNull())
            c.headerCbm = moneyFromVariant(cbm);
        c.headerAmountCurrency = moneyFromVariant(headerValue("MONTANT_DEVISE"));
        c.headerDutiesTtc = moneyFromVariant(headerValue("TOTAL_DD_TTC"));
        return c;
    }
    // Pairs each Money column with its EntryLine member. readLine() and amountsChanged() both walk
    // this one list, so a column added here is read and written back without further code, and one
    // left out is neither.
    static const std::vector<std::pair<const char*, Money EntryLine::*>>& moneyColumns()
    {
        static const std::vector<std::pair<const char*, Money EntryLine::*>> columns{
            {"P_U_DA_AV_REM", &EntryLine::priceBeforeDiscount},
            {"TAUX_REMISE", &EntryLine::discountRate},
            {"REMISE", &EntryLine::discount},
            {"REMISES", &EntryLine::discounts},
            {"P_U_DA", &EntryLine::net},
            {"HT_AVANT_REMISE", &EntryLine::htBeforeDiscount},
            {"HT", &EntryLine::ht},
            {"TAUX_TVA", &EntryLine::vatRate},
            {"TVA", &EntryLine::vat},
            {"TTC", &EntryLine::ttc},
            {"TRANSPORT", &EntryLine::transport},
            {"AUTRES", &EntryLine::others},
            {"TRANSITE", &EntryLine::transit},
            {"DD", &EntryLine::duties},
            {"FRET", &EntryLine::freight},
            {"FRET_DA", &EntryLine::freightDa},
            {"AUTRES_CHARGES", &EntryLine::otherCharges},
            {"AUTRE_TAXE_U", &EntryLine::otherTaxPerUnit},
            {"AUTRES_TAXES", &EntryLine::otherTaxes},
            {"COUT_DINARS", &EntryLine::value},
            {"COUT_ACHAT", &EntryLine::unitCost},
            {"MNT_DEVISE", &EntryLine::amountCurrency},
            {"CBM_U", &EntryLine::cbmPerUnit},
            {"CBM", &EntryLine::cbm},
            {"COUT_DEVISE", &EntryLine::costCurrency},
            {"VALEUR_DA", &EntryLine::landedValue},
            {"VALEUR_STOCK", &EntryLine::stockValue},
            {"ECART", &EntryLine::gap}};
        return columns;
    }

    // The changed column's rule over the line's values; what changed is written back without running
    // the rules again (the cascade already ran them).
    void amountsChanged(Column column)
    {
        Dataset& l = m_lines;
        // isEditing() keeps the rules off a row that is not being changed, and m_computing ends a
        // nested call at once, should a write below report a change.
        if (l.quiet() || !l.isEditing() || m_computing)
            return;
        m_computing = true;
        // The rules work on a copy and the dataset is untouched until they have finished. The
        // values read first stay in before, to tell what the calculation changed.
        const EntryLine before = readLine();
        EntryLine after = before;
        const EntryLineContext context = readContext();
        EntryLineRules(after, context).changed(column);
        // Columns with an equal value are not written, so they keep their content, a null
        // included. If the rules take ht from 0 to 5000 and leave net at 500, HT is written and
        // P_U_DA is not.
        for (const auto& [name, member] : moneyColumns())
            if (after.*member != before.*member)
                f(name).setValueWithoutRules(QVariant::fromValue(after.*member));
        // Exact comparison is enough for these doubles: a member the rules did not touch still
        // holds the very value that was read.
        auto writeDouble = [&](const char* name, double was, double now) {
            if (was != now)
                f(name).setValueWithoutRules(now);
        };
        // The numbers outside moneyColumns() that are written back. The contents per carton and
        // pallet, the exchange rate and the duty rate are inputs only: a change made to them in
        // the rules would be lost.
        writeDouble("QUANTITE", before.quantity, after.quantity);
        writeDouble("CARTONS", before.cartons, after.cartons);
        writeDouble("PALETTES", before.pallets, after.pallets);
        writeDouble("P_U_DEVISE_N", before.unitPriceCurrency, after.unitPriceCurrency);
        // Cleared after the last write, so that the guard covers the writing as well as the
        // calculation.
        m_computing = false;
    }

    TDM& m_dm;
    // Held by value, but its clock is a pointer: the caller's clock has to outlive the rules.
    EntryRulesDeps m_deps;
    // The lines dataset, asked for dozens of fields per line changed; the data module keeps it.
    Dataset& m_lines;
    // True while amountsChanged() runs.
    bool m_computing = false;
};

} // namespace

// Call it once for each data module. Handlers are added, not replaced, and each call makes another
// EntryRules with its own m_computing, so two sets would both compute on every change without
// knowing of each other.
void installEntryDocumentRules(TDM& dm, const EntryRulesDeps& deps)
{
    auto* rules = new EntryRules(dm, deps); // owned by the data module, as the sales rules are
    rules->install();
}

} // namespace vorta::stock
