#pragma once

#include <QString>
#include <QStringList>

// The open work areas in the order they were opened (the "Open Work-Areas" list), bounded by the
// practice's maximum. Names compare without regard to case, as form names always have.
class TWorkAreaList
{
public:
    static constexpr const char* Calendar = "frmCalendar";

    explicit TWorkAreaList(int maximum = 5) { SetMaximum(maximum); }

    // Fewer than two makes no sense for a list that must keep the calendar and one more: it becomes two.
    void SetMaximum(int maximum) { m_maximum = maximum < 2 ? 2 : maximum; }
    int Maximum() const { return m_maximum; }

    const QStringList& Names() const { return m_names; }
    int Count() const { return int(m_names.size()); }
    bool IsEmpty() const { return m_names.isEmpty(); }
    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    int IndexOf(const QString& name) const;
    QString Last() const { return m_names.isEmpty() ? QString() : m_names.last(); }

    void Add(const QString& name);
    void Remove(const QString& name);
    // The work area to close now that the list is over its maximum: the oldest, or the second oldest when
    // the oldest is the calendar. Empty when the list is within bounds.
    QString ToEvict() const;

private:
    QStringList m_names;
    int m_maximum = 5;
};

// The base work area that opens when nothing else is open: one of three, anything else is client search.
QString ValidBaseWorkArea(const QString& stored);
