/* Tables. Conventions:
   - the key comes first (imports, synchronisation and record copies treat the first column as the key);
   - OBJECT_ID identifies a row across databases; CLIENT_ID / REPORT_ID carry the owner's OBJECT_ID;
   - AUTHOR is filled by the database on insert, UPDATED by the program before each post;
   - names are text of the widths the program's own copies use, so nothing typed is cut short. */

/* ---------------------------------------------------------------- clients and what hangs off them */

CREATE TABLE CLIENTS (
    CLIENT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    EXTERNAL_ID              VARCHAR(20),
    LOOKUP_ID                VARCHAR(20),
    ACCOUNT_ID               VARCHAR(30),
    SITE_PK                  INTEGER,
    PRACTITIONER_PK          INTEGER,
    ADDRESS_PK               INTEGER,
    COMPANY_PK               INTEGER,
    INSURER_PK               INTEGER,
    CLIENT_TYPE              CODE_10,
    TITLE                    VARCHAR(5),
    FAMILY_NAME              VARCHAR(30),
    GIVEN_NAME               VARCHAR(30),
    PREFERRED_NAME           VARCHAR(30),
    SEX                      CHAR(1) DEFAULT 'U',
    DOB                      DATE,
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE_1                  VARCHAR(20),
    PHONE_2                  VARCHAR(20),
    PHONE_3                  VARCHAR(20),
    FAX                      VARCHAR(20),
    EMAIL_ADDRESS            VARCHAR(100),
    CONTACT_NAME             VARCHAR(60),
    CONTACT_ADDRESS_LINE_1   VARCHAR(40),
    CONTACT_ADDRESS_LINE_2   VARCHAR(40),
    CONTACT_CITY             VARCHAR(40),
    CONTACT_POSTCODE         VARCHAR(4),
    CONTACT_PHONE            VARCHAR(20),
    ACTIVE_CLIENT            BOOLEANY,
    ON_MAILING_LIST          BOOLEANN,
    TRANSFER                 CHAR(1),
    NOTES                    BLOB SUB_TYPE TEXT,
    ALERT                    BLOB SUB_TYPE TEXT,
    INSURANCE_CLAIM          VARCHAR(30),
    DATE_OF_INJURY           DATE,
    MAZE_ID                  VARCHAR(20),
    MAZE_FAMILY_ID           VARCHAR(20),
    OHS_NUMBER               VARCHAR(20),
    OHS_VOUCHER_TYPE         CHAR(1),
    OHS_PORTAL_PERMISSION    BOOLEANN,
    DVA_NUMBER               VARCHAR(20),
    DVA_ELIGIBLE             BOOLEANN,
    CENTRELINK_NUMBER        VARCHAR(20),
    MEDICARE_NUMBER          VARCHAR(20),
    ELIGIBLE                 BOOLEANN,
    HSC                      BOOLEANN,
    TOP_UP                   BOOLEANN,
    BINAURAL                 BOOLEANN,
    COMPLEX                  BOOLEANN,
    REHAB_PLUS               INTEGER,
    MAINTENANCE_DATE         DATE,
    MAINTENANCE_EXPIRES      DATE,
    MAINTENANCE_PAID         DATE,
    MAINTENANCE_AMOUNT       CURRENCY,
    L_3FAHL                  INTEGER,
    R_3FAHL                  INTEGER,
    VALIDATED                BOOLEANN,
    COUNTRY_OF_BIRTH         VARCHAR(40),
    ATSI_STATUS              VARCHAR(30),
    LANGUAGE                 VARCHAR(40),
    INTERPRETER              BOOLEANN,
    INCOME                   VARCHAR(30),
    LOCATION                 VARCHAR(40),
    DOCTOR_PK                INTEGER,
    APPLICATION_ID           INTEGER DEFAULT 0,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    /* The list form splits at the first comma, so there is always exactly one comma and blank after
       the family name, even when a part is missing. */
    LIST_NAME                VARCHAR(62) COMPUTED BY (
        COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '')),
    /* After "Dear ": the title and family name, or the full name when there is no title. */
    TITLE_NAME               VARCHAR(67) COMPUTED BY (
        IIF(NULLIF(TRIM(TITLE), '') IS NULL,
            TRIM(COALESCE(TRIM(GIVEN_NAME) || ' ', '') || COALESCE(TRIM(FAMILY_NAME), '')),
            TRIM(TITLE) || COALESCE(' ' || NULLIF(TRIM(FAMILY_NAME), ''), ''))),
    /* First line of an address block: title, given names, family name, each only when present. */
    ADDRESS_NAME             VARCHAR(67) COMPUTED BY (
        TRIM(COALESCE(NULLIF(TRIM(TITLE), '') || ' ', '')
             || COALESCE(NULLIF(TRIM(GIVEN_NAME), '') || ' ', '')
             || COALESCE(TRIM(FAMILY_NAME), ''))),
    CONSTRAINT PK_CLIENTS PRIMARY KEY (CLIENT_PK)
);

CREATE TABLE EXTERNAL_CLIENTS (
    CLIENT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    EXTERNAL_ID              VARCHAR(20),
    LOOKUP_ID                VARCHAR(20),
    TITLE                    VARCHAR(5),
    FAMILY_NAME              VARCHAR(30),
    GIVEN_NAME               VARCHAR(30),
    DOB                      DATE,
    SEX                      CHAR(1) DEFAULT 'U',
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE_1                  VARCHAR(20),
    PHONE_2                  VARCHAR(20),
    EMAIL_ADDRESS            VARCHAR(100),
    CONTACT_NAME             VARCHAR(60),
    TAG                      INTEGER,
    /* Exports and synchronisation pick rows changed since a date. */
    UPDATED                  TIMESTAMP,
    LIST_NAME                VARCHAR(62) COMPUTED BY (
        COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '')),
    TITLE_NAME               VARCHAR(67) COMPUTED BY (
        IIF(NULLIF(TRIM(TITLE), '') IS NULL,
            TRIM(COALESCE(TRIM(GIVEN_NAME) || ' ', '') || COALESCE(TRIM(FAMILY_NAME), '')),
            TRIM(TITLE) || COALESCE(' ' || NULLIF(TRIM(FAMILY_NAME), ''), ''))),
    ADDRESS_NAME             VARCHAR(67) COMPUTED BY (
        TRIM(COALESCE(NULLIF(TRIM(TITLE), '') || ' ', '')
             || COALESCE(NULLIF(TRIM(GIVEN_NAME), '') || ' ', '')
             || COALESCE(TRIM(FAMILY_NAME), ''))),
    CONSTRAINT PK_EXTERNAL_CLIENTS PRIMARY KEY (CLIENT_PK)
);

CREATE TABLE NOTES (
    NOTE_PK                  INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    NOTE_DATE                TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    NOTE                     BLOB SUB_TYPE TEXT,
    NOTE_TYPE                CODE_10,
    PRACTITIONER_PK          INTEGER,
    CONFIDENTIAL             BOOLEANY,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_NOTES PRIMARY KEY (NOTE_PK)
);

CREATE TABLE RECALLS (
    RECALL_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    RECALL_CODE              CODE_10,
    INITIATED                DATE DEFAULT CURRENT_DATE,
    RECALL_AFTER             INTEGER DEFAULT 3,
    PERIOD                   CHAR(1) DEFAULT 'M',
    RECALL_DUE               DATE,
    CONTACTED                BOOLEANN,
    NOTE                     BLOB SUB_TYPE TEXT,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_RECALLS PRIMARY KEY (RECALL_PK)
);

CREATE TABLE DOCUMENTS (
    DOCUMENT_PK              INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    DOCUMENT_NAME            VARCHAR(100) DEFAULT 'New Document',
    DOCUMENT_PATH            VARCHAR(255),
    DOCUMENT                 BLOB SUB_TYPE BINARY,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_DOCUMENTS PRIMARY KEY (DOCUMENT_PK)
);

