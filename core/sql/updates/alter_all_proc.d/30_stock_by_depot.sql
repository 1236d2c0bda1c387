-- Stock procedures by depot (weighted average cost): the movement stream, stock at a date, stock cards,
-- stock lists and balances, the server-side checks and the re-costing at the average cost. Their
-- entry-reference versions are in 30_stock_by_reference.sql; the indexes and views they read are in
-- ../schema.d/30_stock.sql. Every statement is CREATE OR ALTER, so the file can run again over an
-- upgraded database.
--
-- Stock is never stored: it is recomputed from the document lines (opening inventory, entry lines, exit
-- lines, transfer lines) through the view VIEW_MOUVEMENTS, which the table script creates. A figure for
-- one article goes through that view and the (article, depot, date) indexes; a list of every article
-- reads each table once by whole-table passes (VIEW_CALCUL_STOCK, STOCK_NOT_NORMAL), keeping the view's
-- choice of lines. Quantities are NUMERIC(18,6), costs and values NUMERIC(18,2); a value is quantity x
-- cost, rounded to two decimals by the cast (halves away from zero). Assigning a computed number to a
-- NUMERIC(18,2) variable rounds the same way. Divisions by a quantity that can be large go through
-- DOUBLE PRECISION where the exact quotient would need more than 64 bits (stock in cartons); averages
-- stay exact decimals.

SET TERM ^ ;

-- ====================================================================================================
-- Movement stream and stock at a date
-- ====================================================================================================

CREATE OR ALTER PROCEDURE MOUVEMENTS
RETURNS (
    ID_ARTICLE INTEGER, REF_ENTREE VARCHAR(12), ID_MAGAZIN INTEGER, DATE_OPER DATE, COUT NUMERIC(18,2),
    QTE_INI NUMERIC(18,6), VAL_INI NUMERIC(18,2), QTE_ENT NUMERIC(18,6), VAL_ENT NUMERIC(18,2),
    QTE_SRT NUMERIC(18,6), VAL_SRT NUMERIC(18,2), SENS VARCHAR(1))
AS
BEGIN
    FOR SELECT ID_ARTICLE, REF_ENTREE, ID_MAGAZIN, DATE_OPER, COUT, QTE_INI, VAL_INI, QTE_ENT, VAL_ENT,
               QTE_SRT, VAL_SRT, SENS
          FROM VIEW_MOUVEMENTS
          INTO :ID_ARTICLE, :REF_ENTREE, :ID_MAGAZIN, :DATE_OPER, :COUT, :QTE_INI, :VAL_INI, :QTE_ENT,
               :VAL_ENT, :QTE_SRT, :VAL_SRT, :SENS
    DO SUSPEND;
END^

-- The date bound is inclusive: every document of that day counts, whatever the hour it was entered.
-- The stock is what VIEW_MOUVEMENTS adds up for the pair up to DATE_OP, read from the side of the date
-- with the fewer lines: in the second half of the year, the pair's running total (STOCK_CUMULS) less
-- its movements dated after DATE_OP; otherwise its movements up to DATE_OP. A company file holds one
-- year, so either side reads at most about half of the pair's lines, each table through its (article,
-- depot, date) index (plans written out: with zero index statistics the optimizer would take the date
-- indexes). A line check calls this for every line, so each table is summed by one statement, without
-- a row per movement travelling, and an exit or entry line's header is looked up only when the pair
-- has lines without theirs (LIGNES_SANS_ENTETE), which a pair seldom has.
CREATE OR ALTER PROCEDURE EN_STOCK (ID_ART INTEGER, ID_MAG INTEGER, DATE_OP DATE)
RETURNS (STOCK NUMERIC(18,6))
AS
DECLARE VARIABLE DU DATE = DATE '0001-01-01';
DECLARE VARIABLE AU DATE;
DECLARE VARIABLE SIGNE SMALLINT = 1;
DECLARE VARIABLE SANS_ORPHELIN SMALLINT;
DECLARE VARIABLE Q NUMERIC(18,6);
BEGIN
    STOCK = 0;
    IF (ID_ART IS NULL OR ID_MAG IS NULL OR DATE_OP IS NULL) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END
    AU = DATE_OP;
    IF (EXTRACT(MONTH FROM DATE_OP) >= 7) THEN
    BEGIN
        SELECT COALESCE(SUM(C.QTE), 0) FROM STOCK_CUMULS C
         WHERE C.ID_ARTICLE = :ID_ART AND C.ID_MAGAZIN = :ID_MAG
          INTO :STOCK;
        DU = DATE_OP + 1;
        AU = DATE '9999-12-31';
        SIGNE = -1;
    END
    SANS_ORPHELIN = IIF(COALESCE((SELECT SUM(O.N) FROM LIGNES_SANS_ENTETE O
                                  WHERE O.ID_ARTICLE = :ID_ART AND O.ID_MAGAZIN = :ID_MAG), 0) = 0, 1, 0);
    SELECT COALESCE(SUM(CAST(I.QUANTITE AS NUMERIC(18,6))), 0)
      FROM INVENTAIRE I
     WHERE I.ID_ARTICLE = :ID_ART AND I.ID_MAGAZIN = :ID_MAG AND I.DATE_INVENTAIRE BETWEEN :DU AND :AU
       AND I.QUANTITE <> 0
      PLAN (I INDEX (IDX_INVENTAIRE_ART_MAG))
      INTO :Q;
    STOCK = STOCK + SIGNE * Q;
    SELECT COALESCE(SUM(CAST(IIF(E.NATURE_ENTREE = 4, -1, 1) * COALESCE(E.QUANTITE, 0) AS NUMERIC(18,6))), 0)
      FROM ENTREES E
     WHERE E.ID_ARTICLE = :ID_ART AND E.ID_MAGAZIN = :ID_MAG AND E.DATE_ENTREE BETWEEN :DU AND :AU
       AND E.STOCKER = 1 AND E.NATURE_ENTREE IS NOT NULL
       AND (E.NATURE_ENTREE = 4 OR :SANS_ORPHELIN = 1
            OR EXISTS (SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE))
      PLAN (E INDEX (IDX_ENTREES_ART_MAG_DATE))
      INTO :Q;
    STOCK = STOCK + SIGNE * Q;
    SELECT COALESCE(SUM(IIF(S.NATURE_SORTIE IN (5, 7), 1, -1) * CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6))), 0)
      FROM SORTIES S
     WHERE S.ID_ARTICLE = :ID_ART AND S.ID_MAGAZIN = :ID_MAG AND S.DATE_PIECE BETWEEN :DU AND :AU
       AND S.DESTOCKER = 1 AND S.NATURE_SORTIE IS NOT NULL
       AND (:SANS_ORPHELIN = 1 OR EXISTS (SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = S.ID_ENTETE))
      PLAN (S INDEX (IDX_SORTIES_ART_MAG_DATE))
      INTO :Q;
    STOCK = STOCK + SIGNE * Q;
    SELECT COALESCE(SUM(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6))), 0)
      FROM LIGNES_TRANSFERT L
      JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
     WHERE L.ID_ARTICLE = :ID_ART AND L.ID_MAGAZIN_2 = :ID_MAG AND L.DATE_PIECE BETWEEN :DU AND :AU
       AND H.ENTREE_STOCK = 1
      PLAN JOIN (L INDEX (IDX_LTRANSF_ART_MAG2_DATE), H INDEX (PK_ENTETE_TRANSFERT))
      INTO :Q;
    STOCK = STOCK + SIGNE * Q;
    SELECT COALESCE(SUM(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6))), 0)
      FROM LIGNES_TRANSFERT L
      JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
     WHERE L.ID_ARTICLE = :ID_ART AND L.ID_MAGAZIN_1 = :ID_MAG AND L.DATE_PIECE BETWEEN :DU AND :AU
       AND H.SORTIE_STOCK = 1
      PLAN JOIN (L INDEX (IDX_LTRANSF_ART_MAG1_DATE), H INDEX (PK_ENTETE_TRANSFERT))
      INTO :Q;
    STOCK = STOCK - SIGNE * Q;
    SUSPEND;
END^

-- Movements split around a period: rows before DU fill the INI_ columns, rows from DU to AU the period
-- columns. Unlike MOUVEMENTS, lines count without their header and transfers count in both depots
-- whatever the header's flags; the INI_ columns keep the nulls of the source lines.
CREATE OR ALTER PROCEDURE MOUVEMENTS_DU_AU (DU DATE, AU DATE)
RETURNS (
    ID_ARTICLE INTEGER, REF_ENTREE VARCHAR(12), ID_MAGAZIN INTEGER, DATE_OPER DATE, COUT NUMERIC(18,2),
    INI_QTE_INI NUMERIC(18,6), INI_VAL_INI NUMERIC(18,2), INI_QTE_ENT NUMERIC(18,6),
    INI_VAL_ENT NUMERIC(18,2), INI_QTE_SRT NUMERIC(18,6), INI_VAL_SRT NUMERIC(18,2),
    QTE_INI NUMERIC(18,6), VAL_INI NUMERIC(18,2), QTE_ENT NUMERIC(18,6), VAL_ENT NUMERIC(18,2),
    QTE_SRT NUMERIC(18,6), VAL_SRT NUMERIC(18,2), SENS VARCHAR(2))
