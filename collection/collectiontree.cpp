/*
 * Holds a collection as a tree of nodes owned by their parent's list, or by the top-level list.
 * Most nodes keep only their own name and derive the path from the parents above; others, such as
 * link tasks whose path is their target's, keep it whole. Structural changes raise m_revision and
 * path changes raise m_pathStamp, which is how lookUp() knows when its path index is stale. An
 * observer is told before and after each structural change, so it sees the old rows first. A side
 * map from node to folder name marks the link tasks and must be kept in step with the nodes.
 */
#include "collection/collectiontree.h"

#include "collection/labelcollator.h"
#include "collection/treeobserver.h"
#include "util/stringutil.h"

#include <QFileInfo>

#include <algorithm>

TreeNode *CollectionTree::append(TreeNode *parent, const QString &label, const QString &path,
                                 NodeKind kind)
{
    if (parent) {
        // NodePath() ends with the delimiter, so "/c/A/" is no prefix of "/c/AB/_001". Only an
        // entry directly in the parent's directory is stored by name: "/c/A/_001" becomes "_001",
        // while "/c/A/B/_001" or a link's target elsewhere stays whole.
        const QString dir = NodePath(parent);
        if (path.size() > dir.size() && path.startsWith(dir)) {
            const QStringView name = QStringView(path).mid(dir.size());
            if (!name.contains(PathDelim))
                return appendNamed(parent, label, name.toString(), kind);
        }
    }
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(label, path, true, kind, parent)));
}

TreeNode *CollectionTree::appendNamed(TreeNode *parent, const QString &label, const QString &name,
                                      NodeKind kind)
{
    Q_ASSERT(parent);
    // The same text once: a topic's or source's name costs no memory beside its label.
    const QString &place = name == label ? label : name;
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(label, place, false, kind, parent)));
}

TreeNode *CollectionTree::appendCopy(TreeNode *parent, const TreeNode &original)
{
    // Without a parent there is nothing to derive from, so a copy at the top level gets its full
    // path even if the original had only a name.
    const bool whole = original.m_wholePath || !parent;
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(
                                  original.label, whole ? original.path() : original.m_place, whole,
                                  original.m_kind, parent)));
}

TreeNode *CollectionTree::appendNode(TreeNode *parent, std::unique_ptr<TreeNode> node)
{
    m_revision.fetch_add(1, std::memory_order_relaxed);
    auto &list = parent ? parent->m_children : m_top;
    const int row = int(list.size());
    if (m_observer)
        m_observer->nodeAboutToBeAppended(parent, row);
    node->m_row = row;
    // Done before the push, while back() is still the previous last node.
    if (!list.empty())
        list.back()->m_nextSibling = node.get();
    list.push_back(std::move(node));
    if (m_observer)
        m_observer->nodeAppended();
    return list.back().get();
}

void CollectionTree::clear()
{
    ++m_revision;
    if (m_observer)
        m_observer->treeAboutToReset();
    m_top.clear();
    {
        // The map is keyed by node address and must not outlive the nodes.
        const std::lock_guard lock(m_linkMutex);
        m_linkDirs.clear();
    }
    m_ownChanges.clear();
    if (m_observer)
        m_observer->treeReset();
}

void CollectionTree::takeNodes(CollectionTree &other)
{
    ++m_revision;
    // Both indexes point at nodes that now belong to the other tree, so both have to be rebuilt.
    ++other.m_revision;
    if (m_observer)
        m_observer->treeAboutToReset();
    m_top.swap(other.m_top);
    {
        // Takes both mutexes without deadlock, even if another thread locks the same pair in the
        // opposite order.
        const std::scoped_lock lock(m_linkMutex, other.m_linkMutex);
        m_linkDirs.swap(other.m_linkDirs);
    }
    std::swap(m_loadedAt, other.m_loadedAt);
    m_ownChanges.swap(other.m_ownChanges);
    if (m_observer)
        m_observer->treeReset();
}

int CollectionTree::absoluteIndex(const TreeNode *node) const
{
    if (!node)
        return -1;
    int i = 0;
    // Counts in walk order, the order nodeAt() uses, so the two are inverses. Both take time
    // linear in the tree's size.
    for (const TreeNode *n = first(); n; n = n->next(), ++i) {
        if (n == node)
            return i;
    }
    return -1;
}

