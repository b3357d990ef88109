#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// What one acquisition gave: the pages in the order the scanner delivered them, or the scanning layer's
// own error text (and then no page at all, so that nothing half-scanned is stored).
struct TScanResult
{
    QList<QImage> Images;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

// A source of scanned pages. The desktop program scans through SANE; tests use SANE's own test device.
class IScanner
{
public:
    virtual ~IScanner() = default;
    virtual TScanResult Acquire() = 0;
};

// Scans through SANE: the named device or the first one found, one page from a flatbed, every page a
// document feeder holds. Only one scanner object may be in use at a time (SANE has one global state);
// a second one acquires nothing and says why.
class TSaneScanner : public IScanner
{
public:
    struct TOptions
    {
        QString Device;                // empty: the first device SANE finds
        QHash<QString, QString> Values; // device options by SANE name ("mode", "source", "resolution")
        int MaximumPages = 0;          // 0: as many as the feeder gives
    };

    TSaneScanner();
    explicit TSaneScanner(TOptions options);
    // What the desktop program scans with: the device SANE_DEFAULT_DEVICE names (as SANE's own programs
    // take it), and the device options QUENVAR_SCAN_OPTIONS lists ("source=ADF;mode=Color"), for a
    // workstation whose scanner needs its feeder or colour chosen; "pages=N" stops a feeder after N pages.
    static TOptions OptionsFromEnvironment();
    ~TSaneScanner() override;
    TSaneScanner(const TSaneScanner&) = delete;
    TSaneScanner& operator=(const TSaneScanner&) = delete;

    TScanResult Acquire() override;

private:
    TOptions m_options;
    bool m_owner = false;
};
