#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Small file and tool helpers that tests and benchmarks share.

// The whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The state folder (XDG_STATE_HOME) of a test program's whole run: a write in place
// keeps the old text there meanwhile, never in the user's own folder.
class ScratchStateFolder
{
public:
    ScratchStateFolder()
    {
        if (m_dir.isValid())
            qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
    }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// The text of a PDF as pdftotext reads it, blanks and line breaks folded.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdftotext did not end>");
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The directory of a program found along PATH, with a trailing delimiter; empty when
// it is not there.
inline QString toolDir(const char *name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found.isEmpty() ? QString() : QFileInfo(found).absolutePath() + u'/';
}

// Whether latex, dvips, gs and pdftotext are there for the tests that typeset for real.
inline bool haveTexTools()
{
    return !toolDir("latex").isEmpty() && !toolDir("dvips").isEmpty() && !toolDir("gs").isEmpty()
        && !toolDir("pdftotext").isEmpty();
}

// Copies a directory tree, hidden entries included.
inline bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir() ? !QDir().mkpath(dst) : !QFile::copy(src, dst))
            return false;
    }
    return true;
}
