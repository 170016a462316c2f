/*
 * Compares file times to tell which PDFs need building. The constructor reads the wrappers' times,
 * and check() holds both PDFs against the newest of these and the two sources, so editing either
 * source makes both stale.
 */
#include "typeset/pdfstaleness.h"

#include "collection/layout.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

PdfStaleness::PdfStaleness(const QString &rootDir)
    : m_wrappers(std::max(modifiedTime(rootDir + Layout::ProblemWrapper),
                          modifiedTime(rootDir + Layout::SolutionWrapper)))
{
}

std::int64_t PdfStaleness::modifiedTime(const QString &path)
{
    // One stat per file: a whole collection is checked in one go.
    std::error_code error;
    const auto time = std::filesystem::last_write_time(fsPath(path), error);
    if (error)
        return Missing;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

PdfStaleness::Result PdfStaleness::check(const QString &taskDir) const
{
    // Missing is the smallest value of the type, so an absent file never wins the maximum.
    const std::int64_t sources = std::max({m_wrappers, modifiedTime(taskDir + Layout::ProblemSource),
                                           modifiedTime(taskDir + Layout::SolutionSource)});
    // Missing needs its own test: with no source either, pdf < sources would be false. Equal times
    // count as up to date.
    const auto stale = [sources](std::int64_t pdf) { return pdf == Missing || pdf < sources; };
    return {stale(modifiedTime(taskDir + Layout::ProblemPdf)),
            stale(modifiedTime(taskDir + Layout::SolutionPdf))};
}
