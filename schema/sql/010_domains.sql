/* Domains. The data module attaches behaviour to columns by domain name as well as by column
   name (defaults of new rows, check boxes, money formats), so every boolean, money amount and short
   code of the schema is declared through one of these. */

/* A yes/no value stored as "T" or "F"; null reads as unchecked. */
CREATE DOMAIN BOOLEANN AS CHAR(1) DEFAULT 'F' CHECK (VALUE IS NULL OR VALUE IN ('T', 'F'));
CREATE DOMAIN BOOLEANY AS CHAR(1) DEFAULT 'T' CHECK (VALUE IS NULL OR VALUE IN ('T', 'F'));

/* Dollars and cents, exact. */
CREATE DOMAIN CURRENCY AS NUMERIC(18, 2) DEFAULT 0;

/* A short code of one of the code lists. */
CREATE DOMAIN CODE_10 AS VARCHAR(10);
