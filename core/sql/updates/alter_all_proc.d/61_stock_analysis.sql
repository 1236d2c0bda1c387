-- Stock analysis: the negative-stock check, the consumption over a period (all depots, one depot,
-- one depot by entry reference), the sales by brand, the monthly stock variations, the balances of
-- the customers and suppliers, the monthly sales recap, the purchases by supplier and article, the
-- movement journals and the weekly dashboard.
--
-- Every list here is grouped in one pass over the lines it reads (derived tables grouped first, then
-- joined to the articles), never a loop that sums per article or per month with a query of its own:
-- a report over a year of lines costs one read of each table it names. Costs are those the lines
-- carry (the exit lines' CONSOMATION, the cost they left stock with), never an average cost worked
-- out again per row. Months are matched on their number, a company database holding one fiscal
-- year; their names come from PERIODES, or the French name when the year has none yet.
SET TERM ^ ;

-- The twelve months of the year with their names.
CREATE OR ALTER PROCEDURE MOIS_EXERCICE
RETURNS (CODE_MOIS SMALLINT, MOIS VARCHAR(20))
AS
BEGIN
    CODE_MOIS = 1;
    WHILE (CODE_MOIS <= 12) DO
    BEGIN
        MOIS = NULL;
        SELECT FIRST 1 P.MOIS FROM PERIODES P WHERE P.CODE = :CODE_MOIS INTO :MOIS;
        IF (MOIS IS NULL) THEN
            MOIS = DECODE(CODE_MOIS, 1, 'Janvier', 2, 'Février', 3, 'Mars', 4, 'Avril', 5, 'Mai', 6, 'Juin',
                          7, 'Juillet', 8, 'Août', 9, 'Septembre', 10, 'Octobre', 11, 'Novembre', 'Décembre');
        SUSPEND;
        CODE_MOIS = CODE_MOIS + 1;
    END
END^

-- ====================================================================================================
-- Negative stock
-- ====================================================================================================
-- The rows of the depot stock cards (FICHE_DE_STOCK_DEPOT) up to D after which an article's stock in a
-- depot is below zero. The running stock of every card is worked out by one ordered pass over the
-- movements (VIEW_CALCUL_STOCK, in the depot card's order: date, entries before exits, line key); only
-- the cards that go below zero somewhere are then read as cards, so that each row listed is the
-- card's own row with its label, party, costs and running stock. Services and articles not kept in
-- stock have no stock to check.
CREATE OR ALTER PROCEDURE CHECK_NEGATIVE_STOCK (D DATE)
RETURNS (
    ID_ES INTEGER, ID_ARTICLE INTEGER, ART_ID INTEGER, MAG_ID INTEGER, NUM VARCHAR(12), DATE_OPER DATE,
    LIBELLE VARCHAR(128), CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6),
    STOCK NUMERIC(18,6), COUT NUMERIC(18,2), PRIX_VENTE NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2),
    VALEUR_SORTIE NUMERIC(18,2), VALEUR_STOCK NUMERIC(18,2), P_A_M_P NUMERIC(18,2), OPER VARCHAR(1))
AS
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE CUR_M INTEGER;
DECLARE VARIABLE CUR_A INTEGER;
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE COLONNE SMALLINT;
DECLARE VARIABLE O SMALLINT;
DECLARE VARIABLE RUNNING NUMERIC(18,6);
DECLARE VARIABLE NEGATIVE SMALLINT;
BEGIN
    CUR_M = NULL;
    CUR_A = NULL;
    RUNNING = 0;
    NEGATIVE = 0;
    FOR SELECT V.ID_MAGAZIN, V.ID_ARTICLE, V.OPER, V.COLONNE, V.QUANTITE
          FROM VIEW_CALCUL_STOCK V
         WHERE V.ID_ARTICLE IS NOT NULL AND V.ID_MAGAZIN IS NOT NULL AND V.OPER IS NOT NULL
           AND (V.DATE_OPER <= :D OR V.RANG = 1)
         ORDER BY V.ID_MAGAZIN, V.ID_ARTICLE, V.DATE_OPER, V.OPER, V.ID_ES, V.RANG
          INTO :M, :A, :O, :COLONNE, :Q
    DO BEGIN
        IF (M IS DISTINCT FROM CUR_M OR A IS DISTINCT FROM CUR_A) THEN
        BEGIN
            IF (NEGATIVE = 1) THEN
                FOR SELECT F.ID_ES, F.NUM, F.DATE_OPER, F.LIBELLE, F.CLIENT_FOURNISSEUR, F.ENTREE, F.SORTIE,
                           F.STOCK, F.COUT, F.PRIX_VENTE, F.VALEUR_ENTREE, F.VALEUR_SORTIE, F.VALEUR_STOCK,
                           F.P_A_M_P, F.OPER
                      FROM FICHE_DE_STOCK_DEPOT(:D, :CUR_A, :CUR_M) F
                      JOIN ARTICLES AR ON AR.ID_ART = :CUR_A
                     WHERE F.STOCK < 0 AND COALESCE(AR.MATIERE, 0) <> 1 AND COALESCE(AR.GESTION_STOCK, 1) <> 0
                      INTO :ID_ES, :NUM, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE, :STOCK,
                           :COUT, :PRIX_VENTE, :VALEUR_ENTREE, :VALEUR_SORTIE, :VALEUR_STOCK, :P_A_M_P, :OPER
                DO BEGIN
                    ID_ARTICLE = CUR_A;
                    ART_ID = CUR_A;
                    MAG_ID = CUR_M;
                    SUSPEND;
                END
            CUR_M = M;
            CUR_A = A;
            RUNNING = 0;
            NEGATIVE = 0;
        END
        -- An other exit of a negative quantity is an entry on the depot card: it brings -Q back.
        IF (O = 1) THEN
            RUNNING = RUNNING + IIF(COLONNE = 3, -Q, Q);
        ELSE
            RUNNING = RUNNING - Q;
        IF (RUNNING < 0) THEN
            NEGATIVE = 1;
    END
    IF (NEGATIVE = 1) THEN
        FOR SELECT F.ID_ES, F.NUM, F.DATE_OPER, F.LIBELLE, F.CLIENT_FOURNISSEUR, F.ENTREE, F.SORTIE,
                   F.STOCK, F.COUT, F.PRIX_VENTE, F.VALEUR_ENTREE, F.VALEUR_SORTIE, F.VALEUR_STOCK,
                   F.P_A_M_P, F.OPER
              FROM FICHE_DE_STOCK_DEPOT(:D, :CUR_A, :CUR_M) F
              JOIN ARTICLES AR ON AR.ID_ART = :CUR_A
             WHERE F.STOCK < 0 AND COALESCE(AR.MATIERE, 0) <> 1 AND COALESCE(AR.GESTION_STOCK, 1) <> 0
              INTO :ID_ES, :NUM, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE, :STOCK,
                   :COUT, :PRIX_VENTE, :VALEUR_ENTREE, :VALEUR_SORTIE, :VALEUR_STOCK, :P_A_M_P, :OPER
        DO BEGIN
            ID_ARTICLE = CUR_A;
            ART_ID = CUR_A;
            MAG_ID = CUR_M;
            SUSPEND;
        END
