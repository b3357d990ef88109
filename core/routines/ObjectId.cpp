/*
 * Makes a new random GUID as braceless, upper-case text.
 */
#include "core/routines/ObjectId.h"

#include <QUuid>

QString NewObjectId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
