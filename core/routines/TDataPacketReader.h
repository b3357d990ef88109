#pragma once

#include "core/routines/TDataPacket.h"

#include <QByteArray>
#include <QString>

// Reads a data packet written by TDataPacketWriter back into typed columns and rows. The packet may
// come from anywhere: anything that is not a complete, well-formed packet of this layout (cut short,
// unknown types, values that do not fit their field, stray elements) is refused with EDataPacketError
// saying what and where, and nothing is returned.
class TDataPacketReader
{
public:
    static TDataPacket Read(const QByteArray& xml);
    static TDataPacket ReadFile(const QString& fileName);
};
