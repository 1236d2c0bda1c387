-- The turnover and VAT per rate of each exit document of a period, whatever its kind, for the
-- documents of a known customer. The columns keep their historical names (00, 07, 17) but carry the
-- rates in force as well: 7 % and 9 % go in the "07" pair, 17 % and 19 % in the "17" pair, so that a
-- document of the current rates does not show zeros under the captions "CA 09" and "CA 19".
SET TERM ^ ;
CREATE OR ALTER PROCEDURE FACT_TAUX_TVA (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_ENTETE INTEGER,
    NUM VARCHAR(12),
    DATE_PIECE DATE,
    CLIENT VARCHAR(128),
    CA_00 NUMERIC(18,2),
    TVA_00 NUMERIC(18,2),
    CA_07 NUMERIC(18,2),
    TVA_07 NUMERIC(18,2),
    CA_17 NUMERIC(18,2),
    TVA_17 NUMERIC(18,2),
    CA NUMERIC(18,2),
    TVA NUMERIC(18,2))
AS
BEGIN
    FOR SELECT H.ID_ENT_SORT, H.NUM_PIECE, H.DATE_PIECE, C.DENOMINATION,
               COALESCE(SUM(IIF(S.TAUX_TVA = 0, S.HT, 0)), 0),
               COALESCE(SUM(IIF(S.TAUX_TVA = 0, S.TVA, 0)), 0),
               COALESCE(SUM(IIF(S.TAUX_TVA IN (7, 9), S.HT, 0)), 0),
               COALESCE(SUM(IIF(S.TAUX_TVA IN (7, 9), S.TVA, 0)), 0),
               COALESCE(SUM(IIF(S.TAUX_TVA IN (17, 19), S.HT, 0)), 0),
               COALESCE(SUM(IIF(S.TAUX_TVA IN (17, 19), S.TVA, 0)), 0)
          FROM ENTETE_SORTIES H
          JOIN CLIENTS C ON C.ID_CLIENT = H.ID_CLIENT
          LEFT JOIN SORTIES S ON S.ID_ENTETE = H.ID_ENT_SORT
         WHERE H.DATE_PIECE BETWEEN :D1 AND :D2
         GROUP BY H.ID_ENT_SORT, H.NUM_PIECE, H.DATE_PIECE, C.DENOMINATION
          INTO :ID_ENTETE, :NUM, :DATE_PIECE, :CLIENT, :CA_00, :TVA_00, :CA_07, :TVA_07, :CA_17, :TVA_17
    DO
    BEGIN
        CA = CA_00 + CA_07 + CA_17;
        TVA = TVA_00 + TVA_07 + TVA_17;
        SUSPEND;
    END
END^
SET TERM ; ^

-- The same for the documents of one depot.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE FACT_TAUX_TVA_DEPOT (
    ID_MAGAZIN INTEGER,
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_ENTETE INTEGER,
    NUM VARCHAR(12),
    DATE_PIECE DATE,
    CLIENT VARCHAR(128),
    CA_00 NUMERIC(18,2),
    TVA_00 NUMERIC(18,2),
    CA_07 NUMERIC(18,2),
    TVA_07 NUMERIC(18,2),
    CA_17 NUMERIC(18,2),
    TVA_17 NUMERIC(18,2),
    CA NUMERIC(18,2),
    TVA NUMERIC(18,2))
AS
BEGIN
    FOR SELECT R.ID_ENTETE, R.NUM, R.DATE_PIECE, R.CLIENT, R.CA_00, R.TVA_00, R.CA_07, R.TVA_07,
               R.CA_17, R.TVA_17, R.CA, R.TVA
          FROM FACT_TAUX_TVA(:D1, :D2) R
          JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = R.ID_ENTETE
         WHERE H.ID_MAGAZIN = :ID_MAGAZIN
          INTO :ID_ENTETE, :NUM, :DATE_PIECE, :CLIENT, :CA_00, :TVA_00, :CA_07, :TVA_07,
               :CA_17, :TVA_17, :CA, :TVA
    DO
        SUSPEND;
END^
SET TERM ; ^
