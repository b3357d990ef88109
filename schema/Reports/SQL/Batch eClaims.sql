/* The pending e-claims of one Minor CSID, in the order of the batch file: the rows of one client and
   service date together, each paired claim (777, 888) after its main claim. A claim belongs to the Minor
   CSID of its site; claims of a site that has none go with the first Minor CSID. "Processing
   eClaims.sql" must pick exactly these claims. */
SELECT C.CLIENT_PK,
       C.SERVICE_DATE,
       C.CLAIM_PK AS CLAIM_ID,
       C.ITEM,
       COALESCE(NULLIF(TRIM(C.OHS_NUMBER), ''), CL.OHS_NUMBER) AS OHS_NUMBER,
       C.L_TIER,
       C.R_TIER,
       COALESCE(C.L_3FAHL, CL.L_3FAHL) AS L_3FAHL,
       COALESCE(C.R_3FAHL, CL.R_3FAHL) AS R_3FAHL,
       C.TOTAL_CLIENT_PAYS,
       C.AUTHORISED_PERSON,
       C.AUTHORISED_PERSON_SIGNED,
       C.WILL_PAY_FEE,
       C.MAINTENANCE_AMOUNT,
       C.STILL_ELIGIBLE,
       TRIM(COALESCE(CL.GIVEN_NAME, '') || ' ' || COALESCE(CL.FAMILY_NAME, '')) AS CLIENT_NAME,
       C.CLIENT_SIGNED,
       C.REHAB_DATE,
       C.SITE_NUMBER,
       C.PRACTITIONER_NUMBER,
       C.L_DEVICE_CODE,
       C.L_FITTING_DATE,
       C.L_CLIENT_PAYS,
       C.L_AMOUNT,
       C.L_TAX,
       C.L_TOTAL,
       C.R_DEVICE_CODE,
       C.R_FITTING_DATE,
       C.R_CLIENT_PAYS,
       C.R_AMOUNT,
       C.R_TAX,
       C.R_TOTAL,
       C.ITEM_AMOUNT,
       C.ITEM_TAX,
       C.ITEM_TOTAL,
       C.FITTING_AMOUNT,
       C.FITTING_TAX,
       C.FITTING_TOTAL
FROM CLAIMS C
JOIN CLIENTS CL ON CL.CLIENT_PK = C.CLIENT_PK
WHERE C.E_CLAIM = 'T' AND C.PENDING = 'T'
  AND (EXISTS (SELECT 1 FROM SITES S WHERE S.SITE_NUMBER = C.SITE_NUMBER AND S.MINOR_CSID = :MINOR_CSID)
       OR (NOT EXISTS (SELECT 1 FROM SITES S WHERE S.SITE_NUMBER = C.SITE_NUMBER AND S.MINOR_CSID IS NOT NULL)
           AND :MINOR_CSID = (SELECT MIN(M.MINOR_CSID) FROM MINOR_CSIDS M)))
ORDER BY C.CLIENT_PK, C.SERVICE_DATE, IIF(C.ITEM IN ('777', '888'), 1, 0), C.ITEM, C.CLAIM_PK
