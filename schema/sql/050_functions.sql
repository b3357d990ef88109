/* Functions that the program's statements call. The date functions take and give timestamps, so they
   serve date and timestamp columns alike (a date comes in as its midnight); n may be negative, and a
   day that a month or year lacks becomes that month's last day (31 March less a month is 28 or 29
   February). A null argument gives null. */

SET TERM ^ ;

CREATE FUNCTION ADDMINUTE (MOMENT TIMESTAMP, N INTEGER) RETURNS TIMESTAMP DETERMINISTIC
AS
BEGIN
    RETURN DATEADD(N MINUTE TO MOMENT);
END^

CREATE FUNCTION ADDDAY (MOMENT TIMESTAMP, N INTEGER) RETURNS TIMESTAMP DETERMINISTIC
AS
BEGIN
    RETURN DATEADD(N DAY TO MOMENT);
END^

CREATE FUNCTION ADDWEEK (MOMENT TIMESTAMP, N INTEGER) RETURNS TIMESTAMP DETERMINISTIC
AS
BEGIN
    RETURN DATEADD(N WEEK TO MOMENT);
END^

CREATE FUNCTION ADDMONTH (MOMENT TIMESTAMP, N INTEGER) RETURNS TIMESTAMP DETERMINISTIC
AS
BEGIN
    RETURN DATEADD(N MONTH TO MOMENT);
END^

CREATE FUNCTION ADDYEAR (MOMENT TIMESTAMP, N INTEGER) RETURNS TIMESTAMP DETERMINISTIC
AS
BEGIN
    RETURN DATEADD(N YEAR TO MOMENT);
END^

/* Each word starts with a capital and goes on in small letters ("JOHN o'brien-SMITH" gives
   "John O'brien-Smith"). A word starts after a blank, tab, line break, hyphen, full stop, slash,
   opening parenthesis or double quote. */
CREATE FUNCTION CAPITALISE (TEXT VARCHAR(8191)) RETURNS VARCHAR(8191) DETERMINISTIC
AS
    DECLARE RESULT VARCHAR(8191) = '';
    DECLARE I INTEGER = 1;
    DECLARE N INTEGER;
    DECLARE C VARCHAR(1);
    DECLARE STARTS_WORD BOOLEAN = TRUE;
BEGIN
    IF (TEXT IS NULL) THEN
        RETURN NULL;
    N = CHAR_LENGTH(TEXT);
    WHILE (I <= N) DO
    BEGIN
        C = SUBSTRING(TEXT FROM I FOR 1);
        IF (STARTS_WORD) THEN
            RESULT = RESULT || UPPER(C);
        ELSE
            RESULT = RESULT || LOWER(C);
        STARTS_WORD = C IN (' ', ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13), '-', '.', '/', '(', '"');
        I = I + 1;
    END
    RETURN RESULT;
END^

SET TERM ; ^
