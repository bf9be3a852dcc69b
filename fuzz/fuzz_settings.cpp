// korvane.ini, as a user may have edited it: loading never fails on its
// content, and loading the same file twice gives the same settings.

#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "settings.h"

namespace {

QStringList values(const Settings &s)
{
    return {s.updateServer, s.skyView, s.skyServer, s.panStarrs, s.hips2Fits, s.soho, s.solarSystemSimulator,
            s.yourSky, s.dialAMoon, s.panStarrsDocs, s.solarSystemSimulatorSite, s.yourSkyScript,
            s.yourSkyAuthor, s.ctaFramAuthority, s.accessCode, s.cacheSizeLimitMB};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QStringLiteral("korvane.ini"), data, size);
    const Settings first = Settings::load(path);
    const Settings second = Settings::load(path);
    fuzzsupport::require(values(first) == values(second), "the same file gives the same settings");
    return 0;
}