TreeNode *CollectionTree::nodeAt(int index) const
{
    if (index < 0)
        return nullptr;
    TreeNode *n = first();
    for (int i = 0; n && i < index; ++i)
        n = n->next();
    return n;
}

int CollectionTree::count() const
{
    int n = 0;
    for (const TreeNode *p = first(); p; p = p->next())
        ++n;
    return n;
}

// Restores row and sibling pointer after a list was reordered or shortened. moveNode() and
// remove() find a node's place by m_row alone, so a stale row would hit the wrong node.
void CollectionTree::relink(std::vector<std::unique_ptr<TreeNode>> &list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->m_row = int(i);
        list[i]->m_nextSibling = i + 1 < list.size() ? list[i + 1].get() : nullptr;
    }
}

void CollectionTree::sortAll()
{
    // Order matters to lookUp() as well: among nodes with the same path, the first in walk order
    // wins.
    ++m_revision;
    if (m_observer)
        m_observer->treeAboutToBeSorted();
    const LabelCollator collator;
    // Compare by precomputed keys: one key per node instead of one per comparison.
    std::function<void(std::vector<std::unique_ptr<TreeNode>> &)> sortList =
        [&](std::vector<std::unique_ptr<TreeNode>> &list) {
            // Most lists (a task's two sources) are in order already: one compare each.
            bool sorted = true;
            for (size_t i = 1; i < list.size() && sorted; ++i)
                sorted = collator.compare(list[i - 1]->label, list[i]->label) <= 0;
            if (!sorted) {
                std::vector<std::pair<QCollatorSortKey, std::unique_ptr<TreeNode>>> keyed;
                keyed.reserve(list.size());
                // The key is computed before the node is moved: std::move() is only a cast, and
                // ownership passes when the pair is built.
                for (auto &n : list)
                    keyed.emplace_back(collator.sortKey(n->label), std::move(n));
                // Stable, so equal labels keep their order.
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
                for (size_t i = 0; i < list.size(); ++i)
                    list[i] = std::move(keyed[i].second);
                relink(list);
            }
            // Runs for lists already in order too, as the children's order is independent of
            // theirs.
            for (auto &n : list)
                sortList(n->m_children);
        };
    sortList(m_top);
    if (m_observer)
        m_observer->treeSorted();
}

std::unique_ptr<CollectionTree> CollectionTree::clone() const
{
    auto copy = std::make_unique<CollectionTree>();
    copy->m_rootDir = m_rootDir;
    std::function<void(const TreeNode *, TreeNode *)> copyChildren = [&](const TreeNode *from,
                                                                        TreeNode *to) {
        for (const auto &c : from->children()) {
            TreeNode *n = copy->appendCopy(to, *c);
            copyChildren(c.get(), n);
        }
    };
    for (const auto &t : m_top) {
        TreeNode *n = copy->appendCopy(nullptr, *t);
        copyChildren(t.get(), n);
    }
    if (!m_linkDirs.isEmpty()) {
        // The copy has the same shape, so walking both in step pairs each node with its
        // counterpart. The names have to be entered anew because the map's keys are addresses.
        // linkDirName() takes the mutex itself, so it must not be held here.
        for (TreeNode *a = first(), *b = copy->first(); a && b; a = a->next(), b = b->next()) {
            const QString name = linkDirName(a);
            if (!name.isEmpty())
                copy->m_linkDirs.insert(b, name);
        }
    }
    copy->m_loadedAt = m_loadedAt;
    return copy;
}

void CollectionTree::forEach(const std::function<void(TreeNode *)> &f) const
{
    // next() is read after f returns, so f must not remove the node it is given.
    for (TreeNode *n = first(); n; n = n->next())
        f(n);
}

