-- A settlement, receipt or expense in state "Annulé" moved no money: the balance of a treasury account
-- (ETAT_TRESORERIE) and its statements (RELEVE_COMPTE_LIGNES) leave it out by this one test.
SET TERM ^ ;
CREATE OR ALTER FUNCTION MOUVEMENT_ANNULE (
    ETAT VARCHAR(16))
RETURNS BOOLEAN DETERMINISTIC
AS
BEGIN
    RETURN ETAT IS NOT DISTINCT FROM 'Annulé';
END^
SET TERM ; ^

-- What the expenses and receipts of one treasury account add up to: every row of the account whatever
-- its date and its state, cancelled ones too (the balance and the statements read the rows themselves,
-- without the cancelled ones). NULL when the account has none.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_DEPENSES_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM DEPENSES
    WHERE ID_CPTE = :ID
    INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_RECETTES_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM RECETTES
    WHERE ID_CPTE = :ID
    INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- The expense and receipt series read their highest number down a descending index.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_DEPENSES_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_DEPENSES_NUM_DESC ON DEPENSES (NUM_DEP)';
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_RECETTES_NUM_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_RECETTES_NUM_DESC ON RECETTES (NUM_REC)';
END^
SET TERM ; ^
