#include "core/dm/tdm_ref_entree.h"

#include "core/dm/tdm.h"
#include "core/money/money.h"

namespace vorta {

using data::Dataset;

namespace {

// The lines of the article pickers of exit documents and transfers: the references in stock of the
// depot, the services and articles not kept in stock, and the articles already on the document, so
// that a reference used up since the document was written still shows (with stock 0). The three parts
// are summed per article and reference: a reference still in stock that is also on the document is
// one row with its stock, not a second row with zeros.
QStringList pickerText(bool transfer)
{
    // The transfer screen shows the stock's value where the sales picker shows the price, and the
    // other way round.
    const QString prix = transfer ? "cast(I.COUT * I.STOCK as numeric(18,2))" : "I.PRIX_HT";
    const QString total = transfer ? "I.PRIX_HT" : "cast(I.COUT * I.STOCK as numeric(18,2))";
    const QString lines = transfer ? "LIGNES_TRANSFERT" : "SORTIES";
    QStringList text{
        "select P.ID_ART, P.REF, P.DESIGNATION, sum(P.COUT) as COUT, sum(P.STOCK) as STOCK,",
        "sum(P.PRIX) as PRIX, sum(P.TOTAL) as TOTAL, P.REF_ENTREE",
        "from (",
        "select I.ID_ART, I.REF, I.DESIGNATION, I.COUT, I.STOCK, cast(" + prix +
            " as numeric(18,2)) as PRIX,",
        "cast(" + total + " as numeric(18,2)) as TOTAL, I.REF_ENTREE",
        "from INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :D) I",
        "where I.STOCK <> 0",
        "union all",
        "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as numeric(18,2)), cast(0 as numeric(18,6)),",
        "cast(0 as numeric(18,2)), cast(0 as numeric(18,2)), cast('           ' as varchar(12))",
        "from ARTICLES A",
        "where A.MATIERE = 1 or A.GESTION_STOCK = 0",
        "union all",
        "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as numeric(18,2)), cast(0 as numeric(18,6)),",
        "cast(0 as numeric(18,2)), cast(0 as numeric(18,2)), L.REF_ENTREE",
        "from " + lines + " L join ARTICLES A on A.ID_ART = L.ID_ARTICLE",
        "where L.ID_ENTETE = :ID_ENTET",
        ") P",
        "group by P.ID_ART, P.REF, P.DESIGNATION, P.REF_ENTREE",
    };
    if (!transfer)
        text << "order by P.DESIGNATION";
    return text;
}

// Every article with zeros in the picker's columns and `ref` as entry reference.
QStringList zeroPicker(const QString& where, const QString& ref)
{
    return {"select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as numeric(18,2)) as COUT,",
            "cast(0 as numeric(18,6)) as STOCK, cast(0 as numeric(18,2)) as PRIX,",
            "cast(0 as numeric(18,2)) as TOTAL, cast('" + ref + "' as varchar(12)) as REF_ENTREE",
            "from ARTICLES A",
            where,
            "order by A.DESIGNATION"};
}

} // namespace

TDM_REF_ENTREE::TDM_REF_ENTREE(TDM& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    // Closing the company file ends the transaction these datasets read in.
    connect(&m_dm, &TDM::companyDisconnecting, this, [this] {
        for (auto& [name, d] : m_datasets)
            if (d->isActive())
                d->close();
    });

    // Stock lists and balances per entry reference.
    define("INVENTAIRES", {"SELECT * FROM INVENTAIRES_REF_ENTREE(:D)", "WHERE STOCK <> 0"});
    define("INVENTAIRE_DEPOT",
           {"SELECT * FROM INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :D)", "WHERE STOCK <> 0"});
    define("ETAT_STOCK", {"SELECT * FROM INVENTAIRES_REF_ENTREE(:D)", "WHERE ID_ART IS NOT NULL"});
    define("ETAT_STOCK_DEPOT",
           {"SELECT * FROM INVENTAIRE_DEPOT_REF_ENTREE(:ID, :D)", "WHERE ID_ART IS NOT NULL"});
    define("BALANCE_STOCK",
           {"SELECT * FROM INVENTAIRE_DU_AU_REF_ENTREE(:DU, :AU)", "WHERE ID_ART IS NOT NULL"});
    define("BALANCE_STOCK_DEPOT",
           {"SELECT * FROM INV_DUAU_DPT_REF_ENTREE(:ID_MAGAZIN, :DU, :AU)", "WHERE ID_ART IS NOT NULL"});
    define("ALL_CONSOMMATION",
           {"SELECT * FROM CONSOMMATION_ALL_REF_ENTREE(:D1, :D2)", "WHERE ID_ART IS NOT NULL"});
    define("CONSOMMATION_DEPOT", {"SELECT * FROM CONSOMMATION_DEPOT_REF_ENTREE(:DU, :AU, :ID_MAGAZIN)",
                                  "WHERE ID_ART IS NOT NULL"});

    // Stock cards of one reference.
    define("FICHE_DE_STOCK", {"SELECT * FROM FICHE_DE_STOCK_REF_ENTREE(:D, :ID, :REF_ENTREE)"});
    define("FICHE_DE_STOCK_DEPOT",
           {"SELECT * FROM FICHE_DE_STOCK_DEPOT_REF_ENTREE(:D, :ID, :ID_MAG, :REF_ENTREE)"});
    define("FICHE_STOCK_DU_AU",
           {"SELECT * FROM FICHE_DE_STOCK_DU_AU_REF_ENTREE(:DU, :AU, :ID_ARTICLE, :REF_ENTREE)"});
    define("FICHE_STOCK_DU_AU_DEPOT",
           {"SELECT * FROM FCH_STOCK_DUAU_DPT_REF_ENTREE(:ID_MAGAZIN, :DU, :AU, :ID_ART, :REF_ENTREE)"});

    // Pickers and costs of the document screens.
    define("PRODUIT_A_VENDRE", storedText("PRIX_A_VENDRE_SORTIES"));
    define("PRODUIT_A_TRANSFERER", pickerText(true));
    define("cout_ref", {"select I.COUT", "from INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :D) I",
                        "where I.REF = :REF and I.REF_ENTREE = :REF_ENTREE"});
    // The depot list values a reference whose stock is used up at 0; its cost stays the one its
    // entries carry, which a line drawing on that reference (re-picked on its own document) needs.
    define("GET_COUT_REF_ENTREE",
           {"select I.ID_ART, I.REF, I.REF_ENTREE, I.DESIGNATION, I.UNITE, I.FAMILLE,",
            "iif(I.STOCK = 0, coalesce((select max(M.COUT) from VIEW_MOUVEMENTS M",
            "  where M.ID_ARTICLE = I.ID_ART and M.REF_ENTREE = I.REF_ENTREE and M.DATE_OPER <= :DATE_OPER",
            "  and (M.QTE_INI <> 0 or M.QTE_ENT <> 0)), 0), I.COUT) as COUT,",
            "I.NBRE_CARTON, I.NBRE_PALETTE, I.STOCK_CARTON, I.STOCK_PALETTE, I.ST_INI, I.ST_ENT, I.ST_SRT,",
            "I.STOCK, I.VAL_INI, I.VAL_ENT, I.VAL_SRT, I.VALEUR, I.PRIX_HT, I.PRIX_TTC, I.VALEUR_HT,",
            "I.VALEUR_TTC", "from INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :DATE_OPER) I",
            "where I.ID_ART = :ID_ARTICLE and I.REF_ENTREE = :REF_ENTREE"});
    // Production draws on the references of every depot, oldest first.
    define("STOCK_BY_REF_ENTREE",
           {"SELECT", "ID_ARTICLE,", "REF_ENTREE,", "MIN(DATE_OPER) AS MIN_DATE_OPER,", "max(COUT) AS COUT,",
            "SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) AS EN_STOCK", "FROM VIEW_MOUVEMENTS",
            "WHERE VIEW_MOUVEMENTS.ID_ARTICLE = :ID_ARTICLE", "AND VIEW_MOUVEMENTS.DATE_OPER <= :DATE_OPER",
            "GROUP BY ID_ARTICLE, REF_ENTREE", "HAVING (SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT)) > 0",
            "ORDER BY 3"});
}

TDM_REF_ENTREE::~TDM_REF_ENTREE()
{
    m_datasets.clear();
}

Dataset* TDM_REF_ENTREE::findDataset(const QString& name) const
{
    return findIn(m_datasets, name);
}

Dataset& TDM_REF_ENTREE::ds(const QString& name) const
{
    return getIn(m_datasets, name);
}

Dataset& TDM_REF_ENTREE::define(const QString& name, const QStringList& lines)
{
    auto d = std::make_unique<Dataset>(name, m_dm.TR_VORTA);
    d->setSelectSql(lines);
    Dataset& ref = *d;
    m_datasets[name.toUpper()] = std::move(d);
    return ref;
}

QStringList TDM_REF_ENTREE::storedText(const QString& name)
{
    const QString n = name.toUpper();
    if (n == "PRIX_A_VENDRE_SORTIES")
        return pickerText(false);
    if (n == "PRIX_A_VENDRE_RETOUR") {
        // A return may take any article. The picker's three parameters are accepted and left unused,
        // so the text replaces the picker's without touching its callers.
        return {
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as numeric(18,2)) as COUT,",
            "cast(0 as numeric(18,6)) as STOCK, cast(0 as numeric(18,2)) as PRIX,",
            "cast(0 as numeric(18,2)) as TOTAL, cast('' as varchar(12)) as REF_ENTREE",
            "from ARTICLES A cross join (select cast(:ID_MAGAZIN as integer) as M, cast(:D as date) as D,",
            "cast(:ID_ENTET as integer) as E from RDB$DATABASE) P",
            "order by A.DESIGNATION"};
    }
    if (n == "PAVA")
        return zeroPicker("where A.MATIERE <> 1", QString());
    if (n == "PAVV")
        return {
            "select I.ID_ART, I.REF, I.DESIGNATION, I.COUT, I.STOCK, I.PRIX_HT as PRIX,",
            "cast(I.COUT * I.STOCK as numeric(18,2)) as TOTAL, cast('           ' as varchar(12)) as "
            "REF_ENTREE",
            "from INVENTAIRE_DEPOT(:ID_MAGAZIN, :D) I",
            "where I.STOCK <> 0 or I.ID_ART in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTET)",
            "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as numeric(18,2)), cast(0 as numeric(18,6)),",
            "cast(0 as numeric(18,2)), cast(0 as numeric(18,2)), cast('           ' as varchar(12))",
            "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0",
            "order by 3"};
    return {};
}

bool entryReferenceMode(const TDM& dm)
{
    const Dataset* d = dm.findDataset(QStringLiteral("DOSSIERS"));
    if (!d || !d->isActive() || d->isEmpty() || d->recNo() < 0)
        return false;
    const data::Field* f = d->findField(QStringLiteral("TAUX_IFU"));
    if (!f || f->isNull())
        return false;
    return f->asMoney() == Money::fromInt(2);
}

} // namespace vorta