CREATE TABLE MAIL_OUTS (
    CLIENT_PK                INTEGER NOT NULL,
    TEMPLATE                 VARCHAR(100) NOT NULL,
    DATE_SENT                DATE DEFAULT CURRENT_DATE NOT NULL,
    CONSTRAINT PK_MAIL_OUTS PRIMARY KEY (CLIENT_PK, TEMPLATE, DATE_SENT)
);

CREATE TABLE CONSUMABLE_ISSUES (
    ISSUE_PK                 INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    DATE_ISSUED              DATE DEFAULT CURRENT_DATE,
    CONSUMABLE               CODE_10,
    QUANTITY                 INTEGER DEFAULT 2,
    SEND                     BOOLEANN,
    /* Here a flag kept as 1 or 0, not a tag number. */
    TAG                      SMALLINT DEFAULT 0,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    CONSTRAINT PK_CONSUMABLE_ISSUES PRIMARY KEY (ISSUE_PK)
);

/* ---------------------------------------------------------------- hearing tests and clinical reports */

CREATE TABLE REPORTS (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38) NOT NULL,
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    PRACTITIONER_PK          INTEGER NOT NULL,
    COSIGNED_PK              INTEGER,
    ADDRESS_PK               INTEGER,
    COMPANY_PK               INTEGER,
    TEST_DATE                DATE DEFAULT CURRENT_DATE,
    REPORT_DATE              DATE DEFAULT CURRENT_DATE,
    NOTE                     BLOB SUB_TYPE TEXT,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_REPORTS PRIMARY KEY (REPORT_PK)
);

/* One row per report: the report's key is the record's key. */
CREATE TABLE REPORTS_PTA (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    L_AIR_250 INTEGER,  L_AIR_250_MASKED BOOLEANN,  L_AIR_250_NR BOOLEANN,
    L_AIR_500 INTEGER,  L_AIR_500_MASKED BOOLEANN,  L_AIR_500_NR BOOLEANN,
    L_AIR_750 INTEGER,  L_AIR_750_MASKED BOOLEANN,  L_AIR_750_NR BOOLEANN,
    L_AIR_1000 INTEGER, L_AIR_1000_MASKED BOOLEANN, L_AIR_1000_NR BOOLEANN,
    L_AIR_1500 INTEGER, L_AIR_1500_MASKED BOOLEANN, L_AIR_1500_NR BOOLEANN,
    L_AIR_2000 INTEGER, L_AIR_2000_MASKED BOOLEANN, L_AIR_2000_NR BOOLEANN,
    L_AIR_3000 INTEGER, L_AIR_3000_MASKED BOOLEANN, L_AIR_3000_NR BOOLEANN,
    L_AIR_4000 INTEGER, L_AIR_4000_MASKED BOOLEANN, L_AIR_4000_NR BOOLEANN,
    L_AIR_6000 INTEGER, L_AIR_6000_MASKED BOOLEANN, L_AIR_6000_NR BOOLEANN,
    L_AIR_8000 INTEGER, L_AIR_8000_MASKED BOOLEANN, L_AIR_8000_NR BOOLEANN,
    L_BONE_250 INTEGER,  L_BONE_250_MASKED BOOLEANN,  L_BONE_250_NR BOOLEANN,
    L_BONE_500 INTEGER,  L_BONE_500_MASKED BOOLEANN,  L_BONE_500_NR BOOLEANN,
    L_BONE_1000 INTEGER, L_BONE_1000_MASKED BOOLEANN, L_BONE_1000_NR BOOLEANN,
    L_BONE_1500 INTEGER, L_BONE_1500_MASKED BOOLEANN, L_BONE_1500_NR BOOLEANN,
    L_BONE_2000 INTEGER, L_BONE_2000_MASKED BOOLEANN, L_BONE_2000_NR BOOLEANN,
    L_BONE_3000 INTEGER, L_BONE_3000_MASKED BOOLEANN, L_BONE_3000_NR BOOLEANN,
    L_BONE_4000 INTEGER, L_BONE_4000_MASKED BOOLEANN, L_BONE_4000_NR BOOLEANN,
    R_AIR_250 INTEGER,  R_AIR_250_MASKED BOOLEANN,  R_AIR_250_NR BOOLEANN,
    R_AIR_500 INTEGER,  R_AIR_500_MASKED BOOLEANN,  R_AIR_500_NR BOOLEANN,
    R_AIR_750 INTEGER,  R_AIR_750_MASKED BOOLEANN,  R_AIR_750_NR BOOLEANN,
    R_AIR_1000 INTEGER, R_AIR_1000_MASKED BOOLEANN, R_AIR_1000_NR BOOLEANN,
    R_AIR_1500 INTEGER, R_AIR_1500_MASKED BOOLEANN, R_AIR_1500_NR BOOLEANN,
    R_AIR_2000 INTEGER, R_AIR_2000_MASKED BOOLEANN, R_AIR_2000_NR BOOLEANN,
    R_AIR_3000 INTEGER, R_AIR_3000_MASKED BOOLEANN, R_AIR_3000_NR BOOLEANN,
    R_AIR_4000 INTEGER, R_AIR_4000_MASKED BOOLEANN, R_AIR_4000_NR BOOLEANN,
    R_AIR_6000 INTEGER, R_AIR_6000_MASKED BOOLEANN, R_AIR_6000_NR BOOLEANN,
    R_AIR_8000 INTEGER, R_AIR_8000_MASKED BOOLEANN, R_AIR_8000_NR BOOLEANN,
    R_BONE_250 INTEGER,  R_BONE_250_MASKED BOOLEANN,  R_BONE_250_NR BOOLEANN,
    R_BONE_500 INTEGER,  R_BONE_500_MASKED BOOLEANN,  R_BONE_500_NR BOOLEANN,
    R_BONE_1000 INTEGER, R_BONE_1000_MASKED BOOLEANN, R_BONE_1000_NR BOOLEANN,
    R_BONE_1500 INTEGER, R_BONE_1500_MASKED BOOLEANN, R_BONE_1500_NR BOOLEANN,
    R_BONE_2000 INTEGER, R_BONE_2000_MASKED BOOLEANN, R_BONE_2000_NR BOOLEANN,
    R_BONE_3000 INTEGER, R_BONE_3000_MASKED BOOLEANN, R_BONE_3000_NR BOOLEANN,
    R_BONE_4000 INTEGER, R_BONE_4000_MASKED BOOLEANN, R_BONE_4000_NR BOOLEANN,
    DB_UNITS                 VARCHAR(5) DEFAULT 'HL',
    FREE_FIELD               BOOLEANN,
    BINAURAL                 BOOLEANN,
    AIDED                    BOOLEANN,
    BASELINE                 BOOLEANN,
    PERCENT_LOSS             NUMERIC(5, 1) DEFAULT 0,
    CLASSIFICATION           VARCHAR(5),
    NOTE                     BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_PTA PRIMARY KEY (REPORT_PK)
);

CREATE TABLE REPORTS_SPEECH (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    L_LEVEL1 INTEGER, L_LEVEL1_MASKED BOOLEANN, L_SCORE1 INTEGER,
    L_LEVEL2 INTEGER, L_LEVEL2_MASKED BOOLEANN, L_SCORE2 INTEGER,
    L_LEVEL3 INTEGER, L_LEVEL3_MASKED BOOLEANN, L_SCORE3 INTEGER,
    L_LEVEL4 INTEGER, L_LEVEL4_MASKED BOOLEANN, L_SCORE4 INTEGER,
    L_LEVEL5 INTEGER, L_LEVEL5_MASKED BOOLEANN, L_SCORE5 INTEGER,
    R_LEVEL1 INTEGER, R_LEVEL1_MASKED BOOLEANN, R_SCORE1 INTEGER,
    R_LEVEL2 INTEGER, R_LEVEL2_MASKED BOOLEANN, R_SCORE2 INTEGER,
    R_LEVEL3 INTEGER, R_LEVEL3_MASKED BOOLEANN, R_SCORE3 INTEGER,
    R_LEVEL4 INTEGER, R_LEVEL4_MASKED BOOLEANN, R_SCORE4 INTEGER,
    R_LEVEL5 INTEGER, R_LEVEL5_MASKED BOOLEANN, R_SCORE5 INTEGER,
    WORD_LISTS               CODE_10,
    DB_UNITS                 VARCHAR(5) DEFAULT 'HL',
    FREE_FIELD               BOOLEANN,
    BINAURAL                 BOOLEANN,
    AIDED                    BOOLEANN,
    NOTE                     BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_SPEECH PRIMARY KEY (REPORT_PK)
);

