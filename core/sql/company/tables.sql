-- Table definitions of a company database (one database per company file and fiscal year).
-- Run by isql or by the program's script runner on a freshly created database (dialect 3, charset UTF8);
-- the procedures, the view and the triggers follow in objects.sql, concatenated after this file.
--
-- Conventions: one integer key per table, drawn from a generator named TABLE_KEY_GEN (a few older names
-- differ, see the generators below); amounts NUMERIC(18,2); quantities DOUBLE PRECISION unless the
-- screens need a fixed number of decimals; flags and kinds SMALLINT. There are no foreign keys: the
-- program deletes lines before their headers itself and some references hold -1 or 0 on purpose
-- (production supplier, counter customer).

-- ====================================================================================================
-- Sales documents
-- ====================================================================================================

-- Header of every exit document; the kind is in NATURE_SORTIE.
CREATE TABLE ENTETE_SORTIES (
    ID_ENT_SORT             INTEGER NOT NULL,
    NATURE_SORTIE           SMALLINT,
    NUM_PIECE               VARCHAR(12),
    DATE_PIECE              DATE,
    DATETIME_PIECE          TIMESTAMP,
    ID_CLIENT               INTEGER,
    DENOMINATION            VARCHAR(128),
    ID_CLIENT_DEST          INTEGER,
    REFACTION               SMALLINT,
    F_POSE                  SMALLINT,
    CESSION                 SMALLINT,
    DESTOCKER               SMALLINT,
    AJOUTER_CREANCE         SMALLINT,
    ID_MAGAZIN              INTEGER,
    ID_REGLEMENT            INTEGER,
    TOTAL_HT_AVANT_REMISE   NUMERIC(18,2),
    TOTAL_HT                NUMERIC(18,2),
    TOTAL_TVA               NUMERIC(18,2),
    TOTAL_TTC               NUMERIC(18,2),
    IS_FRANCHISE            SMALLINT,
    FRANCHISE               NUMERIC(18,2),
    REF_FRANCHISE           VARCHAR(32),
    TIMBRE                  NUMERIC(18,2),
    CALCUL_TIMBRE           INTEGER,
    AUTRES_TAXES            NUMERIC(18,2),
    AUTRE_TAXE1             NUMERIC(18,2),
    AUTRE_TAXE2             NUMERIC(18,2),
    AUTRE_TAXE3             NUMERIC(18,2),
    TAUX_REMISE             NUMERIC(18,2),
    REMISE                  NUMERIC(18,2),
    TOTAL_FACTURE           NUMERIC(18,2),
    TOTAL_CONSOMMATION      NUMERIC(18,2),
    POIDS                   NUMERIC(18,2),
    CBM                     NUMERIC(18,2),
    ENCAISSE                NUMERIC(18,2),
    ECART                   NUMERIC(18,2),
    INFO_REGLEMENT          VARCHAR(64),
    BANQUE_CLIENT           VARCHAR(32),
    NOTRE_BANQUE            VARCHAR(32),
    DATE_CHEQUE             DATE,
    DATE_ENCAISSEMENT       DATE,
    SOLDE_ANT               NUMERIC(18,2),
    SOLDE_FIN               NUMERIC(18,2),
    REGLEE                  SMALLINT,
    LOCKED                  SMALLINT,
    VEROUILLE               SMALLINT,
    CLASSE                  SMALLINT,
    FACTURE                 SMALLINT,
    ID_FACTURE              INTEGER,
    IMP                     SMALLINT,
    OBS                     VARCHAR(254),
    OBJET                   VARCHAR(255),
    UTILISATEUR             VARCHAR(32),
    REPRESENTANT            VARCHAR(128),
    NUM_BC                  VARCHAR(12),
    DATE_BC                 DATE,
    DATE_ECHEANCE           DATE,
    DATE_RECEPTION          DATE,
    CONTRAT                 VARCHAR(30),
    NUM_CONTRAT             VARCHAR(32),
    DATE_CONTRAT            DATE,
    REF                     VARCHAR(32),
    DATE_REF                DATE,
    ID_CHAUF1               INTEGER,
    CHAUFFEUR               VARCHAR(32),
    ID_CHAUF2               INTEGER,
    CHAUFFEUR2              VARCHAR(32),
    ID_CAMION               INTEGER,
    CAMION                  VARCHAR(32),
    MATRICULE               VARCHAR(32),
    FRAIS_CHAUF1            NUMERIC(18,2),
    FRAIS_CHAUF2            NUMERIC(18,2),
    DESTINATION             VARCHAR(64),
    ID_DESTINATION          INTEGER,
    PU_TR                   NUMERIC(18,2),
    QTE_TR                  DOUBLE PRECISION,
    MONTANT_TR              NUMERIC(18,2),
    ID_FOUR_TR              INTEGER,
    DEPENSES                NUMERIC(18,2),
    TARE                    NUMERIC(18,2),
    DATE_TARE               DATE,
    BRUTE                   NUMERIC(18,2),
    RAISON_SOCIALE          VARCHAR(64),
    ADRESSE_RAISON_SOCIALE  VARCHAR(255),
    ACTIVITE_RAISON_SOCIALE VARCHAR(255),
    RC_RAISON_SOCIALE       VARCHAR(64),
    AI_RAISON_SOCIALE       VARCHAR(64),
    IF_RAISON_SOCIALE       VARCHAR(64),
    NIS_RAISON_SOCIALE      VARCHAR(64),
    CAPITAL                 NUMERIC(18,2),
    ID_CODE_TAP             INTEGER,
    ID_CODE_COMMUNE         INTEGER,
    ID_CODE_TLS             INTEGER,
    ID_FP                   INTEGER,
    ID_AUTRES_SORTIES       INTEGER,
    MARGE                   NUMERIC(18,2),
    CONSTRAINT PK_ENTETE_SORTIES PRIMARY KEY (ID_ENT_SORT)
);

-- Lines of exit documents (ID_ENTETE = ENTETE_SORTIES.ID_ENT_SORT).
CREATE TABLE SORTIES (
    ID_SORTIE              INTEGER NOT NULL,
    ID_ENTETE              INTEGER,
    NATURE_SORTIE          SMALLINT,
    ID_ARTICLE             INTEGER,
    ID_CLIENT              INTEGER,
    ID_UNITE               INTEGER,
    DATE_PIECE             DATE,
    DESTOCKER              SMALLINT,
    AJOUTER_CREANCE        SMALLINT,
    F_P                    INTEGER,
    PRIX_UNITAIRE          NUMERIC(18,2),
    HT                     NUMERIC(18,2),
    TAUX_TVA               NUMERIC(18,2),
    TVA                    NUMERIC(18,2),
    TTC                    NUMERIC(18,2),
    CONSOMATION            NUMERIC(18,2),
    CR_U                   NUMERIC(18,2),
    ID_FP                  INTEGER,
    CPTE_VENTE             VARCHAR(12),
    CPTE_ACHAT             VARCHAR(12),
    CPTE_CONS              VARCHAR(12),
    CPTE_STOCK             VARCHAR(12),
    ID_FAMILLE             INTEGER,
    QUANTITE               DOUBLE PRECISION,
    GROS                   SMALLINT,
    QUANTITE_CONDITIONNE   DOUBLE PRECISION,
    CESSION                SMALLINT,
    REMISE                 NUMERIC(18,2),
    TAUX_REMISE            NUMERIC(18,2),
    HT_AVANT_REMISE        NUMERIC(18,2),
    P_U_A_REM              NUMERIC(18,2),
    ID_AUTRES_SORTIES      INTEGER,
    UTILISATEUR            VARCHAR(32),
    REMISES                NUMERIC(18,2),
    ID_MAGAZIN             INTEGER,
    GEST_STOCK             SMALLINT,
    SENS                   VARCHAR(1),
    REF_ENTREE             VARCHAR(12),
    OLD_QUANTITE           DOUBLE PRECISION,
    QUANTITE_NECESSAIRE    DOUBLE PRECISION,
    AUTRES_TAXES           NUMERIC(18,2),
    AUTRE_TAXE_U           NUMERIC(18,2),
    ID_LFP                 INTEGER,
    STOCK                  DOUBLE PRECISION,
    POIDS_U                NUMERIC(18,2),
    POIDS                  NUMERIC(18,2),
    LONGEUR                NUMERIC(18,2),
    LARGEUR                NUMERIC(18,2),
    NOMBRE                 NUMERIC(18,2),
    CBM_U                  NUMERIC(18,2),
    CBM                    NUMERIC(18,2),
    PU_TTC                 NUMERIC(18,2),
    VOLUME                 NUMERIC(18,2),
    ALCOOL                 NUMERIC(18,2),
    FULL_DESIGNATION       VARCHAR(256),
    DESIGNATION            VARCHAR(128),
    FRANCHISE              SMALLINT,
    QTE_SENS               SMALLINT,
    DECHETS                DOUBLE PRECISION,
    QUANTITE_CONDITIONNE_U DOUBLE PRECISION,
    QUANTITE_PALETTE_U     DOUBLE PRECISION,
    QUANTITE_PALETTES      DOUBLE PRECISION,
    DISTANCE               NUMERIC(18,2),
    PROD_STRICT            SMALLINT,
    ID_QUALITE             INTEGER,
    CARTON_PALETTE         INTEGER,
    PIECE_CARTON           INTEGER,
    TAPT                   NUMERIC(18,2),
    TAPT_U                 NUMERIC(18,2),
    TAUX_TABAC             NUMERIC(18,2),
    TIC_ADV                NUMERIC(18,2),
    TIC_FIX                NUMERIC(18,2),
    TVPT                   NUMERIC(18,2),
    CONSTRAINT PK_SORTIES PRIMARY KEY (ID_SORTIE)
);

-- Packaging lent or taken back per sales line.
CREATE TABLE LIGNES_CONSIGNATION (
    ID_LC      INTEGER NOT NULL,
    ID_ENTET   INTEGER,
    ID_LIGNES  INTEGER,
    NUM_PIECE  VARCHAR(12),
    DATE_PIECE DATE,
    ID_TIERS   INTEGER,
    SENS       SMALLINT,
    ID_ARTICLE INTEGER,
    QUANTITE   DOUBLE PRECISION,
    P_U        NUMERIC(18,2),
    TAUX_TVA   NUMERIC(18,2),
    HT         NUMERIC(18,2),
    TVA        NUMERIC(18,2),
    TTC        NUMERIC(18,2),
    CONSTRAINT PK_LIGNES_CONSIGNATION PRIMARY KEY (ID_LC)
);

