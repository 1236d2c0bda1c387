-- Running customer balances. SOLDES_CUMULS holds, per third party and day, rows whose sum is what the
-- customer's balance SOLDE_CLIENT counts on that day: the customer side of MOUVEMENTS_TIERS (the net
-- sales that carry the receivable less the customer payments and commercial credit notes). The
-- triggers below insert the change each header or settlement write brings; nothing else writes the
-- table but the fold of a customer's days (SOLDES_CUMULS_TASSER, run by the sales save for its
-- customer) and the rebuild at the end of this script. Writers only ever insert, so two workstations
-- saving documents of one customer (the counter customer above all) never wait on each other, and a
-- balance over a fiscal year sums a row or a few per day instead of every document of the year.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SOLDES_CUMULS')) THEN
        EXECUTE STATEMENT 'CREATE TABLE SOLDES_CUMULS (
            ID_TIER   INTEGER NOT NULL,
            DATE_OPER DATE NOT NULL,
            MONTANT   NUMERIC(18,2) NOT NULL)';
END^

SET TERM ; ^
COMMIT;
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_SOLDES_CUMULS')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_SOLDES_CUMULS ON SOLDES_CUMULS (ID_TIER, DATE_OPER)';
END^

SET TERM ; ^
COMMIT;
SET TERM ^ ;

-- What a write changes: it took MO from its old customer and day and gives MN to its new ones (0 where
-- a version counts nothing or does not exist). One row when the customer and the day stay.
CREATE OR ALTER PROCEDURE SOLDE_CUMUL_ECRIRE (
    T_OLD INTEGER, D_OLD DATE, MO NUMERIC(18,2),
    T_NEW INTEGER, D_NEW DATE, MN NUMERIC(18,2))
AS
BEGIN
    IF (T_OLD IS NOT DISTINCT FROM T_NEW AND D_OLD IS NOT DISTINCT FROM D_NEW) THEN
    BEGIN
        IF (MN <> MO) THEN
            INSERT INTO SOLDES_CUMULS (ID_TIER, DATE_OPER, MONTANT) VALUES (:T_NEW, :D_NEW, :MN - :MO);
    END
    ELSE
    BEGIN
        IF (MO <> 0) THEN
            INSERT INTO SOLDES_CUMULS (ID_TIER, DATE_OPER, MONTANT) VALUES (:T_OLD, :D_OLD, -:MO);
        IF (MN <> 0) THEN
            INSERT INTO SOLDES_CUMULS (ID_TIER, DATE_OPER, MONTANT) VALUES (:T_NEW, :D_NEW, :MN);
    END
END^

