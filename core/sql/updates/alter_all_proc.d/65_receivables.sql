-- Receivables, payables and the treasury accounts' balances and statements.
--
-- The receivables, the payables and the combined list are SOLDES_TIERS in their own columns: each side
-- of a party from its own opening balance and its own movements (MOUVEMENTS_TIERS), so that a row's
-- balance is the party's SOLDE_CLIENT or SOLDE_FOURN at the period's last day.

-- One row per customer: the opening balance at D1 (its opening balance as a customer and everything
-- dated before D1), the net sales and the settlements (customer payments and commercial credit notes)
-- from D1 to D2, the closing balance, and the number of its invoices and delivery notes dated in the
-- period. The customers listed are those with an opening balance as a customer, a sale adding to the
-- receivables or a customer settlement, whatever its date; a party that is both is listed on its
-- customer side whichever side it was entered as.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_CREANCES (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_TIER INTEGER,
    CODE_TIERS VARCHAR(12),
    DENOMINATION VARCHAR(128),
    SOLDE_INI NUMERIC(18,2),
    CREANCE NUMERIC(18,2),
    REGLEMENT NUMERIC(18,2),
    ECART NUMERIC(18,2),
    ROTATION INTEGER)
AS
BEGIN
    FOR SELECT S.ID_TIER, C.CODE, C.DENOMINATION, S.SOLDE_INI, S.DOCUMENTS - S.AVOIRS, S.REGLEMENTS, S.SOLDE,
               S.ROTATION
          FROM SOLDES_TIERS(:D1, :D2) S
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = S.ID_TIER
         WHERE S.SENS = 1 AND S.ID_TIER > 0
          INTO :ID_TIER, :CODE_TIERS, :DENOMINATION, :SOLDE_INI, :CREANCE, :REGLEMENT, :ECART, :ROTATION
    DO
        SUSPEND;
END^
SET TERM ; ^

-- One row per supplier: the opening balance at D1, the net purchases (local purchases by their net to
-- pay, import files by their value in dinars, the invoices attached to import files, less purchase
-- credit notes) and the settlements (supplier payments and commercial credit notes) from D1 to D2, the
-- closing balance and the number of local purchases of the period. Entry documents count with
-- AJOUTER_DETTES = 1, by their invoice date.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_DETTES_LOCALES (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_TIER INTEGER,
    CODE_TIERS VARCHAR(12),
    DENOMINATION VARCHAR(128),
    SOLDE_INI NUMERIC(18,2),
    ACHATS NUMERIC(18,2),
    REGLEMENT NUMERIC(18,2),
    ECART NUMERIC(18,2),
    ROTATION INTEGER)
AS
BEGIN
    FOR SELECT S.ID_TIER, C.CODE, C.DENOMINATION, S.SOLDE_INI, S.DOCUMENTS - S.AVOIRS, S.REGLEMENTS, S.SOLDE,
               S.ROTATION
          FROM SOLDES_TIERS(:D1, :D2) S
          LEFT JOIN CLIENTS C ON C.ID_CLIENT = S.ID_TIER
         WHERE S.SENS = 0 AND S.ID_TIER > 0
          INTO :ID_TIER, :CODE_TIERS, :DENOMINATION, :SOLDE_INI, :ACHATS, :REGLEMENT, :ECART, :ROTATION
    DO
        SUSPEND;
END^
SET TERM ; ^

-- One row per third party that is both customer and supplier (MIXTE = 1): its customer side as in
-- ETAT_CREANCES, its supplier side as in ETAT_DETTES_LOCALES, and the customer side's balance less the
-- supplier side's (positive: the party owes the company on balance). A side without an opening balance
-- or a movement is all zeros.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_DETTE_CREANCES (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_TIER INTEGER,
    DENOMINATION VARCHAR(128),
    SOLDE_INI_FOURN NUMERIC(18,2),
    ACHATS NUMERIC(18,2),
    REGLEMENT_FOURN NUMERIC(18,2),
    ECART_FOURN NUMERIC(18,2),
    SOLDE_INI_CLIENT NUMERIC(18,2),
    CREANCE NUMERIC(18,2),
    REGLEMENT_CLIENT NUMERIC(18,2),
    ECART_CLIENT NUMERIC(18,2),
    ECART NUMERIC(18,2))
