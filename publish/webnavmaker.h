#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class TreeNode;

// Writes the web navigation column of a collection, ".web/zet-nav-de.html", and
// mirrors the collection's directories below ".web" with every task's Aufgabe.pdf, so
// that the page's relative links lead to the copies. Solutions are never published.
// The page is an HTML fragment in Windows-1252 with CR LF line ends.
class WebNavMaker
{
public:
    inline static const QString WebDir = QStringLiteral(".web");
    inline static const QString PageName = QStringLiteral("zet-nav-de.html");

    WebNavMaker(const QString &rootDir, Dialogs &dialogs);

    // Walks the tree from start (the first topic item; then the nodes after it in
    // pre-order), copies the PDFs as it goes and writes the page at the end; then names
    // the tasks that have no Aufgabe.pdf yet. True when the page was written.
    bool run(const TreeNode *start);

    // The fourteen lines that open every page.
    static QStringList headerLines();
    // Text with "&", "<", ">" and '"' as HTML entities: labels and paths come from
    // collections that colleagues exchange and must not put markup into a site.
    static QString escapeHtml(const QString &text);
    // The item lines; depth is the number of nested lists open, n the topic number.
    static QString topicItem(int depth, int n, const QString &label);
    static QString taskItem(int depth, const QString &relPath, const QString &label);

private:
    QString m_rootDir;
    Dialogs &m_dialogs;
};

// The start flag /w: the page for the collection from its first top-level node;
// nothing happens without one.
bool MakeWebNav(const QString &rootDir, const TreeNode *start, Dialogs &dialogs);