CREATE TABLE REPORTS_IMPEDANCE (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    L_TYMPANOGRAM            CODE_10,
    L_MIDDLE_EAR_PRESSURE    INTEGER,
    L_STATIC_COMPLIANCE      NUMERIC(9, 2),
    L_RELATIVE_COMPLIANCE    NUMERIC(9, 2),
    L_IPSI_500               INTEGER,
    L_IPSI_1000              INTEGER,
    L_IPSI_2000              INTEGER,
    L_IPSI_4000              INTEGER,
    L_CONTRA_500             INTEGER,
    L_CONTRA_1000            INTEGER,
    L_CONTRA_2000            INTEGER,
    L_CONTRA_4000            INTEGER,
    L_REFLEX_DECAY           BOOLEANN,
    R_TYMPANOGRAM            CODE_10,
    R_MIDDLE_EAR_PRESSURE    INTEGER,
    R_STATIC_COMPLIANCE      NUMERIC(9, 2),
    R_RELATIVE_COMPLIANCE    NUMERIC(9, 2),
    R_IPSI_500               INTEGER,
    R_IPSI_1000              INTEGER,
    R_IPSI_2000              INTEGER,
    R_IPSI_4000              INTEGER,
    R_CONTRA_500             INTEGER,
    R_CONTRA_1000            INTEGER,
    R_CONTRA_2000            INTEGER,
    R_CONTRA_4000            INTEGER,
    R_REFLEX_DECAY           BOOLEANN,
    NOTE                     BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_IMPEDANCE PRIMARY KEY (REPORT_PK)
);

CREATE TABLE REPORTS_ABR (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    SEX                      CHAR(1) DEFAULT 'U',
    BETTER_EAR               CHAR(1) DEFAULT 'E',
    L_4K                     INTEGER DEFAULT 0,
    R_4K                     INTEGER DEFAULT 0,
    L_DB                     INTEGER DEFAULT 80,
    R_DB                     INTEGER DEFAULT 80,
    /* Wave latencies in milliseconds. */
    L_I                      NUMERIC(9, 2),
    L_III                    NUMERIC(9, 2),
    L_V                      NUMERIC(9, 2),
    R_I                      NUMERIC(9, 2),
    R_III                    NUMERIC(9, 2),
    R_V                      NUMERIC(9, 2),
    NOTE                     BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_ABR PRIMARY KEY (REPORT_PK)
);

CREATE TABLE REPORTS_ECOG (
    REPORT_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    L_SPAP                   NUMERIC(9, 3),
    R_SPAP                   NUMERIC(9, 3),
    NOTE                     BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_ECOG PRIMARY KEY (REPORT_PK)
);

CREATE TABLE REPORTS_COPIES (
    REPORT_PK                INTEGER NOT NULL,
    ADDRESS_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    /* Merging clients and synchronising report rows move copies by their owners' identities. */
    CLIENT_ID                VARCHAR(38),
    REPORT_ID                VARCHAR(38),
    EMAIL                    BOOLEANN,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_REPORTS_COPIES PRIMARY KEY (REPORT_PK, ADDRESS_PK)
);

CREATE TABLE NOISE_SURVEYS (
    SURVEY_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    COMPANY_PK               INTEGER,
    SURVEY_DATE              DATE DEFAULT CURRENT_DATE,
    SITE                     VARCHAR(60) DEFAULT 'UNKNOWN',
    DBA                      NUMERIC(5, 1),
    DBC                      NUMERIC(5, 1),
    SLC80                    NUMERIC(5, 1),
    EXPOSURE_TIME            NUMERIC(5, 2),
    DOSE                     DOUBLE PRECISION,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_NOISE_SURVEYS PRIMARY KEY (SURVEY_PK)
);

CREATE TABLE INDUSTRIAL_LETTERS (
    CLASSIFICATION           VARCHAR(5) NOT NULL,
    DESCRIPTION              VARCHAR(100),
    CONTENT                  BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    CONSTRAINT PK_INDUSTRIAL_LETTERS PRIMARY KEY (CLASSIFICATION)
);

/* ---------------------------------------------------------------- devices, fittings, orders, repairs */

CREATE TABLE DEVICES (
    DEVICE_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    MODEL                    VARCHAR(60),
    DEVICE_CODE              VARCHAR(10) DEFAULT 'NONE',
    SUPPLIER_PK              INTEGER,
    PART_NUMBER              VARCHAR(30),
    STYLE                    VARCHAR(10),
    TECHNOLOGY               CODE_10,
    MICROPHONES              INTEGER,
    BATTERY_SIZE             VARCHAR(5),
    TIER                     VARCHAR(10),
    TOP_UP                   BOOLEANN,
    DISPENSING_FEE           BOOLEANN,
    OHS_PAYS                 CURRENCY,
    TAX                      CURRENCY,
    OUR_COST                 CURRENCY,
    PRICE_MONAURAL           CURRENCY,
    PRICE_BINAURAL           CURRENCY,
    PRICE_MONAURAL_TOP_UP    CURRENCY,
    PRICE_BINAURAL_TOP_UP    CURRENCY,
    WARRANTY_OHS             INTEGER DEFAULT 12,
    WARRANTY_PRIVATE         INTEGER DEFAULT 12,
    WARRANTY_REPAIR          INTEGER DEFAULT 3,
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_DEVICES PRIMARY KEY (DEVICE_PK)
);

/* CUSTOM_SHELL is the 20th column: databases that gained it by a schema update put it there too. */
CREATE TABLE FITTINGS (
    FITTING_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    DEVICE_PK                INTEGER,
    SUPPLIER_PK              INTEGER,
    PRACTITIONER_PK          INTEGER,
    EAR                      CHAR(1),
    SERIAL_NUMBER            VARCHAR(20),
    DATE_FITTED              DATE DEFAULT CURRENT_DATE,
    WARRANTY_EXPIRES         DATE,
    CURRENT_DEVICE           BOOLEANN,
    FITTING_STATUS           CODE_10,
    FITTING_TYPE             CODE_10,
    AUDIOGRAM_TYPE           CODE_10,
    WHY_MONAURAL             CODE_10,
    BATTERY_SIZE             VARCHAR(5),
    /* Text: orders hand over the colour's description. */
    COLOUR                   VARCHAR(30),
    STYLE                    CODE_10,
    CUSTOM_SHELL             CODE_10,
    MATERIAL                 CODE_10,
    TUBING                   CODE_10,
    VENT                     CODE_10,
    WAX_CONTROL              CODE_10,
    RECEIVER_TYPE            CODE_10,
    RECEIVER_CONNECTOR       CODE_10,
    RECEIVER_TIP             CODE_10,
    RECEIVER_SERIAL_NUMBER   VARCHAR(20),
    RECEIVER_WARRANTY_EXPIRES DATE,
    RETURNED_FOR_CREDIT      BOOLEANN,
    DATE_CREDITED            DATE,
    CLIENT_PAID_AMOUNT       CURRENCY,
    CLIENT_PAID_TAX          CURRENCY,
    THIRD_PARTY_PAID_AMOUNT  CURRENCY,
    THIRD_PARTY_PAID_TAX     CURRENCY,
    NOTE                     BLOB SUB_TYPE TEXT,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_FITTINGS PRIMARY KEY (FITTING_PK)
);