-- Returnable packaging of an article.
CREATE TABLE CONSIGNATIONS (
    ID_CONSIGNE INTEGER NOT NULL,
    ID_ARTICLE  INTEGER,
    ID_ART_CONS INTEGER,
    QUANTITE    DOUBLE PRECISION,
    CONSTRAINT PK_CONSIGNATIONS PRIMARY KEY (ID_CONSIGNE)
);

-- Proforma headers.
CREATE TABLE PROFORMA (
    ID_PROF       INTEGER NOT NULL,
    NUM_FACT      INTEGER,
    DATE_FACT     DATE,
    ID_CLIENT     INTEGER,
    TOTAL_HT      NUMERIC(18,2),
    TOTAL_TVA     NUMERIC(18,2),
    TOTAL_TTC     NUMERIC(18,2),
    LOCKED        SMALLINT,
    OBS           BLOB SUB_TYPE TEXT,
    BIS           VARCHAR(10),
    TIMBRE        NUMERIC(18,2),
    AUTRES_TAXES  NUMERIC(18,2),
    TAUX_REMISE   NUMERIC(18,2),
    REMISE        NUMERIC(18,2),
    TOTAL_FACTURE NUMERIC(18,2),
    ID_REGLEMENT  INTEGER,
    ID_DEST       INTEGER,
    ID_CHAUF      INTEGER,
    ID_CAMION     INTEGER,
    ID_MAG        INTEGER,
    CONSTRAINT PK_PROFORMA PRIMARY KEY (ID_PROF)
);

-- Proforma lines (ID_ENTET = PROFORMA.ID_PROF).
CREATE TABLE LIGNES_PROFORMA (
    ID_L_PROF        INTEGER NOT NULL,
    ID_ENTET         INTEGER,
    ID_CLIENT        INTEGER,
    ID_ART           INTEGER,
    ID_FAM           INTEGER,
    ID_UNITE         INTEGER,
    PRIX_U           NUMERIC(18,2),
    TAUX_TVA         NUMERIC(18,2),
    QTE              DOUBLE PRECISION,
    HT               NUMERIC(18,2),
    TVA              NUMERIC(18,2),
    TTC              NUMERIC(18,2),
    DATE_FACT        DATE,
    NUM_FACT         INTEGER,
    AUTRES_TAXES     NUMERIC(18,2),
    AUTRE_TAXE_U     NUMERIC(18,2),
    FULL_DESIGNATION VARCHAR(800),
    REF_ENTREE       VARCHAR(12),
    CONSTRAINT PK_LIGNES_PROFORMA PRIMARY KEY (ID_L_PROF)
);

-- Customer order headers.
CREATE TABLE ENTET_BC_C (
    ID_ENT_BC_C INTEGER NOT NULL,
    NUM_BC      INTEGER,
    DATE_BC     DATE,
    ID_TIER     INTEGER,
    TOTAL_HT    NUMERIC(18,2),
    TOTAL_TVA   NUMERIC(18,2),
    TOTAL_TTC   NUMERIC(18,2),
    OBS         BLOB SUB_TYPE TEXT,
    RESERVE     SMALLINT,
    LOCKED      SMALLINT,
    CONSTRAINT PK_ENTET_BC_C PRIMARY KEY (ID_ENT_BC_C)
);

-- Customer order lines (ID_ENTET = ENTET_BC_C.ID_ENT_BC_C).
CREATE TABLE BC_C (
    ID_BC_C  INTEGER NOT NULL,
    ID_ENTET INTEGER,
    ID_TIERS INTEGER,
    ID_ART   INTEGER,
    ID_FAM   INTEGER,
    ID_UNITE INTEGER,
    P_U      NUMERIC(18,2),
    TAUX_TVA NUMERIC(18,2),
    QTE      DOUBLE PRECISION,
    HT       NUMERIC(18,2),
    TVA      NUMERIC(18,2),
    TTC      NUMERIC(18,2),
    DATE_BC  DATE,
    RESERVE  SMALLINT,
    NUM_BC   VARCHAR(12),
    CONSTRAINT PK_BC_C PRIMARY KEY (ID_BC_C)
);

-- ====================================================================================================
-- Purchases and entries
-- ====================================================================================================

-- Header of every entry document; the kind is in NATURE_ENTREE.
-- ID_FOUR_TR stays NUMERIC(18,2) as existing databases declare it; it holds a CLIENTS key.
CREATE TABLE ENTETE_ENTREES (
    ID_ENT_ENT             INTEGER NOT NULL,
    NUM_DOS                VARCHAR(12),
    DATE_DOS               DATE,
    NUM_D10                VARCHAR(12),
    DATE_D10               DATE,
    NUM_LC                 VARCHAR(12),
    DATE_LC                DATE,
    NUM_FACT               VARCHAR(12),
    DATE_FACT              DATE,
    ID_FOURN               INTEGER,
    ID_DEVISES             INTEGER,
    NATURE_ENTREE          SMALLINT,
    ID_REGLEMENT           INTEGER,
    AJOUTER_DETTES         SMALLINT,
    STOCKER                SMALLINT,
    CALCUL_TIMBRE          SMALLINT,
    TOTAL_D10_DA           NUMERIC(18,2),
    TOTAL_AUTRES_HT        NUMERIC(18,2),
    TOTAL_AUTRES_TVA       NUMERIC(18,2),
    TOTAL_AUTRES_TTC       NUMERIC(18,2),
    TOTAL_TRANSPORT_HT     NUMERIC(18,2),
    TOTAL_TRANSPORT_TVA    NUMERIC(18,2),
    TOTAL_TRANSPORT_TTC    NUMERIC(18,2),
    TOTAL_TRANSITE_HT      NUMERIC(18,2),
    TOTAL_TRANSITE_TVA     NUMERIC(18,2),
    TOTAL_TRANSITE_TTC     NUMERIC(18,2),
    TOTAL_DD_HT            NUMERIC(18,2),
    TOTAL_DD_TVA           NUMERIC(18,2),
    TOTAL_DD_TTC           NUMERIC(18,2),
    NET_A_PAYER            NUMERIC(18,2),
    REMISE                 NUMERIC(18,2),
    TAUX_REMISE            NUMERIC(18,2),
    TIMBRE                 NUMERIC(18,2),
    TOTAL_HT               NUMERIC(18,2),
    TOTAL_TVA              NUMERIC(18,2),
    TOTAL_TTC              NUMERIC(18,2),
    CV_DINARS              NUMERIC(18,2),
    FRET_DA                NUMERIC(18,2),
    FRET                   NUMERIC(18,2),
    MONTANT_DEVISE         NUMERIC(18,2),
    CV_D10                 NUMERIC(18,2),
    AUTRES_CHARGES         NUMERIC(18,2),
    CBM                    NUMERIC(18,2),
    MOIS                   SMALLINT,
    ANNEE                  SMALLINT,
    VALEUR_STOCK           NUMERIC(18,2),
    ECART                  NUMERIC(18,2),
    LOCKED                 SMALLINT,
    VEROUILLE              SMALLINT,
    FONCTIONNEMENT         SMALLINT,
    DATE_SAISIE            DATE,
    TOTAL_HT_AVANT_REMISE  NUMERIC(18,2),
    TAUX_CHANGE            DOUBLE PRECISION,
    ID_TYPE_AUTRES_ENTREES INTEGER,
    ID_MAGAZIN             INTEGER,
    UTILISATEUR            VARCHAR(32),
    NUM_BC                 VARCHAR(12),
    DATE_BC                DATE,
    DENOMINATION           VARCHAR(128),
    INFO_REGLEMENT         VARCHAR(64),
    AUTRES_TAXES           NUMERIC(18,2),
    FACTURE                SMALLINT,
    REGLEE                 SMALLINT,
    CHAUFFEUR              VARCHAR(128),
    MATRICULE              VARCHAR(32),
    TYPE_PRODUCTION        SMALLINT,
    DATE_ECHEANCE          DATE,
    ID_DEPART              INTEGER,
    PU_TR                  NUMERIC(18,4),
    ID_CHAUFFEUR           INTEGER,
    ID_MATRICULE           INTEGER,
    PRESTATIONS            VARCHAR(254),
    OBJET_PRESTATION       VARCHAR(64),
    ID_FAM_ACHAT           INTEGER,
    PRECOMPTE_DEPOT        NUMERIC(18,2),
    TRANSPORT_LOCAL        NUMERIC(18,2),
    IS_SOLDE_TRANSP        SMALLINT,
    CPTE_PRESTATION        VARCHAR(12),
    MONTANT_TR             NUMERIC(18,2),
    QTE_TR                 NUMERIC(18,6),
    ID_FOUR_TR             NUMERIC(18,2),
    INVESTISSMENT          SMALLINT,
    CONSTRAINT PK_ENTETE_ENTREES PRIMARY KEY (ID_ENT_ENT)
);

