-- The customer-by-article cross-tabs of the sales analysis: one row per customer, the k-th amount
-- column for the k-th statistical article (STATISTIQUE = 1) among the articles of the period's lines,
-- in ascending article id (the order of the screens' heading query), the 41st the customer's total
-- over every statistical article of the period, also those past the fortieth column.
--
-- The amounts are the customer's net sales (VENTES_LIGNES, times SENS): a production consumption or an
-- other exit is no sale, credit notes and returns are netted out. The quantities are those of the lines
-- that moved goods (DESTOCKER = 1: the goods that left, and came back); the values are every sales line's,
-- so that a credit note of a price, which moves no goods, nets the turnover as the sales journal nets
-- it. The statistical articles of the period are numbered first (each found at its first line of the
-- period through its own index, as the heading query does, so the year's lines are not sorted for it);
-- the period's lines are then grouped once per customer and column number (every article past the
-- fortieth in one last group), turned into columns per customer, and only then are the customers'
-- names joined to the grouped rows. The articles are matched to the lines by "+ 0", so that the lines
-- are read once through the date index rather than article by article.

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
    FOR WITH K AS (
             SELECT A.ID_ART, ROW_NUMBER() OVER (ORDER BY A.ID_ART) AS K
               FROM ARTICLES A
              WHERE A.STATISTIQUE = 1
                AND EXISTS (SELECT 1 FROM SORTIES S
                             WHERE S.ID_ARTICLE = A.ID_ART AND S.DATE_PIECE + 0 BETWEEN :DU AND :AU)),
         Y AS (
             SELECT S.ID_CLIENT, IIF(K.K <= 40, K.K, 41) AS COL,
                    SUM(IIF(S.DESTOCKER = 1, S.SENS * COALESCE(CAST(S.QUANTITE AS NUMERIC(18,6)), 0), 0)) AS V
               FROM VENTES_LIGNES S
               JOIN K ON K.ID_ART = S.ID_ARTICLE + 0
              WHERE S.DATE_PIECE BETWEEN :DU AND :AU
              GROUP BY 1, 2)
        SELECT C.DENOMINATION, C.ACTIVITE,
               CAST(TRIM(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, '')) AS VARCHAR(256)),
               X.M1, X.M2, X.M3, X.M4, X.M5, X.M6, X.M7, X.M8, X.M9, X.M10, X.M11, X.M12, X.M13, X.M14, X.M15, X.M16, X.M17, X.M18, X.M19, X.M20, X.M21, X.M22, X.M23, X.M24, X.M25, X.M26, X.M27, X.M28, X.M29, X.M30, X.M31, X.M32, X.M33, X.M34, X.M35, X.M36, X.M37, X.M38, X.M39, X.M40, X.T
          FROM (SELECT Y.ID_CLIENT,
                       SUM(IIF(Y.COL = 1, Y.V, NULL)) AS M1,
                       SUM(IIF(Y.COL = 2, Y.V, NULL)) AS M2,
                       SUM(IIF(Y.COL = 3, Y.V, NULL)) AS M3,
                       SUM(IIF(Y.COL = 4, Y.V, NULL)) AS M4,
                       SUM(IIF(Y.COL = 5, Y.V, NULL)) AS M5,
                       SUM(IIF(Y.COL = 6, Y.V, NULL)) AS M6,
                       SUM(IIF(Y.COL = 7, Y.V, NULL)) AS M7,
                       SUM(IIF(Y.COL = 8, Y.V, NULL)) AS M8,
                       SUM(IIF(Y.COL = 9, Y.V, NULL)) AS M9,
                       SUM(IIF(Y.COL = 10, Y.V, NULL)) AS M10,
                       SUM(IIF(Y.COL = 11, Y.V, NULL)) AS M11,
                       SUM(IIF(Y.COL = 12, Y.V, NULL)) AS M12,
                       SUM(IIF(Y.COL = 13, Y.V, NULL)) AS M13,
                       SUM(IIF(Y.COL = 14, Y.V, NULL)) AS M14,
                       SUM(IIF(Y.COL = 15, Y.V, NULL)) AS M15,
                       SUM(IIF(Y.COL = 16, Y.V, NULL)) AS M16,
                       SUM(IIF(Y.COL = 17, Y.V, NULL)) AS M17,
                       SUM(IIF(Y.COL = 18, Y.V, NULL)) AS M18,
                       SUM(IIF(Y.COL = 19, Y.V, NULL)) AS M19,
                       SUM(IIF(Y.COL = 20, Y.V, NULL)) AS M20,
                       SUM(IIF(Y.COL = 21, Y.V, NULL)) AS M21,
                       SUM(IIF(Y.COL = 22, Y.V, NULL)) AS M22,
                       SUM(IIF(Y.COL = 23, Y.V, NULL)) AS M23,
                       SUM(IIF(Y.COL = 24, Y.V, NULL)) AS M24,
                       SUM(IIF(Y.COL = 25, Y.V, NULL)) AS M25,
                       SUM(IIF(Y.COL = 26, Y.V, NULL)) AS M26,
                       SUM(IIF(Y.COL = 27, Y.V, NULL)) AS M27,
                       SUM(IIF(Y.COL = 28, Y.V, NULL)) AS M28,
                       SUM(IIF(Y.COL = 29, Y.V, NULL)) AS M29,
                       SUM(IIF(Y.COL = 30, Y.V, NULL)) AS M30,
                       SUM(IIF(Y.COL = 31, Y.V, NULL)) AS M31,
                       SUM(IIF(Y.COL = 32, Y.V, NULL)) AS M32,
                       SUM(IIF(Y.COL = 33, Y.V, NULL)) AS M33,
                       SUM(IIF(Y.COL = 34, Y.V, NULL)) AS M34,
                       SUM(IIF(Y.COL = 35, Y.V, NULL)) AS M35,
                       SUM(IIF(Y.COL = 36, Y.V, NULL)) AS M36,
                       SUM(IIF(Y.COL = 37, Y.V, NULL)) AS M37,
                       SUM(IIF(Y.COL = 38, Y.V, NULL)) AS M38,
                       SUM(IIF(Y.COL = 39, Y.V, NULL)) AS M39,
                       SUM(IIF(Y.COL = 40, Y.V, NULL)) AS M40,
                       SUM(Y.V) AS T
                  FROM Y
                 GROUP BY Y.ID_CLIENT) X
          JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
         ORDER BY C.DENOMINATION, C.ID_CLIENT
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
    FOR WITH K AS (
             SELECT A.ID_ART, ROW_NUMBER() OVER (ORDER BY A.ID_ART) AS K
               FROM ARTICLES A
              WHERE A.STATISTIQUE = 1
                AND EXISTS (SELECT 1 FROM SORTIES S
                             WHERE S.ID_ARTICLE = A.ID_ART AND S.DATE_PIECE + 0 BETWEEN :DU AND :AU)),
         Y AS (
             SELECT S.ID_CLIENT, IIF(K.K <= 40, K.K, 41) AS COL,
                    SUM(S.SENS * COALESCE(S.HT, 0)) AS V
               FROM VENTES_LIGNES S
               JOIN K ON K.ID_ART = S.ID_ARTICLE + 0
              WHERE S.DATE_PIECE BETWEEN :DU AND :AU
              GROUP BY 1, 2)
        SELECT C.DENOMINATION, C.ACTIVITE,
               CAST(TRIM(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, '')) AS VARCHAR(256)),
               X.M1, X.M2, X.M3, X.M4, X.M5, X.M6, X.M7, X.M8, X.M9, X.M10, X.M11, X.M12, X.M13, X.M14, X.M15, X.M16, X.M17, X.M18, X.M19, X.M20, X.M21, X.M22, X.M23, X.M24, X.M25, X.M26, X.M27, X.M28, X.M29, X.M30, X.M31, X.M32, X.M33, X.M34, X.M35, X.M36, X.M37, X.M38, X.M39, X.M40, X.T
          FROM (SELECT Y.ID_CLIENT,
                       SUM(IIF(Y.COL = 1, Y.V, NULL)) AS M1,
                       SUM(IIF(Y.COL = 2, Y.V, NULL)) AS M2,
                       SUM(IIF(Y.COL = 3, Y.V, NULL)) AS M3,
                       SUM(IIF(Y.COL = 4, Y.V, NULL)) AS M4,
                       SUM(IIF(Y.COL = 5, Y.V, NULL)) AS M5,
                       SUM(IIF(Y.COL = 6, Y.V, NULL)) AS M6,
                       SUM(IIF(Y.COL = 7, Y.V, NULL)) AS M7,
                       SUM(IIF(Y.COL = 8, Y.V, NULL)) AS M8,
                       SUM(IIF(Y.COL = 9, Y.V, NULL)) AS M9,
                       SUM(IIF(Y.COL = 10, Y.V, NULL)) AS M10,
                       SUM(IIF(Y.COL = 11, Y.V, NULL)) AS M11,
                       SUM(IIF(Y.COL = 12, Y.V, NULL)) AS M12,
                       SUM(IIF(Y.COL = 13, Y.V, NULL)) AS M13,
                       SUM(IIF(Y.COL = 14, Y.V, NULL)) AS M14,
                       SUM(IIF(Y.COL = 15, Y.V, NULL)) AS M15,
                       SUM(IIF(Y.COL = 16, Y.V, NULL)) AS M16,
                       SUM(IIF(Y.COL = 17, Y.V, NULL)) AS M17,
                       SUM(IIF(Y.COL = 18, Y.V, NULL)) AS M18,
                       SUM(IIF(Y.COL = 19, Y.V, NULL)) AS M19,
                       SUM(IIF(Y.COL = 20, Y.V, NULL)) AS M20,
                       SUM(IIF(Y.COL = 21, Y.V, NULL)) AS M21,
                       SUM(IIF(Y.COL = 22, Y.V, NULL)) AS M22,
                       SUM(IIF(Y.COL = 23, Y.V, NULL)) AS M23,
                       SUM(IIF(Y.COL = 24, Y.V, NULL)) AS M24,
                       SUM(IIF(Y.COL = 25, Y.V, NULL)) AS M25,
                       SUM(IIF(Y.COL = 26, Y.V, NULL)) AS M26,
                       SUM(IIF(Y.COL = 27, Y.V, NULL)) AS M27,
                       SUM(IIF(Y.COL = 28, Y.V, NULL)) AS M28,
                       SUM(IIF(Y.COL = 29, Y.V, NULL)) AS M29,
                       SUM(IIF(Y.COL = 30, Y.V, NULL)) AS M30,
                       SUM(IIF(Y.COL = 31, Y.V, NULL)) AS M31,
                       SUM(IIF(Y.COL = 32, Y.V, NULL)) AS M32,
                       SUM(IIF(Y.COL = 33, Y.V, NULL)) AS M33,
                       SUM(IIF(Y.COL = 34, Y.V, NULL)) AS M34,
                       SUM(IIF(Y.COL = 35, Y.V, NULL)) AS M35,
                       SUM(IIF(Y.COL = 36, Y.V, NULL)) AS M36,
                       SUM(IIF(Y.COL = 37, Y.V, NULL)) AS M37,
                       SUM(IIF(Y.COL = 38, Y.V, NULL)) AS M38,
                       SUM(IIF(Y.COL = 39, Y.V, NULL)) AS M39,
                       SUM(IIF(Y.COL = 40, Y.V, NULL)) AS M40,
                       SUM(Y.V) AS T
                  FROM Y
                 GROUP BY Y.ID_CLIENT) X
          JOIN CLIENTS C ON C.ID_CLIENT = X.ID_CLIENT
         ORDER BY C.DENOMINATION, C.ID_CLIENT
          INTO :DENOMINATION, :ACTIVITE, :ADRESSE,
               :MNT1, :MNT2, :MNT3, :MNT4, :MNT5, :MNT6, :MNT7, :MNT8, :MNT9, :MNT10, :MNT11, :MNT12, :MNT13, :MNT14, :MNT15, :MNT16, :MNT17, :MNT18, :MNT19, :MNT20, :MNT21, :MNT22, :MNT23, :MNT24, :MNT25, :MNT26, :MNT27, :MNT28, :MNT29, :MNT30, :MNT31, :MNT32, :MNT33, :MNT34, :MNT35, :MNT36, :MNT37, :MNT38, :MNT39, :MNT40, :MNT41
    DO
        SUSPEND;
END^
SET TERM ; ^
