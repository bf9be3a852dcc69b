#pragma once

#include "site.h"

#include <QLocale>
#include <QString>

// The site editor's fields as the user typed them, and their reading into
// a site: every field checked, the horizon file read, and the first problem
// named with its field (or file and line) so nothing half-read is kept.
struct SiteFields
{
    QString name;
    QString latitude;  // decimal degrees or d:m:s, north positive
    QString longitude; // decimal degrees or d:m:s, east positive
    QString elevation; // metres, in the user's locale or with a point
    QString timeZone;  // IANA name
    QString horizonFile; // empty: a flat horizon
};

struct SiteFieldsRead
{
    std::optional<ObservingSite> site;
    QString problem; // what is wrong, naming the field
};

SiteFieldsRead readSiteFields(const SiteFields &fields, const QLocale &locale = QLocale());

// The fields that show `site` (angles as decimal degrees in the locale).
SiteFields siteFields(const ObservingSite &site, const QLocale &locale = QLocale());