-- Lines of entry documents (ID_ENTETE = ENTETE_ENTREES.ID_ENT_ENT).
CREATE TABLE ENTREES (
    ID_ENTREE              INTEGER NOT NULL,
    ID_ENTETE              INTEGER,
    ID_FOUR                INTEGER,
    NATURE_ENTREE          SMALLINT,
    DATE_ENTREE            DATE,
    ID_ARTICLE             INTEGER,
    STOCKER                SMALLINT,
    AJOUTER_DETTE          SMALLINT,
    MNT_DEVISE             NUMERIC(18,4),
    VALEUR_DA              NUMERIC(18,2),
    AUTRES                 NUMERIC(18,2),
    TRANSPORT              NUMERIC(18,2),
    TRANSITE               NUMERIC(18,2),
    DD                     NUMERIC(18,2),
    TAUX_DD                NUMERIC(18,2),
    COUT_DINARS            NUMERIC(18,2),
    TAUX_CHANGE            NUMERIC(18,6),
    COUT_DEVISE            NUMERIC(18,2),
    FRET_DA                NUMERIC(18,2),
    FRET                   NUMERIC(18,2),
    TAUX_TVA               NUMERIC(18,2),
    HT                     NUMERIC(18,2),
    TVA                    NUMERIC(18,2),
    TTC                    NUMERIC(18,2),
    COUT_ACHAT             NUMERIC(18,2),
    QUANTITE               NUMERIC(18,6),
    VALEUR_STOCK           NUMERIC(18,2),
    ECART                  NUMERIC(18,2),
    CPTE_ACHAT             VARCHAR(12),
    CPTE_STOCK             VARCHAR(12),
    CPTE_CONS              VARCHAR(12),
    CPTE_VENTE             VARCHAR(12),
    ID_UNITE               INTEGER,
    ID_FAMILLE             INTEGER,
    AUTRES_CHARGES         NUMERIC(18,2),
    CBM_U                  NUMERIC(18,2),
    CBM                    NUMERIC(18,2),
    P_U_DA                 NUMERIC(18,2),
    FONCTIONNEMENT         SMALLINT,
    TAUX_REMISE            NUMERIC(18,2),
    REMISE                 NUMERIC(18,2),
    HT_AVANT_REMISE        NUMERIC(18,2),
    P_U_DA_AV_REM          NUMERIC(18,2),
    ID_TYPE_AUTRES_ENTREES INTEGER,
    UTILISATEUR            VARCHAR(32),
    REMISES                NUMERIC(18,2),
    QUANTITE_CONDITIONNE   NUMERIC(18,6),
    ID_MAGAZIN             INTEGER,
    NBRE_PREPARATION       INTEGER,
    GEST_STOCK             SMALLINT,
    SENS                   VARCHAR(1),
    REF_ENTREE             VARCHAR(12),
    AUTRES_TAXES           NUMERIC(18,2),
    AUTRE_TAXE_U           NUMERIC(18,2),
    PRIX_VENTE             NUMERIC(18,2),
    QTE_SENS               SMALLINT,
    NBRE_PALEETTE_U        NUMERIC(18,6),
    NBRE_CARTON_U          NUMERIC(18,6),
    PALETTES               NUMERIC(18,6),
    CARTONS                NUMERIC(18,6),
    P_U_DEVISE_N           NUMERIC(18,10),
    QTE_RECETTE            NUMERIC(18,6),
    INVESTISSEMENT         SMALLINT,
    ID_NORME               INTEGER,
    AUTRE_CHARGE_U         NUMERIC(18,2),
    CONSOMMATION           NUMERIC(18,2),
    CR_U                   NUMERIC(18,2),
    P_U_DEVISE             NUMERIC(18,4),
    CONSTRAINT PK_ENTREES PRIMARY KEY (ID_ENTREE)
);

-- Invoices attached to an import file (ID_DD = ENTETE_ENTREES.ID_ENT_ENT).
CREATE TABLE FACT_DD_JOINTE (
    ID_FACT         INTEGER NOT NULL,
    ID_DD           INTEGER,
    NUM_FACT        VARCHAR(16),
    DATE_FACT       DATE,
    ID_FOURN        INTEGER,
    MNT_HT          NUMERIC(18,2),
    TVA             NUMERIC(18,2),
    TIMBRE          NUMERIC(18,2),
    TTC             NUMERIC(18,2),
    MOIS            SMALLINT,
    ANNEE           SMALLINT,
    CPTE_TIER       VARCHAR(12),
    CPTE_DEBIT      VARCHAR(12),
    CPTE_TBRE       VARCHAR(12),
    CPTE_TVA        VARCHAR(12),
    TYPE_FACT       VARCHAR(12),
    REGLEE          SMALLINT,
    ID_FOURN_FISCAL INTEGER,
    CONSTRAINT PK_FACT_DD_JOINTE PRIMARY KEY (ID_FACT)
);

-- Supplier families.
CREATE TABLE FAM_FOURNS (
    ID_FAM_FOURNS INTEGER NOT NULL,
    LIBELLE       VARCHAR(64),
    TYPE_FAM      SMALLINT,
    CONSTRAINT PK_FAM_FOURNS PRIMARY KEY (ID_FAM_FOURNS)
);

-- Supplier order headers.
CREATE TABLE ENTET_BC_F (
    ID_ENT_BD_F  INTEGER NOT NULL,
    NUM_BC       INTEGER,
    DATE_BC      DATE,
    ID_TIER      INTEGER,
    TOTAL_HT     NUMERIC(18,2),
    TOTAL_TVA    NUMERIC(18,2),
    TOTAL_TTC    NUMERIC(18,2),
    OBS          BLOB SUB_TYPE TEXT,
    LOCKED       SMALLINT,
    DATE_PROF    DATE,
    NUM_PROF     VARCHAR(12),
    TIMBRE       NUMERIC(18,2),
    TOTAL_BCF    NUMERIC(18,2),
    ID_REGLEMENT INTEGER,
    CONSTRAINT PK_ENTET_BC_F PRIMARY KEY (ID_ENT_BD_F)
);

-- Supplier order lines (ID_ENTET = ENTET_BC_F.ID_ENT_BD_F).
CREATE TABLE BC_F (
    ID_BC_F     INTEGER NOT NULL,
    ID_ENTET    INTEGER,
    ID_FOUR     INTEGER,
    ID_ART      INTEGER,
    ID_FAM      INTEGER,
    ID_UNITE    INTEGER,
    TAUX_TVA    NUMERIC(18,2),
    QTE         DOUBLE PRECISION,
    HT          NUMERIC(18,2),
    TVA         NUMERIC(18,2),
    TTC         NUMERIC(18,2),
    DATE_BC     DATE,
    NUM_BC      INTEGER,
    DESIGNATION VARCHAR(128),
    P_U_6       DOUBLE PRECISION,
    P_U         NUMERIC(18,2),
    CONSTRAINT PK_BC_F PRIMARY KEY (ID_BC_F)
);

-- ====================================================================================================
-- Stock
-- ====================================================================================================

-- Opening stock per article, depot and entry reference.
CREATE TABLE INVENTAIRE (
    ID_INVENTAIRE        INTEGER NOT NULL,
    DATE_INVENTAIRE      DATE,
    ID_ARTICLE           INTEGER,
    REF                  VARCHAR(20),
    DESIGNATION          VARCHAR(128),
    ID_FAMILLE           INTEGER,
    ID_UNITE             INTEGER,
    IMPORTATION          SMALLINT,
    FONCTIONNEMENT       SMALLINT,
    QUANTITE             DOUBLE PRECISION,
    COUT                 NUMERIC(18,2),
    VALEUR               NUMERIC(18,2),
    ID_MAGAZIN           INTEGER,
    QUANTITE_CONDITIONNE DOUBLE PRECISION,
    REF_ENTREE           VARCHAR(12),
    PALETTES             NUMERIC(18,2),
    CARTONS              NUMERIC(18,2),
    UNITE_PALETTE        NUMERIC(18,6),
    PRIX_VENTE           NUMERIC(18,2),
    CONSTRAINT PK_INVENTAIRE PRIMARY KEY (ID_INVENTAIRE)
);

-- Transfers between depots.
CREATE TABLE ENTETE_TRANSFERT (
    ID_ENTETE    INTEGER NOT NULL,
    NUM_PIECE    INTEGER,
    DATE_PIECE   DATE,
    ID_MAGAZIN_1 INTEGER,
    ID_MAGAZIN_2 INTEGER,
    SORTIE_STOCK INTEGER,
    ENTREE_STOCK INTEGER,
    TOTAL_HT     NUMERIC(18,2),
    POIDS        NUMERIC(18,2),
    CBM          NUMERIC(18,2),
    CHAUFFEUR    VARCHAR(128),
    MATRICULE    VARCHAR(32),
    LOCKED       SMALLINT,
    VEROUILLE    SMALLINT,
    CONSTRAINT PK_ENTETE_TRANSFERT PRIMARY KEY (ID_ENTETE)
);

-- Transfer lines (ID_ENTETE = ENTETE_TRANSFERT.ID_ENTETE).
CREATE TABLE LIGNES_TRANSFERT (
    ID_LIGNE     INTEGER NOT NULL,
    ID_ENTETE    INTEGER,
    ID_MAGAZIN_1 INTEGER,
    ID_MAGAZIN_2 INTEGER,
    DATE_PIECE   DATE,
    NUM_PIECE    VARCHAR(12),
    ID_ARTICLE   INTEGER,
    ID_UNITE     INTEGER,
    ID_FAMILLE   INTEGER,
    DESIGNATION  VARCHAR(128),
    QUANTITE     DOUBLE PRECISION,
    PAMP         NUMERIC(18,2),
    HT           NUMERIC(18,2),
    CBM_U        NUMERIC(18,2),
    CBM          NUMERIC(18,2),
    POIDS_U      NUMERIC(18,2),
    POIDS        NUMERIC(18,2),
    REF_ENTREE   VARCHAR(12),
    OLD_QUANTITE DOUBLE PRECISION,
    STOCK        DOUBLE PRECISION,
    CONSTRAINT PK_LIGNES_TRANSFERT PRIMARY KEY (ID_LIGNE)
);

-- Serial numbers; ID_ENTREE and ID_SORTIE hold document header keys.
CREATE TABLE NUM_SERIES (
    ID_NUM     INTEGER NOT NULL,
    ID_ARTICLE INTEGER,
    ARTICLE    VARCHAR(128),
    NUM_SERIE  VARCHAR(128),
    ID_ENTREE  INTEGER,
    ID_SORTIE  INTEGER,
    -- The exit line the number went out with, so that deleting one line frees only its numbers.
    ID_LIGNE_SORTIE INTEGER,
    CONSTRAINT PK_NUM_SERIES PRIMARY KEY (ID_NUM)
);

-- Kinds of other entries.
CREATE TABLE TYPE_AUTRES_ENTREES (
    ID_TYPE INTEGER NOT NULL,
    LIBELLE VARCHAR(128),
    CONSTRAINT PK_TYPE_AUTRES_ENTREES PRIMARY KEY (ID_TYPE)
);

-- Kinds of other exits.
CREATE TABLE TYPE_AUTRES_SORTIES (
    ID_TYPE INTEGER NOT NULL,
    LIBELLE VARCHAR(128),
    CONSTRAINT PK_TYPE_AUTRES_SORTIES PRIMARY KEY (ID_TYPE)
);

-- Storage locations.
CREATE TABLE EMPLACEMENTS (
    ID_EMPL     INTEGER NOT NULL,
    EMPLACEMENT VARCHAR(128),
    CONSTRAINT PK_EMPLACEMENTS PRIMARY KEY (ID_EMPL)
);

