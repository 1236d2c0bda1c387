-- ====================================================================================================
-- The VAT-recovery view and the état 104 (yearly sales by customer). Both only read: the état 104 of
-- a closed year is printed again long after, and printing it must never change a customer's card.
-- ====================================================================================================

-- RECUP_TVA: one row per purchase document (and investment flag) whose VAT is deducted, from the five
-- sources the G50 deducts: purchase invoices (kind 2, by line), services (kind 5), import files (kind 1,
-- dated by their D10), the invoices joined to an import file and the expenses (a cancelled one, as
-- the accounting journal has it, deducts nothing; one of an investment is an investment). MOIS and
-- ANNEE are the declaration that deducts the VAT, as the documents record it. HT is the document all
-- taxes included (the statements caption it "T.T.C.").
CREATE OR ALTER VIEW RECUP_TVA (
    DENOMINATION, ADRESSE, RC, AI, NIF, NIN, NUM_FACT, DATE_FACT, HT, TVA, MOIS, ANNEE, INVEST)
AS
SELECT C.DENOMINATION, C.ADRESSE1, C.REF_RC, C.AI, C.I_F, C.NIN, R.NUM, R.DATE_DOC, R.TTC, R.TVA,
       R.MOIS, R.ANNEE, R.INV
  FROM (SELECT H.ID_FOURN AS PARTY, H.NUM_FACT AS NUM, H.DATE_FACT AS DATE_DOC, H.MOIS AS MOIS,
               H.ANNEE AS ANNEE, CAST(COALESCE(L.INVESTISSEMENT, 0) AS INTEGER) AS INV,
               SUM(COALESCE(L.HT, 0) + COALESCE(L.TVA, 0)) AS TTC, SUM(COALESCE(L.TVA, 0)) AS TVA
          FROM ENTETE_ENTREES H JOIN ENTREES L ON L.ID_ENTETE = H.ID_ENT_ENT
         WHERE H.NATURE_ENTREE = 2
         GROUP BY H.ID_ENT_ENT, H.ID_FOURN, H.NUM_FACT, H.DATE_FACT, H.MOIS, H.ANNEE,
                  COALESCE(L.INVESTISSEMENT, 0)
        UNION ALL
        SELECT H.ID_FOURN, H.NUM_FACT, H.DATE_FACT, H.MOIS, H.ANNEE, 0,
               COALESCE(H.TOTAL_TTC, 0), COALESCE(H.TOTAL_TVA, 0)
          FROM ENTETE_ENTREES H WHERE H.NATURE_ENTREE = 5
        UNION ALL
        SELECT H.ID_FOURN, H.NUM_FACT, H.DATE_D10, H.MOIS, H.ANNEE,
               IIF(COALESCE(H.INVESTISSMENT, 0) = 1, 1, 0),
               COALESCE(H.TOTAL_TTC, 0), COALESCE(H.TOTAL_TVA, 0)
          FROM ENTETE_ENTREES H WHERE H.NATURE_ENTREE = 1
        UNION ALL
        SELECT J.ID_FOURN, J.NUM_FACT, J.DATE_FACT, J.MOIS, J.ANNEE, 0, COALESCE(J.TTC, 0),
               COALESCE(J.TVA, 0)
          FROM FACT_DD_JOINTE J
        UNION ALL
        SELECT D.ID_TIERS, D.NUM_FACT, D.DATE_FACT, D.MOIS, D.ANNEE,
               IIF(COALESCE(D.IS_INVESTISSEMENT, 0) = 1, 1, 0), COALESCE(D.MONTANT, 0),
               COALESCE(D.MONTANT_TVA, 0)
          FROM DEPENSES D WHERE COALESCE(D.ETAT, '') <> 'Annulé') R
  LEFT JOIN CLIENTS C ON C.ID_CLIENT = R.PARTY;

SET TERM ^ ;

-- What one declaration of months M1..M2 of year A deducts: the rows of RECUP_TVA recorded for it (the
-- "Récupération T.V.A." month and year of the document, its invoice's month unless the user moved it
-- to a later declaration), each with the pass that deducts it, chosen by the invoice date alone: 1 when
-- the invoice is of the period's own months, 2 (omitted VAT, a late deduction) when it is of the months
-- before them and at most 23 months before the last one, the furthest back the law lets a forgotten
-- deduction be made up. A row recorded for the period but invoiced after it, or earlier still, is
-- deducted by neither and is not given. The G50 returns' deductions, their recovery lists and workbook
-- and the "Etat récupération T.V.A." all read this procedure.
CREATE OR ALTER PROCEDURE RECUP_TVA_PERIODE (
    M1 SMALLINT,
    M2 SMALLINT,
    A SMALLINT)
