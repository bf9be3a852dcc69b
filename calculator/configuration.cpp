#include "configuration.h"

#include "korvaneerror.h"
#include "numbertext.h"
#include "savefile.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SimpleIni.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char *SensorSection = "Sensore";
constexpr const char *TelescopeSection = "Telescopio";

// INI files hold 8-bit text in Windows-1252.
QString iniText(const char *value)
{
    return windows1252::decode(QByteArrayView(value, qstrlen(value)));
}

double readNumber(const CSimpleIniA &ini, const char *section, const char *key, double fallback)
{
    const char *text = ini.GetValue(section, key, nullptr);
    if (!text)
        return fallback;
    return numbertext::parse(iniText(text)).value_or(fallback);
}

double clampField(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

} // namespace

namespace configuration {

QString withIniExtension(const QString &name)
{
    // Only a to z change case: a dotless i (U+0131) does not make ".INI".
    QString last = name.right(4);
    for (QChar &c : last)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (last == QLatin1String(".INI"))
        return name;
    return name + QLatin1String(".ini");
}

QString resolvePath(const QString &name, bool inProgramFolder, const QString &programFolder)
{
    return inProgramFolder ? QDir(programFolder).filePath(name) : name;
}

Configuration read(const QString &path)
{
    Configuration c;
    CSimpleIniA ini;
    ini.SetUnicode(false);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        if (ini.LoadData(content.constData(), content.size()) < 0)
            ini.Reset();
    }
    if (const char *model = ini.GetValue(SensorSection, "Modello", nullptr))
        c.model = iniText(model);
    // SimpleIni reads "0x" texts as hexadecimal and gives the default for
    // anything that is not an integer.
    // The binning goes to the stepper (1 to 5), which writes the field (1 to
    // 4): a 9 leaves the stepper at 5, so one step down still shows 4.
    c.binning = int(std::clamp<long>(ini.GetLongValue(SensorSection, "Binning", 1), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
    c.focalLength = clampField(readNumber(ini, TelescopeSection, "Focale", 1409), 1, 40000);
    c.aperture = clampField(readNumber(ini, TelescopeSection, "Apertura", 400), 1, 2000);
    return c;
}

void write(const QString &path, const Configuration &value)
{
    CSimpleIniA ini;
    ini.SetUnicode(false);
    ini.SetSpaces(false); // "Modello=TC-211", as every configuration file reads
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        const QByteArray content = file.readAll();
        ini.LoadData(content.constData(), content.size());
    }
    const QByteArray model = windows1252::encode(value.model);
    const QByteArray binning = QByteArray::number(value.binning);
    const QByteArray focal = numbertext::general(value.focalLength).toUtf8();
    const QByteArray aperture = numbertext::general(value.aperture).toUtf8();
    ini.SetValue(SensorSection, "Modello", model.constData());
    ini.SetValue(SensorSection, "Binning", binning.constData());
    ini.SetValue(TelescopeSection, "Focale", focal.constData());
    ini.SetValue(TelescopeSection, "Apertura", aperture.constData());

    std::string text;
    ini.Save(text);
    writeFileAtomically(path, QByteArray::fromStdString(text));
}

} // namespace configuration
