-- ====================================================================================================
-- What is a sale, written once: every recap, analysis, dashboard figure and journal that sums sales
-- reads VENTES_ENTETES (the headers) or VENTES_LIGNES (the lines) and multiplies by SENS.
--
--   kind 1 invoice, 2 delivery note, 3 counter sale, 6 cession invoice   SENS  1
--   kind 5 credit note, 7 customer return                                SENS -1 (they net the sales)
--   kind 4 production consumption, 10 other exit and pick-up note        not a sale
--
-- An invoice made from delivery notes (or counter sales) is their sale written again: the notes are
-- marked FACTURE = 1 with the invoice's key in ID_FACTURE, keep their stock exit, dates and costs, and
-- are the sale; the invoice and its lines are left out, so that a note and its invoice count once, at
-- the note's date, whichever of them carries the receivable. The amounts are those stored, unsigned;
-- a reader multiplies them by SENS.
-- ====================================================================================================

CREATE OR ALTER VIEW VENTES_ENTETES (
    ID_ENT_SORT, NATURE_SORTIE, SENS, DATE_PIECE, ID_CLIENT, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT,
    CESSION, AJOUTER_CREANCE, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, REMISE, AUTRES_TAXES, TOTAL_FACTURE,
    TOTAL_CONSOMMATION)
AS
SELECT H.ID_ENT_SORT, H.NATURE_SORTIE, CAST(IIF(H.NATURE_SORTIE IN (5, 7), -1, 1) AS SMALLINT), H.DATE_PIECE,
       H.ID_CLIENT, H.DENOMINATION, H.ID_MAGAZIN, H.ID_REGLEMENT, H.CESSION, H.AJOUTER_CREANCE, H.TOTAL_HT,
       H.TOTAL_TVA, H.TOTAL_TTC, H.TIMBRE, H.REMISE, H.AUTRES_TAXES, H.TOTAL_FACTURE, H.TOTAL_CONSOMMATION
  FROM ENTETE_SORTIES H
 WHERE H.NATURE_SORTIE IN (1, 2, 3, 5, 6, 7)
   AND (H.NATURE_SORTIE <> 1
        OR NOT EXISTS (SELECT 1 FROM ENTETE_SORTIES N WHERE N.ID_FACTURE = H.ID_ENT_SORT AND N.FACTURE = 1));

-- The lines of those headers; a line's kind is its header's (the header rules copy it).
CREATE OR ALTER VIEW VENTES_LIGNES (
    ID_SORTIE, ID_ENTETE, NATURE_SORTIE, SENS, DATE_PIECE, ID_CLIENT, ID_ARTICLE, ID_FAMILLE, ID_MAGAZIN,
    CESSION, DESTOCKER, AJOUTER_CREANCE, QUANTITE, PRIX_UNITAIRE, HT, TVA, TTC, CONSOMATION)
AS
SELECT S.ID_SORTIE, S.ID_ENTETE, S.NATURE_SORTIE, CAST(IIF(S.NATURE_SORTIE IN (5, 7), -1, 1) AS SMALLINT),
       S.DATE_PIECE, S.ID_CLIENT, S.ID_ARTICLE, S.ID_FAMILLE, S.ID_MAGAZIN, S.CESSION, S.DESTOCKER,
       S.AJOUTER_CREANCE, S.QUANTITE, S.PRIX_UNITAIRE, S.HT, S.TVA, S.TTC, S.CONSOMATION
  FROM SORTIES S
 WHERE S.NATURE_SORTIE IN (1, 2, 3, 5, 6, 7)
   AND (S.NATURE_SORTIE <> 1
        OR NOT EXISTS (SELECT 1 FROM ENTETE_SORTIES N WHERE N.ID_FACTURE = S.ID_ENTETE AND N.FACTURE = 1));
