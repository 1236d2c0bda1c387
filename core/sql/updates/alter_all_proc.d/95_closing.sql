-- ====================================================================================================
-- Maintenance of the stock movements: the re-costing of the transfers and exits at the depot's weighted
-- average cost. It runs in the caller's transaction, so that a failure leaves none of its changes.
-- ====================================================================================================

SET TERM ^ ;

-- Weighted average costing of a company whose production variant moves goods between depots: every
-- transfer line takes the average cost of its source depot at its date, every exit line of an invoice,
-- a delivery note, kind 3 or another exit the average cost of its depot at its date, and their amounts
-- and documents' totals follow. A line whose article never moved in its depot keeps its cost, as the
-- other re-costing does. Consumption lines and production entries keep theirs.
CREATE OR ALTER PROCEDURE RECALCUL_PAMP_TRANSFERTS
AS
BEGIN
    UPDATE LIGNES_TRANSFERT L
       SET PAMP = COALESCE((SELECT FIRST 1 P.P_PAMP FROM PAMP_DEPOT(L.ID_ARTICLE, L.ID_MAGAZIN_1, L.DATE_PIECE) P),
                           L.PAMP);
    UPDATE LIGNES_TRANSFERT
       SET HT = CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(PAMP, 0);
    UPDATE ENTETE_TRANSFERT H
       SET TOTAL_HT = (SELECT COALESCE(SUM(L.HT), 0) FROM LIGNES_TRANSFERT L WHERE L.ID_ENTETE = H.ID_ENTETE);
    UPDATE SORTIES S
       SET CR_U = COALESCE((SELECT FIRST 1 P.P_PAMP FROM PAMP_DEPOT(S.ID_ARTICLE, S.ID_MAGAZIN, S.DATE_PIECE) P),
                           S.CR_U)
     WHERE S.NATURE_SORTIE IN (1, 2, 3, 10);
    UPDATE SORTIES
       SET CONSOMATION = CAST(COALESCE(QUANTITE, 0) AS NUMERIC(18,6)) * COALESCE(CR_U, 0)
     WHERE NATURE_SORTIE IN (1, 2, 3, 10);
    UPDATE ENTETE_SORTIES H
       SET TOTAL_CONSOMMATION = (SELECT COALESCE(SUM(S.CONSOMATION), 0) FROM SORTIES S
                                  WHERE S.ID_ENTETE = H.ID_ENT_SORT)
     WHERE H.NATURE_SORTIE IN (1, 2, 3, 10);
END^

SET TERM ; ^
COMMIT;
