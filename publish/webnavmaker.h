#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class TreeNode;
struct ProgramValues;

// Writes the web navigation column of a collection, ".web/zet-nav-de.html", and
// mirrors the collection's directories below ".web" with every task's Aufgabe.pdf, so
// that the page's relative links lead to the copies. Solutions are never published.
// The page is an HTML fragment in Windows-1252 with CR LF line ends, for the teacher's
// site to take in. Beside it go what its lines refer to: "leer.html", an empty page,
// and "tree-menu/trans.gif", a transparent pixel (each only when missing, so a site's
// own stays), and "index.html", the same lines as a complete UTF-8 page that shows the
// navigation with a frame for the PDFs on its own. The two downloads it links are
// named at the end when they are not there; the book's "aBook.pdf" is taken from
// ".book" when it was made there.
class WebNavMaker
{
public:
    inline static const QString WebDir = QStringLiteral(".web");
    inline static const QString PageName = QStringLiteral("zet-nav-de.html");
    inline static const QString IndexName = QStringLiteral("index.html");
    inline static const QString EmptyPageName = QStringLiteral("leer.html");
    inline static const QString PixelName = QStringLiteral("tree-menu/trans.gif");
    inline static const QString ArchiveName = QStringLiteral("Zettora.zip");
    inline static const QString BookPdfName = QStringLiteral("aBook.pdf");

    // Who the page names in its first row; both empty: no such row.
    struct Author {
        QString name;
        QString home;
    };

    WebNavMaker(const QString &rootDir, Dialogs &dialogs, const Author &author = {});

    // Offers "Im Browser öffnen" in the end message; the page to open is handed over.
    void setBrowserOpener(std::function<void(const QString &)> open) { m_openInBrowser = std::move(open); }

    // Walks the tree from start (the first topic item; then the nodes after it in
    // pre-order), copies the PDFs as it goes and writes the page at the end; then names
    // the tasks that have no Aufgabe.pdf yet, and ends with a message that says where
    // the page is and which downloads it links are still missing. True when the page
    // was written.
    bool run(const TreeNode *start);

    // The lines that open every page: the author row (left out without an author),
    // the downloads, the heading and the tree's list.
    static QStringList headerLines(const Author &author = {});
    // Text with "&", "<", ">" and '"' as HTML entities: labels and paths come from
    // collections that colleagues exchange and must not put markup into a site. A
    // character that Windows-1252 cannot hold becomes a numeric reference, so that the
    // fragment keeps it.
    static QString escapeHtml(const QString &text);
    // The author's home page as a link target: a web or mail address, or a path on the
    // site; anything else (a script) is no link.
    static bool isSafeLink(const QString &url);
    // The complete page around the fragment's lines.
    static QStringList indexLines(const QStringList &fragment);
    // The item lines; depth is the number of nested lists open, n the topic number.
    static QString topicItem(int depth, int n, const QString &label);
    static QString taskItem(int depth, const QString &relPath, const QString &label);

private:
    QString m_rootDir;
    Dialogs &m_dialogs;
    Author m_author;
    std::function<void(const QString &)> m_openInBrowser;
};

// The start flag /w: the page for the collection from its first top-level node;
// nothing happens without one. The first form names no author.
bool MakeWebNav(const QString &rootDir, const TreeNode *start, Dialogs &dialogs);
bool MakeWebNav(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs,
                std::function<void(const QString &)> openInBrowser = {});
