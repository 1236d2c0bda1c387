/*
 * Builds two seeded databases, a company's own data and the list of companies with its users and
 * rights, and hands out copies of both. A request for copies goes through the two template
 * functions, which have their file built on first use and then keep its path. The seeding
 * functions only gather statements, parameters and generator values; seed applies them to a copy
 * of an empty template. Rows refer to each other by fixed keys, so a changed key must be followed
 * through the later statements and the generator list.
 */
#include "core/testing/test_company.h"

#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"

#include <QDate>
#include <QFile>

namespace vorta::test {

namespace {

using Statement = std::pair<const char*, QVariantMap>;

// Copies `source` to `path` and runs `statements` on it in one transaction.
void seed(const QString& source, const QString& path, const std::vector<Statement>& statements,
          const std::vector<std::pair<const char*, int>>& generators)
{
    // QFile::copy does not overwrite, so an existing file at `path` also ends here with the
    // exception.
    if (!QFile::copy(source, path))
        throw std::runtime_error(("test company: cannot copy " + source).toStdString());
    // The copy takes over the permissions of its source; without this, a read-only template would
    // give a database that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::Database database;
    database.setParams(embeddedParams(path));
    database.connect();
    {
        // The inner block ends the transaction's life before the database is disconnected.
        // Statements run in list order, and one that throws keeps the commit from being reached.
        db::Transaction tr(database);
        for (const auto& [sql, params] : statements)
            db::executeSql(tr, QString::fromUtf8(sql), params);
        // ALTER SEQUENCE takes no bound parameters, so the name and value are put into the text;
        // both come from the fixed lists below.
        for (const auto& [generator, value] : generators)
            db::Query(
                tr,
                QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(generator)).arg(value))
                .executeRaw();
        tr.commit();
    }
    database.disconnect();
}

using namespace literals;

// Keeps the amount as a Money inside the variant, so it is not turned into a double here.
QVariant amount(Money m)
{
    return QVariant::fromValue(m);
}

// One company, key 1, with three users attached to it. User 7 is attached like the others but
// receives no ROLES row, which leaves a case of a user without any listed right.
void seedList(const QString& path)
{
    std::vector<Statement> s{
        {"INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, ADM, BLOQUER, VEROUILLER) "
         "VALUES (1, 'caisse', 1, 0, 0, 1)",
         {}},
        {"INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, ADM, BLOQUER, VEROUILLER) "
         "VALUES (2, 'invite', 0, 0, 0, 0)",
         {}},
        {"INSERT INTO USERS (ID_USERS, USERS, SUPER_ADM, ADM, BLOQUER, VEROUILLER) "
         "VALUES (7, 'ALI', 0, 0, 0, 0)",
         {}},
        {"INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, DENOMINATION_AR, ACTIVITE, ADRESSE, R_C, "
         "A_I, I_F, NIS, TEL, FAX, MAIL, CAPITAL, PAMP, TAUX_IFU, DATE_FACT, NUM_FACT_MAGAZIN, "
         "BAREME_TIMBRE) VALUES (1, 'C01', 'SPA Céramique du Hodna', :AR, 'Fabrication de carreaux', "
         "'12 rue des Frères Bouadou, Alger', '16/00-1234567B21', '16012345678', '001216012345678', "
         "'000219010203040', '023 45 67 89', '023 45 67 90', 'contact@ceramique-hodna.dz', 150000000, "
         "16, 1, 0, 0, 2)",
         {{"AR", QString::fromUtf8("شركة سيراميك الحضنة")}}},
        {"INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 1, 1)", {}},
        {"INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (2, 2, 1)", {}},
        {"INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (3, 7, 1)", {}},
    };
    // Counts the ROLES keys: the nine screens take 1 to 9, the guest's row takes 10, and the
    // generator is then set to the same 10. A screen added to the loop shifts the later numbers by
    // itself.
    int role = 1;
    // The cashier: invoices, delivery notes, credit notes, counter sales, pick-up notes, articles,
    // customers, depots, and the sale-price right.
    for (int screen : {16, 17, 18, 41, 36, 7, 8, 34, 42})
        s.push_back({"INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                     "IMPRIMER) VALUES (:R, 1, :T, 1, 1, 1, 1, 1)",
                     {{"R", role++}, {"T", screen}}});
    // The guest may see delivery notes only.
    s.push_back({"INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, SUPPRIMER, "
                 "IMPRIMER) VALUES (:R, 2, 17, 1, 0, 0, 0, 0)",
                 {{"R", role}}});
    // Each generator is set to the highest key inserted above, for users 7 although there are only
    // three of them.
    seed(templateListDatabase(), path, s,
         {{"USERS_ID_USERS_GEN", 7},
          {"LISTE_DOS_ID_DOS_GEN", 1},
          {"USERS_DOSSIERS_ID_USER_DOS_GEN", 3},
          {"ROLES_ID_ROLE_GEN", role}});
}