AS
BEGIN
    -- The parties' rows and the balances are summed in one pass: a selectable procedure joined to the
    -- right of a table would run once per party.
    FOR SELECT M.ID, K.DENOMINATION, SUM(M.INI_F), SUM(M.ACH), SUM(M.RG_F), SUM(M.ECART_F), SUM(M.INI_C),
               SUM(M.VT), SUM(M.RG_C), SUM(M.ECART_C)
          FROM (SELECT S.ID_TIER AS ID,
                       IIF(S.SENS = 0, S.SOLDE_INI, 0) AS INI_F, IIF(S.SENS = 0, S.DOCUMENTS - S.AVOIRS, 0) AS ACH,
                       IIF(S.SENS = 0, S.REGLEMENTS, 0) AS RG_F, IIF(S.SENS = 0, S.SOLDE, 0) AS ECART_F,
                       IIF(S.SENS = 1, S.SOLDE_INI, 0) AS INI_C, IIF(S.SENS = 1, S.DOCUMENTS - S.AVOIRS, 0) AS VT,
                       IIF(S.SENS = 1, S.REGLEMENTS, 0) AS RG_C, IIF(S.SENS = 1, S.SOLDE, 0) AS ECART_C
                  FROM SOLDES_TIERS(:D1, :D2) S
                UNION ALL
                SELECT P.ID_CLIENT, 0, 0, 0, 0, 0, 0, 0, 0 FROM CLIENTS P WHERE P.MIXTE = 1) M
          JOIN CLIENTS K ON K.ID_CLIENT = M.ID
         WHERE K.MIXTE = 1 AND K.ID_CLIENT > 0
         GROUP BY M.ID, K.DENOMINATION
          INTO :ID_TIER, :DENOMINATION, :SOLDE_INI_FOURN, :ACHATS, :REGLEMENT_FOURN, :ECART_FOURN,
               :SOLDE_INI_CLIENT, :CREANCE, :REGLEMENT_CLIENT, :ECART_CLIENT
    DO
    BEGIN
        ECART = ECART_CLIENT - ECART_FOURN;
        SUSPEND;
    END
END^
SET TERM ; ^

-- What each source adds up to on one treasury account: every row whatever its date and its state (the
-- balance, ETAT_TRESORERIE, leaves the cancelled ones out). NULL when there is nothing.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_SOLDE_INI_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SOLDE_INI FROM COMPTES_TRESORIE WHERE ID_CPTE = :ID INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- Customer payments (kind 1) into the account; commercial credit notes move no money.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_REGLT_RECETTE_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM REGL_TIERS WHERE ID_CPTE = :ID AND TYPE_REGT = 1 INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- Supplier payments (kind 0) out of the account.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_REGLT_REPENSE_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM REGL_TIERS WHERE ID_CPTE = :ID AND TYPE_REGT = 0 INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- Transfers into the account: it is the transfer's debit account.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_VIR_FOND_RECETTE_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM VIR_FONDS WHERE ID_COMPTE_DEBIT = :ID INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- Transfers out of the account: it is the transfer's credit account.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TOTAL_VIR_FOND_DEPENSE_CPTE (
    ID INTEGER)
RETURNS (
    MONTANT NUMERIC(18,2))
AS
BEGIN
    SELECT SUM(MONTANT) FROM VIR_FONDS WHERE ID_COMPTE_CREDIT = :ID INTO :MONTANT;
    SUSPEND;
END^
SET TERM ; ^

-- One row per treasury account: its opening balance, what came in (receipts, customer payments,
-- transfers into it), what went out (expenses, supplier payments, transfers out of it) and its balance,
-- over every date. A row in state "Annulé" moved no money and is left out, as the account's statement
-- leaves it out (MOUVEMENT_ANNULE), so that the statement of the whole year ends on this balance. The
-- amounts that are 0 are NULL (an empty cell).
SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_TRESORERIE
RETURNS (
    ID_CPTE INTEGER,
    CPTE VARCHAR(64),
    SOLDE_INI NUMERIC(18,2),
    RECETTE NUMERIC(18,2),
    DEPENSE NUMERIC(18,6),
    SOLDE NUMERIC(18,2))
