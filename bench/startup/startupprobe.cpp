// Linked into a program under measurement: when the program's first window
// has painted and its event loop is about to wait for input (start-up is
// over), prints "ready <peak resident kB>" and ends the process at once.

#include "processmemory.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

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
        std::printf("ready %ld\n", processStatusKb("VmHWM:"));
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
