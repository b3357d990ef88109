#pragma once

#include "clinical/TRecordValues.h"

#include <QDate>
#include <optional>

class TTransaction;

// The test an occupational audiogram is compared with: the client's latest baseline test, else the
// client's earliest test.
struct TIndustrialReference
{
    TRecordValues Thresholds; // L_AIR_ and R_AIR_ at 500, 1000, 1500, 2000, 3000 and 4000 Hz
    QDate TestDate;
    int ReportPk = 0;
    // The reference found is the record being saved: its stored values are the old ones of the same
    // test, and comparing the new ones with them is no change between tests. Set by the caller.
    bool IsRecordBeingSaved = false;

    static std::optional<TIndustrialReference> Find(TTransaction& tr, int clientPk);
};