END^

-- ====================================================================================================
-- Consumption
-- ====================================================================================================
-- What left stock through exit documents over a period, net of the sales credit notes (kind 5), per
-- article, wholesale flag and supply-and-fit flag; the value is the cost the lines left with
-- (CONSOMATION). Every exit kind other than 5 counts, whatever its DESTOCKER flag. Services (kind 1)
-- and articles without a kind are left out. An empty GROS or F_P counts as 0, the value the
-- consumption commands write into such lines before opening the report.
CREATE OR ALTER PROCEDURE CONSOMMATION_ALL (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, ARTICLE VARCHAR(128), FAMILLE VARCHAR(128), MATIERE INTEGER, IMPORT INTEGER,
    FP SMALLINT, GROS SMALLINT, QTE NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_ARTICLE, A.DESIGNATION, F.FAMILLE, A.MATIERE, A.IMPORTATION, S.FP, S.GROS, S.QTE, S.VALEUR
          FROM (SELECT ID_ARTICLE, COALESCE(F_P, 0) AS FP, COALESCE(GROS, 0) AS GROS,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6))) AS QTE,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * COALESCE(CONSOMATION, 0)) AS VALEUR
                  FROM SORTIES
                 WHERE DATE_PIECE BETWEEN :D1 AND :D2 AND ID_ARTICLE IS NOT NULL AND NATURE_SORTIE IS NOT NULL
                 GROUP BY ID_ARTICLE, COALESCE(F_P, 0), COALESCE(GROS, 0)) S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.MATIERE <> 1
         ORDER BY A.DESIGNATION, S.ID_ARTICLE, S.GROS, S.FP
          INTO :ID_ART, :ARTICLE, :FAMILLE, :MATIERE, :IMPORT, :FP, :GROS, :QTE, :VALEUR
    DO BEGIN
        COUT = IIF(QTE <> 0, VALEUR / QTE, 0);
        SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE CONSOMMATION_DEPOT (D1 DATE, D2 DATE, ID_MAGAZIN INTEGER)
RETURNS (
    ID_ART INTEGER, ARTICLE VARCHAR(128), FAMILLE VARCHAR(128), MATIERE INTEGER, IMPORT INTEGER,
    FP SMALLINT, GROS SMALLINT, QTE NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_ARTICLE, A.DESIGNATION, F.FAMILLE, A.MATIERE, A.IMPORTATION, S.FP, S.GROS, S.QTE, S.VALEUR
          FROM (SELECT ID_ARTICLE, COALESCE(F_P, 0) AS FP, COALESCE(GROS, 0) AS GROS,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6))) AS QTE,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * COALESCE(CONSOMATION, 0)) AS VALEUR
                  FROM SORTIES
                 WHERE ID_MAGAZIN = :ID_MAGAZIN AND DATE_PIECE BETWEEN :D1 AND :D2 AND ID_ARTICLE IS NOT NULL
                   AND NATURE_SORTIE IS NOT NULL
                 GROUP BY ID_ARTICLE, COALESCE(F_P, 0), COALESCE(GROS, 0)) S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.MATIERE <> 1
         ORDER BY A.DESIGNATION, S.ID_ARTICLE, S.GROS, S.FP
          INTO :ID_ART, :ARTICLE, :FAMILLE, :MATIERE, :IMPORT, :FP, :GROS, :QTE, :VALEUR
    DO BEGIN
        COUT = IIF(QTE <> 0, VALEUR / QTE, 0);
        SUSPEND;
    END
END^

-- Entry-reference mode: the same per article and entry reference; each line left with its
-- reference's cost, so the cost of a row is its reference's.
CREATE OR ALTER PROCEDURE CONSOMMATION_DEPOT_REF_ENTREE (DU DATE, AU DATE, ID_MAGAZIN INTEGER)
RETURNS (
    ID_ART INTEGER, ARTICLE VARCHAR(128), REF_ENTREE VARCHAR(12), FAMILLE VARCHAR(128), MATIERE INTEGER,
    IMPORT INTEGER, FP SMALLINT, GROS SMALLINT, QTE NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_ARTICLE, A.DESIGNATION, S.REF_ENTREE, F.FAMILLE, A.MATIERE, A.IMPORTATION, S.FP, S.GROS,
               S.QTE, S.VALEUR
          FROM (SELECT ID_ARTICLE, REF_ENTREE, COALESCE(F_P, 0) AS FP, COALESCE(GROS, 0) AS GROS,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6))) AS QTE,
                       SUM(IIF(NATURE_SORTIE = 5, -1, 1) * COALESCE(CONSOMATION, 0)) AS VALEUR
                  FROM SORTIES
                 WHERE ID_MAGAZIN = :ID_MAGAZIN AND DATE_PIECE BETWEEN :DU AND :AU AND ID_ARTICLE IS NOT NULL
                   AND NATURE_SORTIE IS NOT NULL
                 GROUP BY ID_ARTICLE, REF_ENTREE, COALESCE(F_P, 0), COALESCE(GROS, 0)) S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.MATIERE <> 1
         ORDER BY A.DESIGNATION, S.ID_ARTICLE, S.REF_ENTREE, S.GROS, S.FP
          INTO :ID_ART, :ARTICLE, :REF_ENTREE, :FAMILLE, :MATIERE, :IMPORT, :FP, :GROS, :QTE, :VALEUR
    DO BEGIN
        COUT = IIF(QTE <> 0, VALEUR / QTE, 0);
        SUSPEND;
    END
