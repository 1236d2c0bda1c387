-- Weighbridge tickets. ID_LIGNE is the document line a ticket's transfer wrote (SORTIES.ID_SORTIE of a
-- delivery note, ENTREES.ID_ENTREE of a purchase receipt), so that a ticket modified and transferred
-- again replaces that line instead of adding a second one. Older files kept the ticket key and the
-- driver and destination keys as SMALLINT, which stops at 32767 tickets: they are widened in place.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                     WHERE RDB$RELATION_NAME = 'BULLETIN_PESEES' AND RDB$FIELD_NAME = 'ID_LIGNE')) THEN
        EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES ADD ID_LIGNE INTEGER';
END^

EXECUTE BLOCK AS
DECLARE COLUMN_NAME VARCHAR(31);
BEGIN
    FOR SELECT TRIM(RF.RDB$FIELD_NAME)
          FROM RDB$RELATION_FIELDS RF
          JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
         WHERE RF.RDB$RELATION_NAME = 'BULLETIN_PESEES'
           AND RF.RDB$FIELD_NAME IN ('ID_BUL', 'ID_CHAUFFEUR', 'ID_DESTINATION')
           AND F.RDB$FIELD_TYPE = 7
          INTO :COLUMN_NAME
    DO
        EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES ALTER ' || COLUMN_NAME || ' TYPE INTEGER';
END^

SET TERM ; ^
COMMIT;
