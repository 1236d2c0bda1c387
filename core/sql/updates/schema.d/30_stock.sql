-- Indexes and views the stock procedures read (alter_all_proc.d/30_stock_by_depot.sql and
-- 30_stock_by_reference.sql). Every statement is CREATE OR ALTER or guarded, so the file can run again
-- over an upgraded database.

-- ----------------------------------------------------------------------------------------------------
-- Indexes the stock queries need: every stock figure filters the four line tables on article, depot and
-- date. Created here only when the table script has not created them.
-- ----------------------------------------------------------------------------------------------------
SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
    IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_SORTIES_ART_MAG_DATE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_SORTIES_ART_MAG_DATE ON SORTIES (ID_ARTICLE, ID_MAGAZIN, DATE_PIECE)';
    IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ENTREES_ART_MAG_DATE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_ENTREES_ART_MAG_DATE ON ENTREES (ID_ARTICLE, ID_MAGAZIN, DATE_ENTREE)';
    IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_INVENTAIRE_ART_MAG')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_INVENTAIRE_ART_MAG ON INVENTAIRE (ID_ARTICLE, ID_MAGAZIN, DATE_INVENTAIRE)';
    IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_LTRANSF_ART_MAG1_DATE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_LTRANSF_ART_MAG1_DATE ON LIGNES_TRANSFERT (ID_ARTICLE, ID_MAGAZIN_1, DATE_PIECE)';
    IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_LTRANSF_ART_MAG2_DATE')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IDX_LTRANSF_ART_MAG2_DATE ON LIGNES_TRANSFERT (ID_ARTICLE, ID_MAGAZIN_2, DATE_PIECE)';
END^

SET TERM ; ^

-- ----------------------------------------------------------------------------------------------------
-- Raw rows of the stock cards: every line that a card may show, in the depot where it moves goods, with
-- what the card's label and party need. SOURCE: I inventory, E entry line, S exit line, TE transfer
-- reaching the depot, TS transfer leaving it. The rows are those of VIEW_MOUVEMENTS (purchase credit
-- notes without their header included) plus the opening-inventory lines of quantity 0, so the stock
-- lists can take their sums and their average cost from one pass over this view. Which rows a card
-- keeps, and in which direction, is
-- decided by CALCUL_FICHE_STOCK. Transfer headers are left-joined for the reason given with
-- VIEW_MOUVEMENTS.
-- ----------------------------------------------------------------------------------------------------
CREATE OR ALTER VIEW VIEW_FICHE_STOCK (
    SOURCE, NATURE, CESSION, ID_ES, NUM, NUM_DOS, ID_ARTICLE, ID_MAGAZIN, REF_ENTREE, DATE_OPER,
    CLIENT_FOURNISSEUR, QUANTITE, COUT, PRIX_VENTE)
AS
SELECT CAST('I' AS VARCHAR(2)), CAST(0 AS SMALLINT), CAST(0 AS SMALLINT), I.ID_INVENTAIRE,
       CAST('0' AS VARCHAR(12)), CAST(NULL AS VARCHAR(12)), I.ID_ARTICLE, I.ID_MAGAZIN, I.REF_ENTREE,
       I.DATE_INVENTAIRE, CAST('                            ' AS VARCHAR(128)),
       CAST(I.QUANTITE AS NUMERIC(18,6)), I.COUT, CAST(0 AS NUMERIC(18,2))
  FROM INVENTAIRE I
UNION ALL
SELECT 'E', E.NATURE_ENTREE, 0, E.ID_ENTREE, H.NUM_FACT, H.NUM_DOS, E.ID_ARTICLE, E.ID_MAGAZIN,
       E.REF_ENTREE, E.DATE_ENTREE, H.DENOMINATION, E.QUANTITE, E.COUT_ACHAT, 0
  FROM ENTREES E
  LEFT JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = E.ID_ENTETE
 WHERE E.STOCKER = 1 AND (E.NATURE_ENTREE = 4 OR H.ID_ENT_ENT IS NOT NULL)
UNION ALL
SELECT 'S', S.NATURE_SORTIE, COALESCE(S.CESSION, 0), S.ID_SORTIE, H.NUM_PIECE, NULL, S.ID_ARTICLE,
       S.ID_MAGAZIN, S.REF_ENTREE, S.DATE_PIECE, H.DENOMINATION, CAST(S.QUANTITE AS NUMERIC(18,6)),
       S.CR_U, S.PRIX_UNITAIRE
  FROM SORTIES S
  JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE
 WHERE S.DESTOCKER = 1
UNION ALL
SELECT 'TE', 0, 0, L.ID_LIGNE, L.NUM_PIECE, NULL, L.ID_ARTICLE, L.ID_MAGAZIN_2, L.REF_ENTREE,
       L.DATE_PIECE, M.MAGAZIN, CAST(L.QUANTITE AS NUMERIC(18,6)), L.PAMP, 0
  FROM LIGNES_TRANSFERT L
  LEFT JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
  LEFT JOIN MAGAZINS M ON M.ID_MAG = L.ID_MAGAZIN_1
 WHERE H.ENTREE_STOCK = 1
