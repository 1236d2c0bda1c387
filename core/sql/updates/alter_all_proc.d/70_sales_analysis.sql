-- Sales analysis: the monthly recap by payment mode, the sales by wilaya (amounts, and quantities per
-- article), the customers by turnover band, the customer rotation, the customer share of each article's
-- turnover and the quantities per customer and family.
--
-- Every figure is grouped straight from the table it is taken from (the grouped derived table comes
-- first, the customers and articles are joined to its rows afterwards), never summed in a loop with a
-- query per customer, article or month: a year of documents costs a read of each table named (the
-- rotation reads the headers twice, for the year's total first). A period reaches the lines through
-- the (kind, date) indexes; where an index would be walked for every row of another table, or walked
-- in key order to group, its column is read as "+ 0", so that the plans hold without statistics too.
-- Every statement is CREATE OR ALTER, so the file can run again over an upgraded database.
-- What counts as a sale, and with which sign, is VENTES_ENTETES / VENTES_LIGNES (15_sales_rule.sql):
-- every sum of sales here reads them and multiplies by SENS.
SET TERM ^ ;

-- Per month and payment mode of the sales, the credit notes and customer returns (AVOIRS) apart: the
-- consumptions, taxes, stamp duty, totals and discounts are those of the sales less those of the
-- credit notes and returns; the margin is the sales less the credit notes and the consumptions.
-- Headers without a payment mode make one row per month with an empty mode and their own amounts.
CREATE OR ALTER PROCEDURE VENTES_MENSUEL_MR
RETURNS (
    CODE_MOIS SMALLINT,
    MOIS VARCHAR(20),
    ID_REGLEMENT INTEGER,
    MODE_REGLEMENT VARCHAR(64),
    HT NUMERIC(18,2),
    AVOIRS NUMERIC(18,2),
    CONSOMMATIONS NUMERIC(18,2),
    MARGE NUMERIC(18,2),
    TVA NUMERIC(18,2),
    TTC NUMERIC(18,2),
    TIMBRE NUMERIC(18,2),
    REMISE NUMERIC(18,2),
    VENTES NUMERIC(18,2))
AS
BEGIN
    FOR SELECT X.CODE_MOIS, M.MOIS, X.ID_REGLEMENT, R.LIBELLE, X.HT, X.AVOIRS, X.CONS, X.TVA, X.TTC, X.TIMBRE,
               X.REMISE, X.VENTES
          FROM (SELECT EXTRACT(MONTH FROM H.DATE_PIECE) AS CODE_MOIS, H.ID_REGLEMENT,
                       SUM(IIF(H.SENS = 1, COALESCE(H.TOTAL_HT, 0), 0)) AS HT,
                       SUM(IIF(H.SENS = 1, 0, COALESCE(H.TOTAL_HT, 0))) AS AVOIRS,
                       SUM(H.SENS * COALESCE(H.TOTAL_CONSOMMATION, 0)) AS CONS,
                       SUM(H.SENS * COALESCE(H.TOTAL_TVA, 0)) AS TVA,
                       SUM(H.SENS * COALESCE(H.TOTAL_TTC, 0)) AS TTC,
                       SUM(H.SENS * COALESCE(H.TIMBRE, 0)) AS TIMBRE,
                       SUM(H.SENS * COALESCE(H.REMISE, 0)) AS REMISE,
                       SUM(H.SENS * COALESCE(H.TOTAL_FACTURE, 0)) AS VENTES
                  FROM VENTES_ENTETES H
                 WHERE H.DATE_PIECE IS NOT NULL
                 GROUP BY 1, 2) X
          LEFT JOIN REGLEMENTS R ON R.ID_REGLEMENT = X.ID_REGLEMENT
          LEFT JOIN MOIS_EXERCICE M ON M.CODE_MOIS = X.CODE_MOIS
         ORDER BY X.CODE_MOIS, X.ID_REGLEMENT NULLS FIRST
          INTO :CODE_MOIS, :MOIS, :ID_REGLEMENT, :MODE_REGLEMENT, :HT, :AVOIRS, :CONSOMMATIONS, :TVA, :TTC,
               :TIMBRE, :REMISE, :VENTES
    DO BEGIN
        MARGE = HT - AVOIRS - CONSOMMATIONS;
        SUSPEND;
    END
END^

-- Per wilaya of the customers: the number of their sales documents and their net total.
CREATE OR ALTER PROCEDURE VENTES_WILAYA
RETURNS (
    NBRE INTEGER,
    WILAYA VARCHAR(32),
    MONTANT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT CAST(SUM(X.N) AS INTEGER), C.WILAYA, SUM(X.M)
          FROM (SELECT H.ID_CLIENT + 0 AS ID_CLIENT, COUNT(*) AS N, SUM(H.SENS * H.TOTAL_FACTURE) AS M
                  FROM VENTES_ENTETES H
                 GROUP BY 1) X
          JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
         GROUP BY C.WILAYA
         ORDER BY C.WILAYA
          INTO :NBRE, :WILAYA, :MONTANT
    DO SUSPEND;
END^

-- Per wilaya of the lines' customers and article: the net quantity sold. The lines are
-- grouped once with their customer's wilaya; the articles are joined to the groups, which come in wilaya
-- and article order.
CREATE OR ALTER PROCEDURE VENTES_WILAYA_PRODUITS
RETURNS (
    ID_ART INTEGER,
    WILAYA VARCHAR(32),
    REF VARCHAR(20),
    DESIGNATION VARCHAR(128),
    MONTANT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT X.ID_ARTICLE, X.WILAYA, A.REF, A.DESIGNATION, X.Q
          FROM (SELECT C.WILAYA, S.ID_ARTICLE, SUM(S.SENS * S.QUANTITE) AS Q
                  FROM VENTES_LIGNES S
                  -- Hashed: the customers are few, read once; a look-up per line, or the lines walked
                  -- customer after customer through their index, costs more.
                  JOIN CLIENTS C ON C.ID_CLIENT + 0 = S.ID_CLIENT + 0
                 GROUP BY 1, 2) X
          LEFT JOIN ARTICLES A ON A.ID_ART = X.ID_ARTICLE
          INTO :ID_ART, :WILAYA, :REF, :DESIGNATION, :MONTANT
    DO SUSPEND;
END^

-- The customers whose net sales dated DU..AU sum to MT1..MT2, both included, and not to 0, smallest
-- first.
CREATE OR ALTER PROCEDURE CLIENTS_TRANCHES (
    DU DATE,
    AU DATE,
    MT1 NUMERIC(18,2),
    MT2 NUMERIC(18,2))
RETURNS (
    ID_CLIENT INTEGER,
    CLIENT VARCHAR(128),
    MONTANT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT X.ID_CLIENT, C.DENOMINATION, X.M
          FROM (SELECT H.ID_CLIENT + 0 AS ID_CLIENT, SUM(H.SENS * H.TOTAL_FACTURE) AS M
                  FROM VENTES_ENTETES H
                 WHERE H.DATE_PIECE BETWEEN :DU AND :AU
                 GROUP BY 1) X
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
         WHERE X.M BETWEEN :MT1 AND :MT2 AND X.M <> 0
         ORDER BY X.M
          INTO :ID_CLIENT, :CLIENT, :MONTANT
    DO SUSPEND;
END^

-- Customer rotation over the whole year, on the sales of VENTES_ENTETES narrowed to the invoices and
-- delivery notes (kinds 1 and 2: the report follows the customers served on account, counter sales
-- and cession invoices apart): per customer and name stored on them, the latest date, the number of
-- documents, their turnover and its share of the year's turnover (those sales less the credit notes,
-- kind 5). The category says how recent the latest
-- document is, counted in calendar months back from today (the session's "VORTA_TODAY" when the
-- program sets it, else the server's date): 2 this month, 1 up to two months back, 0 older. Months
-- are counted across the turn of the year, and a document dated after today counts as recent (1).
-- A year without turnover gives every share 0.
CREATE OR ALTER PROCEDURE RORATION
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    DTE DATE,
    NBRE INTEGER,
    CAC NUMERIC(18,2),
    CAV NUMERIC(18,2),
    CA NUMERIC(18,2),
    P100CA NUMERIC(18,2),
    CAT SMALLINT)
AS
DECLARE VARIABLE TCA NUMERIC(18,2);
DECLARE VARIABLE TODAY DATE;
DECLARE VARIABLE MONTHS INTEGER;
DECLARE VARIABLE THIS_MONTH INTEGER;
BEGIN
    TODAY = COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'VORTA_TODAY') AS DATE), CURRENT_DATE);
    THIS_MONTH = EXTRACT(YEAR FROM TODAY) * 12 + EXTRACT(MONTH FROM TODAY);
    SELECT COALESCE(SUM(H.SENS * H.TOTAL_HT), 0) FROM VENTES_ENTETES H WHERE H.NATURE_SORTIE IN (1, 2, 5)
      INTO :TCA;
    FOR SELECT H.ID_CLIENT, H.DENOMINATION, MAX(H.DATE_PIECE), COUNT(*), SUM(H.TOTAL_HT)
          FROM VENTES_ENTETES H
         WHERE H.NATURE_SORTIE IN (1, 2)
         GROUP BY H.ID_CLIENT, H.DENOMINATION
         ORDER BY 3 DESC
          INTO :ID_CLIENT, :DENOMINATION, :DTE, :NBRE, :CAC
    DO BEGIN
        CAV = 0;
        CA = CAC;
        P100CA = IIF(TCA = 0, 0, CAST(CA / TCA * 100 AS NUMERIC(18,2)));
        MONTHS = THIS_MONTH - (EXTRACT(YEAR FROM DTE) * 12 + EXTRACT(MONTH FROM DTE));
        CAT = CASE WHEN MONTHS = 0 THEN 2 WHEN MONTHS <= 2 THEN 1 ELSE 0 END;
        SUSPEND;
    END