AS
DECLARE VARIABLE A NUMERIC(18,2);
DECLARE VARIABLE B NUMERIC(18,2);
DECLARE VARIABLE C NUMERIC(18,2);
BEGIN
    FOR SELECT ID_CPTE, NOM_CPTE FROM COMPTES_TRESORIE ORDER BY ID_CPTE INTO :ID_CPTE, :CPTE
    DO
    BEGIN
        SELECT COALESCE(MONTANT, 0) FROM TOTAL_SOLDE_INI_CPTE(:ID_CPTE) INTO :SOLDE_INI;
        SELECT COALESCE(SUM(X.MONTANT), 0) FROM RECETTES X
         WHERE X.ID_CPTE = :ID_CPTE AND NOT MOUVEMENT_ANNULE(X.ETAT) INTO :A;
        SELECT COALESCE(SUM(R.MONTANT), 0) FROM REGL_TIERS R
         WHERE R.ID_CPTE = :ID_CPTE AND R.TYPE_REGT = 1 AND NOT MOUVEMENT_ANNULE(R.ETAT) INTO :B;
        -- Fund transfers have no state.
        SELECT COALESCE(MONTANT, 0) FROM TOTAL_VIR_FOND_RECETTE_CPTE(:ID_CPTE) INTO :C;
        RECETTE = A + B + C;
        SELECT COALESCE(SUM(X.MONTANT), 0) FROM DEPENSES X
         WHERE X.ID_CPTE = :ID_CPTE AND NOT MOUVEMENT_ANNULE(X.ETAT) INTO :A;
        SELECT COALESCE(SUM(R.MONTANT), 0) FROM REGL_TIERS R
         WHERE R.ID_CPTE = :ID_CPTE AND R.TYPE_REGT = 0 AND NOT MOUVEMENT_ANNULE(R.ETAT) INTO :B;
        SELECT COALESCE(MONTANT, 0) FROM TOTAL_VIR_FOND_DEPENSE_CPTE(:ID_CPTE) INTO :C;
        DEPENSE = A + B + C;
        SOLDE = SOLDE_INI + RECETTE - DEPENSE;
        RECETTE = NULLIF(RECETTE, 0);
        DEPENSE = NULLIF(DEPENSE, 0);
        SOLDE = NULLIF(SOLDE, 0);
        SUSPEND;
    END
END^
SET TERM ; ^

-- The statement of a treasury account from D1 to D2: with OUVERTURE = 1, first the totals of what was
-- before D1 (dated the eve of D1, a line only for a group that has rows), then every movement of the
-- period, money in before money out on a day, with the running balance. Rows in state "Annulé" are left
-- out (MOUVEMENT_ANNULE; the transfers have no state). The labels name the third party when
-- DETAILLE = 1 (the statement without opening lines). Amounts that are 0 are NULL.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_COMPTE_LIGNES (
    ID INTEGER,
    D1 DATE,
    D2 DATE,
    OUVERTURE SMALLINT,
    DETAILLE SMALLINT)
RETURNS (
    ID_CPTE INTEGER,
    DATE_OP DATE,
    LIB VARCHAR(128),
    CHEQUE VARCHAR(20),
    FAM_REC_DEP VARCHAR(64),
    RECETTE NUMERIC(18,2),
    DEPENSE NUMERIC(18,6),
    SOLDE NUMERIC(18,2),
    OP SMALLINT,
    ETAT VARCHAR(16))
