/*
 * Checks that the program's icons can be read and that the tree model picks a node's icon from its
 * kind, its open state and whether it is a link. The model tests build a small tree in memory, put
 * a TreeModel over it and compare its answers twice, as an icon number and as drawn pixels. The
 * open state lives in the model, keyed by node pointer, and has to follow removals from the tree.
 * The model works on the tree it is given, so both tests declare the tree before the model and it
 * outlives it.
 */
#include "collection/collectiontree.h"
#include "ui/icons.h"
#include "ui/treemodel.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// Algebra/Gruppen; Analysis/_001 "Folgen" with its sources, a link task to it and a
// link to the topic Algebra (shown with Algebra's contents below it).
struct LinkedTree {
    CollectionTree tree;
    LinkedTree()
    {
        tree.setRootDir(QStringLiteral("/r/"));
        TreeNode *algebra = tree.append(nullptr, QStringLiteral("Algebra"), QStringLiteral("/r/Algebra"),
                                        NodeKind::Topic);
        tree.append(algebra, QStringLiteral("Gruppen"), QStringLiteral("/r/Algebra/Gruppen"), NodeKind::Topic);
        TreeNode *analysis = tree.append(nullptr, QStringLiteral("Analysis"), QStringLiteral("/r/Analysis"),
                                         NodeKind::Topic);
        TreeNode *task = tree.append(analysis, QStringLiteral("Folgen"), QStringLiteral("/r/Analysis/_001"),
                                     NodeKind::Task);
        tree.append(task, QStringLiteral("Aufgabe.tex"), QStringLiteral("/r/Analysis/_001/Aufgabe.tex"),
                    NodeKind::Source);
        tree.append(task, QStringLiteral("Loesung.tex"), QStringLiteral("/r/Analysis/_001/Loesung.tex"),
                    NodeKind::Source);
        // The link carries the path of its target, so "Folgen" and "Verweis" share
        // /r/Analysis/_001. A path alone does not identify a node in this tree, which is why the
        // tests find nodes by label.
        TreeNode *link = tree.append(analysis, QStringLiteral("Verweis"), QStringLiteral("/r/Analysis/_001"),
                                     NodeKind::LinkTask);
        tree.setLinkDirName(link, QStringLiteral("_002"));
        // The kind stays Topic. What sets this node apart from the real Algebra is the directory
        // name given to it below, and the tests expect the link icon for it.
        TreeNode *toTopic = tree.append(analysis, QStringLiteral("Zu Algebra"), QStringLiteral("/r/Algebra"),
                                        NodeKind::Topic);
        tree.setLinkDirName(toTopic, QStringLiteral("_003"));
        tree.append(toTopic, QStringLiteral("Gruppen"), QStringLiteral("/r/Algebra/Gruppen"), NodeKind::Topic);
    }
    // Goes down one level per label: "Analysis/Folgen" is sought first among the top nodes, then
    // among the children of Analysis. If the last label is not there the result is null, and of
    // siblings with equal labels the last one wins.
    TreeNode *node(const QString &labels) const
    {
        TreeNode *found = nullptr;
        for (const QString &label : labels.split(u'/')) {
            // The list has to be chosen before found is cleared, because found still names the
            // parent here and then becomes the result for this level.
            const auto &list = found ? found->children() : tree.topLevel();
            found = nullptr;
            for (const auto &n : list) {
                if (n->label == label)
                    found = n.get();
            }
        }
        return found;
    }
};

