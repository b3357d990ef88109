#pragma once

#include <QString>
#include <functional>

// What the statement monitor window sees. Passwords in user-maintenance statements are masked before
// any hook is called.
struct TMonitorEvent
{
    enum class TKind { Prepare, Execute, Commit, Rollback, Connect, Disconnect };
    TKind Kind;
    QString Text;   // the statement, masked
    QString Params; // "NAME = value" lines of the bound parameters for Execute, masked
};

using TMonitorHook = std::function<void(const TMonitorEvent&)>;
