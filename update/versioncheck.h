#pragma once

#include "programversion.h"

#include <QString>

#include <optional>

// The pure half of the program-update check: the running version line, the
// columns of the server's one-line v.txt, the announced line, the release
// archive's name and the decision whether to offer the download.

// "0.98 Build 36 released 20 Oct 2024": numbers in decimal without leading
// zeros, then this build's fixed release date. No version gives the empty
// line (which every announced line sorts after).
QString runningVersionLine(const std::optional<ProgramVersion> &version, const QString &releaseDate);

// The line of the running program, from the generated version header.
QString runningVersionLine();

// The character groups of v.txt as they stand, counted from column 1:
// 1-2 major, 3-4 minor, 6-9 build, 11-34 release text. A short text gives
// short or empty groups.
struct VersionFileColumns
{
    QString major;
    QString minor;
    QString build;
    QString releaseText;
};

VersionFileColumns cutVersionFile(const QString &text);

// A whole number in decimal (an optional sign, then digits). Anything else
// raises KorvaneError "'<group>' is not a valid integer value".
int toWholeNumber(const QString &group);

struct AnnouncedVersion
{
    QString line;               // "0.98 Build 37 released 02 Nov 2024"
    QString releaseArchiveName; // "Korvane_0098b0037.zip"
};

// Converts major, minor and build in this order; the first group that is
// not a whole number raises KorvaneError.
AnnouncedVersion announcedVersion(const QString &versionFileText);

// "Korvane_" + major + minor + "b" + build + ".zip", leading zeros kept.
QString releaseArchiveName(const VersionFileColumns &columns);

// The two display lines compared code unit by code unit (no locale): the
// download is offered only when the announced line sorts after the running
// one, release texts included.
bool isNewerRelease(const QString &announcedLine, const QString &runningLine);
