#pragma once

#include <QString>

// A new GUID in its standard text form without braces: 36 upper-case characters, 8-4-4-4-12.
QString NewObjectId();
