#include "configuration.h"

#include "inidocument.h"
#include "korvaneerror.h"
#include "numbertext.h"
#include "savefile.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char *SensorSection = "Sensore";
constexpr const char *TelescopeSection = "Telescopio";

// INI files hold 8-bit text in Windows-1252.
QString iniText(const QByteArray &value)
{
    return windows1252::decode(value);
}

// A decimal integer, or hexadecimal after "0x", that fits 32 bits; any
// other text is no number and gives the fallback.
int readInteger(const IniDocument &ini, const char *section, const char *key, int fallback)
{
    const std::optional<QByteArray> text = ini.value(section, key);
    if (!text || text->isEmpty())
        return fallback;
    QByteArrayView digits(*text);
    const bool negative = digits.startsWith('-');
    if (negative || digits.startsWith('+'))
        digits = digits.sliced(1);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.sliced(2);
    }
    if (digits.isEmpty() || digits.size() > 16)
        return fallback;
    qint64 value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return fallback;
        value = value * base + digit;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return fallback;
    return int(value);
}

double readNumber(const IniDocument &ini, const char *section, const char *key, double fallback)
{
    const std::optional<QByteArray> text = ini.value(section, key);
    if (!text)
        return fallback;
    // Infinity and not-a-number are no numbers either.
    return numbertext::parse(iniText(*text)).value_or(fallback);
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return file.readAll();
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
    QByteArray content;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    const IniDocument ini(content);
    if (const std::optional<QByteArray> model = ini.value(SensorSection, "Modello"))
        c.model = iniText(*model);
    // The binning goes to the stepper (1 to 5), which writes the field (1 to
    // 4): a 9 leaves the stepper at 5, so one step down still shows 4.
    c.binning = readInteger(ini, SensorSection, "Binning", 1);
    c.focalLength = std::clamp(readNumber(ini, TelescopeSection, "Focale", 1409), 1.0, 40000.0);
    c.aperture = std::clamp(readNumber(ini, TelescopeSection, "Apertura", 400), 1.0, 2000.0);
    return c;
}

void write(const QString &path, const Configuration &value)
{
    // Only the four values change; the rest of the file stays as written.
    IniDocument ini(QFileInfo::exists(path) ? fileContent(path) : QByteArray());
    ini.setValue(SensorSection, "Modello", windows1252::encode(value.model));
    ini.setValue(SensorSection, "Binning", QByteArray::number(value.binning));
    ini.setValue(TelescopeSection, "Focale", windows1252::encode(numbertext::general(value.focalLength)));
    ini.setValue(TelescopeSection, "Apertura", windows1252::encode(numbertext::general(value.aperture)));
    writeFileAtomically(path, ini.content());
}

} // namespace configuration