-- Product grades.
CREATE TABLE QUALITES (
    ID_QUALITE INTEGER NOT NULL,
    QUALITE    VARCHAR(64),
    CONSTRAINT PK_QUALITES PRIMARY KEY (ID_QUALITE)
);

-- ====================================================================================================
-- Production
-- ====================================================================================================

-- Bill-of-materials rows (materials MAT_EMB 1, packaging MAT_EMB 2).
CREATE TABLE NOMENCLATURES (
    ID_NOM          INTEGER NOT NULL,
    ID_PRODUIT_FINI INTEGER,
    ID_MATIERE      INTEGER,
    MAT_EMB         INTEGER,
    QTE             DOUBLE PRECISION,
    TX_DECHET       NUMERIC(18,2),
    QTE_DECHET      DOUBLE PRECISION,
    ARRONDI         SMALLINT,
    PROD_STRICT     SMALLINT,
    ID_NORME        INTEGER,
    CONSTRAINT PK_NOMENCLATURES PRIMARY KEY (ID_NOM)
);

-- Extraction rates per material, norm and product.
CREATE TABLE TAUX_EXTRACTION (
    ID_TAUX  INTEGER NOT NULL,
    ID_MAT   INTEGER,
    ID_PF    INTEGER,
    ID_NORME INTEGER,
    TAUX     NUMERIC(18,2),
    ARRONDI  SMALLINT,
    CONSTRAINT PK_TAUX_EXTRACTION PRIMARY KEY (ID_TAUX)
);

-- Production norms.
CREATE TABLE NORMES (
    ID_NORME INTEGER NOT NULL,
    NORME    VARCHAR(32),
    CONSTRAINT PK_NORMES PRIMARY KEY (ID_NORME)
);

-- Product categories (norms of a product).
CREATE TABLE CAT_PROD (
    ID_CAT_PROD    INTEGER NOT NULL,
    ID_FAM_PROD    INTEGER,
    LIBELLE        VARCHAR(64),
    ANC_ID_CAT_PRO INTEGER,
    CONSTRAINT PK_CAT_PROD PRIMARY KEY (ID_CAT_PROD)
);

-- ====================================================================================================
-- Master data
-- ====================================================================================================

-- Customers and suppliers in one table (CLIENT 1 customer, 0 supplier, MIXTE both).
CREATE TABLE CLIENTS (
    ID_CLIENT                INTEGER NOT NULL,
    CODE                     VARCHAR(12),
    CPTE                     VARCHAR(12),
    DENOMINATION             VARCHAR(128),
    ACTIVITE                 VARCHAR(128),
    ADRESSE1                 VARCHAR(128),
    ADRESSE2                 VARCHAR(128),
    ADRESSE3                 VARCHAR(128),
    TEL                      VARCHAR(20),
    FAX                      VARCHAR(20),
    MOBILE                   VARCHAR(20),
    EMAIL                    VARCHAR(64),
    URL                      VARCHAR(64),
    RC_AGR                   VARCHAR(20),
    REF_RC                   VARCHAR(25),
    DATE_RC                  DATE,
    AI                       VARCHAR(20),
    I_F                      VARCHAR(20),
    NIS                      VARCHAR(20),
    NIN                      VARCHAR(20),
    DB                       VARCHAR(128),
    RIB                      VARCHAR(20),
    CODE_POSTE               VARCHAR(5),
    COMMUNE                  VARCHAR(32),
    DAIRA                    VARCHAR(32),
    WILAYA                   VARCHAR(32),
    PAYS                     VARCHAR(56),
    CLIENT                   SMALLINT,
    MIXTE                    SMALLINT,
    LOCAL                    SMALLINT,
    PARTICULIER              SMALLINT,
    BLOCKE                   SMALLINT,
    TYPE_TIER                SMALLINT,
    CONTRAT                  VARCHAR(25),
    SERVICE_GESTION          VARCHAR(64),
    MIN_ROT_CREANCES         SMALLINT,
    MID_ROT_CREANCES         SMALLINT,
    MAX_ROT_CREANCES         SMALLINT,
    SOLDE_INI_CLIENT         NUMERIC(18,2),
    SOLDE_INI_FOURN          NUMERIC(18,2),
    DENOMINATION_AR          VARCHAR(128),
    ACTIVITE_AR              VARCHAR(128),
    ADRESSE1_AR              VARCHAR(128),
    ADRESSE2_AR              VARCHAR(128),
    ADRESSE3_AR              VARCHAR(128),
    SOLDE_INI                NUMERIC(18,2),
    CAUTION                  NUMERIC(18,2),
    DATE_FIN_CAUTION         DATE,
    DATE_DERNIERE_MODIF_CNRC DATE,
    ID_ZONE                  INTEGER,
    SURFACE                  NUMERIC(18,6),
    PRIX_QUOTEPART           NUMERIC(18,2),
    LOT                      VARCHAR(34),
    NBRE_LOTS                SMALLINT,
    TRANCHE                  VARCHAR(12),
    QUOTEPART                SMALLINT,
    CONSTRAINT PK_CLIENTS PRIMARY KEY (ID_CLIENT)
);

-- The register's modifications of a third party, copied from the portal's answer by the register
-- lookup (one row per modification, replaced at every lookup); keys from GEN_CLIENTS_MODIFICATIONS_ID.
CREATE TABLE CLIENTS_MODIFICATIONS (
    ID                INTEGER NOT NULL,
    ID_CLIENT         INTEGER NOT NULL,
    IDX_ORDRE         INTEGER,
    DATE_MODIFICATION DATE,
    MOTIF             VARCHAR(250),
    IMPORTED_AT       TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_CLIENTS_MODIFICATIONS PRIMARY KEY (ID)
);

-- Articles; the kind is in MATIERE.
CREATE TABLE ARTICLES (
    ID_ART                 INTEGER NOT NULL,
    REF                    VARCHAR(20),
    DESIGNATION            VARCHAR(128),
    DESIGNATION_AR         VARCHAR(128),
    CODE                   VARCHAR(32),
    CODE_ORIGINE           VARCHAR(22),
    ABR                    VARCHAR(5),
    BAR_CODE               VARCHAR(64),
    QUALITE                VARCHAR(32),
    ID_FAMILLE             INTEGER,
    ID_UNITE               INTEGER,
    ID_MARQUE              INTEGER,
    ID_CODE_TVA            INTEGER,
    ID_CODE_TAP            INTEGER,
    ID_DEFAULT_EMPLACEMENT INTEGER,
    GESTION_EMPLACEMENT    SMALLINT,
    ID_CAT_PROD            INTEGER,
    MATIERE                SMALLINT,
    GESTION_STOCK          SMALLINT,
    BLOCKER                SMALLINT,
    PEREMPTION             SMALLINT,
    IMPORTATION            SMALLINT,
    STATISTIQUE            SMALLINT,
    PROD_POIDS             SMALLINT,
    CPTE_ACHAT             VARCHAR(12),
    CPTE_STOCK             VARCHAR(12),
    CPTE_CONSOM            VARCHAR(12),
    CPTE_VENTE             VARCHAR(12),
    TAUX_M1                NUMERIC(18,2),
    MARGE1                 NUMERIC(18,2),
    PRIX_V1                NUMERIC(18,2),
    TAUX_M2                NUMERIC(18,2),
    MARGE2                 NUMERIC(18,2),
    PRIX_V2                NUMERIC(18,2),
    TAUX_M3                NUMERIC(18,2),
    MARGE3                 NUMERIC(18,2),
    PRIX_V3                NUMERIC(18,2),
    TAUX_TVA               NUMERIC(18,2),
    AUTRE_TAXE             NUMERIC(18,2),
    DERNIER_P_ACHAT        NUMERIC(18,2),
    STOCK_MIN              NUMERIC(18,2),
    CONDITIONNEMENT        DOUBLE PRECISION,
    PALETTES               DOUBLE PRECISION,
    POIDS                  NUMERIC(18,2),
    CBM                    NUMERIC(18,2),
    VOLUME                 NUMERIC(18,2),
    ALCOOL                 NUMERIC(18,2),
    POIDS_U                NUMERIC(18,2),
    CBM_U                  NUMERIC(18,2),
    QTE_RECETTE            NUMERIC(18,6),
    CHARGE_U_PROD          NUMERIC(18,2),
    P_U_F                  NUMERIC(18,2),
    TX_TVA_F               NUMERIC(18,2),
    MIN_ROT_CREANCES       SMALLINT,
    MID_ROT_CREANCES       SMALLINT,
    MAX_ROT_CREANCES       SMALLINT,
    CONSTRAINT PK_ARTICLES PRIMARY KEY (ID_ART)
);

-- Price of an article for one third party.
CREATE TABLE CATALOGUE (
    ID_CAT  INTEGER NOT NULL,
    ID_TIER INTEGER,
    ID_ART  INTEGER,
    PRIX    NUMERIC(18,2),
    CONSTRAINT PK_CATALOGUE PRIMARY KEY (ID_CAT)
);

-- Depots, each with its own identity fields.
CREATE TABLE MAGAZINS (
    ID_MAG     INTEGER NOT NULL,
    MAGAZIN    VARCHAR(128),
    ADRESSE    VARCHAR(255),
    ACTIVITE   VARCHAR(255),
    A_I        VARCHAR(128),
    I_F        VARCHAR(20),
    RC         VARCHAR(20),
    NIS        VARCHAR(20),
    NIN        VARCHAR(20),
    INITIAL    VARCHAR(10),
    VAC        SMALLINT,
    ID_COMMUNE INTEGER,
    DIRECTION  VARCHAR(64),
    INSPECTION VARCHAR(64),
    RECETTE    VARCHAR(64),
    TELEPHONE  VARCHAR(32),
    FAX        VARCHAR(32),
    PORTABLE   VARCHAR(32),
    EMAIL      VARCHAR(128),
    BP         VARCHAR(20),
    CONSTRAINT PK_MAGAZINS PRIMARY KEY (ID_MAG)
);

-- Units of measure.
CREATE TABLE UNITES (
    ID_UNITE INTEGER NOT NULL,
    UNITE    VARCHAR(64),
    CONSTRAINT PK_UNITES PRIMARY KEY (ID_UNITE)
);

-- Article families with their accounts.
CREATE TABLE FAMILLES (
    ID_FAMILLE        INTEGER NOT NULL,
    FAMILLE           VARCHAR(128),
    CPTE_ACHAT        VARCHAR(12),
    CPTE_STOCK        VARCHAR(12),
    CPTE_CONSOMMATION VARCHAR(12),
    CPTE_PRODUIT      VARCHAR(12),
    CONSTRAINT PK_FAMILLES PRIMARY KEY (ID_FAMILLE)
);