END^

-- Per customer and article of the invoice and delivery-note lines (VENTES_LIGNES of kinds 1 and 2:
-- the share of an article's sales on account, counter sales and credit notes apart) dated DU..AU:
-- quantity and turnover, with the article's turnover over the whole year and the customer's share of it. One pass over the
-- year's lines gives both: the period's sums are conditional, the article's total a window over the
-- groups.
CREATE OR ALTER PROCEDURE CAPROD_CACLIENT (
    DU DATE,
    AU DATE)
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    ID_ARTICLE INTEGER,
    REF_PRO VARCHAR(20),
    DESIGNATION VARCHAR(128),
    CACP NUMERIC(18,2),
    QTE NUMERIC(18,6),
    CAP NUMERIC(18,2),
    P100CA NUMERIC(18,2))
AS
BEGIN
    FOR SELECT X.ID_CLIENT, C.DENOMINATION, X.ID_ARTICLE, A.REF, A.DESIGNATION, X.CACP, X.QTE, X.CAP
          FROM (SELECT S.ID_CLIENT, S.ID_ARTICLE,
                       SUM(IIF(S.DATE_PIECE BETWEEN :DU AND :AU, S.HT, NULL)) AS CACP,
                       SUM(IIF(S.DATE_PIECE BETWEEN :DU AND :AU, CAST(S.QUANTITE AS NUMERIC(18,6)), NULL)) AS QTE,
                       COUNT(IIF(S.DATE_PIECE BETWEEN :DU AND :AU, 1, NULL)) AS N,
                       SUM(SUM(S.HT)) OVER (PARTITION BY S.ID_ARTICLE) AS CAP
                  FROM VENTES_LIGNES S
                 WHERE S.NATURE_SORTIE IN (1, 2)
                 GROUP BY S.ID_CLIENT, S.ID_ARTICLE) X
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
          LEFT JOIN ARTICLES A ON A.ID_ART = X.ID_ARTICLE
         WHERE X.N > 0
          INTO :ID_CLIENT, :DENOMINATION, :ID_ARTICLE, :REF_PRO, :DESIGNATION, :CACP, :QTE, :CAP
    DO BEGIN
        P100CA = IIF(COALESCE(CAP, 0) = 0, 0, CAST(CACP / CAP * 100 AS NUMERIC(18,2)));
        SUSPEND;
    END
