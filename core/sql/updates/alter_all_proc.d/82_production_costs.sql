-- Costs of the production sheets' outputs, from their consumption and charges.

SET TERM ^ ;

-- VALEURS_PRODUITS_FICHE: the value the outputs of production sheet ID_FICHE (of TYPE_FICHE) enter
-- stock at, from their H.T. and their own charges (transport, other costs, other charges): COUT_DINARS,
-- the VAT on H.T., the unit cost COUT_ACHAT to cents, and the net price (an extraction's H.T. over its
-- quantity, any other sheet's unit cost); 0 without a quantity. With TOUS = 1 every output, otherwise
-- only those some consumption line names. The last step of COUTS_PRODUITS_FICHE, and all an extraction
-- needs again once its other charges are spread (its shares do not depend on them).
CREATE OR ALTER PROCEDURE VALEURS_PRODUITS_FICHE (ID_FICHE INTEGER, TYPE_FICHE SMALLINT, TOUS SMALLINT)
AS
BEGIN
    UPDATE ENTREES E
       SET COUT_DINARS = COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(AUTRES, 0)
                         + COALESCE(AUTRES_CHARGES, 0),
           TVA = CAST(COALESCE(HT, 0) * COALESCE(TAUX_TVA, 0) / 100 AS NUMERIC(18,2)),
           TTC = COALESCE(HT, 0) + CAST(COALESCE(HT, 0) * COALESCE(TAUX_TVA, 0) / 100 AS NUMERIC(18,2)),
           COUT_ACHAT = IIF(COALESCE(QUANTITE, 0) <> 0,
                            CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(AUTRES, 0)
                                  + COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2)), 0),
           P_U_DA = IIF(COALESCE(QUANTITE, 0) = 0, 0,
                        IIF(:TYPE_FICHE IN (3, 7), CAST(COALESCE(HT, 0) / QUANTITE AS NUMERIC(18,2)),
                            CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(AUTRES, 0)
                                  + COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2)))),
           P_U_DA_AV_REM = IIF(COALESCE(QUANTITE, 0) = 0, 0,
                               IIF(:TYPE_FICHE IN (3, 7), CAST(COALESCE(HT, 0) / QUANTITE AS NUMERIC(18,2)),
                                   CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(AUTRES, 0)
                                         + COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2))))
     WHERE ID_ENTETE = :ID_FICHE AND NATURE_ENTREE = 3
       AND (:TOUS = 1
            OR EXISTS (SELECT 1 FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                        WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4 AND S.ID_LFP = E.ID_ENTREE));
END^

