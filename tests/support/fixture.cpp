/*
 * Everything is written below one temporary directory, which QTemporaryDir removes when the
 * fixture is destroyed. Tasks, links and the settings file all go through file(), which takes
 * paths relative to root().
 */
#include "fixture.h"

#include "util/ansicodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Fixture::Fixture() = default;

QString Fixture::root() const
{
    return m_dir.path() + u'/';
}

QString Fixture::dir(const QString &rel) const
{
    QDir().mkpath(root() + rel);
    return root() + rel;
}

QString Fixture::file(const QString &rel, const QByteArray &bytes) const
{
    const QString path = root() + rel;
    // Opening a file for writing does not create missing folders, so they have to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QString Fixture::task(const QString &rel, const QString &label) const
{
    file(rel + QStringLiteral("/Aufgabe.diz"), EncodeAnsi(label) + "\r\n");
    return root() + rel;
}

QString Fixture::link(const QString &rel, const QString &label, const QString &line) const
{
    task(rel, label);
    file(rel + QStringLiteral("/Aufgabe.dir"), EncodeAnsi(line) + "\r\n");
    return root() + rel;
}

QString Fixture::programDir(const QString &root, const QString &texDir, const QString &gsDir) const
{
    // The parameter root hides the method root() here: it goes only into the text, while the file
    // itself lands below the fixture's own directory.
    file(QStringLiteral("prog/Zettora.ini"),
         ("[PC]\r\nRoot=" + root + "\r\nMikTex=" + texDir + "\r\nGhostScript=" + gsDir + "\r\n").toUtf8());
    return dir(QStringLiteral("prog")) + u'/';
}