// QIcon has no comparison of its own, so icons are compared by the pixels they draw at 14 by 14.
QImage picture(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(14, 14).toImage();
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    void treeIconsComeFromResources()
    {
        const QList<QIcon> icons = TreeIcons();
        QCOMPARE(icons.size(), 5);
        for (const QIcon &icon : icons) {
            // A missing resource still gives a non-null QIcon; the sizes show it was read.
            QVERIFY(!icon.availableSizes().isEmpty());
            QCOMPARE(icon.pixmap(14, 14).size(), QSize(14, 14));
        }
        QVERIFY(!ApplicationIcon().availableSizes().isEmpty());
        QVERIFY(!SearchIcon().availableSizes().isEmpty());
    }

    // Tasks and sources have the same number in both columns, since opening them changes no icon.
    // The link rows expect IconTask from iconOf, even for the link to a topic, while the picture
    // is the separate link icon. A topic below a link is an ordinary topic again.
    void modelChoosesIconByKind_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("link");
        QTest::newRow("topic") << "Analysis" << int(IconTopicClosed) << int(IconTopicOpen) << false;
        QTest::newRow("topic inside a topic") << "Algebra/Gruppen" << int(IconTopicClosed) << int(IconTopicOpen)
                                              << false;
        QTest::newRow("task") << "Analysis/Folgen" << int(IconTask) << int(IconTask) << false;
        QTest::newRow("problem source") << "Analysis/Folgen/Aufgabe.tex" << int(IconProblem) << int(IconProblem)
                                        << false;
        QTest::newRow("solution source") << "Analysis/Folgen/Loesung.tex" << int(IconSolution)
                                         << int(IconSolution) << false;
        QTest::newRow("link task") << "Analysis/Verweis" << int(IconTask) << int(IconTask) << true;
        QTest::newRow("link to a topic") << "Analysis/Zu Algebra" << int(IconTask) << int(IconTask) << true;
        QTest::newRow("topic below a link") << "Analysis/Zu Algebra/Gruppen" << int(IconTopicClosed)
                                            << int(IconTopicOpen) << false;
    }

    void modelChoosesIconByKind()
    {
        QFETCH(QString, node);
        QFETCH(int, closed);
        QFETCH(int, open);
        QFETCH(bool, link);
        LinkedTree t;
        const QList<QIcon> icons = TreeIcons();
        TreeModel model(t.tree, icons);
        const QIcon linkIcon = LinkTaskIcon();
        model.setLinkIcon(linkIcon);
        TreeNode *n = t.node(node);
        QVERIFY(n);
        const QModelIndex index = model.indexOf(n);

        QCOMPARE(int(model.iconOf(n)), closed);
        QCOMPARE(picture(index.data(Qt::DecorationRole)), link ? picture(linkIcon) : picture(icons.at(closed)));
        // Opening one node by hand needs no children: "Algebra/Gruppen" is a leaf and still turns
        // to IconTopicOpen here. setAllOpen below is stricter and leaves such a leaf closed.
        model.setOpen(index, true);
        QCOMPARE(int(model.iconOf(n)), open);
        QCOMPARE(picture(index.data(Qt::DecorationRole)), link ? picture(linkIcon) : picture(icons.at(open)));
        model.setOpen(index, false);
        QCOMPARE(int(model.iconOf(n)), closed);

        // Open everything, then nothing.
        model.setAllOpen(true);
        QCOMPARE(model.isOpen(n), n->hasChildren());
        QCOMPARE(int(model.iconOf(n)), n->hasChildren() ? open : closed);
        model.setAllOpen(false);
        QCOMPARE(int(model.iconOf(n)), closed);
    }

    void openStateGoesWithTheNodes()
    {
        LinkedTree t;
        TreeModel model(t.tree, TreeIcons());
        model.setAllOpen(true);
        TreeNode *algebra = t.node(QStringLiteral("Algebra"));
        TreeNode *analysis = t.node(QStringLiteral("Analysis"));
        QVERIFY(model.isOpen(algebra) && model.isOpen(analysis));
        // Only nodes with children count as open, so both Gruppen nodes, the link task and the two
        // sources are missing from the four.
        QCOMPARE(model.openNodes().size(), 4); // Algebra, Analysis, Folgen, Zu Algebra

        // A removed node and everything below it is forgotten: a later node at the same
        // address must not show open.
        t.tree.remove(t.node(QStringLiteral("Analysis/Zu Algebra")));
        t.tree.remove(t.node(QStringLiteral("Analysis/Folgen")));
        QCOMPARE(model.openNodes(), (QSet<const TreeNode *>{algebra, analysis}));
        t.tree.clear();
        QVERIFY(model.openNodes().isEmpty());
    }
};

// Pixmaps need a GUI application, so the variant without one would not do.
QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
