-- Procedures that every company database carries from its creation, run right after the tables (and the
-- stock objects). The program calls them, but the procedure upgrade ("alter_all_proc.sql") does not
-- carry them, so an older database keeps the version it was created with. Nothing here calls a procedure
-- of the upgrade: this file runs before it.

-- The digits of a text, in order ("BP-00123/A" gives "00123"); empty when it has none.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE GET_DIGIT_ONLY (
    IPARAM VARCHAR(128))
RETURNS (
    OPARAM VARCHAR(128))
AS
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE C CHAR(1);
BEGIN
    OPARAM = '';
    I = 1;
    WHILE (I <= COALESCE(CHAR_LENGTH(IPARAM), 0)) DO
    BEGIN
        C = SUBSTRING(IPARAM FROM I FOR 1);
        IF (C BETWEEN '0' AND '9') THEN
            OPARAM = OPARAM || C;
        I = I + 1;
    END
    SUSPEND;
END^
SET TERM ; ^
