#pragma once

#include <QDate>
#include <QString>

class TConnection;

// Item numbers kept as a list between vertical bars ("|600|800|", or "711|722"). An item belongs to a
// list when it is one of the list's items: "1" is not in "711|722" although the text occurs there.
bool ItemInList(const QString& list, const QString& item);

// The lists claim entry classifies items by. Four are rebuilt from the item schedule's flags; the
// others are fixed by the programme's rules.
struct TItemLists
{
    QString Test = QStringLiteral("|600|800|");
    QString Replacement = QStringLiteral("|840|850|");
    QString Reprogram = QStringLiteral("|930|940|");
    QString Spare = QStringLiteral("|960|");
    static constexpr const char* Manual = "|1|2|3|631|641|651|661|636|656|761|771|821|826|831|960|";
    static constexpr const char* RehabPlus = "|680|681|";
    static constexpr const char* DevicePanel = "|1|2|3|";
    // The paired items of a DVA maintenance-exempt client: never entered or checked by hand.
    static constexpr const char* Exempt = "777|888";
    // Claimed like maintenance for the client's maintenance agreement.
    static constexpr const char* MaintenanceLike = "711|722";

    // Every item with the flag in any schedule; a list nothing is flagged for keeps its default.
    static TItemLists Read(TConnection& db);
};

// The kind of an item, from its row in a schedule.
struct TItemKinds
{
    bool Found = false;
    bool Fitting = false;
    bool Maintenance = false;
    bool Binaural = false;
    bool Rehab = false;
    bool Test = false;
    bool Replacement = false;
    bool Reprogram = false;
    bool Spare = false;
    bool NeedCurrentVoucher = false;

    // The item's row in the schedule of the service date's financial year.
    static TItemKinds Read(TConnection& db, const QString& item, const QDate& serviceDate);
};

// The date a voucher was issued, from the "-DDMMYYYY" after its ten characters; invalid when there is
// none. With `showErrors` a malformed date is said (an issue part that is not 8 characters stops).
QDate VoucherIssueDateOf(const QString& voucher, bool showErrors);
