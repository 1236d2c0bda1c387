-- Audit trail of a company database: one AFTER trigger per business table writes a row of AUDIT_LOG
-- for every insert, update and delete, with the program's user given to the connection by
-- SP_SET_APP_CONTEXT when the company file is opened. Re-runnable: run it again after columns or
-- tables were added and the triggers follow. The numbering locks (VERROU_SERIES), the running stock
-- quantities (STOCK_CUMULS), the count of lines without their header (LIGNES_SANS_ENTETE) and the running
-- customer balances (SOLDES_CUMULS), all written by triggers of audited tables, are not business data and
-- stay out.

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_SET_APP_CONTEXT (P_USER_ID INTEGER, P_USER_NAME VARCHAR(64))
AS
DECLARE R INTEGER;
DECLARE N VARCHAR(64);
BEGIN
  -- Older callers passed the name between quotes; keep only the name.
  N = TRIM(COALESCE(P_USER_NAME, ''));
  IF (CHAR_LENGTH(N) >= 2 AND LEFT(N, 1) = '''' AND RIGHT(N, 1) = '''') THEN
    N = REPLACE(SUBSTRING(N FROM 2 FOR CHAR_LENGTH(N) - 2), '''''', '''');
  R = RDB$SET_CONTEXT('USER_SESSION', 'APP_USER_ID', P_USER_ID);
  R = RDB$SET_CONTEXT('USER_SESSION', 'APP_USERNAME', N);
END^

EXECUTE BLOCK
AS
DECLARE TBL VARCHAR(63);
DECLARE PK VARCHAR(63);
DECLARE COL VARCHAR(63);
DECLARE FTYPE SMALLINT;
DECLARE WIDTH INTEGER;
DECLARE NCOLS INTEGER;
DECLARE INS_LEN INTEGER;
DECLARE UPD_LEN INTEGER;
DECLARE TRG VARCHAR(63);
DECLARE INS BLOB SUB_TYPE TEXT;
DECLARE UPD BLOB SUB_TYPE TEXT;
DECLARE DEL BLOB SUB_TYPE TEXT;
DECLARE DDL BLOB SUB_TYPE TEXT;
BEGIN
  FOR SELECT TRIM(R.RDB$RELATION_NAME)
      FROM RDB$RELATIONS R
      WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL
        AND R.RDB$RELATION_TYPE IN (0)
        AND TRIM(R.RDB$RELATION_NAME) NOT IN ('AUDIT_LOG', 'VERROU_SERIES', 'STOCK_CUMULS', 'SOLDES_CUMULS',
                                                  'LIGNES_SANS_ENTETE')
      ORDER BY 1
      INTO :TBL
  DO BEGIN
    PK = NULL;
    SELECT FIRST 1 TRIM(S.RDB$FIELD_NAME)
      FROM RDB$RELATION_CONSTRAINTS C
      JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME
      WHERE C.RDB$RELATION_NAME = :TBL AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'
      ORDER BY S.RDB$FIELD_POSITION
      INTO :PK;
    SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TBL INTO :NCOLS;
    INS = '';
    UPD = '';
    DEL = '';
    INS_LEN = 0;
    UPD_LEN = 0;
    -- WIDTH: the longest text a value of the column can give (texts their length, numbers and dates 40).
    FOR SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE,
               IIF(F.RDB$FIELD_TYPE IN (14, 37), MAXVALUE(COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), 4), 40)
        FROM RDB$RELATION_FIELDS RF
        JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
        WHERE RF.RDB$RELATION_NAME = :TBL AND F.RDB$COMPUTED_BLR IS NULL
        ORDER BY RF.RDB$FIELD_POSITION
        INTO :COL, :FTYPE, :WIDTH
    DO BEGIN
      -- Blobs (pictures, memos) are not copied into the trail.
      IF (FTYPE <> 261) THEN
      BEGIN
        INS_LEN = INS_LEN + CHAR_LENGTH(COL) + 3 + WIDTH;
        UPD_LEN = UPD_LEN + CHAR_LENGTH(COL) + 8 + 2 * WIDTH;
        UPD = UPD || '  IF (NEW."' || COL || '" IS DISTINCT FROM OLD."' || COL || '") THEN @@ = @@ || ''' || COL ||
              ': '' || COALESCE(OLD."' || COL || '", ''NULL'') || '' -> '' || COALESCE(NEW."' || COL ||
              '", ''NULL'') || ''; '';' || ASCII_CHAR(10);
        -- Wide tables keep only the changed values: the statement text has a size limit.
        IF (NCOLS <= 80) THEN
        BEGIN
          INS = INS || '  IF (NEW."' || COL || '" IS NOT NULL) THEN @@ = @@ || ''' || COL || '='' || NEW."' || COL ||
                '" || ''; '';' || ASCII_CHAR(10);
          DEL = DEL || '  IF (OLD."' || COL || '" IS NOT NULL) THEN @@ = @@ || ''' || COL || '='' || OLD."' || COL ||
                '" || ''; '';' || ASCII_CHAR(10);
        END
      END
    END
    TRG = 'AUD_' || LEFT(TBL, 27);
    -- Each addition to a blob variable makes a new blob (an insert of a document line cost several times
    -- the line itself): the changes are gathered in a text variable wherever the longest trail the row
    -- can give fits in one, and stored as a blob once.
    INS = REPLACE(INS, '@@', IIF(INS_LEN <= 8000, 'CV', 'CH'));
    DEL = REPLACE(DEL, '@@', IIF(INS_LEN <= 8000, 'CV', 'CH'));
    UPD = REPLACE(UPD, '@@', IIF(UPD_LEN <= 8000, 'CV', 'CH'));
    DDL = 'CREATE OR ALTER TRIGGER "' || TRG || '" FOR "' || TBL || '" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS' ||
          ASCII_CHAR(10) || 'DECLARE CH BLOB SUB_TYPE TEXT = '''';' ||
          ASCII_CHAR(10) || 'DECLARE CV VARCHAR(8191) CHARACTER SET UTF8 = '''';' || ASCII_CHAR(10) || 'BEGIN' || ASCII_CHAR(10) ||
          ' IF (INSERTING) THEN BEGIN' || ASCII_CHAR(10) || INS || IIF(INS_LEN <= 8000, '  CH = CV;' || ASCII_CHAR(10), '') ||
          ' END' || ASCII_CHAR(10) ||
          ' IF (UPDATING) THEN BEGIN' || ASCII_CHAR(10) || UPD || IIF(UPD_LEN <= 8000, '  CH = CV;' || ASCII_CHAR(10), '') ||
          ' END' || ASCII_CHAR(10) ||
          ' IF (DELETING) THEN BEGIN' || ASCII_CHAR(10) || DEL || IIF(INS_LEN <= 8000, '  CH = CV;' || ASCII_CHAR(10), '') ||
          ' END' || ASCII_CHAR(10) ||
          ' INSERT INTO AUDIT_LOG (EVENT_TS, TABLE_NAME, OP, ROW_PK, APP_USERNAME, APP_USER_ID, DB_USER, CLIENT_ADDRESS, CHANGES)' ||
          ASCII_CHAR(10) || ' VALUES (CURRENT_TIMESTAMP, ''' || TBL || ''', IIF(INSERTING, ''I'', IIF(UPDATING, ''U'', ''D'')), ' ||
          IIF(PK IS NULL, 'NULL', 'IIF(DELETING, OLD."' || PK || '", NEW."' || PK || '")') || ', ' ||
          'RDB$GET_CONTEXT(''USER_SESSION'', ''APP_USERNAME''), RDB$GET_CONTEXT(''USER_SESSION'', ''APP_USER_ID''), ' ||
          'CURRENT_USER, RDB$GET_CONTEXT(''SYSTEM'', ''CLIENT_ADDRESS''), :CH);' || ASCII_CHAR(10) || 'END';
    EXECUTE STATEMENT DDL;
  END
END^

SET TERM ; ^
