-- Drivers and trucks over a period.
--
-- A driver earns his pay records (RENUM_CHAUFFEURS.MONTANT) and is paid by the treasury expenses that
-- name him (DEPENSES.ID_CHAUFFEUR); an expense cancelled ("Annulé") pays nothing. His opening balance
-- is CHAUFFEURS.SOLDE, plus what he earned and less what he was paid before the period.
--
-- A truck earns the transport amounts (MONTANT_TR) of the sales and purchase documents it carried
-- (ENTETE_SORTIES.ID_CAMION, ENTETE_ENTREES.ID_MATRICULE), the same documents the transport statement
-- lists; its FRAIS are the transport expenses of those sales (DEPENSES_TR) and its DEPENSE the
-- treasury expenses that name it (DEPENSES.ID_CAMION, cancelled ones left out).
--
-- The statement lines: TP_OP 0 the opening balance, 1 a pay record or a sale, 2 a payment or a
-- purchase, 3 a treasury expense of the truck; NUM the row's key in its table. They come in date order,
-- then by TP_OP and NUM.

SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_CHAUFFEURS (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CHAUFFEUR INTEGER,
    DENOMINATION VARCHAR(128),
    SOLDE_INI NUMERIC(18,2),
    CREANCE NUMERIC(18,2),
    REGLEMENT NUMERIC(18,2),
    ECART NUMERIC(18,2))
AS
BEGIN
    FOR SELECT C.ID_CHAUFFEUR, C.NOM,
               COALESCE(C.SOLDE, 0)
               + COALESCE((SELECT SUM(R.MONTANT) FROM RENUM_CHAUFFEURS R
                            WHERE R.ID_CHAUFFEUR = C.ID_CHAUFFEUR AND R.DATE_RENUM < :D1), 0)
               - COALESCE((SELECT SUM(D.MONTANT) FROM DEPENSES D
                            WHERE D.ID_CHAUFFEUR = C.ID_CHAUFFEUR AND D.DATE_DEP < :D1
                              AND COALESCE(D.ETAT, '') <> 'Annulé'), 0),
               COALESCE((SELECT SUM(R.MONTANT) FROM RENUM_CHAUFFEURS R
                          WHERE R.ID_CHAUFFEUR = C.ID_CHAUFFEUR AND R.DATE_RENUM BETWEEN :D1 AND :D2), 0),
               COALESCE((SELECT SUM(D.MONTANT) FROM DEPENSES D
                          WHERE D.ID_CHAUFFEUR = C.ID_CHAUFFEUR AND D.DATE_DEP BETWEEN :D1 AND :D2
                            AND COALESCE(D.ETAT, '') <> 'Annulé'), 0)
          FROM CHAUFFEURS C
         ORDER BY C.NOM, C.ID_CHAUFFEUR
          INTO :ID_CHAUFFEUR, :DENOMINATION, :SOLDE_INI, :CREANCE, :REGLEMENT
    DO
    BEGIN
        ECART = SOLDE_INI + CREANCE - REGLEMENT;
        SUSPEND;
    END
END^
SET TERM ; ^

SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_CHAUFFEUR (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CHAUFFEUR INTEGER,
    NUM INTEGER,
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    CREANCE NUMERIC(18,2),
    REGLEMENT NUMERIC(18,2),
    SOLDE NUMERIC(18,2),
    TP_OP INTEGER)
AS
DECLARE VARIABLE RUNNING NUMERIC(18,2);
BEGIN
    ID_CHAUFFEUR = :ID;
    SELECT SOLDE_INI FROM ETAT_CHAUFFEURS(:D1, :D2) WHERE ID_CHAUFFEUR = :ID INTO :RUNNING;
    IF (RUNNING IS NULL) THEN
        EXIT;
    NUM = 0;
    DATE_OPER = D1;
    LIBELLE = 'Solde initial';
    CREANCE = 0;
    REGLEMENT = 0;
    SOLDE = RUNNING;
    TP_OP = 0;
    SUSPEND;
    FOR SELECT NUM, DATE_OPER, LIBELLE, CREANCE, REGLEMENT, TP_OP FROM (
            SELECT R.ID_RENUM AS NUM, R.DATE_RENUM AS DATE_OPER, CAST(LEFT(R.LIBELLES, 64) AS VARCHAR(64)) AS LIBELLE,
                   COALESCE(R.MONTANT, 0) AS CREANCE, CAST(0 AS NUMERIC(18,2)) AS REGLEMENT, 1 AS TP_OP
              FROM RENUM_CHAUFFEURS R
             WHERE R.ID_CHAUFFEUR = :ID AND R.DATE_RENUM BETWEEN :D1 AND :D2
            UNION ALL
            SELECT D.ID_DEP, D.DATE_DEP, CAST(LEFT(D.LIB_DEP, 64) AS VARCHAR(64)), CAST(0 AS NUMERIC(18,2)),
                   COALESCE(D.MONTANT, 0), 2
              FROM DEPENSES D
             WHERE D.ID_CHAUFFEUR = :ID AND D.DATE_DEP BETWEEN :D1 AND :D2
               AND COALESCE(D.ETAT, '') <> 'Annulé')
         ORDER BY 2, 6, 1
          INTO :NUM, :DATE_OPER, :LIBELLE, :CREANCE, :REGLEMENT, :TP_OP
    DO
    BEGIN
        RUNNING = RUNNING + CREANCE - REGLEMENT;
        SOLDE = RUNNING;
        SUSPEND;
    END