AS
DECLARE VARIABLE VEILLE DATE;
DECLARE VARIABLE BALANCE NUMERIC(18,2);
DECLARE VARIABLE GRP SMALLINT;
DECLARE VARIABLE ID_LIGNE INTEGER;
BEGIN
    VEILLE = D1 - 1;
    BALANCE = 0;
    ID_CPTE = ID;
    FOR SELECT DATE_OP, OP, GRP, ID_LIGNE, LIB, CHEQUE, FAM, RECETTE, DEPENSE, ETAT FROM (
            SELECT :VEILLE AS DATE_OP, 1 AS OP, 1 AS GRP, 0 AS ID_LIGNE,
                   CAST('TOTAL RETRAIT ANT.' AS VARCHAR(128)) AS LIB, CAST(NULL AS VARCHAR(20)) AS CHEQUE,
                   CAST(NULL AS VARCHAR(64)) AS FAM, SUM(V.MONTANT) AS RECETTE,
                   CAST(NULL AS NUMERIC(18,2)) AS DEPENSE, CAST(NULL AS VARCHAR(16)) AS ETAT
              FROM VIR_FONDS V
             WHERE :OUVERTURE = 1 AND V.ID_COMPTE_DEBIT = :ID AND V.DATE_OPER < :D1
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT :VEILLE, 2, 2, 0, 'TOTAL VERSEMENT ANT.', NULL, NULL, NULL, SUM(V.MONTANT), NULL
              FROM VIR_FONDS V
             WHERE :OUVERTURE = 1 AND V.ID_COMPTE_CREDIT = :ID AND V.DATE_OPER < :D1
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT :VEILLE, 1, 3, 0, 'Solde début d''exercice', NULL, NULL, T.SOLDE_INI, NULL, NULL
              FROM COMPTES_TRESORIE T
             WHERE :OUVERTURE = 1 AND T.ID_CPTE = :ID AND T.SOLDE_INI IS NOT NULL
            UNION ALL
            SELECT :VEILLE, 1, 4, 0, 'TOTAL REGLEMENTS CLIENTS ANT.', NULL, NULL, SUM(R.MONTANT), NULL, NULL
              FROM REGL_TIERS R
             WHERE :OUVERTURE = 1 AND R.ID_CPTE = :ID AND R.TYPE_REGT = 1 AND R.DATE_REGT < :D1
               AND NOT MOUVEMENT_ANNULE(R.ETAT)
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT :VEILLE, 1, 5, 0, 'TOTAL RECETTES ANT.', NULL, NULL, SUM(X.MONTANT), NULL, NULL
              FROM RECETTES X
             WHERE :OUVERTURE = 1 AND X.ID_CPTE = :ID AND X.DATE_REC < :D1 AND NOT MOUVEMENT_ANNULE(X.ETAT)
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT :VEILLE, 2, 6, 0, 'TOTAL REGLEMENTS FOURN. ANT.', NULL, NULL, NULL, SUM(R.MONTANT), NULL
              FROM REGL_TIERS R
             WHERE :OUVERTURE = 1 AND R.ID_CPTE = :ID AND R.TYPE_REGT = 0 AND R.DATE_REGT < :D1
               AND NOT MOUVEMENT_ANNULE(R.ETAT)
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT :VEILLE, 2, 7, 0, 'TOTAL DEPENSES ANT.', NULL, NULL, NULL, SUM(X.MONTANT), NULL
              FROM DEPENSES X
             WHERE :OUVERTURE = 1 AND X.ID_CPTE = :ID AND X.DATE_DEP < :D1 AND NOT MOUVEMENT_ANNULE(X.ETAT)
            HAVING COUNT(*) > 0
            UNION ALL
            SELECT R.DATE_REGT, 1, 10, R.ID_REGL,
                   IIF(:DETAILLE = 1, 'REGL. CL. : ' || COALESCE(C.DENOMINATION, ''), R.LIBELLE),
                   R.NUM_CHEQUE, NULL, R.MONTANT, NULL, R.ETAT
              FROM REGL_TIERS R
              JOIN CLIENTS C ON C.ID_CLIENT = R.ID_TIER
             WHERE R.ID_CPTE = :ID AND R.TYPE_REGT = 1 AND R.DATE_REGT BETWEEN :D1 AND :D2
               AND NOT MOUVEMENT_ANNULE(R.ETAT)
            UNION ALL
            SELECT X.DATE_REC, 1, 11, X.ID_REC, X.LIB_REC, X.NUM_CHEQUE, F.FAMILLE, X.MONTANT, NULL, X.ETAT
              FROM RECETTES X
              LEFT JOIN FAMILLES_RECETTES F ON F.ID_FAM_REC = X.ID_TYPE_REC
             WHERE X.ID_CPTE = :ID AND X.DATE_REC BETWEEN :D1 AND :D2 AND NOT MOUVEMENT_ANNULE(X.ETAT)
            UNION ALL
            SELECT V.DATE_OPER, 1, 12, V.ID_VIR, V.LIBELLE, NULL, NULL, V.MONTANT, NULL, NULL
              FROM VIR_FONDS V
             WHERE V.ID_COMPTE_DEBIT = :ID AND V.DATE_OPER BETWEEN :D1 AND :D2
            UNION ALL
            SELECT R.DATE_REGT, 2, 13, R.ID_REGL,
                   IIF(:DETAILLE = 1, 'REGL. FOUR. : ' || COALESCE(C.DENOMINATION, ''), R.LIBELLE),
                   R.NUM_CHEQUE, NULL, NULL, R.MONTANT, R.ETAT
              FROM REGL_TIERS R
              JOIN CLIENTS C ON C.ID_CLIENT = R.ID_TIER
             WHERE R.ID_CPTE = :ID AND R.TYPE_REGT = 0 AND R.DATE_REGT BETWEEN :D1 AND :D2
               AND NOT MOUVEMENT_ANNULE(R.ETAT)
            UNION ALL
            SELECT X.DATE_DEP, 2, 14, X.ID_DEP, X.LIB_DEP, X.NUM_CHEQUE, F.FAMILLE, NULL, X.MONTANT, X.ETAT
              FROM DEPENSES X
              LEFT JOIN FAMILLES_CHARGES F ON F.ID_FAM = X.ID_CHARGE
             WHERE X.ID_CPTE = :ID AND X.DATE_DEP BETWEEN :D1 AND :D2 AND NOT MOUVEMENT_ANNULE(X.ETAT)
            UNION ALL
            SELECT V.DATE_OPER, 2, 15, V.ID_VIR, V.LIBELLE, NULL, NULL, NULL, V.MONTANT, NULL
              FROM VIR_FONDS V
             WHERE V.ID_COMPTE_CREDIT = :ID AND V.DATE_OPER BETWEEN :D1 AND :D2) L
         ORDER BY DATE_OP, OP, GRP, ID_LIGNE
          INTO :DATE_OP, :OP, :GRP, :ID_LIGNE, :LIB, :CHEQUE, :FAM_REC_DEP, :RECETTE, :DEPENSE, :ETAT
    DO
    BEGIN
        BALANCE = BALANCE + COALESCE(RECETTE, 0) - COALESCE(DEPENSE, 0);
        SOLDE = NULLIF(BALANCE, 0);
        RECETTE = NULLIF(RECETTE, 0);
        DEPENSE = NULLIF(DEPENSE, 0);
        SUSPEND;
    END
