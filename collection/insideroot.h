#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

// Whether a path lies inside the collection: the one rule that keeps a planted link
// (or a ".." in a file from elsewhere) from pulling outside files into a load, a copy,
// an archive, a book or a worksheet, and from writing outside the collection.

enum class RootPlace { Outside, Root, Below };

// The rule on paths already resolved (no links, no "." or ".." parts), in the
// system's own characters (bytes on POSIX, so two undecodable names never compare
// equal) or Qt's. The root itself is Root; a path is Below when it continues the
// root's path with a separator, so "/a/bc" is not below "/a/b"; a root of "/" holds
// every absolute path. A trailing separator on either side changes nothing. Empty
// paths are Outside.
template <typename Char>
RootPlace PlaceOfResolvedPath(std::basic_string_view<Char> path, std::basic_string_view<Char> root,
                              Char separator)
{
    const auto trimmed = [separator](std::basic_string_view<Char> s) {
        while (s.size() > 1 && s.back() == separator)
            s.remove_suffix(1);
        return s;
    };
    path = trimmed(path);
    root = trimmed(root);
    if (path.empty() || root.empty())
        return RootPlace::Outside;
    if (path == root)
        return RootPlace::Root;
    if (!path.starts_with(root))
        return RootPlace::Outside;
    // After trimming only the root "/" still ends with the separator.
    if (root.back() == separator || path[root.size()] == separator)
        return RootPlace::Below;
    return RootPlace::Outside;
}

// The rule on Qt's canonical paths ("/" separators on every system), or on paths
// cleaned with QDir::cleanPath where the words alone decide.
RootPlace PlaceOfCanonicalPath(const QString &canonical, const QString &canonicalRoot);
// Whether a canonical path is the canonical root or lies below it.
bool IsInsideCanonicalRoot(const QString &canonical, const QString &canonicalRoot);
// The part of path below dir by the same rule: empty for dir itself, else the rest from
// its separator on ("/_001"); null when path lies outside dir. Where dir moves, path
// goes to the new place followed by this part.
QString PartBelow(const QString &path, const QString &dir, QChar separator = u'/');

// The root directory, given with or without its trailing delimiter, with every link
// resolved; empty when it does not exist. An empty rootDir is the current directory.
QString CanonicalRoot(const QString &rootDir);

// Where path lies once every link and ".." in it is resolved. A path that does not
// exist (vanished, or a link leading nowhere) is Outside: nothing can be said of it.
RootPlace PlaceInRoot(const QString &path, const QString &rootDir);
// The root itself or below it.
bool IsInsideRoot(const QString &path, const QString &rootDir);
// Strictly below it: a task, a file or a folder of the collection is never the root.
bool IsBelowRoot(const QString &path, const QString &rootDir);

// The one rule for every file the program writes or rewrites inside a collection (and
// for every folder it makes there): where the write lands must lie below the root. An
// existing path lands where it is once every link is resolved, so a file that is a
// symlink lands at its target; a path still to be made lands in its nearest existing
// folder, resolved, and the names still to be made may not be "." or "..". A link
// leading nowhere is refused: writing through it would make its target, wherever that
// is. False with the German reason in *reason.
bool MayWriteInRoot(const QString &path, const QString &rootDir, QString *reason = nullptr);
// The paths among these that MayWriteInRoot refuses, for an operation that writes
// several files and checks them all before the first.
QStringList RefusedWrites(const QStringList &paths, const QString &rootDir);
