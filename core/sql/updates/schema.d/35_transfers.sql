-- A transfer number is drawn once (NUM_TRANSFERT under the series lock of VERROU_SERIES) and stored
-- in the same transaction; the unique key keeps a second workstation, or a number typed twice, from
-- storing it again. Transfers not numbered yet (0 or empty) are left out of the key. An older database
-- that already holds the same number twice keeps working without the key until it is corrected.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_ENT_TRANSF_NUMERO')
        AND NOT EXISTS (
            SELECT 1 FROM ENTETE_TRANSFERT WHERE NUM_PIECE > 0 GROUP BY NUM_PIECE HAVING COUNT(*) > 1)) THEN
        EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_ENT_TRANSF_NUMERO ON ENTETE_TRANSFERT COMPUTED BY (
            CASE WHEN NUM_PIECE > 0 THEN NUM_PIECE END)';
END^
SET TERM ; ^
COMMIT;
