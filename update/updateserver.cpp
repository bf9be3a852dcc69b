/*
 * Joins the scheme prefix, host, "/Korvane/" and file name. The shorter overload reads the host
 * from settings() on every call, so a changed setting applies at once.
 */
#include "updateserver.h"

#include "settings.h"

QString updateServerUrl(UpdateServerScheme scheme, const QString &host, const QString &fileName)
{
    const QString prefix = scheme == UpdateServerScheme::Https ? QStringLiteral("https://") : QStringLiteral("http://");
    return prefix + host + QStringLiteral("/Korvane/") + fileName;
}

QString updateServerUrl(UpdateServerScheme scheme, const QString &fileName)
{
    return updateServerUrl(scheme, settings().updateServer, fileName);
}
