// The worksheet reader: a worksheet file comes with the collection and may name
// anything. Whatever it holds, only tasks inside the collection are taken, each once,
// and what is saved loads back as it was.
#include "fuzzcheck.h"

#include "collection/entryrules.h"
#include "collection/layout.h"
#include "publish/worksheet.h"
#include "util/stringutil.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly));
    f.write("Titel\r\n");
}

// A root with tasks, one beside it whose name begins with the root's, one outside
// reached through a planted link, and the worksheet directory.
QString root()
{
    static QTemporaryDir base;
    static const QString rootDir = [] {
        const QString b = base.path();
        for (const char *task : {"A/_001", "A/_002", "A/B/_003", "_004"})
            touch(b + QStringLiteral("/coll/") + QLatin1String(task) + u'/' + Layout::DescriptionFile);
        touch(b + QStringLiteral("/coll2/_001/") + Layout::DescriptionFile);
        touch(b + QStringLiteral("/out/_009/") + Layout::DescriptionFile);
        QFile::link(b + QStringLiteral("/out"), b + QStringLiteral("/coll/L"));
        QFile::link(b + QStringLiteral("/out/_009"), b + QStringLiteral("/coll/A/_010"));
        QDir().mkpath(b + QStringLiteral("/coll/") + Worksheet::Dir);
        return b + QStringLiteral("/coll/");
    }();
    return rootDir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Worksheet sheet;
    sheet.loadBytes(root(), Fuzz::bytes(data, size));
    QSet<QString> seen;
    for (const Worksheet::Entry &e : sheet.entries()) {
        FUZZ_CHECK(!seen.contains(e.relPath));
        seen.insert(e.relPath);
        FUZZ_CHECK(Worksheet::checkedTaskPath(root(), e.relPath) == e.relPath);
        FUZZ_CHECK(!e.relPath.split(PathDelim).contains(QStringLiteral("..")));
        // Neither the planted link nor the task behind it is taken.
        FUZZ_CHECK(!e.relPath.startsWith(QStringLiteral("L") + PathDelim) && !e.relPath.endsWith(QStringLiteral("_010")));
        FUZZ_CHECK(!e.label.isEmpty());
    }
    FUZZ_CHECK(sheet.count() <= 4);

    // Saved (as UTF-8) and loaded back, the worksheet is the same; text that UTF-8
    // cannot hold (a lone surrogate from a broken UTF-16 file) settles after one save.
    const auto sameSheet = [](const Worksheet &a, const Worksheet &b) {
        if (a.title != b.title || a.count() != b.count())
            return false;
        for (int i = 0; i < a.count(); ++i)
            if (a.entries().at(i).relPath != b.entries().at(i).relPath)
                return false;
        return true;
    };
    Worksheet again;
    again.loadBytes(root(), sheet.bytes());
    QString allText = sheet.title;
    for (const Worksheet::Entry &e : sheet.entries())
        allText += e.relPath;
    if (Fuzz::validUtf16(allText))
        FUZZ_CHECK(sameSheet(again, sheet));
    Worksheet third;
    third.loadBytes(root(), again.bytes());
    FUZZ_CHECK(sameSheet(third, again));

    const QString folder = Worksheet::SafeFolderName(sheet.title);
    FUZZ_CHECK(IsPortableName(folder) && !folder.startsWith(u'.'));
    return 0;
}
