/*
 * Keeps the program's settings. One table pairs each field of Settings with its INI section, key,
 * default and comment; the constructor, the loader, the defaults writer and changeSetting all walk
 * that table, so a field must be listed there to be read, written or changed. The settings in
 * force live in one function-local static that settings() returns and that installSettings() and
 * the change functions overwrite. Changes go through IniDocument to the file set by
 * setSettingsFile, which is rewritten atomically; with no file set, only the values in memory
 * change.
 */
#include "settings.h"

#include "inidocument.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// One row of the table; member points at the Settings field the row fills.
struct SettingKey
{
    const char *section;
    const char *key;
    const char *defaultValue;
    const char *comment;
    QString Settings::*member;
};

const std::vector<SettingKey> &settingKeys()
{
    // Row order matters: writeDefaults starts a new section header whenever the section changes
    // between neighbouring rows, so rows of one section must stay together.
    static const std::vector<SettingKey> keys = {
        {"Hosts", "UpdateServer", "updates.korvane.invalid",
         "the maker's update server: a reserved name that never resolves, until the project runs one",
         &Settings::updateServer},
        {"Hosts", "SkyView", "skyview.gsfc.nasa.gov", "NASA SkyView query service", &Settings::skyView},
        {"Hosts", "SkyServer", "skyserver.sdss.org", "SDSS SkyServer image cutout", &Settings::skyServer},
        {"Hosts", "PanStarrs", "ps1images.stsci.edu", "Pan-STARRS1 file table and cutout", &Settings::panStarrs},
        {"Hosts", "Hips2Fits", "alasky.cds.unistra.fr", "CDS hips2fits service", &Settings::hips2Fits},
        {"Hosts", "Soho", "soho.nascom.nasa.gov", "SOHO image server", &Settings::soho},
        {"Hosts", "SolarSystemSimulator", "space.jpl.nasa.gov", "JPL Solar System Simulator",
         &Settings::solarSystemSimulator},
        {"Hosts", "YourSky", "www.fourmilab.ch", "Fourmilab Your Sky", &Settings::yourSky},
        {"Hosts", "DialAMoon", "svs.gsfc.nasa.gov", "NASA SVS Dial-a-Moon", &Settings::dialAMoon},
        {"Credits", "PanStarrsDocs", "https://outerspace.stsci.edu/display/PANSTARRS/",
         "Pan-STARRS1 documentation shown in the picture credits", &Settings::panStarrsDocs},
        {"Credits", "SolarSystemSimulatorSite", "https://space.jpl.nasa.gov/",
         "Solar System Simulator site shown in the picture credits", &Settings::solarSystemSimulatorSite},
        {"Credits", "YourSkyScript", "https://www.fourmilab.ch/cgi-bin/Yourtel",
         "Your Sky script shown in the sky-map credits", &Settings::yourSkyScript},
        {"Credits", "YourSkyAuthor", "John Walker", "author of Your Sky shown in the sky-map credits",
         &Settings::yourSkyAuthor},
        {"Surveys", "CtaFramAuthority", "fzu.cz", "HiPS authority of the CTA-FRAM surveys",
         &Settings::ctaFramAuthority},
        {"Editor", "AccessCode", "Tovrebaldu", "the text that unlocks the sensor database editor",
         &Settings::accessCode},
        {"Cache", "SizeLimitMB", "500",
         "megabytes the cache of fetched pictures may fill, oldest used dropped first; 0 keeps none",
         &Settings::cacheSizeLimitMB},
        {"Viewer", "TrueSkyPositions", "0",
         "1: the sky position under the pointer is the picture's own projection, exact everywhere; 0: the flat "
         "mapping about the picture centre",
         &Settings::trueSkyPositions},
        {"Solver", "Program", "", "solve-field of astrometry.net for \"Solve Picture...\"; empty: the one on the PATH",
         &Settings::solverProgram},
        {"Solver", "IndexFolder", "", "the solver's index files; empty: /usr/share/astrometry",
         &Settings::solverIndexFolder},
        {"Solver", "TimeLimitSeconds", "120", "how long a plate solve may take before it gives up",
         &Settings::solverTimeLimitSeconds},
        {"Night", "MinimumAltitudeDeg", "30",
         "the lowest altitude, in degrees (0 to 89), at which the night windows count a target as observable",
         &Settings::nightMinimumAltitudeDeg},
    };
    return keys;
}