END^

-- ====================================================================================================
-- Sales by brand
-- ====================================================================================================
-- Every brand, also those without articles or movements: the opening inventory dated from DU on, the
-- period's entry lines (HT), the cost of its exit lines (CONSOMATION) and their sales (HT).
CREATE OR ALTER PROCEDURE INVENTAIRES_MARQUES (DU DATE, AU DATE)
RETURNS (
    ID_MARQUE INTEGER, DESIGNATION VARCHAR(128), VAL_INI NUMERIC(18,2), VAL_ENT NUMERIC(18,2),
    VAL_SRT NUMERIC(18,2), VALEUR NUMERIC(18,2), VENTES NUMERIC(18,2), MARGES NUMERIC(18,2))
AS
BEGIN
    FOR SELECT M.ID_MARQUE, M.MARQUE, COALESCE(I.V, 0), COALESCE(E.V, 0), COALESCE(S.C, 0), COALESCE(S.V, 0)
          FROM MARQUES M
          LEFT JOIN (SELECT A.ID_MARQUE, SUM(X.VALEUR) AS V
                       FROM INVENTAIRE X JOIN ARTICLES A ON A.ID_ART = X.ID_ARTICLE
                      WHERE X.DATE_INVENTAIRE >= :DU GROUP BY A.ID_MARQUE) I ON I.ID_MARQUE = M.ID_MARQUE
          LEFT JOIN (SELECT A.ID_MARQUE, SUM(Y.V) AS V
                       FROM (SELECT ID_ARTICLE, SUM(HT) AS V FROM ENTREES
                              WHERE DATE_ENTREE BETWEEN :DU AND :AU GROUP BY ID_ARTICLE) Y
                       JOIN ARTICLES A ON A.ID_ART = Y.ID_ARTICLE GROUP BY A.ID_MARQUE) E
                 ON E.ID_MARQUE = M.ID_MARQUE
          LEFT JOIN (SELECT A.ID_MARQUE, SUM(Z.C) AS C, SUM(Z.V) AS V
                       FROM (SELECT ID_ARTICLE, SUM(CONSOMATION) AS C, SUM(HT) AS V FROM SORTIES
                              WHERE DATE_PIECE BETWEEN :DU AND :AU GROUP BY ID_ARTICLE) Z
                       JOIN ARTICLES A ON A.ID_ART = Z.ID_ARTICLE GROUP BY A.ID_MARQUE) S
                 ON S.ID_MARQUE = M.ID_MARQUE
         ORDER BY M.MARQUE, M.ID_MARQUE
          INTO :ID_MARQUE, :DESIGNATION, :VAL_INI, :VAL_ENT, :VAL_SRT, :VENTES
    DO BEGIN
        VALEUR = VAL_INI + VAL_ENT - VAL_SRT;
        MARGES = VENTES - VAL_SRT;
        SUSPEND;
    END
END^

-- ====================================================================================================
-- Monthly stock variations
-- ====================================================================================================
-- Month by month, each month starting from the previous month's end: purchases (import files at their
-- stock value, local purchases, plus the transfers), purchase credit notes, consumption (other exits
-- of a positive cost, plus the transfers) and returns (other exits of a negative cost). M restricts
-- every figure to one type of article (2 raw materials and packaging, 3 goods for resale, 4 finished
-- products; any other value: every article), so the figures are read from the lines, which know
-- their article: the import lines' VALEUR_STOCK and the local purchase and credit-note lines' HT,
-- dated by their header.
CREATE OR ALTER PROCEDURE BALANCE_STOCK_MENSUEL (M SMALLINT)
RETURNS (
    CODE_MOIS SMALLINT, MOIS VARCHAR(20), VAL_STK_INI NUMERIC(18,2), ACHAT_IMPO NUMERIC(18,2),
    ACHAT_LOC NUMERIC(18,2), AVOIR_ACHAT NUMERIC(18,2), CONSOMMATIONS NUMERIC(18,2),
    AVOIR_VENTE NUMERIC(18,2), STOCK_FINAL NUMERIC(18,2))
