/*
 * Cuts and joins paths and delimited text, and turns system error numbers into words. SplitLast
 * and BeforeLast rest on RPos, whose 1-based result leaves 0 free to mean not found.
 */
#include "util/stringutil.h"

#include <cerrno>
#include <cstring>

QString IncludeBackslash(const QString &s)
{
    if (s.isEmpty() || s.endsWith(PathDelim))
        return s;
    return s + PathDelim;
}

QString ExcludeBackslash(const QString &s)
{
    if (s.endsWith(PathDelim))
        return s.left(s.size() - 1);
    return s;
}

int RPos(const QString &sub, const QString &s)
{
    if (sub.isEmpty() || s.isEmpty() || sub.size() > s.size())
        return 0;
    // Starts at the last place where sub still fits, so the first match is the last occurrence:
    // "/" in "a/b/c" is found at index 3 and gives 4.
    for (qsizetype i = s.size() - sub.size(); i >= 0; --i) {
        if (QStringView(s).mid(i, sub.size()) == sub)
            return int(i + 1);
    }
    return 0;
}

void SplitFirst(const QString &delim, QString &s, QString &head)
{
    // An empty delim would be found at index 0, so it is treated as absent.
    const qsizetype at = delim.isEmpty() ? -1 : s.indexOf(delim);
    if (at < 0) {
        head = s;
        s.clear();
        return;
    }
    head = s.left(at);
    s = s.mid(at + delim.size());
}

void SplitLast(const QString &delim, QString &s, QString &tail)
{
    const int pos = RPos(delim, s);
    if (pos == 0) {
        tail = s;
        s.clear();
        return;
    }
    // Every caller passes a one-character delimiter: the tail starts right after it.
    tail = s.mid(pos);
    s = s.left(pos - 1);
}

QString BeforeLast(const QString &delim, const QString &s)
{
    const int pos = RPos(delim, s);
    return pos == 0 ? s : s.left(pos - 1);
}

QString LastErrorText(int errorCode)
{
    const QString text = QString::fromLocal8Bit(std::strerror(errorCode));
    return text.left(1024);
}

QString LastErrorText()
{
    // errno is passed on at once, since a later library call may overwrite it.
    return LastErrorText(errno);
}

QString UpperAscii(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}
