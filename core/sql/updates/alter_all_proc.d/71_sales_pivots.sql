-- The customer-by-article cross-tabs of the sales analysis: one row per customer, the k-th amount
-- column for the k-th statistical article (STATISTIQUE = 1) among the articles of the period's lines,
-- in ascending article id (the order of the screens' heading query), the 41st the customer's total
-- over every statistical article of the period, also those past the fortieth column.
--
-- An exit is a line that takes goods out of stock (DESTOCKER = 1); credit notes and returns (kinds 5
-- and 7) bring them back and are netted out. The period's lines are grouped once per customer and
-- article, then turned into columns, so a year is never walked line by line in the procedure.

-- VENTES_CLIENTS_PRODUITS: quantities
SET TERM ^ ;
CREATE OR ALTER PROCEDURE VENTES_CLIENTS_PRODUITS (
    DU DATE,
    AU DATE)
RETURNS (
    DENOMINATION VARCHAR(128),
    ACTIVITE VARCHAR(128),
    ADRESSE VARCHAR(256),
    MNT1 NUMERIC(18,2),
    MNT2 NUMERIC(18,2),
    MNT3 NUMERIC(18,2),
    MNT4 NUMERIC(18,2),
    MNT5 NUMERIC(18,2),
    MNT6 NUMERIC(18,2),
    MNT7 NUMERIC(18,2),
    MNT8 NUMERIC(18,2),
    MNT9 NUMERIC(18,2),
    MNT10 NUMERIC(18,2),
    MNT11 NUMERIC(18,2),
    MNT12 NUMERIC(18,2),
    MNT13 NUMERIC(18,2),
    MNT14 NUMERIC(18,2),
    MNT15 NUMERIC(18,2),
    MNT16 NUMERIC(18,2),
    MNT17 NUMERIC(18,2),
    MNT18 NUMERIC(18,2),
    MNT19 NUMERIC(18,2),
    MNT20 NUMERIC(18,2),
    MNT21 NUMERIC(18,2),
    MNT22 NUMERIC(18,2),
    MNT23 NUMERIC(18,2),
    MNT24 NUMERIC(18,2),
    MNT25 NUMERIC(18,2),
    MNT26 NUMERIC(18,2),
    MNT27 NUMERIC(18,2),
    MNT28 NUMERIC(18,2),
    MNT29 NUMERIC(18,2),
    MNT30 NUMERIC(18,2),
    MNT31 NUMERIC(18,2),
    MNT32 NUMERIC(18,2),
    MNT33 NUMERIC(18,2),
    MNT34 NUMERIC(18,2),
    MNT35 NUMERIC(18,2),
    MNT36 NUMERIC(18,2),
    MNT37 NUMERIC(18,2),
    MNT38 NUMERIC(18,2),
    MNT39 NUMERIC(18,2),
    MNT40 NUMERIC(18,2),
    MNT41 NUMERIC(18,2))
AS
BEGIN
    FOR WITH G AS (
             SELECT S.ID_CLIENT, S.ID_ARTICLE,
                    SUM(IIF(S.DESTOCKER = 1,
                            IIF(S.NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(CAST(S.QUANTITE AS NUMERIC(18,6)), 0), 0)) AS V
             FROM SORTIES S
             WHERE S.DATE_PIECE BETWEEN :DU AND :AU
             GROUP BY S.ID_CLIENT, S.ID_ARTICLE),
         R AS (
             SELECT G.ID_CLIENT, G.V, DENSE_RANK() OVER (ORDER BY G.ID_ARTICLE) AS K
             FROM G JOIN ARTICLES A ON A.ID_ART = G.ID_ARTICLE
             WHERE A.STATISTIQUE = 1)
        SELECT MAX(C.DENOMINATION), MAX(C.ACTIVITE),
               CAST(MAX(TRIM(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, ''))) AS VARCHAR(256)),
               CAST(SUM(IIF(R.K = 1, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 2, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 3, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 4, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 5, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 6, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 7, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 8, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 9, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 10, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 11, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 12, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 13, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 14, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 15, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 16, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 17, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 18, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 19, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 20, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 21, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 22, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 23, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 24, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 25, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 26, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 27, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 28, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 29, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 30, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 31, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 32, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 33, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 34, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 35, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 36, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 37, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 38, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 39, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 40, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(R.V) AS NUMERIC(18,2))
        FROM R JOIN CLIENTS C ON C.ID_CLIENT = R.ID_CLIENT
        GROUP BY C.ID_CLIENT
        ORDER BY 1, C.ID_CLIENT
        INTO :DENOMINATION, :ACTIVITE, :ADRESSE,
             :MNT1, :MNT2, :MNT3, :MNT4, :MNT5, :MNT6, :MNT7, :MNT8, :MNT9, :MNT10, :MNT11, :MNT12, :MNT13, :MNT14, :MNT15, :MNT16, :MNT17, :MNT18, :MNT19, :MNT20, :MNT21, :MNT22, :MNT23, :MNT24, :MNT25, :MNT26, :MNT27, :MNT28, :MNT29, :MNT30, :MNT31, :MNT32, :MNT33, :MNT34, :MNT35, :MNT36, :MNT37, :MNT38, :MNT39, :MNT40, :MNT41
    DO
        SUSPEND;
END^
SET TERM ; ^

-- VENTES_CLIENTS_PRODUITS_VAL: values excluding VAT (the lines' HT)
SET TERM ^ ;
CREATE OR ALTER PROCEDURE VENTES_CLIENTS_PRODUITS_VAL (
    DU DATE,
    AU DATE)
RETURNS (
    DENOMINATION VARCHAR(128),
    ACTIVITE VARCHAR(128),
    ADRESSE VARCHAR(256),
    MNT1 NUMERIC(18,2),
    MNT2 NUMERIC(18,2),
    MNT3 NUMERIC(18,2),
    MNT4 NUMERIC(18,2),
    MNT5 NUMERIC(18,2),
    MNT6 NUMERIC(18,2),
    MNT7 NUMERIC(18,2),
    MNT8 NUMERIC(18,2),
    MNT9 NUMERIC(18,2),
    MNT10 NUMERIC(18,2),
    MNT11 NUMERIC(18,2),
    MNT12 NUMERIC(18,2),
    MNT13 NUMERIC(18,2),
    MNT14 NUMERIC(18,2),
    MNT15 NUMERIC(18,2),
    MNT16 NUMERIC(18,2),
    MNT17 NUMERIC(18,2),
    MNT18 NUMERIC(18,2),
    MNT19 NUMERIC(18,2),
    MNT20 NUMERIC(18,2),
    MNT21 NUMERIC(18,2),
    MNT22 NUMERIC(18,2),
    MNT23 NUMERIC(18,2),
    MNT24 NUMERIC(18,2),
    MNT25 NUMERIC(18,2),
    MNT26 NUMERIC(18,2),
    MNT27 NUMERIC(18,2),
    MNT28 NUMERIC(18,2),
    MNT29 NUMERIC(18,2),
    MNT30 NUMERIC(18,2),
    MNT31 NUMERIC(18,2),
    MNT32 NUMERIC(18,2),
    MNT33 NUMERIC(18,2),
    MNT34 NUMERIC(18,2),
    MNT35 NUMERIC(18,2),
    MNT36 NUMERIC(18,2),
    MNT37 NUMERIC(18,2),
    MNT38 NUMERIC(18,2),
    MNT39 NUMERIC(18,2),
    MNT40 NUMERIC(18,2),
    MNT41 NUMERIC(18,2))
AS
BEGIN
    FOR WITH G AS (
             SELECT S.ID_CLIENT, S.ID_ARTICLE,
                    SUM(IIF(S.DESTOCKER = 1,
                            IIF(S.NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(S.HT, 0), 0)) AS V
             FROM SORTIES S
             WHERE S.DATE_PIECE BETWEEN :DU AND :AU
             GROUP BY S.ID_CLIENT, S.ID_ARTICLE),
         R AS (
             SELECT G.ID_CLIENT, G.V, DENSE_RANK() OVER (ORDER BY G.ID_ARTICLE) AS K
             FROM G JOIN ARTICLES A ON A.ID_ART = G.ID_ARTICLE
             WHERE A.STATISTIQUE = 1)
        SELECT MAX(C.DENOMINATION), MAX(C.ACTIVITE),
               CAST(MAX(TRIM(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, ''))) AS VARCHAR(256)),
               CAST(SUM(IIF(R.K = 1, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 2, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 3, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 4, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 5, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 6, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 7, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 8, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 9, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 10, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 11, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 12, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 13, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 14, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 15, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 16, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 17, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 18, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 19, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 20, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 21, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 22, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 23, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 24, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 25, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 26, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 27, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 28, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 29, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 30, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 31, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 32, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 33, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 34, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 35, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 36, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 37, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 38, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 39, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(IIF(R.K = 40, R.V, NULL)) AS NUMERIC(18,2)),
               CAST(SUM(R.V) AS NUMERIC(18,2))
        FROM R JOIN CLIENTS C ON C.ID_CLIENT = R.ID_CLIENT
        GROUP BY C.ID_CLIENT
        ORDER BY 1, C.ID_CLIENT
        INTO :DENOMINATION, :ACTIVITE, :ADRESSE,
             :MNT1, :MNT2, :MNT3, :MNT4, :MNT5, :MNT6, :MNT7, :MNT8, :MNT9, :MNT10, :MNT11, :MNT12, :MNT13, :MNT14, :MNT15, :MNT16, :MNT17, :MNT18, :MNT19, :MNT20, :MNT21, :MNT22, :MNT23, :MNT24, :MNT25, :MNT26, :MNT27, :MNT28, :MNT29, :MNT30, :MNT31, :MNT32, :MNT33, :MNT34, :MNT35, :MNT36, :MNT37, :MNT38, :MNT39, :MNT40, :MNT41
    DO
        SUSPEND;
END^
SET TERM ; ^
