// A framing plan from anywhere: reading either refuses it with a message
// or gives a plan that is written back as a file that reads to the same
// plan, whose request goes to its service's own host.

#include "framingplan.h"
#include "fuzzsupport.h"
#include "korvaneerror.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Settings settings;
    FramingPlan plan;
    try {
        plan = framingplan::parsePlan(bytes, settings);
    } catch (const KorvaneError &error) {
        fuzzsupport::require(!error.message().isEmpty(), "a refusal says why");
        return 0;
    }
    fuzzsupport::require(pictureRequestProblem(plan.source, plan.request, settings).isEmpty(),
                         "a plan read asks only its service's host");
    fuzzsupport::require(plan.layout == plan.layout.normalised(), "the layout is within the controls' ranges");
    try {
        fuzzsupport::require(framingplan::parsePlan(framingplan::planText(plan), settings) == plan,
                             "a plan written back reads as the same plan");
    } catch (const KorvaneError &) {
        fuzzsupport::require(false, "a plan written back reads again");
    }
    return 0;
}
