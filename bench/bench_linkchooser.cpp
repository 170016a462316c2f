// Times the link chooser on a whole collection: taking the copy with every topic open
// and every task closed (once at start), and taking it afresh before a showing after
// the main tree changed, up to the view's first layout.
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "ui/linktargetchooser.h"
#include "util/stringutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", qPrintable(args.first()));
        return 2;
    }
    CollectionTree tree;
    tree.setRootDir(IncludeBackslash(args.at(1)));
    LoadCollection(tree);

    QElapsedTimer timer;
    timer.start();
    LinkTargetChooser chooser(tree);
    const qint64 created = timer.restart();
    chooser.show();
    chooser.treeView->scrollTo(chooser.treeView->model()->index(0, 0));
    QApplication::processEvents();
    const qint64 firstShown = timer.restart();
    chooser.hide();

    tree.append(tree.first(), QStringLiteral("neu2"), tree.first()->path() + QStringLiteral("/neu2"),
                NodeKind::Topic);
    timer.restart();
    // What a showing after a change does: the copy afresh, then the view's layout.
    QMetaObject::invokeMethod(
        &chooser,
        [&chooser] {
            chooser.treeView->scrollTo(chooser.treeView->model()->index(0, 0)); // lays out
            chooser.done(2);
        },
        Qt::QueuedConnection);
    chooser.chooseTarget();
    const qint64 renewAndShow = timer.elapsed();

    std::printf("%d nodes; chooser made in %lld ms, first layout %lld ms; "
                "copy afresh and shown after a change %lld ms\n",
                tree.count(), created, firstShown, renewAndShow);
    return 0;
}