CREATE OR ALTER TRIGGER SLD_CUMUL_ENTETE_SORTIES FOR ENTETE_SORTIES ACTIVE AFTER INSERT OR UPDATE OR DELETE
POSITION 10
AS
DECLARE MO NUMERIC(18,2) = 0;
DECLARE MN NUMERIC(18,2) = 0;
BEGIN
    IF (UPDATING AND NEW.ID_CLIENT IS NOT DISTINCT FROM OLD.ID_CLIENT
        AND NEW.DATE_PIECE IS NOT DISTINCT FROM OLD.DATE_PIECE
        AND NEW.TOTAL_FACTURE IS NOT DISTINCT FROM OLD.TOTAL_FACTURE
        AND NEW.AJOUTER_CREANCE IS NOT DISTINCT FROM OLD.AJOUTER_CREANCE
        AND NEW.NATURE_SORTIE IS NOT DISTINCT FROM OLD.NATURE_SORTIE) THEN
        EXIT; -- the other columns leave the balance as it was
    IF (NOT INSERTING AND OLD.AJOUTER_CREANCE = 1 AND OLD.NATURE_SORTIE IS NOT NULL
        AND OLD.ID_CLIENT IS NOT NULL AND OLD.DATE_PIECE IS NOT NULL) THEN
        MO = IIF(OLD.NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(OLD.TOTAL_FACTURE, 0);
    IF (NOT DELETING AND NEW.AJOUTER_CREANCE = 1 AND NEW.NATURE_SORTIE IS NOT NULL
        AND NEW.ID_CLIENT IS NOT NULL AND NEW.DATE_PIECE IS NOT NULL) THEN
        MN = IIF(NEW.NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(NEW.TOTAL_FACTURE, 0);
    -- OLD is all nulls while inserting, NEW while deleting.
    EXECUTE PROCEDURE SOLDE_CUMUL_ECRIRE(OLD.ID_CLIENT, OLD.DATE_PIECE, :MO,
                                         NEW.ID_CLIENT, NEW.DATE_PIECE, :MN);
END^

CREATE OR ALTER TRIGGER SLD_CUMUL_REGL_TIERS FOR REGL_TIERS ACTIVE AFTER INSERT OR UPDATE OR DELETE
POSITION 10
AS
DECLARE MO NUMERIC(18,2) = 0;
DECLARE MN NUMERIC(18,2) = 0;
BEGIN
    IF (UPDATING AND NEW.ID_TIER IS NOT DISTINCT FROM OLD.ID_TIER
        AND NEW.DATE_REGT IS NOT DISTINCT FROM OLD.DATE_REGT
        AND NEW.MONTANT IS NOT DISTINCT FROM OLD.MONTANT
        AND NEW.TYPE_REGT IS NOT DISTINCT FROM OLD.TYPE_REGT) THEN
        EXIT;
    IF (NOT INSERTING AND OLD.ID_TIER IS NOT NULL AND OLD.ID_TIER <> -1 AND OLD.TYPE_REGT IN (1, 2)
        AND OLD.DATE_REGT IS NOT NULL) THEN
        MO = -COALESCE(OLD.MONTANT, 0);
    IF (NOT DELETING AND NEW.ID_TIER IS NOT NULL AND NEW.ID_TIER <> -1 AND NEW.TYPE_REGT IN (1, 2)
        AND NEW.DATE_REGT IS NOT NULL) THEN
        MN = -COALESCE(NEW.MONTANT, 0);
    EXECUTE PROCEDURE SOLDE_CUMUL_ECRIRE(OLD.ID_TIER, OLD.DATE_REGT, :MO, NEW.ID_TIER, NEW.DATE_REGT, :MN);
END^

-- Folds the rows of customer ID_TIER into one per day once they outnumber its days by a few dozen.
-- The rows of a day are summed and deleted in one cursor step and the sum written back, all in the
-- caller's transaction: another workstation folding the same customer at once meets a lock conflict,
-- and its caller leaves the folding to the next save.
CREATE OR ALTER PROCEDURE SOLDES_CUMULS_TASSER (ID_TIER INTEGER)
AS
DECLARE D DATE;
DECLARE M NUMERIC(18,2);
DECLARE T NUMERIC(18,2);
DECLARE N INTEGER;
DECLARE J INTEGER;
BEGIN
    SELECT COUNT(*), COUNT(DISTINCT DATE_OPER) FROM SOLDES_CUMULS WHERE ID_TIER = :ID_TIER INTO :N, :J;
    IF (N - J < 32) THEN
        EXIT;
    FOR SELECT DATE_OPER FROM SOLDES_CUMULS WHERE ID_TIER = :ID_TIER
         GROUP BY DATE_OPER HAVING COUNT(*) > 1
          INTO :D
    DO BEGIN
        T = 0;
        FOR SELECT C.MONTANT FROM SOLDES_CUMULS C WHERE C.ID_TIER = :ID_TIER AND C.DATE_OPER = :D
              INTO :M AS CURSOR ROWS_OF_DAY
        DO BEGIN
            T = T + M;
            DELETE FROM SOLDES_CUMULS WHERE CURRENT OF ROWS_OF_DAY;
        END
        IF (T <> 0) THEN
            INSERT INTO SOLDES_CUMULS (ID_TIER, DATE_OPER, MONTANT) VALUES (:ID_TIER, :D, :T);
    END
END^

-- Every customer and day brought back to what its documents and settlements add up to (the upgrade
-- below, and after a bulk load with the triggers off): a row is added where they differ, nothing is
-- written where they agree. Run it while nobody writes documents.
CREATE OR ALTER PROCEDURE SOLDES_CUMULS_RECALCUL
AS
BEGIN
    INSERT INTO SOLDES_CUMULS (ID_TIER, DATE_OPER, MONTANT)
    SELECT T, D, SUM(M) FROM (
        SELECT V.ID_TIER AS T, V.DATE_OPER AS D, V.MONTANT AS M FROM MOUVEMENTS_TIERS V WHERE V.SENS = 1
        UNION ALL
        SELECT C.ID_TIER, C.DATE_OPER, -C.MONTANT FROM SOLDES_CUMULS C)
     GROUP BY T, D
    HAVING SUM(M) <> 0;
END^

-- Balance of a customer over a period: its opening balance as a customer + net sales - settlements,
-- read from the running rows of its days.
CREATE OR ALTER PROCEDURE SOLDE_CLIENT (
    ID_CLIENT INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    SOLDE NUMERIC(18,2))
AS
DECLARE VARIABLE INI NUMERIC(18,2);
DECLARE VARIABLE MOUVEMENTS NUMERIC(18,2);
BEGIN
    SOLDE = 0;
    IF (EXISTS (SELECT 1 FROM CLIENTS WHERE ID_CLIENT = :ID_CLIENT)) THEN
    BEGIN
        INI = 0;
        SELECT INI_CLIENT FROM SOLDES_OUVERTURE WHERE ID_TIER = :ID_CLIENT INTO :INI;
        SELECT COALESCE(SUM(C.MONTANT), 0) FROM SOLDES_CUMULS C
         WHERE C.ID_TIER = :ID_CLIENT AND C.DATE_OPER BETWEEN :D1 AND :D2
          INTO :MOUVEMENTS;
        SOLDE = INI + MOUVEMENTS;
    END
    SUSPEND;
END^

SET TERM ; ^
COMMIT;

-- A company file made before the running balances gets its rows from its documents and settlements; on
-- any other the rows already agree and nothing is written.
EXECUTE PROCEDURE SOLDES_CUMULS_RECALCUL;
COMMIT;
