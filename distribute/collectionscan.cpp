#include "distribute/collectionscan.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "distribute/nativepath.h"
#include "util/stringutil.h"
#include "util/texts.h"


#include <system_error>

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
    m_root = root.empty() ? fs::path(".") : root;
    m_entries.clear();
    std::error_code ec;
    m_realRoot = fs::canonical(m_root, ec);
    return !ec && fs::is_directory(m_realRoot, ec);
}

bool CollectionScan::isWithin(const fs::path &path, const fs::path &base)
{
    std::error_code ec;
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
    fs::path target = fs::canonical(link, ec);
    if (ec || !lexicallyWithin(target, m_realRoot))
        return {};
    return target;
}

bool CollectionScan::onWalk(const fs::path &realDir) const
{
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
    Name path = m_entries[entry.parent].relative;
    path += fs::path::preferred_separator;
    path += entry.name;
    return path;
}

QString CollectionScan::targetName(const Entry &entry) const
{
    if (entry.isDirectory || entry.source.empty())
        return {};
    return FromFsPath(fs::path(entry.source).filename());
}

fs::path CollectionScan::sourceOf(const Entry &entry) const
{
    if (!entry.source.empty())
        return fs::path(entry.source);
    Name path = dirSource(entry.parent);
    if (!path.empty() && path.back() != fs::path::preferred_separator)
        path += fs::path::preferred_separator;
    path += entry.name;
    return fs::path(std::move(path));
}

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
    return source;
}

bool CollectionScan::scan(const KeepGoing &keepGoing)
{
    m_entries.clear();
    m_walk.clear();
    m_keepGoing = keepGoing;
    m_stopped = false;
    m_files = 0;
    m_walk.push_back(m_realRoot);
    listDirectory(m_root, Name(), NoParent, 0);
    m_walk.clear();
    return !m_stopped;
}

bool CollectionScan::listDirectory(const fs::path &dir, const Name &relative, std::size_t parent,
                                   int depth)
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
        const bool link = entry.is_symlink(ec);
        if (ec)
            continue;
        fs::file_type type = fs::file_type::symlink;
        if (!link) {
            type = entry.is_directory(ec)  ? fs::file_type::directory
                : entry.is_regular_file(ec) ? fs::file_type::regular
                                            : fs::file_type::unknown;
            if (ec)
                continue;
        }
        fs::path target; // where a link leads
        if (link) {
            target = linkTarget(entry.path());
            if (target.empty())
                continue;
            type = fs::status(target, ec).type();
            if (ec)
                continue;
        }
        Name name = entry.path().filename().native();
        if (type == fs::file_type::directory) {
            if (IsHiddenName(std::basic_string_view<fs::path::value_type>(name)) || depth >= MaxDepth)
                continue;
            fs::path realDir = target;
            if (realDir.empty())
                realDir = m_walk.back() / name;
            else if (onWalk(realDir))
                continue;
            const std::size_t index = m_entries.size();
            Entry e;
            e.relative = relative.empty() ? name : relative + fs::path::preferred_separator + name;
            e.source = link ? target.native() : entry.path().native();
            e.name = std::move(name);
            e.parent = parent;
            e.isDirectory = true;
            const fs::path source(e.source);
            const Name below = e.relative;
            m_entries.push_back(std::move(e));
            m_walk.push_back(realDir);
            const bool go = listDirectory(source, below, index, depth + 1);
            m_walk.pop_back();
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
            continue; // FIFOs, sockets, devices
        }
        if (m_keepGoing && m_entries.size() % 256 == 0 && !m_keepGoing(m_files)) {
            m_stopped = true;
            return false;
        }
    }
    return true;
}
