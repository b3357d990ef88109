/* Views of the calendar's side lists. The calendar adds its own conditions (slot still free, time
   window, resource), so these only offer candidates. */

/* Cancelled appointments still ahead: their slots may be offered to someone else. DURATION is in
   minutes. */
CREATE VIEW V_CANCELLATIONS (EVENT_PK, RESOURCE_PK, EVENT_START, EVENT_FINISH, DURATION) AS
SELECT C.EVENT_PK, C.RESOURCE_PK, C.EVENT_START, C.EVENT_FINISH,
       DATEDIFF(MINUTE FROM C.EVENT_START TO C.EVENT_FINISH)
FROM CALENDAR C
WHERE C.EVENT_STATUS = 4
  AND C.EVENT_START >= CURRENT_TIMESTAMP
  AND C.RESOURCE_PK IS NOT NULL
  AND C.TASK IS DISTINCT FROM 'T';

/* Candidate start times: the moment each coming appointment of an active resource ends. The calendar
   keeps those at which the resource has nothing booked. Cancelled events, holiday markers, tasks,
   all-day events and the pattern rows of recurring series do not make a slot. */
CREATE VIEW V_NEXT_TIME_SLOT (RESOURCE_PK, NEXT_START) AS
SELECT C.RESOURCE_PK, C.EVENT_FINISH
FROM CALENDAR C
JOIN CALENDAR_RESOURCES R ON R.RESOURCE_PK = C.RESOURCE_PK
WHERE C.EVENT_FINISH >= CURRENT_TIMESTAMP
  AND R.IS_ACTIVE = 'T'
  AND COALESCE(C.EVENT_STATUS, 0) NOT IN (4, -1)
  AND C.TASK IS DISTINCT FROM 'T'
  AND COALESCE(C.EVENT_TYPE, 0) NOT IN (1, 3)
  AND CAST(C.EVENT_FINISH AS DATE) = CAST(C.EVENT_START AS DATE);