UNION ALL
SELECT 'TS', 0, 0, L.ID_LIGNE, L.NUM_PIECE, NULL, L.ID_ARTICLE, L.ID_MAGAZIN_1, L.REF_ENTREE,
       L.DATE_PIECE, M.MAGAZIN, CAST(L.QUANTITE AS NUMERIC(18,6)), L.PAMP, L.PAMP
  FROM LIGNES_TRANSFERT L
  LEFT JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE = L.ID_ENTETE
  LEFT JOIN MAGAZINS M ON M.ID_MAG = L.ID_MAGAZIN_2
 WHERE H.SORTIE_STOCK = 1;

-- ----------------------------------------------------------------------------------------------------
-- The rows of VIEW_FICHE_STOCK cut down to what the stock lists compute from them (CALCUL_STOCK_DEPOT):
-- depot, article, date, line key, quantity and unit cost (nulls as 0), and three small numbers:
--   OPER     the row's direction on the depot card: 1 entry ("E"), 2 exit ("S"), null when the card
--            skips it; a number reads and sorts faster than a letter in a pass over every line;
--   COLONNE  the movement sum of VIEW_MOUVEMENTS that the row adds to when dated up to the list's date:
--            1 QTE_INI, 2 QTE_ENT, 3 QTE_SRT, 0 none (opening line of quantity 0, line without a kind);
--   RANG     the table (1 inventory, 2 entries, 3 exits, 4 transfers in, 5 out), which orders rows of
--            one date, direction and key coming from different tables as the card orders them.
-- A stock list reads every line of the year, and this view is written for such passes only: headers
-- are reached by hash joins, which read each header table once where a look-up per line costs more
-- than the rest of the pass; keys and dates are written "+ 0" so that no index is taken for them,
-- whatever the index statistics. ID_MAGAZIN is passed through, so that one depot is read through the
-- depot index of each table. Purchase credit notes come without their header, as in VIEW_FICHE_STOCK.
-- ----------------------------------------------------------------------------------------------------
CREATE OR ALTER VIEW VIEW_CALCUL_STOCK (
    ID_MAGAZIN, ID_ARTICLE, DATE_OPER, OPER, ID_ES, RANG, COLONNE, QUANTITE, COUT)
AS
SELECT I.ID_MAGAZIN, I.ID_ARTICLE, I.DATE_INVENTAIRE + 0, CAST(1 AS SMALLINT), I.ID_INVENTAIRE,
       CAST(1 AS SMALLINT), CAST(IIF(I.QUANTITE <> 0, 1, 0) AS SMALLINT),
       CAST(COALESCE(I.QUANTITE, 0) AS NUMERIC(18,6)), COALESCE(I.COUT, 0)
  FROM INVENTAIRE I
UNION ALL
SELECT E.ID_MAGAZIN, E.ID_ARTICLE, E.DATE_ENTREE + 0, 2, E.ID_ENTREE, 2, 3, COALESCE(E.QUANTITE, 0),
       COALESCE(E.COUT_ACHAT, 0)
  FROM ENTREES E
 WHERE E.STOCKER = 1 AND E.NATURE_ENTREE + 0 = 4
UNION ALL
SELECT E.ID_MAGAZIN, E.ID_ARTICLE, E.DATE_ENTREE + 0, IIF(E.NATURE_ENTREE IN (1, 2, 3, 10), 1, NULL),
       E.ID_ENTREE, 2, IIF(E.NATURE_ENTREE IS NULL, 0, 2), COALESCE(E.QUANTITE, 0), COALESCE(E.COUT_ACHAT, 0)
  FROM ENTREES E
  JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT + 0 = E.ID_ENTETE + 0
 WHERE E.STOCKER = 1 AND COALESCE(E.NATURE_ENTREE, 0) <> 4
UNION ALL
SELECT S.ID_MAGAZIN, S.ID_ARTICLE, S.DATE_PIECE + 0,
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
  JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT + 0 = S.ID_ENTETE + 0
 WHERE S.DESTOCKER = 1
UNION ALL
SELECT L.ID_MAGAZIN_2, L.ID_ARTICLE, L.DATE_PIECE + 0, 1, L.ID_LIGNE, 4, 2,
       CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)), COALESCE(L.PAMP, 0)
  FROM LIGNES_TRANSFERT L
  JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE + 0 = L.ID_ENTETE + 0
 WHERE H.ENTREE_STOCK = 1
UNION ALL
SELECT L.ID_MAGAZIN_1, L.ID_ARTICLE, L.DATE_PIECE + 0, 2, L.ID_LIGNE, 5, 3,
       CAST(COALESCE(L.QUANTITE, 0) AS NUMERIC(18,6)), COALESCE(L.PAMP, 0)
  FROM LIGNES_TRANSFERT L
  JOIN ENTETE_TRANSFERT H ON H.ID_ENTETE + 0 = L.ID_ENTETE + 0
 WHERE H.SORTIE_STOCK = 1;
