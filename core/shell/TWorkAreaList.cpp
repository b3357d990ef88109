/*
 * Keeps the open work areas in opening order, each name once regardless of case. ToEvict names the
 * one to close when the count exceeds the maximum, sparing a calendar that is oldest. Because the
 * maximum is at least 2, an over-full list has at least 3 names, so index 1 always exists there.
 */
#include "core/shell/TWorkAreaList.h"

int TWorkAreaList::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TWorkAreaList::Add(const QString& name)
{
    if (!Contains(name))
        m_names.append(name);
}

void TWorkAreaList::Remove(const QString& name)
{
    const int index = IndexOf(name);
    if (index >= 0)
        m_names.removeAt(index);
}

QString TWorkAreaList::ToEvict() const
{
    if (m_names.size() <= m_maximum)
        return {};
    if (m_names.first().compare(QLatin1String(Calendar), Qt::CaseInsensitive) == 0)
        return m_names.at(1);
    return m_names.first();
}

QString ValidBaseWorkArea(const QString& stored)
{
    // This match is exact, with case counting, unlike the list's comparisons, so "frmsearch" falls
    // back to "frmSearch".
    for (const char* name : {"frmSearch", "frmCalendar", "frmDetails"})
        if (stored == QLatin1String(name))
            return stored;
    return QStringLiteral("frmSearch");
}
