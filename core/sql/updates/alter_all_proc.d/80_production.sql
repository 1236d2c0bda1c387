-- Production: the stock of a bill of materials' components.

-- STOCK_NOMENCLATURE: one row per bill row of a product's recipe, with the component's stock and average
-- cost in the depot at the date (EN_STOCK and PAMP_DEPOT, the figures of the depot's stock card), in the
-- bill's order. The rows are those of the norm ID_NORME: the rows the bills screen keys by the norm
-- itself (ID_PRODUIT_FINI = the norm, ID_NORME empty) and the older rows keyed by the product ID with the
-- norm in ID_NORME. Without a norm, the rows of the recipe ID (ID_PRODUIT_FINI = ID). A component that
-- never moved in the depot has stock 0 and no cost.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE STOCK_NOMENCLATURE (
    ID INTEGER,
    D DATE,
    ID_MAGAZIN INTEGER,
    ID_NORME INTEGER = NULL)
RETURNS (
    ID_MAT INTEGER,
    NATURE INTEGER,
    QTE NUMERIC(18,6),
    QTE_DECHET NUMERIC(18,6),
    TX_DECHET NUMERIC(18,2),
    ARRONDI SMALLINT,
    STOCK NUMERIC(18,6),
    P_PAMP NUMERIC(18,2))
AS
BEGIN
    FOR SELECT N.ID_MATIERE, N.MAT_EMB, CAST(N.QTE AS NUMERIC(18,6)), CAST(N.QTE_DECHET AS NUMERIC(18,6)),
               N.TX_DECHET, N.ARRONDI
          FROM NOMENCLATURES N
         WHERE (:ID_NORME IS NULL AND N.ID_PRODUIT_FINI = :ID)
            OR (:ID_NORME IS NOT NULL AND N.ID_NORME = :ID_NORME AND N.ID_PRODUIT_FINI = :ID)
            OR (:ID_NORME IS NOT NULL AND N.ID_NORME IS NULL AND N.ID_PRODUIT_FINI = :ID_NORME)
         ORDER BY N.ID_NOM
          INTO :ID_MAT, :NATURE, :QTE, :QTE_DECHET, :TX_DECHET, :ARRONDI
    DO BEGIN
        STOCK = NULL;
        P_PAMP = NULL;
        IF (ID_MAT IS NOT NULL) THEN
        BEGIN
            SELECT STOCK FROM EN_STOCK(:ID_MAT, :ID_MAGAZIN, :D) INTO :STOCK;
            SELECT P_PAMP FROM PAMP_DEPOT(:ID_MAT, :ID_MAGAZIN, :D) INTO :P_PAMP;
        END
        STOCK = COALESCE(STOCK, 0);
        SUSPEND;
    END
END^

-- The material rows (MAT_EMB 1) and the packaging rows (MAT_EMB 2) of STOCK_NOMENCLATURE, each with its
-- quantity, stock and average cost.
CREATE OR ALTER PROCEDURE STOCK_NOMENCLATURE_MATIERE (
    ID INTEGER,
    D DATE,
    ID_MAGAZIN INTEGER,
    ID_NORME INTEGER = NULL)
RETURNS (
    ID_MAT INTEGER,
    QTE NUMERIC(18,6),
    STOCK NUMERIC(18,6),
    P_PAMP NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_MAT, S.QTE, S.STOCK, S.P_PAMP
          FROM STOCK_NOMENCLATURE(:ID, :D, :ID_MAGAZIN, :ID_NORME) S
         WHERE S.NATURE = 1
          INTO :ID_MAT, :QTE, :STOCK, :P_PAMP
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE STOCK_NOMENCLATURE_EMBALLAGE (
    ID INTEGER,
    D DATE,
    ID_MAGAZIN INTEGER,
    ID_NORME INTEGER = NULL)
RETURNS (
    ID_MAT INTEGER,
    QTE NUMERIC(18,6),
    STOCK NUMERIC(18,6),
    P_PAMP NUMERIC(18,2))
AS
BEGIN
    FOR SELECT S.ID_MAT, S.QTE, S.STOCK, S.P_PAMP
          FROM STOCK_NOMENCLATURE(:ID, :D, :ID_MAGAZIN, :ID_NORME) S
         WHERE S.NATURE = 2
          INTO :ID_MAT, :QTE, :STOCK, :P_PAMP
    DO SUSPEND;
END^


-- EXTRACTION_VALIDER: "Valider" of an extraction or derived-product sheet ID_FICHE, in one call rather than
-- one round trip per statement. The consumption (the kind-4 exits whose ID_FP is the sheet) leaves the
-- materials depot ID_DEPOT on the sheet's date D, whatever was typed since the run, and so do the
-- outputs' dates; then the totals of the consumption headers (their lines' HT) and of the sheet (its
-- lines' HT, the other charges added to the TTC). Lines already dated and placed are not written again,
-- so that their triggers do not run for nothing. The "+ 0" keep the optimizer on the ID_FP index rather
-- than walking every consumption header.
CREATE OR ALTER PROCEDURE EXTRACTION_VALIDER (
    ID_FICHE INTEGER,
    D DATE,
    ID_DEPOT INTEGER)
AS
DECLARE VARIABLE CONSO INTEGER;
BEGIN
    FOR SELECT ID_ENT_SORT FROM ENTETE_SORTIES
         WHERE ID_FP = :ID_FICHE AND NATURE_SORTIE + 0 = 4
         ORDER BY ID_ENT_SORT + 0
          INTO :CONSO
    DO
        UPDATE SORTIES SET DATE_PIECE = :D, ID_MAGAZIN = :ID_DEPOT
         WHERE ID_ENTETE = :CONSO AND (DATE_PIECE IS DISTINCT FROM :D OR ID_MAGAZIN IS DISTINCT FROM :ID_DEPOT);
    UPDATE ENTREES SET DATE_ENTREE = :D WHERE ID_ENTETE = :ID_FICHE AND DATE_ENTREE IS DISTINCT FROM :D;
    UPDATE ENTETE_SORTIES H SET DATE_PIECE = :D, ID_MAGAZIN = :ID_DEPOT,
           TOTAL_HT_AVANT_REMISE = (SELECT COALESCE(SUM(HT), 0) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT),
           TOTAL_HT = (SELECT COALESCE(SUM(HT), 0) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT),
           TOTAL_TTC = (SELECT COALESCE(SUM(HT), 0) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT),
           TOTAL_CONSOMMATION = (SELECT COALESCE(SUM(HT), 0) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT)
     WHERE ID_FP = :ID_FICHE AND NATURE_SORTIE + 0 = 4;
    UPDATE ENTETE_ENTREES
       SET TOTAL_HT = (SELECT COALESCE(SUM(HT), 0) FROM ENTREES WHERE ID_ENTETE = :ID_FICHE),
           TOTAL_TTC = (SELECT COALESCE(SUM(HT), 0) FROM ENTREES WHERE ID_ENTETE = :ID_FICHE)
                       + COALESCE(TOTAL_AUTRES_HT, 0)
     WHERE ID_ENT_ENT = :ID_FICHE;
END^

SET TERM ; ^
COMMIT;
