-- Sales recaps by day, kind, VAT rate and month, the sales by article and by family, the sales of a
-- period by document with ten article columns, and the consumption of a period by article kind or
-- origin.
--
-- Every sales figure here is the sales rule's (VENTES_ENTETES, VENTES_LIGNES): kinds 1, 2, 3 and 6
-- count, credit notes and customer returns net them (SENS), and an invoice made from delivery notes is
-- counted through its notes. The amounts are the stored ones, so that a recap adds up to the documents
-- the user sees. The consumptions read CONSOMMATION_ALL, the cost the exit lines left stock with.
SET TERM ^ ;

-- ====================================================================================================
-- Turnover
-- ====================================================================================================
CREATE OR ALTER PROCEDURE CHIFRRE_AFFAIRES (
    D1 DATE,
    D2 DATE)
RETURNS (
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(SENS * COALESCE(TOTAL_HT, 0)), 0), COALESCE(SUM(SENS * COALESCE(TOTAL_TVA, 0)), 0),
           COALESCE(SUM(SENS * COALESCE(TOTAL_TTC, 0)), 0)
      FROM VENTES_ENTETES
     WHERE DATE_PIECE BETWEEN :D1 AND :D2
      INTO :HT, :TVA, :TTC;
    SUSPEND;
END^

-- The months of the fiscal year (a company database holds one), each with its turnover; a month
-- without sales gives zeros, so that the twelve rows are always there.
CREATE OR ALTER PROCEDURE CHIFRRE_AFFAIRES_MOIS
RETURNS (
    CODE_MOIS SMALLINT,
    MOIS VARCHAR(20),
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2))
AS
BEGIN
    FOR SELECT M.CODE_MOIS, M.MOIS, COALESCE(V.HT, 0), COALESCE(V.TVA, 0), COALESCE(V.TTC, 0)
          FROM MOIS_EXERCICE M
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_PIECE) AS CODE_MOIS, SUM(SENS * COALESCE(TOTAL_HT, 0)) AS HT,
                            SUM(SENS * COALESCE(TOTAL_TVA, 0)) AS TVA, SUM(SENS * COALESCE(TOTAL_TTC, 0)) AS TTC
                       FROM VENTES_ENTETES
                      WHERE DATE_PIECE IS NOT NULL
                      GROUP BY 1) V ON V.CODE_MOIS = M.CODE_MOIS
         ORDER BY M.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :HT, :TVA, :TTC
    DO
        SUSPEND;
END^

-- NBRE counts the month's sales documents (credit notes and returns are not sales documents, they
-- only net the total); TOTAL_FACTURE is the net amount to pay, stamp duty and discount included.
CREATE OR ALTER PROCEDURE FACTURES_MOIS
RETURNS (
    CODE_MOIS SMALLINT,
    MOIS VARCHAR(20),
    NBRE INTEGER,
    TOTAL_FACTURE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT M.CODE_MOIS, M.MOIS, COALESCE(V.NBRE, 0), COALESCE(V.TOTAL_FACTURE, 0)
          FROM MOIS_EXERCICE M
          LEFT JOIN (SELECT EXTRACT(MONTH FROM DATE_PIECE) AS CODE_MOIS, SUM(IIF(SENS = 1, 1, 0)) AS NBRE,
                            SUM(SENS * COALESCE(TOTAL_FACTURE, 0)) AS TOTAL_FACTURE
                       FROM VENTES_ENTETES
                      WHERE DATE_PIECE IS NOT NULL
                      GROUP BY 1) V ON V.CODE_MOIS = M.CODE_MOIS
         ORDER BY M.CODE_MOIS
          INTO :CODE_MOIS, :MOIS, :NBRE, :TOTAL_FACTURE
    DO
        SUSPEND;
END^

-- ====================================================================================================
-- One day
-- ====================================================================================================
CREATE OR ALTER PROCEDURE RECAP_FACTURE_VENTE_JOUR (
    D DATE)
RETURNS (
    NBRE INTEGER,
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2),
    TIMBRE NUMERIC(18,2),
    TOTAL_FACTURE NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(IIF(SENS = 1, 1, 0)), 0), COALESCE(SUM(SENS * COALESCE(TOTAL_HT, 0)), 0),
           COALESCE(SUM(SENS * COALESCE(TOTAL_TVA, 0)), 0), COALESCE(SUM(SENS * COALESCE(TOTAL_TTC, 0)), 0),
           COALESCE(SUM(SENS * COALESCE(TIMBRE, 0)), 0), COALESCE(SUM(SENS * COALESCE(TOTAL_FACTURE, 0)), 0)
      FROM VENTES_ENTETES
     WHERE DATE_PIECE = :D
      INTO :NBRE, :HT, :TVA, :TTC, :TIMBRE, :TOTAL_FACTURE;
    SUSPEND;
