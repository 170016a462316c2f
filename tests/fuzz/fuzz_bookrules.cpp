// The book line rules: every line of every task source passes through them.
#include "fuzzcheck.h"

#include "publish/bookrules.h"
#include "util/stringutil.h"

using namespace BookRules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Reading the byte as signed lets the level fall outside the valid range on both sides: 0xFF
    // gives -1, 0x7F gives 127.
    const int level = int(int8_t(data[0]));
    const QString line = Fuzz::utf16(data + 1, size - 1);

    const QString heading = Heading(level, line);
    FUZZ_CHECK(heading.contains(line));
    FUZZ_CHECK(heading.startsWith(u'\\'));
    // An out-of-range level must act like the nearest valid one, so -1 has to yield the same
    // heading as 0.
    FUZZ_CHECK(heading == Heading(qBound(0, level, HeadingLevels - 1), line));

    // A line with "%" anywhere is never touched.
    for (const QString &marker : {HeadingMarker, ImageMarker, PlotMarker}) {
        if (RuleApplies(line, marker))
            FUZZ_CHECK(!line.contains(u'%') && line.contains(marker));
    }
    FUZZ_CHECK(!RuleApplies(line + u'%', ImageMarker));

    const QString numbered = NumberHeading(line, QStringLiteral("12"));
    // The 13-character prefix brings its own brace and takes the place of the line's, hence the
    // minus one: an 11-character "\section{X}" must grow to 23. A line without a brace passes
    // through the second condition.
    FUZZ_CHECK(numbered.size() == line.size() + QStringLiteral("{Aufgabe 12: ").size() - (line.contains(u'{') ? 1 : 0)
               || !line.contains(u'{'));
    FUZZ_CHECK(numbered.contains(QStringLiteral("{Aufgabe 12: ")));

    const QString name = ImageName(QStringLiteral("aImage"), level < 0 ? -level : level);
    FUZZ_CHECK(name.size() >= 9);
    const ImageLine image = RewriteImageLine(line, name);
    FUZZ_CHECK(image.line.endsWith(u'{' + name + u'}'));
    // Dropping the name and its two braces must leave an unaltered beginning of the input line.
    FUZZ_CHECK(line.startsWith(image.line.left(image.line.size() - name.size() - 2)));
    FUZZ_CHECK(!image.sourceName.contains(u'}'));
    FUZZ_CHECK(line.contains(image.sourceName));

    QStringList lines = line.split(u'\n');
    const QStringList before = lines;
    InsertSolutionHeading(lines, QStringLiteral("3"));
    FUZZ_CHECK(lines.size() == before.size() + 1);
    const qsizetype at = lines.indexOf(SolutionHeading(QStringLiteral("3")));
    FUZZ_CHECK(at >= 0);
    // Only lines starting with "%" may stand above the inserted heading.
    for (qsizetype i = 0; i < at; ++i)
        FUZZ_CHECK(lines.at(i).startsWith(u'%'));
    return 0;
}