CREATE TABLE ORDERS (
    ORDER_PK                 INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    CLAIM_PK                 INTEGER,
    SUPPLIER_PK              INTEGER,
    SITE_PK                  INTEGER,
    PRACTITIONER_PK          INTEGER,
    FORM_PK                  INTEGER,
    DELIVERY_PK              INTEGER DEFAULT 0,
    ORDER_TYPE               CODE_10,
    CLIENT_TYPE              CODE_10,
    THIRD_PARTY              CODE_10,
    L_ORDER_CODE             CODE_10,
    L_DEVICE                 VARCHAR(60),
    L_COLOUR                 VARCHAR(30),
    L_STYLE                  CODE_10,
    L_MATERIAL               CODE_10,
    L_VENT                   CODE_10,
    L_TUBING                 CODE_10,
    L_WAX_CONTROL            CODE_10,
    L_BATTERY                VARCHAR(5),
    L_CANAL_LENGTH           VARCHAR(10),
    L_RECEIVER_TYPE          CODE_10,
    L_RECEIVER_CONNECTOR     CODE_10,
    L_RECEIVER_TIP           CODE_10,
    L_DIR_MIC                BOOLEANN,
    L_T_SWITCH               BOOLEANN,
    L_VOLUME_CONTROL         BOOLEANN,
    L_PROGRAM_BUTTON         BOOLEANN,
    L_REMOVAL_CORD           BOOLEANN,
    L_TELECOIL               BOOLEANN,
    R_ORDER_CODE             CODE_10,
    R_DEVICE                 VARCHAR(60),
    R_COLOUR                 VARCHAR(30),
    R_STYLE                  CODE_10,
    R_MATERIAL               CODE_10,
    R_VENT                   CODE_10,
    R_TUBING                 CODE_10,
    R_WAX_CONTROL            CODE_10,
    R_BATTERY                VARCHAR(5),
    R_CANAL_LENGTH           VARCHAR(10),
    R_RECEIVER_TYPE          CODE_10,
    R_RECEIVER_CONNECTOR     CODE_10,
    R_RECEIVER_TIP           CODE_10,
    R_DIR_MIC                BOOLEANN,
    R_T_SWITCH               BOOLEANN,
    R_VOLUME_CONTROL         BOOLEANN,
    R_PROGRAM_BUTTON         BOOLEANN,
    R_REMOVAL_CORD           BOOLEANN,
    R_TELECOIL               BOOLEANN,
    REMOTE_CONTROL           BOOLEANN,
    CLIENT_TO_PAY_L          CURRENCY,
    CLIENT_TO_PAY_R          CURRENCY,
    CLIENT_TO_PAY            CURRENCY,
    OHS_TO_PAY               CURRENCY,
    THIRD_PARTY_TO_PAY       CURRENCY,
    SUPPLIER_COST            CURRENCY,
    /* Kept by the database from the client's share (trigger ORDERS_BIU_TAX). */
    TAX                      CURRENCY,
    DATE_ORDERED             DATE DEFAULT CURRENT_DATE,
    DATE_REQUIRED            DATE,
    DATE_RECEIVED            DATE,
    PROCESSED                DATE,
    SUPPLIER_INVOICE_DATE    DATE,
    SUPPLIER_INVOICE_NUMBER  VARCHAR(30),
    CLIENT_RECEIPT           VARCHAR(30),
    CLIENT_TIME_PAYMENT_NUMBER VARCHAR(30),
    CONSIGNMENT_NOTE         VARCHAR(30),
    FINALISED                BOOLEANN,
    NOTE                     BLOB SUB_TYPE TEXT,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_ORDERS PRIMARY KEY (ORDER_PK)
);

CREATE TABLE ORDERS_FORMS (
    FORM_PK                  INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    FORM_NAME                VARCHAR(60) NOT NULL,
    FORM_IMAGE               VARCHAR(100) NOT NULL,
    SUPPLIER_PK              INTEGER NOT NULL,
    TAG                      INTEGER,
    CONSTRAINT PK_ORDERS_FORMS PRIMARY KEY (FORM_PK)
);

CREATE TABLE REPAIRS (
    REPAIR_PK                INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CLIENT_PK                INTEGER,
    CLIENT_ID                VARCHAR(38),
    DEVICE_PK                INTEGER,
    SUPPLIER_PK              INTEGER,
    SERIAL_NUMBER            VARCHAR(20),
    MODEL                    VARCHAR(60),
    DELIVERY_PK              INTEGER DEFAULT 0,
    DATE_SENT                DATE DEFAULT CURRENT_DATE,
    DATE_RETURNED            DATE,
    /* Here a flag "Warranty Repair?", not months. */
    WARRANTY_REPAIR          BOOLEANN,
    CLIENT_NOTIFIED          BOOLEANN,
    CLIENT_TO_PAY            CURRENCY,
    TAX                      CURRENCY,
    SUPPLIER_COST            CURRENCY,
    SUPPLIER_INVOICE_DATE    DATE,
    SUPPLIER_INVOICE_NUMBER  VARCHAR(30),
    CLIENT_RECEIPT_NUMBER    VARCHAR(30),
    CLIENT_TIME_PAYMENT_NUMBER VARCHAR(30),
    CONSIGNMENT_NOTE         VARCHAR(30),
    COMMENT                  VARCHAR(255),
    NOTE                     BLOB SUB_TYPE TEXT,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_REPAIRS PRIMARY KEY (REPAIR_PK)
);

CREATE TABLE SUPPLIERS (
    SUPPLIER_PK              INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38) NOT NULL,
    SUPPLIER                 VARCHAR(60) NOT NULL,
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE                    VARCHAR(20),
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_SUPPLIERS PRIMARY KEY (SUPPLIER_PK)
);

CREATE TABLE CONSUMABLES (
    CODE                     CODE_10 NOT NULL,
    DESCRIPTION              VARCHAR(60),
    SUPPLIER_PK              INTEGER,
    PART_NUMBER              VARCHAR(30),
    OUR_COST                 CURRENCY,
    OUR_PRICE                CURRENCY,
    TAX                      CURRENCY,
    TAG                      INTEGER,
    CONSTRAINT PK_CONSUMABLES PRIMARY KEY (CODE)
);

/* ---------------------------------------------------------------- hearing-services claims */

