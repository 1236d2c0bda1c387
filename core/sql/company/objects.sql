-- Procedures that every company database carries from its creation, run right after the tables (and the
-- stock objects). The program calls them, but the procedure upgrade ("alter_all_proc.sql") does not
-- carry them, so an older database keeps the version it was created with. Nothing here calls a procedure
-- of the upgrade: this file runs before it. A procedure here whose body is not written yet raises
-- PROCEDURE_NON_DISPONIBLE with its own name (the SUSPEND after it keeps it selectable).

-- Balance of a supplier at the date D, in line with the payables list: opening balance + local purchases
-- (kind 2, net to pay) + import files (kind 1, value in dinars) + invoices attached to import files
-- - purchase credit notes (kind 4) - supplier payments and commercial credit notes (kinds 0 and 3).
-- Entry documents count only with AJOUTER_DETTES = 1, by their invoice date; every empty sum is 0.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE SOLDE_FOURN (
    ID INTEGER,
    D DATE)
RETURNS (
    SOLDE NUMERIC(18,2))
AS
DECLARE VARIABLE INI NUMERIC(18,2);
DECLARE VARIABLE ACHATS NUMERIC(18,2);
DECLARE VARIABLE JOINTES NUMERIC(18,2);
DECLARE VARIABLE REGLEMENTS NUMERIC(18,2);
BEGIN
    INI = 0;
    SELECT COALESCE(SOLDE_INI, 0) FROM CLIENTS WHERE ID_CLIENT = :ID INTO :INI;
    SELECT COALESCE(SUM(CASE NATURE_ENTREE WHEN 1 THEN CV_DINARS
                                           WHEN 4 THEN -NET_A_PAYER
                                           ELSE NET_A_PAYER END), 0)
      FROM ENTETE_ENTREES
     WHERE ID_FOURN = :ID AND AJOUTER_DETTES = 1 AND NATURE_ENTREE IN (1, 2, 4) AND DATE_FACT <= :D
      INTO :ACHATS;
    SELECT COALESCE(SUM(TTC), 0) FROM FACT_DD_JOINTE WHERE ID_FOURN = :ID AND DATE_FACT <= :D
      INTO :JOINTES;
    SELECT COALESCE(SUM(MONTANT), 0)
      FROM REGL_TIERS
     WHERE ID_TIER = :ID AND ID_TIER <> -1 AND TYPE_REGT IN (0, 3) AND DATE_REGT <= :D
      INTO :REGLEMENTS;
    SOLDE = INI + ACHATS + JOINTES - REGLEMENTS;
    SUSPEND;
END^
SET TERM ; ^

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

