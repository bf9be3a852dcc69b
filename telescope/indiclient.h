#pragma once

#include "indireader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class QTcpSocket;

namespace indi {

// What the client keeps of a server, and how long it waits for it.
struct ClientLimits
{
    ReaderLimits reader;
    int maxDevices = 64;
    int maxPropertiesPerDevice = 1000;
    int connectTimeoutMs = 10000;
    // A message begun and not finished in this time ends the connection: a
    // server that drips its bytes would otherwise hold the client for ever.
    int unfinishedMessageMs = 10000;
};

// A client of one INDI server over TCP, on the Qt event loop (no thread of
// its own): the devices' properties as the server defines and updates
// them, and the new values the program asks for. Every failure of the
// server (refused, closed, malformed or oversized messages, too many
// properties, a message left unfinished) ends the connection and is told
// once through `failed`, with the user's text.
class Client : public QObject
{
    Q_OBJECT

public:
    enum class Status { Disconnected, Connecting, Connected };

    explicit Client(ClientLimits limits = {}, QObject *parent = nullptr);
    ~Client() override;

    void connectToServer(const QString &host, quint16 port);
    void disconnectFromServer();
    Status status() const { return m_status; }
    QString serverName() const; // "host:port"

    // The devices in the order the server named them.
    std::vector<QString> devices() const;
    const Vector *property(const QString &device, const QString &name) const;
    bool hasProperty(const QString &device, const QString &name) const { return property(device, name); }

    // New values for a property; only the members named are sent.
    void sendNumbers(const QString &device, const QString &name, const std::vector<std::pair<QString, double>> &values);
    // Switches: the members named are sent On, the others of `offs` Off.
    void sendSwitches(const QString &device, const QString &name, const QStringList &ons, const QStringList &offs = {});

    // Bytes the client holds for the server (read, not yet taken), for the
    // tests' bounds.
    qsizetype heldBytes() const;

signals:
    void statusChanged(indi::Client::Status status);
    void propertyDefined(const QString &device, const QString &name);
    void propertyUpdated(const QString &device, const QString &name);
    void propertyDeleted(const QString &device, const QString &name);
    void deviceMessage(const QString &device, const QString &text);
    void failed(const QString &problem);

private:
    void readBytes();
    void take(Message &message);
    void fail(const QString &problem);
    void setStatus(Status status);
    void send(const QByteArray &xml);
    void checkUnfinished();

    ClientLimits m_limits;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<Reader> m_reader;
    Status m_status = Status::Disconnected;
    QString m_host;
    quint16 m_port = 0;
    std::vector<QString> m_deviceOrder;
    std::map<QString, std::map<QString, Vector>> m_properties;
    QTimer m_connectTimer;
    QTimer m_unfinishedTimer;
    QElapsedTimer m_unfinishedFor;
};

} // namespace indi
