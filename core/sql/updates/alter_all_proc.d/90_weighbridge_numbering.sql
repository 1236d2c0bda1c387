-- Next weighbridge ticket number (BULLETIN_PESEES.NUM_BUL, series lock BULLETIN_PESEES.NUM_BUL taken by
-- the caller): the highest whole number the digits of a stored ticket number form, plus 1. Digits beyond
-- eighteen would not fit a BIGINT; the register never writes such a number.
SET TERM ^ ;
ALTER PROCEDURE NUM_BUL_PESEES
RETURNS (
    NUM BIGINT)
AS
BEGIN
    SELECT MAX(CAST(D.OPARAM AS BIGINT))
      FROM BULLETIN_PESEES B
      LEFT JOIN GET_DIGIT_ONLY(B.NUM_BUL) D ON 1 = 1
     WHERE D.OPARAM <> '' AND CHAR_LENGTH(D.OPARAM) <= 18
      INTO :NUM;
    NUM = COALESCE(NUM, 0) + 1;
    SUSPEND;
END^
SET TERM ; ^
