-- Bodies of the numbering procedures: the next number of each kind of document, and the check of the
-- numbers they leave out.
--
-- Text document numbers ("00042", a text of 12) are read as integers. A number that is not a plain run
-- of digits ("A12", "", "12/B") or that has more than nine significant digits cannot be read as an
-- integer; it is left out of the series instead of making the whole series fail, so a single mistyped
-- number no longer stops numbering in its kind. VERIF_NUMEROS_SERIES lists those numbers so they can be
-- corrected. Null numbers are left out as well.

-- The text series find their highest number down the expression indexes of the upgrade's first part
-- (IDX_ENT_SORT_SERIE, IDX_ENT_SORT_SERIE_MAG, IDX_ENT_ENT_SERIE_FACT, IDX_ENT_ENT_SERIE_DOS): the key
-- below is written exactly as the index's, so the server walks the index down from the top of the
-- series and reads one entry instead of every header of the kind.
SET TERM ^ ;
ALTER PROCEDURE NUM_ENTET_SORTIE (
    NATURE INTEGER)
RETURNS (
    NUM INTEGER)
AS
DECLARE VARIABLE BASE BIGINT;
DECLARE VARIABLE CLE BIGINT;
BEGIN
    BASE = CAST(NATURE AS BIGINT) * 1000000000;
    SELECT FIRST 1 CASE WHEN TRIM(NUM_PIECE) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9
                 THEN CAST(NATURE_SORTIE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_PIECE)), ''), '0') AS INTEGER)
            END
      FROM ENTETE_SORTIES
     WHERE CASE WHEN TRIM(NUM_PIECE) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9
                 THEN CAST(NATURE_SORTIE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_PIECE)), ''), '0') AS INTEGER)
            END BETWEEN :BASE AND :BASE + 999999999
     ORDER BY 1 DESC
      INTO :CLE;
    NUM = COALESCE(CLE - BASE, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_ENTET_SORTIE_MAG (
    NATURE INTEGER,
    ID_MAGASIN INTEGER)
RETURNS (
    NUM INTEGER)
AS
DECLARE VARIABLE SERIE VARCHAR(40);
DECLARE VARIABLE CLE VARCHAR(60);
BEGIN
    SERIE = NATURE || '/' || ID_MAGASIN || '/';
    SELECT FIRST 1 CASE WHEN TRIM(NUM_PIECE) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9
                      AND ID_MAGAZIN IS NOT NULL
                 THEN NATURE_SORTIE || '/' || ID_MAGAZIN || '/'
                      || LPAD(TRIM(LEADING '0' FROM TRIM(NUM_PIECE)), 9, '0')
            END
      FROM ENTETE_SORTIES
     WHERE CASE WHEN TRIM(NUM_PIECE) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9
                      AND ID_MAGAZIN IS NOT NULL
                 THEN NATURE_SORTIE || '/' || ID_MAGAZIN || '/'
                      || LPAD(TRIM(LEADING '0' FROM TRIM(NUM_PIECE)), 9, '0')
            END BETWEEN :SERIE || '000000000' AND :SERIE || '999999999'
     ORDER BY 1 DESC
      INTO :CLE;
    NUM = COALESCE(CAST(SUBSTRING(CLE FROM CHAR_LENGTH(SERIE) + 1) AS INTEGER), 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

-- The same series as NUM_ENTET_SORTIE_MAG under its second name.
SET TERM ^ ;
ALTER PROCEDURE NUM_ENTET_SORTIE_MAGAZIN (
    NATURE INTEGER,
    ID_MAGAZIN INTEGER)
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT NUM FROM NUM_ENTET_SORTIE_MAG(:NATURE, :ID_MAGAZIN) INTO :NUM;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_ENTET_ENTREE (
    NATURE INTEGER)
RETURNS (
    NUM INTEGER)
AS
DECLARE VARIABLE BASE BIGINT;
DECLARE VARIABLE CLE BIGINT;
BEGIN
    BASE = CAST(NATURE AS BIGINT) * 1000000000;
    SELECT FIRST 1 CASE WHEN TRIM(NUM_FACT) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_FACT))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_FACT)), ''), '0') AS INTEGER)
            END
      FROM ENTETE_ENTREES
     WHERE CASE WHEN TRIM(NUM_FACT) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_FACT))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_FACT)), ''), '0') AS INTEGER)
            END BETWEEN :BASE AND :BASE + 999999999
     ORDER BY 1 DESC
      INTO :CLE;
    NUM = COALESCE(CLE - BASE, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_DOS_IMPORTATION (
    NATURE INTEGER)
RETURNS (
    NUM INTEGER)
AS
DECLARE VARIABLE BASE BIGINT;
DECLARE VARIABLE CLE BIGINT;
BEGIN
    BASE = CAST(NATURE AS BIGINT) * 1000000000;
    SELECT FIRST 1 CASE WHEN TRIM(NUM_DOS) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_DOS))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_DOS)), ''), '0') AS INTEGER)
            END
      FROM ENTETE_ENTREES
     WHERE CASE WHEN TRIM(NUM_DOS) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_DOS))) <= 9
                 THEN CAST(NATURE_ENTREE AS BIGINT) * 1000000000 + CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_DOS)), ''), '0') AS INTEGER)
            END BETWEEN :BASE AND :BASE + 999999999
     ORDER BY 1 DESC
      INTO :CLE;
    NUM = COALESCE(CLE - BASE, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

-- Integer series: the highest stored number + 1, 1 for an empty series.
SET TERM ^ ;
ALTER PROCEDURE NUM_RGLT (
    NATURE SMALLINT)
RETURNS (
    NUM INTEGER)
AS
BEGIN
    -- Down the (kind, number) descending index, where the nulls come last.
    SELECT FIRST 1 NUM_PIECE FROM REGL_TIERS WHERE TYPE_REGT = :NATURE
     ORDER BY TYPE_REGT DESC, NUM_PIECE DESC INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_PROFORMA
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_FACT) FROM PROFORMA INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_BC_F
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_BC) FROM ENTET_BC_F INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_TRANSFERT
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_PIECE) FROM ENTETE_TRANSFERT INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_VIR_FONDS
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_VIR_FOND) FROM VIR_FONDS INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_DEP
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_DEP) FROM DEPENSES INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
ALTER PROCEDURE NUM_REC
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(NUM_REC) FROM RECETTES INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

