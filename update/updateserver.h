#pragma once

#include <QString>

// Addresses on the maker's update server: every file the program fetches
// from it lies under "/Korvane/" on the host named in korvane.ini
// ([Hosts] UpdateServer, which may carry a port).
enum class UpdateServerScheme {
    // v.txt and the release archive. What vouches for the archive, its
    // digest, comes over HTTPS, so it cannot be changed on the way along
    // with the archive.
    Http,
    // The databases, the catalogue pictures and the release archive's digest.
    Https,
};

// "<scheme>://<host>/Korvane/<fileName>", put together as it stands: the
// host and the file name are not re-encoded.
QString updateServerUrl(UpdateServerScheme scheme, const QString &host, const QString &fileName);

// The same on the update server of the settings in force.
QString updateServerUrl(UpdateServerScheme scheme, const QString &fileName);