AS
BEGIN
    FOR SELECT * FROM (
        -- before the period
        SELECT I.ID_ARTICLE, I.REF_ENTREE, I.ID_MAGAZIN, I.DATE_INVENTAIRE, COALESCE(I.COUT, 0) AS COUT,
               CAST(I.QUANTITE AS NUMERIC(18,6)) AS A1,
               CAST(CAST(I.QUANTITE AS NUMERIC(18,6)) * I.COUT AS NUMERIC(18,2)) AS A2,
               CAST(0 AS NUMERIC(18,6)) AS A3, CAST(0 AS NUMERIC(18,2)) AS A4,
               CAST(0 AS NUMERIC(18,6)) AS A5, CAST(0 AS NUMERIC(18,2)) AS A6,
               CAST(0 AS NUMERIC(18,6)) AS B1, CAST(0 AS NUMERIC(18,2)) AS B2,
               CAST(0 AS NUMERIC(18,6)) AS B3, CAST(0 AS NUMERIC(18,2)) AS B4,
               CAST(0 AS NUMERIC(18,6)) AS B5, CAST(0 AS NUMERIC(18,2)) AS B6, CAST('01' AS VARCHAR(2)) AS SENS
          FROM INVENTAIRE I WHERE I.QUANTITE <> 0 AND I.DATE_INVENTAIRE < :DU
        UNION ALL
        SELECT E.ID_ARTICLE, E.REF_ENTREE, E.ID_MAGAZIN, E.DATE_ENTREE, COALESCE(E.COUT_ACHAT, 0),
               0, 0, E.QUANTITE, CAST(E.QUANTITE * E.COUT_ACHAT AS NUMERIC(18,2)), 0, 0,
               0, 0, 0, 0, 0, 0, '02'
          FROM ENTREES E WHERE E.STOCKER = 1 AND E.NATURE_ENTREE <> 4 AND E.DATE_ENTREE < :DU
        UNION ALL
        SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_2, L.DATE_PIECE, COALESCE(L.PAMP, 0),
               0, 0, CAST(L.QUANTITE AS NUMERIC(18,6)),
               CAST(CAST(L.QUANTITE AS NUMERIC(18,6)) * L.PAMP AS NUMERIC(18,2)), 0, 0,
               0, 0, 0, 0, 0, 0, '03'
          FROM LIGNES_TRANSFERT L WHERE L.DATE_PIECE < :DU
        UNION ALL
        SELECT S.ID_ARTICLE, S.REF_ENTREE, S.ID_MAGAZIN, S.DATE_PIECE, COALESCE(S.CR_U, 0),
               0, 0, CAST(S.QUANTITE AS NUMERIC(18,6)),
               CAST(CAST(S.QUANTITE AS NUMERIC(18,6)) * S.CR_U AS NUMERIC(18,2)), 0, 0,
               0, 0, 0, 0, 0, 0, '04'
          FROM SORTIES S WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE IN (5, 7) AND S.DATE_PIECE < :DU
        UNION ALL
        SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_1, L.DATE_PIECE, COALESCE(L.PAMP, 0),
               0, 0, 0, 0, CAST(L.QUANTITE AS NUMERIC(18,6)),
               CAST(CAST(L.QUANTITE AS NUMERIC(18,6)) * L.PAMP AS NUMERIC(18,2)),
               0, 0, 0, 0, 0, 0, '05'
          FROM LIGNES_TRANSFERT L WHERE L.DATE_PIECE < :DU
        UNION ALL
        SELECT S.ID_ARTICLE, S.REF_ENTREE, S.ID_MAGAZIN, S.DATE_PIECE, COALESCE(S.CR_U, 0),
               0, 0, 0, 0, CAST(S.QUANTITE AS NUMERIC(18,6)),
               CAST(CAST(S.QUANTITE AS NUMERIC(18,6)) * S.CR_U AS NUMERIC(18,2)),
               0, 0, 0, 0, 0, 0, '06'
          FROM SORTIES S WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE NOT IN (5, 7) AND S.DATE_PIECE < :DU
        UNION ALL
        SELECT E.ID_ARTICLE, E.REF_ENTREE, E.ID_MAGAZIN, E.DATE_ENTREE, COALESCE(E.COUT_ACHAT, 0),
               0, 0, 0, 0, E.QUANTITE, CAST(E.QUANTITE * E.COUT_ACHAT AS NUMERIC(18,2)),
               0, 0, 0, 0, 0, 0, '07'
          FROM ENTREES E WHERE E.STOCKER = 1 AND E.NATURE_ENTREE = 4 AND E.DATE_ENTREE < :DU
        UNION ALL
        -- inside the period
        SELECT I.ID_ARTICLE, I.REF_ENTREE, I.ID_MAGAZIN, I.DATE_INVENTAIRE, COALESCE(I.COUT, 0),
               0, 0, 0, 0, 0, 0,
               CAST(COALESCE(I.QUANTITE, 0) AS NUMERIC(18,6)),
               CAST(CAST(COALESCE(I.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(I.COUT, 0) AS NUMERIC(18,2)),
               0, 0, 0, 0, '08'
          FROM INVENTAIRE I WHERE I.QUANTITE <> 0 AND I.DATE_INVENTAIRE BETWEEN :DU AND :AU
        UNION ALL
        SELECT E.ID_ARTICLE, E.REF_ENTREE, E.ID_MAGAZIN, E.DATE_ENTREE, COALESCE(E.COUT_ACHAT, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, COALESCE(E.QUANTITE, 0),
               CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2)), 0, 0, '09'
          FROM ENTREES E WHERE E.STOCKER = 1 AND E.NATURE_ENTREE <> 4 AND E.DATE_ENTREE BETWEEN :DU AND :AU
        UNION ALL
        SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_2, L.DATE_PIECE, COALESCE(L.PAMP, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
               CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0) AS NUMERIC(18,2)),
               0, 0, '10'
          FROM LIGNES_TRANSFERT L WHERE L.DATE_PIECE BETWEEN :DU AND :AU
        UNION ALL
        SELECT S.ID_ARTICLE, S.REF_ENTREE, S.ID_MAGAZIN, S.DATE_PIECE, COALESCE(S.CR_U, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)),
               CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0) AS NUMERIC(18,2)),
               0, 0, '11'
          FROM SORTIES S
         WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE IN (5, 7) AND S.DATE_PIECE BETWEEN :DU AND :AU
        UNION ALL
        SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_1, L.DATE_PIECE, COALESCE(L.PAMP, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
               CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0) AS NUMERIC(18,2)),
               '12'
          FROM LIGNES_TRANSFERT L WHERE L.DATE_PIECE BETWEEN :DU AND :AU
        UNION ALL
        SELECT S.ID_ARTICLE, S.REF_ENTREE, S.ID_MAGAZIN, S.DATE_PIECE, COALESCE(S.CR_U, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)),
               CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0) AS NUMERIC(18,2)),
               '13'
          FROM SORTIES S
         WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE NOT IN (5, 7) AND S.DATE_PIECE BETWEEN :DU AND :AU
        UNION ALL
        SELECT E.ID_ARTICLE, E.REF_ENTREE, E.ID_MAGAZIN, E.DATE_ENTREE, COALESCE(E.COUT_ACHAT, 0),
               0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, COALESCE(E.QUANTITE, 0),
               CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2)), '14'
          FROM ENTREES E WHERE E.STOCKER = 1 AND E.NATURE_ENTREE = 4 AND E.DATE_ENTREE BETWEEN :DU AND :AU
    ) X
    INTO :ID_ARTICLE, :REF_ENTREE, :ID_MAGAZIN, :DATE_OPER, :COUT,
         :INI_QTE_INI, :INI_VAL_INI, :INI_QTE_ENT, :INI_VAL_ENT, :INI_QTE_SRT, :INI_VAL_SRT,
         :QTE_INI, :VAL_INI, :QTE_ENT, :VAL_ENT, :QTE_SRT, :VAL_SRT, :SENS
    DO SUSPEND;
END^

-- ====================================================================================================
-- Stock cards
-- ====================================================================================================

-- Computes every stock card; the public card procedures below differ only in which rows they keep, their
-- labels and their order. VARIANTE:
--   1 FICHE_DE_STOCK_DEPOT             5 FICHE_DE_STOCK_DU_AU (all depots)
--   2 FICHE_DE_STOCK                   6 FICHE_DE_STOCK_DU_AU_DEPOT
--   3 FICHE_DE_STOCK_DEPOT_REF_ENTREE  7 FICHE_DE_STOCK_DU_AU_REF_ENTREE (all depots)
--   4 FICHE_DE_STOCK_REF_ENTREE        8 FCH_STOCK_DUAU_DPT_REF_ENTREE
-- Running figures: every entry re-averages the cost (customer returns at the cost they left with,
-- transfers at the cost they carry); an exit is valued at the average in force and never changes it,
-- except that an exit from a stock of exactly 0 sets it to 0; a negative stock is averaged with the next
-- entry. Period cards open with the stock before DU valued at COUT_OUVERTURE.
-- Cession invoices of kind 6 are exits here as kind 1 cessions are, so that a card ends on the stock
-- that EN_STOCK gives. Lines of different tables may share a key (each table has its own generator):
-- after the key, rows keep the order inventory, entry, exit, transfer in, transfer out, the order in
-- which CALCUL_STOCK_DEPOT reads them, so that the stock lists' cost stays the card's average.
CREATE OR ALTER PROCEDURE CALCUL_FICHE_STOCK (
    VARIANTE SMALLINT, D DATE, DU DATE, AU DATE, ID_ART INTEGER, ID_MAGAZIN INTEGER,
    REF_ENTREE VARCHAR(12), COUT_OUVERTURE NUMERIC(18,2))
RETURNS (
    ID_ES INTEGER, NUM VARCHAR(12), ID_ARTICLE INTEGER, DATE_OPER DATE, LIBELLE VARCHAR(128),
    CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6), COUT NUMERIC(18,2),
    PRIX_VENTE NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2), VALEUR_SORTIE NUMERIC(18,2),
    STOCK NUMERIC(18,6), VALEUR_STOCK NUMERIC(18,2), P_A_M_P NUMERIC(18,2), OPER VARCHAR(1))
AS
DECLARE VARIABLE PAR_REF SMALLINT;
DECLARE VARIABLE PERIODE SMALLINT;
DECLARE VARIABLE TRANSFERTS SMALLINT;
DECLARE VARIABLE TIRET SMALLINT;
DECLARE VARIABLE SPLIT10 SMALLINT;
DECLARE VARIABLE REOUR SMALLINT;
DECLARE VARIABLE E NUMERIC(18,6);
DECLARE VARIABLE S NUMERIC(18,6);
DECLARE VARIABLE C NUMERIC(18,2);
BEGIN
    PAR_REF = IIF(VARIANTE IN (3, 4, 7, 8), 1, 0);
    PERIODE = IIF(VARIANTE >= 5, 1, 0);
    TRANSFERTS = IIF(VARIANTE IN (1, 2, 3, 4, 6, 8), 1, 0);
    TIRET = IIF(VARIANTE = 4, 1, 0);
    SPLIT10 = IIF(VARIANTE = 1, 1, 0);
    REOUR = IIF(VARIANTE IN (4, 7, 8), 1, 0);
    IF (VARIANTE IN (4, 5, 7)) THEN
        ID_MAGAZIN = NULL;
    ID_ARTICLE = ID_ART;
    STOCK = 0;
    VALEUR_STOCK = 0;
    P_A_M_P = 0;
    FOR SELECT X.ID_ES, X.NUM, X.DATE_OPER, X.LIBELLE, X.TIERS, X.ENTREE, X.SORTIE, X.COUT, X.PRIX_VENTE,
               X.OPER
          FROM (
            SELECT CAST(NULL AS INTEGER) AS ID_ES, CAST('0' AS VARCHAR(12)) AS NUM,
                   CAST(:DU - 1 AS DATE) AS DATE_OPER,
                   CAST('Stock initial de la période ' AS VARCHAR(128)) AS LIBELLE,
                   CAST('                            ' AS VARCHAR(128)) AS TIERS,
                   CAST(SUM(M.QTE_INI + M.QTE_ENT) AS NUMERIC(18,6)) AS ENTREE,
                   CAST(SUM(M.QTE_SRT) AS NUMERIC(18,6)) AS SORTIE,
                   CAST(:COUT_OUVERTURE AS NUMERIC(18,2)) AS COUT, CAST(0 AS NUMERIC(18,2)) AS PRIX_VENTE,
                   CAST('E' AS VARCHAR(1)) AS OPER, CAST(0 AS SMALLINT) AS RANG
              FROM VIEW_MOUVEMENTS M
             WHERE :PERIODE = 1 AND M.ID_ARTICLE = :ID_ART
               AND (:ID_MAGAZIN IS NULL OR M.ID_MAGAZIN = :ID_MAGAZIN)
               AND (:PAR_REF = 0 OR M.REF_ENTREE IS NOT DISTINCT FROM :REF_ENTREE)
               AND M.DATE_OPER < :DU
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT Y.ID_ES,
                   IIF(Y.SOURCE = 'I' AND :PAR_REF = 1, 'ST_INI', Y.NUM),
                   Y.DATE_OPER,
                   CASE
                     WHEN Y.SOURCE = 'I' THEN 'Stock initial de l''exercice'
                     WHEN Y.SOURCE IN ('TE', 'TS') THEN 'Transfert N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.SOURCE = 'E' AND Y.NATURE = 1 THEN 'Importation dossier N° : ' || COALESCE(Y.NUM_DOS, '')
                     WHEN Y.SOURCE = 'E' AND Y.NATURE = 2 THEN 'Achat local facture N° :' || COALESCE(Y.NUM, '')
                     WHEN Y.SOURCE = 'E' AND Y.NATURE = 3 THEN 'Fiche de production N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.SOURCE = 'E' AND Y.NATURE = 10 THEN 'Autres entrées N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.SOURCE = 'E' AND Y.NATURE = 4 THEN 'Facture d''avoir founisseur N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 5 THEN 'Facture d''avoir client N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 7 AND :REOUR = 1 THEN 'Bon de reour client N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 7 THEN 'Bon de retour client N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 10 AND Y.OPER = 'E' THEN 'Bon de retour client N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 10 THEN 'Autres sorties N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 1 AND Y.CESSION = 1 THEN 'Facture de Cession N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 1 THEN 'Facture de Vente N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 2 THEN 'Bon de livraison N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 3 THEN 'Bon de caisse N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 4 THEN 'Consommation fiche de production N° : ' || COALESCE(Y.NUM, '')
                     WHEN Y.NATURE = 6 THEN 'Facture de Cession N° : ' || COALESCE(Y.NUM, '')
                   END,
                   IIF(Y.SOURCE IN ('TE', 'TS') AND :TIRET = 1, '-', Y.CLIENT_FOURNISSEUR),
                   IIF(Y.OPER = 'E', IIF(Y.SOURCE = 'S' AND Y.NATURE = 10, -Y.QUANTITE, Y.QUANTITE), NULL),
                   IIF(Y.OPER = 'S', Y.QUANTITE, NULL),
                   Y.COUT, Y.PRIX_VENTE, Y.OPER,
                   CASE Y.SOURCE WHEN 'I' THEN 1 WHEN 'E' THEN 2 WHEN 'S' THEN 3 WHEN 'TE' THEN 4 ELSE 5 END
              FROM (
                SELECT F.SOURCE, F.NATURE, F.CESSION, F.ID_ES, F.NUM, F.NUM_DOS, F.DATE_OPER,
                       F.CLIENT_FOURNISSEUR, F.QUANTITE, F.COUT, F.PRIX_VENTE,
                       CASE
                         WHEN F.SOURCE = 'I' THEN 'E'
                         WHEN F.SOURCE = 'E' AND F.NATURE IN (1, 2, 3, 10) THEN 'E'
                         WHEN F.SOURCE = 'E' AND F.NATURE = 4 THEN 'S'
                         WHEN F.SOURCE = 'S' AND F.NATURE IN (5, 7) THEN 'E'
                         WHEN F.SOURCE = 'S' AND F.NATURE = 10 THEN
                           CASE WHEN F.CESSION <> 0 THEN NULL
                                WHEN :SPLIT10 = 0 THEN 'S'
                                WHEN F.QUANTITE < 0 THEN 'E'
                                WHEN F.QUANTITE > 0 THEN 'S' END
                         WHEN F.SOURCE = 'S' AND F.NATURE IN (1, 2, 3, 4, 6) THEN 'S'
                         WHEN F.SOURCE = 'TE' AND :TRANSFERTS = 1 THEN 'E'
                         WHEN F.SOURCE = 'TS' AND :TRANSFERTS = 1 THEN 'S'
                       END AS OPER
                  FROM VIEW_FICHE_STOCK F
                 WHERE F.ID_ARTICLE = :ID_ART
                   AND (:ID_MAGAZIN IS NULL OR F.ID_MAGAZIN = :ID_MAGAZIN)
                   AND (:PAR_REF = 0 OR F.REF_ENTREE IS NOT DISTINCT FROM :REF_ENTREE)
                   AND ((:PERIODE = 0 AND (F.DATE_OPER <= :D OR (:VARIANTE = 1 AND F.SOURCE = 'I')))
                     OR (:PERIODE = 1 AND F.DATE_OPER BETWEEN :DU AND :AU))
              ) Y
             WHERE Y.OPER IS NOT NULL
          ) X
         ORDER BY X.DATE_OPER,
                  IIF(:VARIANTE IN (1, 5, 6, 7, 8), X.OPER, NULL),
                  IIF(:VARIANTE = 2, X.PRIX_VENTE, NULL),
                  IIF(:VARIANTE IN (3, 4), X.COUT, NULL),
                  IIF(:VARIANTE >= 3, X.NUM, NULL),
                  X.ID_ES, X.RANG
          INTO :ID_ES, :NUM, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE, :COUT,
               :PRIX_VENTE, :OPER
    DO BEGIN
        E = COALESCE(ENTREE, 0);
        S = COALESCE(SORTIE, 0);
        C = COALESCE(COUT, 0);
        VALEUR_ENTREE = E * C;
        IF (E <> 0 AND E + STOCK <> 0) THEN
            P_A_M_P = (VALEUR_STOCK + VALEUR_ENTREE) / (E + STOCK);
        IF (E + STOCK = 0) THEN
            P_A_M_P = 0;
        VALEUR_SORTIE = S * P_A_M_P;
        STOCK = STOCK + E - S;
        VALEUR_STOCK = STOCK * P_A_M_P;
        ENTREE = NULLIF(E, 0);
        SORTIE = NULLIF(S, 0);
        VALEUR_ENTREE = NULLIF(VALEUR_ENTREE, 0);
        VALEUR_SORTIE = NULLIF(VALEUR_SORTIE, 0);
        SUSPEND;
    END
