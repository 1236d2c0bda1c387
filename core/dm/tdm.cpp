/*
 * Holds the connections and transactions of the application's data and a map of named datasets
 * over two of them, the company file and the list of companies. The constructor defines the
 * datasets' SELECT texts and hooks; DataModuleCreate then sets the account, and
 * applyCompanySwitches adapts texts and formats once PARAMETRES is open. Each SELECT is a list of
 * lines, and slots replace a line by its position, so the position of a line is part of its
 * meaning. Hooks tie the list datasets together: moving in DOSSIERS reopens exercices.
 */
#include "core/dm/tdm.h"

#include "core/money/format.h"

#include <algorithm>
#include <tuple>

namespace vorta {

using data::Dataset;
using data::KeyMoment;

// Defines datasets without connecting: account and file names come later. The disconnect hook is
// set first, so each later disconnect of VORTA passes through the clean-up in
// VORTABeforeDisconnect.
TDM::TDM(QObject* parent)
    : QObject(parent), TR_VORTA(VORTA), T_GEST_DOS(GEST_DOS),
      Create_Dos_TR(Create_Dos_DB, db::TransactionOptions::serverDefault()), TR_DB_N_PLUS_1(DB_N_PLUS_1)
{
    VORTA.setBeforeDisconnect([this] { VORTABeforeDisconnect(); });
    defineCompanyDatasets();
    defineListDatasets();
}

// Members are destroyed after this body, in the reverse order of their declaration. Emptying the
// map by hand keeps the datasets from outliving their connections whatever that order is.
TDM::~TDM()
{
    // Datasets hold statements of the connections: they go first.
    m_datasets.clear();
}

// Brings VORTA and GEST_DOS to a closed state with no file name, then gives the account to the
// connections. A failing disconnect does not stop the start: it is tried once more, and a second
// failure is swallowed.
void TDM::DataModuleCreate(const DbAccount& account)
{
    auto disconnectBoth = [this] {
        if (VORTA.isConnected())
            VORTA.disconnect();
        VORTA.setDatabaseName({});
        if (GEST_DOS.isConnected())
            GEST_DOS.disconnect();
        GEST_DOS.setDatabaseName({});
    };
    try {
        disconnectBoth();
    } catch (...) {
        // The second pass matters when the first one threw on VORTA, because GEST_DOS was then
        // never reached.
        try {
            disconnectBoth();
        } catch (...) {
        }
        // The names are cleared here as well, since a throwing disconnect skips the
        // setDatabaseName that follows it in the lambda.
        VORTA.setDatabaseName({});
        GEST_DOS.setDatabaseName({});
    }
    applyAccount(account);
}

// Keeps a copy of the account for is_db_exists and changes just the user and password of each
// connection. The parameters are read, altered and set back so that the database name and other
// settings stay as they were.
void TDM::applyAccount(const DbAccount& account)
{
    m_account = account;
    for (db::Database* d : {&VORTA, &GEST_DOS, &Create_Dos_DB, &DB_N_PLUS_1}) {
        db::ConnectionParams p = d->params();
        p.user = account.user;
        p.password = account.password;
        d->setParams(p);
    }
}

// Builds fresh parameters from the name and the stored account, so the check leaves the four
// connections alone. It depends on applyAccount having run, otherwise the user and password are
// still those m_account started with.
bool TDM::is_db_exists(const QString& name) const
{
    db::ConnectionParams p;
    p.database = name;
    p.user = m_account.user;
    p.password = m_account.password;
    return db::Database::exists(p);
}

// Runs while VORTA is still connected. The datasets on TR_VORTA are closed first, then listeners
// get the signal, and the rollback comes last. Datasets on T_GEST_DOS stay open, so the list of
// companies survives the closing of a company file.
void TDM::VORTABeforeDisconnect()
{
    // Closing a company file loses what was not committed.
    for (auto& [name, d] : m_datasets)
        if (&d->transaction() == &TR_VORTA && d->isActive())
            d->close();
    emit companyDisconnecting();
    if (TR_VORTA.isActive())
        TR_VORTA.rollback();
}

// Looks a name up without regard to case, relying on define storing its keys in upper case. For
// example \"normes\" misses at first, contains lower-case letters, and is then found as
// \"NORMES\". Returns null for an unknown name; the map keeps ownership.
Dataset* findIn(const DatasetMap& datasets, const QString& name)
{
    // Names are asked upper case almost always: no copy for those.
    auto it = datasets.find(name);
    // An upper-case name that missed is not looked up again, as converting it would give the same
    // key.
    if (it == datasets.end() && std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLower(); }))
        it = datasets.find(name.toUpper());
    return it == datasets.end() ? nullptr : it->second.get();
}

// For callers that cannot go on without the dataset: an unknown name throws std::out_of_range
// instead of giving null. Use findIn where absence is a normal case.
Dataset& getIn(const DatasetMap& datasets, const QString& name)
{
    Dataset* d = findIn(datasets, name);
    if (!d)
        throw std::out_of_range(("no dataset " + name).toStdString());
    return *d;
}

Dataset* TDM::findDataset(const QString& name) const
{
    return findIn(m_datasets, name);
}

Dataset& TDM::ds(const QString& name) const
{
    return getIn(m_datasets, name);
}

// Adds a dataset with its text and connection only. Adding it before applyCompanySwitches lets
// that method find it, as it does for reports that may be absent.
Dataset& TDM::addDataset(const QString& name, On on, const QStringList& lines)
{
    return define(name, on, lines);
}

// Builds a dataset on the transaction of the chosen connection and puts it in the map. An empty
// table leaves it without an update table, and an empty generator leaves its key to whoever
// inserts. Defining a name again destroys the earlier dataset, so references and pointers to that
// one must no longer be used.
Dataset& TDM::define(const QString& name, On on, const QStringList& lines, const QString& table,
                     const QString& key, const QString& generator, KeyMoment moment,
                     const QStringList& readOnly)
{
    db::Transaction& tr = on == On::Company ? TR_VORTA : T_GEST_DOS;
    auto d = std::make_unique<Dataset>(name, tr);
    d->setSelectSql(lines);
    if (!table.isEmpty())
        d->setUpdateTable(table, key);
    if (!generator.isEmpty())
        d->setKeyGenerator(key, generator, moment);
    d->setReadOnlyColumns(readOnly);
    // The reference is taken before the pointer is moved into the map; the object itself does not
    // move, so the reference stays good.
    Dataset& ref = *d;
    // The key is upper case, while the dataset keeps the spelling it was given as its own name.
    m_datasets[name.toUpper()] = std::move(d);
    return ref;
}

namespace {
// Builds the usual generator name: table UNITES and key ID_UNITE give UNITES_ID_UNITE_GEN. A table
// whose generator is named otherwise must pass the name to editable.
QString gen(const QString& table, const QString& key)
{
    return table + QChar('_') + key + QStringLiteral("_GEN");
}
} // namespace

