#pragma once

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

// Paths of the distribution walk are kept in the system's own form: on POSIX a file
// name is bytes, and a name that is no valid UTF-8 (a stick from an old PC) must still
// be read and written under its own bytes. QString is for showing them only.

inline std::filesystem::path ToFsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString FromFsPath(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// An archive entry name: the relative path with "/" separators, as bytes.
inline std::string ToEntryName(const std::filesystem::path &relative)
{
#ifdef Q_OS_WIN
    const std::u8string name = relative.generic_u8string();
    return std::string(name.begin(), name.end());
#else
    return relative.generic_string();
#endif
}
