// Linked into a program under measurement: when the program's first window
// has painted and its event loop is about to wait for input (start-up is
// over), prints "ready <peak resident kB> <processor ms>" (user and system
// time of all its threads) and ends the process at once.

#include "processmemory.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

class StartupProbe : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            m_painted = true;
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                    &StartupProbe::idle);
        }
        return false;
    }

private:
    void idle()
    {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        const long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        std::printf("ready %ld %ld\n", processStatusKb("VmHWM:"), cpuMs);
        std::fflush(stdout);
        std::_Exit(0);
    }

    bool m_painted = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new StartupProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
