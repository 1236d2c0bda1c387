-- Lot-tracked sales. A lot is an entry reference (REF_ENTREE) of an article: its number is the
-- reference its entries carry, its cost their value over their quantity, and its expiry date the one
-- typed on its entry or opening-stock lines (the earliest when they differ).
-- The stock of a lot at a date is read from the running totals, as the stock guards read it.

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

-- One row per lot of a stock-managed article that has moved in depot ID_MAGAZIN, with its stock at the
-- end of day D: the lot's running total (STOCK_CUMULS, which also holds the transaction's own lines)
-- less its movements after D (MOUVEMENTS_APRES, a few index probes when D is recent), so that a depot
-- of years of movements is not walked. The cost is the value over the quantity of what came in under
-- the lot (entries other than purchase credit notes, and the opening stock), in any depot, whatever has
-- been sold of it since; the expiry date the earliest typed on those lines.
CREATE OR ALTER PROCEDURE INVENTAIRE_LOT_DEPOT (ID_MAGAZIN INTEGER, D DATE)
RETURNS (
    ID_ART INTEGER, NUM_LOT VARCHAR(32), DATE_PEREMPTION DATE, REF VARCHAR(20), DESIGNATION VARCHAR(128),
    COUT NUMERIC(18,2), STOCK NUMERIC(18,6), PRIX_HT NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE APRES NUMERIC(18,6);
DECLARE VARIABLE Q_ENT NUMERIC(18,6);
DECLARE VARIABLE V_ENT NUMERIC(18,2);
DECLARE VARIABLE D_ENT DATE;
DECLARE VARIABLE Q_INI NUMERIC(18,6);
DECLARE VARIABLE V_INI NUMERIC(18,2);
DECLARE VARIABLE D_INI DATE;
BEGIN
    FOR SELECT A.ID_ART, C.REF_ENTREE, A.REF, A.DESIGNATION, A.TAUX_M1, A.MARGE1, A.PRIX_V1, C.QTE
          FROM (SELECT ID_ARTICLE, NULLIF(REF_ENTREE, '') AS REF_ENTREE, SUM(QTE) AS QTE
                  FROM STOCK_CUMULS
                 WHERE ID_MAGAZIN = :ID_MAGAZIN
                 GROUP BY 1, 2) C
          JOIN ARTICLES A ON A.ID_ART = C.ID_ARTICLE
         WHERE A.MATIERE IS DISTINCT FROM 1 AND A.GESTION_STOCK = 1
          INTO :ID_ART, :NUM_LOT, :REF, :DESIGNATION, :T_M1, :M1, :PV1, :STOCK
    DO BEGIN
        SELECT SUM(M.QTE) FROM MOUVEMENTS_APRES(:ID_ART, :ID_MAGAZIN, :D) M
         WHERE M.REF_ENTREE IS NOT DISTINCT FROM :NUM_LOT
          INTO :APRES;
        STOCK = COALESCE(STOCK, 0) - COALESCE(APRES, 0);
        IF (NUM_LOT IS NOT NULL) THEN
        BEGIN
            SELECT SUM(E.QUANTITE), SUM(CAST(E.QUANTITE * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2))),
                   MIN(E.DATE_PEREMPTION)
              FROM ENTREES E
             WHERE E.REF_ENTREE = :NUM_LOT AND E.ID_ARTICLE = :ID_ART AND E.STOCKER = 1
               AND E.NATURE_ENTREE IS DISTINCT FROM 4
              INTO :Q_ENT, :V_ENT, :D_ENT;
            SELECT SUM(I.QUANTITE), SUM(CAST(I.QUANTITE * COALESCE(I.COUT, 0) AS NUMERIC(18,2))),
                   MIN(I.DATE_PEREMPTION)
              FROM INVENTAIRE I
             WHERE I.REF_ENTREE = :NUM_LOT AND I.ID_ARTICLE = :ID_ART
              INTO :Q_INI, :V_INI, :D_INI;
        END
        ELSE
        BEGIN
            -- The article's goods without a lot number: the entries of this depot.
            SELECT SUM(E.QUANTITE), SUM(CAST(E.QUANTITE * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2))), NULL
              FROM ENTREES E
             WHERE E.ID_ARTICLE = :ID_ART AND E.ID_MAGAZIN = :ID_MAGAZIN AND COALESCE(E.REF_ENTREE, '') = ''
               AND E.STOCKER = 1 AND E.NATURE_ENTREE IS DISTINCT FROM 4
              INTO :Q_ENT, :V_ENT, :D_ENT;
            SELECT SUM(I.QUANTITE), SUM(CAST(I.QUANTITE * COALESCE(I.COUT, 0) AS NUMERIC(18,2))), NULL
              FROM INVENTAIRE I
             WHERE I.ID_ARTICLE = :ID_ART AND I.ID_MAGAZIN = :ID_MAGAZIN AND COALESCE(I.REF_ENTREE, '') = ''
              INTO :Q_INI, :V_INI, :D_INI;
        END
        Q_ENT = COALESCE(Q_ENT, 0) + COALESCE(Q_INI, 0);
        COUT = IIF(Q_ENT = 0, 0, (COALESCE(V_ENT, 0) + COALESCE(V_INI, 0)) / Q_ENT);
        DATE_PEREMPTION = IIF(D_ENT IS NULL OR D_INI < D_ENT, D_INI, D_ENT);
        PRIX_HT = CASE WHEN T_M1 IS NOT NULL THEN COUT + COUT * T_M1 / 100
                       WHEN M1 IS NOT NULL THEN COUT + M1
                       ELSE COALESCE(PV1, 0) END;
        SUSPEND;
    END
END^

SET TERM ; ^
