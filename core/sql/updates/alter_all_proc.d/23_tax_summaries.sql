-- ---------------------------------------------------------------------------------------------------
-- Turnover per VAT code over months M1 to M2 of year A of the exit lines of kind NATURE, cessions left
-- out (TVA_PERIODE: sales invoices, TVA_AVOIR_PERIODE: credit notes). The
-- return works in whole dinars: each sum is rounded half away from zero (the cast to NUMERIC(18,0)),
-- the taxable base is then cut down to a multiple of ten as the form asks.
-- ---------------------------------------------------------------------------------------------------
SET TERM ^ ;
CREATE OR ALTER PROCEDURE TVA_NATURE_PERIODE (
    NATURE SMALLINT,
    M1 SMALLINT,
    M2 SMALLINT,
    A SMALLINT)
RETURNS (
    CODE VARCHAR(5),
    LIBELLE VARCHAR(128),
    CA BIGINT,
    IMP BIGINT,
    EXO BIGINT,
    TVA BIGINT,
    TAUX NUMERIC(18,2))
AS
DECLARE VARIABLE S_IMP NUMERIC(18,2);
DECLARE VARIABLE S_EXO NUMERIC(18,2);
DECLARE VARIABLE S_TVA NUMERIC(18,2);
BEGIN
    FOR SELECT T.CODE, T.LIBELLES, T.TAUX,
               SUM(CASE WHEN S.TAUX_TVA <> 0 THEN S.HT END),
               SUM(CASE WHEN S.TAUX_TVA = 0 THEN S.HT END),
               SUM(S.TVA)
          FROM SORTIES S
          JOIN ARTICLES A ON A.ID_ART = S.ID_ARTICLE
          JOIN CODE_TVA T ON T.ID_TVA = A.ID_CODE_TVA
         WHERE S.NATURE_SORTIE = :NATURE AND S.CESSION = 0
           AND EXTRACT(MONTH FROM S.DATE_PIECE) BETWEEN :M1 AND :M2
           AND EXTRACT(YEAR FROM S.DATE_PIECE) = :A
         GROUP BY T.CODE, T.LIBELLES, T.TAUX
         ORDER BY T.CODE
          INTO :CODE, :LIBELLE, :TAUX, :S_IMP, :S_EXO, :S_TVA
    DO
    BEGIN
        IMP = CAST(COALESCE(S_IMP, 0) AS NUMERIC(18,0));
        EXO = CAST(COALESCE(S_EXO, 0) AS NUMERIC(18,0));
        TVA = CAST(COALESCE(S_TVA, 0) AS NUMERIC(18,0));
        IMP = (IMP / 10) * 10;
        CA = IMP + EXO;
        SUSPEND;
    END
END^
SET TERM ; ^


-- Sales invoices (kind 1).
SET TERM ^ ;
ALTER PROCEDURE TVA_PERIODE (
    M1 SMALLINT,
    M2 SMALLINT,
    A SMALLINT)
RETURNS (
    CODE VARCHAR(5),
    LIBELLE VARCHAR(128),
    CA BIGINT,
    IMP BIGINT,
    EXO BIGINT,
    TVA BIGINT,
    TAUX NUMERIC(18,2))
AS
BEGIN
    FOR SELECT CODE, LIBELLE, CA, IMP, EXO, TVA, TAUX FROM TVA_NATURE_PERIODE(1, :M1, :M2, :A)
          INTO :CODE, :LIBELLE, :CA, :IMP, :EXO, :TVA, :TAUX
    DO
        SUSPEND;
END^
SET TERM ; ^

-- The same over credit-note lines (kind 5).
SET TERM ^ ;
ALTER PROCEDURE TVA_AVOIR_PERIODE (
    M1 SMALLINT,
    M2 SMALLINT,
    A SMALLINT)
RETURNS (
    CODE VARCHAR(5),
    LIBELLE VARCHAR(128),
    CA BIGINT,
    IMP BIGINT,
    EXO BIGINT,
    TVA BIGINT,
    TAUX NUMERIC(18,2))
AS
BEGIN
    FOR SELECT CODE, LIBELLE, CA, IMP, EXO, TVA, TAUX FROM TVA_NATURE_PERIODE(5, :M1, :M2, :A)
          INTO :CODE, :LIBELLE, :CA, :IMP, :EXO, :TVA, :TAUX
    DO
        SUSPEND;
END^
SET TERM ; ^