// The figures are chosen to agree: the settings point to depot 1 and payment mode 2, the articles
// use the two VAT rates of CODE_TVA, and the opening stock is dated on the first day of the
// financial year. Its values are quantity times cost, 100 x 600 = 60000 and 50 x 500 = 25000.
// Article 2 has GESTION_STOCK 0 and therefore no stock row. Tests that compare against these
// numbers depend on them.
void seedCompany(const QString& path)
{
    const std::vector<Statement> s{
        {"INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, TAUX_TIMBRE, VAL_MIN_TIMBRE, "
         "VAL_MAX_TIMBRE, ARRONDI_TIMBRE, NEW_SQL, TRANSPORT, PROD_STRICT, USE_PALETTE, ORDER_ASC, CLASSE, "
         "A_S_COUT, ID_DEFALUT_DEPOT, ID_DEF_M_REGL, ID_CODE_TAP, ID_CODE_TLS) VALUES (1, 2026, :DU, :AU, "
         "1, 5, 2500, 0, 3, 0, 1, 0, 0, 0, 0, 1, 2, 7, 8)",
         {{"DU", QDate(2026, 1, 1)}, {"AU", QDate(2026, 12, 31)}}},
        {"INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, ID_COMMUNE, VAC, INITIAL) "
         "VALUES (1, 'Dépôt central', 'Zone industrielle, Sétif', 'Fabrication de carreaux', '19011234567', "
         "'000219012345678', '19/00-1234567B21', 1901, 1, 'O')",
         {}},
        {"INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, ACTIVITE, A_I, I_F, RC, ID_COMMUNE, VAC, INITIAL) "
         "VALUES (2, 'Dépôt Alger', 'Rue des Frères, Alger', 'Négoce', '16019999999', '000216099999999', "
         "'16/00-7654321B20', 1601, 0, 'N')",
         {}},
        {"INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (1, 'A terme', 0, 0)", {}},
        {"INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (2, 'Espèces', 1, 1)", {}},
        {"INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (1, '531', 'Caisse', 1)",
         {}},
        {"INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (1, 'N', 'Taux normal', 19)", {}},
        {"INSERT INTO CODE_TVA (ID_TVA, CODE, LIBELLES, TAUX) VALUES (2, 'R', 'Taux réduit', 9)", {}},
        {"INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'U')", {}},
        {"INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (2, 'SAC')", {}},
        {"INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (1, 'MATERIAUX')", {}},
        // The two parties every company file has, as opening the company creates them.
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
         "VALUES (-1, 'F0000', 'Fournissuer production', 0, 0)",
         {}},
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
         "VALUES (0, 'C0000', 'Client comptoire', 1, 0)",
         {}},
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, LOCAL, CONTRAT, ADRESSE1, "
         "ADRESSE2, I_F, RC_AGR, REF_RC) VALUES (1, 'C0001', 'SARL El Nour', 1, 0, 0, 'CT-2026-04', "
         "'Cité 20 Août', 'Bordj', '099919000', 'REGISTRE', '34/00-0011223B19')",
         {}},
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, LOCAL, ADRESSE1, I_F, RC_AGR, "
         "REF_RC) VALUES (2, 'C0002', 'EURL Atlas', 1, 0, 1, 'Oran', '099931000', 'REGISTRE', "
         "'31/00-9988776B18')",
         {}},
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, ADRESSE1, RC_AGR, REF_RC) "
         "VALUES (10, 'F0001', 'SARL Argiles des Bibans', 0, 0, 'El Anasser', 'REGISTRE', "
         "'34/00-0044556B15')",
         {}},
        {"INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, ADRESSE1, RC_AGR, REF_RC) "
         "VALUES (11, 'F0002', 'Cimenterie de Ain Touta', 0, 0, 'Ain Touta', 'REGISTRE', "
         "'05/00-0077889B12')",
         {}},
        {"INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, GESTION_STOCK, "
         "TAUX_TVA, CONDITIONNEMENT, PRIX_V1, PRIX_V2) "
         "VALUES (1, 'CR30', 'Carreau 30x30', 1, 1, 4, 1, 19, 0, :V1, :V2)",
         {{"V1", amount(1000_m)}, {"V2", amount(900_m)}}},
        {"INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, TAUX_TVA, "
         "CONDITIONNEMENT) VALUES (2, 'POSE', 'Pose au m2', 1, 1, 0, 19, 0)",
         {}},
        {"INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, GESTION_STOCK, "
         "TAUX_TVA, CONDITIONNEMENT, PRIX_V1, PRIX_V2) "
         "VALUES (3, 'CIM', 'Ciment 50 kg', 2, 1, 4, 1, 9, 0, :V1, :V2)",
         {{"V1", amount(750_m)}, {"V2", amount(700_m)}}},
        {"INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (1, :D, 1, 1, 100, 600, 60000)",
         {{"D", QDate(2026, 1, 1)}}},
        {"INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (2, :D, 3, 1, 50, 500, 25000)",
         {{"D", QDate(2026, 1, 1)}}},
    };
    // Parties, articles, sales headers, sales lines and settlements share this generator value
    // instead of following their last seeded key, so a test can work out drawn keys from one
    // constant. The other generators stand at the last key inserted above.
    const int drawn = int(company::kFirstDrawnKey);
    seed(templateCompanyDatabase(), path, s,
         {{"MAGAZINS_ID_MAG_GEN", 2},
          {"REGLEMENTS_ID_REGLEMENT_GEN", 2},
          {"COMPTES_TRESORIE_ID_CPTE_GEN", 1},
          {"CODE_TVA_ID_TVA_GEN", 2},
          {"UNITES_ID_UNITE_GEN", 2},
          {"FAMILLES_ID_FAMILLE_GEN", 1},
          {"INVENTAIRE_ID_INVENTAIRE_GEN", 2},
          {"CLIENTS_ID_CLIENT_GEN", drawn},
          {"ARTICLES_ID_ART_GEN", drawn},
          {"ENTETE_SORTIES_ID_ENT_SORT_GEN", drawn},
          {"SORTIES_ID_SORTIE_GEN", drawn},
          {"REGL_TIERS_ID_REGL_GEN", drawn}});
}

} // namespace

QString testCompanyTemplate()
{
    // A local static is initialized once per process, even with several threads calling. If the
    // build throws, it stays uninitialized and the next call tries again.
    static const QString path = buildOnce(QStringLiteral("test_company.fdb"), seedCompany);
    return path;
}

QString testListTemplate()
{
    static const QString path = buildOnce(QStringLiteral("test_company_list.fdb"), seedList);
    return path;
}

CompanyCopies freshTestCompany(const QString& name)
{
    // The order matters, as the braces fill the members by position: company first, then list. The
    // suffixes keep the two names apart, so "sale" gives sale_company and sale_list.
    return {freshCopy(testCompanyTemplate(), name + QStringLiteral("_company")),
            freshCopy(testListTemplate(), name + QStringLiteral("_list"))};
}

} // namespace vorta::test
