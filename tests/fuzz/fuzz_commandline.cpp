// The command-line splitter and the quoting of every path handed to a program: any
// argument, quoted, must come back from the splitter exactly as it was.
#include "fuzzcheck.h"

#include "typeset/programrunner.h"

namespace {

QString joined(const QStringList &args)
{
    QStringList quoted;
    for (const QString &a : args)
        quoted.append(QuotedParameter(a));
    return quoted.join(u' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input as arguments: quoting them and splitting the line gives them back,
    // also where only the arguments that need it are quoted (a program started on
    // Windows).
    const QStringList args = Fuzz::parts(data, size);
    FUZZ_CHECK(SplitCommandLine(joined(args)) == args);
    FUZZ_CHECK(SplitCommandLine(CommandLineText(args)) == args);

    // The input as a parameter line: what the splitter makes of it quotes back to
    // the same arguments, and no argument of a line is ever lost into another.
    const QString line = Fuzz::utf16(data, size);
    const QStringList split = SplitCommandLine(line);
    FUZZ_CHECK(SplitCommandLine(joined(split)) == split);
    qsizetype total = 0;
    for (const QString &a : split)
        total += a.size();
    FUZZ_CHECK(total <= line.size());

    // A template's parameters with a quoted path in them, as the chains build them.
    if (!args.isEmpty()) {
        const QString withPath = QStringLiteral("-interaction=nonstopmode ") + QuotedParameter(args.front())
            + QStringLiteral(" -o x");
        const QStringList parts = SplitCommandLine(withPath);
        FUZZ_CHECK(parts.size() == 4);
        FUZZ_CHECK(parts.at(1) == args.front());
    }
    return 0;
}
