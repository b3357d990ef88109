/* Switching the database's own bookkeeping triggers (AUTHOR, the deleted-record log and the process
   log) off and on while archiving or synchronising copies rows that already carry their history.
   The switch is a flag of the calling attachment only: other workstations keep logging meanwhile,
   and a program that dies with the triggers off leaves nothing switched off behind it. The triggers
   that give rows their keys, identities and totals are never switched off. */

SET TERM ^ ;

CREATE PROCEDURE P_SET_TRIGGERS_INACTIVE
AS
    DECLARE DUMMY INTEGER;
BEGIN
    DUMMY = RDB$SET_CONTEXT('USER_SESSION', 'QUENVAR_TRIGGERS_OFF', 'T');
END^

CREATE PROCEDURE P_SET_TRIGGERS_ACTIVE
AS
    DECLARE DUMMY INTEGER;
BEGIN
    DUMMY = RDB$SET_CONTEXT('USER_SESSION', 'QUENVAR_TRIGGERS_OFF', NULL);
END^

SET TERM ; ^