// [Recent]: numbered keys, File1 the newest. A hand-edited list may run
// past the ten the program keeps; further numbers are not looked for.
constexpr const char *RecentSection = "Recent";
// Both load and changeRecentFiles scan File1 through File99; a missing number does not stop the
// scan.
constexpr int RecentKeysRead = 99;

QByteArray recentKey(int number)
{
    return "File" + QByteArray::number(number);
}

Settings &installedSettings()
{
    // A function-local static is built on first use, so the defaults exist however early
    // settings() is read.
    static Settings value;
    return value;
}

QString &settingsFile()
{
    static QString path;
    return path;
}

} // namespace

Settings::Settings()
{
    // Each row's default is decoded as UTF-8 and stored through the member pointer into this
    // object.
    for (const SettingKey &key : settingKeys())
        this->*key.member = QString::fromUtf8(key.defaultValue);
}

Settings Settings::load(const QString &path)
{
    Settings result;
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // Hand-edited files are read as the configurations are (IniDocument):
    // an unclosed header still names its section, a byte-order mark left
    // inside the file hides nothing, and of a key given twice the last counts.
    const IniDocument ini(file.readAll());
    for (const SettingKey &key : settingKeys()) {
        if (const std::optional<QByteArray> value = ini.value(key.section, key.key))
            result.*key.member = QString::fromUtf8(*value).trimmed();
    }
    for (int number = 1; number <= RecentKeysRead; ++number)
        if (const std::optional<QByteArray> value = ini.value(RecentSection, recentKey(number)))
            result.recentFiles.append(QString::fromUtf8(*value));
    return result;
}

void Settings::writeDefaults(const QString &path)
{
    QByteArray text = "; Korvane settings. Every line shows the value the program uses when the\n"
                      "; line is missing; change a value here to point the program elsewhere.\n";
    // Starting from an empty section name makes the first row open a header too.
    const char *section = "";
    for (const SettingKey &key : settingKeys()) {
        if (qstrcmp(section, key.section) != 0) {
            section = key.section;
            text += QByteArray("\n[") + section + "]\n";
        }
        // Each key becomes a comment line followed by key=default, e.g. "; how long a plate solve
        // may take before it gives up" then "TimeLimitSeconds=120".
        text += QByteArray("; ") + key.comment + "\n" + key.key + "=" + key.defaultValue + "\n";
    }
    // No keys yet: the image window adds them under the header, and the
    // comment stays above it.
    text += QByteArray("\n; the pictures and framing plans opened last, newest first (File1 to File10), as the\n"
                       "; image window's \"Open Recent\" lists them; it writes the lines of this section\n[")
          + RecentSection + "]\n";
    writeFileAtomically(path, text);
}

const Settings &settings()
{
    return installedSettings();
}

void installSettings(const Settings &value)
{
    installedSettings() = value;
}

void setSettingsFile(const QString &path)
{
    settingsFile() = path;
}

namespace {

// Only the lines `edit` changes change: the user's comments, order and line
// ends stay as they were written.
void editSettingsFile(const std::function<void(IniDocument &)> &edit)
{
    const QString &path = settingsFile();
    // With no settings file set, changes stay in memory only.
    if (path.isEmpty())
        return;
    QByteArray content;
    QFile file(path);
    // A file that does not exist yet starts from empty content, so the first change creates it.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        content = file.readAll();
    }
    IniDocument ini(content);
    edit(ini);
    // The whole file is rewritten atomically although only the edited lines differ; a failed write
    // leaves the old file in place and raises KorvaneError.
    writeFileAtomically(path, ini.content());
}

} // namespace

void changeSetting(QString Settings::*member, const QString &value)
{
    // Memory is updated before the file, so the new value is in force even if writing the file
    // throws.
    installedSettings().*member = value;
    for (const SettingKey &key : settingKeys()) {
        // Members are matched by pointer; one not in the table changes in memory and is never
        // written.
        if (key.member == member) {
            editSettingsFile([&key, &value](IniDocument &ini) { ini.setValue(key.section, key.key, value.toUtf8()); });
            return;
        }
    }
}

void changeRecentFiles(const QStringList &paths)
{
    installedSettings().recentFiles = paths;
    editSettingsFile([&paths](IniDocument &ini) {
        // Every number up to 99 is visited, so entries left over from a longer list or a hand edit
        // are removed.
        for (int number = 1; number <= RecentKeysRead; ++number) {
            if (number <= paths.size())
                ini.setValue(RecentSection, recentKey(number), paths[number - 1].toUtf8());
            else
                ini.removeValue(RecentSection, recentKey(number));
        }
    });
}