// Defines the datasets of the company file. Several names may stand for the same table with
// different filters. Adding or removing a line in a text shifts the lines after it, so the
// positions in declareSelectSlots must be changed along with it.
void TDM::defineCompanyDatasets()
{
    const On C = On::Company;
    // Shortcut for a dataset with an update table and a generated key. The generator name is
    // derived when the argument is null, not merely empty: an empty but non-null string would pass
    // through and leave the dataset without a generator.
    auto editable = [&](const QString& name, const QString& table, const QString& key,
                        const QStringList& lines, KeyMoment moment = KeyMoment::OnCreate,
                        const QStringList& readOnly = {}, const QString& generator = QString()) -> Dataset& {
        return define(name, C, lines, table, key, generator.isNull() ? gen(table, key) : generator, moment,
                      readOnly);
    };
    // The first list goes to AVOIR_VENTE alone. The second is shared by ENTREES and AVOIR_ACHAT,
    // which adds QTE_RECETTE to it.
    const QStringList sortiesReadOnly{"TAPT", "TAPT_U", "TAUX_TABAC", "TIC_ADV", "TIC_FIX", "TVPT"};
    const QStringList entreesReadOnly{"AUTRE_CHARGE_U", "CONSOMMATION", "CR_U", "P_U_DEVISE"};

    // Sales documents: the line numbers matter, the lists replace lines 3 to 6.
    editable("ENTET_SORTIES", "ENTETE_SORTIES", "ID_ENT_SORT",
             {"select * from ENTETE_SORTIES", "where NATURE_SORTIE = :NATURE_SORTIE",
              // Two bounds rather than BETWEEN: with BETWEEN the engine also reads every entry of the
              // kind in a second index before giving the first row of the list.
              "and DATE_PIECE >= :D1 and DATE_PIECE <= :D2", "and f_pose is not null",
              "and REFACTION is not null", "and REFACTION is not null",
              "ORDER BY DATE_PIECE desc, NUM_PIECE desc"});
    editable("SORTIES", "SORTIES", "ID_SORTIE",
             {"select * from SORTIES", "where ID_ENTETE = :ID", "order by ID_SORTIE"});
    // Shares the table, and so the generated key, with ENTET_SORTIES, but is fixed to
    // NATURE_SORTIE 5. A row inserted here with another value would be missing at the next open.
    editable("ENTET_AVOIR_VENTE", "ENTETE_SORTIES", "ID_ENT_SORT",
             {"select * from ENTETE_SORTIES", "where NATURE_SORTIE = 5", "and DATE_PIECE is not null",
              "and F_POSE is not null and REFACTION is not null",
              "ORDER BY DATE_PIECE desc, NUM_PIECE desc"});
    editable("AVOIR_VENTE", "SORTIES", "ID_SORTIE",
             {"select * from SORTIES", "where ID_ENTETE = :ID", "order by ID_SORTIE"}, KeyMoment::OnCreate,
             sortiesReadOnly);
    // The two ALL_ sales datasets have no filter and return rows of each NATURE_SORTIE. Their keys
    // come from the same generators as the filtered datasets on these tables, so new keys do not
    // collide between them.
    editable("ALL_ENTET_SORTIES", "ENTETE_SORTIES", "ID_ENT_SORT", {"select * from ENTETE_SORTIES"});
    editable("ALL_SORTIES", "SORTIES", "ID_SORTIE", {"select * from SORTIES"});

    // Entry documents.
    editable("ENTET_ENTREES", "ENTETE_ENTREES", "ID_ENT_ENT",
             {"SELECT * FROM ENTETE_ENTREES", "WHERE NATURE_ENTREE = :NATURE_ENTREE",
              "AND ID_ENT_ENT IS NOT NULL", "AND ID_ENT_ENT IS NOT NULL",
              "order by ENTETE_ENTREES.DATE_FACT desc, ENTETE_ENTREES.NUM_DOS desc"});
    editable("ENTREES", "ENTREES", "ID_ENTREE",
             {"select * from ENTREES", "where ID_ENTETE = :ID_ENT_ENT", "order by id_entree"},
             KeyMoment::OnCreate, entreesReadOnly);
    // The credit-note counterpart of ENTET_ENTREES, fixed to NATURE_ENTREE 4. It takes no
    // parameter and declares no order slot, so the sort switch leaves it newest first.
    editable("ENTET_AVOIR_ACHAT", "ENTETE_ENTREES", "ID_ENT_ENT",
             {"SELECT * FROM ENTETE_ENTREES", "WHERE NATURE_ENTREE = 4",
              "order by ENTETE_ENTREES.DATE_FACT desc, ENTETE_ENTREES.NUM_DOS desc"});
    editable("AVOIR_ACHAT", "ENTREES", "ID_ENTREE",
             {"select * from ENTREES", "where ID_ENTETE = :ID_ENT_ENT"}, KeyMoment::OnCreate,
             entreesReadOnly + QStringList{"QTE_RECETTE"});
    editable("ALL_ENTETE_ENTREE", "ENTETE_ENTREES", "ID_ENT_ENT", {"select * from ENTETE_ENTREES"});
    editable("ALL_FACT_JOINT_DD", "FACT_DD_JOINTE", "ID_FACT", {"select * from FACT_DD_JOINTE"});
    editable("FACT_DD_JOINT", "FACT_DD_JOINTE", "ID_FACT",
             {"select * from FACT_DD_JOINTE", "where ID_DD = :ID_ENT_ENT"});

    // Master data.
    editable("CLIENTS", "CLIENTS", "ID_CLIENT",
             {"select * from CLIENTS", "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)",
              "AND id_client  IS NOT NULL"},
             KeyMoment::OnPost,
             {"CAUTION", "DATE_FIN_CAUTION", "ID_ZONE", "LOT", "NBRE_LOTS", "PRIX_QUOTEPART", "QUOTEPART",
              "SURFACE", "TRANCHE"});
    editable("ARTICLES", "ARTICLES", "ID_ART", {"select * from ARTICLES", "WHERE ID_ART IS NOT NULL"},
             KeyMoment::OnCreate, {"ID_CAT_PROD"});
    // Passes no generator: a new row needs its ID_COM from the code that inserts it. The same
    // holds for the five definitions that follow, up to PERIODES.
    define("COMMUNES", C, {"select * from COMMUNES", "where CODE_COM is not null", "ORDER BY CODE_COM"},
           "COMMUNES", "ID_COM");
    define("CODE_TVA", C, {"select * from CODE_TVA", "order by ID_TVA"}, "CODE_TVA", "ID_TVA");
    define("CODE_TAP", C, {"select * from CODE_TAP", "order by ID_TAP"}, "CODE_TAP", "ID_TAP");
    define("CODE_TLS", C, {"select * from CODE_TLS"}, "CODE_TLS", "ID_TLS");
    define("PERIODES", C, {"select * from PERIODES"}, "PERIODES", "ID_PER");
    editable("UNITES", "UNITES", "ID_UNITE", {"select * from UNITES", "order by UNITE"});
    editable("DEVISES", "DEVISES", "ID_DEVISE", {"select * from DEVISES", "order by DEVISE"});
    editable("FAMILLES_ARTICLES", "FAMILLES", "ID_FAMILLE", {"select * from FAMILLES", "order by FAMILLE"});
    editable("TYPE_AUTRES_ENTREES", "TYPE_AUTRES_ENTREES", "ID_TYPE",
             {"select * from TYPE_AUTRES_ENTREES", "order by LIBELLE"});
    editable("TYPE_AUTRES_SORTIES", "TYPE_AUTRES_SORTIES", "ID_TYPE",
             {"select * from TYPE_AUTRES_SORTIES", "order by LIBELLE"});
    editable("INVENTAIRE", "INVENTAIRE", "ID_INVENTAIRE",
             {"select * from INVENTAIRE", "where ID_INVENTAIRE is not null", "", "order by DESIGNATION"});
    editable("CATALOGUE", "CATALOGUE", "ID_CAT", {"select * from CATALOGUE", "where ID_TIER = :ID_TIER"});
    editable("FACT_ANT", "FACT_ANT", "ID_FACT", {"select * from FACT_ANT", "where ID_TIERS = :ID_TIERS"});
    // The three conditions use =, which never matches null in SQL. A row with a null ID_ENTREE or
    // ID_SORTIE therefore cannot appear here, whatever is passed; ALL_SERIES shows such rows.
    editable("NUM_SERIES", "NUM_SERIES", "ID_NUM",
             {"select * from NUM_SERIES", "where ID_ARTICLE = :ID_ARTICLE", "and ID_ENTREE = :ID_ENTREE",
              "and ID_SORTIE = :ID_SORTIE"});
    // Has no update table or key, unlike NUM_SERIES: it is meant for reading the whole table.
    define("ALL_SERIES", C, {"select * from NUM_SERIES"});
    editable(
        "DETAIL_CONSIGNE_LIGNE", "LIGNES_CONSIGNATION", "ID_LC",
        {"select * from LIGNES_CONSIGNATION", "where ID_ENTET = :ID_ENTET", "and ID_LIGNES = :ID_LIGNES"});
    editable("ARCHIVES", "ARCHIVES", "ID_ARCHIVE",
             {"select * from ARCHIVES", "where ID_CAT = :ID_CAT", "and ID_PIECE = :ID_PIECE",
              "order by ID_ARCHIVE"});

    // Treasury.
    editable("REGLT_TIERS", "REGL_TIERS", "ID_REGL",
             {"select * from REGL_TIERS", "where TYPE_REGT = :type_reg", "and ID_TIER >= 0",
              "and DATE_REGT between :D1 and :D2", "AND ID_TIER IS NOT NULL",
              "order by DATE_REGT desc, REGL_TIERS.NUM_PIECE desc"});
    editable("DEPENSES", "DEPENSES", "ID_DEP",
             {"select * from DEPENSES", "where date_dep between :d1 and :d2", "AND ID_DEP IS NOT NULL",
              "order by DATE_DEP desc, depenses.NUM_DEP desc"},
             KeyMoment::OnCreate, {"VEROUILLE"});
    editable("RECETTES", "RECETTES", "ID_REC",
             {"select * from RECETTES", "where DATE_REC between :D1 and :D2", "AND ID_REC IS NOT NULL",
              "order by DATE_REC desc, recettes.NUM_REC desc"},
             KeyMoment::OnCreate, {"VEROUILLE"});
    // Sorted oldest first, unlike DEPENSES and RECETTES above, and without an order slot, so
    // ORDER_ASC does not affect it.
    editable("VIR_FONDS", "VIR_FONDS", "ID_VIR",
             {"select * from VIR_FONDS", "where DATE_OPER between :d1 and :d2", "AND ID_VIR IS NOT NULL",
              "order by DATE_OPER, NUM_VIR_FOND"},
             KeyMoment::OnCreate, {"VEROUILLE"});
    editable("NOTES_DEPENSES", "NOTES_DEPENSES", "ID_NOTE_DEP",
             {"select * from NOTES_DEPENSES", "where DATE_NOTE_DEP between :DU and :AU",
              "AND ID_NOTE_DEP IS NOT NULL", "order by DATE_NOTE_DEP desc, NUM_NOTE_DEP desc"},
             KeyMoment::OnPost);
    editable("NOTES_RECETTES", "NOTES_RECETTES", "ID_NOTE_REC",
             {"select * from NOTES_RECETTES", "where DATE_NOTE_REC between :DU and :AU",
              "AND ID_NOTE_REC IS NOT NULL", "order by DATE_NOTE_REC desc, NUM_NOTE_REC desc"},
             KeyMoment::OnPost);
    editable("DET_NTE_DEP", "DET_NTE_DEP", "ID_DET",
             {"select * from DET_NTE_DEP", "where ID_ENTET = :ID_ENTET"}, KeyMoment::OnPost);
    editable("REGLEMENTS", "REGLEMENTS", "ID_REGLEMENT", {"select * from REGLEMENTS"});
    editable("COMPTES", "COMPTES_TRESORIE", "ID_CPTE", {"select * from COMPTES_TRESORIE"});
    editable("FAMILLES_DEPENSES", "FAMILLES_CHARGES", "ID_FAM", {"select * from FAMILLES_CHARGES"});
    // The generator is named outright because the derived name would be
    // FAMILLES_RECETTES_ID_FAM_REC_GEN, which differs from the one given here.
    editable("FAMILLES_RECETTES", "FAMILLES_RECETTES", "ID_FAM_REC", {"select * from FAMILLES_RECETTES"},
             KeyMoment::OnCreate, {}, "FAM_RECETTES_ID_FAM_REC_GEN");

    // Orders, proformas, transfers, production.
    editable("ENTET_PROFORMA", "PROFORMA", "ID_PROF",
             {"select * from PROFORMA", "WHERE DATE_FACT IS NOT NULL", "and ID_PROF is not null",
              "ORDER BY DATE_FACT desc, NUM_FACT desc"});
    editable("LIGNES_PROFORMA", "LIGNES_PROFORMA", "ID_L_PROF",
             {"select * from LIGNES_PROFORMA", "where ID_ENTET = :ID_PROF"});
    editable("ENTET_BC_F", "ENTET_BC_F", "ID_ENT_BD_F",
             {"select * from ENTET_BC_F", "where ID_ENT_BD_F is not null", "and ID_ENT_BD_F is not null",
              "order by DATE_BC, NUM_BC"});
    // The dataset name and its table differ: lines are read from and written to BC_F, and the
    // derived generator is BC_F_ID_BC_F_GEN.
    editable("LIGNES_BC_F", "BC_F", "ID_BC_F", {"select * from BC_F", "where ID_ENTET = :ID_ENT_BD_F"},
             KeyMoment::OnCreate, {"P_U"});
    // Customer-order headers take no generated key: nothing inserts through this dataset.
    define("ENTET_BC_C", C, {"select * from ENTET_BC_C"}, "ENTET_BC_C", "ID_ENT_BC_C");
    editable("LIGNES_BC_C", "BC_C", "ID_BC_C", {"select * from BC_C", "where ID_ENTET = :ID_ENTETE"});
    editable("ENTET_TRANSFERT", "ENTETE_TRANSFERT", "ID_ENTETE",
             {"select * from ENTETE_TRANSFERT", "where DATE_PIECE between :DU and :AU",
              "order by DATE_PIECE desc, NUM_PIECE desc"},
             KeyMoment::OnCreate, {"VEROUILLE"});
    // Linked to its header dataset by ID_ENTETE. The header must be defined above this line,
    // because ds throws for a name not yet in the map.
    editable("LIGNES_TRANSFERT", "LIGNES_TRANSFERT", "ID_LIGNE",
             {"select * from LIGNES_TRANSFERT", "where ID_ENTETE = :ID_ENTETE"})
        .setMaster(&ds("ENTET_TRANSFERT"), {{"ID_ENTETE", "ID_ENTETE"}});
    // This and EMBALLAGES split one table by MAT_EMB, 1 here and 2 there. An inserted row needs
    // the matching value, or it shows up under the other name or under neither.
    editable("NOMENCLATURES", "NOMENCLATURES", "ID_NOM",
             {"select * from NOMENCLATURES", "where ID_PRODUIT_FINI = :ID_ART", "and MAT_EMB = 1"});
    editable("EMBALLAGES", "NOMENCLATURES", "ID_NOM",
             {"select * from NOMENCLATURES", "where ID_PRODUIT_FINI = :ID_ART", "and MAT_EMB = 2"});
    editable("TAUX_EXTRACTION", "TAUX_EXTRACTION", "ID_TAUX",
             {"select * from TAUX_EXTRACTION", "where ID_MAT = :ID_MAT", "and id_norme = :id_norme",
              "and TAUX is not null", "order by ID_TAUX"});
    editable("CAT_PROD", "CAT_PROD", "ID_CAT_PROD",
             {"select * from CAT_PROD", "where ID_FAM_PROD = :ID_FAM_PROD"});
    // Defined in lower case but stored as NORMES, so both spellings find it.
    editable("normes", "NORMES", "ID_NORME", {"select * from NORMES"});
    editable("QUALITES", "QUALITES", "ID_QUALITE", {"select * from QUALITES"});
    editable("FAM_FOURNS", "FAM_FOURNS", "ID_FAM_FOURNS", {"select * from FAM_FOURNS"});

    // Depots and transport.
    editable("MAGAZINS", "MAGAZINS", "ID_MAG", {"select * from MAGAZINS"});
    editable("MARQUES", "MARQUES", "ID_MARQUE", {"select * from MARQUES"});
    editable("TAUX_TVA", "TAUX_TVA", "ID_TAUX_TVA", {"select * from TAUX_TVA"});
    editable("CAMIONS", "CAMION", "ID_CAMION", {"select * from CAMION"});
    editable("CHAUFFEURS", "CHAUFFEURS", "ID_CHAUFFEUR", {"select * from CHAUFFEURS"});
    editable("RENUM_CHAUFFEURS", "RENUM_CHAUFFEURS", "ID_RENUM", {"select * from RENUM_CHAUFFEURS"});
    editable("DESTINATION", "DESTINATION", "ID_DESTINATION", {"select * from DESTINATION"});
    editable("EMPLACEMENTS", "EMPLACEMENTS", "ID_EMPL", {"select * from EMPLACEMENTS"}, KeyMoment::OnPost);
    editable("FRAUDEURS", "FRAUDEURS", "ID_FRAUD", {"select * from FRAUDEURS"});
    // One weighbridge ticket, the one the register saves, deletes or locks.
    editable("BULLETIN_PESEES", "BULLETIN_PESEES", "ID_BUL",
             {"select * from BULLETIN_PESEES", "where ID_BUL = :ID_BUL"}, KeyMoment::OnPost);
    editable("DEP_TR", "DEPENSES_TR", "ID_DEP_TR", {"select * from DEPENSES_TR"}, KeyMoment::OnPost);

    // Tax returns and settings.
    editable("liste_g50", "G50", "ID_G50", {"select * from G50"});
    // Names its generator because the derived one would be G50_2025_ID_G50_2025_GEN.
    editable("G50_2025", "G50_2025", "ID_G50_2025", {"select * from G50_2025"}, KeyMoment::OnCreate, {},
             "GEN_G50_2025_ID");
    Dataset& params = editable("PARAMETRES", "PARAMETRES", "ID_PARAM", {"select * from PARAMETRES"},
                               KeyMoment::OnCreate, {"ACT_NOM", "FB_REPLICA_ARCHIVE"});
    // The hook runs after each open of PARAMETRES, so the null settings are filled before code
    // that opened it goes on to applyCompanySwitches.
    params.afterOpen.add([this](Dataset&) { PARAMETRESAfterOpen(); });

    // Read-only lists the switches rewrite; their texts are set by applyCompanySwitches.
    define("PRODUIT_A_VENDRE", C, storedText("PRIX_A_VENDRE_S_P"));
    // The starting texts are the ones applyCompanySwitches picks when a setting is not 1, so the
    // lists are usable even if that method returns early.
    define("ARTICLES_PROFORMA", C, storedText("PRIX_A_VENDRE_S_S"));
    define("PF", C, storedText("PF_ARTICLES"));

    // Slots come last because declareSelectSlots looks each dataset up by name and would throw for
    // one not yet defined.
    defineStockDatasets();
    declareSelectSlots();
}

