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
           AND RF.RDB$FIELD_NAME IN ('ID_CHAUFFEUR', 'ID_DESTINATION')
           AND F.RDB$FIELD_TYPE = 7
          INTO :COLUMN_NAME
    DO
    BEGIN
        EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES ALTER ' || COLUMN_NAME || ' TYPE INTEGER';
        -- A column the server will not widen stays as it was rather than stopping the whole upgrade.
        WHEN ANY DO
        BEGIN
        END
    END
END^

-- The key's index forbids a change of its column: the primary key is dropped, the column widened and
-- the key put back, all or nothing.
EXECUTE BLOCK AS
DECLARE KEY_NAME VARCHAR(31);
BEGIN
    IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS RF
                  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
                 WHERE RF.RDB$RELATION_NAME = 'BULLETIN_PESEES' AND RF.RDB$FIELD_NAME = 'ID_BUL'
                   AND F.RDB$FIELD_TYPE = 7)) THEN
    BEGIN
        SELECT FIRST 1 TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS
         WHERE RDB$RELATION_NAME = 'BULLETIN_PESEES' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'
          INTO :KEY_NAME;
        IF (KEY_NAME IS NOT NULL) THEN
            EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES DROP CONSTRAINT ' || KEY_NAME;
        EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES ALTER ID_BUL TYPE INTEGER';
        EXECUTE STATEMENT 'ALTER TABLE BULLETIN_PESEES ADD CONSTRAINT ' || COALESCE(KEY_NAME, 'PK_BULLETIN_PESEES') ||
                          ' PRIMARY KEY (ID_BUL)';
    END
END^

SET TERM ; ^
COMMIT;
