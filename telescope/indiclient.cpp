/*
 * An INDI client over TCP. connectToServer opens the socket and a fresh Reader and asks for all
 * properties once connected. readBytes feeds the reader, and take applies each message to a
 * per-device property map, emitting defined, updated and deleted signals. Every failure goes
 * through fail, which tears everything down with disconnectFromServer before emitting failed. A
 * connect timer and an unfinished-message timer guard the connection, and ClientLimits bounds the
 * devices and properties held.
 */
#include "indiclient.h"

#include <QTcpSocket>
#include <QXmlStreamWriter>

#include <algorithm>

namespace indi {

namespace {

// Bytes taken from the socket at a time, and what the socket may hold
// unread: the reader refuses an oversized message long before either
// matters.
constexpr qint64 ReadBytes = 64 * 1024;

// Numbers go out with a point and enough digits for a hundredth of an
// arc-second in hours.
QString numberText(double value)
{
    // 5.575 goes out as "5.575000000".
    return QString::number(value, 'f', 9);
}

} // namespace

Client::Client(ClientLimits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("No answer from the INDI server at %1 within %2 seconds.")
                 .arg(serverName())
                 .arg(m_limits.connectTimeoutMs / 1000));
    });
    // The poll runs at a tenth of the limit but at least every 100 ms: 30000 ms gives 3000, 500
    // gives 100.
    m_unfinishedTimer.setInterval(std::max(100, m_limits.unfinishedMessageMs / 10));
    connect(&m_unfinishedTimer, &QTimer::timeout, this, &Client::checkUnfinished);
}

Client::~Client()
{
    // Signals are cut first so that what abort emits cannot run fail during destruction.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QString Client::serverName() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void Client::connectToServer(const QString &host, quint16 port)
{
    // An earlier connection is torn down first, which clears its properties and emits their
    // deletions.
    disconnectFromServer();
    m_host = host;
    m_port = port;
    // A fresh reader, so no partial message from an earlier connection carries over.
    m_reader = std::make_unique<Reader>(m_limits.reader);
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(ReadBytes);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        // The status must be Connected before the request, because send drops anything while it is
        // not.
        setStatus(Status::Connected);
        send(QByteArrayLiteral("<getProperties version=\"1.7\"/>\n"));
        m_unfinishedTimer.start();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &Client::readBytes);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            fail(QStringLiteral("The INDI server at %1 closed the connection.").arg(serverName()));
        else if (m_status == Status::Connecting)
            fail(QStringLiteral("Could not connect to the INDI server at %1: %2.")
                     .arg(serverName(), m_socket->errorString()));
        else
            fail(QStringLiteral("The connection to the INDI server at %1 failed: %2.")
                     .arg(serverName(), m_socket->errorString()));
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_status != Status::Disconnected)
            fail(QStringLiteral("The INDI server at %1 closed the connection.").arg(serverName()));
    });
    // Connecting is set before connectToHost so that an immediate error gets the "Could not
    // connect" text.
    setStatus(Status::Connecting);
    m_connectTimer.start(m_limits.connectTimeoutMs);
    m_socket->connectToHost(host, port);
}

void Client::disconnectFromServer()
{
    m_connectTimer.stop();
    m_unfinishedTimer.stop();
    if (m_socket) {
        // The member is cleared before abort so handlers reached meanwhile see no socket.
        // deleteLater is used because this can run inside one of the socket's own signals, through
        // readBytes and fail.
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_reader.reset();
    // Device names are copied before clearing so that one propertyDeleted with an empty name,
    // meaning the whole device, goes out per device. This happens only when something was held.
    const bool had = !m_properties.empty();
    std::vector<QString> devices = m_deviceOrder;
    m_properties.clear();
    m_deviceOrder.clear();
    if (had)
        for (const QString &device : devices)
            emit propertyDeleted(device, QString());
    setStatus(Status::Disconnected);
}

std::vector<QString> Client::devices() const
{
    return m_deviceOrder;
}

const Vector *Client::property(const QString &device, const QString &name) const
{
    const auto d = m_properties.find(device);
    if (d == m_properties.end())
        return nullptr;
    const auto p = d->second.find(name);
    // The pointer stays valid until the property or its device is deleted or the client
    // disconnects.
    return p == d->second.end() ? nullptr : &p->second;
}

void Client::sendNumbers(const QString &device, const QString &name,
                         const std::vector<std::pair<QString, double>> &values)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("newNumberVector"));
    w.writeAttribute(QStringLiteral("device"), device);
    w.writeAttribute(QStringLiteral("name"), name);
    for (const auto &[member, value] : values) {
        w.writeStartElement(QStringLiteral("oneNumber"));
        w.writeAttribute(QStringLiteral("name"), member);
        w.writeCharacters(numberText(value));
        w.writeEndElement();
    }
    w.writeEndElement();
    xml += '\n';
    send(xml);
}