void TDM::declareSelectSlots()
{
    using namespace select_slots;
    const std::initializer_list<std::tuple<const char*, const char*, int>> slotsOf = {
        {"ENTET_SORTIES", kPeriod, 2},
        {"ENTET_SORTIES", kSaleType, 3},
        {"ENTET_SORTIES", kTrade, 4},
        {"ENTET_SORTIES", kGridFilter, 5},
        {"ENTET_SORTIES", kOrder, 6},
        {"ENTET_ENTREES", kOrder, 4},
        {"REGLT_TIERS", kOrder, 5},
        {"DEPENSES", kOrder, 3},
        {"RECETTES", kOrder, 3},
        {"ENTET_PROFORMA", kPeriod, 1},
        {"ENTET_PROFORMA", kGridFilter, 2},
        {"ENTET_PROFORMA", kOrder, 3},
        {"CLIENTS", kFilter, 2},
        {"COMMUNES", kFilter, 1},
        {"COMMUNES", kOrder, 2},
    };
    for (const auto& [dataset, slot, line] : slotsOf)
        ds(QLatin1String(dataset)).declareSlot(QLatin1String(slot), line);
}

// Defines the stock lists, cards and balances, mostly reads from stored procedures. None of them
// gets an update table, so they are for reading. ETAT_STOCK and FICHE_DE_STOCK, with their depot
// versions, later receive quantity formats from applyCompanySwitches.
void TDM::defineStockDatasets()
{
    const On C = On::Company;
    // Stock at a date, lists and balances. Line 1 (and line 2 of the stock states) is the filter line
    // that the stock screens and the year-end closing replace.
    define("EN_STOCK", C, {"select STOCK from EN_STOCK(:ID_ART, :ID_MAG, :DATE_OP)"});
    define("INVENTAIRE_DEPOT", C,
           {"SELECT * FROM INVENTAIRE_DEPOT(:ID_MAGAZIN, :D)", "WHERE STOCK <> 0", "order by DESIGNATION"});
    define("ETAT_STOCK_DEPOT", C,
           {"SELECT * FROM INVENTAIRE_DEPOT(:ID, :D)",
            "WHERE ((ST_INI <> 0) OR (ST_ENT <> 0) OR (ST_SRT <> 0))", "and STOCK <> 0"});
    define("INVENTAIRES", C, {"SELECT * FROM INVENTAIRES(:D)", "WHERE STOCK <> 0"});
    define("INVENTAIRES_REF_ENTREE", C, {"select * from INVENTAIRES_REF_ENTREE(:D)", "where STOCK <> 0"});
    // The same two filter lines as ETAT_STOCK_DEPOT, without a depot parameter, so one replacement
    // text fits both.
    define("ETAT_STOCK", C,
           {"SELECT * FROM INVENTAIRES(:D)", "WHERE ((ST_INI <> 0) OR (ST_ENT <> 0) OR (ST_SRT <> 0))",
            "and STOCK <> 0"});
    define("BALANCE_STOCK", C, {"SELECT * FROM INVENTAIRE_DU_AU(:DU, :AU)", "WHERE ID_ART IS NOT NULL"});
    define("BALANCE_STOCK_DEPOT", C,
           {"SELECT * FROM INVENTAIRE_DU_AU_DEPOT(:ID_MAGAZIN, :DU, :AU)", "WHERE ID_ART IS NOT NULL"});
    define("PRODUIT_MUTLICOUT", C,
           {"select ID_ART, REF, DESIGNATION, COUT, STOCK, PRIX_HT as PRIX",
            "from INVENTAIRE_DEPOT(:ID_MAG, :D)", "where ID_ART = :ID and STOCK <> 0"});
    // The stock of each depot, then the services and articles not kept in stock at their list price.
    // Rows are kept side by side (union all): two depots holding the same quantity are two rows.
    define("LISTE_PRODUITS", C,
           {"select I.ID_ART, I.REF, I.DESIGNATION, I.UNITE, I.FAMILLE, I.STOCK, I.COUT, I.PRIX_HT as PHT,",
            "I.PRIX_TTC as PTTC", "from INVENTAIRES(:D) I", "where I.STOCK <> 0", "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, U.UNITE, F.FAMILLE, cast(0 as numeric(18,6)),",
            "cast(0 as numeric(18,2)), A.PRIX_V1,",
            "cast(A.PRIX_V1 + A.PRIX_V1 * A.TAUX_TVA / 100 as numeric(18,2))",
            "from ARTICLES A left join UNITES U on U.ID_UNITE = A.ID_UNITE",
            "left join FAMILLES F on F.ID_FAMILLE = A.ID_FAMILLE",
            "where A.MATIERE = 1 or A.GESTION_STOCK = 0"});
    // Finds stock at or below zero that still carries value. With STOCK 0, a VALEUR of 0.40 is let
    // through as rounding and not listed, while 250 or -250 is listed. A VALEUR of exactly 1 or -1
    // is not listed either.
    define(
        "STOCK_PROBLEME", C,
        {"SELECT * FROM", "STOCK_NOT_NORMAL(:D)", "WHERE STOCK <= 0", "AND ((VALEUR > 1) OR (VALEUR < -1))"});
    define("STOCK_FAMILLE", C, {"SELECT * FROM STOCK_FAMILLE(:D)"});

    // Stock cards and the depot's average cost.
    define("FICHE_DE_STOCK", C, {"SELECT * FROM FICHE_DE_STOCK(:D, :ID, :ID_MAG)"});
    define("FICHE_DE_STOCK_DEPOT", C, {"SELECT * FROM FICHE_DE_STOCK_DEPOT(:D, :ID, :ID_MAG)"});
    // The parameter names vary between the cards: :ID and :ID_MAG in the two above, :ID_ARTICLE
    // here, :ID_ART and :ID_MAGAZIN in the next. Code that sets parameters must use the names of
    // the text it opens.
    define("FICHE_STOCK_DU_AU", C, {"SELECT * FROM FICHE_DE_STOCK_DU_AU(:DU, :AU, :ID_ARTICLE)"});
    define("FICHE_STOCK_DU_AU_DEPOT", C,
           {"SELECT * FROM FICHE_DE_STOCK_DU_AU_DEPOT(:ID_MAGAZIN, :DU, :AU, :ID_ART)"});
    // Article references are not unique: the first article of the reference is costed rather than the
    // statement failing on a second one. One row always, its COUT null when the article never moved.
    define("cout_ref", C,
           {"select PAMP_DEPOT.P_PAMP as COUT",
            "from PAMP_DEPOT((select first 1 ARTICLES.ID_ART from ARTICLES where ARTICLES.REF = :REF",
            "order by ARTICLES.ID_ART), :ID_MAGAZIN, :D)"});
    // The first date a reference came into stock: its first entry line or opening-inventory line.
    define("DATE_MINIMALE", C,
           {"select cast(min(X.D) as date) as DATE_MINIMALE from (",
            "select min(E.DATE_ENTREE) as D from ENTREES E",
            "where E.ID_ARTICLE = :ID_ARTICLE and E.REF_ENTREE = :REF_ENTREE", "union all",
            "select min(I.DATE_INVENTAIRE) from INVENTAIRE I",
            "where I.ID_ARTICLE = :ID_ARTICLE and I.REF_ENTREE = :REF_ENTREE", ") X"});
}