RETURNS (
    PASSE SMALLINT,
    DENOMINATION VARCHAR(128),
    ADRESSE VARCHAR(128),
    RC VARCHAR(25),
    AI VARCHAR(20),
    NIF VARCHAR(20),
    NIN VARCHAR(20),
    NUM_FACT VARCHAR(20),
    DATE_FACT DATE,
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    INVEST INTEGER)
AS
DECLARE D INTEGER;
BEGIN
    FOR SELECT R.DENOMINATION, R.ADRESSE, R.RC, R.AI, R.NIF, R.NIN, R.NUM_FACT, R.DATE_FACT, R.HT, R.TVA,
               R.INVEST,
               (:A * 12 + :M2) - (EXTRACT(YEAR FROM R.DATE_FACT) * 12 + EXTRACT(MONTH FROM R.DATE_FACT))
          FROM RECUP_TVA R
         WHERE R.MOIS BETWEEN :M1 AND :M2 AND R.ANNEE = :A AND R.DATE_FACT IS NOT NULL
          INTO :DENOMINATION, :ADRESSE, :RC, :AI, :NIF, :NIN, :NUM_FACT, :DATE_FACT, :HT, :TVA, :INVEST, :D
    DO BEGIN
        PASSE = CASE WHEN D >= 0 AND D <= :M2 - :M1 THEN 1
                     WHEN D > :M2 - :M1 AND D <= 23 THEN 2
                     ELSE 0 END;
        IF (PASSE > 0) THEN
            SUSPEND;
    END
END^

-- The état 104 of D1..D2: one row per customer with sales documents in the period, by name; its
-- invoices (kind 1) less its credit notes (kind 5), cessions of assets set apart on both sides: the
-- credit note of a cession gives back no sale, as the G50's cancelled VAT counts it. The joined address is cut to the
-- column's 128 characters, as two full address lines would not fit. An empty address line reads as
-- an empty text here; the customers' cards are left as they are.
CREATE OR ALTER PROCEDURE ETAT_104_LIGNES (
    D1 DATE,
    D2 DATE,
    MODE SMALLINT,
    ID_MAGAZIN INTEGER)
RETURNS (
    ID_CLIENT INTEGER,
    DENOMINATION VARCHAR(128),
    ADRESSE VARCHAR(128),
    R_C VARCHAR(25),
    DATE_RC DATE,
    I_F VARCHAR(20),
    NIS VARCHAR(20),
    AI VARCHAR(20),
    AV NUMERIC(18,2),
    TVAAV NUMERIC(18,2),
    CA NUMERIC(18,2),
    TVACA NUMERIC(18,2),
    HT NUMERIC(18,2),
    TVA NUMERIC(18,2),
    SERVICE_GESTION VARCHAR(64))
AS
BEGIN
    -- MODE: 0 every sale, 1 wholesale documents (REFACTION = 1), 2 private customers (address line 1
    -- alone), 3 the sales of depot ID_MAGAZIN.
    FOR SELECT C.ID_CLIENT, C.DENOMINATION,
               IIF(:MODE = 2, C.ADRESSE1,
                   SUBSTRING(COALESCE(C.ADRESSE1, '') || ' ' || COALESCE(C.ADRESSE2, '') FROM 1 FOR 128)),
               C.REF_RC, C.DATE_RC, C.I_F, C.NIS, C.AI, S.AV, S.TVAAV, S.CA, S.TVACA, C.SERVICE_GESTION
          FROM (SELECT H.ID_CLIENT AS ID_CLIENT,
                       SUM(IIF(H.NATURE_SORTIE = 5 AND COALESCE(H.CESSION, 0) = 0,
                               COALESCE(H.TOTAL_HT, 0), 0)) AS AV,
                       SUM(IIF(H.NATURE_SORTIE = 5 AND COALESCE(H.CESSION, 0) = 0,
                               COALESCE(H.TOTAL_TVA, 0), 0)) AS TVAAV,
                       SUM(IIF(H.NATURE_SORTIE = 1 AND COALESCE(H.CESSION, 0) = 0,
                               COALESCE(H.TOTAL_HT, 0), 0)) AS CA,
                       SUM(IIF(H.NATURE_SORTIE = 1 AND COALESCE(H.CESSION, 0) = 0,
                               COALESCE(H.TOTAL_TVA, 0), 0)) AS TVACA
                  FROM ENTETE_SORTIES H
                 WHERE H.DATE_PIECE BETWEEN :D1 AND :D2 AND H.NATURE_SORTIE IN (1, 5)
                   AND (:MODE <> 1 OR H.REFACTION = 1)
                   AND (:MODE <> 3 OR H.ID_MAGAZIN = :ID_MAGAZIN)
                 GROUP BY H.ID_CLIENT) S
          JOIN CLIENTS C ON C.ID_CLIENT = S.ID_CLIENT
         WHERE :MODE <> 2 OR C.PARTICULIER = 1
         ORDER BY C.DENOMINATION
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :R_C, :DATE_RC, :I_F, :NIS, :AI, :AV, :TVAAV, :CA,
               :TVACA, :SERVICE_GESTION
    DO BEGIN
        HT = CA - AV;
        TVA = TVACA - TVAAV;
        SUSPEND;
    END
