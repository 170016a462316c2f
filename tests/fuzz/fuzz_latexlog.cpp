// The LaTeX log reader: logs come from whatever a task's source made TeX print.
#include "fuzzcheck.h"

#include "typeset/latexlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray log = Fuzz::bytes(data, size);
    const QString fallback = QStringLiteral("Aufgabe.tex");
    const std::optional<LatexError> error = FirstLatexError(log, fallback);

    // An error is reported only for a line that begins with "!", or a fatal "! " after
    // the name of the file being read.
    bool bangLine = log.startsWith('!') || log.contains("\n!") || log.contains("! ");
    FUZZ_CHECK(!error || bangLine);
    if (error) {
        FUZZ_CHECK(error->line >= 0);
        FUZZ_CHECK(!error->file.isEmpty());
        // A file name only, never a path into the machine that made the log.
        FUZZ_CHECK(error->file == fallback || !error->file.contains(u'/'));
        FUZZ_CHECK(!error->message.contains(u'\n'));
        FUZZ_CHECK(!LatexErrorText(*error).isEmpty());
    }
    // Without a directory to read sources from, no source is blamed.
    const std::optional<NoPage> noPage = NoPageReason(log, QString());
    FUZZ_CHECK(!noPage || noPage->file.isEmpty());
    ContentOf(log);
    return 0;
}