TreeNode *CollectionTree::lookUp(const QString &path, bool (*fits)(const TreeNode *)) const
{
    const quint64 revision = this->revision();
    const quint64 stamp = m_pathStamp.load(std::memory_order_relaxed);
    // The index is built on the first lookup after a change, so a run of appends costs one rebuild
    // instead of many.
    if (m_indexRevision != revision || m_indexStamp != stamp) {
        m_pathIndex.clear();
        m_pathIndex.reserve(count());
        // Inserted backwards: values() of a key then come in walk order.
        std::vector<TreeNode *> walk;
        for (TreeNode *n = first(); n; n = n->next())
            walk.push_back(n);
        for (auto it = walk.rbegin(); it != walk.rend(); ++it)
            m_pathIndex.insert((*it)->path(), *it);
        m_indexRevision = revision;
        m_indexStamp = stamp;
    }
    const QString key = ExcludeBackslash(path);
    TreeNode *firstFit = nullptr;
    for (auto it = m_pathIndex.constFind(key); it != m_pathIndex.cend() && it.key() == key; ++it) {
        TreeNode *n = it.value();
        if (!fits(n))
            continue;
        // A link task and the sources below it carry their target's paths.
        if (!isLink(n) && !(n->parent() && isLink(n->parent())))
            return n;
        // Kept as a fallback. If link task B/_002 leads to A/_001, both nodes have the path of
        // A/_001: the one in A is returned wherever it comes in the walk, the link only when no
        // original fits.
        if (!firstFit)
            firstFit = n;
    }
    return firstFit;
}

TreeNode *CollectionTree::nodeShowing(const QString &path) const
{
    return lookUp(path, [](const TreeNode *) { return true; });
}

TreeNode *CollectionTree::taskAt(const QString &dir) const
{
    return lookUp(dir, [](const TreeNode *n) { return IsTaskNode(n); });
}

TreeNode *CollectionTree::sourceAt(const QString &path) const
{
    return lookUp(path, [](const TreeNode *n) {
        // A top-level node has no parent, for which IsTaskNode() is false, so it is not a source.
        return !IsTaskNode(n) && IsSourceLabel(n->label) && IsTaskNode(n->parent());
    });
}

QString CollectionTree::linkDirName(const TreeNode *node) const
{
    const std::lock_guard lock(m_linkMutex);
    return m_linkDirs.value(node);
}

void CollectionTree::setLinkDirName(const TreeNode *node, const QString &name)
{
    m_pathStamp.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard lock(m_linkMutex);
    // An empty name is never stored, so an empty result from linkDirName() means the node is no
    // link.
    if (name.isEmpty())
        m_linkDirs.remove(node);
    else
        m_linkDirs.insert(node, name);
}

QList<TreeNode *> CollectionTree::links() const
{
    const std::lock_guard lock(m_linkMutex);
    // A separate list, so callers may change link names or remove nodes while going through it.
    // Its order is the map's, not the tree's.
    QList<TreeNode *> out;
    out.reserve(m_linkDirs.size());
    for (auto it = m_linkDirs.cbegin(); it != m_linkDirs.cend(); ++it)
        out.append(const_cast<TreeNode *>(it.key()));
    return out;
}

void CollectionTree::setLabel(TreeNode *node, const QString &label)
{
    // Neither counter rises, as the index holds paths only. The list is not sorted again either:
    // that is left to the caller's sortAll().
    node->label = label;
    if (m_observer)
        m_observer->nodeChanged(node);
}

void CollectionTree::setPath(TreeNode *node, const QString &path)
{
    m_pathStamp.fetch_add(1, std::memory_order_relaxed);
    // Read before m_place changes, since the links below are matched against the old path.
    const QString old = node->path();
    const qsizetype n = old.size();
    if (node->m_wholePath)
        node->m_place = path;
    else
        node->m_place = path.mid(path.lastIndexOf(PathDelim) + 1);
    // Everything below derives its path from this node, except link tasks, which keep
    // their target's whole: those whose target lay inside follow here.
    std::function<void(TreeNode *)> follow = [&](TreeNode *t) {
        for (auto &c : t->m_children) {
            if (c->m_wholePath) {
                const QString &p = c->m_place;
                // The delimiter check keeps siblings apart: when "/c/A" becomes "/c/B",
                // "/c/A/_001" turns into "/c/B/_001", but "/c/AB" stays.
                if (p == old || (p.startsWith(old) && p.at(n) == PathDelim))
                    c->m_place = path + p.mid(n);
            }
            follow(c.get());
        }
    };
    follow(node);
    if (m_observer)
        m_observer->nodeChanged(node);
}

