#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

// The bytes an INDI server sends, read into whole messages. The protocol is
// a stream of XML elements with no document around them; the reader wraps
// it in one and takes each top-level element as a message.
//
// The server is outside the program, so nothing it sends may grow without
// bound: a message larger than `maxMessageBytes`, a vector with more than
// `maxMembers` members, a value longer than `maxValueChars` or elements
// nested deeper than the protocol's three levels end the reading with a
// reason; so do malformed XML and bytes that are not UTF-8. After that the reader takes no more bytes.
namespace indi {

enum class Type { Number, Switch, Text, Light, Blob };
enum class State { Idle, Ok, Busy, Alert };
enum class Permission { ReadOnly, WriteOnly, ReadWrite };

struct Member
{
    QString name;
    QString label;
    QString value; // the element's text, trimmed
    QString format; // numbers: the printf-style format the device shows
    double minimum = 0, maximum = 0, step = 0; // numbers only

    // The value as a number: decimal, or sexagesimal ("12:30:15.5",
    // "-0 30 00") as the protocol allows; nullopt when it is neither.
    std::optional<double> number() const;
    bool isOn() const { return value == QLatin1String("On"); }
};

struct Vector
{
    Type type = Type::Number;
    QString device;
    QString name;
    QString label;
    QString group;
    QString rule; // switches: OneOfMany, AtMostOne, AnyOfMany
    State state = State::Idle;
    bool stateGiven = false; // a set message may leave the state as it was
    Permission permission = Permission::ReadWrite;
    std::vector<Member> members;

    const Member *member(QStringView name) const;
    std::optional<double> number(QStringView name) const;
    bool switchOn(QStringView name) const;
};

struct Message
{
    enum class Kind { Define, Set, Delete, Note };
    Kind kind = Kind::Note;
    Vector vector;   // Define and Set: the vector; Delete: device and name (an empty name: the whole device)
    QString text;    // a device's message (the message attribute or a <message> element)
};

struct ReaderLimits
{
    qsizetype maxMessageBytes = 1 << 20;
    int maxMembers = 1000;
    int maxValueChars = 64 * 1024;
};

class Reader
{
public:
    explicit Reader(ReaderLimits limits = {});

    // Reads `bytes` (any split of the stream) and appends every message
    // completed by them to `out`. Returns false once the stream is refused;
    // problem() then says why, and further bytes are ignored.
    bool feed(QByteArrayView bytes, std::vector<Message> &out);

    bool failed() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    // Inside a message that has not ended yet.
    bool insideMessage() const { return m_depth > 1; }

private:
    void take(std::vector<Message> &out);
    void startElement();
    void endElement(std::vector<Message> &out);
    void fail(const QString &problem);

    ReaderLimits m_limits;
    QXmlStreamReader m_xml;
    // The bytes checked as UTF-8 before the XML reader sees them: it lets
    // a bad byte pass or not depending on how the stream was split.
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    int m_depth = 0; // 0 outside the wrapper, 1 between messages
    qsizetype m_messageBytes = 0; // bytes taken since the message in progress began
    QString m_problem;

    // The message being read.
    QString m_element;
    Message m_message;
    bool m_known = false; // a message this reader keeps (else skipped whole)
    Member m_member;
    bool m_inMember = false;
    QString m_text;
};

QString stateName(State state);

} // namespace indi
