-- Procedures that every company database carries from its creation, run right after the tables (and the
-- stock objects). The program calls them, but the procedure upgrade ("alter_all_proc.sql") does not
-- carry them, so an older database keeps the version it was created with. Nothing here calls a procedure
-- of the upgrade: this file runs before it. A procedure here whose body is not written yet raises
-- PROCEDURE_NON_DISPONIBLE with its own name (the SUSPEND after it keeps it selectable).

-- The digits of a text, in order ("BP-00123/A" gives "00123"); empty when it has none.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE GET_DIGIT_ONLY (
    IPARAM VARCHAR(128))
RETURNS (
    OPARAM VARCHAR(128))
AS
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE C CHAR(1);
BEGIN
    OPARAM = '';
    I = 1;
    WHILE (I <= COALESCE(CHAR_LENGTH(IPARAM), 0)) DO
    BEGIN
        C = SUBSTRING(IPARAM FROM I FOR 1);
        IF (C BETWEEN '0' AND '9') THEN
            OPARAM = OPARAM || C;
        I = I + 1;
    END
    SUSPEND;
END^
SET TERM ; ^

-- ----------------------------------------------------------------------------------------------------
-- Per-depot, sales-analysis and transport procedures that the screens open. Their figures belong to
-- the report screens that read them; until those are written each is a stub with the parameters and
-- columns the screens bind, returning one empty row that the screens' conditions leave out.
-- ----------------------------------------------------------------------------------------------------

-- ETAT_VENTES_DCP_FAMILLES
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_VENTES_DCP_FAMILLES (
    DU DATE,
    AU DATE)
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    ADRESSE VARCHAR(255),
    WILAYA VARCHAR(64),
    R_C VARCHAR(50),
    ID_FAMILLE INTEGER,
    FAMILLES VARCHAR(128),
    QUANTITES NUMERIC(18,2),
    MONTANTS NUMERIC(18,2),
    NUM_FACTS BLOB SUB_TYPE TEXT)
AS
BEGIN
    EXCEPTION PROCEDURE_NON_DISPONIBLE 'Procédure ETAT_VENTES_DCP_FAMILLES non disponible dans cette version.';
    SUSPEND;
END^
SET TERM ; ^

-- ETAT_VENTES_DCP_PRODUITS
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_VENTES_DCP_PRODUITS (
    DU DATE,
    AU DATE)
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    ADRESSE VARCHAR(255),
    WILAYA VARCHAR(64),
    R_C VARCHAR(50),
    ID_ARTICLE INTEGER,
    PRODUITS VARCHAR(128),
    QUANTITES NUMERIC(18,2),
    MONTANTS NUMERIC(18,2),
    NUM_FACTS BLOB SUB_TYPE TEXT)
AS
BEGIN
    EXCEPTION PROCEDURE_NON_DISPONIBLE 'Procédure ETAT_VENTES_DCP_PRODUITS non disponible dans cette version.';
    SUSPEND;
END^
SET TERM ; ^

-- DASHBOARD
SET TERM ^ ;
CREATE OR ALTER PROCEDURE DASHBOARD (
    DU DATE,
    AU DATE)
RETURNS (
    DATE_OP DATE,
    CAPITAM_MP NUMERIC(18,2),
    CAPITAM_PF NUMERIC(18,2),
    ACHATS NUMERIC(18,2),
    VENTES NUMERIC(18,2),
    CREACES NUMERIC(18,2),
    DETTES NUMERIC(18,2))
AS
BEGIN
    EXCEPTION PROCEDURE_NON_DISPONIBLE 'Procédure DASHBOARD non disponible dans cette version.';
    SUSPEND;
END^
SET TERM ; ^