void CollectionTree::moveNode(TreeNode *node, TreeNode *newParent)
{
    ++m_revision;
    auto &from = node->m_parent ? node->m_parent->m_children : m_top;
    auto &to = newParent ? newParent->m_children : m_top;
    if (m_observer) // the row as the view counts it: before the node leaves its list
        m_observer->nodeAboutToBeMoved(node, newParent, int(to.size()));
    if (!newParent && !node->m_wholePath) {
        // At the top level nothing is left to derive the path from.
        node->m_place = node->path();
        // Set only after path() was read, which until then has to go by the parents.
        node->m_wholePath = true;
    }
    // Taken out before the erase, which would otherwise destroy the node. Its address stays the
    // same, so pointers to it and its link name remain valid.
    std::unique_ptr<TreeNode> owned = std::move(from[size_t(node->m_row)]);
    from.erase(from.begin() + node->m_row);
    relink(from);
    owned->m_parent = newParent;
    to.push_back(std::move(owned));
    relink(to);
    if (m_observer)
        m_observer->nodeMoved();
}

void CollectionTree::remove(TreeNode *node)
{
    ++m_revision;
    if (m_observer)
        m_observer->nodeAboutToBeRemoved(node);
    {
        const std::lock_guard lock(m_linkMutex);
        if (!m_linkDirs.isEmpty()) {
            // The whole subtree is forgotten, as it is destroyed with the node. A leftover key
            // could make a later node at the same address pass for a link.
            std::function<void(const TreeNode *)> forget = [&](const TreeNode *t) {
                m_linkDirs.remove(t);
                for (const auto &c : t->m_children)
                    forget(c.get());
            };
            forget(node);
        }
    }
    auto &list = node->m_parent ? node->m_parent->m_children : m_top;
    // Frees the node and everything below it; the caller's pointer dangles from here on.
    list.erase(list.begin() + node->m_row);
    relink(list);
    if (m_observer)
        m_observer->nodeRemoved();
}

void CollectionTree::setLoadedAt(const QDateTime &at)
{
    m_loadedAt = at;
    m_ownChanges.clear();
}

void CollectionTree::noteOwnChange(const QString &path)
{
    // Stores the file's time as it is now, so this has to be called after the write, not before.
    m_ownChanges.insert(ExcludeBackslash(path), QFileInfo(ExcludeBackslash(path)).lastModified());
}

bool CollectionTree::changedOnDisk(const QString &pathIn) const
{
    const QString path = ExcludeBackslash(pathIn);
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!m_loadedAt.isValid())
        return false;
    const QDateTime modified = info.lastModified();
    if (modified <= m_loadedAt)
        return false;
    const auto own = m_ownChanges.constFind(path);
    // A later time is a change unless it is exactly the one noted. Loaded at 10:00 and written by
    // the program at 10:05, the file counts as unchanged; once something else writes it at 10:07,
    // it counts as changed.
    return own == m_ownChanges.cend() || own.value() != modified;
}

QString OwnDir(const CollectionTree &tree, const TreeNode *node)
{
    const QString name = tree.linkDirName(node);
    if (name.isEmpty())
        return node->path();
    // A link's path() is its target's, so its own folder is put together from the parent's
    // directory and the noted name: for a link B/_002 leading to A/_001 this gives B/_002.
    const QString parentDir = node->parent() ? NodePath(node->parent()) : IncludeBackslash(tree.rootDir());
    return parentDir + name;
}

bool SameNodes(const CollectionTree &a, const CollectionTree &b)
{
    const TreeNode *x = a.first();
    const TreeNode *y = b.first();
    for (; x && y; x = x->next(), y = y->next()) {
        // Comparing levels in walk order is what tells different nestings of the same nodes apart.
        if (x->kind() != y->kind() || x->level() != y->level() || x->label != y->label
            || x->path() != y->path() || a.linkDirName(x) != b.linkDirName(y))
            return false;
    }
    // A node left over on either side means one tree is longer.
    return !x && !y;
}

QString NodePath(const TreeNode *node)
{
    if (!node)
        return {};
    return node->m_wholePath ? IncludeBackslash(node->m_place) : node->buildPath(true);
}

QString NodeRelPath(const CollectionTree &tree, const TreeNode *node)
{
    if (!node)
        return {};
    return NodePath(node).mid(tree.rootDir().size());
}

bool IsTaskNode(const TreeNode *node)
{
    return node && (node->kind() == NodeKind::Task || node->kind() == NodeKind::LinkTask);
}

bool IsInTask(const TreeNode *node)
{
    // Starts with the node itself, so a task counts as being in a task.
    for (; node; node = node->parent())
        if (IsTaskNode(node))
            return true;
    return false;
}

bool IsSourceLabel(const QString &label)
{
    return label.contains(QLatin1String(".tex"), Qt::CaseSensitive);
}
