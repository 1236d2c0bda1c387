-- Stock objects that every company database carries from its creation, run right after the tables.
-- The stock procedures of the upgrade script read the movement view below; the two procedures at the
-- end are called by the entry-reference screens but are not part of the upgrade script, so they come
-- with the database (the upgrade carries the depot's entry-reference consumption itself). Nothing here
-- calls a procedure of the upgrade script: this file runs before it.

-- ----------------------------------------------------------------------------------------------------
-- Every stock movement, one row per document line and depot. On each row exactly one of QTE_INI,
-- QTE_ENT, QTE_SRT carries the quantity; the value beside it is quantity x COUT cast to two decimals.
-- SENS tells which kind of line produced the row:
--   1 opening inventory            2 stocked entry (not a purchase credit note)
--   3 transfer reaching the depot   4 customer credit note or return (exit kinds 5 and 7) coming back
--   5 transfer leaving the depot    6 every other exit kind taking goods out
--   7 purchase credit note (entry kind 4) taking goods out
-- Entry lines and exit lines count only with their header, except purchase credit notes. ID_ES is the
-- key of the source line (ID_INVENTAIRE, ID_ENTREE, ID_LIGNE, ID_SORTIE) and NUM the document number, so
-- a row can be traced back to its line; (SENS, ID_ES) is unique.
--
-- Reading plans, which decide how fast every stock figure is:
-- - each table is read by one branch (entries and exits pick their direction per line), so a pass over
--   all movements reads every line once and a look-up by article and depot probes each index once;
-- - ID_ARTICLE and ID_MAGAZIN are passed through untouched so that a condition on them reaches the
--   (article, depot, date) index of each table; the date and the kinds are written "+ 0" on purpose: a
--   company database is created empty and its index statistics stay at zero until a restore, and with
--   zero statistics the optimizer picks the one-column date or kind indexes instead, which turns every
--   stock look-up into a scan of the year's lines;
-- - transfer and exit lines reach their header by a left join (the header's flag or key in the WHERE
--   still drops lines without one): with an inner join the optimizer reads the headers first and
--   probes the lines once per header, reading every line of the year whatever the article asked.
-- Quantities are cast to NUMERIC(18,6) before the product, so values are exact decimals whatever the
-- column type of the source (several quantity columns are DOUBLE PRECISION).
-- ----------------------------------------------------------------------------------------------------
CREATE OR ALTER VIEW VIEW_MOUVEMENTS (
    ID_ARTICLE, REF_ENTREE, ID_MAGAZIN, DATE_OPER, COUT,
    QTE_INI, VAL_INI, QTE_ENT, VAL_ENT, QTE_SRT, VAL_SRT, SENS, ID_ES, NUM)
AS
SELECT I.ID_ARTICLE, I.REF_ENTREE, I.ID_MAGAZIN, I.DATE_INVENTAIRE + 0, COALESCE(I.COUT, 0),
       CAST(I.QUANTITE AS NUMERIC(18,6)),
       CAST(CAST(I.QUANTITE AS NUMERIC(18,6)) * COALESCE(I.COUT, 0) AS NUMERIC(18,2)),
       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
       CAST('1' AS VARCHAR(1)), I.ID_INVENTAIRE, CAST('0' AS VARCHAR(12))
  FROM INVENTAIRE I
 WHERE I.QUANTITE <> 0
UNION ALL
SELECT E.ID_ARTICLE, E.REF_ENTREE, E.ID_MAGAZIN, E.DATE_ENTREE + 0, COALESCE(E.COUT_ACHAT, 0),
       0, 0,
       IIF(E.NATURE_ENTREE = 4, 0, COALESCE(E.QUANTITE, 0)),
       IIF(E.NATURE_ENTREE = 4, 0, CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2))),
       IIF(E.NATURE_ENTREE = 4, COALESCE(E.QUANTITE, 0), 0),
       IIF(E.NATURE_ENTREE = 4, CAST(COALESCE(E.QUANTITE, 0) * COALESCE(E.COUT_ACHAT, 0) AS NUMERIC(18,2)), 0),
       IIF(E.NATURE_ENTREE = 4, '7', '2'), E.ID_ENTREE, H.NUM_FACT
  FROM ENTREES E
  LEFT JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = E.ID_ENTETE
 WHERE E.STOCKER = 1 AND E.NATURE_ENTREE + 0 IS NOT NULL
   AND (E.NATURE_ENTREE + 0 = 4 OR H.ID_ENT_ENT IS NOT NULL)
