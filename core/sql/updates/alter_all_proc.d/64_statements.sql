-- ---------------------------------------------------------------------------------------------------
-- Statements of one third party over a period (D1 .. D2, inclusive): one line per document or
-- settlement with the running balance, and the detailed forms with one line per document line.
-- A third party's rows are read through its own index; the dates and kinds are written "+ 0" so that
-- the optimizer does not add the date or kind index, which over a fiscal year selects nearly every
-- row. Every group of lines carries its place in the union (SEQ), so that lines equal in the order's
-- own columns keep the union's order. The labels of a CASE are cast to VARCHAR one by one: a CASE of
-- plain literals is a CHAR as long as its longest one, which pads the shorter labels with blanks.
-- ---------------------------------------------------------------------------------------------------

-- The document number as an integer, for the order of the customer statement: the number itself when
-- it is plain digits, else the digits it holds (their last nine), 0 when it has none.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_NUMERO (
    NUM_PIECE VARCHAR(16))
RETURNS (
    NUM INTEGER)
AS
DECLARE VARIABLE DIGITS VARCHAR(128);
BEGIN
    NUM = 0;
    IF (NUM_PIECE IS NOT NULL) THEN
    BEGIN
        IF (TRIM(NUM_PIECE) SIMILAR TO '[0-9]+' AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(NUM_PIECE))) <= 9) THEN
            NUM = CAST(TRIM(NUM_PIECE) AS INTEGER);
        ELSE
        BEGIN
            SELECT OPARAM FROM GET_DIGIT_ONLY(:NUM_PIECE) INTO :DIGITS;
            DIGITS = TRIM(LEADING '0' FROM COALESCE(DIGITS, ''));
            IF (CHAR_LENGTH(DIGITS) > 9) THEN
                DIGITS = RIGHT(DIGITS, 9);
            IF (DIGITS <> '') THEN
                NUM = CAST(DIGITS AS INTEGER);
        END
    END
    SUSPEND;
END^
SET TERM ; ^