-- Brands.
CREATE TABLE MARQUES (
    ID_MARQUE INTEGER NOT NULL,
    MARQUE    VARCHAR(64),
    CONSTRAINT PK_MARQUES PRIMARY KEY (ID_MARQUE)
);

-- Currencies.
CREATE TABLE DEVISES (
    ID_DEVISE INTEGER NOT NULL,
    DEVISE    VARCHAR(20),
    CONSTRAINT PK_DEVISES PRIMARY KEY (ID_DEVISE)
);

-- VAT codes.
CREATE TABLE CODE_TVA (
    ID_TVA   INTEGER NOT NULL,
    CODE     VARCHAR(5),
    LIBELLES VARCHAR(128),
    TAUX     NUMERIC(18,2),
    ID_CPTE  INTEGER,
    CPTE     VARCHAR(12),
    CONSTRAINT PK_CODE_TVA PRIMARY KEY (ID_TVA)
);

-- TAP codes.
CREATE TABLE CODE_TAP (
    ID_TAP      INTEGER NOT NULL,
    CODE        VARCHAR(5),
    LIBELLE     VARCHAR(64),
    TAUX        NUMERIC(18,2),
    TAUX_REFACT NUMERIC(18,2),
    ID_CPTE     INTEGER,
    CPTE        VARCHAR(12),
    CONSTRAINT PK_CODE_TAP PRIMARY KEY (ID_TAP)
);

-- TLS codes.
CREATE TABLE CODE_TLS (
    ID_TLS      INTEGER NOT NULL,
    CODE        VARCHAR(12),
    LIBELLE     VARCHAR(64),
    TAUX        NUMERIC(18,2),
    TAUX_REFACT NUMERIC(18,2),
    ID_CPTE     INTEGER,
    CPTE        VARCHAR(12),
    CONSTRAINT PK_CODE_TLS PRIMARY KEY (ID_TLS)
);

-- VAT rates with their account.
CREATE TABLE TAUX_TVA (
    ID_TAUX_TVA INTEGER NOT NULL,
    TAUX        NUMERIC(18,2),
    CPTE        VARCHAR(12),
    CONSTRAINT PK_TAUX_TVA PRIMARY KEY (ID_TAUX_TVA)
);

-- Communes (code and name).
CREATE TABLE COMMUNES (
    ID_COM   INTEGER NOT NULL,
    CODE_COM VARCHAR(4),
    COMMUNE  VARCHAR(128),
    CONSTRAINT PK_COMMUNES PRIMARY KEY (ID_COM)
);

-- Sales representatives.
CREATE TABLE AGENTS (
    ID_AGENT INTEGER NOT NULL,
    NOM      VARCHAR(128),
    CONSTRAINT PK_AGENTS PRIMARY KEY (ID_AGENT)
);

-- Register numbers of known fraudsters.
CREATE TABLE FRAUDEURS (
    ID_FRAUD INTEGER NOT NULL,
    NOM      VARCHAR(128),
    RC       VARCHAR(30),
    ADRESSE  VARCHAR(128),
    MOTIF    VARCHAR(128),
    CONSTRAINT PK_FRAUDEURS PRIMARY KEY (ID_FRAUD)
);

-- ====================================================================================================
-- Treasury
-- ====================================================================================================

-- Customer and supplier settlements; the kind is in TYPE_REGT.
CREATE TABLE REGL_TIERS (
    ID_REGL        INTEGER NOT NULL,
    DATE_REGT      DATE,
    ID_CPTE        INTEGER,
    ID_TIER        INTEGER,
    TYPE_REGT      SMALLINT,
    LIBELLE        VARCHAR(64),
    MONTANT        NUMERIC(18,2),
    NUM_PIECE      INTEGER,
    AVANCE         SMALLINT,
    ID_PIECE_VENTE INTEGER,
    LOCKED         SMALLINT,
    ID_ENTET_PIECE INTEGER,
    UTILISATEUR    VARCHAR(32),
    DENOMINATION   VARCHAR(128),
    NUM_CHEQUE     VARCHAR(20),
    ETAT           VARCHAR(16),
    REPRESENTANT   VARCHAR(128),
    DATETIME_PIECE TIMESTAMP,
    SOLDE_ANT      NUMERIC(18,2),
    SOLDE_FIN      NUMERIC(18,2),
    VEROUILLE      SMALLINT,
    REMISE         NUMERIC(18,2),
    DATE_CHEQUE    DATE,
    CONSTRAINT PK_REGL_TIERS PRIMARY KEY (ID_REGL)
);

-- Payment modes with their treasury account and stamp-duty flag.
CREATE TABLE REGLEMENTS (
    ID_REGLEMENT INTEGER NOT NULL,
    LIBELLE      VARCHAR(64),
    TIMBRE       SMALLINT,
    REFACTION    SMALLINT,
    REG_V_C      SMALLINT,
    ID_COMPTE    INTEGER,
    CONSTRAINT PK_REGLEMENTS PRIMARY KEY (ID_REGLEMENT)
);

-- Treasury accounts (cash tills, banks).
CREATE TABLE COMPTES_TRESORIE (
    ID_CPTE   INTEGER NOT NULL,
    CPTE      VARCHAR(12),
    NOM_CPTE  VARCHAR(64),
    NUM_CPTE  VARCHAR(32),
    SOLDE_INI NUMERIC(18,2),
    REG_V_C   SMALLINT,
    CONSTRAINT PK_COMPTES_TRESORIE PRIMARY KEY (ID_CPTE)
);

-- Expenses.
-- ID_CPTE is INTEGER like COMPTES_TRESORIE.ID_CPTE, so any account key fits.
CREATE TABLE DEPENSES (
    ID_DEP                  INTEGER NOT NULL,
    NUM_DEP                 INTEGER,
    DATE_DEP                DATE,
    LIB_DEP                 VARCHAR(64),
    ID_CHARGE               INTEGER,
    CPTE_CHARGE             VARCHAR(12),
    ID_CPTE                 INTEGER,
    ID_TIERS                INTEGER,
    NUM_FACT                VARCHAR(12),
    DATE_FACT               DATE,
    MONTANT_HT              NUMERIC(18,2),
    MONTANT_TVA             NUMERIC(18,2),
    MONTANT_TIMBRE          NUMERIC(18,2),
    REMISE                  NUMERIC(18,2),
    MONTANT                 NUMERIC(18,2),
    NUM_CHEQUE              VARCHAR(7),
    ORDRE_DE                VARCHAR(64),
    BARRE                   SMALLINT,
    ETAT                    VARCHAR(16),
    MOIS                    SMALLINT,
    ANNEE                   SMALLINT,
    COMPTABILISE_ENGAGEMENT SMALLINT,
    COMPTABILISE_REGLEMENT  SMALLINT,
    IS_INVESTISSEMENT       SMALLINT,
    TRANSFERT               INTEGER,
    LOCKED                  SMALLINT,
    VEROUILLE               SMALLINT,
    ID_CAMION               INTEGER,
    ID_CHAUFFEUR            INTEGER,
    UTILISATEUR             VARCHAR(32),
    CONSTRAINT PK_DEPENSES PRIMARY KEY (ID_DEP)
);

-- Receipts.
CREATE TABLE RECETTES (
    ID_REC      INTEGER NOT NULL,
    DATE_REC    DATE,
    NUM_REC     INTEGER,
    ID_CPTE     INTEGER,
    ID_TYPE_REC INTEGER,
    LIB_REC     VARCHAR(128),
    MONTANT     NUMERIC(18,2),
    LOCKED      SMALLINT,
    VEROUILLE   SMALLINT,
    UTILISATEUR VARCHAR(32),
    ETAT        VARCHAR(16),
    NUM_CHEQUE  VARCHAR(7),
    CONSTRAINT PK_RECETTES PRIMARY KEY (ID_REC)
);

-- Fund transfers between treasury accounts.
CREATE TABLE VIR_FONDS (
    ID_VIR           INTEGER NOT NULL,
    NUM_VIR_FOND     INTEGER,
    DATE_OPER        DATE,
    ID_COMPTE_CREDIT INTEGER,
    ID_COMPTE_DEBIT  INTEGER,
    LIBELLE          VARCHAR(64),
    MONTANT          NUMERIC(18,2),
    LOCKED           SMALLINT,
    VEROUILLE        SMALLINT,
    CONSTRAINT PK_VIR_FONDS PRIMARY KEY (ID_VIR)
);

-- Expense families.
CREATE TABLE FAMILLES_CHARGES (
    ID_FAM  INTEGER NOT NULL,
    FAMILLE VARCHAR(64),
    CPTE    VARCHAR(12),
    CONSTRAINT PK_FAMILLES_CHARGES PRIMARY KEY (ID_FAM)
);

-- Receipt families.
CREATE TABLE FAMILLES_RECETTES (
    ID_FAM_REC INTEGER NOT NULL,
    FAMILLE    VARCHAR(64),
    CPTE       VARCHAR(12),
    CONSTRAINT PK_FAMILLES_RECETTES PRIMARY KEY (ID_FAM_REC)
);

-- Expense labels.
CREATE TABLE LISTE_CHARGES (
    ID_LISTE_CHARGE INTEGER NOT NULL,
    LIBELLE         VARCHAR(128),
    CONSTRAINT PK_LISTE_CHARGES PRIMARY KEY (ID_LISTE_CHARGE)
);

-- Expense notes.
CREATE TABLE NOTES_DEPENSES (
    ID_NOTE_DEP        INTEGER NOT NULL,
    NUM_NOTE_DEP       VARCHAR(12),
    DATE_NOTE_DEP      DATE,
    MONTANT_NOTE_DEP   NUMERIC(18,2),
    OPERATION_NOTE_DEP VARCHAR(128),
    LIBELLE_NOTE_DEP   VARCHAR(64),
    CONSTRAINT PK_NOTES_DEPENSES PRIMARY KEY (ID_NOTE_DEP)
);

-- Expense note lines (ID_ENTET = NOTES_DEPENSES.ID_NOTE_DEP).
CREATE TABLE DET_NTE_DEP (
    ID_DET      INTEGER NOT NULL,
    ID_ENTET    INTEGER,
    DESIGNATION VARCHAR(64),
    QTE         NUMERIC(18,6),
    MONTANT     NUMERIC(18,2),
    CONSTRAINT PK_DET_NTE_DEP PRIMARY KEY (ID_DET)
);

