/*
 * Turns the byte stream of an INDI server into whole messages. Reader::feed cuts the bytes into
 * pieces, checks each as UTF-8 and hands it to a QXmlStreamReader primed with an opening wrapper
 * tag. Then take pulls tokens: startElement and endElement track the depth and build the message
 * and its members, and endElement appends each finished message that is kept to the caller's
 * vector. Any broken limit goes through fail, which keeps the first reason and stops all further
 * reading. The Member and Vector helpers read values out of finished messages.
 */
#include "indireader.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace indi {

namespace {

// Each piece handed to the XML reader at once: the message size is counted
// per piece, so a message is refused at most one piece past its limit.
constexpr qsizetype PieceBytes = 64 * 1024;
// The protocol nests three levels: the wrapper, a message, its members.
constexpr int MaxDepth = 3;

// Exact, case-sensitive match on the part of the element name between "def"/"set" and "Vector";
// any other kind gives nullopt, and the whole message is then skipped.
std::optional<Type> vectorType(QStringView kind)
{
    if (kind == u"Number")
        return Type::Number;
    if (kind == u"Switch")
        return Type::Switch;
    if (kind == u"Text")
        return Type::Text;
    if (kind == u"Light")
        return Type::Light;
    if (kind == u"BLOB")
        return Type::Blob;
    return std::nullopt;
}

// Any other text gives Idle, and so does an absent attribute (an empty view); Vector::stateGiven
// tells the two apart.
State parseState(QStringView text)
{
    if (text == u"Ok")
        return State::Ok;
    if (text == u"Busy")
        return State::Busy;
    if (text == u"Alert")
        return State::Alert;
    return State::Idle;
}

// Anything but "ro" or "wo" counts as read-write, an absent attribute and "rw" included.
Permission parsePermission(QStringView text)
{
    if (text == u"ro")
        return Permission::ReadOnly;
    if (text == u"wo")
        return Permission::WriteOnly;
    return Permission::ReadWrite;
}

// Infinity and NaN are refused along with text that does not parse, so no later arithmetic sees
// them.
std::optional<double> plainNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // C locale whatever the user's
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> Member::number() const
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Sexagesimal only when a colon or space is present; "12.5" goes straight to plainNumber.
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char(' ')))
        return plainNumber(text);
    // Sexagesimal: up to three parts, the sign of the first for the whole.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[: ]+")));
    // A value such as "1:2:3:4", with more than three parts, is refused.
    if (parts.size() > 3)
        return std::nullopt;
    // The sign is read from the text, not from the first part's value, because "-0 30 00" parses
    // its first part as zero: the total is 0 + 30/60 + 0/3600 = 0.5, returned as -0.5.
    const bool negative = text.startsWith(QLatin1Char('-'));
    double total = 0;
    double unit = 1;
    for (int i = 0; i < parts.size(); ++i) {
        std::optional<double> part = plainNumber(i == 0 ? QStringView(parts[i]) : QStringView(parts[i]));
        // Minutes and seconds must lie in [0, 60); an empty part, as in "12:", fails plainNumber
        // and refuses the whole value.
        if (!part || (i > 0 && (*part < 0 || *part >= 60)))
            return std::nullopt;
        // Each part is worth a sixtieth of the one before: "12:30:15.5" gives 12 + 30/60 +
        // 15.5/3600 ≈ 12.5043.
        total += std::fabs(*part) * unit;
        unit /= 60;
    }
    return negative ? -total : total;
}

const Member *Vector::member(QStringView memberName) const
{
    // Linear search; with duplicate names the first member wins.
    for (const Member &m : members)
        if (m.name == memberName)
            return &m;
    return nullptr;
}

std::optional<double> Vector::number(QStringView memberName) const
{
    const Member *m = member(memberName);
    return m ? m->number() : std::nullopt;
}

bool Vector::switchOn(QStringView memberName) const
{
    const Member *m = member(memberName);
    return m && m->isOn();
}

// The wrapper is opened and never closed, so the server's top-level elements become children of
// one document and the reader always stops at a premature end of document, which take treats as
// waiting for more bytes.
Reader::Reader(ReaderLimits limits)
    : m_limits(limits)
{
    m_xml.addData(QByteArrayLiteral("<indi>"));
}

bool Reader::feed(QByteArrayView bytes, std::vector<Message> &out)
{
    while (!failed() && !bytes.isEmpty()) {
        // For example, 150 KB arrive as pieces of 64, 64 and 22 KB, each checked and parsed before
        // the next is cut.
        const QByteArrayView piece = bytes.first(std::min(bytes.size(), PieceBytes));
        bytes = bytes.sliced(piece.size());
        // The decoder keeps its state between calls, so a multi-byte character cut between two
        // pieces or two feeds is not an error; only a real bad sequence sets hasError.
        const QString checked = m_utf8.decode(piece); // converted here, not lazily
        Q_UNUSED(checked);
        if (m_utf8.hasError()) {
            fail(QStringLiteral("bytes that are not UTF-8"));
            break;
        }
        m_xml.addData(piece.toByteArray());
        take(out);
        if (failed())
            break;
        // Counted after take, so a message that ends within this piece adds nothing; startElement
        // reset the count when the message began, so the piece where it started counts in full.
        if (insideMessage()) {
            m_messageBytes += piece.size();
            if (m_messageBytes > m_limits.maxMessageBytes)
                fail(QStringLiteral("a message longer than %1 KB").arg(m_limits.maxMessageBytes / 1024));
        }
    }
    return !failed();
}