END^

-- The families (of the articles) sold on invoices (kind 1 only: the family columns of this report
-- are those of the invoiced goods, delivery notes and counter sales apart) dated DU..AU, the ten first in ascending
-- family id, numbered from 1: the columns of ETAT_VENTES and their names. A family id that no row of
-- FAMILLES holds keeps its place, with an empty name.
CREATE OR ALTER PROCEDURE INVOICED_FAMILIES (
    DU DATE,
    AU DATE)
RETURNS (
    RANG SMALLINT,
    ID_FAMILLE INTEGER,
    FAMILLE VARCHAR(128))
AS
BEGIN
    RANG = 0;
    IF (AU - DU > 62) THEN
    BEGIN
        -- A long period: the families in id order, each kept at its first invoice line of the period
        -- (reached through each article's own index only), until ten are found; the year's lines are
        -- not read.
        FOR SELECT F.ID_FAMILLE
              FROM (SELECT A.ID_FAMILLE FROM ARTICLES A WHERE A.ID_FAMILLE IS NOT NULL GROUP BY 1) F
             ORDER BY 1
              INTO :ID_FAMILLE
        DO BEGIN
            IF (EXISTS (SELECT 1 FROM ARTICLES A JOIN SORTIES S ON S.ID_ARTICLE = A.ID_ART
                         WHERE A.ID_FAMILLE = :ID_FAMILLE AND S.NATURE_SORTIE + 0 = 1
                           AND S.DATE_PIECE + 0 BETWEEN :DU AND :AU)) THEN
            BEGIN
                RANG = RANG + 1;
                FAMILLE = NULL;
                SELECT F.FAMILLE FROM FAMILLES F WHERE F.ID_FAMILLE = :ID_FAMILLE INTO :FAMILLE;
                SUSPEND;
                IF (RANG = 10) THEN
                    EXIT;
            END
        END
        EXIT;
    END
    -- A short period: its invoice lines (the kind and date index) grouped by article, then by family.
    FOR SELECT A.ID_FAMILLE, MAX(F.FAMILLE)
          FROM (SELECT S.ID_ARTICLE + 0 AS ID_ARTICLE FROM SORTIES S
                 WHERE S.NATURE_SORTIE = 1 AND S.DATE_PIECE BETWEEN :DU AND :AU GROUP BY 1) X
          JOIN ARTICLES A ON A.ID_ART = X.ID_ARTICLE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE A.ID_FAMILLE IS NOT NULL
         GROUP BY 1
         ORDER BY 1
          INTO :ID_FAMILLE, :FAMILLE
    DO BEGIN
        RANG = RANG + 1;
        SUSPEND;
        IF (RANG = 10) THEN
            EXIT;
    END
END^

-- Per customer of the invoice lines (kind 1) dated DU..AU, in name order: its identity and the quantity
-- of its lines of each of the period's ten first families (INVOICED_FAMILIES), by the lines' family;
-- empty where it bought none of that family, and for the numbers beyond the period's families.
CREATE OR ALTER PROCEDURE ETAT_VENTES (
    DU DATE,
    AU DATE)
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    ADRESSE VARCHAR(128),
    ACTIVITE VARCHAR(128),
    R_C VARCHAR(32),
    A_I VARCHAR(20),
    I_F VARCHAR(20),
    QTE1 NUMERIC(18,2),
    QTE2 NUMERIC(18,2),
    QTE3 NUMERIC(18,2),
    QTE4 NUMERIC(18,2),
    QTE5 NUMERIC(18,2),
    QTE6 NUMERIC(18,2),
    QTE7 NUMERIC(18,2),
    QTE8 NUMERIC(18,2),
    QTE9 NUMERIC(18,2),
    QTE10 NUMERIC(18,2))
