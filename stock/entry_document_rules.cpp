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

EntryLineAmounts entryLineAmounts(Money cost, Money discountRate, double quantity, Money transport,
                                  Money others, Money vatRate)
{
    EntryLineAmounts a;
    a.net = cost - rules::unitDiscount(cost, discountRate);
    a.htBeforeDiscount = rules::perQuantity(quantity, cost).rounded(2);
    a.ht = rules::perQuantity(quantity, a.net).rounded(2);
    a.value = a.ht + transport + others;
    a.unitCost = quantity == 0 ? Money() : (a.value / Money::fromDouble(quantity)).rounded(2);
    a.vat = rules::vatAmount(a.ht, vatRate);
    a.ttc = a.ht + a.vat;
    return a;
}

namespace {

class EntryRules
{
public:
    EntryRules(TDM& dm, EntryRulesDeps deps) : m_dm(dm), m_deps(std::move(deps)) {}

    void install()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        h.afterInsert.add([this](Dataset&) { headerAfterInsert(); });
        h.afterPost.add([this](Dataset& d) {
            if (!d.quiet())
                copyHeaderIntoLines();
        });
        h.beforeDelete.add([this](Dataset& d) {
            db::executeSql(d.transaction(), QStringLiteral("DELETE FROM ENTREES WHERE ID_ENTETE = :ID"),
                           {{QStringLiteral("ID"), d.field(QStringLiteral("ID_ENT_ENT")).value()}});
        });

        Dataset& l = m_dm.ENTREES();
        l.beforeInsert.add([this](Dataset& d) {
            if (d.quiet())
                return;
            // A document's first line must refer to a stored header.
            Dataset& header = m_dm.ENTET_ENTREES();
            if (header.state() == data::DatasetState::Insert) {
                header.post();
                header.edit();
                m_dm.TR_VORTA.commitRetaining();
            }
        });
        l.afterInsert.add([this](Dataset& d) {
            if (!d.quiet())
                lineAfterInsert();
        });
        l.afterPost.add([this](Dataset& d) {
            if (d.quiet() || d.field(QStringLiteral("ID_ARTICLE")).isNull())
                return;
            db::executeSql(d.transaction(),
                           QStringLiteral("UPDATE ARTICLES SET DERNIER_P_ACHAT = :P WHERE ID_ART = :A"),
                           {{QStringLiteral("P"), d.field(QStringLiteral("P_U_DA")).value()},
                            {QStringLiteral("A"), d.field(QStringLiteral("ID_ARTICLE")).value()}});
        });
        l.defineField(QStringLiteral("ID_ARTICLE")).onChange.add([this](Field&) { articleChanged(); });
        for (const char* column : {"P_U_DA_AV_REM", "TAUX_REMISE", "QUANTITE", "TRANSPORT", "AUTRES", "TAUX_TVA"})
            l.defineField(QLatin1String(column)).onChange.add([this](Field&) { amountsChanged(); });
    }

private:
    Field& f(const char* column) const { return m_dm.ENTREES().field(QLatin1String(column)); }
    QVariant headerValue(const char* column) const
    {
        return currentValue(m_dm.ENTET_ENTREES(), QLatin1String(column));
    }
    QString userName() const { return m_deps.userName ? m_deps.userName() : QString(); }