CREATE TABLE CLAIMS (
    CLAIM_PK                 INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38) NOT NULL,
    CLIENT_PK                INTEGER NOT NULL,
    CLIENT_ID                VARCHAR(38) NOT NULL,
    ITEM                     VARCHAR(10) NOT NULL,
    SERVICE_DATE             DATE DEFAULT CURRENT_DATE,
    SITE_NUMBER              VARCHAR(20) NOT NULL,
    PRACTITIONER_NUMBER      VARCHAR(20) NOT NULL,
    AUTHORISED_PERSON        VARCHAR(60) NOT NULL,
    AUTHORISED_PERSON_SIGNED DATE DEFAULT CURRENT_DATE,
    CLIENT_SIGNED            DATE DEFAULT CURRENT_DATE,
    OHS_NUMBER               VARCHAR(20),
    ITEM_AMOUNT              CURRENCY,
    ITEM_TAX                 CURRENCY,
    ITEM_TOTAL               CURRENCY,
    L_DEVICE_CODE            VARCHAR(10),
    L_TIER                   VARCHAR(10),
    L_FITTING_DATE           DATE,
    L_SERIAL_NUMBER          VARCHAR(20),
    L_AMOUNT                 CURRENCY,
    L_TAX                    CURRENCY,
    L_TOTAL                  CURRENCY,
    L_BTE_FEE                CURRENCY,
    L_OHS_PAYS               CURRENCY,
    L_CLIENT_PAYS            CURRENCY,
    R_DEVICE_CODE            VARCHAR(10),
    R_TIER                   VARCHAR(10),
    R_FITTING_DATE           DATE,
    R_SERIAL_NUMBER          VARCHAR(20),
    R_AMOUNT                 CURRENCY,
    R_TAX                    CURRENCY,
    R_TOTAL                  CURRENCY,
    R_BTE_FEE                CURRENCY,
    R_OHS_PAYS               CURRENCY,
    R_CLIENT_PAYS            CURRENCY,
    /* The totals below are kept by the database (trigger CLAIMS_BIU_TOTALS); the program only reads them. */
    FITTING_AMOUNT           CURRENCY,
    FITTING_TAX              CURRENCY,
    FITTING_TOTAL            CURRENCY,
    TOTAL_CLIENT_PAYS        CURRENCY,
    MAINTENANCE_AMOUNT       CURRENCY,
    MAINTENANCE_PAID         DATE,
    REHAB_DATE               DATE,
    L_3FAHL                  INTEGER,
    R_3FAHL                  INTEGER,
    STILL_ELIGIBLE           BOOLEANY,
    WILL_PAY_FEE             BOOLEANY,
    MANUAL_CLAIM             BOOLEANN,
    E_CLAIM                  BOOLEANN,
    PENDING                  BOOLEANN,
    PROCESSING               BOOLEANN,
    PAID                     BOOLEANN,
    INVOICED                 BOOLEANN,
    PAYMENT_DUE              DATE,
    ERROR_CODE               VARCHAR(20),
    ELOG_PK                  INTEGER,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    UPDATED                  TIMESTAMP,
    EXPORTED                 TIMESTAMP,
    TAG                      INTEGER,
    CONSTRAINT PK_CLAIMS PRIMARY KEY (CLAIM_PK)
);

CREATE TABLE ECLAIMS_LOG (
    ELOG_PK                  INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    BATCH_NUMBER             INTEGER DEFAULT 0,
    MINOR_CSID               VARCHAR(10),
    PREPARED                 TIMESTAMP,
    BATCH_FILE               BLOB SUB_TYPE TEXT,
    DOWNLOADED               TIMESTAMP,
    RESPONSE_FILE            VARCHAR(255),
    ACCEPTED                 INTEGER DEFAULT 0,
    REJECTED                 INTEGER DEFAULT 0,
    AMOUNT_PAID              CURRENCY,
    TAX_PAID                 CURRENCY,
    PAYMENT_DUE              DATE,
    INVOICED                 BOOLEANN,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_ECLAIMS_LOG PRIMARY KEY (ELOG_PK)
);

CREATE TABLE ECLAIMS_ERRORS (
    ERROR_CODE               VARCHAR(20) NOT NULL,
    ERROR_MESSAGE            VARCHAR(255) NOT NULL,
    TAG                      INTEGER,
    CONSTRAINT PK_ECLAIMS_ERRORS PRIMARY KEY (ERROR_CODE)
);

CREATE TABLE ITEMS (
    SCHEDULE_DATE            DATE NOT NULL,
    ITEM                     VARCHAR(10) NOT NULL,
    DESCRIPTION              VARCHAR(100),
    ITEM_AMOUNT              CURRENCY,
    ITEM_TAX                 CURRENCY,
    /* Kept by the database: amount plus tax (trigger ITEMS_BIU_TOTAL). */
    ITEM_TOTAL               CURRENCY,
    TAX_RATE                 NUMERIC(9, 4),
    OLD_ITEM_AMOUNT          CURRENCY,
    OLD_ITEM_TAX             CURRENCY,
    OLD_ITEM_TOTAL           CURRENCY,
    OLD_TAX_RATE             NUMERIC(9, 4),
    FITTING_ITEM             BOOLEANN,
    MAINTENANCE_ITEM         BOOLEANN,
    BINAURAL_ITEM            BOOLEANN,
    REHAB_ITEM               BOOLEANN,
    TEST_ITEM                BOOLEANN,
    REPLACEMENT_ITEM         BOOLEANN,
    REPROGRAM_ITEM           BOOLEANN,
    SPARE_ITEM               BOOLEANN,
    NEED_CURRENT_VOUCHER     BOOLEANN,
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_ITEMS PRIMARY KEY (SCHEDULE_DATE, ITEM)
);

CREATE TABLE TIERS (
    SCHEDULE_DATE            DATE NOT NULL,
    CODE                     VARCHAR(10) NOT NULL,
    TIER                     VARCHAR(10),
    DESCRIPTION              VARCHAR(100),
    TIER_AMOUNT              CURRENCY,
    TIER_TAX                 CURRENCY,
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_TIERS PRIMARY KEY (SCHEDULE_DATE, CODE)
);

CREATE TABLE OHS_FEES (
    SCHEDULE_DATE            DATE NOT NULL,
    FEE                      CURRENCY,
    FEE_TOPUP                CURRENCY,
    FEE_DVA_TOPUP            CURRENCY,
    DISPENSING_FEE           CURRENCY,
    REPLACEMENT_FEE          CURRENCY,
    CONSTRAINT PK_OHS_FEES PRIMARY KEY (SCHEDULE_DATE)
);

CREATE TABLE PROVIDER_NUMBERS (
    PROVIDER_NUMBER          VARCHAR(20) NOT NULL,
    OBJECT_ID                VARCHAR(38),
    COMPANY                  VARCHAR(100),
    TRADING_NAME             VARCHAR(100),
    CONTRACTOR               VARCHAR(100),
    ABN                      VARCHAR(20),
    ABN_EXTENSION            VARCHAR(10),
    GST_EXEMPT               BOOLEANN,
    GST_REGISTERED           BOOLEANY,
    STREET_ADDRESS           VARCHAR(200),
    POSTAL_ADDRESS           VARCHAR(200),
    DELIVERY_ADDRESS         VARCHAR(200),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    EMAIL                    VARCHAR(100),
    URL                      VARCHAR(200),
    DEFAULT_MINOR_CSID       VARCHAR(10),
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_PROVIDER_NUMBERS PRIMARY KEY (PROVIDER_NUMBER)
);

CREATE TABLE MINOR_CSIDS (
    PROVIDER_NUMBER          VARCHAR(20) NOT NULL,
    MINOR_CSID               VARCHAR(10) NOT NULL,
    DESCRIPTION              VARCHAR(100),
    DEFAULT_SITE             VARCHAR(20),
    DEFAULT_PRACTITIONER     VARCHAR(20),
    DEFAULT_AUTHORISED_PERSON VARCHAR(60),
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_MINOR_CSIDS PRIMARY KEY (PROVIDER_NUMBER, MINOR_CSID)
);

CREATE TABLE AUTHORISED_PERSONS (
    NAME                     VARCHAR(60) NOT NULL,
    SIGNATURE                BLOB SUB_TYPE BINARY,
    CONSTRAINT PK_AUTHORISED_PERSONS PRIMARY KEY (NAME)
);

/* A working copy of the current provider for letters and reports, rebuilt whenever it changes.
   DEFAULT_PRACTITIONER and DEFAULT_SITE hold keys here (PRACTITIONER_PK, SITE_PK), not OHS numbers. */
