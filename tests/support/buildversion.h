#pragma once

#include "korvane_version.h"

#include <QString>

// The release this build carries as the windows write it ("0.98 Build 36"),
// read from the build so that a new release changes no test.
inline QString buildVersionText()
{
    return QStringLiteral("%1.%2 Build %3")
        .arg(korvane::version::Major)
        .arg(korvane::version::Minor)
        .arg(korvane::version::Build);
}