AS
DECLARE VARIABLE F1 INTEGER; DECLARE VARIABLE F2 INTEGER; DECLARE VARIABLE F3 INTEGER;
DECLARE VARIABLE F4 INTEGER; DECLARE VARIABLE F5 INTEGER; DECLARE VARIABLE F6 INTEGER;
DECLARE VARIABLE F7 INTEGER; DECLARE VARIABLE F8 INTEGER; DECLARE VARIABLE F9 INTEGER;
DECLARE VARIABLE F10 INTEGER;
DECLARE VARIABLE R SMALLINT;
DECLARE VARIABLE F INTEGER;
BEGIN
    FOR SELECT RANG, ID_FAMILLE FROM INVOICED_FAMILIES(:DU, :AU) INTO :R, :F
    DO BEGIN
        IF (R = 1) THEN F1 = F; ELSE IF (R = 2) THEN F2 = F; ELSE IF (R = 3) THEN F3 = F;
        ELSE IF (R = 4) THEN F4 = F; ELSE IF (R = 5) THEN F5 = F; ELSE IF (R = 6) THEN F6 = F;
        ELSE IF (R = 7) THEN F7 = F; ELSE IF (R = 8) THEN F8 = F; ELSE IF (R = 9) THEN F9 = F;
        ELSE IF (R = 10) THEN F10 = F;
    END
    FOR SELECT X.ID_CLIENT, C.DENOMINATION,
               -- Both address lines, either of them possibly empty, cut to the column's width.
               CAST(SUBSTRING(TRIM(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, '')) FROM 1 FOR 128)
                    AS VARCHAR(128)),
               C.ACTIVITE, C.REF_RC, C.AI, C.I_F,
               X.Q1, X.Q2, X.Q3, X.Q4, X.Q5, X.Q6, X.Q7, X.Q8, X.Q9, X.Q10
          -- The lines grouped per customer and line family first, then laid out in the ten columns.
          FROM (SELECT Y.ID_CLIENT,
                       SUM(IIF(Y.ID_FAMILLE = :F1, Y.Q, NULL)) AS Q1,
                       SUM(IIF(Y.ID_FAMILLE = :F2, Y.Q, NULL)) AS Q2,
                       SUM(IIF(Y.ID_FAMILLE = :F3, Y.Q, NULL)) AS Q3,
                       SUM(IIF(Y.ID_FAMILLE = :F4, Y.Q, NULL)) AS Q4,
                       SUM(IIF(Y.ID_FAMILLE = :F5, Y.Q, NULL)) AS Q5,
                       SUM(IIF(Y.ID_FAMILLE = :F6, Y.Q, NULL)) AS Q6,
                       SUM(IIF(Y.ID_FAMILLE = :F7, Y.Q, NULL)) AS Q7,
                       SUM(IIF(Y.ID_FAMILLE = :F8, Y.Q, NULL)) AS Q8,
                       SUM(IIF(Y.ID_FAMILLE = :F9, Y.Q, NULL)) AS Q9,
                       SUM(IIF(Y.ID_FAMILLE = :F10, Y.Q, NULL)) AS Q10
                  FROM (SELECT S.ID_CLIENT, S.ID_FAMILLE, SUM(S.QUANTITE) AS Q
                          FROM SORTIES S
                         WHERE S.NATURE_SORTIE = 1 AND S.DATE_PIECE BETWEEN :DU AND :AU
                         GROUP BY S.ID_CLIENT, S.ID_FAMILLE) Y
                 GROUP BY Y.ID_CLIENT) X
          JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
         ORDER BY C.DENOMINATION
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :ACTIVITE, :R_C, :A_I, :I_F, :QTE1, :QTE2, :QTE3, :QTE4,
               :QTE5, :QTE6, :QTE7, :QTE8, :QTE9, :QTE10
    DO SUSPEND;
END^

SET TERM ; ^