END^

-- The day's documents one by one, credit notes and returns with their amounts negative.
CREATE OR ALTER PROCEDURE VENTE_JOUR (
    D DATE)
RETURNS (
    ID_ENT_SORT INTEGER,
    NUM_PIECE VARCHAR(12),
    DENOMINATION VARCHAR(128),
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2),
    TOTAL_FACTURE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT V.ID_ENT_SORT, H.NUM_PIECE, COALESCE(C.DENOMINATION, V.DENOMINATION),
               V.SENS * COALESCE(V.TOTAL_HT, 0), V.SENS * COALESCE(V.TOTAL_TVA, 0),
               V.SENS * COALESCE(V.TOTAL_TTC, 0), V.SENS * COALESCE(V.TOTAL_FACTURE, 0)
          FROM VENTES_ENTETES V
          JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = V.ID_ENT_SORT
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = V.ID_CLIENT
         WHERE V.DATE_PIECE = :D
         ORDER BY H.NUM_PIECE, V.ID_ENT_SORT
          INTO :ID_ENT_SORT, :NUM_PIECE, :DENOMINATION, :HT, :TVA, :TTC, :TOTAL_FACTURE
    DO
        SUSPEND;
END^

-- ====================================================================================================
-- By kind and by VAT rate
-- ====================================================================================================
-- One row per kind of document met in the period; the rows of credit notes and returns are negative,
-- so that the rows add up to the period's turnover.
CREATE OR ALTER PROCEDURE RECAP_VENTE (
    D1 DATE,
    D2 DATE)
RETURNS (
    NATURE_SORTIE SMALLINT,
    NBRE INTEGER,
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2),
    TOTAL_FACTURE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT NATURE_SORTIE, COUNT(*), SUM(SENS * COALESCE(TOTAL_HT, 0)), SUM(SENS * COALESCE(TOTAL_TVA, 0)),
               SUM(SENS * COALESCE(TOTAL_TTC, 0)), SUM(SENS * COALESCE(TOTAL_FACTURE, 0))
          FROM VENTES_ENTETES
         WHERE DATE_PIECE BETWEEN :D1 AND :D2
         GROUP BY NATURE_SORTIE
         ORDER BY NATURE_SORTIE
          INTO :NATURE_SORTIE, :NBRE, :HT, :TVA, :TTC, :TOTAL_FACTURE
    DO
        SUSPEND;
END^

-- The rate is the line's, as it was invoiced; a line without a rate counts at 0 %.
CREATE OR ALTER PROCEDURE RECAP_VENTE_TAUX_TVA (
    D1 DATE,
    D2 DATE)
RETURNS (
    TAUX_TVA NUMERIC(18,2),
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2))
AS
BEGIN
    FOR SELECT COALESCE(S.TAUX_TVA, 0), SUM(L.SENS * COALESCE(L.HT, 0)), SUM(L.SENS * COALESCE(L.TVA, 0)),
               SUM(L.SENS * COALESCE(L.TTC, 0))
          FROM VENTES_LIGNES L
          JOIN SORTIES S ON S.ID_SORTIE = L.ID_SORTIE
         WHERE L.DATE_PIECE BETWEEN :D1 AND :D2
         GROUP BY 1
         ORDER BY 1
          INTO :TAUX_TVA, :HT, :TVA, :TTC
    DO
        SUSPEND;