AS
DECLARE VARIABLE TOUS SMALLINT;
DECLARE VARIABLE TR NUMERIC(18,2);
BEGIN
    TOUS = IIF(M IN (2, 3, 4), 0, 1);
    SELECT COALESCE(SUM(I.VALEUR), 0) FROM INVENTAIRE I JOIN ARTICLES A ON A.ID_ART = I.ID_ARTICLE
     WHERE :TOUS = 1 OR A.MATIERE = :M OR (:M = 2 AND A.MATIERE = 5)
      INTO :STOCK_FINAL;
    FOR SELECT P.CODE_MOIS, P.MOIS, COALESCE(X.IMPO, 0), COALESCE(X.LOC, 0), COALESCE(X.AVA, 0),
               COALESCE(X.CONS, 0), COALESCE(X.AVV, 0), COALESCE(X.TR, 0)
          FROM MOIS_EXERCICE P
          LEFT JOIN (
            SELECT L.MOIS_N, SUM(L.IMPO) AS IMPO, SUM(L.LOC) AS LOC, SUM(L.AVA) AS AVA, SUM(L.CONS) AS CONS,
                   SUM(L.AVV) AS AVV, SUM(L.TR) AS TR
              FROM (
                SELECT EXTRACT(MONTH FROM IIF(E.NATURE_ENTREE = 1, H.DATE_D10, H.DATE_FACT)) AS MOIS_N,
                       IIF(E.NATURE_ENTREE = 1, E.VALEUR_STOCK, 0) AS IMPO,
                       IIF(E.NATURE_ENTREE = 2, E.HT, 0) AS LOC, IIF(E.NATURE_ENTREE = 4, E.HT, 0) AS AVA,
                       CAST(0 AS NUMERIC(18,2)) AS CONS, CAST(0 AS NUMERIC(18,2)) AS AVV,
                       CAST(0 AS NUMERIC(18,2)) AS TR
                  FROM ENTREES E
                  JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = E.ID_ENTETE
                  JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
                 WHERE E.NATURE_ENTREE IN (1, 2, 4)
                   AND (:TOUS = 1 OR A.MATIERE = :M OR (:M = 2 AND A.MATIERE = 5))
                UNION ALL
                SELECT EXTRACT(MONTH FROM S.DATE_PIECE), 0, 0, 0, IIF(S.CONSOMATION > 0, S.CONSOMATION, 0),
                       IIF(S.CONSOMATION < 0, -S.CONSOMATION, 0), 0
                  FROM SORTIES S
                  JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
                 WHERE S.NATURE_SORTIE = 10
                   AND (:TOUS = 1 OR A.MATIERE = :M OR (:M = 2 AND A.MATIERE = 5))
                UNION ALL
                SELECT EXTRACT(MONTH FROM T.DATE_PIECE), 0, 0, 0, 0, 0, T.HT
                  FROM LIGNES_TRANSFERT T
                  JOIN ARTICLES A ON A.ID_ART = T.ID_ARTICLE
                 WHERE :TOUS = 1 OR A.MATIERE = :M OR (:M = 2 AND A.MATIERE = 5)
              ) L
             GROUP BY L.MOIS_N
          ) X ON X.MOIS_N = P.CODE_MOIS
         ORDER BY P.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :ACHAT_IMPO, :ACHAT_LOC, :AVOIR_ACHAT, :CONSOMMATIONS, :AVOIR_VENTE, :TR
    DO BEGIN
        VAL_STK_INI = STOCK_FINAL;
        ACHAT_LOC = ACHAT_LOC + TR;
        CONSOMMATIONS = CONSOMMATIONS + TR;
        STOCK_FINAL = VAL_STK_INI + ACHAT_IMPO + ACHAT_LOC - AVOIR_ACHAT - CONSOMMATIONS + AVOIR_VENTE;
        SUSPEND;
    END
END^

-- One depot: the transfers it received count as purchases, those it sent as consumption. ANNEE keeps
-- the documents of that year (every year when empty or 0).
CREATE OR ALTER PROCEDURE BALANCE_STOCK_MENSUEL_DEPOT (ID_MAGAZIN INTEGER, ANNEE INTEGER)
RETURNS (
    CODE_MOIS SMALLINT, MOIS VARCHAR(20), VAL_STK_INI NUMERIC(18,2), ACHAT_IMPO NUMERIC(18,2),
    ACHAT_LOC NUMERIC(18,2), AVOIR_ACHAT NUMERIC(18,2), CONSOMMATIONS NUMERIC(18,2),
    AVOIR_VENTE NUMERIC(18,2), STOCK_FINAL NUMERIC(18,2))
AS
DECLARE VARIABLE A INTEGER;
BEGIN
    A = COALESCE(ANNEE, 0);
    SELECT COALESCE(SUM(I.VALEUR), 0) FROM INVENTAIRE I WHERE I.ID_MAGAZIN = :ID_MAGAZIN INTO :STOCK_FINAL;
    FOR SELECT P.CODE_MOIS, P.MOIS, COALESCE(X.IMPO, 0), COALESCE(X.LOC, 0), COALESCE(X.AVA, 0),
               COALESCE(X.CONS, 0), COALESCE(X.AVV, 0)
          FROM MOIS_EXERCICE P
          LEFT JOIN (
            SELECT L.MOIS_N, SUM(L.IMPO) AS IMPO, SUM(L.LOC) AS LOC, SUM(L.AVA) AS AVA, SUM(L.CONS) AS CONS,
                   SUM(L.AVV) AS AVV
              FROM (
                SELECT EXTRACT(MONTH FROM H.D) AS MOIS_N, IIF(H.NATURE_ENTREE = 1, H.VALEUR_STOCK, 0) AS IMPO,
                       IIF(H.NATURE_ENTREE = 2, H.TOTAL_HT, 0) AS LOC, IIF(H.NATURE_ENTREE = 4, H.TOTAL_HT, 0) AS AVA,
                       CAST(0 AS NUMERIC(18,2)) AS CONS, CAST(0 AS NUMERIC(18,2)) AS AVV
                  FROM (SELECT NATURE_ENTREE, VALEUR_STOCK, TOTAL_HT,
                               IIF(NATURE_ENTREE = 1, DATE_D10, DATE_FACT) AS D
                          FROM ENTETE_ENTREES
                         WHERE ID_MAGAZIN = :ID_MAGAZIN AND NATURE_ENTREE IN (1, 2, 4)) H
                 WHERE :A = 0 OR EXTRACT(YEAR FROM H.D) = :A
                UNION ALL
                SELECT EXTRACT(MONTH FROM S.DATE_PIECE), 0, 0, 0, IIF(S.CONSOMATION > 0, S.CONSOMATION, 0),
                       IIF(S.CONSOMATION < 0, -S.CONSOMATION, 0)
                  FROM SORTIES S
                 WHERE S.ID_MAGAZIN = :ID_MAGAZIN AND S.NATURE_SORTIE = 10
                   AND (:A = 0 OR EXTRACT(YEAR FROM S.DATE_PIECE) = :A)
                UNION ALL
                SELECT EXTRACT(MONTH FROM T.DATE_PIECE), 0, T.HT, 0, 0, 0
                  FROM LIGNES_TRANSFERT T
                 WHERE T.ID_MAGAZIN_2 = :ID_MAGAZIN AND (:A = 0 OR EXTRACT(YEAR FROM T.DATE_PIECE) = :A)
                UNION ALL
                SELECT EXTRACT(MONTH FROM T.DATE_PIECE), 0, 0, 0, T.HT, 0
                  FROM LIGNES_TRANSFERT T
                 WHERE T.ID_MAGAZIN_1 = :ID_MAGAZIN AND (:A = 0 OR EXTRACT(YEAR FROM T.DATE_PIECE) = :A)
              ) L
             GROUP BY L.MOIS_N
          ) X ON X.MOIS_N = P.CODE_MOIS
         ORDER BY P.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :ACHAT_IMPO, :ACHAT_LOC, :AVOIR_ACHAT, :CONSOMMATIONS, :AVOIR_VENTE
    DO BEGIN
        VAL_STK_INI = STOCK_FINAL;
        STOCK_FINAL = VAL_STK_INI + ACHAT_IMPO + ACHAT_LOC - AVOIR_ACHAT - CONSOMMATIONS + AVOIR_VENTE;
        SUSPEND;
    END