END^

-- Card of one article in one depot up to D (the opening inventory whatever its date), in date order,
-- every entry of a day before its exits.
CREATE OR ALTER PROCEDURE FICHE_DE_STOCK_DEPOT (D DATE, ID_ART INTEGER, ID_MAGAZIN INTEGER)
RETURNS (
    ID_ES INTEGER, NUM VARCHAR(12), ID_ARTICLE INTEGER, DATE_OPER DATE, LIBELLE VARCHAR(128),
    CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6), COUT NUMERIC(18,2),
    PRIX_VENTE NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2), VALEUR_SORTIE NUMERIC(18,2),
    STOCK NUMERIC(18,6), VALEUR_STOCK NUMERIC(18,2), P_A_M_P NUMERIC(18,2), OPER VARCHAR(1))
AS
BEGIN
    FOR SELECT ID_ES, NUM, ID_ARTICLE, DATE_OPER, LIBELLE, CLIENT_FOURNISSEUR, ENTREE, SORTIE, COUT,
               PRIX_VENTE, VALEUR_ENTREE, VALEUR_SORTIE, STOCK, VALEUR_STOCK, P_A_M_P, OPER
          FROM CALCUL_FICHE_STOCK(1, :D, NULL, NULL, :ID_ART, :ID_MAGAZIN, NULL, NULL)
          INTO :ID_ES, :NUM, :ID_ARTICLE, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE,
               :COUT, :PRIX_VENTE, :VALEUR_ENTREE, :VALEUR_SORTIE, :STOCK, :VALEUR_STOCK, :P_A_M_P, :OPER
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE FICHE_DE_STOCK (D DATE, ID_ART INTEGER, ID_MAGAZIN INTEGER)
RETURNS (
    ID_ES INTEGER, NUM VARCHAR(12), ID_ARTICLE INTEGER, DATE_OPER DATE, LIBELLE VARCHAR(128),
    CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6), COUT NUMERIC(18,2),
    PRIX_VENTE NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2), VALEUR_SORTIE NUMERIC(18,2),
    STOCK NUMERIC(18,6), VALEUR_STOCK NUMERIC(18,2), P_A_M_P NUMERIC(18,2), OPER VARCHAR(1))
AS
BEGIN
    FOR SELECT ID_ES, NUM, ID_ARTICLE, DATE_OPER, LIBELLE, CLIENT_FOURNISSEUR, ENTREE, SORTIE, COUT,
               PRIX_VENTE, VALEUR_ENTREE, VALEUR_SORTIE, STOCK, VALEUR_STOCK, P_A_M_P, OPER
          FROM CALCUL_FICHE_STOCK(2, :D, NULL, NULL, :ID_ART, :ID_MAGAZIN, NULL, NULL)
          INTO :ID_ES, :NUM, :ID_ARTICLE, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE,
               :COUT, :PRIX_VENTE, :VALEUR_ENTREE, :VALEUR_SORTIE, :STOCK, :VALEUR_STOCK, :P_A_M_P, :OPER
    DO SUSPEND;
END^

-- The average cost of an article in a depot at a date (P_PAMP: the running average of the depot card's
-- row of the latest date and, on that date, of the highest line key; null when the card has no row) and
-- its stock at the date as VIEW_MOUVEMENTS counts it (STOCK_D). The card's running average is worked out
-- as CALCUL_STOCK_DEPOT works it out for a whole depot (the same rows, order and arithmetic as
-- CALCUL_FICHE_STOCK), but over the pair's own rows only: each line table is reached through its
-- (article, depot, date) index and only the six figures the walk needs travel, no label or party. A
-- generated consumption asks it for every material of a sheet, so it costs a few index probes and the
-- pair's rows, never the article's rows of every depot. An exit line, or an entry line other than a
-- purchase credit note, counts only with its header; the header of each one is looked up only when the
-- pair has lines without theirs (LIGNES_SANS_ENTETE), which a pair seldom has: the look-ups were half of
-- the walk. Transfer lines are read with their header, whose flags they count by.
CREATE OR ALTER PROCEDURE PAMP_STOCK_DEPOT (ID_ARTICLE INTEGER, ID_MAGAZIN INTEGER, D DATE)
RETURNS (P_PAMP NUMERIC(18,2), STOCK_D NUMERIC(18,6))
AS
DECLARE VARIABLE DT DATE;
DECLARE VARIABLE OPER SMALLINT;
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE COLONNE SMALLINT;
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE C NUMERIC(18,2);
DECLARE VARIABLE E NUMERIC(18,6);
DECLARE VARIABLE STOCK NUMERIC(18,6) = 0;
DECLARE VARIABLE VALEUR_STOCK NUMERIC(18,2);
DECLARE VARIABLE VALEUR_ENTREE NUMERIC(18,2);
DECLARE VARIABLE PAMP NUMERIC(18,2) = 0;
DECLARE VARIABLE BEST_DT DATE;
DECLARE VARIABLE BEST_ID INTEGER;
DECLARE VARIABLE SANS_ORPHELIN SMALLINT;
BEGIN
    SANS_ORPHELIN = IIF(COALESCE((SELECT SUM(O.N) FROM LIGNES_SANS_ENTETE O
                                  WHERE O.ID_ARTICLE = :ID_ARTICLE AND O.ID_MAGAZIN = :ID_MAGAZIN), 0) = 0, 1, 0);
    P_PAMP = NULL;
    STOCK_D = 0;
    FOR SELECT X.DATE_OPER, X.OPER, X.ID_ES, X.COLONNE, X.QUANTITE, X.COUT
          FROM (
            SELECT I.DATE_INVENTAIRE AS DATE_OPER, CAST(1 AS SMALLINT) AS OPER, I.ID_INVENTAIRE AS ID_ES,
                   CAST(1 AS SMALLINT) AS RANG, CAST(IIF(I.QUANTITE <> 0, 1, 0) AS SMALLINT) AS COLONNE,
                   CAST(COALESCE(I.QUANTITE, 0) AS NUMERIC(18,6)) AS QUANTITE, COALESCE(I.COUT, 0) AS COUT
              FROM INVENTAIRE I
             WHERE I.ID_ARTICLE = :ID_ARTICLE AND I.ID_MAGAZIN = :ID_MAGAZIN
            UNION ALL
            SELECT E.DATE_ENTREE, 2, E.ID_ENTREE, 2, 3, COALESCE(E.QUANTITE, 0), COALESCE(E.COUT_ACHAT, 0)
              FROM ENTREES E
             WHERE E.ID_ARTICLE = :ID_ARTICLE AND E.ID_MAGAZIN = :ID_MAGAZIN AND E.DATE_ENTREE <= :D
               AND E.STOCKER = 1 AND E.NATURE_ENTREE = 4
            UNION ALL
            SELECT E.DATE_ENTREE, IIF(E.NATURE_ENTREE IN (1, 2, 3, 10), 1, NULL), E.ID_ENTREE, 2,
                   IIF(E.NATURE_ENTREE IS NULL, 0, 2), COALESCE(E.QUANTITE, 0), COALESCE(E.COUT_ACHAT, 0)
              FROM ENTREES E
             WHERE E.ID_ARTICLE = :ID_ARTICLE AND E.ID_MAGAZIN = :ID_MAGAZIN AND E.DATE_ENTREE <= :D
               AND E.STOCKER = 1 AND COALESCE(E.NATURE_ENTREE, 0) <> 4
               AND (:SANS_ORPHELIN = 1 OR EXISTS (SELECT 1 FROM ENTETE_ENTREES H WHERE H.ID_ENT_ENT = E.ID_ENTETE))
            UNION ALL
            SELECT S.DATE_PIECE,
                   CASE
                     WHEN S.NATURE_SORTIE IN (5, 7) THEN 1
                     WHEN S.NATURE_SORTIE = 10 AND COALESCE(S.CESSION, 0) = 0
                          AND CAST(S.QUANTITE AS NUMERIC(18,6)) < 0 THEN 1
                     WHEN S.NATURE_SORTIE = 10 AND COALESCE(S.CESSION, 0) = 0
                          AND CAST(S.QUANTITE AS NUMERIC(18,6)) > 0 THEN 2
                     WHEN S.NATURE_SORTIE IN (1, 2, 3, 4, 6) THEN 2
                   END,
                   S.ID_SORTIE, 3,
                   CASE WHEN S.NATURE_SORTIE IN (5, 7) THEN 2 WHEN S.NATURE_SORTIE IS NOT NULL THEN 3 ELSE 0 END,
                   CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)), COALESCE(S.CR_U, 0)
              FROM SORTIES S
             WHERE S.ID_ARTICLE = :ID_ARTICLE AND S.ID_MAGAZIN = :ID_MAGAZIN AND S.DATE_PIECE <= :D
               AND S.DESTOCKER = 1
               AND (:SANS_ORPHELIN = 1 OR EXISTS (SELECT 1 FROM ENTETE_SORTIES H WHERE H.ID_ENT_SORT = S.ID_ENTETE))
            UNION ALL
            SELECT L.DATE_PIECE, 1, L.ID_LIGNE, 4, 2, CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
                   COALESCE(L.PAMP, 0)
              FROM LIGNES_TRANSFERT L
              JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
             WHERE L.ID_ARTICLE = :ID_ARTICLE AND L.ID_MAGAZIN_2 = :ID_MAGAZIN AND L.DATE_PIECE <= :D
               AND H.ENTREE_STOCK = 1
            UNION ALL
            SELECT L.DATE_PIECE, 2, L.ID_LIGNE, 5, 3, CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
                   COALESCE(L.PAMP, 0)
              FROM LIGNES_TRANSFERT L
              JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
             WHERE L.ID_ARTICLE = :ID_ARTICLE AND L.ID_MAGAZIN_1 = :ID_MAGAZIN AND L.DATE_PIECE <= :D
               AND H.SORTIE_STOCK = 1
          ) X
         ORDER BY X.DATE_OPER, X.OPER, X.ID_ES, X.RANG
          INTO :DT, :OPER, :ID, :COLONNE, :Q, :C
    DO BEGIN
        IF (COLONNE > 0 AND DT <= D) THEN
            STOCK_D = STOCK_D + IIF(COLONNE = 3, -Q, Q);
        -- The only entry counted in the exit column is an other exit (kind 10) of a negative quantity:
        -- it brings -Q back.
        IF (OPER = 2) THEN
        BEGIN
            IF (STOCK = 0) THEN
                PAMP = 0;
            STOCK = STOCK - Q;
        END
        ELSE IF (OPER = 1) THEN
        BEGIN
            E = IIF(COLONNE = 3, -Q, Q);
            IF (E + STOCK = 0) THEN
                PAMP = 0;
            ELSE IF (E <> 0) THEN
            BEGIN
                VALEUR_STOCK = STOCK * PAMP;
                VALEUR_ENTREE = E * C;
                PAMP = (VALEUR_STOCK + VALEUR_ENTREE) / (E + STOCK);
            END
            STOCK = STOCK + E;
        END
        IF (OPER IS NOT NULL AND (BEST_DT IS NULL OR DT > BEST_DT OR (DT = BEST_DT AND ID >= BEST_ID))) THEN
        BEGIN
            BEST_DT = DT;
            BEST_ID = ID;
            P_PAMP = PAMP;
        END
    END
    SUSPEND;