CREATE TABLE SERVICE_PROVIDER (
    PRIMARY_KEY              INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    PROVIDER_NUMBER          VARCHAR(20),
    COMPANY                  VARCHAR(100),
    TRADING_NAME             VARCHAR(100),
    CONTRACTOR               VARCHAR(100),
    ABN                      VARCHAR(20),
    ABN_EXTENSION            VARCHAR(10),
    COMPANY_ABN              VARCHAR(121),
    GST_EXEMPT               BOOLEANN,
    GST_REGISTERED           BOOLEANY,
    STREET_ADDRESS           VARCHAR(200),
    POSTAL_ADDRESS           VARCHAR(200),
    DELIVERY_ADDRESS         VARCHAR(200),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    EMAIL                    VARCHAR(100),
    URL                      VARCHAR(200),
    DEFAULT_PRACTITIONER     INTEGER,
    DEFAULT_SITE             INTEGER,
    MINOR_CSID               VARCHAR(10),
    DEFAULT_AUTHORISED_PERSON VARCHAR(60),
    ORDER_MESSAGE            BLOB SUB_TYPE TEXT,
    PAYEE_MESSAGE            BLOB SUB_TYPE TEXT,
    USE_LETTERHEAD           BOOLEANN,
    LETTERHEAD_HEIGHT        INTEGER DEFAULT 25,
    LABELS_ACROSS            INTEGER DEFAULT 3,
    LABELS_DOWN              INTEGER DEFAULT 8,
    LABELS_TOP_MARGIN        INTEGER DEFAULT 5,
    CONSTRAINT PK_SERVICE_PROVIDER PRIMARY KEY (PRIMARY_KEY)
);

CREATE TABLE ACCOUNT_MAP (
    ITEM                     VARCHAR(20) NOT NULL,
    MAPS_TO                  VARCHAR(100),
    CONSTRAINT PK_ACCOUNT_MAP PRIMARY KEY (ITEM)
);

/* ---------------------------------------------------------------- calendar */

CREATE TABLE CALENDAR (
    EVENT_PK                 INTEGER NOT NULL,
    PARENT_PK                INTEGER,
    CAPTION                  VARCHAR(255),
    EVENT_START              TIMESTAMP,
    EVENT_FINISH             TIMESTAMP,
    ACTUAL_START             TIMESTAMP,
    ACTUAL_FINISH            TIMESTAMP,
    EVENT_TYPE               INTEGER,
    EVENT_LABEL              INTEGER,
    LOCATION                 VARCHAR(100),
    EVENT_MESSAGE            BLOB SUB_TYPE TEXT,
    OPTIONS                  INTEGER,
    RECURRENCE_INDEX         INTEGER,
    RECURRENCE_INFO          BLOB SUB_TYPE BINARY,
    RECURRENCE_STRING        VARCHAR(20),
    REMINDER_START           TIMESTAMP,
    REMINDER_MINUTES         INTEGER,
    RESOURCES                BLOB SUB_TYPE TEXT,
    EVENT_STATE              INTEGER,
    RESOURCE_PK              INTEGER,
    CLIENT_PK                INTEGER,
    USE_EXTERNAL_ID          BOOLEANN,
    CLIENT_ID                VARCHAR(38),
    ADDRESS_PK               INTEGER,
    PRACTITIONER_PK          INTEGER,
    EVENT_STATUS             INTEGER,
    WHY_CANCELLED            INTEGER,
    ACCOMPANIED_BY           VARCHAR(60),
    ARRIVED                  TIMESTAMP,
    TASK                     BOOLEANN,
    COMPLETED                BOOLEANN,
    REMINDER                 BOOLEANN,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CREATED_BY               VARCHAR(63) DEFAULT CURRENT_USER,
    TAG                      INTEGER,
    OBJECT_ID                VARCHAR(38),
    /* Exchange files and synchronisation carry the events changed since a date, and keep the newer of
       two versions of an event. */
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_CALENDAR PRIMARY KEY (EVENT_PK)
);

/* Archived events move between the two tables as whole rows ("INSERT ... SELECT *"), so the columns
   must stay exactly those of CALENDAR, in the same order. It has no triggers: moving rows back must
   neither log deletions nor change them. */
CREATE TABLE CALENDAR_ARCHIVE (
    EVENT_PK                 INTEGER NOT NULL,
    PARENT_PK                INTEGER,
    CAPTION                  VARCHAR(255),
    EVENT_START              TIMESTAMP,
    EVENT_FINISH             TIMESTAMP,
    ACTUAL_START             TIMESTAMP,
    ACTUAL_FINISH            TIMESTAMP,
    EVENT_TYPE               INTEGER,
    EVENT_LABEL              INTEGER,
    LOCATION                 VARCHAR(100),
    EVENT_MESSAGE            BLOB SUB_TYPE TEXT,
    OPTIONS                  INTEGER,
    RECURRENCE_INDEX         INTEGER,
    RECURRENCE_INFO          BLOB SUB_TYPE BINARY,
    RECURRENCE_STRING        VARCHAR(20),
    REMINDER_START           TIMESTAMP,
    REMINDER_MINUTES         INTEGER,
    RESOURCES                BLOB SUB_TYPE TEXT,
    EVENT_STATE              INTEGER,
    RESOURCE_PK              INTEGER,
    CLIENT_PK                INTEGER,
    USE_EXTERNAL_ID          BOOLEANN,
    CLIENT_ID                VARCHAR(38),
    ADDRESS_PK               INTEGER,
    PRACTITIONER_PK          INTEGER,
    EVENT_STATUS             INTEGER,
    WHY_CANCELLED            INTEGER,
    ACCOMPANIED_BY           VARCHAR(60),
    ARRIVED                  TIMESTAMP,
    TASK                     BOOLEANN,
    COMPLETED                BOOLEANN,
    REMINDER                 BOOLEANN,
    CREATED                  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CREATED_BY               VARCHAR(63) DEFAULT CURRENT_USER,
    TAG                      INTEGER,
    OBJECT_ID                VARCHAR(38),
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_CALENDAR_ARCHIVE PRIMARY KEY (EVENT_PK)
);

CREATE TABLE CALENDAR_RESOURCES (
    RESOURCE_PK              INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    CAPTION                  VARCHAR(60) DEFAULT 'New Resource' NOT NULL,
    CAPTION_COLOUR           INTEGER DEFAULT 14024703,
    ICON_INDEX               INTEGER,
    SITE_PK                  INTEGER,
    DEFAULT_LETTER           VARCHAR(255),
    USE_EXTERNAL_ID          BOOLEANN,
    IS_ACTIVE                BOOLEANY,
    IS_VISIBLE               BOOLEANY,
    IS_EXCLUSIVE             BOOLEANN,
    IS_MASTER                BOOLEANN,
    IS_HOLIDAY               BOOLEANN,
    NO_OVERLAP               BOOLEANN,
    READ_ONLY                BOOLEANN,
    TIME_BLOCKS              BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    UPDATED                  TIMESTAMP,
    CONSTRAINT PK_CALENDAR_RESOURCES PRIMARY KEY (RESOURCE_PK)
);

CREATE TABLE CALENDAR_LABELS (
    COLOUR                   INTEGER NOT NULL,
    CAPTION                  VARCHAR(60),
    DEFAULT_DURATION         INTEGER DEFAULT 10,
    LIST_ORDER               INTEGER,
    REQUIRE_TAG              BOOLEANN,
    CONSTRAINT PK_CALENDAR_LABELS PRIMARY KEY (COLOUR)
);

CREATE TABLE CALENDAR_VIEWS (
    VIEW_NAME                VARCHAR(60) NOT NULL,
    VIEW_RESOURCES           BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_CALENDAR_VIEWS PRIMARY KEY (VIEW_NAME)
);

CREATE TABLE CALENDAR_HOLIDAYS (
    HOLIDAY_DATE             DATE NOT NULL,
    HOLIDAY_NAME             VARCHAR(60) NOT NULL,
    CONSTRAINT PK_CALENDAR_HOLIDAYS PRIMARY KEY (HOLIDAY_DATE, HOLIDAY_NAME)
);

CREATE TABLE CALENDAR_CANCELLED (
    WHY_CANCELLED            INTEGER NOT NULL,
    DESCRIPTION              VARCHAR(100) NOT NULL,
    TAG                      INTEGER,
    CONSTRAINT PK_CALENDAR_CANCELLED PRIMARY KEY (WHY_CANCELLED)
);

