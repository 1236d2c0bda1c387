-- Production reports. MVT_ENTREES_PRODUCTION: the output lines of the production sheets (entry
-- documents of kind 3) of the period, summed per article, depot, unit cost (the line's COUT_ACHAT),
-- reference, designation, unit and family; an article produced at two unit costs gives two rows. The
-- sheets are found by their kind and date through IDX_ENT_ENT_NAT_DATE and their lines through their
-- header, so the run reads the period's sheets only; a sheet's lines carry its date.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE MVT_ENTREES_PRODUCTION (
    D1 DATE,
    D2 DATE)
RETURNS (
    ID_ART INTEGER,
    ID_MAGAZIN INTEGER,
    REF VARCHAR(20),
    DESIGNATION VARCHAR(128),
    UNITE VARCHAR(64),
    FAMILLE VARCHAR(128),
    QTE NUMERIC(18,6),
    PRIX_U NUMERIC(18,2),
    MNT_HT NUMERIC(18,2))
AS
BEGIN
    FOR SELECT E.ID_ARTICLE, E.ID_MAGAZIN, A.REF, A.DESIGNATION, U.UNITE, F.FAMILLE, E.COUT_ACHAT,
               SUM(E.QUANTITE), SUM(E.HT)
          FROM ENTETE_ENTREES H
          JOIN ENTREES E ON E.ID_ENTETE = H.ID_ENT_ENT
          JOIN ARTICLES A ON A.ID_ART = E.ID_ARTICLE
          LEFT JOIN UNITES U ON U.ID_UNITE = A.ID_UNITE
          LEFT JOIN FAMILLES F ON F.ID_FAMILLE = A.ID_FAMILLE
         WHERE H.NATURE_ENTREE = 3 AND H.DATE_FACT BETWEEN :D1 AND :D2
           AND E.DATE_ENTREE BETWEEN :D1 AND :D2
         GROUP BY E.ID_ARTICLE, E.ID_MAGAZIN, A.REF, A.DESIGNATION, U.UNITE, F.FAMILLE, E.COUT_ACHAT
         ORDER BY A.REF, E.ID_MAGAZIN, E.COUT_ACHAT
          INTO :ID_ART, :ID_MAGAZIN, :REF, :DESIGNATION, :UNITE, :FAMILLE, :PRIX_U, :QTE, :MNT_HT
    DO
        SUSPEND;
END^
SET TERM ; ^
