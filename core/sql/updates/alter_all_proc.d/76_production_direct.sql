-- A product made directly from its components by weight: what one product needs of each line of its
-- recipe, how many products the depot's stock allows at a date, and what a run of products consumes.
--
-- A recipe line whose QTE_DECHET is 1 is weighed: it takes its share QTE / SUM_QTE of the product's
-- weight POIDS_PF, SUM_QTE being the sum of QTE over the weighed lines; any other line takes its QTE
-- per product. Stock and cost are the depot's at the date (EN_STOCK, PAMP_DEPOT). The ratios are worked
-- in double precision: a NUMERIC(18,6) divided and multiplied again would exceed the scale Firebird
-- allows, or overflow on a stock of a few million.
SET TERM ^ ;

-- The need of one product per recipe line (BESOIN), with the line's stock and cost.
CREATE OR ALTER PROCEDURE BESOIN_DIR_STOCK (
    ID_MAG INTEGER,
    DATE_OP DATE,
    ID_PRODUIT_FINI INTEGER,
    POIDS_PF NUMERIC(18,6))
RETURNS (
    ID_MAT INTEGER,
    QTE_NOM NUMERIC(18,6),
    SUM_QTE NUMERIC(18,6),
    EN_STK NUMERIC(18,6),
    COUT NUMERIC(18,2),
    IS_POIDS NUMERIC(18,6),
    BESOIN NUMERIC(18,6))
AS
BEGIN
    SELECT COALESCE(SUM(QTE), 0) FROM NOMENCLATURES
     WHERE ID_PRODUIT_FINI = :ID_PRODUIT_FINI AND QTE_DECHET = 1
      INTO :SUM_QTE;
    FOR SELECT N.ID_MATIERE, COALESCE(N.QTE, 0), COALESCE(N.QTE_DECHET, 0)
          FROM NOMENCLATURES N
         WHERE N.ID_PRODUIT_FINI = :ID_PRODUIT_FINI
         ORDER BY N.ID_NOM
          INTO :ID_MAT, :QTE_NOM, :IS_POIDS
    DO
    BEGIN
        EN_STK = NULL;
        COUT = NULL;
        SELECT STOCK FROM EN_STOCK(:ID_MAT, :ID_MAG, :DATE_OP) INTO :EN_STK;
        SELECT P_PAMP FROM PAMP_DEPOT(:ID_MAT, :ID_MAG, :DATE_OP) INTO :COUT;
        EN_STK = COALESCE(EN_STK, 0);
        COUT = COALESCE(COUT, 0);
        IF (IS_POIDS = 1) THEN
            BESOIN = IIF(SUM_QTE = 0, 0, CAST(COALESCE(POIDS_PF, 0) AS DOUBLE PRECISION) * QTE_NOM / SUM_QTE);
        ELSE
            BESOIN = QTE_NOM;
        SUSPEND;
    END
END^

-- Per recipe line, QTE: how many products the line's stock allows (its stock over its need); a line
-- that needs nothing gives 0.
CREATE OR ALTER PROCEDURE PROD_DIR_STOCK (
    ID_MAG INTEGER,
    DATE_OP DATE,
    ID_PRODUIT_FINI INTEGER,
    POIDS_PF NUMERIC(18,6))
RETURNS (
    ID_MAT INTEGER,
    QTE_NOM NUMERIC(18,6),
    SUM_QTE NUMERIC(18,6),
    EN_STK NUMERIC(18,6),
    COUT NUMERIC(18,2),
    IS_POIDS NUMERIC(18,6),
    QTE NUMERIC(18,6))
AS
DECLARE VARIABLE BESOIN NUMERIC(18,6);
BEGIN
    FOR SELECT ID_MAT, QTE_NOM, SUM_QTE, EN_STK, COUT, IS_POIDS, BESOIN
          FROM BESOIN_DIR_STOCK(:ID_MAG, :DATE_OP, :ID_PRODUIT_FINI, :POIDS_PF)
          INTO :ID_MAT, :QTE_NOM, :SUM_QTE, :EN_STK, :COUT, :IS_POIDS, :BESOIN
    DO
    BEGIN
        QTE = IIF(BESOIN = 0, 0, CAST(EN_STK AS DOUBLE PRECISION) / BESOIN);
        SUSPEND;
    END
END^

-- QTE: the products the stock allows, the smallest over the recipe's lines; COUT: the cost of one
-- product, each line's need at its cost. A product without recipe lines gives 0 and 0.
CREATE OR ALTER PROCEDURE POD_DIR_STOCK (
    ID_MAG INTEGER,
    DATE_OP DATE,
    ID_PRODUIT_FINI INTEGER,
    POIDS_PF NUMERIC(18,6))
RETURNS (
    QTE NUMERIC(18,6),
    COUT NUMERIC(18,2))
AS
BEGIN
    SELECT MIN(QTE) FROM PROD_DIR_STOCK(:ID_MAG, :DATE_OP, :ID_PRODUIT_FINI, :POIDS_PF) INTO :QTE;
    SELECT SUM(CAST(BESOIN AS DOUBLE PRECISION) * COUT) FROM BESOIN_DIR_STOCK(:ID_MAG, :DATE_OP, :ID_PRODUIT_FINI, :POIDS_PF)
      INTO :COUT;
    QTE = COALESCE(QTE, 0);
    COUT = COALESCE(COUT, 0);
    SUSPEND;
END^

CREATE OR ALTER PROCEDURE QTE_POD_DIR_STOCK (
    ID_MAG INTEGER,
    DATE_OP DATE,
    ID_PRODUIT_FINI INTEGER,
    POIDS_PF NUMERIC(18,6))
RETURNS (
    QTE NUMERIC(18,6),
    COUT NUMERIC(18,2))
AS
BEGIN
    SELECT QTE, COUT FROM POD_DIR_STOCK(:ID_MAG, :DATE_OP, :ID_PRODUIT_FINI, :POIDS_PF) INTO :QTE, :COUT;
    SUSPEND;
END^

-- What QTE products consume of each line: the line's share of their weight, SUM_QTE being here the
-- sum over every line of the recipe. A recipe whose quantities sum to nothing consumes nothing
-- rather than failing on a division by zero.
CREATE OR ALTER PROCEDURE CONS_POD_DIR_STOCK (
    ID_MAG INTEGER,
    DATE_OP DATE,
    ID_PRODUIT_FINI INTEGER,
    POIDS_PF NUMERIC(18,6),
    QTE NUMERIC(18,6))
RETURNS (
    ID_MAT INTEGER,
    QTE_NOM NUMERIC(18,6),
    SUM_QTE NUMERIC(18,6),
    EN_STK NUMERIC(18,6),
    COUT NUMERIC(18,2),
    QTE_CONS NUMERIC(18,6),
    CONS NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(QTE), 0) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :ID_PRODUIT_FINI INTO :SUM_QTE;
    FOR SELECT ID_MAT, QTE_NOM, EN_STK, COUT
          FROM BESOIN_DIR_STOCK(:ID_MAG, :DATE_OP, :ID_PRODUIT_FINI, :POIDS_PF)
          INTO :ID_MAT, :QTE_NOM, :EN_STK, :COUT
    DO
    BEGIN
        QTE_CONS = IIF(SUM_QTE = 0, 0,
                       CAST(COALESCE(POIDS_PF, 0) AS DOUBLE PRECISION) / SUM_QTE * QTE_NOM * COALESCE(QTE, 0));
        CONS = CAST(QTE_CONS AS DOUBLE PRECISION) * COUT;
        SUSPEND;
    END
END^

SET TERM ; ^