/* A log of the reminders sent; the program writes EVENT_PK, CLIENT_PK, CLIENT_NAME and SENT_TO. */
CREATE TABLE CALENDAR_REMINDERS (
    REMINDER_PK              INTEGER NOT NULL,
    EVENT_PK                 INTEGER,
    CLIENT_PK                INTEGER,
    CLIENT_NAME              VARCHAR(70),
    SENT_TO                  VARCHAR(200),
    SENT                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    AUTHOR                   VARCHAR(63),
    CONSTRAINT PK_CALENDAR_REMINDERS PRIMARY KEY (REMINDER_PK)
);

/* ---------------------------------------------------------------- practice set-up */

CREATE TABLE PRACTITIONERS (
    PRACTITIONER_PK          INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    TITLE                    VARCHAR(5),
    FAMILY_NAME              VARCHAR(30),
    GIVEN_NAME               VARCHAR(30),
    QUALIFICATIONS           VARCHAR(100),
    PRACTITIONER_NUMBER      VARCHAR(20),
    EMPLOYEE_NUMBER          VARCHAR(20),
    OCCUPATIONAL_HEALTH_NUMBER VARCHAR(20),
    SUPERVISOR_PK            INTEGER,
    SIGNATURE                BLOB SUB_TYPE BINARY,
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    LIST_NAME                VARCHAR(62) COMPUTED BY (
        COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '')),
    TITLE_NAME               VARCHAR(67) COMPUTED BY (
        IIF(NULLIF(TRIM(TITLE), '') IS NULL,
            TRIM(COALESCE(TRIM(GIVEN_NAME) || ' ', '') || COALESCE(TRIM(FAMILY_NAME), '')),
            TRIM(TITLE) || COALESCE(' ' || NULLIF(TRIM(FAMILY_NAME), ''), ''))),
    ADDRESS_NAME             VARCHAR(67) COMPUTED BY (
        TRIM(COALESCE(NULLIF(TRIM(TITLE), '') || ' ', '')
             || COALESCE(NULLIF(TRIM(GIVEN_NAME), '') || ' ', '')
             || COALESCE(TRIM(FAMILY_NAME), ''))),
    /* For signatures: the name as on an address block, then the qualifications after a comma. */
    QUALIFIED_NAME           VARCHAR(169) COMPUTED BY (
        TRIM(COALESCE(NULLIF(TRIM(TITLE), '') || ' ', '')
             || COALESCE(NULLIF(TRIM(GIVEN_NAME), '') || ' ', '')
             || COALESCE(TRIM(FAMILY_NAME), ''))
        || COALESCE(', ' || NULLIF(TRIM(QUALIFICATIONS), ''), '')),
    CONSTRAINT PK_PRACTITIONERS PRIMARY KEY (PRACTITIONER_PK)
);

CREATE TABLE SITES (
    SITE_PK                  INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    LOCATION                 VARCHAR(40),
    SITE_NUMBER              VARCHAR(20),
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    DELIVERY_ADDRESS         VARCHAR(200),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    EMAIL                    VARCHAR(100),
    MINOR_CSID               VARCHAR(10),
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    CONSTRAINT PK_SITES PRIMARY KEY (SITE_PK)
);

/* Employers and insurers share one key generator, so a company key never equals an insurer key. */
CREATE TABLE COMPANIES (
    COMPANY_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    COMPANY_NAME             VARCHAR(100),
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    ABN                      VARCHAR(20),
    CONTACT_NAME             VARCHAR(60),
    EMAIL_ADDRESS            VARCHAR(100),
    TAG                      INTEGER,
    CONSTRAINT PK_COMPANIES PRIMARY KEY (COMPANY_PK)
);

CREATE TABLE INSURANCE_COMPANIES (
    COMPANY_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    COMPANY_NAME             VARCHAR(100),
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    ABN                      VARCHAR(20),
    CONTACT_NAME             VARCHAR(60),
    EMAIL_ADDRESS            VARCHAR(100),
    TAG                      INTEGER,
    CONSTRAINT PK_INSURANCE_COMPANIES PRIMARY KEY (COMPANY_PK)
);

CREATE TABLE ADDRESS_BOOK (
    ADDRESS_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    TITLE                    VARCHAR(5),
    FAMILY_NAME              VARCHAR(30),
    GIVEN_NAME               VARCHAR(30),
    ADDRESS_LINE_1           VARCHAR(40),
    ADDRESS_LINE_2           VARCHAR(40),
    CITY                     VARCHAR(40),
    POSTCODE                 VARCHAR(4),
    PHONE                    VARCHAR(20),
    FAX                      VARCHAR(20),
    EMAIL_ADDRESS            VARCHAR(100),
    PROVIDER_NUMBER          VARCHAR(20),
    USE_EMAIL                BOOLEANN,
    /* Sealed with the installation's key, never the password as typed (at most 10 characters). */
    PDF_KEY                  VARCHAR(100),
    IS_ACTIVE                BOOLEANY,
    TAG                      INTEGER,
    LIST_NAME                VARCHAR(62) COMPUTED BY (
        COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '')),
    TITLE_NAME               VARCHAR(67) COMPUTED BY (
        IIF(NULLIF(TRIM(TITLE), '') IS NULL,
            TRIM(COALESCE(TRIM(GIVEN_NAME) || ' ', '') || COALESCE(TRIM(FAMILY_NAME), '')),
            TRIM(TITLE) || COALESCE(' ' || NULLIF(TRIM(FAMILY_NAME), ''), ''))),
    ADDRESS_NAME             VARCHAR(67) COMPUTED BY (
        TRIM(COALESCE(NULLIF(TRIM(TITLE), '') || ' ', '')
             || COALESCE(NULLIF(TRIM(GIVEN_NAME), '') || ' ', '')
             || COALESCE(TRIM(FAMILY_NAME), ''))),
    CONSTRAINT PK_ADDRESS_BOOK PRIMARY KEY (ADDRESS_PK)
);

CREATE TABLE TAGS (
    TAG                      INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    DESCRIPTION              VARCHAR(60) NOT NULL,
    TABLE_NAME               VARCHAR(63),
    IS_ACTIVE                BOOLEANY,
    CONSTRAINT PK_TAGS PRIMARY KEY (TAG)
);

CREATE TABLE TEMPLATES (
    TEMPLATE_NAME            VARCHAR(60) NOT NULL,
    TEMPLATE_TYPE            CHAR(1) DEFAULT 'R' NOT NULL,
    TEMPLATE_TEXT            BLOB SUB_TYPE TEXT,
    TAG                      INTEGER,
    CONSTRAINT PK_TEMPLATES PRIMARY KEY (TEMPLATE_NAME, TEMPLATE_TYPE)
);

CREATE TABLE POSTCODES (
    LOCATION                 VARCHAR(40) NOT NULL,
    POSTCODE                 VARCHAR(4) NOT NULL,
    IN_STATE                 VARCHAR(3),
    TAG                      INTEGER,
    CONSTRAINT PK_POSTCODES PRIMARY KEY (LOCATION, POSTCODE)
);

CREATE TABLE TITLES (
    TITLE                    VARCHAR(5) NOT NULL,
    CONSTRAINT PK_TITLES PRIMARY KEY (TITLE)
);

CREATE TABLE PROGRAM_DEFAULTS (
    PRIMARY_KEY              INTEGER NOT NULL,
    MINOR_CSID               VARCHAR(10),
    USE_LETTERHEAD           BOOLEANN,
    LETTERHEAD_HEIGHT        INTEGER DEFAULT 25,
    LABELS_ACROSS            INTEGER DEFAULT 3,
    LABELS_DOWN              INTEGER DEFAULT 8,
    LABELS_TOP_MARGIN        INTEGER DEFAULT 5,
    LAST_BACKUP              TIMESTAMP,
    CONSTRAINT PK_PROGRAM_DEFAULTS PRIMARY KEY (PRIMARY_KEY)
);

