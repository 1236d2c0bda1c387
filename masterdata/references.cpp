/*
 * Finds out whether a row of a master table is still pointed to, and words the refusal to delete
 * it. A fixed catalogue lists, per master table, the columns that hold its key. usagesOf takes
 * that list through referencesTo, groups the columns by table, runs one count per table in the
 * caller's transaction and gathers the non-zero counts under their labels. deletionRefusal turns
 * those counts into one sentence; no counts give an empty text, which stands for "no use found".
 */
#include "masterdata/references.h"

#include <QStringList>
#include <map>

namespace vorta::masterdata {

namespace {

// Per master table: the tables and columns holding its key. Table and column names are constants
// of the program, the key is always a parameter.
const std::map<QString, QList<Reference>>& catalogue()
{
    // Built on the first call and shared by the later ones. The keys are in capitals because
    // referencesTo looks them up that way. The order inside each list counts: it becomes the order
    // of the queries and of the parts of the refusal. A column missing here is not counted, so a
    // new column that holds a master key needs its entry. A table can stand on both sides: CAMION
    // is a master table and also refers to CLIENTS through ID_FOURNISSEUR.
    static const std::map<QString, QList<Reference>> refs{
        {"CLIENTS",
         {{"ENTETE_SORTIES", "ID_CLIENT", "documents de vente"},
          {"ENTETE_SORTIES", "ID_CLIENT_DEST", "documents de vente"},
          {"ENTETE_SORTIES", "ID_FOUR_TR", "documents de vente"},
          {"SORTIES", "ID_CLIENT", "lignes de vente"},
          {"PROFORMA", "ID_CLIENT", "proformas"},
          {"LIGNES_PROFORMA", "ID_CLIENT", "lignes de proformas"},
          {"ENTET_BC_C", "ID_TIER", "commandes clients"},
          {"BC_C", "ID_TIERS", "lignes de commandes clients"},
          {"ENTETE_ENTREES", "ID_FOURN", "documents d'achat"},
          {"ENTETE_ENTREES", "ID_FOUR_TR", "documents d'achat"},
          {"ENTREES", "ID_FOUR", "lignes d'achat"},
          {"FACT_DD_JOINTE", "ID_FOURN", "factures jointes"},
          {"FACT_DD_JOINTE", "ID_FOURN_FISCAL", "factures jointes"},
          {"ENTET_BC_F", "ID_TIER", "commandes fournisseurs"},
          {"BC_F", "ID_FOUR", "lignes de commandes fournisseurs"},
          {"REGL_TIERS", "ID_TIER", "règlements"},
          {"DEPENSES", "ID_TIERS", "dépenses"},
          {"FACT_ANT", "ID_TIERS", "factures antérieures"},
          {"CATALOGUE", "ID_TIER", "catalogue des prix"},
          {"CAMION", "ID_FOURNISSEUR", "camions"},
          {"BULLETIN_PESEES", "ID_CLIENT", "bulletins de pesée"},
          {"BULLETIN_PESEES", "ID_TRANSPORTEUR", "bulletins de pesée"},
          {"LIGNES_CONSIGNATION", "ID_TIERS", "consignations"}}},
        {"ARTICLES",
         {{"SORTIES", "ID_ARTICLE", "lignes de vente"},
          {"ENTREES", "ID_ARTICLE", "lignes d'achat"},
          {"LIGNES_PROFORMA", "ID_ART", "lignes de proformas"},
          {"BC_C", "ID_ART", "lignes de commandes clients"},
          {"BC_F", "ID_ART", "lignes de commandes fournisseurs"},
          {"INVENTAIRE", "ID_ARTICLE", "inventaire"},
          {"LIGNES_TRANSFERT", "ID_ARTICLE", "lignes de transfert"},
          {"NUM_SERIES", "ID_ARTICLE", "numéros de série"},
          {"NOMENCLATURES", "ID_PRODUIT_FINI", "nomenclatures"},
          {"NOMENCLATURES", "ID_MATIERE", "nomenclatures"},
          {"TAUX_EXTRACTION", "ID_MAT", "taux d'extraction"},
          {"TAUX_EXTRACTION", "ID_PF", "taux d'extraction"},
          {"CONSIGNATIONS", "ID_ARTICLE", "emballages consignés"},
          {"CONSIGNATIONS", "ID_ART_CONS", "emballages consignés"},
          {"LIGNES_CONSIGNATION", "ID_ARTICLE", "consignations"},
          {"CATALOGUE", "ID_ART", "catalogue des prix"},
          {"BULLETIN_PESEES", "ID_ARTICLE", "bulletins de pesée"}}},
        {"MAGAZINS",
         {{"ENTETE_SORTIES", "ID_MAGAZIN", "documents de vente"},
          {"SORTIES", "ID_MAGAZIN", "lignes de vente"},
          {"ENTETE_ENTREES", "ID_MAGAZIN", "documents d'achat"},
          {"ENTREES", "ID_MAGAZIN", "lignes d'achat"},
          {"PROFORMA", "ID_MAG", "proformas"},
          {"INVENTAIRE", "ID_MAGAZIN", "inventaire"},
          {"ENTETE_TRANSFERT", "ID_MAGAZIN_1", "transferts"},
          {"ENTETE_TRANSFERT", "ID_MAGAZIN_2", "transferts"},
          {"LIGNES_TRANSFERT", "ID_MAGAZIN_1", "lignes de transfert"},
          {"LIGNES_TRANSFERT", "ID_MAGAZIN_2", "lignes de transfert"},
          {"PARAMETRES", "ID_DEFALUT_DEPOT", "paramètres du dossier"},
          {"PARAMETRES", "ID_DEPOT_ACHAT", "paramètres du dossier"},
          {"PARAMETRES", "ID_DEPOT_PF", "paramètres du dossier"},
          {"PARAMETRES", "ID_DEPOT_MT", "paramètres du dossier"}}},
        {"UNITES",
         {{"ARTICLES", "ID_UNITE", "articles"},
          {"SORTIES", "ID_UNITE", "lignes de vente"},
          {"ENTREES", "ID_UNITE", "lignes d'achat"},
          {"LIGNES_PROFORMA", "ID_UNITE", "lignes de proformas"},
          {"BC_C", "ID_UNITE", "lignes de commandes clients"},
          {"BC_F", "ID_UNITE", "lignes de commandes fournisseurs"},
          {"INVENTAIRE", "ID_UNITE", "inventaire"},
          {"LIGNES_TRANSFERT", "ID_UNITE", "lignes de transfert"}}},
        {"FAMILLES",
         {{"ARTICLES", "ID_FAMILLE", "articles"},
          {"SORTIES", "ID_FAMILLE", "lignes de vente"},
          {"ENTREES", "ID_FAMILLE", "lignes d'achat"},
          {"LIGNES_PROFORMA", "ID_FAM", "lignes de proformas"},
          {"BC_C", "ID_FAM", "lignes de commandes clients"},
          {"BC_F", "ID_FAM", "lignes de commandes fournisseurs"},
          {"INVENTAIRE", "ID_FAMILLE", "inventaire"},
          {"LIGNES_TRANSFERT", "ID_FAMILLE", "lignes de transfert"}}},
        {"MARQUES", {{"ARTICLES", "ID_MARQUE", "articles"}}},
        {"DEVISES", {{"ENTETE_ENTREES", "ID_DEVISES", "documents d'achat"}}},
        {"COMPTES_TRESORIE",
         {{"REGL_TIERS", "ID_CPTE", "règlements"},
          {"REGLEMENTS", "ID_COMPTE", "modes de règlement"},
          {"DEPENSES", "ID_CPTE", "dépenses"},
          {"RECETTES", "ID_CPTE", "recettes"},
          {"VIR_FONDS", "ID_COMPTE_CREDIT", "virements de fonds"},
          {"VIR_FONDS", "ID_COMPTE_DEBIT", "virements de fonds"}}},
        {"CHAUFFEURS",
         {{"ENTETE_SORTIES", "ID_CHAUF1", "documents de vente"},
          {"ENTETE_SORTIES", "ID_CHAUF2", "documents de vente"},
          {"PROFORMA", "ID_CHAUF", "proformas"},
          {"ENTETE_ENTREES", "ID_CHAUFFEUR", "documents d'achat"},
          {"DEPENSES", "ID_CHAUFFEUR", "dépenses"},
          {"BULLETIN_PESEES", "ID_CHAUFFEUR", "bulletins de pesée"},
          {"RENUM_CHAUFFEURS", "ID_CHAUFFEUR", "rémunérations des chauffeurs"}}},
        {"CAMION",
         {{"ENTETE_SORTIES", "ID_CAMION", "documents de vente"},
          {"PROFORMA", "ID_CAMION", "proformas"},
          {"ENTETE_ENTREES", "ID_MATRICULE", "documents d'achat"},
          {"DEPENSES", "ID_CAMION", "dépenses"},
          {"BULLETIN_PESEES", "ID_CAMION", "bulletins de pesée"}}},
        {"DESTINATION",
         {{"ENTETE_SORTIES", "ID_DESTINATION", "documents de vente"},
          {"PROFORMA", "ID_DEST", "proformas"},
          {"ENTETE_ENTREES", "ID_DEPART", "documents d'achat"},
          {"BULLETIN_PESEES", "ID_DESTINATION", "bulletins de pesée"}}},
        {"COMMUNES",
         {{"MAGAZINS", "ID_COMMUNE", "dépôts"},
          {"ENTETE_SORTIES", "ID_CODE_COMMUNE", "documents de vente"},
          {"PARAMETRES", "ID_CODE_COMMUNE", "paramètres du dossier"}}},
        {"CODE_TVA",
         {{"ARTICLES", "ID_CODE_TVA", "articles"}, {"PARAMETRES", "ID_CODE_TVA", "paramètres du dossier"}}},
        {"CODE_TLS",
         {{"ENTETE_SORTIES", "ID_CODE_TLS", "documents de vente"},
          {"PARAMETRES", "ID_CODE_TLS", "paramètres du dossier"}}},
    };
    return refs;
}

} // namespace

// The name is put in capitals before the search, so "clients" finds the CLIENTS entry.
QList<Reference> referencesTo(const QString& masterTable)
{
    auto it = catalogue().find(masterTable.toUpper());
    // Both calls of catalogue() give the same map, which makes the comparison with end() valid. A
    // table without an entry yields an empty list, and usagesOf then reports no use for it.
    return it == catalogue().end() ? QList<Reference>() : it->second;
}

// Works in two passes: the first groups the columns by table, the second counts table by table.
// For CLIENTS, ENTETE_SORTIES has three columns, so its condition reads ID_CLIENT = :K OR
// ID_CLIENT_DEST = :K OR ID_FOUR_TR = :K, and a row holding the key in the first two adds 1, not
// 2.
QList<Usage> usagesOf(db::Transaction& tr, const QString& masterTable, const QVariant& key)
{
    QList<Usage> out;
    // In SQL a comparison with NULL is true for no row, so the queries could find nothing; leaving
    // here spares them.
    if (!key.isValid() || key.isNull())
        return out;
    // Columns of one table are counted together so that a row naming the key twice counts once.
    QStringList tables;
    // Both maps sort by table name; the list above is what keeps the catalogue's order for the
    // queries and the message.
    std::map<QString, QStringList> columns;
    std::map<QString, QString> labels;
    for (const Reference& r : referencesTo(masterTable)) {
        const QString t = QString::fromLatin1(r.table);
        // This test has to come before columns[t] is used below, because operator[] creates the
        // entry and the table would then be missing from the list. The label is taken from the
        // table's first reference; those of its further columns are not read.
        if (!columns.count(t)) {
            tables << t;
            labels[t] = QString::fromUtf8(r.label);
        }
        columns[t] << QString::fromLatin1(r.column) + QStringLiteral(" = :K");
    }
    for (const QString& t : tables) {
        // The key is bound once under the name K, however many times the condition repeats it.
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t, columns[t].join(" OR "));
        const qint64 n = db::selectValue(tr, sql, {{"K", key}}).toLongLong();
        // Tables without a hit are left out, so an empty result means that no listed column holds
        // the key. deletionRefusal relies on this.
        if (n <= 0)
            continue;
        // Two tables may share a label (lines of the same kind): add them up.
        bool merged = false;
        // If two tables with the same label count 2 and 3 rows, one entry with 5 remains, at the
        // place of the first.
        for (Usage& u : out) {
            if (u.label == labels[t]) {
                u.rows += n;
                merged = true;
            }
        }
        if (!merged)
            out << Usage{labels[t], n};
    }
    return out;
}

QString deletionRefusal(const QList<Usage>& usages)
{
    if (usages.isEmpty())
        return {};
    QStringList parts;
    for (const Usage& u : usages)
        parts << QStringLiteral("%1 (%2)").arg(u.label).arg(u.rows);
    // With 2 rows under "documents de vente" and 1 under "proformas", the sentence ends in
    // "documents de vente (2), proformas (1)."
    return QStringLiteral("Suppression impossible : cet enregistrement est utilisé par ") + parts.join(", ") +
           QLatin1Char('.');
}

} // namespace vorta::masterdata
