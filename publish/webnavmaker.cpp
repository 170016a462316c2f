/*
 * Turns a walk over the collection's tree into a navigation page and a mirror of the task PDFs.
 * WebNavMaker::run gathers the page's lines and the planned copies in one pass, has the targets
 * checked together, and then makes the directories, copies the PDFs and writes the fragment, the
 * complete page and the small files beside them. The static functions build the HTML lines from
 * the nesting depth and topic number that run keeps. A refused target or an unwritten fragment
 * ends the run with false; trouble with the other pages is reported and the run goes on.
 */
#include "publish/webnavmaker.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/bookrules.h"
#include "publish/collectionfiles.h"
#include "typeset/programvalues.h"
#include "util/ansicodec.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indentation for the page's lines; a negative count gives an empty string.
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

// A page with nothing on it, for the frame while no task is chosen.
const QByteArray EmptyPage = "<!DOCTYPE html>\r\n<html lang=\"de\"><head><meta charset=\"utf-8\" />"
                             "<title></title></head><body></body></html>\r\n";

// A transparent GIF of one pixel: the tree's labels show their icon as its background.
const QByteArray TransparentPixel = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

} // namespace

// The dialogs are held by reference and must outlive the maker; the root and the author are
// copied.
WebNavMaker::WebNavMaker(const QString &rootDir, Dialogs &dialogs, const Author &author)
    : m_rootDir(rootDir)
    , m_dialogs(dialogs)
    , m_author(author)
{
}