void Reader::take(std::vector<Message> &out)
{
    while (!failed()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // readNext returns Invalid both when the bytes run out mid-token and on a real error; the
        // check after the loop tells the two apart.
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::StartElement)
            startElement();
        else if (token == QXmlStreamReader::EndElement)
            endElement(out);
        else if (token == QXmlStreamReader::Characters && m_depth >= 2 && m_known) {
            // Text reaches here only inside a kept message: at depth 2 for a message's own text,
            // at 3 for a member's value. The limit covers the text gathered so far plus the new
            // chunk, so a value split over many tokens is still bounded.
            if (m_text.size() + m_xml.text().size() > m_limits.maxValueChars)
                fail(QStringLiteral("a value longer than %1 characters").arg(m_limits.maxValueChars));
            else
                m_text += m_xml.text();
        }
    }
    // A premature end only means more of the stream is to come; any other XML error refuses the
    // stream.
    if (!failed() && m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        fail(QStringLiteral("malformed XML (%1, line %2, column %3)")
                 .arg(m_xml.errorString())
                 .arg(m_xml.lineNumber())
                 .arg(m_xml.columnNumber()));
}

void Reader::startElement()
{
    // Raised before the check so the depth stays matched with the decrement in endElement.
    ++m_depth;
    if (m_depth > MaxDepth) {
        fail(QStringLiteral("elements nested deeper than the protocol's"));
        return;
    }
    if (m_depth == 1)
        return; // the wrapper
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const auto attribute = [&attributes](const char *name) {
        return attributes.value(QLatin1String(name)).toString();
    };
    if (m_depth == 2) {
        // Each new message starts its byte count, message, text and known flag afresh.
        m_messageBytes = 0;
        m_element = m_xml.name().toString();
        m_message = Message{};
        m_text.clear();
        m_known = true;
        Vector &v = m_message.vector;
        v.device = attribute("device");
        v.name = attribute("name");
        QStringView element = m_element;
        if (element.startsWith(u"def") && element.endsWith(u"Vector"))
            m_message.kind = Message::Kind::Define;
        else if (element.startsWith(u"set") && element.endsWith(u"Vector"))
            m_message.kind = Message::Kind::Set;
        else if (element == u"delProperty")
            m_message.kind = Message::Kind::Delete;
        else if (element == u"message")
            m_message.kind = Message::Kind::Note;
        else
            m_known = false; // another client's requests, pings: not ours
        if (m_known && (m_message.kind == Message::Kind::Define || m_message.kind == Message::Kind::Set)) {
            // Cuts the three-letter prefix and the six letters of "Vector": "defNumberVector" (15
            // characters) gives sliced(3, 6) = "Number". The startsWith/endsWith tests guarantee
            // at least nine characters, so the slice stays in range; "defVector" gives an empty
            // kind and is skipped.
            const std::optional<Type> type = vectorType(element.sliced(3, element.size() - 9));
            if (!type)
                m_known = false;
            else
                v.type = *type;
        }
        v.label = attribute("label");
        v.group = attribute("group");
        v.rule = attribute("rule");
        // A missing state parses as Idle, so its presence is recorded apart for set messages that
        // keep the old state.
        v.stateGiven = attributes.hasAttribute(QLatin1String("state"));
        v.state = parseState(attributes.value(QLatin1String("state")));
        v.permission = parsePermission(attributes.value(QLatin1String("perm")));
        m_message.text = attribute("message");
        return;
    }
    // A member of a vector.
    if (!m_known)
        return;
    // Members of a skipped message are not read, though their depth is still counted. The count is
    // checked before a member is built, so it never passes maxMembers.
    if (static_cast<int>(m_message.vector.members.size()) >= m_limits.maxMembers) {
        fail(QStringLiteral("a property with more than %1 members").arg(m_limits.maxMembers));
        return;
    }
    m_member = Member{};
    m_member.name = attribute("name");
    m_member.label = attribute("label");
    m_member.format = attribute("format");
    // A missing or non-numeric min, max or step becomes 0.
    m_member.minimum = plainNumber(attributes.value(QLatin1String("min"))).value_or(0);
    m_member.maximum = plainNumber(attributes.value(QLatin1String("max"))).value_or(0);
    m_member.step = plainNumber(attributes.value(QLatin1String("step"))).value_or(0);
    m_inMember = true;
    m_text.clear();
}

void Reader::endElement(std::vector<Message> &out)
{
    --m_depth;
    // After the decrement, depth 2 means a member element closed; m_inMember is set only for
    // members of kept messages.
    if (m_depth == 2 && m_inMember) {
        m_member.value = m_text.trimmed();
        m_message.vector.members.push_back(std::move(m_member));
        m_inMember = false;
        m_text.clear();
    } else if (m_depth == 1) {
        if (m_known) {
            // A <message> element may carry its text as content instead of in the message
            // attribute; the attribute wins when both are given.
            if (m_message.kind == Message::Kind::Note && m_message.text.isEmpty())
                m_message.text = m_text.trimmed();
            out.push_back(std::move(m_message));
        }
        // Reset whether or not the message was kept, so a skipped message leaves nothing for the
        // next.
        m_message = Message{};
        m_text.clear();
        m_messageBytes = 0;
    }
}

void Reader::fail(const QString &problem)
{
    // Only the first reason is kept; later failures still clear the state.
    if (m_problem.isEmpty())
        m_problem = problem;
    m_text.clear();
    m_message = Message{};
    // After this readNext has nothing to return, and feed and take both stop on failed().
    m_xml.clear(); // drops what the XML reader still holds
}

QString stateName(State state)
{
    switch (state) {
    case State::Idle:
        return QStringLiteral("Idle");
    case State::Ok:
        return QStringLiteral("Ok");
    case State::Busy:
        return QStringLiteral("Busy");
    case State::Alert:
        return QStringLiteral("Alert");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

} // namespace indi