// Defines the datasets of the company list, which live on T_GEST_DOS and stay usable while no
// company file is open. Generators are spelled out here because the editable shortcut belongs to
// the company datasets. DOSSIERS is assembled line by line so that its filter and order lines stay
// at fixed positions.
void TDM::defineListDatasets()
{
    const On L = On::List;
    // The company files the user may open. Line 31 is the filter line and line 33 the order line,
    // which the company-file manager replaces.
    QStringList dossiers{QStringLiteral("SELECT")};
    const QStringList cols{"LISTE_DOS.ID_DOS",
                           "LISTE_DOS.CODE_DOS",
                           "LISTE_DOS.DENOMINATION",
                           "LISTE_DOS.ACTIVITE",
                           "LISTE_DOS.ADRESSE",
                           "LISTE_DOS.CODE_COMMUNE",
                           "LISTE_DOS.CODE_POSTAL",
                           "LISTE_DOS.COMMUNE",
                           "LISTE_DOS.WILAYA",
                           "LISTE_DOS.R_C",
                           "LISTE_DOS.DATE_RC",
                           "LISTE_DOS.A_I",
                           "LISTE_DOS.I_F",
                           "LISTE_DOS.NIS",
                           "LISTE_DOS.DEFAULT_EXER",
                           "LISTE_DOS.EXER_DU",
                           "LISTE_DOS.EXER_AU",
                           "LISTE_DOS.TEL",
                           "LISTE_DOS.FAX",
                           "LISTE_DOS.PORTABLE",
                           "LISTE_DOS.MAIL",
                           "LISTE_DOS.NOM_DECLARANT",
                           "LISTE_DOS.CAPITAL",
                           "LISTE_DOS.RIB",
                           "LISTE_DOS.LOGO, LISTE_DOS.PAMP, LISTE_DOS.TAUX_IFU",
                           "LISTE_DOS.DATE_FACT, LISTE_DOS.TYPE_PRODUCTION, LISTE_DOS.NUM_FACT_MAGAZIN",
                           "LISTE_DOS.DENOMINATION_AR, LISTE_DOS.ACTIVITE_AR, LISTE_DOS.ADRESSE_AR",
                           "LISTE_DOS.BAREME_TIMBRE, LISTE_DOS.CODE_DOS_PAIE",
                           "LISTE_DOS.FJ"};
    // Puts a comma after each entry but the last, because FROM follows the last one.
    for (int i = 0; i < cols.size(); ++i)
        dossiers << cols[i] + (i + 1 < cols.size() ? QStringLiteral(",") : QString());
    while (dossiers.size() < 30)
        dossiers.insert(dossiers.size() - 1, QString());
    dossiers << "FROM LISTE_DOS INNER JOIN USERS_DOSSIERS ON (USERS_DOSSIERS.ID_DOS = LISTE_DOS.ID_DOS AND "
                "USERS_DOSSIERS.ID_USER = :ID)";
    dossiers << "where LISTE_DOS.CODE_DOS is not null"
             << ""
             << "ORDER BY DENOMINATION";
    // Guards the slot positions when the column list changes. Q_ASSERT is compiled out of release
    // builds, so a change must be run in a debug build to be checked.
    Q_ASSERT(dossiers.size() == 34);
    Dataset& d = define("DOSSIERS", L, dossiers, "LISTE_DOS", "ID_DOS", "LISTE_DOS_ID_DOS_GEN",
                        KeyMoment::OnCreate, {"FJ"});
    d.declareSlot(QLatin1String(select_slots::kFilter), 31);
    d.declareSlot(QLatin1String(select_slots::kOrder), 33);
    // The hooks look their datasets up when they run, not here, so it does not matter that
    // exercices is defined further down.
    d.beforeOpen.add([this](Dataset&) { DOSSIERSBeforeOpen(); });
    d.afterScroll.add([this](Dataset&) { DOSSIERSAfterScroll(); });
    // LISTE_DOSSIERS and ALL_DOS read the whole table without the user's filter and have no scroll
    // hook: moving in them leaves exercices as it is. Both share the generator of DOSSIERS.
    define("LISTE_DOSSIERS", L, {"select * from LISTE_DOS"}, "LISTE_DOS", "ID_DOS", "LISTE_DOS_ID_DOS_GEN");
    define("ALL_DOS", L, {"select * from LISTE_DOS"}, "LISTE_DOS", "ID_DOS", "LISTE_DOS_ID_DOS_GEN");
    // Gives one row even for an empty table, with MAX_ID null, so the reader must allow for null.
    define("MAX_ID_DOS", L, {"select max(ID_DOS) as MAX_ID from LISTE_DOS"});
    define("USERS", L, {"select * from USERS"}, "USERS", "ID_USERS", "USERS_ID_USERS_GEN");
    define("Actif_user", L, {"select * from USERS", "where ID_USERS = :ID"}, "USERS", "ID_USERS",
           "USERS_ID_USERS_GEN");
    define("ROLES", L, {"select * from ROLES", "where ID_USER = :ID", "order by ID_TABLE"}, "ROLES",
           "ID_ROLE", "ROLES_ID_ROLE_GEN");
    Dataset& ud = define("USER_DOS", L, {"select * from USERS_DOSSIERS", "where ID_USER = :ID"},
                         "USERS_DOSSIERS", "ID_USER_DOS", "USERS_DOSSIERS_ID_USER_DOS_GEN");
    // Only the insert is hooked: :ID must be set by the code that opens USER_DOS, unlike DOSSIERS
    // and exercices, which fill their own parameter.
    ud.afterInsert.add([this](Dataset&) { USER_DOSAfterInsert(); });
    Dataset& ex = define("exercices", L,
                         {"select * from EXERCICES", "where ID_DOSSIER = :id_dossier", "order by EXERCICE"},
                         "EXERCICES", "ID_EXERCICE", "EXER_ID_EXER_GEN");
    ex.beforeOpen.add([this](Dataset&) { exercicesBeforeOpen(); });
    ex.afterInsert.add([this](Dataset&) { exercicesAfterInsert(); });
    // Has neither hook of exercices, so a row inserted here must be given its ID_DOSSIER by the
    // caller.
    define("all_exercices", L, {"select * from EXERCICES"}, "EXERCICES", "ID_EXERCICE", "EXER_ID_EXER_GEN");
}

