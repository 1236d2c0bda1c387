-- Lot-tracked sales. A lot is an entry reference (REF_ENTREE) of an article: its number is the
-- reference its entries carry, its cost their value over their quantity, and its expiry date the one
-- typed on its entry or opening-stock lines (the earliest when they differ).

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'ENTREES' AND RDB$FIELD_NAME = 'DATE_PEREMPTION')) THEN
        EXECUTE STATEMENT 'ALTER TABLE ENTREES ADD DATE_PEREMPTION DATE';
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'INVENTAIRE' AND RDB$FIELD_NAME = 'DATE_PEREMPTION')) THEN
        EXECUTE STATEMENT 'ALTER TABLE INVENTAIRE ADD DATE_PEREMPTION DATE';
    -- The expiry of a lot is looked up by its reference in the opening stock as in the entries.
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_INVENTAIRE_REF_ENTREE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_INVENTAIRE_REF_ENTREE ON INVENTAIRE (REF_ENTREE)';
END^

SET TERM ; ^
-- The procedure below reads the new columns: they must be committed first.
COMMIT;
SET TERM ^ ;

-- One row per lot of a stock-managed article that has moved in depot ID_MAGAZIN up to date D, with
-- its stock at the end of that day. The movements are grouped once for the depot; the expiry date
-- is looked up per lot through the entry-reference indexes of the two tables that bring lots in.
CREATE OR ALTER PROCEDURE INVENTAIRE_LOT_DEPOT (ID_MAGAZIN INTEGER, D DATE)
RETURNS (
    ID_ART INTEGER, NUM_LOT VARCHAR(32), DATE_PEREMPTION DATE, REF VARCHAR(20), DESIGNATION VARCHAR(128),
    COUT NUMERIC(18,2), STOCK NUMERIC(18,6), PRIX_HT NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE QTE_IN NUMERIC(18,6);
DECLARE VARIABLE VAL_IN NUMERIC(18,2);
DECLARE VARIABLE D_ENT DATE;
DECLARE VARIABLE D_INI DATE;
BEGIN
    FOR SELECT A.ID_ART, M.REF_ENTREE, A.REF, A.DESIGNATION, A.TAUX_M1, A.MARGE1, A.PRIX_V1,
               M.QTE_IN, M.VAL_IN, M.STOCK
          FROM (SELECT ID_ARTICLE, REF_ENTREE, SUM(QTE_INI) + SUM(QTE_ENT) AS QTE_IN,
                       SUM(VAL_INI) + SUM(VAL_ENT) AS VAL_IN,
                       SUM(QTE_INI) + SUM(QTE_ENT) - SUM(QTE_SRT) AS STOCK
                  FROM VIEW_MOUVEMENTS
                 WHERE ID_MAGAZIN = :ID_MAGAZIN AND DATE_OPER <= :D
                 GROUP BY ID_ARTICLE, REF_ENTREE) M
          JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
         WHERE A.MATIERE IS DISTINCT FROM 1 AND A.GESTION_STOCK = 1
          INTO :ID_ART, :NUM_LOT, :REF, :DESIGNATION, :T_M1, :M1, :PV1, :QTE_IN, :VAL_IN, :STOCK
    DO BEGIN
        STOCK = COALESCE(STOCK, 0);
        -- The cost of what came in, whatever has been sold of it since.
        COUT = IIF(COALESCE(QTE_IN, 0) = 0, 0, COALESCE(VAL_IN, 0) / QTE_IN);
        D_ENT = NULL;
        D_INI = NULL;
        IF (NUM_LOT IS NOT NULL) THEN
        BEGIN
            SELECT MIN(E.DATE_PEREMPTION) FROM ENTREES E
             WHERE E.REF_ENTREE = :NUM_LOT AND E.ID_ARTICLE = :ID_ART
              INTO :D_ENT;
            SELECT MIN(I.DATE_PEREMPTION) FROM INVENTAIRE I
             WHERE I.REF_ENTREE = :NUM_LOT AND I.ID_ARTICLE = :ID_ART
              INTO :D_INI;
        END
        DATE_PEREMPTION = IIF(D_ENT IS NULL OR D_INI < D_ENT, D_INI, D_ENT);
        PRIX_HT = CASE WHEN T_M1 IS NOT NULL THEN COUT + COUT * T_M1 / 100
                       WHEN M1 IS NOT NULL THEN COUT + M1
                       ELSE COALESCE(PV1, 0) END;
        SUSPEND;
    END
END^

SET TERM ; ^
