#pragma once

#include <QString>

// The program's version, set once in the build (the CMake project version).
struct ProgramVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
};

// The version this program was built as.
ProgramVersion programVersion();

// "0.98 Build 36": the numbers in decimal without leading zeros.
QString versionText(const ProgramVersion &version);
