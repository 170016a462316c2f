#include "ui/editorfile.h"

#include "util/stringutil.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

bool EditorFile::read(const QString &path, EditorFile &out, QString *error)
{
    // Qt refuses a directory with a text of its own; the system's reason reads better.
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = LastErrorText(EISDIR);
        return false;
    }
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    QString text = decodeText(bytes, &out.encoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    out.text = text;
    return true;
}

QString EditorFile::fileText(const QString &editorText)
{
    QString text = editorText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

bool EditorFile::write(const QString &path, const QString &fileText, TextEncoding encoding,
                       QString *error)
{
    return writeFileSafely(path, encodeText(fileText, encoding), error);
}