    void headerAfterInsert()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        if (h.quiet())
            return;
        auto fromCurrent = [&](const char* column, Dataset& list, const char* key) {
            if (hasCurrentRow(list))
                h.field(QLatin1String(column)).setValue(currentValue(list, QLatin1String(key)));
        };
        fromCurrent("ID_REGLEMENT", m_dm.ds(QStringLiteral("REGLEMENTS")), "ID_REGLEMENT");
        fromCurrent("ID_MAGAZIN", m_dm.MAGAZINS(), "ID_MAG");
        fromCurrent("ID_DEVISES", m_dm.ds(QStringLiteral("DEVISES")), "ID_DEVISE");
        for (const char* amount : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC", "NET_A_PAYER", "REMISE", "TAUX_REMISE",
                                   "TIMBRE", "TOTAL_HT_AVANT_REMISE", "AUTRES_TAXES"})
            h.field(QLatin1String(amount)).set(Money());
        h.field(QStringLiteral("STOCKER")).setValue(1);
        h.field(QStringLiteral("AJOUTER_DETTES")).setValue(1);
        h.field(QStringLiteral("UTILISATEUR")).setValue(userName());
        const QVariant kind = h.param(QStringLiteral("NATURE_ENTREE"));
        std::optional<QDate> last;
        if (!kind.isNull())
            last = procedures::lastEntryDate(h.transaction(), kind.toInt());
        h.field(QStringLiteral("DATE_FACT"))
            .setValue(last ? *last : (m_deps.clock ? m_deps.clock->today() : QDate::currentDate()));
    }

    void copyHeaderIntoLines()
    {
        Dataset& h = m_dm.ENTET_ENTREES();
        db::executeSql(h.transaction(),
                       QStringLiteral("UPDATE ENTREES SET ID_FOUR = :F, DATE_ENTREE = :D, NATURE_ENTREE = :N, "
                                      "STOCKER = :S, ID_TYPE_AUTRES_ENTREES = :T, UTILISATEUR = :U, "
                                      "AJOUTER_DETTE = :A, ID_MAGAZIN = :M WHERE ID_ENTETE = :ID"),
                       {{QStringLiteral("F"), headerValue("ID_FOURN")},
                        {QStringLiteral("D"), headerValue("DATE_FACT")},
                        {QStringLiteral("N"), headerValue("NATURE_ENTREE")},
                        {QStringLiteral("S"), headerValue("STOCKER")},
                        {QStringLiteral("T"), headerValue("ID_TYPE_AUTRES_ENTREES")},
                        {QStringLiteral("U"), userName()},
                        {QStringLiteral("A"), headerValue("AJOUTER_DETTES")},
                        {QStringLiteral("M"), headerValue("ID_MAGAZIN")},
                        {QStringLiteral("ID"), headerValue("ID_ENT_ENT")}});
    }

    void lineAfterInsert()
    {
        f("ID_ENTETE").setValue(headerValue("ID_ENT_ENT"));
        f("DATE_ENTREE").setValue(headerValue("DATE_FACT"));
        f("ID_FOUR").setValue(headerValue("ID_FOURN"));
        f("NATURE_ENTREE").setValue(headerValue("NATURE_ENTREE"));
        f("STOCKER").setValue(headerValue("STOCKER"));
        f("ID_TYPE_AUTRES_ENTREES").setValue(headerValue("ID_TYPE_AUTRES_ENTREES"));
        f("ID_MAGAZIN").setValue(headerValue("ID_MAGAZIN"));
        f("AJOUTER_DETTE").setValue(headerValue("AJOUTER_DETTES"));
        f("UTILISATEUR").setValue(userName());
        const int kind = headerValue("NATURE_ENTREE").toInt();
        f("SENS").setValue(kind == 4 ? QStringLiteral("-") : QStringLiteral("+"));
        f("QTE_SENS").setValue(kind == 4 ? -1 : 1);
        if (kind == 2)
            f("REF_ENTREE").setValue(headerValue("NUM_FACT"));
        else if (kind == 1)
            f("REF_ENTREE").setValue(headerValue("NUM_D10"));
        f("QUANTITE").setValue(0.0);
    }

    void articleChanged()
    {
        if (m_dm.ENTREES().quiet() || f("ID_ARTICLE").isNull())
            return;
        db::Query q(m_dm.TR_VORTA,
                    QStringLiteral("SELECT TAUX_TVA, ID_UNITE, ID_FAMILLE, CPTE_ACHAT, CPTE_STOCK, CPTE_CONSOM, "
                                   "CPTE_VENTE, GESTION_STOCK, PRIX_V1 FROM ARTICLES WHERE ID_ART = :ID"));
        q.bind(QStringLiteral("ID"), f("ID_ARTICLE").value());
        q.open();
        if (!q.next())
            return;
        f("ID_UNITE").setValue(q.fieldValue(QStringLiteral("ID_UNITE")));
        f("ID_FAMILLE").setValue(q.fieldValue(QStringLiteral("ID_FAMILLE")));
        f("CPTE_ACHAT").setValue(q.fieldValue(QStringLiteral("CPTE_ACHAT")));
        f("CPTE_STOCK").setValue(q.fieldValue(QStringLiteral("CPTE_STOCK")));
        f("CPTE_CONS").setValue(q.fieldValue(QStringLiteral("CPTE_CONSOM")));
        f("CPTE_VENTE").setValue(q.fieldValue(QStringLiteral("CPTE_VENTE")));
        f("GEST_STOCK").setValue(q.fieldValue(QStringLiteral("GESTION_STOCK")));
        f("PRIX_VENTE").setValue(q.fieldValue(QStringLiteral("PRIX_V1")));
        f("TAUX_TVA").setValue(q.fieldValue(QStringLiteral("TAUX_TVA")));
    }

    void amountsChanged()
    {
        Dataset& l = m_dm.ENTREES();
        if (l.quiet() || !l.isEditing() || m_computing)
            return;
        m_computing = true;
        const EntryLineAmounts a =
            entryLineAmounts(f("P_U_DA_AV_REM").asMoney(), f("TAUX_REMISE").asMoney(), f("QUANTITE").asDouble(),
                             f("TRANSPORT").asMoney(), f("AUTRES").asMoney(), f("TAUX_TVA").asMoney());
        f("P_U_DA").set(a.net);
        f("HT_AVANT_REMISE").set(a.htBeforeDiscount);
        f("HT").set(a.ht);
        f("COUT_DINARS").set(a.value);
        f("COUT_ACHAT").set(a.unitCost);
        f("TVA").set(a.vat);
        f("TTC").set(a.ttc);
        m_computing = false;
    }

    TDM& m_dm;
    EntryRulesDeps m_deps;
    bool m_computing = false;
};

} // namespace

void installEntryDocumentRules(TDM& dm, const EntryRulesDeps& deps)
{
    auto* rules = new EntryRules(dm, deps); // owned by the data module, as the sales rules are
    rules->install();
}

} // namespace vorta::stock
