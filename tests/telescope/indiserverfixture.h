#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <memory>

// The field's own INDI server with its telescope and rotator simulators on
// a free loopback port. The drivers keep their configuration under $HOME,
// so they get a home of their own: every run starts from the drivers'
// defaults, whatever the user's ~/.indi holds.
class IndiServerProcess
{
public:
    IndiServerProcess() = default;
    IndiServerProcess(const IndiServerProcess &) = delete;
    IndiServerProcess &operator=(const IndiServerProcess &) = delete;
    ~IndiServerProcess() { stop(); }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("indiserver")).isEmpty(); }

    // Starts the server (its local socket in its own home, not the shared
    // /tmp/indiserver) and waits until it takes connections. A port
    // found free may be taken before the server binds it (other programs
    // run tests too): then another one.
    bool start(const QStringList &drivers = {QStringLiteral("indi_simulator_telescope"),
                                             QStringLiteral("indi_simulator_rotator")})
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (startOnce(drivers))
                return true;
        return false;
    }

    // Kills the server and its drivers at once, as a crash would.
    void kill()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            ::kill(-static_cast<pid_t>(m_process->processId()), SIGKILL);
            m_process->waitForFinished(10000);
        }
    }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            ::kill(-static_cast<pid_t>(m_process->processId()), SIGTERM);
            if (!m_process->waitForFinished(5000))
                kill();
        }
        m_process.reset();
    }

    quint16 port() const { return m_port; }

private:
    bool startOnce(const QStringList &drivers)
    {
        stop();
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::Any, 0))
                return false;
            m_port = probe.serverPort();
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment);
        m_process->setWorkingDirectory(m_home.path());
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        // The drivers start in the server's process group, so stopping it
        // stops them too.
        m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process->start(QStringLiteral("indiserver"),
                         QStringList{QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-u"),
                                     m_home.filePath(QStringLiteral("indiserver"))} + drivers);
        if (!m_process->waitForStarted(10000))
            return false;
        // Taking connections once the socket answers; a server that could
        // not bind its port has ended.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (m_process->state() == QProcess::NotRunning)
                return false;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return m_process->state() != QProcess::NotRunning;
            QTest::qWait(100);
        }
        return false;
    }

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
