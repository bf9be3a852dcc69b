#pragma once

// Sites, targets and a recording NightLink for the night windows' tests.

#include "nightlink.h"
#include "site.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QTimeZone>

inline ObservingSite siteAt(const QString &name, double latitudeDeg, double longitudeDeg, double elevationM,
                            const QByteArray &zone)
{
    ObservingSite site;
    site.name = name;
    site.latitudeDeg = latitudeDeg;
    site.longitudeDeg = longitudeDeg;
    site.elevationM = elevationM;
    site.timeZoneId = zone;
    return site;
}

inline ObservingSite munich()
{
    return siteAt(QStringLiteral("Munich"), 48.1372, 11.5756, 520, "Europe/Berlin");
}

inline ObservingSite berlin()
{
    return siteAt(QStringLiteral("Berlin"), 52.52, 13.405, 34, "Europe/Berlin");
}

inline ObservingSite tromso()
{
    return siteAt(QStringLiteral("Tromsø"), 69.6492, 18.9553, 10, "Europe/Oslo");
}

inline ObservingSite nearSouthPole()
{
    return siteAt(QStringLiteral("Pole"), -89.9, 0.0, 2835, "Antarctica/McMurdo");
}

inline SkyTarget m31()
{
    return {QStringLiteral("M 31"), 10.6847, 41.2690};
}

inline SkyTarget m42()
{
    return {QStringLiteral("M 42"), 83.8221, -5.3911};
}

inline SkyTarget polaris()
{
    return {QStringLiteral("Polaris"), 37.9546, 89.2641};
}

inline QDateTime utcAt(int y, int m, int d, int h, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// The other windows as the night windows see them: a framed target, a
// camera frame, and the positions handed to the Surveys page.
struct RecordingNightLink : NightLink
{
    std::optional<SkyTarget> framed;
    CameraFrame frame{60, 40, 60, 40};
    QList<SkyTarget> taken;

    std::optional<SkyTarget> framedTarget() const override { return framed; }
    CameraFrame cameraFrame() const override { return frame; }
    void takeTarget(const SkyTarget &target) override { taken << target; }
};

// Sets the default locale for the scope of a test row.
struct DefaultLocale
{
    QLocale previous;
    explicit DefaultLocale(const QLocale &locale)
    {
        QLocale::setDefault(locale);
    }
    ~DefaultLocale() { QLocale::setDefault(previous); }
};

Q_DECLARE_METATYPE(ObservingSite)
Q_DECLARE_METATYPE(SkyTarget)
Q_DECLARE_METATYPE(std::optional<SkyTarget>)