// ---------------------------------------------------------------- handlers

void TDM::DOSSIERSBeforeOpen()
{
    ds("DOSSIERS").setParam("ID", m_userId);
}

// Keeps exercices on the company under the cursor. Closing first makes the open a fresh one, and
// that open runs exercicesBeforeOpen, which reads the new ID_DOS. Unposted input in exercices
// should be settled before moving in DOSSIERS.
void TDM::DOSSIERSAfterScroll()
{
    Dataset& ex = exercices();
    ex.close();
    ex.open();
}

// Takes the company from the current row of DOSSIERS. With DOSSIERS closed or without a current
// record the parameter is null, and as = never matches null in SQL, exercices opens empty instead
// of failing.
void TDM::exercicesBeforeOpen()
{
    Dataset& d = DOSSIERS();
    exercices().setParam("id_dossier",
                         d.isActive() && d.recNo() >= 0 ? d.field("ID_DOS").value() : QVariant());
}

// Links a new exercice to the current company. Unlike exercicesBeforeOpen it does not test for a
// current row, so DOSSIERS must be open on the intended company before inserting.
void TDM::exercicesAfterInsert()
{
    exercices().field("ID_DOSSIER").setValue(DOSSIERS().field("ID_DOS").value());
}

// The new link goes to the user on the current row of USERS, not to the :ID that USER_DOS was
// opened with. Both must mean the same user, or the row disappears from the list at the next open.
void TDM::USER_DOSAfterInsert()
{
    USER_DOS().field("ID_USER").setValue(USERS().field("ID_USERS").value());
}