END^

CREATE OR ALTER PROCEDURE ETAT_104 (D1 DATE, D2 DATE)
RETURNS (ID_CLIENT INTEGER, DENOMINATION VARCHAR(128), ADRESSE VARCHAR(128), R_C VARCHAR(25),
         DATE_RC DATE, I_F VARCHAR(20), NIS VARCHAR(20), AI VARCHAR(20), AV NUMERIC(18,2),
         TVAAV NUMERIC(18,2), CA NUMERIC(18,2), TVACA NUMERIC(18,2), HT NUMERIC(18,2), TVA NUMERIC(18,2),
         SERVICE_GESTION VARCHAR(64))
AS
BEGIN
    FOR SELECT ID_CLIENT, DENOMINATION, ADRESSE, R_C, DATE_RC, I_F, NIS, AI, AV, TVAAV, CA, TVACA, HT, TVA,
               SERVICE_GESTION FROM ETAT_104_LIGNES(:D1, :D2, 0, NULL)
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :R_C, :DATE_RC, :I_F, :NIS, :AI, :AV, :TVAAV, :CA,
               :TVACA, :HT, :TVA, :SERVICE_GESTION
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE ETAT_104_GROS (D1 DATE, D2 DATE)
RETURNS (ID_CLIENT INTEGER, DENOMINATION VARCHAR(128), ADRESSE VARCHAR(128), R_C VARCHAR(25),
         DATE_RC DATE, I_F VARCHAR(20), NIS VARCHAR(20), AI VARCHAR(20), AV NUMERIC(18,2),
         TVAAV NUMERIC(18,2), CA NUMERIC(18,2), TVACA NUMERIC(18,2), HT NUMERIC(18,2), TVA NUMERIC(18,2),
         SERVICE_GESTION VARCHAR(64))
AS
BEGIN
    FOR SELECT ID_CLIENT, DENOMINATION, ADRESSE, R_C, DATE_RC, I_F, NIS, AI, AV, TVAAV, CA, TVACA, HT, TVA,
               SERVICE_GESTION FROM ETAT_104_LIGNES(:D1, :D2, 1, NULL)
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :R_C, :DATE_RC, :I_F, :NIS, :AI, :AV, :TVAAV, :CA,
               :TVACA, :HT, :TVA, :SERVICE_GESTION
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE ETAT_104_PART (D1 DATE, D2 DATE)
RETURNS (ID_CLIENT INTEGER, DENOMINATION VARCHAR(128), ADRESSE VARCHAR(128), R_C VARCHAR(25),
         DATE_RC DATE, I_F VARCHAR(20), NIS VARCHAR(20), AI VARCHAR(20), AV NUMERIC(18,2),
         TVAAV NUMERIC(18,2), CA NUMERIC(18,2), TVACA NUMERIC(18,2), HT NUMERIC(18,2), TVA NUMERIC(18,2),
         SERVICE_GESTION VARCHAR(64))
AS
BEGIN
    FOR SELECT ID_CLIENT, DENOMINATION, ADRESSE, R_C, DATE_RC, I_F, NIS, AI, AV, TVAAV, CA, TVACA, HT, TVA,
               SERVICE_GESTION FROM ETAT_104_LIGNES(:D1, :D2, 2, NULL)
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :R_C, :DATE_RC, :I_F, :NIS, :AI, :AV, :TVAAV, :CA,
               :TVACA, :HT, :TVA, :SERVICE_GESTION
    DO SUSPEND;
END^

CREATE OR ALTER PROCEDURE ETAT_104_MAGASIN (D1 DATE, D2 DATE, ID_MAGAZIN INTEGER)
RETURNS (ID_CLIENT INTEGER, DENOMINATION VARCHAR(128), ADRESSE VARCHAR(128), R_C VARCHAR(25),
         DATE_RC DATE, I_F VARCHAR(20), NIS VARCHAR(20), AI VARCHAR(20), AV NUMERIC(18,2),
         TVAAV NUMERIC(18,2), CA NUMERIC(18,2), TVACA NUMERIC(18,2), HT NUMERIC(18,2), TVA NUMERIC(18,2),
         SERVICE_GESTION VARCHAR(64))
AS
BEGIN
    FOR SELECT ID_CLIENT, DENOMINATION, ADRESSE, R_C, DATE_RC, I_F, NIS, AI, AV, TVAAV, CA, TVACA, HT, TVA,
               SERVICE_GESTION FROM ETAT_104_LIGNES(:D1, :D2, 3, :ID_MAGAZIN)
          INTO :ID_CLIENT, :DENOMINATION, :ADRESSE, :R_C, :DATE_RC, :I_F, :NIS, :AI, :AV, :TVAAV, :CA,
               :TVACA, :HT, :TVA, :SERVICE_GESTION
    DO SUSPEND;
END^

SET TERM ; ^