UNION ALL
SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_2, L.DATE_PIECE + 0, COALESCE(L.PAMP, 0),
       0, 0,
       CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
       CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0) AS NUMERIC(18,2)),
       0, 0,
       '3', L.ID_LIGNE, L.NUM_PIECE
  FROM LIGNES_TRANSFERT L
  LEFT JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
 WHERE H.ENTREE_STOCK = 1
UNION ALL
SELECT L.ID_ARTICLE, L.REF_ENTREE, L.ID_MAGAZIN_1, L.DATE_PIECE + 0, COALESCE(L.PAMP, 0),
       0, 0, 0, 0,
       CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)),
       CAST(CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(L.PAMP, 0) AS NUMERIC(18,2)),
       '5', L.ID_LIGNE, L.NUM_PIECE
  FROM LIGNES_TRANSFERT L
  LEFT JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
 WHERE H.SORTIE_STOCK = 1
UNION ALL
-- Customer credit notes and returns bring goods back at the cost they left with; an exit of kind 10
-- with a negative quantity stays an exit of that negative quantity.
SELECT S.ID_ARTICLE, S.REF_ENTREE, S.ID_MAGAZIN, S.DATE_PIECE + 0, COALESCE(S.CR_U, 0),
       0, 0,
       IIF(S.NATURE_SORTIE IN (5, 7), CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)), 0),
       IIF(S.NATURE_SORTIE IN (5, 7),
           CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0) AS NUMERIC(18,2)), 0),
       IIF(S.NATURE_SORTIE IN (5, 7), 0, CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6))),
       IIF(S.NATURE_SORTIE IN (5, 7), 0,
           CAST(CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(S.CR_U, 0) AS NUMERIC(18,2))),
       IIF(S.NATURE_SORTIE IN (5, 7), '4', '6'), S.ID_SORTIE, H.NUM_PIECE
  FROM SORTIES S
  LEFT JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE
 WHERE S.DESTOCKER = 1 AND S.NATURE_SORTIE + 0 IS NOT NULL AND H.ID_ENT_SORT IS NOT NULL;

-- ----------------------------------------------------------------------------------------------------
-- Consumption per article, sale/fit flag, wholesale flag and entry reference over a period: exit lines
-- of every kind but 5 count as consumption, credit notes (kind 5) are taken back. Services are left out.
-- Lines with an empty GROS or F_P form their own group instead of vanishing.
-- ----------------------------------------------------------------------------------------------------
SET TERM ^ ;

CREATE OR ALTER PROCEDURE CONSOMMATION_ALL_REF_ENTREE (D1 DATE, D2 DATE)
RETURNS (
    ID_ART INTEGER, ARTICLE VARCHAR(128), MATIERE INTEGER, IMPORT INTEGER, FP SMALLINT, GROS SMALLINT,
    QTE NUMERIC(18,6), COUT NUMERIC(18,2), VALEUR NUMERIC(18,2), REF_ENTREE VARCHAR(12))
AS
BEGIN
    FOR SELECT S.ID_ARTICLE, MAX(A.DESIGNATION), MAX(A.MATIERE), MAX(A.IMPORTATION), S.F_P, S.GROS,
               S.REF_ENTREE,
               SUM(CASE WHEN S.NATURE_SORTIE = 5 THEN -CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6))
                        ELSE CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)) END),
               SUM(CASE WHEN S.NATURE_SORTIE = 5 THEN -COALESCE(S.CONSOMATION, 0)
                        ELSE COALESCE(S.CONSOMATION, 0) END)
          FROM SORTIES S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
         WHERE S.DATE_PIECE BETWEEN :D1 AND :D2 AND A.MATIERE <> 1
         GROUP BY S.ID_ARTICLE, S.F_P, S.GROS, S.REF_ENTREE
          INTO :ID_ART, :ARTICLE, :MATIERE, :IMPORT, :FP, :GROS, :REF_ENTREE, :QTE, :VALEUR
    DO BEGIN
        QTE = COALESCE(QTE, 0);
        VALEUR = COALESCE(VALEUR, 0);
        COUT = IIF(QTE <> 0, VALEUR / QTE, 0);
        SUSPEND;
    END
END^

SET TERM ; ^
