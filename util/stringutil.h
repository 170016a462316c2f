#pragma once

#include <QChar>
#include <QString>

// Path and string helpers shared by every module. Directory strings that names are
// appended to end with the platform's path delimiter; paths are built by concatenation.

#ifdef Q_OS_WIN
inline constexpr QChar PathDelim = u'\\';
#else
inline constexpr QChar PathDelim = u'/';
#endif

// s with a trailing delimiter, unless s is empty or already ends with one.
QString IncludeBackslash(const QString &s);
// s without its last character when that is the delimiter.
QString ExcludeBackslash(const QString &s);
// 1-based position of the last occurrence of sub in s; 0 when there is none or
// either string is empty.
int RPos(const QString &sub, const QString &s);
// Moves the text before the first delim into head and keeps the rest in s;
// without delim, head takes all of s and s becomes empty.
void SplitFirst(const QString &delim, QString &s, QString &head);
// Moves the text after the last delim into tail and cuts s before it;
// without delim, tail takes all of s and s becomes empty.
void SplitLast(const QString &delim, QString &s, QString &tail);
// Text before the last delim, or all of s when there is none.
QString BeforeLast(const QString &delim, const QString &s);
// The system's text for an error number (errno on POSIX), at most 1024 characters.
QString LastErrorText(int errorCode);
// The system's text for the calling thread's last error.
QString LastErrorText();
// Upper-cases only a to z; everything else is left as it is.
QString UpperAscii(const QString &s);
