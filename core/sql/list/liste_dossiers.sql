-- Table definitions of the company-file list database (vorta.fdb): company files, fiscal years, users,
-- rights and the register-portal settings. Dialect 3, charset UTF8; no data rows.
--
-- The stamp-duty scale table BAREME_TIMBRE is deliberately absent: its presence makes the program
-- compute stamp duty through a scale procedure of this database, which only an installation that
-- provides the scale defines.

-- One row per company file.
CREATE TABLE LISTE_DOS (
    ID_DOS           INTEGER NOT NULL,
    CODE_DOS         VARCHAR(10),
    DENOMINATION     VARCHAR(64),
    ACTIVITE         VARCHAR(255),
    ADRESSE          VARCHAR(255),
    CODE_COMMUNE     VARCHAR(4),
    CODE_POSTAL      VARCHAR(5),
    COMMUNE          VARCHAR(64),
    WILAYA           VARCHAR(64),
    R_C              VARCHAR(27),
    DATE_RC          DATE,
    A_I              VARCHAR(22),
    I_F              VARCHAR(22),
    NIS              VARCHAR(22),
    DEFAULT_EXER     SMALLINT,
    EXER_DU          DATE,
    EXER_AU          DATE,
    TEL              VARCHAR(32),
    FAX              VARCHAR(32),
    PORTABLE         VARCHAR(64),
    MAIL             VARCHAR(64),
    NOM_DECLARANT    VARCHAR(32),
    CAPITAL          NUMERIC(18,2),
    RIB              VARCHAR(64),
    LOGO             BLOB SUB_TYPE BINARY,
    PAMP             SMALLINT,
    TAUX_IFU         NUMERIC(18,2),
    DATE_FACT        SMALLINT,
    TYPE_PRODUCTION  SMALLINT,
    NUM_FACT_MAGAZIN SMALLINT,
    DENOMINATION_AR  VARCHAR(128),
    ACTIVITE_AR      VARCHAR(128),
    ADRESSE_AR       VARCHAR(128),
    BAREME_TIMBRE    SMALLINT DEFAULT 2 NOT NULL,
    CODE_DOS_PAIE    VARCHAR(12),
    FJ               VARCHAR(64),
    CONSTRAINT PK_LISTE_DOS PRIMARY KEY (ID_DOS)
);

-- Fiscal years of a company file; the database of a year is cli<CODE_DOS>_<FDB_NAME>.fdb.
CREATE TABLE EXERCICES (
    ID_EXERCICE INTEGER NOT NULL,
    ID_DOSSIER  INTEGER,
    EXERCICE    SMALLINT,
    FDB_NAME    VARCHAR(20),
    CONSTRAINT PK_EXERCICES PRIMARY KEY (ID_EXERCICE)
);

-- Users of the program. PASSWORD_HASH holds the PBKDF2 text; PASSWORDS is only read to upgrade an old account.
-- No user row is created here: the first account is set up by the program.
CREATE TABLE USERS (
    ID_USERS      INTEGER NOT NULL,
    USERS         VARCHAR(64),
    PASSWORDS     VARCHAR(64),
    PASSWORD_HASH VARCHAR(255),
    ADM           SMALLINT,
    BLOQUER       SMALLINT,
    SUPER_ADM     SMALLINT,
    VEROUILLER    SMALLINT DEFAULT 0,
    CONSTRAINT PK_USERS PRIMARY KEY (ID_USERS)
);

-- Rights of a user per screen number (ID_TABLE).
CREATE TABLE ROLES (
    ID_ROLE   INTEGER NOT NULL,
    ID_USER   INTEGER,
    ID_TABLE  SMALLINT,
    NOM_TABLE VARCHAR(50),
    OUVRIR    SMALLINT,
    AJOUTER   SMALLINT,
    MODIFIER  SMALLINT,
    SUPPRIMER SMALLINT,
    IMPRIMER  SMALLINT,
    CONSTRAINT PK_ROLES PRIMARY KEY (ID_ROLE)
);

-- Company files a user may open.
CREATE TABLE USERS_DOSSIERS (
    ID_USER_DOS INTEGER NOT NULL,
    ID_USER     INTEGER,
    ID_DOS      INTEGER,
    CONSTRAINT PK_USERS_DOSSIERS PRIMARY KEY (ID_USER_DOS)
);

-- Register-portal settings, one row with ID = 1 (the program also creates this table when missing).
CREATE TABLE CNRC_PARAMETRES (
    ID              INTEGER NOT NULL,
    LOGIN_URL       VARCHAR(255),
    USER_NAME       VARCHAR(128),
    USER_PASSWORD   VARCHAR(255),
    RC_BLOC1_WILAYA SMALLINT DEFAULT 1,
    NIF_URL         VARCHAR(255),
    CONSTRAINT PK_CNRC_PARAMETRES PRIMARY KEY (ID)
);

CREATE INDEX IDX_LISTE_DOS_CODE ON LISTE_DOS (CODE_DOS);
CREATE INDEX IDX_EXERCICES_DOSSIER ON EXERCICES (ID_DOSSIER);
CREATE INDEX IDX_USERS_USERS ON USERS (USERS);
CREATE INDEX IDX_ROLES_USER ON ROLES (ID_USER, ID_TABLE);
CREATE INDEX IDX_USERS_DOS_USER ON USERS_DOSSIERS (ID_USER);
CREATE INDEX IDX_USERS_DOS_DOS ON USERS_DOSSIERS (ID_DOS);

-- The year list keeps its historical generator name (EXER_ rather than EXERCICES_ID_EXERCICE_).
CREATE SEQUENCE LISTE_DOS_ID_DOS_GEN;
CREATE SEQUENCE USERS_ID_USERS_GEN;
CREATE SEQUENCE ROLES_ID_ROLE_GEN;
CREATE SEQUENCE USERS_DOSSIERS_ID_USER_DOS_GEN;
CREATE SEQUENCE EXER_ID_EXER_GEN;
