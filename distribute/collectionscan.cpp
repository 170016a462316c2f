#include "distribute/collectionscan.h"

#include "util/stringutil.h"
#include "util/texts.h"


#include <system_error>

namespace fs = std::filesystem;

namespace {

// Deeper than any collection; a guard against a file system that loops.
constexpr int MaxDepth = 256;

bool startsWithDot(const fs::path &name)
{
    const auto &s = name.native();
    return !s.empty() && s.front() == '.';
}

// Both paths resolved; true when path equals base or lies below it.
bool lexicallyWithin(const fs::path &path, const fs::path &base)
{
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty())
            continue; // the empty name after a trailing separator
        if (p == path.end() || *p != *b)
            return false;
    }
    return true;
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

fs::path CollectionScan::sourceDir(const Entry &entry) const
{
    return entry.parent == NoParent ? m_root : m_entries.at(entry.parent).source;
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

bool CollectionScan::scan(bool hiddenFiles, const KeepGoing &keepGoing)
{
    m_entries.clear();
    m_walk.clear();
    m_hiddenFiles = hiddenFiles;
    m_keepGoing = keepGoing;
    m_stopped = false;
    m_walk.push_back(m_realRoot);
    listDirectory(m_root, fs::path(), NoParent, 0);
    m_walk.clear();
    return !m_stopped;
}

bool CollectionScan::listDirectory(const fs::path &dir, const fs::path &relative,
                                   std::size_t parent, int depth)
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
        const fs::path name = entry.path().filename();
        fs::path source = entry.path();
        fs::file_type type = entry.symlink_status(ec).type();
        if (ec)
            continue;
        fs::path realDir; // known only for directories reached through a link
        if (type == fs::file_type::symlink) {
            source = linkTarget(entry.path());
            if (source.empty())
                continue;
            type = fs::status(source, ec).type();
            if (ec)
                continue;
            realDir = source;
        }
        if (type == fs::file_type::directory) {
            if (startsWithDot(name) || depth >= MaxDepth)
                continue;
            if (realDir.empty())
                realDir = m_walk.back() / name;
            else if (onWalk(realDir))
                continue;
            const std::size_t index = m_entries.size();
            m_entries.push_back({true, relative / name, source, parent, 0});
            m_walk.push_back(realDir);
            const bool go = listDirectory(source, relative / name, index, depth + 1);
            m_walk.pop_back();
            m_entries[index].end = m_entries.size();
            if (!go)
                return false;
        } else if (type == fs::file_type::regular) {
            if (!m_hiddenFiles && startsWithDot(name))
                continue;
            m_entries.push_back({false, relative / name, source, parent, 0});
        } else {
            continue; // FIFOs, sockets, devices
        }
        if (m_keepGoing && m_entries.size() % 256 == 0 && !m_keepGoing(m_entries.size())) {
            m_stopped = true;
            return false;
        }
    }
    return true;
}
