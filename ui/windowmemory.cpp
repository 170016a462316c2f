/*
 * Keeps the window's geometry and the tree's view in one INI file, with a QSettings object opened
 * per call that writes its changes when it goes out of scope. save() and restore() form one pair,
 * saveTreeView() and treeView() the other. Tree paths are stored relative to the root, next to the
 * root itself, which treeView() compares before it uses them.
 */
#include "ui/windowmemory.h"

#include "ui/placement.h"
#include "util/stringutil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QWidget>

namespace {

// Shared by the writing and the reading methods: after a rename, values stored under the old key
// are no longer found.
const QString FrameKey = QStringLiteral("MainWindow/frame");
const QString InsideKey = QStringLiteral("MainWindow/inside");
const QString SplitterKey = QStringLiteral("MainWindow/splitter");
const QString TreeRootKey = QStringLiteral("Tree/root");
const QString TreeExpandedKey = QStringLiteral("Tree/expanded");
const QString TreeSelectedKey = QStringLiteral("Tree/selected");

} // namespace

QString WindowMemory::userFile()
{
    // An empty location gives an empty file name, which switches remembering off instead of
    // writing to a path at the top of the file system.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/Zettora/fenster.ini");
}

bool WindowMemory::restore(QWidget &window, QSplitter &splitter) const
{
    if (m_file.isEmpty())
        return false;
    const QSettings settings(m_file, QSettings::IniFormat);
    // A missing key gives an empty byte array, which restoreState() refuses, leaving the splitter
    // as it was.
    splitter.restoreState(settings.value(SplitterKey).toByteArray());
    const QRect frame = settings.value(FrameKey).toRect();
    const QRect inside = settings.value(InsideKey).toRect();
    // Missing keys read as invalid rectangles and end here. Equal rectangles pass, as for a window
    // without a frame.
    if (!frame.isValid() || !inside.isValid() || !frame.contains(inside))
        return false;
    QList<QRect> workAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        workAreas << screen->availableGeometry();
    // A screen that is gone, or a smaller one: the first-start placement instead.
    if (!FitsOnAScreen(frame, workAreas))
        return false;
    // The inside, not the frame: the frame's width is the window manager's business.
    window.setGeometry(inside);
    return true;
}

void WindowMemory::save(const QWidget &window, const QSplitter &splitter) const
{
    if (m_file.isEmpty())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(FrameKey, window.frameGeometry());
    settings.setValue(InsideKey, window.geometry());
    settings.setValue(SplitterKey, splitter.saveState());
}

void WindowMemory::saveTreeView(const QString &root, const TreePanel::ViewState &state) const
{
    if (m_file.isEmpty())
        return;
    const QString prefix = IncludeBackslash(root);
    // With the prefix "/home/a/tasks/", "/home/a/tasks/algebra/lines" becomes "algebra/lines". A
    // path outside and the prefix itself both give an empty string, which is not stored as an open
    // topic.
    const auto below = [&](const QString &path) {
        return path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    };
    QStringList expanded;
    for (const QString &path : state.expanded) {
        if (const QString rel = below(path); !rel.isEmpty())
            expanded.append(rel);
    }
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(TreeRootKey, ExcludeBackslash(root));
    settings.setValue(TreeExpandedKey, expanded);
    settings.setValue(TreeSelectedKey, below(state.selected));
}

TreePanel::ViewState WindowMemory::treeView(const QString &root) const
{
    TreePanel::ViewState state;
    state.scroll = -1;
    if (m_file.isEmpty())
        return state;
    const QSettings settings(m_file, QSettings::IniFormat);
    // Another collection's paths could name unrelated entries here.
    if (root.isEmpty() || settings.value(TreeRootKey).toString() != ExcludeBackslash(root))
        return state;
    const QString prefix = IncludeBackslash(root);
    for (const QString &rel : settings.value(TreeExpandedKey).toStringList())
        state.expanded.append(prefix + rel);
    if (const QString rel = settings.value(TreeSelectedKey).toString(); !rel.isEmpty())
        state.selected = prefix + rel;
    return state;
}