END^

-- The average cost of an article in a depot at a date: the running average of the depot card's row of
-- the latest date and, on that date, of the highest line key. Null when the card has no row.
CREATE OR ALTER PROCEDURE PAMP_DEPOT (ID_ARTICLE INTEGER, ID_MAGAZIN INTEGER, D DATE)
RETURNS (P_PAMP NUMERIC(18,2))
AS
BEGIN
    SELECT P_PAMP FROM PAMP_STOCK_DEPOT(:ID_ARTICLE, :ID_MAGAZIN, :D) INTO :P_PAMP;
    SUSPEND;
END^

-- Average over every depot from the opening inventory and the purchase-side lines only (no exits, no
-- transfers).
CREATE OR ALTER PROCEDURE PAMP (ID_ARTICLE INTEGER, D DATE)
RETURNS (P_PAMP NUMERIC(18,2))
AS
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE V NUMERIC(18,2);
BEGIN
    SELECT COALESCE(SUM(Q), 0), COALESCE(SUM(V), 0) FROM (
        SELECT CAST(COALESCE(I.QUANTITE, 0) AS NUMERIC(18,6)) AS Q, COALESCE(I.VALEUR, 0) AS V
          FROM INVENTAIRE I
         WHERE I.ID_ARTICLE = :ID_ARTICLE AND I.DATE_INVENTAIRE + 0 <= :D
        UNION ALL
        SELECT IIF(E.NATURE_ENTREE = 4, -1, 1) * COALESCE(E.QUANTITE, 0),
               IIF(E.NATURE_ENTREE = 4, -1, 1) * CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2))
          FROM ENTREES E
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
         WHERE E.ID_ARTICLE = :ID_ARTICLE AND E.DATE_ENTREE + 0 <= :D AND E.STOCKER = 1
           AND A.GESTION_STOCK = 1)
      INTO :Q, :V;
    P_PAMP = IIF(Q <> 0, V / Q, 0);
    SUSPEND;
END^

-- Opening cost of a period card of one depot: the depot's average the day before the period. For the
-- card over every depot: each depot's opening stock at its own average.
CREATE OR ALTER PROCEDURE FICHE_DE_STOCK_DU_AU_DEPOT (ID_MAGAZIN INTEGER, DU DATE, AU DATE, ID_ART INTEGER)
RETURNS (
    NUM VARCHAR(12), ID_ARTICLE INTEGER, DATE_OPER DATE, LIBELLE VARCHAR(128),
    CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6), STOCK NUMERIC(18,6),
    COUT NUMERIC(18,2), P_A_M_P NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2), VALEUR_SORTIE NUMERIC(18,2),
    VALEUR_STOCK NUMERIC(18,2), OPER VARCHAR(1))
AS
DECLARE VARIABLE OUVERTURE NUMERIC(18,2);
BEGIN
    SELECT P_PAMP FROM PAMP_DEPOT(:ID_ART, :ID_MAGAZIN, :DU - 1) INTO :OUVERTURE;
    FOR SELECT NUM, ID_ARTICLE, DATE_OPER, LIBELLE, CLIENT_FOURNISSEUR, ENTREE, SORTIE, STOCK, COUT,
               P_A_M_P, VALEUR_ENTREE, VALEUR_SORTIE, VALEUR_STOCK, OPER
          FROM CALCUL_FICHE_STOCK(6, NULL, :DU, :AU, :ID_ART, :ID_MAGAZIN, NULL, COALESCE(:OUVERTURE, 0))
          INTO :NUM, :ID_ARTICLE, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE, :STOCK, :COUT,
               :P_A_M_P, :VALEUR_ENTREE, :VALEUR_SORTIE, :VALEUR_STOCK, :OPER
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE FICHE_DE_STOCK_DU_AU (DU DATE, AU DATE, ID_ART INTEGER)
RETURNS (
    NUM VARCHAR(12), ID_ARTICLE INTEGER, DATE_OPER DATE, LIBELLE VARCHAR(128),
    CLIENT_FOURNISSEUR VARCHAR(128), ENTREE NUMERIC(18,6), SORTIE NUMERIC(18,6), STOCK NUMERIC(18,6),
    COUT NUMERIC(18,2), P_A_M_P NUMERIC(18,2), VALEUR_ENTREE NUMERIC(18,2), VALEUR_SORTIE NUMERIC(18,2),
    VALEUR_STOCK NUMERIC(18,2), OPER VARCHAR(1))
AS
DECLARE VARIABLE MAG INTEGER;
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE P NUMERIC(18,2);
DECLARE VARIABLE QTE_TOTALE NUMERIC(18,6) = 0;
DECLARE VARIABLE VAL_TOTALE NUMERIC(18,2) = 0;
BEGIN
    FOR SELECT ID_MAGAZIN, SUM(QTE_INI + QTE_ENT - QTE_SRT)
          FROM VIEW_MOUVEMENTS
         WHERE ID_ARTICLE = :ID_ART AND DATE_OPER < :DU
         GROUP BY ID_MAGAZIN
          INTO :MAG, :Q
    DO BEGIN
        P = NULL;
        SELECT P_PAMP FROM PAMP_DEPOT(:ID_ART, :MAG, :DU - 1) INTO :P;
        QTE_TOTALE = QTE_TOTALE + Q;
        VAL_TOTALE = VAL_TOTALE + Q * COALESCE(P, 0);
    END
    FOR SELECT NUM, ID_ARTICLE, DATE_OPER, LIBELLE, CLIENT_FOURNISSEUR, ENTREE, SORTIE, STOCK, COUT,
               P_A_M_P, VALEUR_ENTREE, VALEUR_SORTIE, VALEUR_STOCK, OPER
          FROM CALCUL_FICHE_STOCK(5, NULL, :DU, :AU, :ID_ART, NULL, NULL,
                                  IIF(:QTE_TOTALE <> 0, :VAL_TOTALE / :QTE_TOTALE, 0))
          INTO :NUM, :ID_ARTICLE, :DATE_OPER, :LIBELLE, :CLIENT_FOURNISSEUR, :ENTREE, :SORTIE, :STOCK, :COUT,
               :P_A_M_P, :VALEUR_ENTREE, :VALEUR_SORTIE, :VALEUR_STOCK, :OPER
    DO SUSPEND;
END^

