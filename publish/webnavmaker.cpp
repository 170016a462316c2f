#include "publish/webnavmaker.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/bookrules.h"
#include "publish/collectionfiles.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString spaces(int n)
{
    return QString(qMax(n, 0), u' ');
}

void makeDir(const QString &path)
{
    // No message: a copy into a directory that is missing simply fails. mkpath asks
    // the system to create first and finds an existing directory that way.
    QDir().mkpath(path);
}

} // namespace

WebNavMaker::WebNavMaker(const QString &rootDir, Dialogs &dialogs)
    : m_rootDir(rootDir)
    , m_dialogs(dialogs)
{
}

QStringList WebNavMaker::headerLines()
{
    return {
        QStringLiteral("<div id=\"zet-left-column\">"),
        QStringLiteral("<ul class=\"column-nav-institut\">"),
        QStringLiteral("   <li><a href=\"/~mervold\">Dr. Tovin Mervold</a></li>"),
        QStringLiteral("</ul>"),
        QString(),
        QStringLiteral("<h1>Download</h1>"),
        QStringLiteral("<ul class=\"column-nav-institut\">"),
        QStringLiteral("   <li><a href=\"Zettora.zip\">Sammlung mit Viewer als zip-Datei</a></li>"),
        QStringLiteral("   <li><a href=\"aBook.pdf\">Sammlung aller Aufgaben als PDF-Datei</a></li>"),
        QStringLiteral("</ul>"),
        QString(),
        QStringLiteral("<h1>Übungsaufgabensammlung</h1>"),
        QString(),
        QStringLiteral("<ul class=\"treeMenu\">"),
    };
}

QString WebNavMaker::escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString WebNavMaker::topicItem(int depth, int n, const QString &label)
{
    const QString id = QStringLiteral("t") + QString::number(n);
    return spaces(depth + 1) + QStringLiteral("<li><input name=\"tree\" id=\"") + id
        + QStringLiteral("\" type=\"checkbox\" /><label for=\"") + id
        + QStringLiteral("\" class=\"open\"><img src=\"tree-menu/trans.gif\" alt=\"\" /></label>"
                         "<a href=\"leer.html\" target=\"aframe\">")
        + escapeHtml(label) + QStringLiteral("</a>");
}

QString WebNavMaker::taskItem(int depth, const QString &relPath, const QString &label)
{
    QString link = relPath;
    link.replace(PathDelim, u'/');
    return spaces(depth + 1) + QStringLiteral("<li><a href=\"./") + escapeHtml(link)
        + QStringLiteral("/Aufgabe.pdf\" target=\"aframe\"> ") + escapeHtml(label)
        + QStringLiteral("</a></li>");
}

bool WebNavMaker::run(const TreeNode *start)
{
    if (!start)
        return false;
    const QString root = IncludeBackslash(m_rootDir);
    const QString webPrefix = IncludeBackslash(root + WebDir);
    const auto relPath = [&root](const TreeNode *node) { return node->path().mid(root.size()); };

    TextLines page; // Windows-1252, no mark
    page.lines = headerLines();
    int depth = 0;
    int n = 1;
    page.lines.append(topicItem(depth, n, start->label));

    // The page and the mirror are planned first and checked as a whole before anything
    // is made: a link out of the collection in ".web" must not receive a single copy.
    struct Copy {
        QString pdf;
        QString target;
        QString rel;
        bool task;
    };
    QStringList mirrors = {webPrefix + relPath(start)};
    QList<Copy> copies;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label))
            continue;
        const int nodeDepth = node->level();
        if (nodeDepth > depth) {
            ++depth;
            page.lines.append(spaces(depth) + QStringLiteral("<ul>"));
        }
        while (nodeDepth < depth) {
            page.lines.append(spaces(depth) + QStringLiteral("</ul>"));
            page.lines.append(spaces(depth) + QStringLiteral("</li>"));
            --depth;
        }
        const QString rel = relPath(node);
        const QString mirror = webPrefix + rel;
        mirrors.append(mirror);
        if (BookRules::IsTaskPath(node->path(), root)) {
            page.lines.append(taskItem(depth, rel, node->label));
            copies.append({NodePath(node) + Layout::ProblemPdf, IncludeBackslash(mirror) + Layout::ProblemPdf, rel,
                           IsTaskNode(node)});
        } else {
            page.lines.append(topicItem(depth, ++n, node->label));
        }
    }
    page.lines.append(QStringLiteral("</div>"));

    const QString target = webPrefix + PageName;
    QStringList targets = mirrors;
    for (const Copy &copy : std::as_const(copies))
        targets.append(copy.target);
    targets.append(target);
    if (const QStringList refused = RefusedWrites(targets, root); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return false;
    }

    makeDir(webPrefix);
    for (const QString &mirror : std::as_const(mirrors))
        makeDir(mirror);
    CollectionFiles files(root);
    QStringList withoutPdf;
    for (const Copy &copy : std::as_const(copies)) {
        // A task without Aufgabe.pdf keeps its item; its link leads nowhere, which
        // the teacher is told once the page is written.
        if (!files.copyFile(copy.pdf, copy.target) && copy.task && !QFileInfo(copy.pdf).isFile())
            withoutPdf.append(copy.rel);
    }

    QString reason;
    if (!writeTextLines(target, page, &reason)) {
        m_dialogs.message(Texts::CannotWriteFile(target, reason));
        return false;
    }
    if (!withoutPdf.isEmpty())
        m_dialogs.message(Texts::WebPdfsMissing(int(withoutPdf.size()), withoutPdf));
    return true;
}

bool MakeWebNav(const QString &rootDir, const TreeNode *start, Dialogs &dialogs)
{
    return WebNavMaker(rootDir, dialogs).run(start);
}