// Stores a value for settings that are still null, so later reads find a number. A company file
// without a settings row is left alone. The values are posted but not committed here, and the
// rollback in VORTABeforeDisconnect drops them if nothing commits before.
void TDM::PARAMETRESAfterOpen()
{
    Dataset& p = PARAMETRES();
    if (p.isEmpty())
        return;
    struct Default
    {
        const char* column;
        int value;
    };
    for (const Default& d :
         {Default{"PROD_STRICT", 1}, Default{"ARRONDI_TIMBRE", 0}, Default{"USE_PALETTE", 0}}) {
        // Each null column has its own edit and post, so an untouched row is not written at all
        // and a setting already chosen is never overwritten.
        if (p.field(d.column).isNull()) {
            p.edit();
            p.field(d.column).setValue(d.value);
            p.post();
        }
    }
}

// ---------------------------------------------------------------- switches

QString TDM::quantityFormat(int decimals)
{
    return quantityMask(decimals);
}

// Gives the text stored under a name, in any case. Texts that replace each other in one dataset
// return the same column names and use the same parameters, and a change to one must be made to
// its partner: PRIX_A_VENDRE_S_P with PRIX_A_VENDRE_A_P, PRIX_A_VENDRE_S_S with
// ARTICLES_PROFORMA_A_S, PF_ARTICLES with PF_FAMILLES.
QStringList TDM::storedText(const QString& name)
{
    const QString n = name.toUpper();
    // Adds up the movements of the depot to :D: 10 at the start, 5 in and 15 out give 0, and the
    // article is hidden unless it is already on the document :ID_ENTETE. An article without a
    // movement by :D forms no group, so even the document clause cannot bring it in. Ordering is
    // by position, 3 being DESIGNATION, because the rows come from a union.
    if (n == "PRIX_A_VENDRE_S_P")
        return {
            "select M.ID_ARTICLE, A.REF, A.DESIGNATION, sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) as STOCK,",
            "cast(0.00 as numeric(18,2)) as PRIX_HT",
            "from VIEW_MOUVEMENTS M join ARTICLES A on A.ID_ART = M.ID_ARTICLE",
            "where M.ID_MAGAZIN = :ID_MAGAZIN and M.DATE_OPER <= :D",
            "group by M.ID_ARTICLE, A.REF, A.DESIGNATION",
            "having sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) > 0",
            "or M.ID_ARTICLE in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTETE)",
            "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as double precision), cast(0.00 as numeric(18,2))",
            "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0",
            "order by 3"};
    // Takes stock and price from INVENTAIRE_DEPOT, where the text above gives a price of 0.00. The
    // document clause keeps articles that the edited document has used up, so their lines can
    // still be shown. The casts in the second half match the column types of the first.
    if (n == "PRIX_A_VENDRE_A_P")
        return {
            "select E.ID_ART as ID_ARTICLE, E.REF, E.DESIGNATION, cast(E.STOCK as double precision) as "
            "STOCK, E.PRIX_HT",
            "from INVENTAIRE_DEPOT(:ID_MAGAZIN, :D) E",
            "where E.STOCK > 0 or E.ID_ART in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTETE)",
            "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as double precision), cast(0.00 as numeric(18,2))",
            "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0",
            "order by 3"};
    // Every article at the price of the price rule: on its cost in the depot at the date when it has
    // moved there (the depot stock's own price), else on a cost of 0 (its margin, else its price).
    // Not 0.00 for all: a proforma line takes the price it is picked at.
    if (n == "PRIX_A_VENDRE_S_S")
        return {
            "select P.ID_ARTICLE, P.REF, P.DESIGNATION,",
            "cast(coalesce(max(P.DEPOT_PRICE), max(P.PLAIN_PRICE)) as numeric(18,2)) as PRIX_HT from (",
            "select E.ID_ART as ID_ARTICLE, E.REF, E.DESIGNATION, E.PRIX_HT as DEPOT_PRICE,",
            "cast(null as numeric(18,2)) as PLAIN_PRICE from INVENTAIRE_DEPOT(:id_magazin, :d) E",
            "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(null as numeric(18,2)),",
            "cast(case when coalesce(A.TAUX_M1, 0) <> 0 then 0 when coalesce(A.MARGE1, 0) <> 0 then A.MARGE1",
            "when coalesce(A.PRIX_V1, 0) <> 0 then A.PRIX_V1 else 0 end as numeric(18,2))",
            "from ARTICLES A",
            "where cast(:id_magazin as integer) is not null and cast(:d as date) is not null) P",
            "group by P.ID_ARTICLE, P.REF, P.DESIGNATION",
            "order by P.DESIGNATION"};
    // Joins the depot's stock with the articles of the latest sale date there up to :D. Plain
    // union removes equal rows: stock price 120 and last sale price 120 give one row, while 120
    // and 150 give two, and the user sees both prices. Different prices on that last date each
    // give a row too.
    if (n == "ARTICLES_PROFORMA_A_S")
        return {"select E.ID_ART as ID_ARTICLE, E.REF, E.DESIGNATION, E.PRIX_HT",
                "from INVENTAIRE_DEPOT(:ID_MAGAZIN, :D) E where E.STOCK > 0",
                "union",
                "select S.ID_ARTICLE, A.REF, A.DESIGNATION, S.PRIX_UNITAIRE",
                "from SORTIES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE",
                "where S.NATURE_SORTIE in (1, 2) and S.ID_MAGAZIN = :ID_MAGAZIN and S.DATE_PIECE = (",
                "  select max(S2.DATE_PIECE) from SORTIES S2 where S2.ID_ARTICLE = S.ID_ARTICLE",
                "  and S2.NATURE_SORTIE in (1, 2) and S2.ID_MAGAZIN = :ID_MAGAZIN and S2.DATE_PIECE <= :D)",
                "order by 3"};
    // Lists each article, in stock or not, with stock and price at zero. It has no parameters at
    // all, unlike the two sales texts.
    if (n == "PRIX_A_VENDRE_RETOUR")
        return {"select A.ID_ART as ID_ARTICLE, A.REF, A.DESIGNATION, cast(0 as double precision) as STOCK,",
                "cast(0.00 as numeric(18,2)) as PRIX_HT from ARTICLES A order by A.DESIGNATION"};
    // The parameters feed no column; the conditions merely keep them in the text and test them. If
    // any of the four is null, the list is empty. The casts give each parameter a type, which a
    // bare null test would not.
    if (n == "SQL_AVOIR")
        return {"select A.ID_ART as ID_ARTICLE, A.REF, A.DESIGNATION, cast(0.00 as numeric(18,2)) as COUT,",
                "cast(0 as double precision) as STOCK, cast(0.00 as numeric(18,2)) as VALEUR,",
                "cast(0.00 as numeric(18,2)) as PRIX_HT, cast(0.00 as numeric(18,2)) as VALEUR_HT,",
                "cast(0.00 as numeric(18,2)) as PRIX_TTC, cast(0.00 as numeric(18,2)) as VALEUR_TTC",
                "from ARTICLES A",
                "where cast(:ID_MAGAZIN as integer) is not null and cast(:D as date) is not null",
                "and cast(:ID_ENTETE as integer) is not null and cast(:A_S as integer) is not null",
                "order by A.DESIGNATION"};
    if (n == "INVENTAIRES_DEPOT_REF_ENTREE")
        return {"SELECT * FROM INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :D)", "WHERE STOCK <> 0",
                "order by DESIGNATION"};
    // Tests for stock other than zero, so an article at -3 is listed here but not by
    // PRIX_A_VENDRE_A_P, which asks for more than zero. The document parameter is spelled
    // :ID_ENTET, not :ID_ENTETE as in the sales texts.
    if (n == "PAVV")
        return {
            "select I.ID_ART as ID_ARTICLE, I.REF, I.DESIGNATION, I.COUT, cast(I.STOCK as double precision) "
            "as STOCK,",
            "I.PRIX_HT",
            "from INVENTAIRE_DEPOT(:ID_MAGAZIN, :D) I",
            "where I.STOCK <> 0 or I.ID_ART in (select ID_ARTICLE from SORTIES where ID_ENTETE = :ID_ENTET)",
            "union all",
            "select A.ID_ART, A.REF, A.DESIGNATION, cast(0.00 as numeric(18,2)), cast(0 as double "
            "precision),",
            "cast(0.00 as numeric(18,2))",
            "from ARTICLES A where A.MATIERE = 1 or A.GESTION_STOCK = 0",
            "order by 3"};
    // Returns the same columns as PAVV but needs no parameters. The <> test also drops articles
    // whose MATIERE is null.
    if (n == "PAVA")
        return {"select A.ID_ART as ID_ARTICLE, A.REF, A.DESIGNATION, cast(0.00 as numeric(18,2)) as COUT,",
                "cast(0 as double precision) as STOCK, cast(0.00 as numeric(18,2)) as PRIX_HT",
                "from ARTICLES A where A.MATIERE <> 1", "order by A.DESIGNATION"};
    // The left join keeps articles whose unit is missing, with a null UNITE.
    if (n == "PF_ARTICLES")
        return {"select A.ID_ART, A.REF, A.DESIGNATION, U.UNITE",
                "from ARTICLES A left join UNITES U on U.ID_UNITE = A.ID_UNITE", "where A.MATIERE in (4, 6)",
                "order by A.DESIGNATION"};
    // The aliases give a family the columns of an article, so PF can show either. In this mode
    // ID_ART holds an ID_FAMILLE and must not be used to look up an article.
    if (n == "PF_FAMILLES")
        return {"select F.ID_FAMILLE as ID_ART, cast('' as varchar(20)) as REF, F.FAMILLE as DESIGNATION,",
                "cast('' as varchar(66)) as UNITE from FAMILLES F", "order by F.FAMILLE"};
    // An unknown name gives an empty list, not an error. A misspelt name passed to setText would
    // thus set an empty SELECT.
    return {};
}