-- Stock sums and average cost of every article of one depot (ID_MAGAZIN given) or of every depot, in
-- one ordered pass over the card rows (VIEW_CALCUL_STOCK): the sums are those of VIEW_MOUVEMENTS up to
-- D, the average is the one PAMP_DEPOT gives (the depot card's running average of its latest row). A
-- stock list thus costs one sort of the movements instead of one stock card per article. Rows come in
-- depot and article order; MOUVEMENTE is 1 when the article has a movement up to D (the lists keep only
-- those), 0 when only its card has rows (an opening inventory of quantity 0, or dated after D).
-- One depot is read through the depot indexes and every depot by whole-table passes, hence the two
-- loops over the same rows; VALEUR_STOCK (the card's STOCK x P_A_M_P after each row) is only needed
-- by the next entry, so it is worked out there.
CREATE OR ALTER PROCEDURE CALCUL_STOCK_DEPOT (D DATE, ID_MAGAZIN INTEGER)
RETURNS (
    ID_MAG INTEGER, ID_ARTICLE INTEGER, ST_INI NUMERIC(18,6), ST_ENT NUMERIC(18,6), ST_SRT NUMERIC(18,6),
    VAL_INI NUMERIC(18,2), VAL_ENT NUMERIC(18,2), VAL_SRT NUMERIC(18,2), P_PAMP NUMERIC(18,2),
    MOUVEMENTE SMALLINT)
AS
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE DT DATE;
DECLARE VARIABLE OPER SMALLINT;
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE COLONNE SMALLINT;
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE C NUMERIC(18,2);
DECLARE VARIABLE V NUMERIC(18,2);
DECLARE VARIABLE E NUMERIC(18,6);
DECLARE VARIABLE STOCK NUMERIC(18,6);
DECLARE VARIABLE VALEUR_STOCK NUMERIC(18,2);
DECLARE VARIABLE VALEUR_ENTREE NUMERIC(18,2);
DECLARE VARIABLE PAMP NUMERIC(18,2);
DECLARE VARIABLE BEST_DT DATE;
DECLARE VARIABLE BEST_ID INTEGER;
DECLARE VARIABLE STARTED SMALLINT = 0;
BEGIN
    -- The two loops differ only by their select; a FOR SELECT reads its rows faster than the FETCH of
    -- a cursor chosen at run time.
    IF (ID_MAGAZIN IS NULL) THEN
    FOR SELECT ID_MAGAZIN, ID_ARTICLE, DATE_OPER, OPER, ID_ES, COLONNE, QUANTITE, COUT
          FROM VIEW_CALCUL_STOCK
         WHERE ID_ARTICLE IS NOT NULL AND (DATE_OPER <= :D OR RANG = 1)
         ORDER BY ID_MAGAZIN, ID_ARTICLE, DATE_OPER, OPER, ID_ES, RANG
          INTO :M, :A, :DT, :OPER, :ID, :COLONNE, :Q, :C
    DO BEGIN
        IF (STARTED = 0 OR M IS DISTINCT FROM ID_MAG OR A IS DISTINCT FROM ID_ARTICLE) THEN
        BEGIN
            IF (STARTED = 1) THEN
                SUSPEND;
            STARTED = 1;
            MOUVEMENTE = 0;
            ID_MAG = M;
            ID_ARTICLE = A;
            ST_INI = 0; ST_ENT = 0; ST_SRT = 0;
            VAL_INI = 0; VAL_ENT = 0; VAL_SRT = 0;
            STOCK = 0; PAMP = 0;
            P_PAMP = NULL; BEST_DT = NULL; BEST_ID = NULL;
        END
        -- The movement sums, as VIEW_MOUVEMENTS counts them.
        IF (COLONNE > 0 AND DT <= D) THEN
        BEGIN
            V = Q * C;
            MOUVEMENTE = 1;
            IF (COLONNE = 3) THEN
            BEGIN
                ST_SRT = ST_SRT + Q; VAL_SRT = VAL_SRT + V;
            END
            ELSE IF (COLONNE = 2) THEN
            BEGIN
                ST_ENT = ST_ENT + Q; VAL_ENT = VAL_ENT + V;
            END
            ELSE
            BEGIN
                ST_INI = ST_INI + Q; VAL_INI = VAL_INI + V;
            END
        END
        -- The depot card's running average, as CALCUL_FICHE_STOCK computes it. The only entry counted
        -- in the exit column is an other exit (kind 10) of a negative quantity: it brings -Q back.
        IF (OPER = 2) THEN
        BEGIN
            IF (STOCK = 0) THEN
                PAMP = 0;
            STOCK = STOCK - Q;
        END
        ELSE IF (OPER = 1) THEN
        BEGIN
            E = IIF(COLONNE = 3, -Q, Q);
            IF (E + STOCK = 0) THEN
                PAMP = 0;
            ELSE IF (E <> 0) THEN
            BEGIN
                VALEUR_STOCK = STOCK * PAMP;
                VALEUR_ENTREE = E * C;
                PAMP = (VALEUR_STOCK + VALEUR_ENTREE) / (E + STOCK);
            END
            STOCK = STOCK + E;
        END
        IF (OPER IS NOT NULL AND (BEST_DT IS NULL OR DT > BEST_DT OR (DT = BEST_DT AND ID >= BEST_ID))) THEN
        BEGIN
            BEST_DT = DT;
            BEST_ID = ID;
            P_PAMP = PAMP;
        END
    END
    ELSE
    FOR SELECT ID_MAGAZIN, ID_ARTICLE, DATE_OPER, OPER, ID_ES, COLONNE, QUANTITE, COUT
          FROM VIEW_CALCUL_STOCK
         WHERE ID_MAGAZIN = :ID_MAGAZIN AND ID_ARTICLE IS NOT NULL AND (DATE_OPER <= :D OR RANG = 1)
         ORDER BY ID_ARTICLE, DATE_OPER, OPER, ID_ES, RANG
          INTO :M, :A, :DT, :OPER, :ID, :COLONNE, :Q, :C
    DO BEGIN
        IF (STARTED = 0 OR M IS DISTINCT FROM ID_MAG OR A IS DISTINCT FROM ID_ARTICLE) THEN
        BEGIN
            IF (STARTED = 1) THEN
                SUSPEND;
            STARTED = 1;
            MOUVEMENTE = 0;
            ID_MAG = M;
            ID_ARTICLE = A;
            ST_INI = 0; ST_ENT = 0; ST_SRT = 0;
            VAL_INI = 0; VAL_ENT = 0; VAL_SRT = 0;
            STOCK = 0; PAMP = 0;
            P_PAMP = NULL; BEST_DT = NULL; BEST_ID = NULL;
        END
        -- The movement sums, as VIEW_MOUVEMENTS counts them.
        IF (COLONNE > 0 AND DT <= D) THEN
        BEGIN
            V = Q * C;
            MOUVEMENTE = 1;
            IF (COLONNE = 3) THEN
            BEGIN
                ST_SRT = ST_SRT + Q; VAL_SRT = VAL_SRT + V;
            END
            ELSE IF (COLONNE = 2) THEN
            BEGIN
                ST_ENT = ST_ENT + Q; VAL_ENT = VAL_ENT + V;
            END
            ELSE
            BEGIN
                ST_INI = ST_INI + Q; VAL_INI = VAL_INI + V;
            END
        END
        -- The depot card's running average, as CALCUL_FICHE_STOCK computes it. The only entry counted
        -- in the exit column is an other exit (kind 10) of a negative quantity: it brings -Q back.
        IF (OPER = 2) THEN
        BEGIN
            IF (STOCK = 0) THEN
                PAMP = 0;
            STOCK = STOCK - Q;
        END
        ELSE IF (OPER = 1) THEN
        BEGIN
            E = IIF(COLONNE = 3, -Q, Q);
            IF (E + STOCK = 0) THEN
                PAMP = 0;
            ELSE IF (E <> 0) THEN
            BEGIN
                VALEUR_STOCK = STOCK * PAMP;
                VALEUR_ENTREE = E * C;
                PAMP = (VALEUR_STOCK + VALEUR_ENTREE) / (E + STOCK);
            END
            STOCK = STOCK + E;
        END
        IF (OPER IS NOT NULL AND (BEST_DT IS NULL OR DT > BEST_DT OR (DT = BEST_DT AND ID >= BEST_ID))) THEN
        BEGIN
            BEST_DT = DT;
            BEST_ID = ID;
            P_PAMP = PAMP;
        END
    END
    IF (STARTED = 1) THEN
        SUSPEND;
END^

-- ====================================================================================================
-- Stock lists and balances
-- ====================================================================================================
-- Sale price of the stock lists: cost plus the margin rate, else cost plus the margin amount, else the
-- first sale price, else 0; VAT on top. Unit and family names are cut to the width of the result
-- columns rather than failing on a long name.

CREATE OR ALTER PROCEDURE INVENTAIRE_DEPOT (ID_MAGAZIN INTEGER, D DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    COUT NUMERIC(18,2), NBRE_CARTON NUMERIC(18,6), NBRE_PALETTE NUMERIC(18,6), STOCK_CARTON NUMERIC(18,6),
    STOCK_PALETTE NUMERIC(18,6), ST_INI NUMERIC(18,6), ST_ENT NUMERIC(18,6), ST_SRT NUMERIC(18,6),
    STOCK NUMERIC(18,6), VAL_INI NUMERIC(18,2), VAL_ENT NUMERIC(18,2), VAL_SRT NUMERIC(18,2),
    VALEUR NUMERIC(18,2), PRIX_HT NUMERIC(18,2), PRIX_TTC NUMERIC(18,2), VALEUR_HT NUMERIC(18,2),
    VALEUR_TTC NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE TVA NUMERIC(18,2);
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), A.TAUX_M1, A.MARGE1, A.PRIX_V1, A.TAUX_TVA,
               A.CONDITIONNEMENT, A.PALETTES, M.ST_INI, M.ST_ENT, M.ST_SRT, M.VAL_INI, M.VAL_ENT, M.VAL_SRT,
               M.P_PAMP
          FROM CALCUL_STOCK_DEPOT(:D, :ID_MAGAZIN) M
          LEFT JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE M.MOUVEMENTE = 1 AND A.MATIERE <> 1 AND A.GESTION_STOCK <> 0 AND A.ID_CAT_PROD IS NULL
         ORDER BY A.DESIGNATION, A.ID_ART
          INTO :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :T_M1, :M1, :PV1, :TVA, :NBRE_CARTON,
               :NBRE_PALETTE, :ST_INI, :ST_ENT, :ST_SRT, :VAL_INI, :VAL_ENT, :VAL_SRT, :COUT
    DO BEGIN
        ST_INI = COALESCE(ST_INI, 0);
        ST_ENT = COALESCE(ST_ENT, 0);
        ST_SRT = COALESCE(ST_SRT, 0);
        VAL_INI = COALESCE(VAL_INI, 0);
        VAL_ENT = COALESCE(VAL_ENT, 0);
        VAL_SRT = COALESCE(VAL_SRT, 0);
        STOCK = ST_INI + ST_ENT - ST_SRT;
        NBRE_CARTON = COALESCE(NBRE_CARTON, 0);
        NBRE_PALETTE = COALESCE(NBRE_PALETTE, 0);
        STOCK_CARTON = IIF(NBRE_CARTON <> 0, CAST(STOCK AS DOUBLE PRECISION) / NBRE_CARTON, 0);
        STOCK_PALETTE = IIF(NBRE_PALETTE <> 0, CAST(STOCK AS DOUBLE PRECISION) / NBRE_PALETTE, 0);
        COUT = COALESCE(COUT, 0);
        VALEUR = COUT * STOCK;
        PRIX_HT = CASE WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100
                       WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                       WHEN COALESCE(PV1, 0) <> 0 THEN PV1 ELSE 0 END;
        PRIX_TTC = PRIX_HT + PRIX_HT * COALESCE(TVA, 0) / 100;
        VALEUR_HT = STOCK * PRIX_HT;
        VALEUR_TTC = STOCK * PRIX_TTC;
        SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE INVENTAIRES (D DATE)
RETURNS (
    ID_MAGAZIN INTEGER, ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12),
    FAMILLE VARCHAR(64), COUT NUMERIC(18,2), NBRE_CARTON NUMERIC(18,6), NBRE_PALETTE NUMERIC(18,6),
    STOCK_CARTON NUMERIC(18,6), STOCK_PALETTE NUMERIC(18,6), ST_INI NUMERIC(18,6), ST_ENT NUMERIC(18,6),
    ST_SRT NUMERIC(18,6), STOCK NUMERIC(18,6), VAL_INI NUMERIC(18,2), VAL_ENT NUMERIC(18,2),
    VAL_SRT NUMERIC(18,2), VALEUR NUMERIC(18,2), PRIX_HT NUMERIC(18,2), PRIX_TTC NUMERIC(18,2),
    VALEUR_HT NUMERIC(18,2), VALEUR_TTC NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE TVA NUMERIC(18,2);
BEGIN
    FOR SELECT M.ID_MAG, A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), A.TAUX_M1, A.MARGE1, A.PRIX_V1, A.TAUX_TVA,
               A.CONDITIONNEMENT, A.PALETTES, M.ST_INI, M.ST_ENT, M.ST_SRT, M.VAL_INI, M.VAL_ENT, M.VAL_SRT,
               M.P_PAMP
          FROM CALCUL_STOCK_DEPOT(:D, NULL) M
          LEFT JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE M.MOUVEMENTE = 1 AND A.MATIERE <> 1 AND A.GESTION_STOCK <> 0 AND A.ID_CAT_PROD IS NULL
         ORDER BY A.REF, A.ID_ART, M.ID_MAG
          INTO :ID_MAGAZIN, :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :T_M1, :M1, :PV1, :TVA,
               :NBRE_CARTON, :NBRE_PALETTE, :ST_INI, :ST_ENT, :ST_SRT, :VAL_INI, :VAL_ENT, :VAL_SRT, :COUT
    DO BEGIN
        ST_INI = COALESCE(ST_INI, 0);
        ST_ENT = COALESCE(ST_ENT, 0);
        ST_SRT = COALESCE(ST_SRT, 0);
        VAL_INI = COALESCE(VAL_INI, 0);
        VAL_ENT = COALESCE(VAL_ENT, 0);
        VAL_SRT = COALESCE(VAL_SRT, 0);
        STOCK = ST_INI + ST_ENT - ST_SRT;
        NBRE_CARTON = COALESCE(NBRE_CARTON, 0);
        NBRE_PALETTE = COALESCE(NBRE_PALETTE, 0);
        STOCK_CARTON = IIF(NBRE_CARTON <> 0, CAST(STOCK AS DOUBLE PRECISION) / NBRE_CARTON, 0);
        STOCK_PALETTE = IIF(NBRE_PALETTE <> 0, CAST(STOCK AS DOUBLE PRECISION) / NBRE_PALETTE, 0);
        COUT = COALESCE(COUT, 0);
        VALEUR = COUT * STOCK;
        PRIX_HT = CASE WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100
                       WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                       WHEN COALESCE(PV1, 0) <> 0 THEN PV1 ELSE 0 END;
        PRIX_TTC = PRIX_HT + PRIX_HT * COALESCE(TVA, 0) / 100;
        VALEUR_HT = STOCK * PRIX_HT;
        VALEUR_TTC = STOCK * PRIX_TTC;
        SUSPEND;
    END
END^

-- The sums of the period balances: what MOUVEMENTS_DU_AU streams, added up per article (and per entry
-- reference when BY_REFERENCE is 1) over one depot, or every depot when ID_MAGAZIN is null. I1..I6 are
-- the sums before DU (inventory, entries and exits, quantity then value), P1..P6 those from DU to AU.
-- Each line table is summed on its own, the lines before DU apart from those of the period, per article
-- and kind of line (NATURE_ENTREE, NATURE_SORTIE, the transfer side): sorts keyed by table columns
-- only, since a column K computed per line and kept in the sort key is evaluated twice per line, for
-- the sort and again for the grouping. The few thousand partial sums, given their column K once per
-- group, are then spread over the columns. This is one aggregate over the lines, where grouping the
-- rows of MOUVEMENTS_DU_AU costs a procedure row per line. The statement is written for the case at
-- hand and run by EXECUTE STATEMENT: a depot condition "ID_MAGAZIN IS NULL OR ..." tested on every
-- line, or an entry reference carried through the sorts when nobody asked for it, costs a third of the
-- pass. Over every depot a transfer line counts in and out alike (summed once, added to both columns);
-- in one depot it counts in at ID_MAGAZIN_2 and out at ID_MAGAZIN_1. Every date bound goes to the date
-- indexes: a period early in the year then reads the lines up to its end only, and the split at DU
-- costs no test per line. Lines without a kind (null NATURE_ENTREE or NATURE_SORTIE) are left out per
-- group (HAVING) rather than tested per line. Each line is valued as MOUVEMENTS_DU_AU values it and
-- quantities are cast to NUMERIC(18,6) line by line, as its output columns do, so that the sums are
-- the same to the last decimal; a null quantity or cost adds nothing, as the 0 it stands for there. A
-- column that no line reaches comes out null rather than 0 (the spreading adds nulls, which SUM skips,
-- instead of zeros): the balances read it as 0.
-- Column K: 1 inventory, 2 in, 3 out before DU; 4, 5, 6 the same within the period; 7 and 8 a
-- transfer over every depot, before and within. Entry lines count without their header (purchase
-- credit notes, kind 4, take goods out), transfer lines whatever their header says, exits of kinds 5
-- and 7 come back.
CREATE OR ALTER PROCEDURE PERIOD_MOVEMENT_SUMS (DU DATE, AU DATE, ID_MAGAZIN INTEGER, BY_REFERENCE SMALLINT)
RETURNS (
    ID_ARTICLE INTEGER, REF_ENTREE VARCHAR(12),
    I1 NUMERIC(18,6), I2 NUMERIC(18,2), I3 NUMERIC(18,6), I4 NUMERIC(18,2), I5 NUMERIC(18,6), I6 NUMERIC(18,2),
    P1 NUMERIC(18,6), P2 NUMERIC(18,2), P3 NUMERIC(18,6), P4 NUMERIC(18,2), P5 NUMERIC(18,6), P6 NUMERIC(18,2))
AS
DECLARE VARIABLE LAST_DAY DATE;
DECLARE VARIABLE FIRST_DAY DATE;
DECLARE VARIABLE SQL VARCHAR(8000);
DECLARE VARIABLE LINES VARCHAR(4000);
DECLARE VARIABLE TRANSFER VARCHAR(1000);
DECLARE VARIABLE BY_REF SMALLINT;
BEGIN
    -- Rows before DU count even when the period ends before it starts, as in MOUVEMENTS_DU_AU. Without
    -- DU every line up to AU falls within the period.
    LAST_DAY = IIF(AU IS NULL OR AU < DU - 1, DU - 1, AU);
    FIRST_DAY = COALESCE(DU, DATE '0001-01-01');
    BY_REF = IIF(BY_REFERENCE = 1, 1, 0);
    SQL = '
SELECT X.A, <OUT REF>,
       SUM(IIF(X.K = 1, X.Q, NULL)), SUM(IIF(X.K = 1, X.V, NULL)), SUM(IIF(X.K IN (2, 7), X.Q, NULL)),
       SUM(IIF(X.K IN (2, 7), X.V, NULL)), SUM(IIF(X.K IN (3, 7), X.Q, NULL)), SUM(IIF(X.K IN (3, 7), X.V, NULL)),
       SUM(IIF(X.K = 4, X.Q, NULL)), SUM(IIF(X.K = 4, X.V, NULL)), SUM(IIF(X.K IN (5, 8), X.Q, NULL)),
       SUM(IIF(X.K IN (5, 8), X.V, NULL)), SUM(IIF(X.K IN (6, 8), X.Q, NULL)), SUM(IIF(X.K IN (6, 8), X.V, NULL))
  FROM (
    SELECT I.ID_ARTICLE AS A<REF I>, IIF(I.DATE_INVENTAIRE < :DU, 1, 4) AS K,
           SUM(CAST(I.QUANTITE AS NUMERIC(18,6))) AS Q,
           SUM(CAST(CAST(I.QUANTITE AS NUMERIC(18,6)) * I.COUT AS NUMERIC(18,2))) AS V
      FROM INVENTAIRE I
     WHERE I.QUANTITE <> 0 AND I.DATE_INVENTAIRE <= :LAST_DAY <DEPOT I.ID_MAGAZIN>
     GROUP BY <INVENTORY GROUP><LINES>
  ) X
 GROUP BY <OUTER GROUP>';
    -- The lines of one side of DU: <IN> and <OUT> are their columns K, <BOTH> that of a transfer over
    -- every depot.
    LINES = '
    UNION ALL
    SELECT E.ID_ARTICLE<REF E>, IIF(E.NATURE_ENTREE = 4, <OUT>, <IN>),
           SUM(CAST(E.QUANTITE AS NUMERIC(18,6))),
           SUM(CAST(E.QUANTITE * E.COUT_ACHAT AS NUMERIC(18,2)))
      FROM ENTREES E
     WHERE E.STOCKER = 1 AND E.DATE_ENTREE <PERIOD> <DEPOT E.ID_MAGAZIN>
     GROUP BY E.ID_ARTICLE<REF E>, E.NATURE_ENTREE HAVING E.NATURE_ENTREE IS NOT NULL<TRANSFERS>
    UNION ALL
    SELECT S.ID_ARTICLE<REF S>, IIF(S.NATURE_SORTIE IN (5, 7), <IN>, <OUT>),
           SUM(CAST(S.QUANTITE AS NUMERIC(18,6))),
           SUM(CAST(CAST(S.QUANTITE AS NUMERIC(18,6)) * S.CR_U AS NUMERIC(18,2)))
      FROM SORTIES S
     WHERE S.DESTOCKER = 1 AND S.DATE_PIECE <PERIOD> <DEPOT S.ID_MAGAZIN>
     GROUP BY S.ID_ARTICLE<REF S>, S.NATURE_SORTIE HAVING S.NATURE_SORTIE IS NOT NULL';
    -- The article is written "+ 0": grouped on the column itself, a transfer sum is read in article
    -- index order, a page visit per line.
    TRANSFER = '
    UNION ALL
    SELECT L.ID_ARTICLE + 0<REF L>, <K>,
           SUM(CAST(L.QUANTITE AS NUMERIC(18,6))),
           SUM(CAST(CAST(L.QUANTITE AS NUMERIC(18,6)) * L.PAMP AS NUMERIC(18,2)))
      FROM LIGNES_TRANSFERT L
     WHERE L.DATE_PIECE <PERIOD> <SIDE>
     GROUP BY L.ID_ARTICLE + 0<REF L>';
    IF (ID_MAGAZIN IS NULL) THEN
        LINES = REPLACE(LINES, '<TRANSFERS>', REPLACE(REPLACE(TRANSFER, '<K>', '<BOTH>'), '<SIDE>', ''));
    ELSE
        LINES = REPLACE(LINES, '<TRANSFERS>',
                        REPLACE(REPLACE(TRANSFER, '<K>', '<IN>'), '<SIDE>', 'AND L.ID_MAGAZIN_2 = :M') ||
                        REPLACE(REPLACE(TRANSFER, '<K>', '<OUT>'), '<SIDE>', 'AND L.ID_MAGAZIN_1 = :M'));
    SQL = REPLACE(SQL, '<LINES>',
                  REPLACE(REPLACE(REPLACE(REPLACE(LINES, '<PERIOD>', '< :DU'), '<IN>', '2'), '<OUT>', '3'),
                          '<BOTH>', '7') ||
                  REPLACE(REPLACE(REPLACE(REPLACE(LINES, '<PERIOD>', 'BETWEEN :DU AND :LAST_DAY'), '<IN>', '5'),
                                  '<OUT>', '6'), '<BOTH>', '8'));
    IF (BY_REF = 1) THEN
    BEGIN
        SQL = REPLACE(SQL, '<OUT REF>', 'X.R');
        SQL = REPLACE(SQL, '<REF I>', ', I.REF_ENTREE AS R');
        SQL = REPLACE(SQL, '<REF E>', ', E.REF_ENTREE');
        SQL = REPLACE(SQL, '<REF L>', ', L.REF_ENTREE');
        SQL = REPLACE(SQL, '<REF S>', ', S.REF_ENTREE');
        SQL = REPLACE(SQL, '<INVENTORY GROUP>', '1, 2, 3');
        SQL = REPLACE(SQL, '<OUTER GROUP>', '1, 2');
    END
    ELSE
    BEGIN
        SQL = REPLACE(SQL, '<OUT REF>', 'CAST(NULL AS VARCHAR(12))');
        SQL = REPLACE(SQL, '<REF I>', '');
        SQL = REPLACE(SQL, '<REF E>', '');
        SQL = REPLACE(SQL, '<REF L>', '');
        SQL = REPLACE(SQL, '<REF S>', '');
        SQL = REPLACE(SQL, '<INVENTORY GROUP>', '1, 2');
        SQL = REPLACE(SQL, '<OUTER GROUP>', '1');
    END
    IF (ID_MAGAZIN IS NULL) THEN
    BEGIN
        SQL = REPLACE(SQL, '<DEPOT I.ID_MAGAZIN>', '');
        SQL = REPLACE(SQL, '<DEPOT E.ID_MAGAZIN>', '');
        SQL = REPLACE(SQL, '<DEPOT S.ID_MAGAZIN>', '');
        FOR EXECUTE STATEMENT (SQL) (DU := FIRST_DAY, LAST_DAY := LAST_DAY)
            INTO :ID_ARTICLE, :REF_ENTREE, :I1, :I2, :I3, :I4, :I5, :I6, :P1, :P2, :P3, :P4, :P5, :P6
        DO SUSPEND;
    END
    ELSE
    BEGIN
        SQL = REPLACE(SQL, '<DEPOT I.ID_MAGAZIN>', 'AND I.ID_MAGAZIN = :M');
        SQL = REPLACE(SQL, '<DEPOT E.ID_MAGAZIN>', 'AND E.ID_MAGAZIN = :M');
        SQL = REPLACE(SQL, '<DEPOT S.ID_MAGAZIN>', 'AND S.ID_MAGAZIN = :M');
        FOR EXECUTE STATEMENT (SQL) (DU := FIRST_DAY, LAST_DAY := LAST_DAY, M := ID_MAGAZIN)
            INTO :ID_ARTICLE, :REF_ENTREE, :I1, :I2, :I3, :I4, :I5, :I6, :P1, :P2, :P3, :P4, :P5, :P6
        DO SUSPEND;
    END
END^

-- Period balances. The opening stock is what the period's own inventory and every movement before the
-- period leave; REF is as wide as the article reference (a narrower column would fail on long ones).
CREATE OR ALTER PROCEDURE INVENTAIRE_DU_AU (DU DATE, AU DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    INI_ST_INI NUMERIC(18,6), INI_VAL_INI NUMERIC(18,2), INI_ST_ENT NUMERIC(18,6), INI_VAL_ENT NUMERIC(18,2),
    INI_ST_SRT NUMERIC(18,6), INI_VAL_SRT NUMERIC(18,2), ST_INI NUMERIC(18,6), VAL_INI NUMERIC(18,2),
    ST_ENT NUMERIC(18,6), VAL_ENT NUMERIC(18,2), ST_SRT NUMERIC(18,6), VAL_SRT NUMERIC(18,2),
    STOCK NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2), PRIX_HT NUMERIC(18,2),
    PRIX_TTC NUMERIC(18,2), VALEUR_HT NUMERIC(18,2), VALEUR_TTC NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE TVA NUMERIC(18,2);
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), A.TAUX_M1, A.MARGE1, A.PRIX_V1, A.TAUX_TVA,
               M.I1, M.I2, M.I3, M.I4, M.I5, M.I6, M.P1, M.P2, M.P3, M.P4, M.P5, M.P6
          FROM PERIOD_MOVEMENT_SUMS(:DU, :AU, NULL, 0) M
          LEFT JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.ID_CAT_PROD IS NULL
         ORDER BY A.DESIGNATION, M.ID_ARTICLE
          INTO :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :T_M1, :M1, :PV1, :TVA,
               :INI_ST_INI, :INI_VAL_INI, :INI_ST_ENT, :INI_VAL_ENT, :INI_ST_SRT, :INI_VAL_SRT,
               :ST_INI, :VAL_INI, :ST_ENT, :VAL_ENT, :ST_SRT, :VAL_SRT
    DO BEGIN
        INI_ST_INI = COALESCE(INI_ST_INI, 0);
        INI_VAL_INI = COALESCE(INI_VAL_INI, 0);
        INI_ST_ENT = COALESCE(INI_ST_ENT, 0);
        INI_VAL_ENT = COALESCE(INI_VAL_ENT, 0);
        INI_ST_SRT = COALESCE(INI_ST_SRT, 0);
        INI_VAL_SRT = COALESCE(INI_VAL_SRT, 0);
        ST_INI = COALESCE(ST_INI, 0) + INI_ST_INI + INI_ST_ENT - INI_ST_SRT;
        VAL_INI = COALESCE(VAL_INI, 0) + INI_VAL_INI + INI_VAL_ENT - INI_VAL_SRT;
        ST_ENT = COALESCE(ST_ENT, 0);
        VAL_ENT = COALESCE(VAL_ENT, 0);
        ST_SRT = COALESCE(ST_SRT, 0);
        VAL_SRT = COALESCE(VAL_SRT, 0);
        STOCK = ST_INI + ST_ENT - ST_SRT;
        VALEUR = IIF(STOCK = 0, 0, VAL_INI + VAL_ENT - VAL_SRT);
        COUT = IIF(STOCK = 0, 0, VALEUR / STOCK);
        PRIX_HT = CASE WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100
                       WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                       WHEN COALESCE(PV1, 0) <> 0 THEN PV1 ELSE 0 END;
        PRIX_TTC = PRIX_HT + PRIX_HT * COALESCE(TVA, 0) / 100;
        VALEUR_HT = STOCK * PRIX_HT;
        VALEUR_TTC = STOCK * PRIX_TTC;
        SUSPEND;
    END
