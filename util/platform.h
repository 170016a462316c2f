#pragma once

#include <QString>

// What the program asks of the system it runs on.

// The directory of the program file, with a trailing delimiter.
QString ProgramDir();
// The PC name that selects the section of the settings file: USERDOMAIN (any
// case) when set, else the host name.
QString PcName();