-- Receipt notes.
CREATE TABLE NOTES_RECETTES (
    ID_NOTE_REC        INTEGER NOT NULL,
    NUM_NOTE_REC       VARCHAR(12),
    DATE_NOTE_REC      DATE,
    MONTANT_NOTE_REC   NUMERIC(18,2),
    LIBELLE_NOTE_REC   VARCHAR(64),
    OPERATION_NOTE_REC VARCHAR(128),
    CONSTRAINT PK_NOTES_RECETTES PRIMARY KEY (ID_NOTE_REC)
);

-- Invoices of earlier years still open, per third party.
CREATE TABLE FACT_ANT (
    ID_FACT   INTEGER NOT NULL,
    ID_TIERS  INTEGER,
    NUM_FACT  VARCHAR(12),
    DATE_FACT DATE,
    MONTANT   NUMERIC(18,2),
    REGLEE    SMALLINT,
    ID_REGL   INTEGER,
    CONSTRAINT PK_FACT_ANT PRIMARY KEY (ID_FACT)
);

-- Scanned pages attached to a record (category ID_CAT, record ID_PIECE).
CREATE TABLE ARCHIVES (
    ID_ARCHIVE INTEGER NOT NULL,
    ID_CAT     INTEGER,
    ID_PIECE   INTEGER,
    CONSTRAINT PK_ARCHIVES PRIMARY KEY (ID_ARCHIVE)
);

-- ====================================================================================================
-- Transport and weighbridge
-- ====================================================================================================

-- Transport routes with their unit price.
CREATE TABLE DESTINATION (
    ID_DESTINATION INTEGER NOT NULL,
    DEPRAT         VARCHAR(64),
    ARRIVE         VARCHAR(64),
    PU_TR          NUMERIC(18,4),
    CONSTRAINT PK_DESTINATION PRIMARY KEY (ID_DESTINATION)
);

-- Trucks with their tare.
CREATE TABLE CAMION (
    ID_CAMION      INTEGER NOT NULL,
    NOM            VARCHAR(128),
    MATRICULE      VARCHAR(128),
    ID_FOURNISSEUR INTEGER,
    TARE           NUMERIC(18,2),
    DATE_TARE      DATE,
    CONSTRAINT PK_CAMION PRIMARY KEY (ID_CAMION)
);

-- Drivers.
CREATE TABLE CHAUFFEURS (
    ID_CHAUFFEUR INTEGER NOT NULL,
    NOM          VARCHAR(128),
    SOLDE        NUMERIC(18,2),
    CONSTRAINT PK_CHAUFFEURS PRIMARY KEY (ID_CHAUFFEUR)
);

-- Weighbridge tickets.
-- ID_BUL, ID_CHAUFFEUR and ID_DESTINATION are INTEGER: as SMALLINT the ticket key would stop at 32767.
CREATE TABLE BULLETIN_PESEES (
    ID_BUL           INTEGER NOT NULL,
    ID_CAMION        INTEGER,
    ID_CLIENT        INTEGER,
    ID_ARTICLE       INTEGER,
    ID_CHAUFFEUR     INTEGER,
    ID_DESTINATION   INTEGER,
    TARE             NUMERIC(18,2),
    BRUTE            NUMERIC(18,2),
    NET              NUMERIC(18,2),
    DATE_TARE        TIMESTAMP,
    DATE_BRUTE       TIMESTAMP,
    LOCKED           SMALLINT,
    NUM_BUL          VARCHAR(12),
    ACHAT_VENTE      SMALLINT,
    IS_TARED         SMALLINT,
    IS_WEIGHTED      SMALLINT,
    IS_AUTO          SMALLINT,
    P_U              NUMERIC(18,2),
    ID_ENTETE        INTEGER,
    IS_TRANSERED     SMALLINT,
    IS_PU_FORFAIT    SMALLINT,
    IS_PU_TR_FORFAIT SMALLINT,
    PR_TR            NUMERIC(18,2),
    MONTANT_TR       NUMERIC(18,2),
    ID_TRANSPORTEUR  INTEGER,
    ID_LIGNE         INTEGER,
    CONSTRAINT PK_BULLETIN_PESEES PRIMARY KEY (ID_BUL)
);

-- Transport expenses of a sales document (ID_ENTETE = ENTETE_SORTIES.ID_ENT_SORT).
CREATE TABLE DEPENSES_TR (
    ID_DEP_TR  INTEGER NOT NULL,
    ID_ENTETE  INTEGER,
    LIBELLES   VARCHAR(128),
    MNT_DEP_TR NUMERIC(18,2),
    CONSTRAINT PK_DEPENSES_TR PRIMARY KEY (ID_DEP_TR)
);

-- Drivers' pay records.
CREATE TABLE RENUM_CHAUFFEURS (
    ID_RENUM     INTEGER NOT NULL,
    ID_CHAUFFEUR INTEGER,
    DATE_RENUM   DATE,
    LIBELLES     VARCHAR(128),
    MONTANT      NUMERIC(18,2),
    CONSTRAINT PK_RENUM_CHAUFFEURS PRIMARY KEY (ID_RENUM)
);

-- ====================================================================================================
-- Tax returns
-- ====================================================================================================

-- Monthly or quarterly tax return, older form.
CREATE TABLE G50 (
    ID_G50                INTEGER NOT NULL,
    M_T_G50               VARCHAR(1),
    PERIODE               SMALLINT,
    DATE_G50              DATE,
    TYPE_G50              SMALLINT,
    DIRECTION             VARCHAR(32),
    INSPECTION            VARCHAR(32),
    RECETTE               VARCHAR(32),
    TOTAL_TAP             NUMERIC(18,2),
    TOTAL_CA_TAP          NUMERIC(18,2),
    TOTAL_IMPO_TAP        NUMERIC(18,2),
    PERIODE_E1M10         VARCHAR(8),
    LIBELLE_E1M10         VARCHAR(64),
    MNT_E1M10             NUMERIC(18,2),
    ASSIETTE_E1L20        NUMERIC(18,2),
    MNT_E1L20             NUMERIC(18,2),
    ASSIETTE_E1L30        NUMERIC(18,2),
    MNT_E1L30             NUMERIC(18,2),
    ASSIETTE_E1L40        NUMERIC(18,2),
    MNT_E1L40             NUMERIC(18,2),
    ASSIETTE_E1L60        NUMERIC(18,2),
    MNT_E1L60             NUMERIC(18,2),
    ASSIETTE_E1L80        NUMERIC(18,2),
    MNT_E1L80             NUMERIC(18,2),
    ASSIETTE_E1M30        NUMERIC(18,2),
    MNT_E1M30             NUMERIC(18,2),
    ASSIETTE_E1M40        NUMERIC(18,2),
    MNT_E1M40             NUMERIC(18,2),
    TOTAL_ASSIETTE_IRG    NUMERIC(18,2),
    TOTAL_MNT_IRG         NUMERIC(18,2),
    IRG_RET_SOURCE        NUMERIC(18,2),
    IBS_RET_A_SOURCE      NUMERIC(18,2),
    ASSIETTE_E2E00        NUMERIC(18,2),
    MNT_E2E00             NUMERIC(18,2),
    LIBELLE_AUTRE_01      VARCHAR(64),
    LIBELLE_AUTRE_02      VARCHAR(64),
    LIBELLE_AUTRE_03      VARCHAR(64),
    ASSIETTE_AUTRE_01     NUMERIC(18,2),
    ASSIETTE_AUTRE_02     NUMERIC(18,2),
    ASSIETTE_AUTRE_03     NUMERIC(18,2),
    MNT_AUTRE_01          NUMERIC(18,2),
    MNT_AUTRE_02          NUMERIC(18,2),
    MNT_AUTRE_03          NUMERIC(18,2),
    TOTAL_ASSIETTE_AUTRES NUMERIC(18,2),
    TOTAL_AUTRES          NUMERIC(18,2),
    MNT_AUTRES            NUMERIC(18,2),
    TOTAL_CA_IMP_TVA      NUMERIC(18,2),
    TOTAL_EXO_TVA         NUMERIC(18,2),
    TOTAL_IMP_TVA         NUMERIC(18,2),
    TOTAL_TVA_DU          NUMERIC(18,2),
    PRECOMPTE_ANT         NUMERIC(18,2),
    TVA_ACHATS            NUMERIC(18,2),
    TVA_INVEST            NUMERIC(18,2),
    PRORATA_ACHATS        NUMERIC(18,2),
    AVOIR_VENTES          NUMERIC(18,2),
    AUTRES_DEDUCTION      NUMERIC(18,2),
    TOTAL_DEDUCTION       NUMERIC(18,2),
    PRORATA_VENTE         NUMERIC(18,2),
    REVERSMENT_DEDUCTION  NUMERIC(18,2),
    TOTAL_DROIS_DUS       NUMERIC(18,2),
    TVA_A_PAYER           NUMERIC(18,2),
    PRECOMPTE             NUMERIC(18,2),
    MNT_G50               NUMERIC(18,2),
    CONSTRAINT PK_G50 PRIMARY KEY (ID_G50)
);

-- ====================================================================================================
-- Settings and audit
-- ====================================================================================================

-- The twelve months (CODE 1 to 12, MOIS in capitals).
CREATE TABLE PERIODES (
    ID_PER INTEGER NOT NULL,
    CODE   SMALLINT,
    MOIS   VARCHAR(20),
    CONSTRAINT PK_PERIODES PRIMARY KEY (ID_PER)
);