END^
SET TERM ; ^

SET TERM ^ ;
CREATE OR ALTER PROCEDURE ETAT_CAMIONS (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CAMION INTEGER,
    MATRICULE VARCHAR(32),
    CA NUMERIC(18,2),
    DEPENSE NUMERIC(18,2),
    FRAIS NUMERIC(18,2))
AS
BEGIN
    FOR SELECT T.ID_CAMION, CAST(LEFT(T.MATRICULE, 32) AS VARCHAR(32)),
               COALESCE((SELECT SUM(S.MONTANT_TR) FROM ENTETE_SORTIES S
                          WHERE S.ID_CAMION = T.ID_CAMION AND S.DATE_PIECE BETWEEN :D1 AND :D2), 0)
               + COALESCE((SELECT SUM(E.MONTANT_TR) FROM ENTETE_ENTREES E
                            WHERE E.ID_MATRICULE = T.ID_CAMION AND E.DATE_FACT BETWEEN :D1 AND :D2), 0),
               COALESCE((SELECT SUM(D.MONTANT) FROM DEPENSES D
                          WHERE D.ID_CAMION = T.ID_CAMION AND D.DATE_DEP BETWEEN :D1 AND :D2
                            AND COALESCE(D.ETAT, '') <> 'Annulé'), 0),
               COALESCE((SELECT SUM(X.MNT_DEP_TR) FROM ENTETE_SORTIES S JOIN DEPENSES_TR X ON X.ID_ENTETE = S.ID_ENT_SORT
                          WHERE S.ID_CAMION = T.ID_CAMION AND S.DATE_PIECE BETWEEN :D1 AND :D2
                            AND S.MONTANT_TR <> 0), 0)
          FROM CAMION T
         ORDER BY T.MATRICULE, T.ID_CAMION
          INTO :ID_CAMION, :MATRICULE, :CA, :DEPENSE, :FRAIS
    DO
        SUSPEND;
END^
SET TERM ; ^

SET TERM ^ ;
CREATE OR ALTER PROCEDURE RELEVE_CAMION (
    ID INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_CAMION INTEGER,
    NUM INTEGER,
    DATE_OPER DATE,
    LIBELLE VARCHAR(64),
    CA NUMERIC(18,2),
    FRAIS NUMERIC(18,2),
    DEPENSE NUMERIC(18,2),
    TP_OP INTEGER)
AS
BEGIN
    ID_CAMION = :ID;
    FOR SELECT NUM, DATE_OPER, LIBELLE, CA, FRAIS, DEPENSE, TP_OP FROM (
            SELECT S.ID_ENT_SORT AS NUM, S.DATE_PIECE AS DATE_OPER,
                   CAST(LEFT('Vente N° ' || COALESCE(S.NUM_PIECE, '') || ' ' || COALESCE(S.DENOMINATION, ''), 64)
                        AS VARCHAR(64)) AS LIBELLE,
                   COALESCE(S.MONTANT_TR, 0) AS CA,
                   COALESCE((SELECT SUM(X.MNT_DEP_TR) FROM DEPENSES_TR X WHERE X.ID_ENTETE = S.ID_ENT_SORT), 0)
                       AS FRAIS,
                   CAST(0 AS NUMERIC(18,2)) AS DEPENSE, 1 AS TP_OP
              FROM ENTETE_SORTIES S
             WHERE S.ID_CAMION = :ID AND S.DATE_PIECE BETWEEN :D1 AND :D2 AND S.MONTANT_TR <> 0
            UNION ALL
            SELECT E.ID_ENT_ENT, E.DATE_FACT,
                   CAST(LEFT('Achat N° ' || COALESCE(E.NUM_FACT, '') || ' ' || COALESCE(E.DENOMINATION, ''), 64)
                        AS VARCHAR(64)),
                   COALESCE(E.MONTANT_TR, 0), CAST(0 AS NUMERIC(18,2)), CAST(0 AS NUMERIC(18,2)), 2
              FROM ENTETE_ENTREES E
             WHERE E.ID_MATRICULE = :ID AND E.DATE_FACT BETWEEN :D1 AND :D2 AND E.MONTANT_TR <> 0
            UNION ALL
            SELECT D.ID_DEP, D.DATE_DEP, CAST(LEFT(D.LIB_DEP, 64) AS VARCHAR(64)), CAST(0 AS NUMERIC(18,2)),
                   CAST(0 AS NUMERIC(18,2)), COALESCE(D.MONTANT, 0), 3
              FROM DEPENSES D
             WHERE D.ID_CAMION = :ID AND D.DATE_DEP BETWEEN :D1 AND :D2
               AND COALESCE(D.ETAT, '') <> 'Annulé')
         ORDER BY 2, 7, 1
          INTO :NUM, :DATE_OPER, :LIBELLE, :CA, :FRAIS, :DEPENSE, :TP_OP
    DO
        SUSPEND;
END^
SET TERM ; ^