bool WebNavMaker::isSafeLink(const QString &url)
{
    static const QStringList schemes{QStringLiteral("http:"), QStringLiteral("https:"), QStringLiteral("mailto:")};
    for (const QString &scheme : schemes) {
        if (url.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    // Without a scheme it is a path on the site ("/~name"); a colon before the first
    // slash would be a scheme after all.
    const qsizetype colon = url.indexOf(u':');
    // In "/~name:2" the slash (0) comes before the colon (7), so it is a path; in "javascript:a/b"
    // the colon (10) comes before the slash (12), so it is refused.
    const qsizetype slash = url.indexOf(u'/');
    return colon < 0 || (slash >= 0 && slash < colon);
}

QStringList WebNavMaker::headerLines(const Author &author)
{
    // The div opened here and the tree's list at the end stay open, because the items follow; run
    // appends the closing div after the last of them.
    QStringList lines{QStringLiteral("<div id=\"zet-left-column\">")};
    // Without a name the home address itself is shown as the text.
    const QString name = author.name.isEmpty() ? author.home : author.name;
    if (!name.isEmpty()) {
        // Escaped before the anchor is put around it, or the anchor's own tags would be escaped
        // too. A home that is no acceptable link leaves the name as plain text.
        QString row = escapeHtml(name);
        if (!author.home.isEmpty() && isSafeLink(author.home))
            row = QStringLiteral("<a href=\"") + escapeHtml(author.home) + QStringLiteral("\">") + row
                + QStringLiteral("</a>");
        lines << QStringLiteral("<ul class=\"column-nav-institut\">") << QStringLiteral("   <li>") + row + QStringLiteral("</li>")
              << QStringLiteral("</ul>") << QString();
    }
    // The two file names are written out here and must stay equal to ArchiveName and BookPdfName,
    // which run uses to look for the downloads.
    return lines + QStringList{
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

// The style rules depend on the shape topicItem gives an item: the checkbox, its label directly
// after it, and the nested list as a later sibling in the same li. With another order the arrows
// or the opening of the lists would stop working.
QStringList WebNavMaker::indexLines(const QStringList &fragment)
{
    // The tree opens and closes with the checkboxes, the PDFs show in the frame beside it.
    QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"de\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\" />"),
        QStringLiteral("<title>Übungsaufgabensammlung</title>"),
        QStringLiteral("<style>"),
        QStringLiteral("body { margin: 0; display: flex; height: 100vh; font-family: sans-serif; }"),
        QStringLiteral("#zet-left-column { flex: 0 0 24em; overflow: auto; padding: 0 1em; border-right: 1px solid #ccc; }"),
        QStringLiteral("iframe { flex: 1; border: 0; height: 100%; }"),
        QStringLiteral(".treeMenu, .treeMenu ul { list-style: none; padding-left: 1em; }"),
        QStringLiteral(".treeMenu input { display: none; }"),
        QStringLiteral(".treeMenu li > ul { display: none; }"),
        QStringLiteral(".treeMenu input:checked ~ ul { display: block; }"),
        QStringLiteral(".treeMenu label { cursor: pointer; }"),
        QStringLiteral(".treeMenu label::before { content: \"\\25B8 \"; }"),
        QStringLiteral(".treeMenu input:checked + label::before { content: \"\\25BE \"; }"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
    };
    lines += fragment;
    // The frame's name must match the target in topicItem and taskItem, or the links would open
    // outside it.
    lines << QStringLiteral("<iframe name=\"aframe\" title=\"Aufgabe\" src=\"leer.html\"></iframe>")
          << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

QString WebNavMaker::escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Whole code points, not UTF-16 units: a character above U+FFFF is a surrogate pair in a
    // QString and must become one reference, as U+1F600 becomes "&#128512;".
    for (const uint code : text.toUcs4()) {
        const char32_t point = code;
        switch (point) {
        case U'&':
            out += QLatin1String("&amp;");
            break;
        case U'<':
            out += QLatin1String("&lt;");
            break;
        case U'>':
            out += QLatin1String("&gt;");
            break;
        case U'"':
            out += QLatin1String("&quot;");
            break;
        default: {
            // EncodeAnsi answers "?" for what Windows-1252 lacks; a real "?" is below 0x80 and
            // never gets that far. So "€" (U+20AC) stays as it is, while "α" (U+03B1) becomes
            // "&#945;".
            const QString c = QString::fromUcs4(&point, 1);
            // Beyond Windows-1252 as a reference, which every encoding carries.
            if (point < 0x80 || (point <= 0xFFFF && EncodeAnsi(c) != "?"))
                out += c;
            else
                out += QStringLiteral("&#") + QString::number(point) + u';';
        }
        }
    }
    return out;
}

QString WebNavMaker::topicItem(int depth, int n, const QString &label)
{
    // The id ties the label to its checkbox, so n must differ for each topic on the page. The li
    // is left open, since a nested list may follow inside it.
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
    // "%" has to be replaced before the others, or the "%" of their codes would be encoded again:
    // "50% #1" becomes "50%25 %231", not "50%25 %25231".
    link.replace(PathDelim, u'/');
    // "%" and "#" are legal in folder names but would end or garble the address.
    link.replace(u'%', QStringLiteral("%25")).replace(u'#', QStringLiteral("%23")).replace(u'?', QStringLiteral("%3F"));
    // The address is escaped for HTML after the percent codes are in, as "&" is legal in a folder
    // name and would otherwise stand bare in the attribute.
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
    // Cuts the root off by length alone, so a node's path must begin with it. As root ends in a
    // delimiter, "/s/Algebra/A1" below "/s/" gives "Algebra/A1" without a leading one.
    const auto relPath = [&root](const TreeNode *node) { return node->path().mid(root.size()); };

    TextLines page; // Windows-1252, no mark
    page.lines = headerLines(m_author);
    int depth = 0;
    int n = 1;
    page.lines.append(topicItem(depth, n, start->label));

    // The page and the mirror are planned first and checked as a whole before anything
    // is made: a link out of the collection in ".web" must not receive a single copy.
    struct Copy {
        QString pdf;
        QString target;
        QString rel;
        // Set for the task's own node; just these entries are reported when their PDF is missing.
        // Nodes further inside a task and the book's PDF have it false.
        bool task;
    };
    // The start node is entered by hand, here and in the page's lines above, because the loop
    // begins at its first child.
    QStringList mirrors = {webPrefix + relPath(start)};
    QList<Copy> copies;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        // Source nodes get no item, no directory and no copy.
        if (IsSourceLabel(node->label))
            continue;
        const int nodeDepth = node->level();
        if (nodeDepth > depth) {
            ++depth;
            page.lines.append(spaces(depth) + QStringLiteral("<ul>"));
        }
        // Going from depth 3 back to 1 writes two pairs: each closes a nested list and then the
        // topic item that topicItem left open around it.
        while (nodeDepth < depth) {
            page.lines.append(spaces(depth) + QStringLiteral("</ul>"));
            page.lines.append(spaces(depth) + QStringLiteral("</li>"));
            --depth;
        }
        const QString rel = relPath(node);
        const QString mirror = webPrefix + rel;
        mirrors.append(mirror);
        if (IsInTask(node)) {
            page.lines.append(taskItem(depth, rel, node->label));
            copies.append({NodePath(node) + Layout::ProblemPdf, IncludeBackslash(mirror) + Layout::ProblemPdf, rel,
                           IsTaskNode(node)});
        } else {
            // Counted up before use: the start node has "t1", so the next topic is "t2". Tasks
            // have no checkbox and take no number.
            page.lines.append(topicItem(depth, ++n, node->label));
        }
    }
    page.lines.append(QStringLiteral("</div>"));

    const QString target = webPrefix + PageName;
    const QString index = webPrefix + IndexName;
    // What the page refers to: written only when missing, a site's own stays.
    struct Beside {
        QString path;
        QByteArray bytes;
    };
    // Chosen before the check of the targets, so that a file the site already has is neither
    // checked nor written.
    QList<Beside> beside;
    for (const Beside &b : {Beside{webPrefix + EmptyPageName, EmptyPage}, Beside{webPrefix + PixelName, TransparentPixel}}) {
        if (!QFileInfo(b.path).isFile())
            beside.append(b);
    }
    // The book's PDF where the teacher made it from ".book/aBook.tex".
    const QString bookPdf = root + QStringLiteral(".book") + PathDelim + BookPdfName;
    // Entered with no relative path and not as a task, so a failed copy is not listed among the
    // tasks; if the file is then absent from the web directory, the downloads at the end name it.
    if (QFileInfo(bookPdf).isFile())
        copies.append({bookPdf, webPrefix + BookPdfName, QString(), false});
    // The mirror directories count as targets as well as the files, since makeDir creates them
    // further down.
    QStringList targets = mirrors;
    for (const Copy &copy : std::as_const(copies))
        targets.append(copy.target);
    for (const Beside &b : std::as_const(beside))
        targets.append(b.path);
    targets << target << index;
    if (const QStringList refused = RefusedWrites(targets, root); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return false;
    }

    // Directories come before the copies, which need them in place. A failure here stays silent
    // and shows in the writes that follow.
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

    // The fragment is the result that decides run's return value, so it is written first and its
    // failure ends the run. For the files after it the reasons are gathered into one message.
    QString reason;
    if (!WriteTextLines(target, page, &reason)) {
        m_dialogs.message(Texts::CannotWriteFile(target, reason));
        return false;
    }
    // Built from the same lines as the fragment but saved as UTF-8, to agree with the charset that
    // indexLines declares. Numeric references made for the fragment are valid here too.
    TextLines whole;
    whole.encoding = TextEncoding::Utf8NoMark;
    whole.lines = indexLines(page.lines);
    QStringList failed;
    if (!WriteTextLines(index, whole, &reason))
        failed << Texts::FileProblem(index, reason);
    for (const Beside &b : std::as_const(beside)) {
        // The pixel lies in a subdirectory that is not among the mirrors, so its directory is made
        // here.
        makeDir(QFileInfo(b.path).path());
        if (!WriteFileSafely(b.path, b.bytes, &reason))
            failed << Texts::FileProblem(b.path, reason);
    }
    if (!failed.isEmpty())
        m_dialogs.message(Texts::WebFilesNotWritten(failed));
    if (!withoutPdf.isEmpty())
        m_dialogs.message(Texts::WebPdfsMissing(int(withoutPdf.size()), withoutPdf));

    // The downloads the page links: named with the way to make them.
    QStringList downloads;
    // Looked for after the copying, so that a book PDF just brought over from ".book" is not named
    // as missing.
    if (!QFileInfo(webPrefix + ArchiveName).isFile())
        downloads << Texts::WebArchiveMissing(ArchiveName);
    if (!QFileInfo(webPrefix + BookPdfName).isFile())
        downloads << Texts::WebBookPdfMissing(BookPdfName, bookPdf);
    const QString done = Texts::WebWritten(ExcludeBackslash(webPrefix), PageName, IndexName, downloads);
    // Without an opener the text is a plain message. With one, answer 1 is the second choice, and
    // the opener gets the complete page, since the fragment has no frame of its own.
    if (!m_openInBrowser)
        m_dialogs.message(done);
    else if (m_dialogs.choose(done, {Texts::Ok, Texts::OpenInBrowser}, 0, 0) == 1)
        m_openInBrowser(index);
    return true;
}

bool MakeWebNav(const QString &rootDir, const TreeNode *start, Dialogs &dialogs)
{
    // No opener is set on this maker, so the run ends with the plain message.
    return WebNavMaker(rootDir, dialogs).run(start);
}

bool MakeWebNav(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs,
                std::function<void(const QString &)> openInBrowser)
{
    WebNavMaker maker(values.RootDir, dialogs, {values.AuthorName, values.AuthorHome});
    // Has to be set before run, which reads it for the closing message.
    maker.setBrowserOpener(std::move(openInBrowser));
    return maker.run(start);
}
