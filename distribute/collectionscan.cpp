/*
 * Walks a collection's directory tree and records its directories and regular files in one flat
 * list, each directory ahead of what lies below it. open() must succeed before scan(), because
 * links are judged against the resolved root it stores. Entries name their directory by index, and
 * the path methods rebuild full paths from those indices, so they hold only for the list of the
 * latest scan. A link is followed only while its target stays inside the root and does not lead
 * back into a directory still being walked.
 */
#include "distribute/collectionscan.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "distribute/nativepath.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <system_error>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Deeper than any collection; a guard against a file system that loops.
constexpr int MaxDepth = 256;

// Both paths resolved; true when path equals base or lies below it. Compared in the
// system's own form, so names that are no valid text still never compare equal.
bool lexicallyWithin(const fs::path &path, const fs::path &base)
{
    using View = std::basic_string_view<fs::path::value_type>;
    return PlaceOfResolvedPath(View(path.native()), View(base.native()), fs::path::preferred_separator)
        != RootPlace::Outside;
}

} // namespace

bool CollectionScan::open(const fs::path &root)
{
    // An empty path would not resolve, so it stands for the current directory. m_root keeps the
    // caller's spelling for building source paths, while m_realRoot is what link targets are
    // compared with.
    m_root = root.empty() ? fs::path(".") : root;
    m_entries.clear();
    std::error_code ec;
    m_realRoot = fs::canonical(m_root, ec);
    return !ec && fs::is_directory(m_realRoot, ec);
}

bool CollectionScan::isWithin(const fs::path &path, const fs::path &base)
{
    std::error_code ec;
    // Resolves the part that exists and appends the rest, so a destination not yet created can be
    // tested: with /a a link to /b, a missing /a/x/Zet becomes /b/x/Zet.
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    const fs::path realBase = fs::weakly_canonical(base, ec);
    if (ec)
        return false;
    return lexicallyWithin(realPath, realBase);
}

fs::path CollectionScan::linkTarget(const fs::path &link) const
{
    std::error_code ec;
    // Follows the whole chain of links and fails where it dangles or circles, so the test below
    // sees the final place.
    fs::path target = fs::canonical(link, ec);
    if (ec || !lexicallyWithin(target, m_realRoot))
        return {};
    return target;
}

bool CollectionScan::onWalk(const fs::path &realDir) const
{
    // Refuses a directory that is, or contains, one still being walked. The whole stack is
    // searched because a followed link can jump sideways: from /r/a through a link into /r/c, a
    // link there back to /r/a is caught only by the earlier /r/a.
    for (const fs::path &walked : m_walk) {
        if (lexicallyWithin(walked, realDir))
            return true;
    }
    return false;
}

CollectionScan::Name CollectionScan::dirSource(std::size_t parent) const
{
    return parent == NoParent ? m_root.native() : m_entries[parent].source;
}

fs::path CollectionScan::sourceDir(const Entry &entry) const
{
    return fs::path(dirSource(entry.parent));
}

CollectionScan::Name CollectionScan::relativeOf(const Entry &entry) const
{
    if (entry.isDirectory)
        return entry.relative;
    if (entry.parent == NoParent)
        return entry.name;
    // Files leave their own relative path empty; it is put together here from the directory's.
    Name path = m_entries[entry.parent].relative;
    path += fs::path::preferred_separator;
    path += entry.name;
    return path;
}

QString CollectionScan::targetName(const Entry &entry) const
{
    // A file has a source only when it is a link, so an Aufgabe.pdf linked to Loesung.pdf gives
    // "Loesung.pdf" and a plain file gives an empty name.
    if (entry.isDirectory || entry.source.empty())
        return {};
    return FromFsPath(fs::path(entry.source).filename());
}

fs::path CollectionScan::sourceOf(const Entry &entry) const
{
    if (!entry.source.empty())
        return fs::path(entry.source);
    Name path = dirSource(entry.parent);
    // The root may already end in a separator, as the copier passes it; the sources of directories
    // below normally do not.
    if (!path.empty() && path.back() != fs::path::preferred_separator)
        path += fs::path::preferred_separator;
    path += entry.name;
    return fs::path(std::move(path));
}

// Looks at the disk at the time of the call and not at the entries, so it needs open() but no
// scan. The reason is set only on failure.
fs::path CollectionScan::resolveFile(const fs::path &path, QString *reason) const
{
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (ec) {
        if (reason)
            *reason = QString::fromLocal8Bit(ec.message().c_str());
        return {};
    }
    fs::path source = path;
    fs::file_status status = link;
    if (fs::is_symlink(link)) {
        source = linkTarget(path);
        if (source.empty()) {
            if (reason)
                *reason = Texts::OutsideLink;
            return {};
        }
        status = fs::status(source, ec);
    }
    if (!fs::is_regular_file(status)) {
        if (reason)
            *reason = Texts::NotRegularFile;
        return {};
    }
    // A plain file comes back exactly as passed in; problemPdfIn compares the two paths to tell it
    // from a link.
    return source;
}

bool CollectionScan::scan(const KeepGoing &keepGoing)
{
    m_entries.clear();
    m_walk.clear();
    m_keepGoing = keepGoing;
    m_stopped = false;
    m_files = 0;
    // With the root on the stack first, a link to the root itself is refused and m_walk.back()
    // always exists during the listing.
    m_walk.push_back(m_realRoot);
    listDirectory(m_root, -1, Name(), NoParent, 0);
    m_walk.clear();
    // False only when the callback stopped the walk; directories that could not be read do not
    // show here.
    return !m_stopped;
}

