#pragma once

#include "core/routines/TDataPacketField.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The columns and rows of a data packet as read back. Values carry the types TStatement gives: int
// for SmallInt and Integer, qlonglong for BigInt, double, TDecimal for Numeric, QString for text and
// text blobs, QDate, QTime, QDateTime, QByteArray for binary blobs, bool; NULL is an invalid QVariant.
struct TDataPacket
{
    QString Name;
    QVector<TDataPacketField> Fields;
    QVector<QVector<QVariant>> Rows;

    // -1 when absent; without regard to case, as column names are looked up everywhere.
    int FieldIndex(const QString& name) const
    {
        for (int i = 0; i < Fields.size(); ++i) {
            if (Fields.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};
