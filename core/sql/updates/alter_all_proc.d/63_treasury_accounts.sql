-- What the expenses and receipts of one treasury account move, as the account's balance reads them:
-- every row of the account whatever its date and its state (a row in state "Annulé" counts here; the
-- account's statements are the ones that leave it out). NULL when the account has none.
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
