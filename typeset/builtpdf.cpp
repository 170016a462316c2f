/*
 * Judges a scratch PDF by its first and last bytes and puts it in place of the task's PDF by way
 * of memory. IsComplete leaves its file alone, while Install removes the built file on every
 * return, so the check has to come first and a second Install has nothing to read.
 */
#include "typeset/builtpdf.h"

#include "collection/insideroot.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Far beyond any sheet of exercises; a bigger file is not read into memory.
constexpr qint64 MaxPdfBytes = 512LL * 1024 * 1024;
} // namespace

namespace BuiltPdf {

bool IsComplete(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < 16 || !file.read(5).startsWith("%PDF-"))
        return false;
    // Of 5000 bytes the search covers those from 3976 on; a file of 300 bytes is searched whole.
    const qint64 tail = qMin<qint64>(size, 1024);
    if (!file.seek(size - tail))
        return false;
    return file.read(tail).contains("%%EOF");
}

bool Install(const QString &built, const QString &target, const QString &rootDir, QString *error)
{
    const QFileInfo old(target);
    if (old.isSymLink() || (old.exists() && !old.isFile())) {
        if (error)
            *error = Texts::NotAPlainFile(old.fileName());
        QFile::remove(built);
        return false;
    }
    if (!MayWriteInRoot(target, rootDir, error)) {
        QFile::remove(built);
        return false;
    }
    QFile in(built);
    if (in.size() > MaxPdfBytes || !in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        QFile::remove(built);
        return false;
    }
    const QByteArray bytes = in.readAll();
    // Closed before the removal, since Windows does not delete a file that is open.
    in.close();
    QFile::remove(built);
    return WriteFileSafely(target, bytes, error);
}

} // namespace BuiltPdf