END^

-- One depot: opening valued at the depot's average of the day before the period, closing at its
-- average at the end of the period. The two averages come from two passes over the depot's movements
-- (CALCUL_STOCK_DEPOT, in article order), read alongside the balance rows, rather than from two stock
-- cards per article.
CREATE OR ALTER PROCEDURE INVENTAIRE_DU_AU_DEPOT (ID_MAGAZIN INTEGER, DU DATE, AU DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), FAMILLE VARCHAR(64),
    INI_ST_INI NUMERIC(18,6), INI_VAL_INI NUMERIC(18,2), INI_ST_ENT NUMERIC(18,6), INI_VAL_ENT NUMERIC(18,2),
    INI_ST_SRT NUMERIC(18,6), INI_VAL_SRT NUMERIC(18,2), ST_INI NUMERIC(18,6), VAL_INI NUMERIC(18,2),
    ST_ENT NUMERIC(18,6), VAL_ENT NUMERIC(18,2), ST_SRT NUMERIC(18,6), VAL_SRT NUMERIC(18,2),
    STOCK NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2), PRIX_HT NUMERIC(18,2),
    PRIX_TTC NUMERIC(18,2), VALEUR_HT NUMERIC(18,2), VALEUR_TTC NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE TVA NUMERIC(18,2);