namespace {

// One name of a directory, with the type its listing gave (unknown where it gave none).
struct Listed {
    CollectionScan::Name name;
    // For a link the type stays unknown, since only its target decides what it is.
    bool link = false;
    fs::file_type type = fs::file_type::unknown;
};

#ifndef Q_OS_WIN
// Lists by file descriptor: each directory is opened relative to its parent's, so no
// path is walked from the root again for every one of thousands of folders. take gets
// each name and the listing's descriptor; false from it stops the listing.
template<typename Take>
bool forEachListed(const fs::path &dir, int dirFd, Take take)
{
    if (dirFd < 0)
        dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return true;
    // From here the listing owns the descriptor and closedir releases it; only when this call
    // fails must it be closed by hand.
    DIR *listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return true;
    }
    bool go = true;
    while (go) {
        const dirent *d = ::readdir(listing);
        if (!d)
            break;
        // Skips just "." and "..", which would lead the walk in circles. Other dot names pass on
        // to listDirectory.
        if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
            continue;
        Listed listed;
        listed.name = d->d_name;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems give no type. The link itself is examined, not its target, so that
            // it still goes through linkTarget.
            struct stat st {};
            if (::fstatat(::dirfd(listing), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // DT_FIFO stands for everything else here; it turns into unknown below and is not
            // recorded.
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        }
        listed.link = type == DT_LNK;
        listed.type = type == DT_DIR ? fs::file_type::directory
            : type == DT_REG          ? fs::file_type::regular
                                      : fs::file_type::unknown;
        go = take(listed, ::dirfd(listing));
    }
    ::closedir(listing);
    return go;
}
#else
template<typename Take>
bool forEachListed(const fs::path &dir, int, Take take)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A directory that cannot be listed contributes nothing.
    if (ec)
        return true;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry &entry = *it;
        // The type the listing gave: no call to the system unless it gave none.
        Listed listed;
        listed.link = entry.is_symlink(ec);
        if (ec)
            continue;
        if (!listed.link) {
            listed.type = entry.is_directory(ec)  ? fs::file_type::directory
                : entry.is_regular_file(ec)        ? fs::file_type::regular
                                                   : fs::file_type::unknown;
            if (ec)
                continue;
        }
        listed.name = entry.path().filename().native();
        if (!take(listed, -1))
            return false;
    }
    return true;
}
#endif

// A directory below the one listed as dirFd, opened without following a link; -1 where
// it is listed by its path.
int openBelow([[maybe_unused]] int dirFd, [[maybe_unused]] const CollectionScan::Name &name)
{
#ifndef Q_OS_WIN
    if (dirFd >= 0)
        return ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
#endif
    return -1;
}

} // namespace

// dir is where the names are read and relative is where they appear in the collection. They part
// below a link: with a leading to /r/c, dir is /r/c while relative is a. False means the callback
// stopped the walk.
bool CollectionScan::listDirectory(const fs::path &dir, int dirFd, const Name &relative, std::size_t parent,
                                   int depth)
{
    Name prefix = dir.native();
    if (!prefix.empty() && prefix.back() != fs::path::preferred_separator)
        prefix += fs::path::preferred_separator;
    return forEachListed(dir, dirFd, [&](Listed &listed, int listingFd) {
        std::error_code ec;
        const bool link = listed.link;
        fs::file_type type = link ? fs::file_type::symlink : listed.type;
        Name name = std::move(listed.name);
        fs::path target; // where a link leads
        if (link) {
            target = linkTarget(fs::path(prefix + name));
            if (target.empty())
                return true;
            type = fs::status(target, ec).type();
            if (ec)
                return true;
        }
        if (type == fs::file_type::directory) {
            // Hidden directories are left out with all they contain, whereas hidden files are
            // still recorded.
            if (IsHiddenName(std::basic_string_view<fs::path::value_type>(name)) || depth >= MaxDepth)
                return true;
            fs::path realDir = target;
            // A plain subdirectory's real path is its parent's plus the name, which saves
            // resolving it. It cannot lead back up, so only links are checked with onWalk.
            if (realDir.empty())
                realDir = m_walk.back() / name;
            else if (onWalk(realDir))
                return true;
            // Kept as an index because the recursion grows m_entries, and a reference into it
            // could be left dangling. For the same reason source and relative are copied out
            // before the entry is moved in.
            const std::size_t index = m_entries.size();
            Entry e;
            e.relative = relative.empty() ? name : relative + fs::path::preferred_separator + name;
            e.source = link ? target.native() : prefix + name;
            // Must precede the move of name below. The listing of the subdirectory takes over this
            // descriptor and closes it.
            const int belowFd = link ? -1 : openBelow(listingFd, name);
            e.name = std::move(name);
            e.parent = parent;
            e.isDirectory = true;
            const fs::path source(e.source);
            const Name below = e.relative;
            m_entries.push_back(std::move(e));
            m_walk.push_back(realDir);
            const bool go = listDirectory(source, belowFd, below, index, depth + 1);
            m_walk.pop_back();
            // One past the last entry below this directory: at index 5 with three files and
            // nothing else, end is 9.
            m_entries[index].end = m_entries.size();
            if (!go)
                return false;
        } else if (type == fs::file_type::regular) {
            Entry e;
            e.name = std::move(name);
            if (link)
                e.source = target.native();
            e.parent = parent;
            m_entries.push_back(std::move(e));
            ++m_files;
        } else {
            return true; // FIFOs, sockets, devices
        }
        // Asked when the list's length is a multiple of 256. Directories count towards that but
        // not towards the number reported: 256 entries with 40 directories report 216 files.
        if (m_keepGoing && m_entries.size() % 256 == 0 && !m_keepGoing(m_files)) {
            m_stopped = true;
            return false;
        }
        return true;
    });
}