-- The one settings row of the fiscal year.
CREATE TABLE PARAMETRES (
    ID_PARAM           INTEGER NOT NULL,
    EXERCICE           SMALLINT,
    EXER_DU            DATE,
    EXER_AU            DATE,
    CPTE_TVA_ACHAT     VARCHAR(12),
    CPTE_TVA_INVEST    VARCHAR(12),
    CPTE_TIMBRE_VENTE  VARCHAR(12),
    CPTE_TIMBRE_ACHAT  VARCHAR(12),
    CPTE_TVA_PAYER     VARCHAR(12),
    CPTE_TVA_PRECOMPTE VARCHAR(12),
    TAILLE_VIRGULE     SMALLINT,
    CPTE_REMISE        VARCHAR(12),
    CPTE_RMISE_ACHAT   VARCHAR(12),
    CPTE_REMISE_ACHAT  VARCHAR(12),
    CPTE_TVA_VENTE     VARCHAR(12),
    CPTE_VIREMENT      VARCHAR(12),
    CPTE_AUTRES        VARCHAR(12),
    ID_CODE_TVA        INTEGER,
    ID_CODE_TLS        INTEGER,
    ID_CODE_TAP        INTEGER,
    ID_CODE_COMMUNE    INTEGER,
    PRECOMPTE          NUMERIC(18,2),
    DIRECTION          VARCHAR(64),
    INSPECTION         VARCHAR(64),
    RECETTE            VARCHAR(64),
    ID_DEFALUT_DEPOT   INTEGER,
    ID_DEF_M_REGL      INTEGER,
    ID_DEPOT_ACHAT     INTEGER,
    ID_DEPOT_PF        INTEGER,
    ID_DEPOT_MT        INTEGER,
    AUTRES_CHARGES_LIB VARCHAR(32),
    NIN                VARCHAR(20),
    TAUX_TIMBRE        NUMERIC(18,2),
    VAL_MIN_TIMBRE     NUMERIC(18,2),
    VAL_MAX_TIMBRE     NUMERIC(18,2),
    ARRONDI_TIMBRE     SMALLINT,
    USE_PALETTE        SMALLINT,
    NEW_SQL            SMALLINT,
    TRANSPORT          SMALLINT,
    CLASSE             SMALLINT,
    ORDER_ASC          SMALLINT,
    GEST_QUALITE       SMALLINT,
    TAXE_ACHAT         SMALLINT,
    FOURN_DEP          SMALLINT,
    ACT_PRIX_V         SMALLINT,
    A_S_COUT           SMALLINT,
    PROF_A_S           SMALLINT,
    DEPUIS_FAMILLE     SMALLINT,
    PROD_STRICT        SMALLINT,
    CODE_DOSSIER       VARCHAR(12),
    NOM_DOSSIER        VARCHAR(128),
    ACT_NOM            SMALLINT,
    FB_REPLICA_ARCHIVE VARCHAR(255),
    CONSTRAINT PK_PARAMETRES PRIMARY KEY (ID_PARAM)
);

-- Audit trail, written by the triggers of the audit script.
-- The key is an identity column so that the audit triggers need no generator of their own.
CREATE TABLE AUDIT_LOG (
    AUDIT_ID       BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL,
    EVENT_TS       TIMESTAMP,
    TABLE_NAME     VARCHAR(63),
    OP             VARCHAR(1),
    ROW_PK         VARCHAR(255),
    APP_USERNAME   VARCHAR(64),
    APP_USER_ID    INTEGER,
    DB_USER        VARCHAR(63),
    CLIENT_ADDRESS VARCHAR(255),
    CHANGES        BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_AUDIT_LOG PRIMARY KEY (AUDIT_ID)
);

-- ====================================================================================================
-- Indexes for the document lists, the line lookups by header and the stock movement queries
-- ====================================================================================================