END^

-- ====================================================================================================
-- Period reports over the documents
-- ====================================================================================================
-- The balance of the suppliers and of the customers: one row per party of that side (those of the
-- payables and of the receivables) with its balance before the period, the period's documents raising it
-- (TOTAL_ACHATS: local purchases, import files and the invoices attached to them; TOTAL_VENTES: every
-- sale carrying the receivable) and their number (local purchases; invoices and delivery notes), those
-- lowering it (purchase credit notes; credit notes and customer returns), the settlements of every kind
-- of that side and its balance, as SOLDES_TIERS gives them, so that SOLDE is the party's SOLDE_FOURN or
-- SOLDE_CLIENT. An invoice made of delivery notes does not carry the receivable, its notes do, so that
-- the sale is counted once.
CREATE OR ALTER PROCEDURE BALANCE_FOURNISSEURS_LOC (D1 DATE, D2 DATE)
RETURNS (
    ID_F INTEGER, NOM_FOURN VARCHAR(128), ROTATION INTEGER, SOLDE_INI NUMERIC(18,2),
    TOTAL_ACHATS NUMERIC(18,2), TOTAL_AVOIRS NUMERIC(18,2), TOTAL_REGLEMENT NUMERIC(18,2), SOLDE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_TIER, C.DENOMINATION, S.ROTATION, S.SOLDE_INI, S.DOCUMENTS, S.AVOIRS, S.REGLEMENTS, S.SOLDE
          FROM SOLDES_TIERS(:D1, :D2) S
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = S.ID_TIER
         WHERE S.SENS = 0 AND S.ID_TIER > 0
         ORDER BY C.DENOMINATION
          INTO :ID_F, :NOM_FOURN, :ROTATION, :SOLDE_INI, :TOTAL_ACHATS, :TOTAL_AVOIRS, :TOTAL_REGLEMENT, :SOLDE
    DO
        SUSPEND;
END^

CREATE OR ALTER PROCEDURE BALANCE_CLIENTS (D1 DATE, D2 DATE)
RETURNS (
    ID_C INTEGER, NOM_CLIENT VARCHAR(128), ROTATION INTEGER, SOLDE_INI NUMERIC(18,2),
    TOTAL_VENTES NUMERIC(18,2), TOTAL_AVOIRS NUMERIC(18,2), TOTAL_REGLEMENT NUMERIC(18,2), SOLDE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_TIER, C.DENOMINATION, S.ROTATION, S.SOLDE_INI, S.DOCUMENTS, S.AVOIRS, S.REGLEMENTS, S.SOLDE
          FROM SOLDES_TIERS(:D1, :D2) S
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = S.ID_TIER
         WHERE S.SENS = 1 AND S.ID_TIER > 0
         ORDER BY C.DENOMINATION
          INTO :ID_C, :NOM_CLIENT, :ROTATION, :SOLDE_INI, :TOTAL_VENTES, :TOTAL_AVOIRS, :TOTAL_REGLEMENT, :SOLDE
    DO
        SUSPEND;
END^

-- Sales and their credit notes and returns (VENTES_ENTETES, by SENS) month by month; the sums other
-- than HT, the credit notes and the costs stay empty for a month without a sale.
CREATE OR ALTER PROCEDURE BALANCE_VENTES_MENSUEL
RETURNS (
    CODE_MOIS SMALLINT, MOIS VARCHAR(20), AVOIR NUMERIC(18,2), HT NUMERIC(18,2), TVA NUMERIC(18,2),
    TTC NUMERIC(18,2), TIMBRE NUMERIC(18,2), REMISE NUMERIC(18,2), T_FACT NUMERIC(18,2), T_REGT NUMERIC(18,2),
    CA NUMERIC(18,2), CONS NUMERIC(18,2), MARGE NUMERIC(18,2))
AS
DECLARE VARIABLE COUT_VENTES NUMERIC(18,2);
DECLARE VARIABLE COUT_AVOIRS NUMERIC(18,2);
BEGIN
    FOR SELECT P.CODE_MOIS, P.MOIS, COALESCE(V.HT, 0), V.TVA, V.TTC, V.TIMBRE, V.REMISE, V.T_FACT,
               COALESCE(V.CONS, 0), COALESCE(A.HT, 0), COALESCE(A.CONS, 0), R.MONTANT
          FROM MOIS_EXERCICE P
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_PIECE) AS MOIS_N, SUM(TOTAL_HT) AS HT, SUM(TOTAL_TVA) AS TVA,
                            SUM(TOTAL_TTC) AS TTC, SUM(TIMBRE) AS TIMBRE, SUM(REMISE) AS REMISE,
                            SUM(TOTAL_FACTURE) AS T_FACT, SUM(TOTAL_CONSOMMATION) AS CONS
                       FROM VENTES_ENTETES WHERE SENS = 1
                      GROUP BY 1) V ON V.MOIS_N = P.CODE_MOIS
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_PIECE) AS MOIS_N, SUM(TOTAL_HT) AS HT,
                            SUM(TOTAL_CONSOMMATION) AS CONS
                       FROM VENTES_ENTETES WHERE SENS = -1
                      GROUP BY 1) A ON A.MOIS_N = P.CODE_MOIS
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_REGT) AS MOIS_N, SUM(MONTANT) AS MONTANT
                       FROM REGL_TIERS WHERE TYPE_REGT = 1
                      GROUP BY 1) R ON R.MOIS_N = P.CODE_MOIS
         ORDER BY P.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :HT, :TVA, :TTC, :TIMBRE, :REMISE, :T_FACT, :COUT_VENTES, :AVOIR, :COUT_AVOIRS,
               :T_REGT
    DO BEGIN
        CA = HT - AVOIR;
        CONS = COUT_VENTES - COUT_AVOIRS;
        MARGE = CA - CONS;
        SUSPEND;
    END
