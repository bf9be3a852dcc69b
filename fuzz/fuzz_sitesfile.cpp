// sites.ini, as a user may have edited it: a list is read whole or not at
// all (with the file named), every site read is usable, and what is read
// writes and reads back the same.

#include "fuzzsupport.h"
#include "site.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QStringLiteral("sites.ini"), data, size);
    const SiteListRead read = readSiteList(path);
    if (!read.problem.isEmpty()) {
        fuzzsupport::require(read.list.sites.empty() && read.list.current == -1, "nothing half-read is used");
        fuzzsupport::require(read.problem.contains(QStringLiteral("sites.ini")) || read.problem.contains(QStringLiteral("horizon")),
                             "the problem names the file");
        return 0;
    }
    for (const ObservingSite &site : read.list.sites)
        fuzzsupport::require(checkSite(site).isEmpty(), "every site read is usable");
    fuzzsupport::require(read.list.current >= -1 && read.list.current < int(read.list.sites.size()), "current in range");
    // Horizon files are not part of the fuzzed bytes: leave them out of the copy.
    SiteList list = read.list;
    for (ObservingSite &site : list.sites)
        site.horizonFile.clear();
    const QString copy = fuzzsupport::scratchFile(QStringLiteral("copy.ini"));
    writeSiteList(copy, list);
    const SiteListRead again = readSiteList(copy);
    fuzzsupport::require(again.problem.isEmpty(), "a written list reads back");
    fuzzsupport::require(again.list.sites.size() == list.sites.size() && again.list.current == list.current,
                         "the same sites");
    for (size_t i = 0; i < list.sites.size(); ++i) {
        const ObservingSite &a = list.sites[i], &b = again.list.sites[i];
        fuzzsupport::require(a.latitudeDeg == b.latitudeDeg && a.longitudeDeg == b.longitudeDeg
                                 && a.elevationM == b.elevationM && a.timeZoneId == b.timeZoneId,
                             "the same values");
        fuzzsupport::require(a.name.trimmed() == b.name || a.name.contains(u'\r') || a.name.contains(u'\n'),
                             "the same name");
    }
    return 0;
}
