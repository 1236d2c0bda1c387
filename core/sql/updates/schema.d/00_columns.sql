-- Procedure upgrade of a company database ("alter_all_proc.sql", assembled from the files of this folder
-- in name order): the guarded schema changes first, then every procedure as a stub with its final
-- parameters and results, then the bodies. Every change below looks its object up in the system tables
-- and is issued as a dynamic statement only when the object is missing, so the script runs any number
-- of times, on any fiscal year, old or new.

SET TERM ^ ;

-- Managing tax service of a third party (read by the état 104).
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'CLIENTS' AND RDB$FIELD_NAME = 'SERVICE_GESTION')) THEN
        EXECUTE STATEMENT 'ALTER TABLE CLIENTS ADD SERVICE_GESTION VARCHAR(64)';
END^

-- The document of the closed year an old invoice stands for, when the year-end closing carried it
-- (ORIGINE 1 an old invoice, 2 a sales invoice or delivery note, 3 a local purchase; ID_ORIGINE its
-- key there): a rerun of the closing finds the row again, and a note and an invoice sharing a number
-- stay two rows.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'FACT_ANT' AND RDB$FIELD_NAME = 'ORIGINE')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FACT_ANT ADD ORIGINE SMALLINT';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'FACT_ANT' AND RDB$FIELD_NAME = 'ID_ORIGINE')) THEN
        EXECUTE STATEMENT 'ALTER TABLE FACT_ANT ADD ID_ORIGINE INTEGER';
END^

-- One row per numbering series in use. The program's numbering callers update the row of their series
-- before reading the highest number and keep that row lock until the document is committed, so two
-- workstations numbering in the same series at the same moment cannot both read the same highest number:
-- the second one waits for the first commit and then reads the number the first one stored.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERROU_SERIES')) THEN
        EXECUTE STATEMENT 'CREATE TABLE VERROU_SERIES (
            SERIE         VARCHAR(31) NOT NULL,
            CLE1          INTEGER NOT NULL,
            CLE2          INTEGER NOT NULL,
            DERNIER_APPEL TIMESTAMP,
            CONSTRAINT PK_VERROU_SERIES PRIMARY KEY (SERIE, CLE1, CLE2))';
END^

-- What every stock movement adds to its article, depot and entry reference, one row per change: the
-- triggers of the movement tables insert them (31_stock_cumuls.sql), so the stock of a pair is the sum
-- of a few rows instead of a walk over its year of movements. Writers only ever insert, so
-- workstations typing lines of the same article never wait on one another; a save holding the stock
-- of a pair folds that pair's rows into one.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'STOCK_CUMULS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE STOCK_CUMULS (
            ID_ARTICLE INTEGER NOT NULL,
            ID_MAGAZIN INTEGER NOT NULL,
            REF_ENTREE VARCHAR(12),
            QTE        NUMERIC(18,6) NOT NULL)';
END^

-- The stock lines of an article and depot whose document header is missing (lines of an exit or of an
-- entry other than a purchase credit note count in stock only with their header), as rows whose sum per
-- pair is their number: the triggers of 31_stock_cumuls.sql insert +1 or -1 as a line or a header is
-- written, so the average-cost walk of a pair without any reads its lines without looking up each one's
-- header. Writers only ever insert, as for STOCK_CUMULS. A file made before the table gets its rows
-- from its lines at the end of 31_stock_cumuls.sql.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LIGNES_SANS_ENTETE')) THEN
        EXECUTE STATEMENT 'CREATE TABLE LIGNES_SANS_ENTETE (
            ID_ARTICLE INTEGER NOT NULL,
            ID_MAGAZIN INTEGER NOT NULL,
            N          INTEGER NOT NULL)';
END^

-- The register's modifications of a third party and the date of the last one taken into account,
-- which older files lacked until the register lookup first needed them.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CLIENTS_MODIFICATIONS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE CLIENTS_MODIFICATIONS (
            ID                INTEGER NOT NULL,
            ID_CLIENT         INTEGER NOT NULL,
            IDX_ORDRE         INTEGER,
            DATE_MODIFICATION DATE,
            MOTIF             VARCHAR(250),
            IMPORTED_AT       TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
            CONSTRAINT PK_CLIENTS_MODIFICATIONS PRIMARY KEY (ID))';
    IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_CLIENTS_MODIFICATIONS_ID')) THEN
        EXECUTE STATEMENT 'CREATE SEQUENCE GEN_CLIENTS_MODIFICATIONS_ID';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'CLIENTS' AND RDB$FIELD_NAME = 'DATE_DERNIERE_MODIF_CNRC')) THEN
        EXECUTE STATEMENT 'ALTER TABLE CLIENTS ADD DATE_DERNIERE_MODIF_CNRC DATE';
END^

SET TERM ; ^
-- The new table must be committed before the index block below reads the catalogue again.
COMMIT;
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CLIMODIF_CLIENT')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_CLIMODIF_CLIENT ON CLIENTS_MODIFICATIONS (ID_CLIENT)';
END^