-- The note series are text: a number that is not a plain run of digits (or has more than nine
-- significant digits) is left out of the series. Like every series, they are drawn under the series'
-- row of VERROU_SERIES (NOTES_DEPENSES.NUM_NOTE_DEP, NOTES_RECETTES.NUM_NOTE_REC), taken by the caller
-- for the rest of its transaction, so that two workstations never draw one number.
-- Next expense-note number (NOTES_DEPENSES.NUM_NOTE_DEP, "0000" until the note is validated).
SET TERM ^ ;
ALTER PROCEDURE NUM_NOTE_DEP
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(CASE WHEN TRIM(NUM_NOTE_DEP) SIMILAR TO '[0-9]+'
                         AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_NOTE_DEP))) <= 9
                    THEN CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_NOTE_DEP)), ''), '0') AS INTEGER)
               END)
      FROM NOTES_DEPENSES
      INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

-- Next receipt-note number (NOTES_RECETTES.NUM_NOTE_REC).
SET TERM ^ ;
ALTER PROCEDURE NUM_NOTE_REC
RETURNS (
    NUM INTEGER)
AS
BEGIN
    SELECT MAX(CASE WHEN TRIM(NUM_NOTE_REC) SIMILAR TO '[0-9]+'
                         AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_NOTE_REC))) <= 9
                    THEN CAST(COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(NUM_NOTE_REC)), ''), '0') AS INTEGER)
               END)
      FROM NOTES_RECETTES
      INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^