DECLARE VARIABLE ART INTEGER;
DECLARE VARIABLE A_INI INTEGER;
DECLARE VARIABLE P_INI NUMERIC(18,2);
DECLARE VARIABLE A_FIN INTEGER;
DECLARE VARIABLE P_FIN NUMERIC(18,2);
DECLARE VARIABLE FIN_INI SMALLINT = 0;
DECLARE VARIABLE FIN_FIN SMALLINT = 0;
DECLARE C_INI CURSOR FOR (SELECT ID_ARTICLE, P_PAMP FROM CALCUL_STOCK_DEPOT(:DU - 1, :ID_MAGAZIN));
DECLARE C_FIN CURSOR FOR (SELECT ID_ARTICLE, P_PAMP FROM CALCUL_STOCK_DEPOT(:AU, :ID_MAGAZIN));
BEGIN
    IF (ID_MAGAZIN IS NULL) THEN
        EXIT; -- no depot, no row
    OPEN C_INI;
    OPEN C_FIN;
    FETCH C_INI INTO :A_INI, :P_INI;
    IF (ROW_COUNT = 0) THEN FIN_INI = 1;
    FETCH C_FIN INTO :A_FIN, :P_FIN;
    IF (ROW_COUNT = 0) THEN FIN_FIN = 1;
    FOR SELECT M.ID_ARTICLE, A.ID_ART, A.REF, A.DESIGNATION, SUBSTRING(U.UNITE FROM 1 FOR 12),
               SUBSTRING(F.FAMILLE FROM 1 FOR 64), A.TAUX_M1, A.MARGE1, A.PRIX_V1, A.TAUX_TVA,
               M.I1, M.I2, M.I3, M.I4, M.I5, M.I6, M.P1, M.P2, M.P3, M.P4, M.P5, M.P6
          FROM PERIOD_MOVEMENT_SUMS(:DU, :AU, :ID_MAGAZIN, 0) M
          LEFT JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.ID_CAT_PROD IS NULL
         ORDER BY M.ID_ARTICLE
          INTO :ART, :ID_ART, :REF, :DESIGNATION, :UNITE, :FAMILLE, :T_M1, :M1, :PV1, :TVA,
               :INI_ST_INI, :INI_VAL_INI, :INI_ST_ENT, :INI_VAL_ENT, :INI_ST_SRT, :INI_VAL_SRT,
               :ST_INI, :VAL_INI, :ST_ENT, :VAL_ENT, :ST_SRT, :VAL_SRT
    DO BEGIN
        WHILE (FIN_INI = 0 AND ART IS NOT NULL AND A_INI < ART) DO
        BEGIN
            FETCH C_INI INTO :A_INI, :P_INI;
            IF (ROW_COUNT = 0) THEN FIN_INI = 1;
        END
        WHILE (FIN_FIN = 0 AND ART IS NOT NULL AND A_FIN < ART) DO
        BEGIN
            FETCH C_FIN INTO :A_FIN, :P_FIN;
            IF (ROW_COUNT = 0) THEN FIN_FIN = 1;
        END
        INI_ST_INI = COALESCE(INI_ST_INI, 0);
        INI_VAL_INI = COALESCE(INI_VAL_INI, 0);
        INI_ST_ENT = COALESCE(INI_ST_ENT, 0);
        INI_VAL_ENT = COALESCE(INI_VAL_ENT, 0);
        INI_ST_SRT = COALESCE(INI_ST_SRT, 0);
        INI_VAL_SRT = COALESCE(INI_VAL_SRT, 0);
        ST_INI = COALESCE(ST_INI, 0) + INI_ST_INI + INI_ST_ENT - INI_ST_SRT;
        VAL_INI = ST_INI * IIF(FIN_INI = 0 AND A_INI = ART, COALESCE(P_INI, 0), 0);
        ST_ENT = COALESCE(ST_ENT, 0);
        VAL_ENT = COALESCE(VAL_ENT, 0);
        ST_SRT = COALESCE(ST_SRT, 0);
        VAL_SRT = COALESCE(VAL_SRT, 0);
        STOCK = ST_INI + ST_ENT - ST_SRT;
        COUT = IIF(FIN_FIN = 0 AND A_FIN = ART, COALESCE(P_FIN, 0), 0);
        VALEUR = COUT * STOCK;
        PRIX_HT = CASE WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100
                       WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                       WHEN COALESCE(PV1, 0) <> 0 THEN PV1 ELSE 0 END;
        PRIX_TTC = PRIX_HT + PRIX_HT * COALESCE(TVA, 0) / 100;
        VALEUR_HT = STOCK * PRIX_HT;
        VALEUR_TTC = STOCK * PRIX_TTC;
        SUSPEND;
    END
    CLOSE C_INI;
    CLOSE C_FIN;
END^

-- Per article and depot, whatever the article: finds stock used up while a value is left.
-- The sums are those of VIEW_MOUVEMENTS up to D, taken table by table: each table is read once, its
-- lines are summed per depot and article by a sort of that table alone (narrower and shorter than one
-- sort of every movement), and the few thousand partial sums are added up. Headers are reached by hash
-- joins, which read each header table once instead of looking a header up per line; the keys and
-- dates are written "+ 0" so that no index is taken for a pass over every line whatever the index
-- statistics. Purchase credit notes count without their header, the other entry lines with it.
CREATE OR ALTER PROCEDURE STOCK_NOT_NORMAL (D DATE)
RETURNS (
    ID_ART INTEGER, ID_MAG INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), ST_INI NUMERIC(18,6),
    VAL_INI NUMERIC(18,2), ST_ENT NUMERIC(18,6), VAL_ENT NUMERIC(18,2), ST_SRT NUMERIC(18,6),
    VAL_SRT NUMERIC(18,2), STOCK NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT M.ID_ARTICLE, M.ID_MAGAZIN, A.REF, A.DESIGNATION, M.ST_INI, M.VAL_INI, M.ST_ENT, M.VAL_ENT,
               M.ST_SRT, M.VAL_SRT
          FROM (SELECT P.ID_MAGAZIN, P.ID_ARTICLE, SUM(P.QI) AS ST_INI, SUM(P.QE) AS ST_ENT,
                       SUM(P.QS) AS ST_SRT, SUM(P.VI) AS VAL_INI, SUM(P.VE) AS VAL_ENT, SUM(P.VS) AS VAL_SRT
                  FROM (
                    SELECT I.ID_MAGAZIN, I.ID_ARTICLE,
                           SUM(CAST(I.QUANTITE AS NUMERIC(18,6))) AS QI,
                           SUM(CAST(CAST(I.QUANTITE AS NUMERIC(18,6)) * COALESCE(I.COUT, 0)
                                    AS NUMERIC(18,2))) AS VI,
                           CAST(0 AS NUMERIC(18,6)) AS QE, CAST(0 AS NUMERIC(18,2)) AS VE,
                           CAST(0 AS NUMERIC(18,6)) AS QS, CAST(0 AS NUMERIC(18,2)) AS VS
                      FROM INVENTAIRE I
                     WHERE I.QUANTITE <> 0 AND I.DATE_INVENTAIRE + 0 <= :D
                     GROUP BY I.ID_MAGAZIN, I.ID_ARTICLE
                    UNION ALL
                    SELECT E.ID_MAGAZIN, E.ID_ARTICLE, 0, 0,
                           SUM(COALESCE(E.QUANTITE, 0)),
                           SUM(CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2))),
                           0, 0
                      FROM ENTREES E
                      JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT + 0 = E.ID_ENTETE + 0
                     WHERE E.STOCKER = 1 AND E.NATURE_ENTREE + 0 <> 4 AND E.DATE_ENTREE + 0 <= :D
                     GROUP BY E.ID_MAGAZIN, E.ID_ARTICLE
                    UNION ALL
                    SELECT E.ID_MAGAZIN, E.ID_ARTICLE, 0, 0, 0, 0,
                           SUM(COALESCE(E.QUANTITE, 0)),
                           SUM(CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2)))
                      FROM ENTREES E
                     WHERE E.STOCKER = 1 AND E.NATURE_ENTREE + 0 = 4 AND E.DATE_ENTREE + 0 <= :D
                     GROUP BY E.ID_MAGAZIN, E.ID_ARTICLE
                    UNION ALL
                    SELECT L.ID_MAGAZIN_2, L.ID_ARTICLE, 0, 0,
                           SUM(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6))),
                           SUM(CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0)
                                    AS NUMERIC(18,2))), 0, 0
                      FROM LIGNES_TRANSFERT L
                      JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE + 0 = L.ID_ENTETE + 0
                     WHERE H.ENTREE_STOCK = 1 AND L.DATE_PIECE + 0 <= :D
                     GROUP BY L.ID_MAGAZIN_2, L.ID_ARTICLE
                    UNION ALL
                    SELECT L.ID_MAGAZIN_1, L.ID_ARTICLE, 0, 0, 0, 0,
                           SUM(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6))),
                           SUM(CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0)
                                    AS NUMERIC(18,2)))
                      FROM LIGNES_TRANSFERT L
                      JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE + 0 = L.ID_ENTETE + 0
                     WHERE H.SORTIE_STOCK = 1 AND L.DATE_PIECE + 0 <= :D
                     GROUP BY L.ID_MAGAZIN_1, L.ID_ARTICLE
                    UNION ALL
                    -- Customer credit notes and returns come back, every other kind goes out.
                    SELECT S.ID_MAGAZIN, S.ID_ARTICLE, 0, 0,
                           SUM(IIF(S.NATURE_SORTIE IN (5, 7),
                                   CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)), 0)),
                           SUM(IIF(S.NATURE_SORTIE IN (5, 7),
                                   CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0)
                                        AS NUMERIC(18,2)), 0)),
                           SUM(IIF(S.NATURE_SORTIE IN (5, 7), 0,
                                   CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)))),
                           SUM(IIF(S.NATURE_SORTIE IN (5, 7), 0,
                                   CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0)
                                        AS NUMERIC(18,2))))
                      FROM SORTIES S
                      JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT + 0 = S.ID_ENTETE + 0
                     WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE + 0 IS NOT NULL AND S.DATE_PIECE + 0 <= :D
                     GROUP BY S.ID_MAGAZIN, S.ID_ARTICLE
                  ) P
                 GROUP BY P.ID_MAGAZIN, P.ID_ARTICLE) M
          LEFT JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
         ORDER BY A.REF, M.ID_ARTICLE, M.ID_MAGAZIN
          INTO :ID_ART, :ID_MAG, :REF, :DESIGNATION, :ST_INI, :VAL_INI, :ST_ENT, :VAL_ENT, :ST_SRT, :VAL_SRT
    DO BEGIN
        ST_INI = COALESCE(ST_INI, 0);
        ST_ENT = COALESCE(ST_ENT, 0);
        ST_SRT = COALESCE(ST_SRT, 0);
        VAL_INI = COALESCE(VAL_INI, 0);
        VAL_ENT = COALESCE(VAL_ENT, 0);
        VAL_SRT = COALESCE(VAL_SRT, 0);
        STOCK = ST_INI + ST_ENT - ST_SRT;
        VALEUR = VAL_INI + VAL_ENT - VAL_SRT;
        COUT = IIF(STOCK = 0, 0, VALEUR / STOCK);
        SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE STOCK_FAMILLE (D DATE)
