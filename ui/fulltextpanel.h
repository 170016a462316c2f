#pragma once

#include "collection/fulltextsearch.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window of the full-text search: what to look for, words or a regular expression,
// and the hits as they come in (task, path, file, line and the line with the hit
// marked). A double click on a hit hands it to the main window.
class FullTextPanel : public QWidget
{
    Q_OBJECT
public:
    // sources: what to search, asked afresh for every search (the tree may have changed).
    using SourceList = std::function<QList<FullTextSearch::Source>()>;
    FullTextPanel(SourceList sources, QWidget *parent = nullptr);

    // The path column names a task's folder below this root.
    void setRootDir(const QString &rootDir) { m_rootDir = rootDir; }
    void setQuery(const QString &text);
    void startSearch();
    bool isSearching() const { return m_search->isRunning(); }
    int hitCount() const { return m_hits.size(); }
    const QList<FullTextHit> &hits() const { return m_hits; }
    QTreeWidget *resultList() const { return m_results; }
    QLabel *statusLabel() const { return m_status; }

signals:
    void hitActivated(const FullTextHit &hit);

private:
    void onHitsFound(const QList<FullTextHit> &hits);
    void onFinished(bool canceled);
    void onSearchOrCancelClicked();
    void onItemActivated(QTreeWidgetItem *item);
    void updateStatus();

    SourceList m_sources;
    FullTextSearch *m_search;
    QLineEdit *m_query;
    QCheckBox *m_regex;
    QPushButton *m_searchButton;
    QLabel *m_status;
    QTreeWidget *m_results;
    QList<FullTextHit> m_hits;
    int m_files = 0;
    QString m_lastFile;
    QString m_rootDir;
};