// Adapts sort order, article lists and quantity formats to the settings of the open company file.
// It must be called after PARAMETRES is opened and again after a setting changes. With PARAMETRES
// closed or empty it does nothing, and the texts and formats already in place stay.
void TDM::applyCompanySwitches()
{
    Dataset& p = PARAMETRES();
    if (!p.isActive() || p.isEmpty())
        return;
    // 1. Sort order (a null setting is first stored as 0).
    if (p.field("ORDER_ASC").isNull()) {
        p.edit();
        p.field("ORDER_ASC").setValue(0);
        p.post();
    }
    // Only 1 means ascending; other values keep the order of the definitions.
    const bool asc = p.field("ORDER_ASC").asInt() == 1;
    struct OrderLine
    {
        const char* dataset;
        const char* ascending;
    };
    // Only the ascending clauses are listed, since the descending ones stand in the definitions
    // and restoreSlot brings them back. Each dataset named here needs a kOrder slot in
    // declareSelectSlots.
    for (const OrderLine& o :
         {OrderLine{"ENTET_SORTIES", "ORDER BY DATE_PIECE , NUM_PIECE"},
          OrderLine{"ENTET_ENTREES", "order by ENTETE_ENTREES.DATE_FACT, ENTETE_ENTREES.NUM_DOS"},
          OrderLine{"REGLT_TIERS", "order by DATE_REGT, REGL_TIERS.NUM_PIECE"},
          OrderLine{"DEPENSES", "order by DATE_DEP, depenses.NUM_DEP"},
          OrderLine{"RECETTES", "order by DATE_REC, recettes.NUM_REC"},
          OrderLine{"ENTET_PROFORMA", "ORDER BY DATE_FACT, NUM_FACT"}}) {
        Dataset& d = ds(o.dataset);
        if (asc)
            d.setSlot(select_slots::kOrder, o.ascending);
        else
            d.restoreSlot(select_slots::kOrder);
    }
    // 2-4. Article lists of sales, proformas and the finished-products list.
    auto setText = [this](const char* dataset, const QStringList& text) {
        Dataset& d = ds(dataset);
        // The state is noted before closing: a list in use comes back with its new text, and a
        // closed one stays closed, so switching settings runs no needless query.
        bool wasOpen = d.isActive();
        d.close();
        d.setSelectSql(text);
        if (wasOpen)
            d.open();
    };
    // With A_S_COUT at 1 the sales list shows the depot's prices, otherwise 0.00. PROF_A_S and
    // DEPUIS_FAMILLE below work the same way: 1 picks the alternative text, other values the one
    // set at definition.
    setText("PRODUIT_A_VENDRE",
            storedText(p.field("A_S_COUT").asInt() == 1 ? "PRIX_A_VENDRE_A_P" : "PRIX_A_VENDRE_S_P"));
    setText("ARTICLES_PROFORMA",
            storedText(p.field("PROF_A_S").asInt() == 1 ? "ARTICLES_PROFORMA_A_S" : "PRIX_A_VENDRE_S_S"));
    setText("PF", storedText(p.field("DEPUIS_FAMILLE").asInt() == 1 ? "PF_FAMILLES" : "PF_ARTICLES"));
    // 5. Quantity decimals of the stock reports; the sales lines' waste follows the quantity.
    const QString qf = quantityFormat(int(p.field("TAILLE_VIRGULE").asInt()));
    struct Quantity
    {
        const char* dataset;
        std::initializer_list<const char*> fields;
    };
    for (const Quantity& q :
         {Quantity{"RELEVE_CLEINT_DETAIL", {"QTE"}},
          Quantity{"FICHE_DE_STOCK", {"ENTREE", "SORTIE", "STOCK"}},
          Quantity{"ETAT_STOCK", {"ST_INI", "ST_ENT", "ST_SRT", "STOCK"}},
          Quantity{"ETAT_STOCK_DEPOT", {"ST_INI", "ST_ENT", "ST_SRT", "STOCK"}},
          Quantity{"ETAT_STOCK_DEPOT_SC", {"SUM_INITIALE", "SUM_ENTREE", "SUM_SORTIE", "STOCK"}},
          Quantity{"FICHE_DE_STOCK_DEPOT", {"ENTREE", "SORTIE", "STOCK"}}}) {
        // findDataset rather than ds, because ds would throw for a report that has not been added.
        Dataset* d = findDataset(q.dataset);
        if (!d)
            continue; // the report that owns it is not part of this build
        for (const char* f : q.fields)
            d->defineField(f).setDisplayFormat(qf);
    }
    // Copies the format QUANTITE has at this moment, which is not set from TAILLE_VIRGULE here. A
    // later change to QUANTITE reaches DECHETS only when this method runs again.
    Dataset& sorties = SORTIES();
    sorties.defineField("DECHETS").setDisplayFormat(sorties.defineField("QUANTITE").displayFormat());
}

} // namespace vorta