END^

CREATE OR ALTER PROCEDURE CA_TVA (
    D1 DATE,
    D2 DATE)
RETURNS (
    TAUX_TVA NUMERIC(18,2),
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2))
AS
BEGIN
    FOR SELECT TAUX_TVA, HT, TVA FROM RECAP_VENTE_TAUX_TVA(:D1, :D2)
          INTO :TAUX_TVA, :HT, :TVA
    DO
        SUSPEND;
END^

-- ====================================================================================================
-- By article and by family
-- ====================================================================================================
-- CONSOMMATION is the cost the lines left stock with; MARGE what the sales earned over it.
CREATE OR ALTER PROCEDURE VENTE_PRODUIT (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_ART INTEGER,
    REF VARCHAR(20),
    DESIGNATION VARCHAR(128),
    QTE NUMERIC(18,6),
    HT NUMERIC(18,2),
    CONSOMMATION NUMERIC(18,2),
    MARGE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT A.ID_ART, A.REF, A.DESIGNATION, V.QTE, V.HT, V.CONSOMMATION
          FROM (SELECT ID_ARTICLE, SUM(SENS * CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6))) AS QTE,
                       SUM(SENS * COALESCE(HT, 0)) AS HT, SUM(SENS * COALESCE(CONSOMATION, 0)) AS CONSOMMATION
                  FROM VENTES_LIGNES
                 WHERE DATE_PIECE BETWEEN :D1 AND :D2 AND ID_ARTICLE IS NOT NULL
                 GROUP BY ID_ARTICLE) V
          JOIN ARTICLES A ON A.ID_ART = V.ID_ARTICLE
         ORDER BY A.REF, A.ID_ART
          INTO :ID_ART, :REF, :DESIGNATION, :QTE, :HT, :CONSOMMATION
    DO
    BEGIN
        MARGE = HT - CONSOMMATION;
        SUSPEND;
    END
END^

-- A line's family is the one it was sold under, else its article's.
CREATE OR ALTER PROCEDURE VENTE_FAM_PRODUIT (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_FAMILLE INTEGER,
    FAMILLE VARCHAR(128),
    QTE NUMERIC(18,6),
    HT NUMERIC(18,2),
    CONSOMMATION NUMERIC(18,2),
    MARGE NUMERIC(18,2))
AS
BEGIN
    FOR SELECT V.ID_FAMILLE, COALESCE(F.FAMILLE, ''), V.QTE, V.HT, V.CONSOMMATION
          FROM (SELECT COALESCE(L.ID_FAMILLE, A.ID_FAMILLE) AS ID_FAMILLE,
                       SUM(L.SENS * CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6))) AS QTE,
                       SUM(L.SENS * COALESCE(L.HT, 0)) AS HT, SUM(L.SENS * COALESCE(L.CONSOMATION, 0)) AS CONSOMMATION
                  FROM VENTES_LIGNES L
                  LEFT JOIN ARTICLES A ON A.ID_ART = L.ID_ARTICLE
                 WHERE L.DATE_PIECE BETWEEN :D1 AND :D2
                 GROUP BY 1) V
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = V.ID_FAMILLE
         ORDER BY 2, 1
          INTO :ID_FAMILLE, :FAMILLE, :QTE, :HT, :CONSOMMATION
    DO
    BEGIN
        MARGE = HT - CONSOMMATION;
        SUSPEND;
    END
END^

-- ====================================================================================================
-- By document, ten article columns
-- ====================================================================================================
-- ART1 .. ART10 are the quantities each document sold of the first ten articles, in reference order,
-- among those sold in the period; the other articles are in TOTAL_FACTURE only. Credit notes and
-- returns give negative quantities and totals.
CREATE OR ALTER PROCEDURE RECAP_VENTES (
    DU DATE,
    AU DATE)