-- Customer statement. Opening lines dated the day before D1: the opening balance as a customer and
-- one total per kind of what is dated before D1; then every document and settlement of the period.
-- The lines are the customer side of MOUVEMENTS_TIERS, what the customer's balance SOLDE_CLIENT counts
-- (sales carrying the receivable in every kind, cession invoices and the other exits, "AUTRES
-- SORTIES", included; settlements whatever their state), so that the statement's balance at any date
-- is that balance. On one day the debit lines come before the credit lines, each kind by its number.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_CLIENT (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CLIENT INTEGER,
    NUM INTEGER,
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    VENTE NUMERIC(18,2),
    REGLT NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    TP_OP SMALLINT)
AS
DECLARE VARIABLE VEILLE DATE;
BEGIN
    SOLDE = 0;
    ID_CLIENT = ID;
    VEILLE = DATEADD(-1 DAY TO D1);
    FOR SELECT L.NUM, L.DATE_OPER, L.LIBELLE, L.VENTE, L.REGLT, L.TP_OP
          FROM (SELECT CAST(0 AS SMALLINT) AS SEQ, 0 AS NUM, :VEILLE AS DATE_OPER,
                       CAST('SOLDE DEBUT DE L''EXERCICE' AS VARCHAR(64)) AS LIBELLE,
                       O.INI_CLIENT AS VENTE, CAST(0 AS NUMERIC(18,2)) AS REGLT,
                       CAST(1 AS SMALLINT) AS TP_OP, 0 AS ID_ROW
                  FROM SOLDES_OUVERTURE O
                 WHERE O.ID_TIER = :ID AND O.INI_CLIENT <> 0
                UNION ALL
                SELECT CAST(CASE WHEN A.ORIGINE = 2 THEN IIF(A.NATURE = 1, 31, 32)
                                 ELSE CASE A.NATURE WHEN 3 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 6 THEN 4
                                                    WHEN 5 THEN 5 WHEN 7 THEN 6 ELSE 7 END END AS SMALLINT),
                       0, :VEILLE,
                       CAST(CASE WHEN A.ORIGINE = 2 THEN IIF(A.NATURE = 1, CAST('TOTAL BON REGL CLIENT ANT.' AS VARCHAR(40)),
                                                             CAST('TOTAL AVOIR COM CLIENT ANT.' AS VARCHAR(40)))
                                 ELSE CASE A.NATURE WHEN 3 THEN CAST('TOTAL TICKETS ANT.' AS VARCHAR(40))
                                                    WHEN 1 THEN CAST('TOTAL FACTURE DE VENTE ANT.' AS VARCHAR(40))
                                                    WHEN 2 THEN CAST('TOTAL B.L. ANT.' AS VARCHAR(40))
                                                    WHEN 6 THEN CAST('TOTAL FACTURE DE CESSION ANT.' AS VARCHAR(40))
                                                    WHEN 5 THEN CAST('TOTAL FACTURE D''AVOIR ANT.' AS VARCHAR(40))
                                                    WHEN 7 THEN CAST('TOTAL BONS RETOUR ANT.' AS VARCHAR(40))
                                                    ELSE CAST('TOTAL AUTRES SORTIES ANT.' AS VARCHAR(40)) END END
                            AS VARCHAR(64)),
                       CAST(IIF(A.GENRE = 1, A.MONTANT, 0) AS NUMERIC(18,2)),
                       CAST(IIF(A.GENRE = 1, 0, -A.MONTANT) AS NUMERIC(18,2)),
                       CAST(IIF(A.GENRE = 1, 1, 2) AS SMALLINT), 0
                  FROM (SELECT V.ORIGINE, V.NATURE, V.GENRE, SUM(V.MONTANT) AS MONTANT
                          FROM MOUVEMENTS_TIERS V
                         WHERE V.ID_TIER = :ID AND V.SENS = 1 AND V.DATE_OPER < :D1
                         GROUP BY V.ORIGINE, V.NATURE, V.GENRE) A
                UNION ALL
                SELECT CAST(CASE WHEN V.ORIGINE = 2 THEN IIF(V.NATURE = 1, 21, 22)
                                 ELSE CASE V.NATURE WHEN 1 THEN 11 WHEN 2 THEN 12 WHEN 3 THEN 13 WHEN 6 THEN 14
                                                    WHEN 5 THEN 15 WHEN 7 THEN 16 ELSE 17 END END AS SMALLINT),
                       CASE WHEN V.ORIGINE = 2 THEN COALESCE(R.NUM_PIECE, 0)
                            WHEN TRIM(H.NUM_PIECE) SIMILAR TO '[0-9]+'
                                  AND CHAR_LENGTH(TRIM(LEADING '0' FROM TRIM(H.NUM_PIECE))) <= 9
                            THEN CAST(TRIM(H.NUM_PIECE) AS INTEGER)
                            ELSE (SELECT N.NUM FROM RELEVE_NUMERO(H.NUM_PIECE) N) END,
                       V.DATE_OPER,
                       CAST(CASE WHEN V.ORIGINE = 2
                                 THEN IIF(V.NATURE = 1, CAST('BON REGL CLIENT N° :' AS VARCHAR(40)),
                                          CAST('AVOIR COM. CLIENT N° :' AS VARCHAR(40)))
                                      || COALESCE(CAST(R.NUM_PIECE AS VARCHAR(16)), '')
                                 ELSE CASE V.NATURE WHEN 1 THEN CAST('FACTURE DE VENTE N° :' AS VARCHAR(40))
                                                    WHEN 2 THEN CAST('BON DE LIVRAISON N° :' AS VARCHAR(40))
                                                    WHEN 3 THEN CAST('TICKET DE CAISSE N° :' AS VARCHAR(40))
                                                    WHEN 6 THEN CAST('FACTURE DE CESSION N° :' AS VARCHAR(40))
                                                    WHEN 5 THEN CAST('FACTURE D''AVOIR N° :' AS VARCHAR(40))
                                                    WHEN 7 THEN CAST('BON DE RETOUR N° :' AS VARCHAR(40))
                                                    ELSE CAST('BON DE SORTIE N° :' AS VARCHAR(40)) END
                                      || COALESCE(H.NUM_PIECE, '') END AS VARCHAR(64)),
                       CAST(IIF(V.GENRE = 1, V.MONTANT, 0) AS NUMERIC(18,2)),
                       CAST(IIF(V.GENRE = 1, 0, -V.MONTANT) AS NUMERIC(18,2)),
                       CAST(IIF(V.GENRE = 1, 1, 2) AS SMALLINT), V.ID_PIECE
                  FROM MOUVEMENTS_TIERS V
                  LEFT JOIN ENTETE_SORTIES H ON V.ORIGINE = 1 AND H.ID_ENT_SORT = V.ID_PIECE
                  LEFT JOIN REGL_TIERS R ON V.ORIGINE = 2 AND R.ID_REGL = V.ID_PIECE
                 WHERE V.ID_TIER = :ID AND V.SENS = 1 AND V.DATE_OPER BETWEEN :D1 AND :D2) L
         ORDER BY L.DATE_OPER, L.TP_OP, L.NUM, L.SEQ, L.ID_ROW
          INTO :NUM, :DATE_OPER, :LIBELLE, :VENTE, :REGLT, :TP_OP
    DO
    BEGIN
        VENTE = COALESCE(VENTE, 0);
        REGLT = COALESCE(REGLT, 0);
        SOLDE = SOLDE + VENTE - REGLT;
        SUSPEND;
    END
END^
SET TERM ; ^

-- Supplier statement. Opening lines dated the day before D1: the opening balance as a supplier and
-- one total per kind of what is dated before D1; then the purchases, the import files (by their value
-- in dinars), the invoices attached to import files, the purchase credit notes and the settlements of
-- the period. The lines are the supplier side of MOUVEMENTS_TIERS, what the supplier's balance
-- SOLDE_FOURN counts, so that the statement's balance at any date is that balance. On one day the
-- lines without a payment come first, then the payments and credit notes from the smallest amount up.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_FOURNISSEUR (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_FOUR INTEGER,
    NUM VARCHAR(12),
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    ACHAT NUMERIC(18,2),
    REGLT NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    TP_OP SMALLINT)
AS
DECLARE VARIABLE VEILLE DATE;
BEGIN
    SOLDE = 0;
    ID_FOUR = ID;
    VEILLE = DATEADD(-1 DAY TO D1);
    FOR SELECT L.NUM, L.DATE_OPER, L.LIBELLE, L.ACHAT, L.REGLT, L.TP_OP
          FROM (SELECT CAST(0 AS SMALLINT) AS SEQ, CAST('0' AS VARCHAR(12)) AS NUM, :VEILLE AS DATE_OPER,
                       CAST('SOLDE INITIAL' AS VARCHAR(64)) AS LIBELLE, O.INI_FOURN AS ACHAT,
                       CAST(0 AS NUMERIC(18,2)) AS REGLT, CAST(1 AS SMALLINT) AS TP_OP, 0 AS ID_ROW
                  FROM SOLDES_OUVERTURE O
                 WHERE O.ID_TIER = :ID AND O.INI_FOURN <> 0
                UNION ALL
                SELECT CAST(CASE A.ORIGINE WHEN 2 THEN IIF(A.NATURE = 0, 3, 4) WHEN 4 THEN 6
                                           ELSE CASE A.NATURE WHEN 2 THEN 1 WHEN 1 THEN 5 ELSE 2 END END AS SMALLINT),
                       CAST('0' AS VARCHAR(12)), :VEILLE,
                       CAST(CASE A.ORIGINE
                                 WHEN 2 THEN IIF(A.NATURE = 0, CAST('TOTAL BON REGL FOURN ANT' AS VARCHAR(40)),
                                                 CAST('TOTAL AVOIRS COM FOURN ANT' AS VARCHAR(40)))
                                 WHEN 4 THEN CAST('TOTAL FACTURES JOINTES ANT.' AS VARCHAR(40))
                                 ELSE CASE A.NATURE WHEN 2 THEN CAST('TOTAL FACTURE D''ACHAT ANT.' AS VARCHAR(40))
                                                    WHEN 1 THEN CAST('TOTAL DOSSIERS IMPORTATION ANT.' AS VARCHAR(40))
                                                    ELSE CAST('TOTAL FACTURE D''AVOIR ANR' AS VARCHAR(40)) END END
                            AS VARCHAR(64)),
                       CAST(IIF(A.GENRE = 1, A.MONTANT, 0) AS NUMERIC(18,2)),
                       CAST(IIF(A.GENRE = 1, 0, -A.MONTANT) AS NUMERIC(18,2)),
                       CAST(IIF(A.GENRE = 1, 1, 2) AS SMALLINT), 0
                  FROM (SELECT V.ORIGINE, V.NATURE, V.GENRE, SUM(V.MONTANT) AS MONTANT
                          FROM MOUVEMENTS_TIERS V
                         WHERE V.ID_TIER = :ID AND V.SENS = 0 AND V.DATE_OPER < :D1
                         GROUP BY V.ORIGINE, V.NATURE, V.GENRE) A
                UNION ALL
                SELECT CAST(CASE V.ORIGINE WHEN 2 THEN IIF(V.NATURE = 0, 21, 22) WHEN 4 THEN 12
                                           ELSE CASE V.NATURE WHEN 2 THEN 11 WHEN 1 THEN 10 ELSE 13 END END AS SMALLINT),
                       CAST(CASE V.ORIGINE WHEN 2 THEN CAST(COALESCE(R.NUM_PIECE, 0) AS VARCHAR(12))
                                           WHEN 4 THEN SUBSTRING(COALESCE(J.NUM_FACT, '') FROM 1 FOR 12)
                                           ELSE IIF(V.NATURE = 1, COALESCE(H.NUM_DOS, H.NUM_FACT, ''),
                                                    COALESCE(H.NUM_FACT, '')) END AS VARCHAR(12)),
                       V.DATE_OPER,
                       CAST(CASE V.ORIGINE
                                 WHEN 2 THEN IIF(V.NATURE = 0, CAST('BON REGL FOURN N° :' AS VARCHAR(40)),
                                                 CAST('AVOIR COM FOURN N° :' AS VARCHAR(40)))
                                             || COALESCE(CAST(R.NUM_PIECE AS VARCHAR(12)), '')
                                 WHEN 4 THEN CAST('FACTURE JOINTE DOS IMPORT. N° :' AS VARCHAR(40))
                                             || COALESCE(D.NUM_D10, '')
                                 ELSE CASE V.NATURE WHEN 2 THEN CAST('FACTURE D''ACHAT N° :' AS VARCHAR(40))
                                                                || COALESCE(H.NUM_FACT, '')
                                                    WHEN 1 THEN CAST('DOSSIER IMPORTATION N° :' AS VARCHAR(40))
                                                                || COALESCE(H.NUM_DOS, H.NUM_FACT, '')
                                                    ELSE CAST('FACTURE D''AVOIR N° :' AS VARCHAR(40))
                                                         || COALESCE(H.NUM_FACT, '') END END AS VARCHAR(64)),
                       CAST(IIF(V.GENRE = 1, V.MONTANT, 0) AS NUMERIC(18,2)),
                       CAST(IIF(V.GENRE = 1, 0, -V.MONTANT) AS NUMERIC(18,2)),
                       CAST(IIF(V.GENRE = 1, 1, 2) AS SMALLINT), V.ID_PIECE
                  FROM MOUVEMENTS_TIERS V
                  LEFT JOIN ENTETE_ENTREES H ON V.ORIGINE = 3 AND H.ID_ENT_ENT = V.ID_PIECE
                  LEFT JOIN FACT_DD_JOINTE J ON V.ORIGINE = 4 AND J.ID_FACT = V.ID_PIECE
                  LEFT JOIN ENTETE_ENTREES D ON D.ID_ENT_ENT = J.ID_DD
                  LEFT JOIN REGL_TIERS R ON V.ORIGINE = 2 AND R.ID_REGL = V.ID_PIECE
                 WHERE V.ID_TIER = :ID AND V.SENS = 0 AND V.DATE_OPER BETWEEN :D1 AND :D2) L
         ORDER BY L.DATE_OPER, L.REGLT, L.NUM, L.SEQ, L.ID_ROW
          INTO :NUM, :DATE_OPER, :LIBELLE, :ACHAT, :REGLT, :TP_OP
    DO
    BEGIN
        ACHAT = COALESCE(ACHAT, 0);
        REGLT = COALESCE(REGLT, 0);
        SOLDE = SOLDE + ACHAT - REGLT;
        SUSPEND;
    END
END^
SET TERM ; ^

-- Detailed customer statement: each document line of the period (with quantities and price, no
-- amount in the balance columns) followed by its document's total, and the settlements; the opening is
-- the initial balance alone. Every kind of document counts whatever AJOUTER_CREANCE says; counter
-- sales (kind 3) are not in it. MONTANT is the line's amount before VAT, UNITE the line's unit (else
-- the article's), MATRICULE and CHAUFFEUR the truck and driver of the document. The balance moves on
-- the opening, total and settlement lines only; zero amounts, quantities and prices come back empty.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_CLIENT_DETAIL (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    PRODUIT VARCHAR(128),
    QTE NUMERIC(18,6),
    FRX NUMERIC(18,6),
    PU NUMERIC(18,2),
    TTC NUMERIC(18,2),
    RGT NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    NAT SMALLINT,
    MATRICULE VARCHAR(64),
    CHAUFFEUR VARCHAR(64),
    MONTANT NUMERIC(18,2),
    UNITE VARCHAR(64))
AS
BEGIN
    SOLDE = 0;
    FOR SELECT L.DATE_OPER, L.LIBELLE, L.PRODUIT, L.QTE, L.FRX, L.PU, L.TTC, L.RGT, L.NAT, L.MATRICULE,
               L.CHAUFFEUR, L.MONTANT, L.UNITE
          FROM (SELECT CAST('' AS VARCHAR(12)) AS NUM, DATEADD(-1 DAY TO :D1) AS DATE_OPER,
                       CAST('SOLDE INITIAL : ' AS VARCHAR(64)) AS LIBELLE, CAST(' ' AS VARCHAR(128)) AS PRODUIT,
                       CAST(0 AS NUMERIC(18,6)) AS QTE, CAST(0 AS NUMERIC(18,6)) AS FRX, CAST(0 AS NUMERIC(18,2)) AS PU,
                       O.INI_CLIENT AS TTC, CAST(0 AS NUMERIC(18,2)) AS RGT,
                       CAST(0 AS SMALLINT) AS NAT, CAST(NULL AS VARCHAR(64)) AS MATRICULE,
                       CAST(NULL AS VARCHAR(64)) AS CHAUFFEUR, CAST(NULL AS NUMERIC(18,2)) AS MONTANT,
                       CAST(NULL AS VARCHAR(64)) AS UNITE, 0 AS ID_ROW
                  FROM SOLDES_OUVERTURE O
                 WHERE O.ID_TIER = :ID AND O.INI_CLIENT <> 0
                UNION ALL
                SELECT CAST(COALESCE(H.NUM_PIECE, '') AS VARCHAR(12)), COALESCE(S.DATE_PIECE, H.DATE_PIECE),
                       CAST(CASE H.NATURE_SORTIE WHEN 1 THEN CAST('FACTURE N° : ' AS VARCHAR(40)) WHEN 2 THEN CAST('B.L. N° : ' AS VARCHAR(40))
                                                 WHEN 5 THEN CAST('AVOIR N° : ' AS VARCHAR(40)) ELSE CAST('RETOUR N° : ' AS VARCHAR(40)) END
                            || COALESCE(H.NUM_PIECE, '') AS VARCHAR(64)),
                       CAST(SUBSTRING(COALESCE(A.REF, '') || '-' || COALESCE(A.DESIGNATION, '') FROM 1 FOR 128)
                            AS VARCHAR(128)),
                       CAST(COALESCE(S.QUANTITE, 0) AS NUMERIC(18,6)),
                       CAST(COALESCE(S.QUANTITE_CONDITIONNE, 0) AS NUMERIC(18,6)),
                       CAST(COALESCE(S.PRIX_UNITAIRE, 0) AS NUMERIC(18,2)), CAST(0 AS NUMERIC(18,2)),
                       CAST(0 AS NUMERIC(18,2)),
                       CAST(CASE H.NATURE_SORTIE WHEN 1 THEN 1 WHEN 2 THEN 3 WHEN 5 THEN 5 ELSE 7 END AS SMALLINT),
                       CAST(H.MATRICULE AS VARCHAR(64)), CAST(H.CHAUFFEUR AS VARCHAR(64)),
                       CAST(S.HT AS NUMERIC(18,2)), U.UNITE, S.ID_SORTIE
                  FROM ENTETE_SORTIES H
                  JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
                  LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
                  LEFT JOIN UNITES U ON U.ID_UNITE = COALESCE(S.ID_UNITE, A.ID_UNITE)
                 WHERE H.ID_CLIENT = :ID AND H.NATURE_SORTIE + 0 IN (1, 2, 5, 7)
                   AND COALESCE(S.DATE_PIECE, H.DATE_PIECE) BETWEEN :D1 AND :D2
                UNION ALL
                SELECT CAST(COALESCE(H.NUM_PIECE, '') AS VARCHAR(12)), H.DATE_PIECE, CAST(' ' AS VARCHAR(64)),
                       CAST(CASE H.NATURE_SORTIE WHEN 1 THEN CAST('TOTAL FACTURE N0 : ' AS VARCHAR(40)) WHEN 2 THEN CAST('TOTAL B.L. N0 : ' AS VARCHAR(40))
                                                 WHEN 5 THEN CAST('TOTAL AVOIR N0 : ' AS VARCHAR(40)) ELSE CAST('TOTAL RETOUR N0 : ' AS VARCHAR(40)) END
                            || COALESCE(H.NUM_PIECE, '') AS VARCHAR(128)),
                       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_SORTIE IN (5, 7) THEN 0 ELSE COALESCE(H.TOTAL_FACTURE, 0) END
                            AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_SORTIE IN (5, 7) THEN COALESCE(H.TOTAL_FACTURE, 0) ELSE 0 END
                            AS NUMERIC(18,2)),
                       CAST(CASE H.NATURE_SORTIE WHEN 1 THEN 2 WHEN 2 THEN 4 WHEN 5 THEN 6 ELSE 8 END AS SMALLINT),
                       CAST(H.MATRICULE AS VARCHAR(64)), CAST(H.CHAUFFEUR AS VARCHAR(64)),
                       CAST(NULL AS NUMERIC(18,2)), CAST(NULL AS VARCHAR(64)), H.ID_ENT_SORT
                  FROM ENTETE_SORTIES H
                 WHERE H.ID_CLIENT = :ID AND H.NATURE_SORTIE + 0 IN (1, 2, 5, 7)
                   AND H.DATE_PIECE + 0 BETWEEN :D1 AND :D2
                UNION ALL
                SELECT CAST(COALESCE(R.NUM_PIECE, 0) AS VARCHAR(12)), R.DATE_REGT,
                       CAST(CASE R.TYPE_REGT WHEN 1 THEN CAST('REGLT. N° : ' AS VARCHAR(40)) ELSE CAST('AVOIR COM N° : ' AS VARCHAR(40)) END
                            || COALESCE(CAST(R.NUM_PIECE AS VARCHAR(12)), '') AS VARCHAR(64)),
                       CAST(COALESCE(R.LIBELLE, '') AS VARCHAR(128)),
                       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
                       CAST(0 AS NUMERIC(18,2)), CAST(COALESCE(R.MONTANT, 0) AS NUMERIC(18,2)), CAST(9 AS SMALLINT),
                       CAST(NULL AS VARCHAR(64)), CAST(NULL AS VARCHAR(64)), CAST(NULL AS NUMERIC(18,2)),
                       CAST(NULL AS VARCHAR(64)), R.ID_REGL
                  FROM REGL_TIERS R
                 WHERE R.ID_TIER = :ID AND R.ID_TIER <> -1 AND R.TYPE_REGT + 0 IN (1, 2)
                   AND R.DATE_REGT + 0 BETWEEN :D1 AND :D2) L
         ORDER BY L.DATE_OPER, L.NUM, L.NAT, L.ID_ROW
          INTO :DATE_OPER, :LIBELLE, :PRODUIT, :QTE, :FRX, :PU, :TTC, :RGT, :NAT, :MATRICULE, :CHAUFFEUR, :MONTANT,
               :UNITE
    DO
    BEGIN
        SOLDE = SOLDE + COALESCE(TTC, 0) - COALESCE(RGT, 0);
        IF (TTC = 0) THEN TTC = NULL;
        IF (RGT = 0) THEN RGT = NULL;
        IF (QTE = 0) THEN QTE = NULL;
        IF (FRX = 0) THEN FRX = NULL;
        IF (PU = 0) THEN PU = NULL;
        SUSPEND;
    END
END^
SET TERM ; ^

-- Detailed supplier statement: the entry lines of the period with their totals (any kind but purchase
-- credit notes raising the debt, NAT 2), the invoices attached to import files, the credit notes' lines
-- and totals and the settlements (lowering it, NAT 1); the opening is the initial balance alone, dated
-- D1 itself. Identical lines appear once. A document's lines come before its total. MONTANT is the
-- line's amount before VAT, UNITE the line's unit (else the article's). Zero amounts, quantities and
-- prices come back empty.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_FOURNISSEUR_DETAIL (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    PRODUIT VARCHAR(128),
    QTE NUMERIC(18,6),
    FRX NUMERIC(18,6),
    PU NUMERIC(18,2),
    TTC NUMERIC(18,2),
    RGT NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    NAT SMALLINT,
    MONTANT NUMERIC(18,2),
    UNITE VARCHAR(64))
AS
BEGIN
    SOLDE = 0;
    FOR SELECT L.DATE_OPER, L.LIBELLE, L.PRODUIT, L.QTE, L.FRX, L.PU, L.TTC, L.RGT, L.NAT, L.MONTANT, L.UNITE
          FROM (SELECT CAST('' AS VARCHAR(12)) AS NUM, CAST(0 AS SMALLINT) AS PLACE, :D1 AS DATE_OPER,
                       CAST('SOLDE INITIAL : ' AS VARCHAR(64)) AS LIBELLE, CAST(' ' AS VARCHAR(128)) AS PRODUIT,
                       CAST(0 AS NUMERIC(18,6)) AS QTE, CAST(0 AS NUMERIC(18,6)) AS FRX, CAST(0 AS NUMERIC(18,2)) AS PU,
                       O.INI_FOURN AS TTC, CAST(0 AS NUMERIC(18,2)) AS RGT,
                       CAST(2 AS SMALLINT) AS NAT, CAST(NULL AS NUMERIC(18,2)) AS MONTANT,
                       CAST(NULL AS VARCHAR(64)) AS UNITE
                  FROM SOLDES_OUVERTURE O
                 WHERE O.ID_TIER = :ID AND O.INI_FOURN <> 0
                UNION
                SELECT CAST(COALESCE(H.NUM_FACT, '') AS VARCHAR(12)), CAST(1 AS SMALLINT),
                       COALESCE(E.DATE_ENTREE, H.DATE_FACT),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN CAST('AVOIR B.R. N° : ' AS VARCHAR(40)) ELSE CAST('B.R. N° : ' AS VARCHAR(40)) END
                            || COALESCE(H.NUM_FACT, '') AS VARCHAR(64)),
                       CAST(A.DESIGNATION AS VARCHAR(128)), CAST(COALESCE(E.QUANTITE, 0) AS NUMERIC(18,6)),
                       CAST(COALESCE(E.QUANTITE_CONDITIONNE, 0) AS NUMERIC(18,6)),
                       CAST(COALESCE(E.P_U_DA, 0) AS NUMERIC(18,2)), CAST(0 AS NUMERIC(18,2)), CAST(0 AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN 1 ELSE 2 END AS SMALLINT),
                       CAST(E.HT AS NUMERIC(18,2)), U.UNITE
                  FROM ENTETE_ENTREES H
                  JOIN ENTREES E ON E.ID_ENTETE = H.ID_ENT_ENT
                  LEFT JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
                  LEFT JOIN UNITES U ON U.ID_UNITE = COALESCE(E.ID_UNITE, A.ID_UNITE)
                 WHERE H.ID_FOURN = :ID AND H.NATURE_ENTREE + 0 IS NOT NULL
                   AND COALESCE(E.DATE_ENTREE, H.DATE_FACT) BETWEEN :D1 AND :D2
                UNION
                SELECT CAST(COALESCE(H.NUM_FACT, '') AS VARCHAR(12)), CAST(2 AS SMALLINT), H.DATE_FACT,
                       CAST(' ' AS VARCHAR(64)),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN CAST('TOTAL  AVOIR B.R. N° : ' AS VARCHAR(40)) ELSE CAST('TOTAL B.R. N° : ' AS VARCHAR(40)) END
                            || COALESCE(H.NUM_FACT, '') AS VARCHAR(128)),
                       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN 0 ELSE COALESCE(H.NET_A_PAYER, 0) END AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN COALESCE(H.NET_A_PAYER, 0) ELSE 0 END AS NUMERIC(18,2)),
                       CAST(CASE WHEN H.NATURE_ENTREE = 4 THEN 1 ELSE 2 END AS SMALLINT),
                       CAST(NULL AS NUMERIC(18,2)), CAST(NULL AS VARCHAR(64))
                  FROM ENTETE_ENTREES H
                 WHERE H.ID_FOURN = :ID AND H.NATURE_ENTREE + 0 IS NOT NULL AND H.DATE_FACT + 0 BETWEEN :D1 AND :D2
                UNION
                SELECT CAST('            ' AS VARCHAR(12)), CAST(2 AS SMALLINT), J.DATE_FACT, CAST(' ' AS VARCHAR(64)),
                       CAST('FACTURE JOINT : ' || COALESCE(J.NUM_FACT, '') || ' DOS IMPORT : ' || COALESCE(D.NUM_D10, '')
                            AS VARCHAR(128)),
                       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
                       CAST(COALESCE(J.TTC, 0) AS NUMERIC(18,2)), CAST(0 AS NUMERIC(18,2)), CAST(2 AS SMALLINT),
                       CAST(NULL AS NUMERIC(18,2)), CAST(NULL AS VARCHAR(64))
                  FROM FACT_DD_JOINTE J
                  LEFT JOIN ENTETE_ENTREES D ON D.ID_ENT_ENT = J.ID_DD
                 WHERE J.ID_FOURN = :ID AND J.DATE_FACT + 0 BETWEEN :D1 AND :D2
                UNION
                SELECT CAST(COALESCE(R.NUM_PIECE, 0) AS VARCHAR(12)), CAST(2 AS SMALLINT), R.DATE_REGT,
                       CAST(CASE R.TYPE_REGT WHEN 0 THEN CAST('REGLT. N° : ' AS VARCHAR(40)) ELSE CAST('AVOIR COM. N° : ' AS VARCHAR(40)) END
                            || COALESCE(CAST(R.NUM_PIECE AS VARCHAR(12)), '') AS VARCHAR(64)),
                       CAST(COALESCE(R.LIBELLE, '') AS VARCHAR(128)),
                       CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,6)), CAST(0 AS NUMERIC(18,2)),
                       CAST(0 AS NUMERIC(18,2)), CAST(COALESCE(R.MONTANT, 0) AS NUMERIC(18,2)), CAST(1 AS SMALLINT),
                       CAST(NULL AS NUMERIC(18,2)), CAST(NULL AS VARCHAR(64))
                  FROM REGL_TIERS R
                 WHERE R.ID_TIER = :ID AND R.ID_TIER <> -1 AND R.TYPE_REGT + 0 IN (0, 3)
                   AND R.DATE_REGT + 0 BETWEEN :D1 AND :D2) L
         ORDER BY L.DATE_OPER, L.NUM, L.NAT, L.PLACE
          INTO :DATE_OPER, :LIBELLE, :PRODUIT, :QTE, :FRX, :PU, :TTC, :RGT, :NAT, :MONTANT, :UNITE
    DO
    BEGIN
        SOLDE = SOLDE + COALESCE(TTC, 0) - COALESCE(RGT, 0);
        IF (TTC = 0) THEN TTC = NULL;
        IF (RGT = 0) THEN RGT = NULL;
        IF (QTE = 0) THEN QTE = NULL;
        IF (FRX = 0) THEN FRX = NULL;
        IF (PU = 0) THEN PU = NULL;
        SUSPEND;
    END
END^
SET TERM ; ^
