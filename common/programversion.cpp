/*
 * Reports the version numbers fixed at build time and formats them as "major.minor Build n" text.
 */
#include "programversion.h"

#include <korvane_version.h>

ProgramVersion programVersion()
{
    return {korvane::version::Major, korvane::version::Minor, korvane::version::Build};
}

QString versionText(const ProgramVersion &version)
{
    return QStringLiteral("%1.%2 Build %3").arg(version.major).arg(version.minor).arg(version.build);
}