RETURNS (
    ID_ENT_SORT INTEGER,
    NUM_PIECE VARCHAR(12),
    DATE_PIECE DATE,
    DENOMINATION VARCHAR(128),
    ART1 NUMERIC(18,6),
    ART2 NUMERIC(18,6),
    ART3 NUMERIC(18,6),
    ART4 NUMERIC(18,6),
    ART5 NUMERIC(18,6),
    ART6 NUMERIC(18,6),
    ART7 NUMERIC(18,6),
    ART8 NUMERIC(18,6),
    ART9 NUMERIC(18,6),
    ART10 NUMERIC(18,6),
    TOTAL_FACTURE NUMERIC(18,2))
AS
DECLARE VARIABLE N INTEGER = 0;
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE A1 INTEGER;
DECLARE VARIABLE A2 INTEGER;
DECLARE VARIABLE A3 INTEGER;
DECLARE VARIABLE A4 INTEGER;
DECLARE VARIABLE A5 INTEGER;
DECLARE VARIABLE A6 INTEGER;
DECLARE VARIABLE A7 INTEGER;
DECLARE VARIABLE A8 INTEGER;
DECLARE VARIABLE A9 INTEGER;
DECLARE VARIABLE A10 INTEGER;
BEGIN
    FOR SELECT FIRST 10 A.ID_ART
          FROM ARTICLES A
         WHERE EXISTS (SELECT 1 FROM VENTES_LIGNES L
                        WHERE L.ID_ARTICLE = A.ID_ART AND L.DATE_PIECE BETWEEN :DU AND :AU)
         ORDER BY A.REF, A.ID_ART
          INTO :ID
    DO
    BEGIN
        N = N + 1;
        IF (N = 1) THEN A1 = ID;
        ELSE IF (N = 2) THEN A2 = ID;
        ELSE IF (N = 3) THEN A3 = ID;
        ELSE IF (N = 4) THEN A4 = ID;
        ELSE IF (N = 5) THEN A5 = ID;
        ELSE IF (N = 6) THEN A6 = ID;
        ELSE IF (N = 7) THEN A7 = ID;
        ELSE IF (N = 8) THEN A8 = ID;
        ELSE IF (N = 9) THEN A9 = ID;
        ELSE A10 = ID;
    END
    FOR SELECT V.ID_ENT_SORT, H.NUM_PIECE, V.DATE_PIECE, COALESCE(C.DENOMINATION, V.DENOMINATION),
               V.SENS * COALESCE(V.TOTAL_FACTURE, 0),
               V.SENS * COALESCE(Q.Q1, 0), V.SENS * COALESCE(Q.Q2, 0), V.SENS * COALESCE(Q.Q3, 0),
               V.SENS * COALESCE(Q.Q4, 0), V.SENS * COALESCE(Q.Q5, 0), V.SENS * COALESCE(Q.Q6, 0),
               V.SENS * COALESCE(Q.Q7, 0), V.SENS * COALESCE(Q.Q8, 0), V.SENS * COALESCE(Q.Q9, 0),
               V.SENS * COALESCE(Q.Q10, 0)
          FROM VENTES_ENTETES V
          JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = V.ID_ENT_SORT
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = V.ID_CLIENT
          LEFT JOIN (SELECT ID_ENTETE,
                            SUM(IIF(ID_ARTICLE = :A1, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q1,
                            SUM(IIF(ID_ARTICLE = :A2, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q2,
                            SUM(IIF(ID_ARTICLE = :A3, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q3,
                            SUM(IIF(ID_ARTICLE = :A4, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q4,
                            SUM(IIF(ID_ARTICLE = :A5, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q5,
                            SUM(IIF(ID_ARTICLE = :A6, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q6,
                            SUM(IIF(ID_ARTICLE = :A7, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q7,
                            SUM(IIF(ID_ARTICLE = :A8, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q8,
                            SUM(IIF(ID_ARTICLE = :A9, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q9,
                            SUM(IIF(ID_ARTICLE = :A10, CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)), 0)) AS Q10
                       FROM VENTES_LIGNES
                      WHERE DATE_PIECE BETWEEN :DU AND :AU
                      GROUP BY ID_ENTETE) Q ON Q.ID_ENTETE = V.ID_ENT_SORT
         WHERE V.DATE_PIECE BETWEEN :DU AND :AU
         ORDER BY V.DATE_PIECE, H.NUM_PIECE, V.ID_ENT_SORT
          INTO :ID_ENT_SORT, :NUM_PIECE, :DATE_PIECE, :DENOMINATION, :TOTAL_FACTURE, :ART1, :ART2, :ART3,
               :ART4, :ART5, :ART6, :ART7, :ART8, :ART9, :ART10
    DO
        SUSPEND;
END^

-- ====================================================================================================
-- Consumption by article kind or origin
-- ====================================================================================================
-- The consumption of the period per article, its rows of every wholesale and supply-and-fit flag
-- added together; COUT is the value over the quantity (0 when the quantity nets to nothing). NATURE
-- keeps one article kind (MATIERE), IMPORTE the imported articles (1) or the local ones (0, an article
-- whose origin was never set counting as local); NULL keeps them all.
CREATE OR ALTER PROCEDURE CONSOMMATION_ARTICLES (
    D1 DATE,
    D2 DATE,
    NATURE INTEGER,
    IMPORTE SMALLINT)
RETURNS (
    ARTICLE VARCHAR(128),
    COUT NUMERIC(18,2),
    QTE NUMERIC(18,6),
    VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT MAX(ARTICLE), SUM(QTE), SUM(VALEUR)
          FROM CONSOMMATION_ALL(:D1, :D2)
         WHERE ID_ART IS NOT NULL AND (:NATURE IS NULL OR MATIERE = :NATURE)
           AND (:IMPORTE IS NULL OR IIF(IMPORT = 1, 1, 0) = :IMPORTE)
         GROUP BY ID_ART
         ORDER BY 1
          INTO :ARTICLE, :QTE, :VALEUR
    DO
    BEGIN
        COUT = IIF(QTE = 0, 0, VALEUR / QTE);
        SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE CONSOMMATION (
    NATURE INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ARTICLE VARCHAR(128),
    COUT NUMERIC(18,2),
    QTE NUMERIC(18,6),
    VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT ARTICLE, COUT, QTE, VALEUR FROM CONSOMMATION_ARTICLES(:D1, :D2, :NATURE, NULL)
          INTO :ARTICLE, :COUT, :QTE, :VALEUR
    DO
        SUSPEND;
END^

CREATE OR ALTER PROCEDURE CONSOMMATION_IMPORT (
    D1 DATE,
    D2 DATE)
RETURNS (
    ARTICLE VARCHAR(128),
    COUT NUMERIC(18,2),
    QTE NUMERIC(18,6),
    VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT ARTICLE, COUT, QTE, VALEUR FROM CONSOMMATION_ARTICLES(:D1, :D2, NULL, 1)
          INTO :ARTICLE, :COUT, :QTE, :VALEUR
    DO
        SUSPEND;
END^

CREATE OR ALTER PROCEDURE CONSOMMATION_LOCAL (
    D1 DATE,
    D2 DATE)
RETURNS (
    ARTICLE VARCHAR(128),
    COUT NUMERIC(18,2),
    QTE NUMERIC(18,6),
    VALEUR NUMERIC(18,2))
AS
BEGIN
    FOR SELECT ARTICLE, COUT, QTE, VALEUR FROM CONSOMMATION_ARTICLES(:D1, :D2, NULL, 0)
          INTO :ARTICLE, :COUT, :QTE, :VALEUR
    DO
        SUSPEND;
END^

SET TERM ; ^