/* ---------------------------------------------------------------- code lists */

CREATE TABLE AUDIOGRAM_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_AUDIOGRAM_TYPE PRIMARY KEY (CODE));
CREATE TABLE BATTERY_SIZES (
    BATTERY_SIZE VARCHAR(5) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_BATTERY_SIZES PRIMARY KEY (BATTERY_SIZE));
CREATE TABLE CLIENT_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_CLIENT_TYPE PRIMARY KEY (CODE));
CREATE TABLE COLOURS (
    COLOUR INTEGER NOT NULL, DESCRIPTION VARCHAR(30), TAG INTEGER,
    CONSTRAINT PK_COLOURS PRIMARY KEY (COLOUR));
CREATE TABLE CONNECTORS (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_CONNECTORS PRIMARY KEY (CODE));
CREATE TABLE DEVICES_TECHNOLOGY (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_DEVICES_TECHNOLOGY PRIMARY KEY (CODE));
CREATE TABLE FITTINGS_STATUS (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_FITTINGS_STATUS PRIMARY KEY (CODE));
CREATE TABLE FITTINGS_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_FITTINGS_TYPE PRIMARY KEY (CODE));
CREATE TABLE FITTINGS_WHY_MONAURAL (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_FITTINGS_WHY_MONAURAL PRIMARY KEY (CODE));
CREATE TABLE NOTES_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_NOTES_TYPE PRIMARY KEY (CODE));
CREATE TABLE ORDERS_CLIENT_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_CLIENT_TYPE PRIMARY KEY (CODE));
CREATE TABLE ORDERS_MATERIAL (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_MATERIAL PRIMARY KEY (CODE));
CREATE TABLE ORDERS_ORDER_CODE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_ORDERS_ORDER_CODE PRIMARY KEY (CODE));
CREATE TABLE ORDERS_ORDER_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_ORDERS_ORDER_TYPE PRIMARY KEY (CODE));
CREATE TABLE ORDERS_SHELL (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_SHELL PRIMARY KEY (CODE));
CREATE TABLE ORDERS_STYLE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_STYLE PRIMARY KEY (CODE));
CREATE TABLE ORDERS_THIRD_PARTY (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_ORDERS_THIRD_PARTY PRIMARY KEY (CODE));
CREATE TABLE ORDERS_TUBING (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_TUBING PRIMARY KEY (CODE));
CREATE TABLE ORDERS_VENT (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_VENT PRIMARY KEY (CODE));
CREATE TABLE ORDERS_WAX (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100) NOT NULL, TAG INTEGER,
    CONSTRAINT PK_ORDERS_WAX PRIMARY KEY (CODE));
CREATE TABLE RECALLS_CODE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), RECALL_AFTER INTEGER DEFAULT 3,
    PERIOD CHAR(1) DEFAULT 'M', RECALL_LETTER BLOB SUB_TYPE TEXT, TAG INTEGER,
    CONSTRAINT PK_RECALLS_CODE PRIMARY KEY (CODE));
CREATE TABLE RECEIVERS (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_RECEIVERS PRIMARY KEY (CODE));
CREATE TABLE TIPS (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_TIPS PRIMARY KEY (CODE));
CREATE TABLE TYMPANOGRAM_TYPE (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_TYMPANOGRAM_TYPE PRIMARY KEY (CODE));
CREATE TABLE WORD_LISTS (
    CODE CODE_10 NOT NULL, DESCRIPTION VARCHAR(100), TAG INTEGER,
    CONSTRAINT PK_WORD_LISTS PRIMARY KEY (CODE));

/* ---------------------------------------------------------------- program tables and logs */

CREATE TABLE INI (
    PROGRAM_NAME             VARCHAR(30) NOT NULL,
    INI_FILE                 BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_INI PRIMARY KEY (PROGRAM_NAME)
);

CREATE TABLE DB_VERSION (
    DB_VERSION               VARCHAR(20) NOT NULL
);

CREATE TABLE USER_ACCESS (
    USER_NAME                VARCHAR(63) NOT NULL,
    LOCATIONS                BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_USER_ACCESS PRIMARY KEY (USER_NAME)
);

CREATE TABLE ERROR_LOG (
    ERROR_PK                 INTEGER NOT NULL,
    ERROR_MESSAGE            BLOB SUB_TYPE TEXT,
    TIME_STAMP               TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    USER_NAME                VARCHAR(63) DEFAULT CURRENT_USER,
    CONSTRAINT PK_ERROR_LOG PRIMARY KEY (ERROR_PK)
);

CREATE TABLE EMAIL_LOG (
    EMAIL_PK                 INTEGER NOT NULL,
    SUBJECT                  VARCHAR(255),
    EMAIL_ADDRESS            VARCHAR(1000),
    SENT                     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    USER_NAME                VARCHAR(63) DEFAULT CURRENT_USER,
    CONSTRAINT PK_EMAIL_LOG PRIMARY KEY (EMAIL_PK)
);

/* Written by the database: the claim state changes and the batch log's life (triggers *_PL). */
CREATE TABLE PROCESS_LOG (
    PROCESS_PK               INTEGER NOT NULL,
    TIME_STAMP               TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    USER_NAME                VARCHAR(63) DEFAULT CURRENT_USER,
    TABLE_NAME               VARCHAR(63),
    PRIMARY_KEY              VARCHAR(100),
    RECORD_ID                VARCHAR(38),
    PROCESS                  VARCHAR(30),
    DESCRIPTION              VARCHAR(255),
    CONSTRAINT PK_PROCESS_LOG PRIMARY KEY (PROCESS_PK)
);

/* One row per deleted row that had an OBJECT_ID; synchronisation replays them in other copies. */
CREATE TABLE DELETED_RECORD_LOG (
    DELETED_PK               INTEGER NOT NULL,
    OBJECT_ID                VARCHAR(38),
    TABLE_NAME               VARCHAR(63),
    PRIMARY_KEY              VARCHAR(100),
    DATE_DELETED             TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    DELETED_BY               VARCHAR(63) DEFAULT '',
    CONSTRAINT PK_DELETED_RECORD_LOG PRIMARY KEY (DELETED_PK)
);

/* Holding tables with the columns of the accounting package's import tables, for when it cannot be
   reached; their rows are imported into it later by other means. */
CREATE TABLE IMPORT_ITEM_SALES (
    COLASTNAME               VARCHAR(100),
    FIRSTNAME                VARCHAR(60),
    CUSTOMERSNUMBER          VARCHAR(30),
    INVOICENUMBER            VARCHAR(30),
    ITEMNUMBER               VARCHAR(100),  -- holds a mapped account name (ACCOUNT_MAP.MAPS_TO)
    SALEDATE                 VARCHAR(20),
    EXTAXPRICE               NUMERIC(18, 2),
    INCTAXPRICE              NUMERIC(18, 2),
    EXTAXTOTAL               NUMERIC(18, 2),
    INCTAXTOTAL              NUMERIC(18, 2),
    GSTAMOUNT                NUMERIC(18, 2),
    DESCRIPTION              VARCHAR(255),
    MEMO                     VARCHAR(255),
    JOB                      VARCHAR(30),
    CATEGORY                 VARCHAR(30)
);

CREATE TABLE IMPORT_CUSTOMER_CARDS (
    COLASTNAME               VARCHAR(100),
    FIRSTNAME                VARCHAR(60),
    CARDID                   VARCHAR(30),
    ADDRESSLINE1             VARCHAR(100),
    ADDRESSLINE2             VARCHAR(100),
    CITY                     VARCHAR(60),
    POSTCODE                 VARCHAR(10),
    PHONE1                   VARCHAR(30),
    PHONE2                   VARCHAR(30)
);
