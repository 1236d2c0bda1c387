/*
 * Runs a key procedure chosen by name at run time and hands back the value it draws. The caller's
 * text is normalised, looked up in a fixed list and, only when found there, placed in the SELECT
 * that runs in the caller's transaction. The list is therefore both the catalogue offered to
 * callers and the gate in front of the SQL text.
 */
#include "core/procedures/key_procedures.h"

namespace vorta::procedures {

const QStringList& keyProcedureNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries must be in upper case, since the lookup compares them exactly with an
    // upper-cased name.
    static const QStringList names{
        QStringLiteral("ARCHIVES_ID_ARCHIVE_AI"),
        QStringLiteral("ARTICLES_ID_ART_AI"),
        QStringLiteral("BC_F_ID_BC_F_AI"),
        QStringLiteral("CAMION_ID_CAMION_AI"),
        QStringLiteral("CATALOGUE_ID_CAT_AI"),
        QStringLiteral("CAT_PROD_ID_CAT_PROD_AI"),
        QStringLiteral("CHAUFFEURS_ID_CHAUFFEUR_AI"),
        QStringLiteral("CLIENTS_ID_CLIENT_AI"),
        QStringLiteral("CODE_TAP_ID_TAP_AI"),
        QStringLiteral("CODE_TVA_ID_TVA_AI"),
        QStringLiteral("COMPTES_TRESORIE_ID_CPTE_AI"),
        QStringLiteral("DEPENSES_ID_DEP_AI"),
        QStringLiteral("DESTINATION_ID_DESTINATION_AI"),
        QStringLiteral("DEVISES_ID_DEVISE_AI"),
        QStringLiteral("EMPLACEMENTS_ID_EMPL_AI"),
        QStringLiteral("ENTETE_ENTREES_ID_ENT_ENT_AI"),
        QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_AI"),
        QStringLiteral("ENTETE_TRANSFERT_ID_ENTETE_AI"),
        QStringLiteral("ENTET_BC_F_ID_ENT_BD_F_AI"),
        QStringLiteral("ENTREES_ID_ENTREE_AI"),
        QStringLiteral("FACT_ANT_ID_FACT_AI"),
        QStringLiteral("FACT_DD_JOINTE_ID_FACT_AI"),
        QStringLiteral("FAMILLES_CHARGES_ID_FAM_AI"),
        QStringLiteral("FAMILLES_ID_FAMILLE_AI"),
        QStringLiteral("FAMILLES_RECETTES_ID_FAM_REC_AI"),
        QStringLiteral("FOURNISSEURS_ID_FOURN_AI"),
        QStringLiteral("FRAUDEURS_ID_FRAUD_AI"),
        QStringLiteral("G50_ID_G50_AI"),
        QStringLiteral("INVENTAIRE_ID_INVENTAIRE_AI"),
        QStringLiteral("LIGNES_PROFORMA_ID_L_PROF_AI"),
        QStringLiteral("LIGNES_TRANSFERT_ID_LIGNE_AI"),
        QStringLiteral("LST_CHRGS_ID_LST_CHRG_AI"),
        QStringLiteral("MAGAZINS_ID_MAG_AI"),
        QStringLiteral("MARQUES_ID_MARQUE_AI"),
        QStringLiteral("NOMENCLATURES_ID_NOM_AI"),
        QStringLiteral("NUM_SERIES_ID_NUM_AI"),
        QStringLiteral("PARAMETRES_ID_PARAM_AI"),
        QStringLiteral("PROFORMA_ID_PROF_AI"),
        QStringLiteral("RECETTES_ID_REC_AI"),
        QStringLiteral("REGLEMENTS_ID_REGLEMENT_AI"),
        QStringLiteral("REGL_TIERS_ID_REGL_AI"),
        QStringLiteral("RENUM_CHAUFFEURS_ID_RENUM_AI"),
        QStringLiteral("SORTIES_ID_SORTIE_AI"),
        QStringLiteral("TAUX_EXTRACTION_ID_TAUX_AI"),
        QStringLiteral("TYPE_AUTRES_ENTREES_ID_TYPE_AI"),
        QStringLiteral("TYPE_AUTRES_SORTIES_ID_TYPE_AI"),
        QStringLiteral("UNITES_ID_UNITE_AI"),
        QStringLiteral("VIR_FONDS_ID_VIR_AI"),
    };
    return names;
}

qint64 keyProcedureValue(db::Transaction& tr, const QString& procedure)
{
    // " clients_id_client_ai " becomes "CLIENTS_ID_CLIENT_AI" and is accepted; the error below
    // quotes the text as the caller gave it.
    const QString name = procedure.trimmed().toUpper();
    if (!keyProcedureNames().contains(name))
        throw db::DatabaseError(db::ErrorCategory::NotFound,
                                QStringLiteral("Procédure de clé inconnue : %1").arg(procedure));
    // A procedure name cannot be bound as a parameter, so it goes into the text; use `name`, the
    // form that was checked, not `procedure`. Firebird generators stand outside transactions: a
    // rollback does not give the value back, so keys may have gaps.
    return db::selectValue(tr, QStringLiteral("SELECT NEW_VALUE FROM %1").arg(name)).toLongLong();
}

} // namespace vorta::procedures
