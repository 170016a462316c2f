// The start switches: whatever the parameters, one decision, and it is consistent.
#include "fuzzcheck.h"

#include "app/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList params = Fuzz::parts(data, size);
    const StartSwitches sw = ParseSwitches(params);
    const StartMode mode = DecideMode(params);
    const StartFlags flags = WindowStartFlags(params);

    // With exactly two parameters the letter may keep its case; for any other count it must
    // already be upper case.
    FUZZ_CHECK(sw.letter == sw.letter.toUpper() || params.size() == 2);
    FUZZ_CHECK(!sw.onlyPdf || params.size() == 2);
    FUZZ_CHECK(params.size() <= 2 || (sw.letter == u'H' && !sw.onlyPdf));
    if (params.isEmpty())
        FUZZ_CHECK(mode == StartMode::Window);
    if (params.size() == 1 && !params.front().startsWith(u'/'))
        FUZZ_CHECK(sw.letter == u'H');

    // Each flag counts as 0 or 1, so the sum tells how many are set; two at once would break the
    // check below, as would one set without exactly one parameter.
    const int set = int(flags.webAtStart) + int(flags.bookAtStart) + int(flags.ebookAtStart);
    FUZZ_CHECK(set <= 1);
    FUZZ_CHECK(set == 0 || params.size() == 1);
    // A start flag opens the window.
    FUZZ_CHECK(set == 0 || mode == StartMode::Window);
    return 0;
}
