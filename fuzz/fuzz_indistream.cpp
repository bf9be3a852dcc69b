// The bytes of an INDI server, as our reader takes them: however they are
// split across reads, the reader yields the same messages and the same
// refusal (a size refusal aside, counted per read), and nothing it keeps
// passes its caps.

#include "fuzzsupport.h"
#include "indireader.h"

namespace {

struct Outcome
{
    std::vector<indi::Message> messages;
    bool failed = false;
    QString problem;
};

Outcome readSplit(QByteArrayView bytes, qsizetype step)
{
    indi::Reader reader;
    Outcome o;
    while (!bytes.isEmpty()) {
        const QByteArrayView piece = bytes.first(std::min(step, bytes.size()));
        bytes = bytes.sliced(piece.size());
        if (!reader.feed(piece, o.messages))
            break;
    }
    o.failed = reader.failed();
    o.problem = reader.problem();
    return o;
}

bool same(const indi::Message &a, const indi::Message &b)
{
    if (a.kind != b.kind || a.text != b.text || a.vector.device != b.vector.device || a.vector.name != b.vector.name
        || a.vector.type != b.vector.type || a.vector.state != b.vector.state
        || a.vector.members.size() != b.vector.members.size())
        return false;
    for (size_t i = 0; i < a.vector.members.size(); ++i)
        if (a.vector.members[i].name != b.vector.members[i].name || a.vector.members[i].value != b.vector.members[i].value)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome whole = readSplit(bytes, bytes.size() + 1);
    const indi::ReaderLimits limits;
    for (const indi::Message &m : whole.messages) {
        fuzzsupport::require(static_cast<int>(m.vector.members.size()) <= limits.maxMembers, "members within the cap");
        for (const indi::Member &member : m.vector.members)
            fuzzsupport::require(member.value.size() <= limits.maxValueChars, "values within the cap");
        (void)m.vector.number(u"RA"); // reading numbers never fails otherwise than by nullopt
    }
    fuzzsupport::require(whole.failed == !whole.problem.isEmpty(), "a refusal says why");

    for (qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(size / 2 + 1)}) {
        const Outcome split = readSplit(bytes, step);
        if (whole.problem.startsWith(QLatin1String("a message longer")) || split.problem.startsWith(QLatin1String("a message longer")))
            continue;
        fuzzsupport::require(split.failed == whole.failed, "the same refusal whatever the split");
        // A refused stream may end its messages at different points; an
        // accepted one yields the very same messages.
        if (!whole.failed) {
            fuzzsupport::require(split.messages.size() == whole.messages.size(), "the same messages whatever the split");
            for (size_t i = 0; i < whole.messages.size(); ++i)
                fuzzsupport::require(same(split.messages[i], whole.messages[i]), "the same message whatever the split");
        }
    }
    return 0;
}
