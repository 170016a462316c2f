#pragma once

#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

// One walk over a collection for the copier and the archive: every directory and
// regular file below the root, in the order the file system lists them, each directory
// followed by its contents. Directories whose name begins with "." are left out (".book",
// ".web", ".ebook", ".git"). A symbolic link is taken only when it leads to a place inside
// the root, and then stands for what it points to; FIFOs, sockets, devices and links
// that lead out of the root or nowhere are left out.
class CollectionScan
{
public:
    static constexpr std::size_t NoParent = std::size_t(-1);
    // A name or path in the system's own form (bytes on POSIX).
    using Name = std::filesystem::path::string_type;

    // Kept small: a plain file holds only its name, most of which fit the string itself.
    struct Entry {
        Name name;                     // the name in its directory
        Name relative;                 // directories: the path below the root
        Name source;                   // directories and links: where it is read
        std::size_t parent = NoParent; // index of the directory it is listed in
        std::size_t end = 0;           // directories: index after the last entry below
        bool isDirectory = false;
    };

    // Called now and then with the number of files found; false stops the walk.
    using KeepGoing = std::function<bool(std::size_t found)>;

    // False when the root is no directory (or does not exist).
    bool open(const std::filesystem::path &root);
    // Walks below the root, taking every regular file (which of them a copy or an
    // archive takes is for HandoutOf). False when keepGoing stopped the walk.
    bool scan(const KeepGoing &keepGoing = {});

    const std::vector<Entry> &entries() const { return m_entries; }
    const std::filesystem::path &root() const { return m_root; }
    const std::filesystem::path &realRoot() const { return m_realRoot; }
    // The path below the root, with the system's separator.
    Name relativeOf(const Entry &entry) const;
    // For a file that is a link: the name of the file it leads to; else empty.
    QString targetName(const Entry &entry) const;
    // Where the entry is read: its own path, or for a link the place it leads to.
    std::filesystem::path sourceOf(const Entry &entry) const;
    // The directory an entry was listed in, as it is read.
    std::filesystem::path sourceDir(const Entry &entry) const;

    // Where a file named by path is read from: the path itself for a regular file, the
    // target for a link that stays inside the root. Empty, with the reason, otherwise.
    std::filesystem::path resolveFile(const std::filesystem::path &path, QString *reason) const;

    // Whether path is base or lies below it; both are resolved first, and a path that
    // does not exist yet is resolved as far as it exists.
    static bool isWithin(const std::filesystem::path &path, const std::filesystem::path &base);

private:
    // Lists dir (already open as dirFd where that is not -1, and then owned here).
    bool listDirectory(const std::filesystem::path &dir, int dirFd, const Name &relative, std::size_t parent,
                       int depth);
    Name dirSource(std::size_t parent) const;
    // Resolves a link; empty when it leads out of the root or nowhere.
    std::filesystem::path linkTarget(const std::filesystem::path &link) const;
    bool onWalk(const std::filesystem::path &realDir) const;

    std::filesystem::path m_root;
    std::filesystem::path m_realRoot;
    std::vector<Entry> m_entries;
    // The real directories being listed, outermost first: a link into one of them would
    // lead the walk round in a circle.
    std::vector<std::filesystem::path> m_walk;
    KeepGoing m_keepGoing;
    bool m_stopped = false;
    std::size_t m_files = 0;
};