END^
SET TERM ; ^

-- The account's statement with its opening lines: its first balance after them is the account's
-- balance on the eve of D1, less what the rows in state "Annulé" moved.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_COMPTE (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CPTE INTEGER,
    DATE_OP DATE,
    LIB VARCHAR(128),
    CHEQUE VARCHAR(20),
    FAM_REC_DEP VARCHAR(64),
    RECETTE NUMERIC(18,2),
    DEPENSE NUMERIC(18,6),
    SOLDE NUMERIC(18,2),
    OP SMALLINT,
    ETAT VARCHAR(16))
AS
BEGIN
    FOR SELECT ID_CPTE, DATE_OP, LIB, CHEQUE, FAM_REC_DEP, RECETTE, DEPENSE, SOLDE, OP, ETAT
          FROM RELEVE_COMPTE_LIGNES(:ID, :D1, :D2, 1, 0)
          INTO :ID_CPTE, :DATE_OP, :LIB, :CHEQUE, :FAM_REC_DEP, :RECETTE, :DEPENSE, :SOLDE, :OP, :ETAT
    DO
        SUSPEND;
END^
SET TERM ; ^

-- The period's movements alone, their balance starting at 0 on D1, each settlement labelled with its
-- third party.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_COMPTE_SANS (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CPTE INTEGER,
    DATE_OP DATE,
    LIB VARCHAR(128),
    CHEQUE VARCHAR(20),
    FAM_REC_DEP VARCHAR(64),
    RECETTE NUMERIC(18,2),
    DEPENSE NUMERIC(18,6),
    SOLDE NUMERIC(18,2),
    OP SMALLINT,
    ETAT VARCHAR(16))
AS
BEGIN
    FOR SELECT ID_CPTE, DATE_OP, LIB, CHEQUE, FAM_REC_DEP, RECETTE, DEPENSE, SOLDE, OP, ETAT
          FROM RELEVE_COMPTE_LIGNES(:ID, :D1, :D2, 0, 1)
          INTO :ID_CPTE, :DATE_OP, :LIB, :CHEQUE, :FAM_REC_DEP, :RECETTE, :DEPENSE, :SOLDE, :OP, :ETAT
    DO
        SUSPEND;
END^
SET TERM ; ^
