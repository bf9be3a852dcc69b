/*
 * Cuts the first line of v.txt into fixed-width columns, parses the three numeric ones strictly,
 * and builds both the announced line and the archive name. isNewerRelease then compares the lines
 * as text.
 */
#include "versioncheck.h"

#include "korvaneerror.h"
#include "korvane_version.h"

#include <QRegularExpression>

QString runningVersionLine(const std::optional<ProgramVersion> &version, const QString &releaseDate)
{
    if (!version)
        return {};
    return versionText(*version) + " released " + releaseDate;
}

QString runningVersionLine()
{
    return runningVersionLine(programVersion(), QString::fromLatin1(korvane::version::ReleaseDate));
}

VersionFileColumns cutVersionFile(const QString &text)
{
    // v.txt is one line: a line break that a text editor added after the
    // release text is not part of it (else an unchanged release would sort
    // after the running one and be offered again).
    QString line = text;
    // The line is cut at the first CR or LF, whichever comes first.
    const qsizetype lineEnd = line.indexOf(QRegularExpression("[\r\n]"));
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    // Columns are taken by position: 0–1 major, 2–3 minor, 5–8 build, 10–33 release text, with
    // characters 4 and 9 skipped. On a short line, mid gives short or empty groups, and
    // toWholeNumber rejects empty ones.
    return {line.mid(0, 2), line.mid(2, 2), line.mid(5, 4), line.mid(10, 24)};
}

int toWholeNumber(const QString &group)
{
    qsizetype i = 0;
    // A group may have one leading sign and must then be all digits. An empty group, "3a" or " 3"
    // throws, and so does a value too large for toInt.
    if (i < group.size() && (group[i] == u'+' || group[i] == u'-'))
        ++i;
    bool valid = i < group.size();
    for (; valid && i < group.size(); ++i)
        valid = group[i] >= u'0' && group[i] <= u'9';
    bool converted = false;
    const int value = valid ? group.toInt(&converted, 10) : 0;
    if (!converted)
        throw KorvaneError(QString("'%1' is not a valid integer value").arg(group));
    return value;
}

QString releaseArchiveName(const VersionFileColumns &columns)
{
    // The column text is used as written, so leading zeros stay. For example, "01", "02" and
    // "0034" give Korvane_0102b0034.zip.
    return "Korvane_" + columns.major + columns.minor + "b" + columns.build + ".zip";
}

AnnouncedVersion announcedVersion(const QString &versionFileText)
{
    const VersionFileColumns columns = cutVersionFile(versionFileText);
    const int major = toWholeNumber(columns.major);
    const int minor = toWholeNumber(columns.minor);
    const int build = toWholeNumber(columns.build);
    return {runningVersionLine(ProgramVersion{major, minor, build}, columns.releaseText),
            releaseArchiveName(columns)};
}

bool isNewerRelease(const QString &announcedLine, const QString &runningLine)
{
    // The comparison is case-sensitive and character by character, not numeric. An empty running
    // line, which occurs when there is no program version, makes any non-empty announced line
    // count as newer.
    return QString::compare(announcedLine, runningLine, Qt::CaseSensitive) > 0;
}