RETURNS (FAMILLE VARCHAR(64), STOCK NUMERIC(18,6), VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT FAMILLE, COALESCE(SUM(STOCK), 0), COALESCE(SUM(VALEUR), 0)
          FROM INVENTAIRES(:D)
         GROUP BY FAMILLE
          INTO :FAMILLE, :STOCK, :VALEUR
    DO SUSPEND;
END^

-- The price here tries the margin amount before the margin rate, unlike the stock lists.
CREATE OR ALTER PROCEDURE LISTE_PRODUIT (D DATE)
RETURNS (
    ID INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), UNITE VARCHAR(12), STOCK NUMERIC(18,6),
    COUT NUMERIC(18,2), PRIX NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
BEGIN
    FOR SELECT I.ID_ART, I.REF, I.DESIGNATION, I.UNITE, I.STOCK, I.COUT, A.TAUX_M1, A.MARGE1, A.PRIX_V1
          FROM INVENTAIRES(:D) I
          JOIN ARTICLES A ON A.ID_ART = I.ID_ART
         WHERE I.STOCK <> 0
         ORDER BY I.COUT
          INTO :ID, :REF, :DESIGNATION, :UNITE, :STOCK, :COUT, :T_M1, :M1, :PV1
    DO BEGIN
        PRIX = CASE WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                    WHEN COALESCE(PV1, 0) <> 0 THEN PV1
                    WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100 ELSE 0 END;
        SUSPEND;
    END
END^

-- Stock-managed goods of a depot at a date with their value at the movements' own costs.
CREATE OR ALTER PROCEDURE PRODUIT_DISPONIBLE (ID_MAGAZIN INTEGER, D DATE)
RETURNS (
    ID_ART INTEGER, REF VARCHAR(20), DESIGNATION VARCHAR(128), STOCK NUMERIC(18,6), VALEUR NUMERIC(18,2),
    COUT NUMERIC(18,2), PRIX_HT NUMERIC(18,2), PRIX_TTC NUMERIC(18,2))
AS
DECLARE VARIABLE T_M1 NUMERIC(18,2);
DECLARE VARIABLE M1 NUMERIC(18,2);
DECLARE VARIABLE PV1 NUMERIC(18,2);
DECLARE VARIABLE TVA NUMERIC(18,2);
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, A.TAUX_M1, A.MARGE1, A.PRIX_V1, A.TAUX_TVA, M.Q, M.V
          FROM (SELECT ID_ARTICLE, SUM(QTE_INI + QTE_ENT - QTE_SRT) AS Q, SUM(VAL_INI + VAL_ENT - VAL_SRT) AS V
                  FROM VIEW_MOUVEMENTS
                 WHERE ID_MAGAZIN = :ID_MAGAZIN AND DATE_OPER <= :D
                 GROUP BY ID_ARTICLE) M
          JOIN ARTICLES A ON A.ID_ART = M.ID_ARTICLE
         WHERE A.MATIERE <> 1 AND A.GESTION_STOCK <> 0
         ORDER BY A.DESIGNATION, A.ID_ART
          INTO :ID_ART, :REF, :DESIGNATION, :T_M1, :M1, :PV1, :TVA, :STOCK, :VALEUR
    DO BEGIN
        STOCK = COALESCE(STOCK, 0);
        VALEUR = COALESCE(VALEUR, 0);
        COUT = IIF(STOCK = 0, 0, VALEUR / STOCK);
        PRIX_HT = CASE WHEN COALESCE(T_M1, 0) <> 0 THEN COUT + COUT * T_M1 / 100
                       WHEN COALESCE(M1, 0) <> 0 THEN COUT + M1
                       WHEN COALESCE(PV1, 0) <> 0 THEN PV1 ELSE 0 END;
        PRIX_TTC = PRIX_HT + PRIX_HT * COALESCE(TVA, 0) / 100;
        SUSPEND;
    END
END^

-- ====================================================================================================
-- Server-side stock checks
-- ====================================================================================================
-- They walk the same movements as EN_STOCK (the whole year, not only up to the last exit document, so
-- that an entry dated after the latest sale still counts) with up to two extra rows standing for the
-- line being checked; within a day entries come first, then the checked line, then the exits. The entry
-- reference narrows the walk to one reference when it is given (entry-reference mode); an empty
-- reference means the whole article (average-cost mode). Services and articles not managed in stock
-- are never checked.

CREATE OR ALTER PROCEDURE CONTROLE_STOCK_DEPOT (
    ID_ART INTEGER, ID_MAGAZIN INTEGER, REF_ENTREE VARCHAR(12),
    DATE_1 DATE, SENS_1 VARCHAR(1), QTE_1 NUMERIC(18,6),
    DATE_2 DATE, SENS_2 VARCHAR(1), QTE_2 NUMERIC(18,6))
AS
DECLARE VARIABLE STOCK NUMERIC(18,6) = 0;
DECLARE VARIABLE DT DATE;
DECLARE VARIABLE Q NUMERIC(18,6);
DECLARE VARIABLE NUM VARCHAR(12);
DECLARE VARIABLE PAR_REF SMALLINT;
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM ARTICLES
                    WHERE ID_ART = :ID_ART AND GESTION_STOCK = 1 AND MATIERE <> 1)) THEN
        EXIT;
    PAR_REF = IIF(TRIM(COALESCE(REF_ENTREE, '')) = '', 0, 1);
    FOR SELECT X.DATE_OPER, X.Q, X.NUM
          FROM (
            SELECT M.DATE_OPER, IIF(M.SENS IN ('1', '2', '3', '4'), 'E', 'S') AS TAG,
                   M.QTE_INI + M.QTE_ENT - M.QTE_SRT AS Q, M.NUM, M.ID_ES
              FROM VIEW_MOUVEMENTS M
             WHERE M.ID_ARTICLE = :ID_ART AND M.ID_MAGAZIN = :ID_MAGAZIN
               AND (:PAR_REF = 0 OR M.REF_ENTREE = :REF_ENTREE)
            UNION ALL
            SELECT CAST(:DATE_1 AS DATE), CAST(:SENS_1 AS VARCHAR(1)),
                   IIF(:SENS_1 = 'E', 1, -1) * CAST(:QTE_1 AS NUMERIC(18,6)), CAST(NULL AS VARCHAR(12)),
                   CAST(NULL AS INTEGER)
              FROM RDB$DATABASE WHERE :DATE_1 IS NOT NULL
            UNION ALL
            SELECT CAST(:DATE_2 AS DATE), CAST(:SENS_2 AS VARCHAR(1)),
                   IIF(:SENS_2 = 'E', 1, -1) * CAST(:QTE_2 AS NUMERIC(18,6)), NULL, NULL
              FROM RDB$DATABASE WHERE :DATE_2 IS NOT NULL
          ) X
         ORDER BY X.DATE_OPER, X.TAG, X.ID_ES
          INTO :DT, :Q, :NUM
    DO BEGIN
        STOCK = STOCK + COALESCE(Q, 0);
        IF (STOCK < 0) THEN
            EXCEPTION RUPTURE_STOCK
                'Rupture de stock le ' || LPAD(EXTRACT(DAY FROM DT), 2, '0') || '/' ||
                LPAD(EXTRACT(MONTH FROM DT), 2, '0') || '/' || EXTRACT(YEAR FROM DT) ||
                COALESCE(' après la pièce N° : ' || NUM, '') || ' : le stock serait de ' || STOCK;
    END
END^

-- An exit of QUANTITE dated DU (the line itself, tagged "F").
CREATE OR ALTER PROCEDURE VERIF_FICHE_DE_STOCK_DEPOT (DU DATE, ID_ART INTEGER, ID_MAGAZIN INTEGER,
                                                      QUANTITE NUMERIC(18,6), REF_ENTREE VARCHAR(12))
AS
BEGIN
    EXECUTE PROCEDURE CONTROLE_STOCK_DEPOT(:ID_ART, :ID_MAGAZIN, :REF_ENTREE,
                                           :DU, 'F', :QUANTITE, NULL, NULL, NULL);
END^

-- Change of a stored entry line: the old entry goes (an exit of its quantity at its date, "F") and the
-- new one comes ("E").
CREATE OR ALTER PROCEDURE VRF_FCH_STK_DPT_DTE_UPD_E (OLD_DATE DATE, NEW_DATE DATE, ID_ART INTEGER,
                                                     ID_MAGAZIN INTEGER, OLD_QUANTITE NUMERIC(18,6),
                                                     NEW_QUANTITE NUMERIC(18,6), REF_ENTREE VARCHAR(12))
AS
BEGIN
    EXECUTE PROCEDURE CONTROLE_STOCK_DEPOT(:ID_ART, :ID_MAGAZIN, :REF_ENTREE,
                                           :OLD_DATE, 'F', :OLD_QUANTITE, :NEW_DATE, 'E', :NEW_QUANTITE);
END^

-- Change of a stored exit line: the old exit comes back ("E") and the new one leaves ("F").
CREATE OR ALTER PROCEDURE VRF_FCH_STK_DPT_DTE_UPTE_S (OLD_DATE DATE, NEW_DATE DATE, ID_ART INTEGER,
                                                      ID_MAGAZIN INTEGER, OLD_QUANTITE NUMERIC(18,6),
                                                      NEW_QUANTITE NUMERIC(18,6), REF_ENTREE VARCHAR(12))
AS
BEGIN
    EXECUTE PROCEDURE CONTROLE_STOCK_DEPOT(:ID_ART, :ID_MAGAZIN, :REF_ENTREE,
                                           :OLD_DATE, 'E', :OLD_QUANTITE, :NEW_DATE, 'F', :NEW_QUANTITE);
END^

-- Stock at the date of the line, its own stored quantity given back.
CREATE OR ALTER PROCEDURE VERIFIER_STOCK (ID_ART INTEGER, ID_MAG INTEGER, DATE_OP DATE, OLD_QTE NUMERIC(18,6),
                                          NEW_QTE NUMERIC(18,6), REF_ENTREE VARCHAR(12))
AS
DECLARE VARIABLE STOCK NUMERIC(18,6);
DECLARE VARIABLE PAR_REF SMALLINT;
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM ARTICLES
                    WHERE ID_ART = :ID_ART AND GESTION_STOCK = 1 AND MATIERE <> 1)) THEN
        EXIT;
    PAR_REF = IIF(TRIM(COALESCE(REF_ENTREE, '')) = '', 0, 1);
    SELECT COALESCE(SUM(QTE_INI), 0) + COALESCE(SUM(QTE_ENT), 0) - COALESCE(SUM(QTE_SRT), 0)
      FROM VIEW_MOUVEMENTS
     WHERE ID_ARTICLE = :ID_ART AND ID_MAGAZIN = :ID_MAG AND DATE_OPER <= :DATE_OP
       AND (:PAR_REF = 0 OR REF_ENTREE = :REF_ENTREE)
      INTO :STOCK;
    IF (COALESCE(NEW_QTE, 0) > STOCK + COALESCE(OLD_QTE, 0)) THEN
        EXCEPTION STOCK_INSUFISANT
            'Stock insuffisant : ' || STOCK || ' en stock, ' || COALESCE(NEW_QTE, 0) || ' demandé(s)';
END^

-- ====================================================================================================
-- Re-costing at the weighted average cost
-- ====================================================================================================
-- Production consumption first (its cost builds the production output), then the output lines, then
-- sales invoices and delivery notes, which may take that output. A line whose article has never moved
-- in its depot keeps its cost.
CREATE OR ALTER PROCEDURE UPDATE_PAMP
AS
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE M INTEGER;
DECLARE VARIABLE DT DATE;
DECLARE VARIABLE P NUMERIC(18,2);
DECLARE VARIABLE PASSE SMALLINT;
BEGIN
    PASSE = 1;
    WHILE (PASSE <= 2) DO
    BEGIN
        FOR SELECT DISTINCT ID_ARTICLE, ID_MAGAZIN, DATE_PIECE
              FROM SORTIES
             WHERE (:PASSE = 1 AND NATURE_SORTIE = 4) OR (:PASSE = 2 AND NATURE_SORTIE IN (1, 2))
              INTO :A, :M, :DT
        DO BEGIN
            P = NULL;
            SELECT P_PAMP FROM PAMP_DEPOT(:A, :M, :DT) INTO :P;
            IF (P IS NOT NULL) THEN
                UPDATE SORTIES SET CR_U = :P
                 WHERE ID_ARTICLE = :A AND ID_MAGAZIN IS NOT DISTINCT FROM :M
                   AND DATE_PIECE IS NOT DISTINCT FROM :DT
                   AND ((:PASSE = 1 AND NATURE_SORTIE = 4) OR (:PASSE = 2 AND NATURE_SORTIE IN (1, 2)));
        END
        UPDATE SORTIES
           SET CONSOMATION = CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(CR_U, 0)
         WHERE (:PASSE = 1 AND NATURE_SORTIE = 4) OR (:PASSE = 2 AND NATURE_SORTIE IN (1, 2));
        UPDATE ENTETE_SORTIES H
           SET TOTAL_CONSOMMATION = (SELECT COALESCE(SUM(S.CONSOMATION), 0) FROM SORTIES S
                                      WHERE S.ID_ENTETE = H.ID_ENT_SORT)
         WHERE (:PASSE = 1 AND H.NATURE_SORTIE = 4) OR (:PASSE = 2 AND H.NATURE_SORTIE IN (1, 2));
        IF (PASSE = 1) THEN
        BEGIN
            -- Production output takes its share of what its sheet consumed, plus its own charges, as the
            -- sheet costs it; this recalculation then states it with the charges in its H.T.
            EXECUTE PROCEDURE REPARTIR_CONSOMMATION_FP;
            UPDATE ENTREES E
               SET HT = COUT_DINARS,
                   TVA = COUT_DINARS * COALESCE(TAUX_TVA, 0) / 100,
                   TTC = COUT_DINARS + CAST(COUT_DINARS * COALESCE(TAUX_TVA, 0) / 100 AS NUMERIC(18,2)),
                   COUT_ACHAT = IIF(COALESCE(QUANTITE, 0) <> 0, COUT_DINARS / QUANTITE, 0)
             WHERE E.NATURE_ENTREE = 3;
        END
        PASSE = PASSE + 1;
    END
END^

SET TERM ; ^
