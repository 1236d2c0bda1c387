-- ---------------------------------------------------------------------------------------------------
-- What a third party owes the company and what the company owes it, defined once. One table holds
-- customers and suppliers, and a party may be both (MIXTE = 1): each side has its own opening balance
-- and its own movements, and every balance, statement, list and closing reads them here.
-- ---------------------------------------------------------------------------------------------------

-- The opening balance of each side. SOLDE_INI is that of the side the party was entered as (CLIENT 1
-- customer, 0 supplier), the one the third-party screen keeps in step with that side's own column; the
-- other side of a party that is both is in SOLDE_INI_CLIENT or SOLDE_INI_FOURN. A side the party is not
-- has none, whatever its columns hold. Empty is 0.
CREATE OR ALTER VIEW SOLDES_OUVERTURE (ID_TIER, INI_CLIENT, INI_FOURN) AS
SELECT C.ID_CLIENT,
       CAST(CASE WHEN C.CLIENT = 1 THEN COALESCE(C.SOLDE_INI, 0)
                 WHEN C.MIXTE = 1 THEN COALESCE(C.SOLDE_INI_CLIENT, 0)
                 ELSE 0 END AS NUMERIC(18,2)),
       CAST(CASE WHEN C.CLIENT = 0 THEN COALESCE(C.SOLDE_INI, 0)
                 WHEN C.MIXTE = 1 THEN COALESCE(C.SOLDE_INI_FOURN, 0)
                 ELSE 0 END AS NUMERIC(18,2))
  FROM CLIENTS C;
COMMIT;

-- Every document and settlement that moves a side's balance, one row each. SENS is the side (1 what
-- the customer owes, 0 what the company owes the supplier); MONTANT the change it brings to that side's
-- balance (credit notes, returns and settlements lower it); GENRE 1 a document that raises it, 2 a
-- document that lowers it (credit note, customer return), 3 a settlement; ORIGINE the table (1 sales
-- headers, 2 settlements, 3 entry headers, 4 invoices attached to import files), NATURE the row's kind
-- there and ID_PIECE its key.
-- Customer side: sales headers that carry the receivable (AJOUTER_CREANCE = 1), credit notes (kind 5)
-- and returns (kind 7) lowering it, every other kind raising it; customer payments and commercial
-- credit notes (settlement kinds 1 and 2). Supplier side: local purchases (entry kind 2, net to pay),
-- import files (kind 1, by their value in dinars) and purchase credit notes (kind 4) that carry the debt
-- (AJOUTER_DETTES = 1), the invoices attached to import files, supplier payments and commercial credit
-- notes (kinds 0 and 3). Settlements of the production supplier (-1) never count; a settlement counts
-- whatever its state. The dates and kinds are written "+ 0": a party's rows are read through its own
-- index, and over a year the date and kind indexes select nearly every row.
CREATE OR ALTER VIEW MOUVEMENTS_TIERS (ID_TIER, SENS, DATE_OPER, GENRE, ORIGINE, NATURE, ID_PIECE, MONTANT) AS
SELECT H.ID_CLIENT, CAST(1 AS SMALLINT), H.DATE_PIECE + 0,
       CAST(IIF(H.NATURE_SORTIE IN (5, 7), 2, 1) AS SMALLINT), CAST(1 AS SMALLINT), H.NATURE_SORTIE,
       H.ID_ENT_SORT,
       CAST(IIF(H.NATURE_SORTIE IN (5, 7), -1, 1) * COALESCE(H.TOTAL_FACTURE, 0) AS NUMERIC(18,2))
  FROM ENTETE_SORTIES H
 WHERE H.AJOUTER_CREANCE = 1 AND H.NATURE_SORTIE IS NOT NULL AND H.ID_CLIENT IS NOT NULL
   AND H.DATE_PIECE IS NOT NULL
UNION ALL
SELECT R.ID_TIER, CAST(IIF(R.TYPE_REGT IN (1, 2), 1, 0) AS SMALLINT), R.DATE_REGT + 0, CAST(3 AS SMALLINT),
       CAST(2 AS SMALLINT), R.TYPE_REGT, R.ID_REGL, CAST(-COALESCE(R.MONTANT, 0) AS NUMERIC(18,2))
  FROM REGL_TIERS R
 WHERE R.ID_TIER IS NOT NULL AND R.ID_TIER <> -1 AND R.TYPE_REGT + 0 IN (0, 1, 2, 3)
   AND R.DATE_REGT IS NOT NULL
UNION ALL
SELECT E.ID_FOURN, CAST(0 AS SMALLINT), E.DATE_FACT + 0, CAST(IIF(E.NATURE_ENTREE = 4, 2, 1) AS SMALLINT),
       CAST(3 AS SMALLINT), E.NATURE_ENTREE, E.ID_ENT_ENT,
       CAST(DECODE(E.NATURE_ENTREE, 1, COALESCE(E.CV_DINARS, 0), 4, -COALESCE(E.NET_A_PAYER, 0),
                   COALESCE(E.NET_A_PAYER, 0)) AS NUMERIC(18,2))
  FROM ENTETE_ENTREES E
 WHERE E.AJOUTER_DETTES = 1 AND E.NATURE_ENTREE + 0 IN (1, 2, 4) AND E.ID_FOURN IS NOT NULL
   AND E.DATE_FACT IS NOT NULL
