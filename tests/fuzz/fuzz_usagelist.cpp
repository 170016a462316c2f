// The usage-list reader: lists lie beside worksheets made elsewhere. A list that reads
// is written and read back to the same date, title and tasks.
#include "fuzzcheck.h"

#include "publish/usagelist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UsageList list;
    if (!list.parse(Fuzz::bytes(data, size)))
        return 0;
    FUZZ_CHECK(list.made.isValid());
    for (const QString &rel : list.relPaths)
        FUZZ_CHECK(!rel.isEmpty() && !rel.contains(u'\\'));

    UsageList again;
    FUZZ_CHECK(again.parse(list.bytes()));
    FUZZ_CHECK(again.made == list.made);
    // The list is UTF-8: text it cannot hold (a lone surrogate) settles after one write.
    if (Fuzz::validUtf16(list.title + list.relPaths.join(QString()))) {
        FUZZ_CHECK(again.title == list.title);
        FUZZ_CHECK(again.relPaths == list.relPaths);
    }
    return 0;
}