END^

-- Local purchase lines (kind 2) per supplier and article: quantity, average unit price, amount.
CREATE OR ALTER PROCEDURE ACHATS_LOC_ART_FOUR (D1 DATE, D2 DATE)
RETURNS (
    ID_F INTEGER, NOM_FOURN VARCHAR(64), ID_A INTEGER, NOM_PRODUIT VARCHAR(64), TOTAL_QUANTITE NUMERIC(18,6),
    MOYEN_P_U NUMERIC(18,2), TOTAL_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT E.ID_FOUR, SUBSTRING(C.DENOMINATION FROM 1 FOR 64), E.ID_ARTICLE,
               SUBSTRING(A.DESIGNATION FROM 1 FOR 64), SUM(E.QUANTITE), AVG(E.P_U_DA), SUM(E.HT)
          FROM ENTREES E
          JOIN CLIENTS C ON C.ID_CLIENT = E.ID_FOUR
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
         WHERE E.NATURE_ENTREE = 2 AND E.DATE_ENTREE BETWEEN :D1 AND :D2
         GROUP BY E.ID_FOUR, C.DENOMINATION, E.ID_ARTICLE, A.DESIGNATION
         ORDER BY C.DENOMINATION, A.DESIGNATION
          INTO :ID_F, :NOM_FOURN, :ID_A, :NOM_PRODUIT, :TOTAL_QUANTITE, :MOYEN_P_U, :TOTAL_HT
    DO SUSPEND;
END^

-- Import lines (kind 1): the average of their cost, the sum of their stock value.
CREATE OR ALTER PROCEDURE ACHATS_IMP_ART_FOUR (D1 DATE, D2 DATE)
RETURNS (
    ID_F INTEGER, NOM_FOURN VARCHAR(64), ID_A INTEGER, NOM_PRODUIT VARCHAR(64), TOTAL_QUANTITE NUMERIC(18,6),
    MOYEN_P_U NUMERIC(18,2), TOTAL_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT E.ID_FOUR, SUBSTRING(C.DENOMINATION FROM 1 FOR 64), E.ID_ARTICLE,
               SUBSTRING(A.DESIGNATION FROM 1 FOR 64), SUM(E.QUANTITE), AVG(E.COUT_ACHAT), SUM(E.VALEUR_STOCK)
          FROM ENTREES E
          JOIN CLIENTS C ON C.ID_CLIENT = E.ID_FOUR
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
         WHERE E.NATURE_ENTREE = 1 AND E.DATE_ENTREE BETWEEN :D1 AND :D2
         GROUP BY E.ID_FOUR, C.DENOMINATION, E.ID_ARTICLE, A.DESIGNATION
         ORDER BY C.DENOMINATION, A.DESIGNATION
          INTO :ID_F, :NOM_FOURN, :ID_A, :NOM_PRODUIT, :TOTAL_QUANTITE, :MOYEN_P_U, :TOTAL_HT
    DO SUSPEND;
END^

-- One article month by month: stock value carried from its opening inventory, purchases, credit
-- notes, sales (VENTES_LIGNES of kinds 1 and 2, as this card has always counted them) with their cost,
-- and sales credit notes.
CREATE OR ALTER PROCEDURE VENTES_MENSUEL_PRODUIT (ID_ART INTEGER)
RETURNS (
    CODE_MOIS SMALLINT, MOIS VARCHAR(20), VAL_STK_INI NUMERIC(18,2), ACHAT_IMPO NUMERIC(18,2),
    ACHAT_LOC NUMERIC(18,2), AVOIR_ACHAT NUMERIC(18,2), CONSOMMATIONS NUMERIC(18,2),
    AVOIR_VENTE NUMERIC(18,2), STOCK_FINAL NUMERIC(18,2), TOTAL_VENTE NUMERIC(18,2), CA NUMERIC(18,2),
    MARGE NUMERIC(18,2))
AS
DECLARE VARIABLE COUT NUMERIC(18,2);
BEGIN
    SELECT COALESCE(SUM(VALEUR), 0) FROM INVENTAIRE WHERE ID_ARTICLE = :ID_ART INTO :STOCK_FINAL;
    FOR SELECT P.CODE_MOIS, P.MOIS, COALESCE(E.IMPO, 0), COALESCE(E.LOC, 0), COALESCE(E.AVA, 0),
               COALESCE(S.VT, 0), COALESCE(S.COUT, 0), COALESCE(S.AVV, 0)
          FROM MOIS_EXERCICE P
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_ENTREE) AS MOIS_N,
                            SUM(IIF(NATURE_ENTREE = 1, VALEUR_STOCK, 0)) AS IMPO,
                            SUM(IIF(NATURE_ENTREE = 2, HT, 0)) AS LOC,
                            SUM(IIF(NATURE_ENTREE = 4, VALEUR_STOCK, 0)) AS AVA
                       FROM ENTREES WHERE ID_ARTICLE = :ID_ART AND NATURE_ENTREE IN (1, 2, 4)
                      GROUP BY 1) E ON E.MOIS_N = P.CODE_MOIS
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_PIECE) AS MOIS_N,
                            SUM(IIF(NATURE_SORTIE IN (1, 2), HT, 0)) AS VT,
                            SUM(IIF(NATURE_SORTIE IN (1, 2), CONSOMATION, 0)) AS COUT,
                            SUM(IIF(NATURE_SORTIE = 5, HT, 0)) AS AVV
                       FROM VENTES_LIGNES WHERE ID_ARTICLE = :ID_ART AND NATURE_SORTIE IN (1, 2, 5)
                      GROUP BY 1) S ON S.MOIS_N = P.CODE_MOIS
         ORDER BY P.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :ACHAT_IMPO, :ACHAT_LOC, :AVOIR_ACHAT, :TOTAL_VENTE, :COUT, :AVOIR_VENTE
    DO BEGIN
        VAL_STK_INI = STOCK_FINAL;
        CONSOMMATIONS = COUT - AVOIR_VENTE;
        STOCK_FINAL = VAL_STK_INI + ACHAT_IMPO + ACHAT_LOC - AVOIR_ACHAT - CONSOMMATIONS + AVOIR_VENTE;
        CA = TOTAL_VENTE - AVOIR_VENTE;
        MARGE = CA - CONSOMMATIONS;
        SUSPEND;
    END
