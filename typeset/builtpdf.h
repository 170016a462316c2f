#pragma once

#include <QString>

// A PDF that a chain wrote to a scratch place is checked and only then put in place of
// the task's PDF, so that a failed or broken run never replaces a good PDF.
namespace BuiltPdf {

// Begins with the PDF header and ends with the end-of-file marker that Ghostscript
// writes last: a run that stopped half way does not pass.
bool IsComplete(const QString &path);

// Puts built in the place of target: written beside target and renamed over it, so the
// old PDF stays whole until the new one is complete. built is removed afterwards. A
// target that is a link or no regular file is refused (it may point out of the
// collection), as is one in a folder that leads out of the collection below rootDir
// (MayWriteInRoot). False with the reason in *error.
bool Install(const QString &built, const QString &target, const QString &rootDir, QString *error);

} // namespace BuiltPdf
