// The usage-list reader: lists lie beside worksheets made elsewhere. A list that reads
// is written and read back to the same date, title and tasks.
#include "fuzzcheck.h"

#include "publish/usagelist.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString scratch(const char *name)
{
    static QTemporaryDir dir;
    return dir.path() + u'/' + QLatin1String(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = scratch("in.lst");
    {
        QFile f(in);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    UsageList list;
    if (!list.read(in))
        return 0;
    FUZZ_CHECK(list.made.isValid());
    for (const QString &rel : list.relPaths)
        FUZZ_CHECK(!rel.isEmpty() && !rel.contains(u'\\'));

    const QString out = scratch("out.lst");
    FUZZ_CHECK(list.write(out));
    UsageList again;
    FUZZ_CHECK(again.read(out));
    FUZZ_CHECK(again.made == list.made);
    // The list is UTF-8: text it cannot hold (a lone surrogate) settles after one write.
    if (Fuzz::validUtf16(list.title + list.relPaths.join(QString()))) {
        FUZZ_CHECK(again.title == list.title);
        FUZZ_CHECK(again.relPaths == list.relPaths);
    }
    return 0;
}