END^

-- ====================================================================================================
-- Movement journals: one row per article (and depot, where named) and unit price or cost.
-- ====================================================================================================
CREATE OR ALTER PROCEDURE MVT_SORTIES (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, ID_MAGAZIN INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12),
    FAMILLE VARCHAR(64), QTE NUMERIC(18,6), PRIX_U NUMERIC(18,2), MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, S.ID_MAGAZIN, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), S.Q, S.PRIX_UNITAIRE, S.HT
          FROM (SELECT ID_ARTICLE, ID_MAGAZIN, PRIX_UNITAIRE, SUM(CAST(QUANTITE AS NUMERIC(18,6))) AS Q,
                       SUM(HT) AS HT
                  FROM VENTES_LIGNES WHERE NATURE_SORTIE IN (1, 2) AND DATE_PIECE BETWEEN :D1 AND :D2
                 GROUP BY ID_ARTICLE, ID_MAGAZIN, PRIX_UNITAIRE) S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
          INTO :ID_ART, :ID_MAGAZIN, :REF, :DESIGNATION, :UNITE, :FAMILLE, :QTE, :PRIX_U, :MNT_HT
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE MVT_AV_SORTIES (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    QTE NUMERIC(18,6), PRIX_U NUMERIC(18,2), MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), S.Q, S.PRIX_UNITAIRE, S.HT
          FROM (SELECT ID_ARTICLE, PRIX_UNITAIRE, SUM(CAST(QUANTITE AS NUMERIC(18,6))) AS Q, SUM(HT) AS HT
                  FROM SORTIES WHERE NATURE_SORTIE = 5 AND DATE_PIECE BETWEEN :D1 AND :D2
                 GROUP BY ID_ARTICLE, PRIX_UNITAIRE) S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
          INTO :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :QTE, :PRIX_U, :MNT_HT
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE MVT_ENTREES_LOC (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, ID_MAGAZIN INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12),
    FAMILLE VARCHAR(64), QTE NUMERIC(18,6), PRIX_U NUMERIC(18,2), MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, E.ID_MAGAZIN, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), E.Q, E.COUT_ACHAT, E.HT
          FROM (SELECT ID_ARTICLE, ID_MAGAZIN, COUT_ACHAT, SUM(QUANTITE) AS Q, SUM(HT) AS HT
                  FROM ENTREES WHERE NATURE_ENTREE = 2 AND DATE_ENTREE BETWEEN :D1 AND :D2
                 GROUP BY ID_ARTICLE, ID_MAGAZIN, COUT_ACHAT) E
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
          INTO :ID_ART, :ID_MAGAZIN, :REF, :DESIGNATION, :UNITE, :FAMILLE, :QTE, :PRIX_U, :MNT_HT
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE MVT_ENTREES_IMP (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    QTE NUMERIC(18,6), PRIX_U NUMERIC(18,2), MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), E.Q, E.COUT_ACHAT, E.HT
          FROM (SELECT ID_ARTICLE, COUT_ACHAT, SUM(QUANTITE) AS Q, SUM(HT) AS HT
                  FROM ENTREES WHERE NATURE_ENTREE = 1 AND DATE_ENTREE BETWEEN :D1 AND :D2
                 GROUP BY ID_ARTICLE, COUT_ACHAT) E
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
          INTO :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :QTE, :PRIX_U, :MNT_HT
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE MVT_AV_ENTREES (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    QTE NUMERIC(18,6), PRIX_U NUMERIC(18,2), MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), E.Q, E.COUT_ACHAT, E.HT
          FROM (SELECT ID_ARTICLE, COUT_ACHAT, SUM(QUANTITE) AS Q, SUM(HT) AS HT
                  FROM ENTREES WHERE NATURE_ENTREE = 4 AND DATE_ENTREE BETWEEN :D1 AND :D2
                 GROUP BY ID_ARTICLE, COUT_ACHAT) E
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
          INTO :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :QTE, :PRIX_U, :MNT_HT
    DO SUSPEND;
END^