-- COUTS_PRODUITS_FICHE: the outputs of production sheet ID_FICHE (its ENTREES of kind 3) costed from the
-- sheet's consumption (the lines of its kind-4 exit headers, at their cost CONSOMATION, their H.T. while
-- they have none), the one rule the sheet applies when it is generated or saved and every re-costing
-- applies after it, so that the outputs' stock value is always the consumption plus their own charges:
-- - extraction (TYPE_PRODUCTION 3) and derived products (7): each packaging line is shared by the outputs
--   whose product's packaging lists its article, by their need (packaging per unit x quantity, rounded by
--   the row's code, as the sheet draws it), into the output's DD; the material (ID_DEVISES), with what no
--   output claims, is shared by quantity on an extraction and by the articles' volume keys on derived
--   products (the material's VOLUME the base, the product's VOLUME x QTE_RECETTE its weight; a base of 0
--   falls back on the weights' sum); a packaging line no bill claims stays with the output it names;
-- - every other sheet (transformation, biscuit factory, tiles): each output takes the lines that name it
--   (ID_LFP); the lines naming none of its outputs are shared by the value each output carried before
--   apart from its own charges (COUT_DINARS, else HT, else the quantity while the sheet has no value yet).
--   When some line names an output, an output that nothing reaches keeps its figures.
-- Every share is taken to cents and the last output takes what the roundings left, so the shares add up
-- to the consumption (nothing consumed: the outputs are worth their charges). Then H.T. = the shares,
-- COUT_DINARS = H.T. + transport + other costs + other charges (AUTRES, AUTRES_CHARGES: kept as the sheet
-- spread them), the VAT on H.T., and the unit cost the stock carries COUT_DINARS / quantity to cents (0
-- without a quantity). Ratios are taken in floating point: the product of two scaled amounts would not
-- fit the 18 digits of a NUMERIC.
CREATE OR ALTER PROCEDURE COUTS_PRODUITS_FICHE (ID_FICHE INTEGER)
AS
DECLARE VARIABLE TYPE_FICHE SMALLINT;
DECLARE VARIABLE MATIERE INTEGER;
DECLARE VARIABLE NB INTEGER;
DECLARE VARIABLE RANG INTEGER;
DECLARE VARIABLE LIGNE INTEGER;
DECLARE VARIABLE ARTICLE INTEGER;
DECLARE VARIABLE NOMME INTEGER;
DECLARE VARIABLE VALEUR NUMERIC(18,2);
DECLARE VARIABLE RESTE NUMERIC(18,2);
DECLARE VARIABLE PART NUMERIC(18,2);
DECLARE VARIABLE RESTE_FICHE NUMERIC(18,2);
DECLARE VARIABLE NB_RESTE INTEGER;
DECLARE VARIABLE BESOIN NUMERIC(18,6);
DECLARE VARIABLE TOTAL_BESOIN NUMERIC(18,6);
DECLARE VARIABLE CLE DOUBLE PRECISION;
DECLARE VARIABLE TOTAL_CLE DOUBLE PRECISION;
DECLARE VARIABLE BASE DOUBLE PRECISION;
DECLARE VARIABLE TOT_COUT NUMERIC(18,2);
DECLARE VARIABLE TOT_HT NUMERIC(18,2);
DECLARE VARIABLE TOT_QTE NUMERIC(18,6);
DECLARE VARIABLE W_COUT NUMERIC(18,2);
DECLARE VARIABLE W_HT NUMERIC(18,2);
DECLARE VARIABLE W_QTE NUMERIC(18,6);
DECLARE VARIABLE W_DD NUMERIC(18,2);
DECLARE VARIABLE W_TAUX NUMERIC(18,2);
DECLARE VARIABLE W_TRANSPORT NUMERIC(18,2);
DECLARE VARIABLE W_AUTRES NUMERIC(18,2);
DECLARE VARIABLE W_CHARGES NUMERIC(18,2);
DECLARE VARIABLE W_TVA NUMERIC(18,2);
DECLARE VARIABLE W_TTC NUMERIC(18,2);
DECLARE VARIABLE W_ACHAT NUMERIC(18,2);
DECLARE VARIABLE W_PU NUMERIC(18,2);
BEGIN
    SELECT TYPE_PRODUCTION, ID_DEVISES FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :ID_FICHE
      INTO :TYPE_FICHE, :MATIERE;
    SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = :ID_FICHE AND NATURE_ENTREE = 3 INTO :NB;
    IF (NB = 0) THEN
        EXIT;

    IF (TYPE_FICHE IN (3, 7)) THEN
    BEGIN
        -- Read in one pass, each output then written once: each packaging line shared by the needs
        -- of the outputs its article's bills claim (T: their sum, each line's last output taking what
        -- the roundings left), a line no bill claims going whole to the output it names, else, with
        -- the material, into RESTE_FICHE.
        WITH L AS (SELECT S.ID_SORTIE, S.ID_ARTICLE + 0 AS ID_ARTICLE, S.ID_LFP,
                               CAST(COALESCE(S.CONSOMATION, S.HT, 0) AS NUMERIC(18,2)) AS V
                          FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                         WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4
                           AND S.ID_ARTICLE IS DISTINCT FROM :MATIERE),
                 X AS (SELECT L.ID_SORTIE, E.ID_ENTREE, N.ARRONDI,
                              CAST(N.QTE * E.QUANTITE AS NUMERIC(18,6)) AS X
                         FROM L JOIN NOMENCLATURES N ON N.ID_MATIERE = L.ID_ARTICLE AND N.MAT_EMB = 2
                              JOIN ENTREES E ON E.ID_ARTICLE + 0 = N.ID_PRODUIT_FINI
                        WHERE E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3),
                 B AS (SELECT ID_SORTIE, ID_ENTREE, SUM(CASE ARRONDI
                                  WHEN 2 THEN IIF(X > TRUNC(X), TRUNC(X) + 1, X)
                                  WHEN 3 THEN TRUNC(X)
                                  WHEN 4 THEN IIF(X - TRUNC(X) = 0.5,
                                                  TRUNC(X) + MOD(CAST(TRUNC(X) AS BIGINT), 2), ROUND(X, 0))
                                  ELSE X END) AS B
                         FROM X GROUP BY ID_SORTIE, ID_ENTREE HAVING SUM(X) > 0),
                 T AS (SELECT ID_SORTIE, SUM(B) AS TOTAL, COUNT(*) AS NB FROM B GROUP BY ID_SORTIE)
        SELECT COALESCE(SUM(V), 0)
          FROM (SELECT CAST(COALESCE(S.CONSOMATION, S.HT, 0) AS NUMERIC(18,2)) AS V
                  FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                 WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4
                   AND S.ID_ARTICLE IS NOT DISTINCT FROM :MATIERE
                UNION ALL
                SELECT L.V FROM L LEFT JOIN T ON T.ID_SORTIE = L.ID_SORTIE
                 WHERE COALESCE(T.TOTAL, 0) <= 0
                   AND NOT EXISTS (SELECT 1 FROM ENTREES E WHERE E.ID_ENTREE = L.ID_LFP
                                                             AND E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3))
          INTO :RESTE_FICHE;

        -- The material, and what no output claims, by quantity or by volume keys.
        IF (TYPE_FICHE = 7) THEN
        BEGIN
            SELECT CAST(COALESCE(VOLUME, 0) AS DOUBLE PRECISION) FROM ARTICLES WHERE ID_ART = :MATIERE
              INTO :BASE;
            SELECT SUM(CAST(COALESCE(A.VOLUME, 0) AS DOUBLE PRECISION) * COALESCE(A.QTE_RECETTE, 0))
              FROM ENTREES E LEFT JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
             WHERE E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3
              INTO :TOTAL_CLE;
            IF (COALESCE(BASE, 0) > 0) THEN
                TOTAL_CLE = BASE;
        END
        ELSE
            SELECT SUM(CAST(COALESCE(QUANTITE, 0) AS DOUBLE PRECISION)) FROM ENTREES
             WHERE ID_ENTETE = :ID_FICHE AND NATURE_ENTREE = 3
              INTO :TOTAL_CLE;
        RESTE = RESTE_FICHE;
        RANG = 0;
        FOR WITH L AS (SELECT S.ID_SORTIE, S.ID_ARTICLE + 0 AS ID_ARTICLE, S.ID_LFP,
                               CAST(COALESCE(S.CONSOMATION, S.HT, 0) AS NUMERIC(18,2)) AS V
                          FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                         WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4
                           AND S.ID_ARTICLE IS DISTINCT FROM :MATIERE),
                 X AS (SELECT L.ID_SORTIE, E.ID_ENTREE, N.ARRONDI,
                              CAST(N.QTE * E.QUANTITE AS NUMERIC(18,6)) AS X
                         FROM L JOIN NOMENCLATURES N ON N.ID_MATIERE = L.ID_ARTICLE AND N.MAT_EMB = 2
                              JOIN ENTREES E ON E.ID_ARTICLE + 0 = N.ID_PRODUIT_FINI
                        WHERE E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3),
                 B AS (SELECT ID_SORTIE, ID_ENTREE, SUM(CASE ARRONDI
                                  WHEN 2 THEN IIF(X > TRUNC(X), TRUNC(X) + 1, X)
                                  WHEN 3 THEN TRUNC(X)
                                  WHEN 4 THEN IIF(X - TRUNC(X) = 0.5,
                                                  TRUNC(X) + MOD(CAST(TRUNC(X) AS BIGINT), 2), ROUND(X, 0))
                                  ELSE X END) AS B
                         FROM X GROUP BY ID_SORTIE, ID_ENTREE HAVING SUM(X) > 0),
                 T AS (SELECT ID_SORTIE, SUM(B) AS TOTAL, COUNT(*) AS NB FROM B GROUP BY ID_SORTIE),
                 P AS (SELECT B.ID_SORTIE, B.ID_ENTREE, L.V, T.NB,
                              ROW_NUMBER() OVER (PARTITION BY B.ID_SORTIE ORDER BY B.ID_ENTREE) AS RANG,
                              CAST(L.V * (CAST(B.B AS DOUBLE PRECISION) / T.TOTAL) AS NUMERIC(18,2)) AS PART
                         FROM B JOIN T ON T.ID_SORTIE = B.ID_SORTIE JOIN L ON L.ID_SORTIE = B.ID_SORTIE
                        WHERE T.TOTAL > 0),
                 D AS (SELECT ID_ENTREE,
                              IIF(RANG = NB, V - (SUM(PART) OVER (PARTITION BY ID_SORTIE) - PART), PART) AS PART
                         FROM P
                       UNION ALL
                       SELECT L.ID_LFP, L.V FROM L LEFT JOIN T ON T.ID_SORTIE = L.ID_SORTIE
                        WHERE COALESCE(T.TOTAL, 0) <= 0)
            -- Driven by the shares (each output given a share of 0 as well), so that they are read once.
            SELECT E.ID_ENTREE,
                   IIF(:TYPE_FICHE = 7,
                       CAST(COALESCE(A.VOLUME, 0) AS DOUBLE PRECISION) * COALESCE(A.QTE_RECETTE, 0),
                       CAST(COALESCE(E.QUANTITE, 0) AS DOUBLE PRECISION)),
                   SUM(U.PART), E.QUANTITE, E.TAUX_TVA, E.TRANSPORT, E.AUTRES, E.AUTRES_CHARGES
              FROM (SELECT ID_ENTREE, PART FROM D
                    UNION ALL
                    SELECT ID_ENTREE, CAST(0 AS NUMERIC(18,2)) FROM ENTREES
                     WHERE ID_ENTETE = :ID_FICHE AND NATURE_ENTREE = 3) U
                   JOIN ENTREES E ON E.ID_ENTREE = U.ID_ENTREE
                   LEFT JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
             WHERE E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3
             GROUP BY E.ID_ENTREE, E.QUANTITE, E.TAUX_TVA, E.TRANSPORT, E.AUTRES, E.AUTRES_CHARGES,
                      A.VOLUME, A.QTE_RECETTE
             ORDER BY E.ID_ENTREE
              INTO :LIGNE, :CLE, :W_DD, :W_QTE, :W_TAUX, :W_TRANSPORT, :W_AUTRES, :W_CHARGES
        DO BEGIN
            RANG = RANG + 1;
            IF (RANG = NB) THEN
                PART = RESTE;
            ELSE IF (COALESCE(TOTAL_CLE, 0) > 0) THEN
                PART = CAST(RESTE_FICHE * (CLE / TOTAL_CLE) AS NUMERIC(18,2));
            ELSE
                PART = 0;
            RESTE = RESTE - PART;
            -- The figures of VALEURS_PRODUITS_FICHE, from the new H.T.
            W_HT = W_DD + PART;
            W_COUT = W_HT + COALESCE(W_TRANSPORT, 0) + COALESCE(W_AUTRES, 0) + COALESCE(W_CHARGES, 0);
            W_TVA = CAST(W_HT * COALESCE(W_TAUX, 0) / 100 AS NUMERIC(18,2));
            W_TTC = W_HT + W_TVA;
            W_ACHAT = IIF(COALESCE(W_QTE, 0) <> 0, CAST(W_COUT / W_QTE AS NUMERIC(18,2)), 0);
            W_PU = IIF(COALESCE(W_QTE, 0) = 0, 0, CAST(W_HT / W_QTE AS NUMERIC(18,2)));
            UPDATE ENTREES
               SET HT = :W_HT, HT_AVANT_REMISE = :W_HT, VALEUR_DA = :W_HT, DD = NULLIF(:W_DD, 0),
                   COUT_DINARS = :W_COUT, TVA = :W_TVA, TTC = :W_TTC, COUT_ACHAT = :W_ACHAT,
                   P_U_DA = :W_PU, P_U_DA_AV_REM = :W_PU
             WHERE ID_ENTREE = :LIGNE
               AND (HT IS DISTINCT FROM :W_HT OR HT_AVANT_REMISE IS DISTINCT FROM :W_HT
                    OR VALEUR_DA IS DISTINCT FROM :W_HT OR DD IS DISTINCT FROM NULLIF(:W_DD, 0)
                    OR COUT_DINARS IS DISTINCT FROM :W_COUT OR TVA IS DISTINCT FROM :W_TVA
                    OR TTC IS DISTINCT FROM :W_TTC OR COUT_ACHAT IS DISTINCT FROM :W_ACHAT
                    OR P_U_DA IS DISTINCT FROM :W_PU OR P_U_DA_AV_REM IS DISTINCT FROM :W_PU);
        END
    END
    ELSE
    BEGIN
        -- What names none of the sheet's outputs, shared by what each carried before.
        SELECT COALESCE(SUM(COALESCE(S.CONSOMATION, S.HT, 0)), 0), COUNT(*)
          FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
         WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4
           AND NOT EXISTS (SELECT 1 FROM ENTREES E WHERE E.ID_ENTREE = S.ID_LFP AND E.ID_ENTETE = :ID_FICHE
                                                     AND E.NATURE_ENTREE = 3)
          INTO :RESTE_FICHE, :NB_RESTE;
        -- A sheet none of whose lines names an output (nothing consumed yet, or lines that name none)
        -- reaches every output; otherwise an output nothing names keeps its figures.
        IF (NOT EXISTS (SELECT 1 FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                          JOIN ENTREES E ON E.ID_ENTREE = S.ID_LFP
                         WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4 AND E.ID_ENTETE = :ID_FICHE
                           AND E.NATURE_ENTREE = 3)) THEN
            NB_RESTE = NB_RESTE + 1;
        SELECT COALESCE(SUM(MAXVALUE(COALESCE(COUT_DINARS, 0) - COALESCE(AUTRES_CHARGES, 0), 0)), 0),
               COALESCE(SUM(COALESCE(HT, 0)), 0), COALESCE(SUM(COALESCE(QUANTITE, 0)), 0)
          FROM ENTREES WHERE ID_ENTETE = :ID_FICHE AND NATURE_ENTREE = 3
          INTO :TOT_COUT, :TOT_HT, :TOT_QTE;
        RESTE = RESTE_FICHE;
        RANG = 0;
        FOR SELECT E.ID_ENTREE, MAXVALUE(COALESCE(E.COUT_DINARS, 0) - COALESCE(E.AUTRES_CHARGES, 0), 0),
                   COALESCE(E.HT, 0), COALESCE(E.QUANTITE, 0)
              FROM ENTREES E
             WHERE E.ID_ENTETE = :ID_FICHE AND E.NATURE_ENTREE = 3
             ORDER BY E.ID_ENTREE
              INTO :LIGNE, :W_COUT, :W_HT, :W_QTE
        DO BEGIN
            RANG = RANG + 1;
            IF (RANG = NB) THEN
                PART = RESTE;
            ELSE IF (TOT_COUT <> 0) THEN
                PART = CAST(RESTE_FICHE * (CAST(W_COUT AS DOUBLE PRECISION) / TOT_COUT) AS NUMERIC(18,2));
            ELSE IF (TOT_HT <> 0) THEN
                PART = CAST(RESTE_FICHE * (CAST(W_HT AS DOUBLE PRECISION) / TOT_HT) AS NUMERIC(18,2));
            ELSE IF (TOT_QTE <> 0) THEN
                PART = CAST(RESTE_FICHE * (CAST(W_QTE AS DOUBLE PRECISION) / TOT_QTE) AS NUMERIC(18,2));
            ELSE
                PART = 0;
            RESTE = RESTE - PART;
            VALEUR = NULL;
            NOMME = 0;
            SELECT SUM(COALESCE(S.CONSOMATION, S.HT, 0)), COUNT(*)
              FROM ENTETE_SORTIES H JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
             WHERE H.ID_FP = :ID_FICHE AND H.NATURE_SORTIE + 0 = 4 AND S.ID_LFP = :LIGNE
              INTO :VALEUR, :NOMME;
            IF (NOMME > 0 OR NB_RESTE > 0) THEN
                UPDATE ENTREES
                   SET HT = COALESCE(:VALEUR, 0) + :PART, HT_AVANT_REMISE = COALESCE(:VALEUR, 0) + :PART
                 WHERE ID_ENTREE = :LIGNE;
        END

        -- The value the outputs enter stock at, of every output the shares reached.
        EXECUTE PROCEDURE VALEURS_PRODUITS_FICHE(:ID_FICHE, :TYPE_FICHE, IIF(:NB_RESTE > 0, 1, 0));
    END
END^

-- Every production sheet's outputs costed from its consumption (COUTS_PRODUITS_FICHE).
CREATE OR ALTER PROCEDURE REPARTIR_CONSOMMATION_FP
AS
DECLARE VARIABLE FICHE INTEGER;
BEGIN
    FOR SELECT DISTINCT ID_ENTETE FROM ENTREES WHERE NATURE_ENTREE = 3 AND ID_ENTETE IS NOT NULL INTO :FICHE
    DO
        EXECUTE PROCEDURE COUTS_PRODUITS_FICHE(:FICHE);
END^

SET TERM ; ^
