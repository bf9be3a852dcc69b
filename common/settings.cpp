#include "settings.h"

#include "korvaneerror.h"
#include "savefile.h"

#include <QFile>
#include <QFileInfo>

#include <SimpleIni.h>

namespace {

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
    };
    return keys;
}

// The file's lines as the INI library should see them, read the way the
// configuration files are: a UTF-8 byte-order mark at the start of a line
// (left where an editor joined two files) is dropped, and a section header
// without its closing bracket ("[Hosts") is closed, so that neither swallows
// the line after it or hides the section it names.
QByteArray normalisedLines(const QByteArray &content)
{
    QByteArray result;
    result.reserve(content.size() + 16);
    QByteArray lines = content;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    for (QByteArray line : lines.split('\n')) {
        line = line.trimmed();
        while (line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3).trimmed();
        if (line.startsWith('[') && !line.contains(']'))
            line += ']';
        result += line + '\n';
    }
    return result;
}

Settings &installedSettings()
{
    static Settings value;
    return value;
}

QString &settingsFile()
{
    static QString path;
    return path;
}

// The text with `key` of `section` set to `value`: the key's line replaced
// where the section has it, else added at the end of the section, else a
// new section at the end. Section and key names compare without case, as
// the reader takes them.
QByteArray withValue(const QByteArray &content, const char *section, const char *key, const QByteArray &value)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray header = QByteArray("[") + section + "]";
    const QByteArray newLine = QByteArray(key) + "=" + value;
    bool inSection = false;
    int sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            if (inSection)
                break;
            inSection = line.toLower() == header.toLower();
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.isEmpty() && !line.startsWith(';'))
            sectionEnd = i + 1;
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed().toLower() == QByteArray(key).toLower()) {
            lines[i] = newLine;
            return lines.join('\n') + '\n';
        }
    }
    if (sectionEnd >= 0)
        lines.insert(sectionEnd, newLine);
    else
        lines << QByteArray() << header << newLine;
    return lines.join('\n') + '\n';
}

} // namespace

Settings::Settings()
{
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
    const QByteArray content = normalisedLines(file.readAll());

    CSimpleIniA ini;
    ini.SetUnicode(true);
    if (ini.LoadData(content.constData(), content.size()) < 0)
        throw KorvaneError(QStringLiteral("Cannot read settings file \"%1\".").arg(path));
    for (const SettingKey &key : settingKeys()) {
        const char *value = ini.GetValue(key.section, key.key, nullptr);
        if (value)
            result.*key.member = QString::fromUtf8(value).trimmed();
    }
    return result;
}

void Settings::writeDefaults(const QString &path)
{
    QByteArray text = "; Korvane settings. Every line shows the value the program uses when the\n"
                      "; line is missing; change a value here to point the program elsewhere.\n";
    const char *section = "";
    for (const SettingKey &key : settingKeys()) {
        if (qstrcmp(section, key.section) != 0) {
            section = key.section;
            text += QByteArray("\n[") + section + "]\n";
        }
        text += QByteArray("; ") + key.comment + "\n" + key.key + "=" + key.defaultValue + "\n";
    }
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

void changeSetting(QString Settings::*member, const QString &value)
{
    installedSettings().*member = value;
    const QString &path = settingsFile();
    if (path.isEmpty())
        return;
    for (const SettingKey &key : settingKeys()) {
        if (key.member != member)
            continue;
        QByteArray content;
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
            content = file.readAll();
        }
        writeFileAtomically(path, withValue(content, key.section, key.key, value.toUtf8()));
        return;
    }
}