void Client::sendSwitches(const QString &device, const QString &name, const QStringList &ons, const QStringList &offs)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("newSwitchVector"));
    w.writeAttribute(QStringLiteral("device"), device);
    w.writeAttribute(QStringLiteral("name"), name);
    const auto one = [&w](const QString &member, bool on) {
        w.writeStartElement(QStringLiteral("oneSwitch"));
        w.writeAttribute(QStringLiteral("name"), member);
        w.writeCharacters(on ? QStringLiteral("On") : QStringLiteral("Off"));
        w.writeEndElement();
    };
    // Switches turned on are written before those turned off.
    for (const QString &member : ons)
        one(member, true);
    for (const QString &member : offs)
        one(member, false);
    w.writeEndElement();
    xml += '\n';
    send(xml);
}

qsizetype Client::heldBytes() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void Client::send(const QByteArray &xml)
{
    // Anything sent while not connected is dropped without notice.
    if (m_socket && m_status == Status::Connected)
        m_socket->write(xml);
}

void Client::readBytes()
{
    std::vector<Message> messages;
    // Socket and reader are checked each round because take or fail may have disconnected.
    while (m_socket && m_reader && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(ReadBytes);
        if (!m_reader->feed(bytes, messages)) {
            fail(QStringLiteral("The INDI server at %1 sent %2; disconnected.").arg(serverName(), m_reader->problem()));
            return;
        }
        // Messages are taken as they come, so a flood of them is never held.
        QPointer<Client> alive(this);
        for (Message &message : messages) {
            take(message);
            if (!alive || !m_socket)
                return;
        }
        messages.clear();
    }
    // The clock starts when a read first ends inside a message and keeps running across reads
    // until the reader is between messages again.
    if (m_reader && m_reader->insideMessage()) {
        if (!m_unfinishedFor.isValid())
            m_unfinishedFor.start();
    } else {
        m_unfinishedFor.invalidate();
    }
}

void Client::checkUnfinished()
{
    if (m_unfinishedFor.isValid() && m_unfinishedFor.elapsed() > m_limits.unfinishedMessageMs)
        fail(QStringLiteral("The INDI server at %1 left a message unfinished for more than %2 s; disconnected.")
                 .arg(serverName())
                 .arg(m_limits.unfinishedMessageMs / 1000.0));
}

void Client::take(Message &message)
{
    Vector &v = message.vector;
    // A message's text is emitted before its property change, whatever its kind.
    if (!message.text.isEmpty())
        emit deviceMessage(v.device, message.text);
    switch (message.kind) {
    case Message::Kind::Define: {
        auto device = m_properties.find(v.device);
        if (device == m_properties.end()) {
            // Only a new device counts against maxDevices; redefining a known one does not.
            if (static_cast<int>(m_properties.size()) >= m_limits.maxDevices) {
                fail(QStringLiteral("The INDI server at %1 defined more than %2 devices; disconnected.")
                         .arg(serverName())
                         .arg(m_limits.maxDevices));
                return;
            }
            device = m_properties.emplace(v.device, std::map<QString, Vector>{}).first;
            m_deviceOrder.push_back(v.device);
        }
        auto &props = device->second;
        // Redefining an existing property replaces it without counting against the limit.
        if (!props.contains(v.name) && static_cast<int>(props.size()) >= m_limits.maxPropertiesPerDevice) {
            fail(QStringLiteral("The INDI server at %1 defined more than %2 properties for one device; disconnected.")
                     .arg(serverName())
                     .arg(m_limits.maxPropertiesPerDevice));
            return;
        }
        // Device and name are copied before v is moved from.
        const QString device_ = v.device, name = v.name;
        props[name] = std::move(v);
        emit propertyDefined(device_, name);
        break;
    }
    case Message::Kind::Set: {
        auto device = m_properties.find(v.device);
        if (device == m_properties.end())
            return;
        auto p = device->second.find(v.name);
        // A set for an unknown property, or one of another type, is ignored.
        if (p == device->second.end() || p->second.type != v.type)
            return;
        Vector &held = p->second;
        if (v.stateGiven)
            held.state = v.state;
        // Values are copied by member name; unknown names are ignored, and members not in the
        // message keep their values.
        for (const Member &m : v.members)
            for (Member &h : held.members)
                if (h.name == m.name)
                    h.value = m.value;
        emit propertyUpdated(v.device, v.name);
        break;
    }
    case Message::Kind::Delete: {
        auto device = m_properties.find(v.device);
        if (device == m_properties.end())
            return;
        // An empty name deletes the whole device and its place in the order.
        if (v.name.isEmpty()) {
            m_properties.erase(device);
            m_deviceOrder.erase(std::remove(m_deviceOrder.begin(), m_deviceOrder.end(), v.device), m_deviceOrder.end());
        } else {
            device->second.erase(v.name);
        }
        // Emitted even when the named property was not held, since erasing an absent key does
        // nothing.
        emit propertyDeleted(v.device, v.name);
        break;
    }
    case Message::Kind::Note:
        break;
    }
}

void Client::fail(const QString &problem)
{
    // An already finished teardown returns, so failed is not emitted a second time.
    if (m_status == Status::Disconnected && !m_socket)
        return;
    disconnectFromServer();
    emit failed(problem);
}

void Client::setStatus(Status status)
{
    // A status equal to the current one emits nothing.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

} // namespace indi