-- A sales document number is unique within its kind and depot (the sales entry screen refuses a typed
-- number already used there). Firebird 3 has no partial index, so the key is an expression that is null
-- for documents that are not numbered yet ("00000", empty) and for kinds whose numbers are not a series
-- of their own (kind 4 takes the number of its production sheet); a unique index lets any number of null
-- keys through. Leading zeros are dropped from the key because the series reads "7" and "00007" as the
-- same number. An older database that already holds duplicates keeps working without the index; the
-- procedure VERIF_NUMEROS_SERIES lists the rows to correct, and the next upgrade creates the index.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_ENT_SORT_NUMERO')
        AND NOT EXISTS (
            SELECT 1 FROM ENTETE_SORTIES
             WHERE NATURE_SORTIE IN (1, 2, 3, 5, 6, 7, 10)
               AND TRIM(LEADING '0' FROM TRIM(NUM_PIECE)) <> ''
             GROUP BY NATURE_SORTIE, COALESCE(ID_MAGAZIN, 0), TRIM(LEADING '0' FROM TRIM(NUM_PIECE))
            HAVING COUNT(*) > 1)) THEN
        EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_ENT_SORT_NUMERO ON ENTETE_SORTIES COMPUTED BY (
            CASE WHEN NATURE_SORTIE IN (1, 2, 3, 5, 6, 7, 10)
                      AND TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE)) <> ''''
                 THEN NATURE_SORTIE || ''/'' || COALESCE(ID_MAGAZIN, 0) || ''/''
                      || TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE))
            END)';
END^

-- A proforma number is unique in the company database: the number is drawn under the series lock
-- when a proforma is added, and the index refuses a number typed or stored twice. An older database
-- that already holds duplicates keeps working without the index until they are corrected.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_PROFORMA_NUM')
        AND NOT EXISTS (
            SELECT 1 FROM PROFORMA WHERE NUM_FACT IS NOT NULL GROUP BY NUM_FACT HAVING COUNT(*) > 1)) THEN
        EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_PROFORMA_NUM ON PROFORMA (NUM_FACT)';
END^

-- The highest number of a series without reading the series. A text number that the series counts
-- (digits only, at most nine of them once the leading zeros are dropped) has a key that orders like the
-- number within its series, null for every other number; the numbering procedures walk these indexes
-- down from the top of their series' key range and stop at the first key, and must spell the key
-- exactly as it stands here for the server to match it with its index. Per kind the key is
-- kind x 10^9 + number; per kind and depot, "kind/depot/" followed by the number on nine digits.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_SORT_SERIE')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_SORT_SERIE ON ENTETE_SORTIES COMPUTED BY (
            CASE WHEN TRIM(NUM_PIECE) SIMILAR TO ''[0-9]+'' AND CHAR_LENGTH(TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE))) <= 9
                 THEN CAST(NATURE_SORTIE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE)), ''''), ''0'') AS INTEGER)
            END)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_SORT_SERIE_MAG')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_SORT_SERIE_MAG ON ENTETE_SORTIES COMPUTED BY (
            CASE WHEN TRIM(NUM_PIECE) SIMILAR TO ''[0-9]+'' AND CHAR_LENGTH(TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE))) <= 9
                      AND ID_MAGAZIN IS NOT NULL
                 THEN NATURE_SORTIE || ''/'' || ID_MAGAZIN || ''/''
                      || LPAD(TRIM(LEADING ''0'' FROM TRIM(NUM_PIECE)), 9, ''0'')
            END)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_ENT_SERIE_FACT')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_ENT_SERIE_FACT ON ENTETE_ENTREES COMPUTED BY (
            CASE WHEN TRIM(NUM_FACT) SIMILAR TO ''[0-9]+'' AND CHAR_LENGTH(TRIM(LEADING ''0'' FROM TRIM(NUM_FACT))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING ''0'' FROM TRIM(NUM_FACT)), ''''), ''0'') AS INTEGER)
            END)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_ENT_SERIE_DOS')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_ENT_SERIE_DOS ON ENTETE_ENTREES COMPUTED BY (
            CASE WHEN TRIM(NUM_DOS) SIMILAR TO ''[0-9]+'' AND CHAR_LENGTH(TRIM(LEADING ''0'' FROM TRIM(NUM_DOS))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING ''0'' FROM TRIM(NUM_DOS)), ''''), ''0'') AS INTEGER)
            END)';
END^

-- The integer series read their highest number down a descending index.
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_TRANSF_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_TRANSF_NUM_DESC ON ENTETE_TRANSFERT (NUM_PIECE)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PROFORMA_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_PROFORMA_NUM_DESC ON PROFORMA (NUM_FACT)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_REGL_TIERS_TYPE_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_REGL_TIERS_TYPE_NUM_DESC ON REGL_TIERS (TYPE_REGT, NUM_PIECE)';
END^

-- The document lists' order within one kind (databases created before these indexes).
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_SORT_NAT_DATE_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_ENT_SORT_NAT_DATE_NUM_DESC
                           ON ENTETE_SORTIES (NATURE_SORTIE, DATE_PIECE, NUM_PIECE)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENT_SORT_NAT_DATE_NUM')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_ENT_SORT_NAT_DATE_NUM ON ENTETE_SORTIES (NATURE_SORTIE, DATE_PIECE, NUM_PIECE)';
END^

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_STOCK_CUMULS')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_STOCK_CUMULS ON STOCK_CUMULS (ID_ARTICLE, ID_MAGAZIN)';
END^

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_LIGNES_SANS_ENTETE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_LIGNES_SANS_ENTETE ON LIGNES_SANS_ENTETE (ID_ARTICLE, ID_MAGAZIN)';
END^

-- A document's lines in their order (databases created before these indexes).
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_SORTIES_ENTETE_LIGNE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_SORTIES_ENTETE_LIGNE ON SORTIES (ID_ENTETE, ID_SORTIE)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENTREES_ENTETE_LIGNE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_ENTREES_ENTETE_LIGNE ON ENTREES (ID_ENTETE, ID_ENTREE)';
END^

SET TERM ; ^
COMMIT;
