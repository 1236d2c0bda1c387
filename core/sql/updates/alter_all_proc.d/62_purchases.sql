-- Purchases and purchase credit notes. Their reception numbers (NUM_DOS) are drawn at "Valider"
-- under the series lock of VERROU_SERIES and stored in the same transaction.

-- "Recalculer PAMP": the later exits of one article in one depot re-costed after an entry line dated
-- D. Nothing is done unless the article has an exit (of any kind, in any depot) on or after D. Average
-- costing (PAR_REF 0): the production consumptions (kind 4), then the sales invoices and delivery notes
-- (kinds 1 and 2) of the depot from D take the depot's average cost at D as their unit cost, whatever
-- their own date. Lot costing (PAR_REF 1): only the exits of the lot REF_ENTREE take the entry line's
-- cost COUT, and the cost of every line of the article in the depot from D follows its unit cost.
-- The consumption documents and the sales documents holding the article get their cost total again,
-- and the production outputs fed by those consumptions their cost, amounts and unit cost (an output
-- of quantity 0 gets a unit cost of 0): each output its share of the consumption plus its own charges
-- over its quantity, by the rule the sheet itself costs them with (COUTS_PRODUITS_FICHE). Documents without the article keep their figures, which these
-- updates would only rewrite with the same values. Counter sales, credit notes, returns, cessions and
-- other exits keep their costs.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RECALCUL_COUTS_SORTIES (
    ID_ARTICLE INTEGER,
    ID_MAGAZIN INTEGER,
    D DATE,
    PAR_REF SMALLINT,
    COUT NUMERIC(18,2),
    REF_ENTREE VARCHAR(12))
AS
DECLARE VARIABLE P NUMERIC(18,2);
DECLARE VARIABLE ID INTEGER;
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM SORTIES WHERE DATE_PIECE >= :D AND ID_ARTICLE = :ID_ARTICLE)) THEN
        EXIT;

    IF (PAR_REF = 1) THEN
    BEGIN
        UPDATE SORTIES SET CR_U = :COUT
         WHERE NATURE_SORTIE = 4 AND REF_ENTREE = :REF_ENTREE AND ID_ARTICLE = :ID_ARTICLE
           AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
        UPDATE SORTIES SET CONSOMATION = QUANTITE * CR_U
         WHERE NATURE_SORTIE = 4 AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
    END
    ELSE
    BEGIN
        SELECT P_PAMP FROM PAMP_DEPOT(:ID_ARTICLE, :ID_MAGAZIN, :D) INTO :P;
        UPDATE SORTIES SET CR_U = :P, CONSOMATION = QUANTITE * :P
         WHERE NATURE_SORTIE = 4 AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
    END

    FOR SELECT DISTINCT ID_ENTETE FROM SORTIES
         WHERE NATURE_SORTIE = 4 AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN
          INTO :ID
    DO
        UPDATE ENTETE_SORTIES
           SET TOTAL_CONSOMMATION = (SELECT SUM(S.CONSOMATION) FROM SORTIES S WHERE S.ID_ENTETE = :ID)
         WHERE ID_ENT_SORT = :ID AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;

    FOR SELECT DISTINCT H.ID_FP FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE
         WHERE S.NATURE_SORTIE = 4 AND S.ID_ARTICLE = :ID_ARTICLE AND S.DATE_PIECE >= :D
           AND S.ID_MAGAZIN = :ID_MAGAZIN AND H.ID_FP IS NOT NULL
          INTO :ID
    DO
        -- Each output of the sheet, in whichever depot it entered, takes its share of the new
        -- consumption and keeps its charges, as the sheet costs it (production, extraction, derived
        -- products, tiles alike).
        EXECUTE PROCEDURE COUTS_PRODUITS_FICHE(:ID);

    IF (PAR_REF = 1) THEN
    BEGIN
        UPDATE SORTIES SET CR_U = :COUT
         WHERE NATURE_SORTIE IN (1, 2) AND REF_ENTREE = :REF_ENTREE AND ID_ARTICLE = :ID_ARTICLE
           AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
        UPDATE SORTIES SET CONSOMATION = QUANTITE * CR_U
         WHERE NATURE_SORTIE IN (1, 2) AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
    END
    ELSE
    BEGIN
        -- Read again: a production output of the article just re-costed may have moved the average.
        SELECT P_PAMP FROM PAMP_DEPOT(:ID_ARTICLE, :ID_MAGAZIN, :D) INTO :P;
        UPDATE SORTIES SET CR_U = :P, CONSOMATION = QUANTITE * :P
         WHERE NATURE_SORTIE IN (1, 2) AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
    END

    FOR SELECT DISTINCT ID_ENTETE FROM SORTIES
         WHERE NATURE_SORTIE IN (1, 2) AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN
          INTO :ID
    DO
        UPDATE ENTETE_SORTIES
           SET TOTAL_CONSOMMATION = (SELECT SUM(S.CONSOMATION) FROM SORTIES S WHERE S.ID_ENTETE = :ID)
         WHERE ID_ENT_SORT = :ID AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
END^
SET TERM ; ^
COMMIT;