-- ====================================================================================================
-- Dashboard
-- ====================================================================================================
-- One row per day from DU to AU. CAPITAM_MP and CAPITAM_PF: the stock value at the end of the day of
-- the raw materials and packaging (kinds 2 and 5) and of the finished products (kind 4), the
-- movements valued at the costs they carry (VIEW_MOUVEMENTS), in every depot. ACHATS: the day's
-- purchases (import files at their stock value, local purchases before tax) less the purchase credit
-- notes; VENTES: the day's net sales before tax (VENTES_ENTETES times SENS); CREACES: what the day
-- added to the customers' receivables (documents adding to receivables, less credit notes and
-- returns, less the customers' payments: the balance's own count, AJOUTER_CREANCE = 1); DETTES: what it added
-- to the debts to suppliers (local purchases adding to debts, less credit notes, less the payments to
-- suppliers). The flows of a week add up to the week's change, hence the footer sums.
CREATE OR ALTER PROCEDURE DASHBOARD_01 (DU DATE, AU DATE)
RETURNS (
    DATE_OP DATE, CAPITAM_MP NUMERIC(18,2), CAPITAM_PF NUMERIC(18,2), ACHATS NUMERIC(18,2),
    VENTES NUMERIC(18,2), CREACES NUMERIC(18,2), DETTES NUMERIC(18,2))
AS
DECLARE VARIABLE MP NUMERIC(18,2);
DECLARE VARIABLE PF NUMERIC(18,2);
BEGIN
    IF (DU IS NULL OR AU IS NULL OR AU < DU) THEN
        EXIT;
    SELECT COALESCE(SUM(IIF(A.MATIERE IN (2, 5), V.V, 0)), 0), COALESCE(SUM(IIF(A.MATIERE = 4, V.V, 0)), 0)
      FROM (SELECT ID_ARTICLE, SUM(COALESCE(VAL_INI, 0) + COALESCE(VAL_ENT, 0) - COALESCE(VAL_SRT, 0)) AS V
              FROM VIEW_MOUVEMENTS WHERE DATE_OPER < :DU GROUP BY ID_ARTICLE) V
      JOIN ARTICLES A ON A.ID_ART = V.ID_ARTICLE
      INTO :CAPITAM_MP, :CAPITAM_PF;
    FOR WITH RECURSIVE JOURS AS (
            SELECT CAST(:DU AS DATE) AS J FROM RDB$DATABASE
            UNION ALL
            SELECT J + 1 FROM JOURS WHERE J < :AU)
        SELECT J.J, COALESCE(MV.MP, 0), COALESCE(MV.PF, 0), COALESCE(EN.ACH, 0), COALESCE(SO.VT, 0),
               COALESCE(SC.CR, 0) - COALESCE(RC.MONTANT, 0), COALESCE(EN.DT, 0) - COALESCE(RF.MONTANT, 0)
          FROM JOURS J
          LEFT JOIN (SELECT M.DATE_OPER AS J, SUM(IIF(A.MATIERE IN (2, 5), M.V, 0)) AS MP,
                            SUM(IIF(A.MATIERE = 4, M.V, 0)) AS PF
                       FROM (SELECT DATE_OPER, ID_ARTICLE,
                                    SUM(COALESCE(VAL_INI, 0) + COALESCE(VAL_ENT, 0) - COALESCE(VAL_SRT, 0)) AS V
                               FROM VIEW_MOUVEMENTS WHERE DATE_OPER BETWEEN :DU AND :AU
                              GROUP BY DATE_OPER, ID_ARTICLE) M
                       JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
                      GROUP BY M.DATE_OPER) MV ON MV.J = J.J
          LEFT JOIN (SELECT H.D AS J,
                            SUM(CASE H.NATURE_ENTREE WHEN 1 THEN H.VALEUR_STOCK WHEN 2 THEN H.TOTAL_HT
                                                     ELSE -H.TOTAL_HT END) AS ACH,
                            SUM(IIF(H.AJOUTER_DETTES = 1,
                                    IIF(H.NATURE_ENTREE = 2, H.NET_A_PAYER,
                                        IIF(H.NATURE_ENTREE = 4, -H.NET_A_PAYER, 0)), 0)) AS DT
                       FROM (SELECT IIF(NATURE_ENTREE = 1, DATE_D10, DATE_FACT) AS D, NATURE_ENTREE,
                                    COALESCE(VALEUR_STOCK, 0) AS VALEUR_STOCK, COALESCE(TOTAL_HT, 0) AS TOTAL_HT,
                                    COALESCE(NET_A_PAYER, 0) AS NET_A_PAYER, AJOUTER_DETTES
                               FROM ENTETE_ENTREES WHERE NATURE_ENTREE IN (1, 2, 4)) H
                      WHERE H.D BETWEEN :DU AND :AU
                      GROUP BY H.D) EN ON EN.J = J.J
          LEFT JOIN (SELECT DATE_PIECE AS J, SUM(SENS * COALESCE(TOTAL_HT, 0)) AS VT
                       FROM VENTES_ENTETES
                      WHERE DATE_PIECE BETWEEN :DU AND :AU
                      GROUP BY DATE_PIECE) SO ON SO.J = J.J
          LEFT JOIN (SELECT DATE_PIECE AS J,
                            SUM(IIF(NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(TOTAL_FACTURE, 0)) AS CR
                       FROM ENTETE_SORTIES
                      WHERE DATE_PIECE BETWEEN :DU AND :AU AND NATURE_SORTIE IN (1, 2, 3, 5, 6, 7)
                        AND AJOUTER_CREANCE = 1
                      GROUP BY DATE_PIECE) SC ON SC.J = J.J
          LEFT JOIN (SELECT DATE_REGT AS J, SUM(MONTANT) AS MONTANT FROM REGL_TIERS
                      WHERE TYPE_REGT IN (1, 2) AND DATE_REGT BETWEEN :DU AND :AU GROUP BY DATE_REGT) RC
                 ON RC.J = J.J
          LEFT JOIN (SELECT DATE_REGT AS J, SUM(MONTANT) AS MONTANT FROM REGL_TIERS
                      WHERE TYPE_REGT = 0 AND DATE_REGT BETWEEN :DU AND :AU GROUP BY DATE_REGT) RF
                 ON RF.J = J.J
         ORDER BY J.J
          INTO :DATE_OP, :MP, :PF, :ACHATS, :VENTES, :CREACES, :DETTES
    DO BEGIN
        CAPITAM_MP = CAPITAM_MP + MP;
        CAPITAM_PF = CAPITAM_PF + PF;
        SUSPEND;
    END
END^

SET TERM ; ^