UNION ALL
SELECT F.ID_FOURN, CAST(0 AS SMALLINT), F.DATE_FACT + 0, CAST(1 AS SMALLINT), CAST(4 AS SMALLINT),
       CAST(NULL AS SMALLINT), F.ID_FACT, CAST(COALESCE(F.TTC, 0) AS NUMERIC(18,2))
  FROM FACT_DD_JOINTE F
 WHERE F.ID_FOURN IS NOT NULL AND F.DATE_FACT IS NOT NULL;
COMMIT;

SET TERM ^ ;

-- One row per third party and side with an opening balance or a movement on that side, whatever its
-- date: the side's balance at D1 (its opening balance and everything dated before D1), what the period
-- (D1 .. D2) brought, split as documents raising it, documents lowering it (as positive amounts) and
-- settlements, the balance at D2, and the number of the period's invoices and delivery notes (customer
-- side) or local purchases (supplier side). The lists of receivables and payables, the combined list
-- and the balance reports are this procedure in their own columns.
CREATE OR ALTER PROCEDURE SOLDES_TIERS (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_TIER INTEGER,
    SENS SMALLINT,
    SOLDE_INI NUMERIC(18,2),
    DOCUMENTS NUMERIC(18,2),
    AVOIRS NUMERIC(18,2),
    REGLEMENTS NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    ROTATION INTEGER)
AS
DECLARE VARIABLE INI_C NUMERIC(18,2);
DECLARE VARIABLE INI_F NUMERIC(18,2);
DECLARE VARIABLE ANTERIEUR NUMERIC(18,2);
BEGIN
    FOR SELECT M.ID, M.SENS, COALESCE(O.INI_CLIENT, 0), COALESCE(O.INI_FOURN, 0), COALESCE(SUM(M.ANT), 0),
               COALESCE(SUM(M.DOC), 0), COALESCE(SUM(M.AV), 0), COALESCE(SUM(M.RG), 0), COALESCE(SUM(M.ROT), 0)
          FROM (SELECT V.ID_TIER AS ID, V.SENS AS SENS,
                       SUM(IIF(V.DATE_OPER < :D1, V.MONTANT, 0)) AS ANT,
                       SUM(IIF(V.DATE_OPER BETWEEN :D1 AND :D2 AND V.GENRE = 1, V.MONTANT, 0)) AS DOC,
                       SUM(IIF(V.DATE_OPER BETWEEN :D1 AND :D2 AND V.GENRE = 2, -V.MONTANT, 0)) AS AV,
                       SUM(IIF(V.DATE_OPER BETWEEN :D1 AND :D2 AND V.GENRE = 3, -V.MONTANT, 0)) AS RG,
                       SUM(IIF(V.DATE_OPER BETWEEN :D1 AND :D2
                               AND ((V.ORIGINE = 1 AND V.NATURE IN (1, 2)) OR (V.ORIGINE = 3 AND V.NATURE = 2)),
                               1, 0)) AS ROT
                  FROM MOUVEMENTS_TIERS V
                 GROUP BY V.ID_TIER, V.SENS
                UNION ALL
                SELECT S.ID_TIER, CAST(1 AS SMALLINT), 0, 0, 0, 0, 0 FROM SOLDES_OUVERTURE S WHERE S.INI_CLIENT <> 0
                UNION ALL
                SELECT S.ID_TIER, CAST(0 AS SMALLINT), 0, 0, 0, 0, 0 FROM SOLDES_OUVERTURE S WHERE S.INI_FOURN <> 0) M
          LEFT JOIN SOLDES_OUVERTURE O ON O.ID_TIER = M.ID
         GROUP BY M.ID, M.SENS, O.INI_CLIENT, O.INI_FOURN
          INTO :ID_TIER, :SENS, :INI_C, :INI_F, :ANTERIEUR, :DOCUMENTS, :AVOIRS, :REGLEMENTS, :ROTATION
    DO
    BEGIN
        SOLDE_INI = IIF(SENS = 1, INI_C, INI_F) + ANTERIEUR;
        SOLDE = SOLDE_INI + DOCUMENTS - AVOIRS - REGLEMENTS;
        SUSPEND;
    END
END^

-- Balance of a supplier at the date D: its opening balance as a supplier and every movement of its
-- supplier side dated up to D. 0 for a party that does not exist.
CREATE OR ALTER PROCEDURE SOLDE_FOURN (
    ID INTEGER,
    D DATE)
RETURNS (
    SOLDE NUMERIC(18,2))
AS
DECLARE VARIABLE MOUVEMENTS NUMERIC(18,2);
BEGIN
    SOLDE = 0;
    SELECT INI_FOURN FROM SOLDES_OUVERTURE WHERE ID_TIER = :ID INTO :SOLDE;
    SELECT COALESCE(SUM(MONTANT), 0) FROM MOUVEMENTS_TIERS
     WHERE ID_TIER = :ID AND SENS = 0 AND DATE_OPER <= :D
      INTO :MOUVEMENTS;
    SOLDE = COALESCE(SOLDE, 0) + MOUVEMENTS;
    SUSPEND;
END^

SET TERM ; ^
COMMIT;
