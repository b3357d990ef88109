#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TConnection;

// Fills a new database with a made-up practice for demonstrations, trials and benchmarks. The same
// seed and day give the same practice. Fee schedules are marked as demo values: they are not the
// programme's real fees.
class TDemoPractice
{
public:
    struct TOptions
    {
        int Clients = 1000;
        quint64 Seed = 1;
        QDate Today = QDate::currentDate();
    };

    TDemoPractice(TConnection& db, TOptions options);
    // Progress: clients written so far of the total.
    void SetProgress(std::function<void(int, int)> progress) { m_progress = std::move(progress); }
    void Build();

private:
    TConnection& m_db;
    TOptions m_options;
    std::function<void(int, int)> m_progress;
};
