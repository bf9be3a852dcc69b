// What the download routines read themselves of a server's reply, on the
// way in: the head's lines (status line, reason phrase, Location, the
// framing headers, checked before libcurl's own reading counts) and the
// end-of-image walk over a JPEG body. Properties: a status is three digits
// from 100 up; a refusal always says why; a JPEG that runs to its end
// still does with bytes after it, and holds an end-of-image marker.

#include "fuzzsupport.h"
#include "jpegend.h"
#include "replyheaders.h"

#include <QByteArray>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        ReplyHead head;
        for (const QByteArray &line : bytes.split('\n')) {
            const bool accepted = head.addLine(line + '\n');
            fuzzsupport::require(accepted == head.problem().isEmpty(), "a refusal says why");
            if (!accepted)
                break;
            fuzzsupport::require(head.status().status >= 100 && head.status().status <= 999,
                                 "a status has three digits");
        }
        if (const std::optional<StatusLine> status = parseStatusLine(bytes.left(bytes.indexOf('\n'))))
            fuzzsupport::require(status->status >= 100 && status->status <= 999, "a status line's status has three digits");
    } else {
        const QByteArray jpeg = "\xFF\xD8" + bytes;
        if (jpegRunsToItsEnd(jpeg)) {
            fuzzsupport::require(jpegRunsToItsEnd(jpeg + QByteArray(7, '\xFF')), "bytes after the end do not matter");
            fuzzsupport::require(jpeg.contains("\xFF\xD9"), "a whole JPEG holds an end-of-image marker");
        }
    }
    return 0;
}