CREATE INDEX IDX_ENT_SORT_NAT_DATE ON ENTETE_SORTIES (NATURE_SORTIE, DATE_PIECE);
CREATE INDEX IDX_ENT_SORT_NAT_NUM ON ENTETE_SORTIES (NATURE_SORTIE, NUM_PIECE);
-- The lists show the latest documents first (or the oldest, by the company's sort order): these two
-- let the server walk the documents in list order and stop after the first screen instead of sorting
-- the whole year.
CREATE DESCENDING INDEX IDX_ENT_SORT_DATE_NUM_DESC ON ENTETE_SORTIES (DATE_PIECE, NUM_PIECE);
CREATE INDEX IDX_ENT_SORT_DATE_NUM ON ENTETE_SORTIES (DATE_PIECE, NUM_PIECE);
-- A list always shows one kind: with the kind leading, the server walks that kind's documents in
-- list order instead of sorting every document of the kind at each reopening (a year of 60,000
-- invoices: 620 ms down to a few ms).
CREATE DESCENDING INDEX IDX_ENT_SORT_NAT_DATE_NUM_DESC ON ENTETE_SORTIES (NATURE_SORTIE, DATE_PIECE, NUM_PIECE);
CREATE INDEX IDX_ENT_SORT_NAT_DATE_NUM ON ENTETE_SORTIES (NATURE_SORTIE, DATE_PIECE, NUM_PIECE);
CREATE INDEX IDX_ENT_SORT_CLIENT ON ENTETE_SORTIES (ID_CLIENT);
CREATE INDEX IDX_ENT_SORT_MAGAZIN ON ENTETE_SORTIES (ID_MAGAZIN);
CREATE INDEX IDX_ENT_SORT_FP ON ENTETE_SORTIES (ID_FP);
CREATE INDEX IDX_ENT_SORT_FACTURE ON ENTETE_SORTIES (ID_FACTURE);
CREATE INDEX IDX_ENT_SORT_DATETIME ON ENTETE_SORTIES (DATETIME_PIECE);
CREATE INDEX IDX_SORTIES_ENTETE ON SORTIES (ID_ENTETE);
-- A document's lines in their order: without it the server walks the whole primary key of the table to
-- give them in key order (a year of a million lines: 50 ms for each document opened).
CREATE INDEX IDX_SORTIES_ENTETE_LIGNE ON SORTIES (ID_ENTETE, ID_SORTIE);
-- Stock at a date per article and depot walks each movement table by article, depot and date.
CREATE INDEX IDX_SORTIES_ART_MAG_DATE ON SORTIES (ID_ARTICLE, ID_MAGAZIN, DATE_PIECE);
CREATE INDEX IDX_ENTREES_ART_MAG_DATE ON ENTREES (ID_ARTICLE, ID_MAGAZIN, DATE_ENTREE);
CREATE INDEX IDX_INVENTAIRE_ART_MAG ON INVENTAIRE (ID_ARTICLE, ID_MAGAZIN, DATE_INVENTAIRE);
CREATE INDEX IDX_LTRANSF_ART_MAG1_DATE ON LIGNES_TRANSFERT (ID_ARTICLE, ID_MAGAZIN_1, DATE_PIECE);
CREATE INDEX IDX_LTRANSF_ART_MAG2_DATE ON LIGNES_TRANSFERT (ID_ARTICLE, ID_MAGAZIN_2, DATE_PIECE);
CREATE INDEX IDX_SORTIES_ARTICLE ON SORTIES (ID_ARTICLE);
CREATE INDEX IDX_SORTIES_MAGAZIN ON SORTIES (ID_MAGAZIN);
CREATE INDEX IDX_SORTIES_DATE ON SORTIES (DATE_PIECE);
CREATE INDEX IDX_SORTIES_NAT_DATE ON SORTIES (NATURE_SORTIE, DATE_PIECE);
CREATE INDEX IDX_SORTIES_CLIENT ON SORTIES (ID_CLIENT);
CREATE INDEX IDX_SORTIES_FP ON SORTIES (ID_FP);
CREATE INDEX IDX_SORTIES_LFP ON SORTIES (ID_LFP);
CREATE INDEX IDX_SORTIES_REF_ENTREE ON SORTIES (REF_ENTREE);
CREATE INDEX IDX_LCONS_ENTET_LIGNE ON LIGNES_CONSIGNATION (ID_ENTET, ID_LIGNES);
CREATE INDEX IDX_LCONS_NUM ON LIGNES_CONSIGNATION (NUM_PIECE);
CREATE INDEX IDX_PROFORMA_DATE ON PROFORMA (DATE_FACT);
CREATE INDEX IDX_LPROF_ENTET ON LIGNES_PROFORMA (ID_ENTET);
CREATE INDEX IDX_BC_C_ENTET ON BC_C (ID_ENTET);
CREATE INDEX IDX_ENT_ENT_NAT_DATE ON ENTETE_ENTREES (NATURE_ENTREE, DATE_FACT);
CREATE INDEX IDX_ENT_ENT_NAT_NUM_DOS ON ENTETE_ENTREES (NATURE_ENTREE, NUM_DOS);
CREATE INDEX IDX_ENT_ENT_NAT_NUM_FACT ON ENTETE_ENTREES (NATURE_ENTREE, NUM_FACT);
CREATE INDEX IDX_ENT_ENT_NAT_D10 ON ENTETE_ENTREES (NATURE_ENTREE, DATE_D10);
CREATE INDEX IDX_ENT_ENT_FOURN ON ENTETE_ENTREES (ID_FOURN);
CREATE INDEX IDX_ENT_ENT_MAGAZIN ON ENTETE_ENTREES (ID_MAGAZIN);
CREATE INDEX IDX_ENTREES_ENTETE ON ENTREES (ID_ENTETE);
CREATE INDEX IDX_ENTREES_ENTETE_LIGNE ON ENTREES (ID_ENTETE, ID_ENTREE);
CREATE INDEX IDX_ENTREES_ARTICLE ON ENTREES (ID_ARTICLE);
CREATE INDEX IDX_ENTREES_MAGAZIN ON ENTREES (ID_MAGAZIN);
CREATE INDEX IDX_ENTREES_DATE ON ENTREES (DATE_ENTREE);
CREATE INDEX IDX_ENTREES_NAT_DATE ON ENTREES (NATURE_ENTREE, DATE_ENTREE);
CREATE INDEX IDX_ENTREES_FOUR ON ENTREES (ID_FOUR);
CREATE INDEX IDX_ENTREES_REF_ENTREE ON ENTREES (REF_ENTREE);
CREATE INDEX IDX_FACT_DD_DD ON FACT_DD_JOINTE (ID_DD);
CREATE INDEX IDX_FACT_DD_FOURN ON FACT_DD_JOINTE (ID_FOURN);
CREATE INDEX IDX_BC_F_ENTET ON BC_F (ID_ENTET);
CREATE INDEX IDX_INVENTAIRE_ARTICLE ON INVENTAIRE (ID_ARTICLE);
CREATE INDEX IDX_INVENTAIRE_MAGAZIN ON INVENTAIRE (ID_MAGAZIN);
CREATE INDEX IDX_ENT_TRANSF_DATE ON ENTETE_TRANSFERT (DATE_PIECE);
CREATE INDEX IDX_LTRANSF_ENTETE ON LIGNES_TRANSFERT (ID_ENTETE);
CREATE INDEX IDX_LTRANSF_ARTICLE ON LIGNES_TRANSFERT (ID_ARTICLE);
CREATE INDEX IDX_LTRANSF_DATE ON LIGNES_TRANSFERT (DATE_PIECE);
CREATE INDEX IDX_NUM_SERIES_ARTICLE ON NUM_SERIES (ID_ARTICLE);
CREATE INDEX IDX_NUM_SERIES_SERIE ON NUM_SERIES (NUM_SERIE);
CREATE INDEX IDX_NUM_SERIES_ENTREE ON NUM_SERIES (ID_ENTREE);
CREATE INDEX IDX_NUM_SERIES_SORTIE ON NUM_SERIES (ID_SORTIE);
CREATE INDEX IDX_NOMENC_PRODUIT ON NOMENCLATURES (ID_PRODUIT_FINI);
CREATE INDEX IDX_TX_EXTR_MAT_NORME ON TAUX_EXTRACTION (ID_MAT, ID_NORME);
CREATE INDEX IDX_CAT_PROD_FAM ON CAT_PROD (ID_FAM_PROD);
CREATE INDEX IDX_CLIENTS_CODE ON CLIENTS (CODE);
CREATE INDEX IDX_ARTICLES_REF ON ARTICLES (REF);
CREATE INDEX IDX_ARTICLES_DESIGNATION ON ARTICLES (DESIGNATION);
CREATE INDEX IDX_CATALOGUE_TIER ON CATALOGUE (ID_TIER);
CREATE INDEX IDX_FRAUDEURS_RC ON FRAUDEURS (RC);
CREATE INDEX IDX_REGL_TIERS_TYPE_DATE ON REGL_TIERS (TYPE_REGT, DATE_REGT);
CREATE INDEX IDX_REGL_TIERS_TIER ON REGL_TIERS (ID_TIER);
CREATE INDEX IDX_REGL_TIERS_PIECE ON REGL_TIERS (ID_ENTET_PIECE);
CREATE INDEX IDX_REGL_TIERS_CPTE ON REGL_TIERS (ID_CPTE);
CREATE INDEX IDX_DEPENSES_DATE ON DEPENSES (DATE_DEP);
CREATE INDEX IDX_DEPENSES_CPTE ON DEPENSES (ID_CPTE);
CREATE INDEX IDX_RECETTES_DATE ON RECETTES (DATE_REC);
CREATE INDEX IDX_RECETTES_CPTE ON RECETTES (ID_CPTE);
CREATE INDEX IDX_VIR_FONDS_DATE ON VIR_FONDS (DATE_OPER);
CREATE INDEX IDX_NOTES_DEP_DATE ON NOTES_DEPENSES (DATE_NOTE_DEP);
CREATE INDEX IDX_DET_NTE_DEP_ENTET ON DET_NTE_DEP (ID_ENTET);
CREATE INDEX IDX_NOTES_REC_DATE ON NOTES_RECETTES (DATE_NOTE_REC);
CREATE INDEX IDX_FACT_ANT_TIERS ON FACT_ANT (ID_TIERS);
CREATE INDEX IDX_ARCHIVES_CAT_PIECE ON ARCHIVES (ID_CAT, ID_PIECE);
CREATE INDEX IDX_BUL_PESEES_DATE ON BULLETIN_PESEES (DATE_BRUTE);
CREATE INDEX IDX_DEPENSES_TR_ENTETE ON DEPENSES_TR (ID_ENTETE);
CREATE INDEX IDX_RENUM_CHAUF ON RENUM_CHAUFFEURS (ID_CHAUFFEUR);
CREATE INDEX IDX_G50_PERIODE ON G50 (M_T_G50, PERIODE, TYPE_G50);
CREATE INDEX IDX_AUDIT_LOG_TS ON AUDIT_LOG (EVENT_TS);
CREATE INDEX IDX_AUDIT_LOG_TABLE ON AUDIT_LOG (TABLE_NAME);
CREATE INDEX IDX_CLIMODIF_CLIENT ON CLIENTS_MODIFICATIONS (ID_CLIENT);

-- ====================================================================================================
-- Generators
-- ====================================================================================================
-- LISTE_CHARGES_ID_LISTE_CHARGE_GEN is 33 characters, beyond the 31 that Firebird 3 accepts for a name;
-- expense labels take their keys from LST_CHGES_ID_LISTE_CHARGE_GEN. FOURNISSEURS_ID_FOURN_GEN has no
-- table of its own (suppliers live in CLIENTS) and is kept for the key procedure of the same name.
CREATE SEQUENCE AGENTS_ID_AGENT_GEN;
CREATE SEQUENCE ARCHIVES_ID_ARCHIVE_GEN;
CREATE SEQUENCE ARTICLES_ID_ART_GEN;
CREATE SEQUENCE BC_C_ID_BC_C_GEN;
CREATE SEQUENCE BC_F_ID_BC_F_GEN;
CREATE SEQUENCE BULLETIN_PESEES_ID_BUL_GEN;
CREATE SEQUENCE CAMION_ID_CAMION_GEN;
CREATE SEQUENCE CATALOGUE_ID_CAT_GEN;
CREATE SEQUENCE CAT_PROD_ID_CAT_PROD_GEN;
CREATE SEQUENCE CHAUFFEURS_ID_CHAUFFEUR_GEN;
CREATE SEQUENCE CLIENTS_ID_CLIENT_GEN;
CREATE SEQUENCE CODE_TAP_ID_TAP_GEN;
CREATE SEQUENCE CODE_TVA_ID_TVA_GEN;
CREATE SEQUENCE COMPTES_TRESORIE_ID_CPTE_GEN;
CREATE SEQUENCE CONSIGNATIONS_ID_CONSIGNE_GEN;
CREATE SEQUENCE DEPENSES_ID_DEP_GEN;
CREATE SEQUENCE DEPENSES_TR_ID_DEP_TR_GEN;
CREATE SEQUENCE DESTINATION_ID_DESTINATION_GEN;
CREATE SEQUENCE DET_NTE_DEP_ID_DET_GEN;
CREATE SEQUENCE DEVISES_ID_DEVISE_GEN;
CREATE SEQUENCE EMPLACEMENTS_ID_EMPL_GEN;
CREATE SEQUENCE ENTETE_ENTREES_ID_ENT_ENT_GEN;
CREATE SEQUENCE ENTETE_SORTIES_ID_ENT_SORT_GEN;
CREATE SEQUENCE ENTETE_TRANSFERT_ID_ENTETE_GEN;
CREATE SEQUENCE ENTET_BC_F_ID_ENT_BD_F_GEN;
CREATE SEQUENCE ENTREES_ID_ENTREE_GEN;
CREATE SEQUENCE FACT_ANT_ID_FACT_GEN;
CREATE SEQUENCE FACT_DD_JOINTE_ID_FACT_GEN;
CREATE SEQUENCE FAMILLES_CHARGES_ID_FAM_GEN;
CREATE SEQUENCE FAMILLES_ID_FAMILLE_GEN;
CREATE SEQUENCE FAM_FOURNS_ID_FAM_FOURNS_GEN;
CREATE SEQUENCE FAM_RECETTES_ID_FAM_REC_GEN;
CREATE SEQUENCE FOURNISSEURS_ID_FOURN_GEN;
CREATE SEQUENCE FRAUDEURS_ID_FRAUD_GEN;
CREATE SEQUENCE G50_ID_G50_GEN;
CREATE SEQUENCE INVENTAIRE_ID_INVENTAIRE_GEN;
CREATE SEQUENCE LIGNES_CONSIGNATION_ID_LC_GEN;
CREATE SEQUENCE LIGNES_PROFORMA_ID_L_PROF_GEN;
CREATE SEQUENCE LIGNES_TRANSFERT_ID_LIGNE_GEN;
CREATE SEQUENCE LST_CHGES_ID_LISTE_CHARGE_GEN;
CREATE SEQUENCE MAGAZINS_ID_MAG_GEN;
CREATE SEQUENCE MARQUES_ID_MARQUE_GEN;
CREATE SEQUENCE NOMENCLATURES_ID_NOM_GEN;
CREATE SEQUENCE NORMES_ID_NORME_GEN;
CREATE SEQUENCE NOTES_DEPENSES_ID_NOTE_DEP_GEN;
CREATE SEQUENCE NOTES_RECETTES_ID_NOTE_REC_GEN;
CREATE SEQUENCE NUM_SERIES_ID_NUM_GEN;
CREATE SEQUENCE PARAMETRES_ID_PARAM_GEN;
CREATE SEQUENCE PROFORMA_ID_PROF_GEN;
CREATE SEQUENCE QUALITES_ID_QUALITE_GEN;
CREATE SEQUENCE RECETTES_ID_REC_GEN;
CREATE SEQUENCE REGLEMENTS_ID_REGLEMENT_GEN;
CREATE SEQUENCE REGL_TIERS_ID_REGL_GEN;
CREATE SEQUENCE RENUM_CHAUFFEURS_ID_RENUM_GEN;
CREATE SEQUENCE SORTIES_ID_SORTIE_GEN;
CREATE SEQUENCE TAUX_EXTRACTION_ID_TAUX_GEN;
CREATE SEQUENCE TAUX_TVA_ID_TAUX_TVA_GEN;
CREATE SEQUENCE TYPE_AUTRES_ENTREES_ID_TYPE_GEN;
CREATE SEQUENCE TYPE_AUTRES_SORTIES_ID_TYPE_GEN;
CREATE SEQUENCE UNITES_ID_UNITE_GEN;
CREATE SEQUENCE VIR_FONDS_ID_VIR_GEN;
CREATE SEQUENCE GEN_CLIENTS_MODIFICATIONS_ID;

-- ====================================================================================================
-- Exceptions raised by the stock checks
-- ====================================================================================================
CREATE EXCEPTION RUPTURE_STOCK 'Rupture de stock : le stock de l''article deviendrait négatif.';
CREATE EXCEPTION STOCK_INSUFISANT 'Stock insuffisant pour cette quantité.';
-- Raised, with the procedure's own name, by a procedure whose body is not written yet, so that a
-- report over it fails plainly instead of showing an empty result.
CREATE EXCEPTION PROCEDURE_NON_DISPONIBLE 'Procédure non disponible.';
-- Raised by the triggers of the movement tables (alter_all_proc.sql) on a stock movement without its depot.
CREATE EXCEPTION DEPOT_OBLIGATOIRE 'Mouvement de stock sans dépôt : choisissez le dépôt.';
