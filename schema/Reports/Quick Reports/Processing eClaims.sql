/* Run in the same transaction as the batch's log row: the claims "Batch eClaims.sql" selected leave
   pending and are being processed until their response is reconciled. */
UPDATE CLAIMS C SET C.PENDING = 'F', C.PROCESSING = 'T'
WHERE C.E_CLAIM = 'T' AND C.PENDING = 'T'
  AND (EXISTS (SELECT 1 FROM SITES S WHERE S.SITE_NUMBER = C.SITE_NUMBER AND S.MINOR_CSID = :MINOR_CSID)
       OR (NOT EXISTS (SELECT 1 FROM SITES S WHERE S.SITE_NUMBER = C.SITE_NUMBER AND S.MINOR_CSID IS NOT NULL)
           AND :MINOR_CSID = (SELECT MIN(M.MINOR_CSID) FROM MINOR_CSIDS M)))
