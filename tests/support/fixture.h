#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Builds small collections in a temporary directory.
class Fixture
{
public:
    Fixture();
    bool isValid() const { return m_dir.isValid(); }
    // Root with trailing delimiter.
    QString root() const;
    // Creates a directory (and its parents) below the root.
    QString dir(const QString &rel) const;
    // Writes bytes to a file below the root, creating its directory.
    QString file(const QString &rel, const QByteArray &bytes = {}) const;
    // A task directory with an Aufgabe.diz of the given label (Windows-1252, CR LF).
    QString task(const QString &rel, const QString &label) const;
    // A link task whose Aufgabe.dir holds the line as given.
    QString link(const QString &rel, const QString &label, const QString &line) const;
    // A program directory "prog/" whose Zettora.ini has the section [PC] pointing at the
    // collection root and the two tool directories; returns it with trailing delimiter.
    QString programDir(const QString &root, const QString &texDir = {}, const QString &gsDir = {}) const;

private:
    QTemporaryDir m_dir;
};
