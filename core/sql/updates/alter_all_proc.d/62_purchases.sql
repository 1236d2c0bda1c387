-- Purchases and purchase credit notes.
--
-- A reception number (NUM_DOS) is drawn at "Valider" under the series lock of VERROU_SERIES and stored
-- in the same transaction; the unique key keeps a second workstation, or a number stored twice, from
-- storing it again within the kind. Documents not numbered yet ("0", empty) and numbers that are not
-- a plain run of digits are left out of the key; leading zeros are dropped so that "7" and "00007"
-- ("Organiser les numéros") are the same number. An older database that already holds duplicates
-- keeps working without the key until they are corrected (VERIF_NUMEROS_SERIES lists them). Credit
-- notes are left out: one made by "Transferer en avoir" keeps its purchase's reception number, which
-- may be the number of another credit note; theirs are kept apart by the series lock alone.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_ENT_ENT_NUM_DOS')
        AND NOT EXISTS (
            SELECT 1 FROM ENTETE_ENTREES
             WHERE NATURE_ENTREE = 2
               AND TRIM(NUM_DOS) SIMILAR TO '[0-9]+'
               AND TRIM(LEADING '0' FROM TRIM(NUM_DOS)) <> ''
             GROUP BY NATURE_ENTREE, TRIM(LEADING '0' FROM TRIM(NUM_DOS))
            HAVING COUNT(*) > 1)) THEN
        EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_ENT_ENT_NUM_DOS ON ENTETE_ENTREES COMPUTED BY (
            CASE WHEN NATURE_ENTREE = 2
                      AND TRIM(NUM_DOS) SIMILAR TO ''[0-9]+''
                      AND TRIM(LEADING ''0'' FROM TRIM(NUM_DOS)) <> ''''
                 THEN NATURE_ENTREE || ''/'' || TRIM(LEADING ''0'' FROM TRIM(NUM_DOS))
            END)';
END^
SET TERM ; ^
COMMIT;

-- "Recalculer PAMP": the later exits of one article in one depot re-costed after an entry line dated
-- D. Nothing is done unless the article has an exit (of any kind, in any depot) on or after D. Average
-- costing (PAR_REF 0): the production consumptions (kind 4), then the sales invoices and delivery notes
-- (kinds 1 and 2) of the depot from D take the depot's average cost at D as their unit cost, whatever
-- their own date. Lot costing (PAR_REF 1): only the exits of the lot REF_ENTREE take the entry line's
-- cost COUT, and the cost of every line of the article in the depot from D follows its unit cost.
-- The consumption documents and the sales documents holding the article get their cost total again,
-- and the production outputs fed by those consumptions their cost, amounts and unit cost (an output
-- of quantity 0 gets a unit cost of 0). Documents without the article keep their figures, which these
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

    FOR SELECT DISTINCT ID_FP FROM SORTIES
         WHERE NATURE_SORTIE = 4 AND ID_ARTICLE = :ID_ARTICLE AND DATE_PIECE >= :D AND ID_MAGAZIN = :ID_MAGAZIN
           AND ID_FP IS NOT NULL
          INTO :ID
    DO
    BEGIN
        UPDATE ENTREES SET COUT_DINARS = (SELECT SUM(S.CONSOMATION) FROM SORTIES S WHERE S.ID_FP = :ID)
         WHERE ID_ENTETE = :ID AND NATURE_ENTREE = 3 AND DATE_ENTREE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
        UPDATE ENTREES SET HT = COUT_DINARS
         WHERE ID_ENTETE = :ID AND NATURE_ENTREE = 3 AND DATE_ENTREE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
        UPDATE ENTREES SET TVA = HT * TAUX_TVA / 100
         WHERE ID_ENTETE = :ID AND NATURE_ENTREE = 3 AND DATE_ENTREE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
        UPDATE ENTREES SET TTC = HT + TVA,
                           COUT_ACHAT = CASE WHEN QUANTITE <> 0 THEN COUT_DINARS / QUANTITE ELSE 0 END
         WHERE ID_ENTETE = :ID AND NATURE_ENTREE = 3 AND DATE_ENTREE >= :D AND ID_MAGAZIN = :ID_MAGAZIN;
    END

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