-- ---------------------------------------------------------------------------------------------------
-- Numbers that the numbering procedures leave out, and sales document numbers used twice in one kind
-- and depot (these keep the unique index of 00_columns from being created). One row per document.
-- ---------------------------------------------------------------------------------------------------
SET TERM ^ ;
CREATE OR ALTER PROCEDURE VERIF_NUMEROS_SERIES
RETURNS (
    SERIE VARCHAR(31),
    ID INTEGER,
    NATURE SMALLINT,
    ID_MAGAZIN INTEGER,
    NUM VARCHAR(12),
    MOTIF VARCHAR(64))
AS
BEGIN
    SERIE = 'ENTETE_SORTIES.NUM_PIECE';
    MOTIF = 'numéro non numérique';
    FOR SELECT ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE
          FROM ENTETE_SORTIES
         WHERE NUM_PIECE IS NOT NULL
           AND NOT (TRIM(NUM_PIECE) SIMILAR TO '[0-9]+'
                    AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9)
         ORDER BY NATURE_SORTIE, ID_MAGAZIN, ID_ENT_SORT
          INTO :ID, :NATURE, :ID_MAGAZIN, :NUM
    DO
        SUSPEND;

    MOTIF = 'numéro en double dans la nature et le dépôt';
    FOR SELECT S.ID_ENT_SORT, S.NATURE_SORTIE, S.ID_MAGAZIN, S.NUM_PIECE
          FROM ENTETE_SORTIES S
         WHERE S.NATURE_SORTIE IN (1, 2, 3, 5, 6, 7, 10)
           AND TRIM(LEADING '0' FROM TRIM(S.NUM_PIECE)) <> ''
           AND EXISTS (SELECT 1 FROM ENTETE_SORTIES O
                        WHERE O.ID_ENT_SORT <> S.ID_ENT_SORT
                          AND O.NATURE_SORTIE = S.NATURE_SORTIE
                          AND COALESCE(O.ID_MAGAZIN, 0) = COALESCE(S.ID_MAGAZIN, 0)
                          AND TRIM(LEADING '0' FROM TRIM(O.NUM_PIECE)) = TRIM(LEADING '0' FROM TRIM(S.NUM_PIECE)))
         ORDER BY S.NATURE_SORTIE, S.ID_MAGAZIN, S.NUM_PIECE, S.ID_ENT_SORT
          INTO :ID, :NATURE, :ID_MAGAZIN, :NUM
    DO
        SUSPEND;

    -- Entry numbers drawn by NUM_ENTET_ENTREE (kinds whose NUM_FACT is not the supplier's own invoice
    -- number) and import-file numbers drawn by NUM_DOS_IMPORTATION.
    SERIE = 'ENTETE_ENTREES.NUM_FACT';
    MOTIF = 'numéro non numérique';
    ID_MAGAZIN = NULL;
    FOR SELECT ID_ENT_ENT, NATURE_ENTREE, ID_MAGAZIN, NUM_FACT
          FROM ENTETE_ENTREES
         WHERE NUM_FACT IS NOT NULL AND NATURE_ENTREE IN (3, 4, 10)
           AND NOT (TRIM(NUM_FACT) SIMILAR TO '[0-9]+'
                    AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_FACT))) <= 9)
         ORDER BY NATURE_ENTREE, ID_ENT_ENT
          INTO :ID, :NATURE, :ID_MAGAZIN, :NUM
    DO
        SUSPEND;

    SERIE = 'ENTETE_ENTREES.NUM_DOS';
    FOR SELECT ID_ENT_ENT, NATURE_ENTREE, ID_MAGAZIN, NUM_DOS
          FROM ENTETE_ENTREES
         WHERE NUM_DOS IS NOT NULL
           AND NOT (TRIM(NUM_DOS) SIMILAR TO '[0-9]+'
                    AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_DOS))) <= 9)
         ORDER BY NATURE_ENTREE, ID_ENT_ENT
          INTO :ID, :NATURE, :ID_MAGAZIN, :NUM
    DO
        SUSPEND;
END^
SET TERM ; ^
