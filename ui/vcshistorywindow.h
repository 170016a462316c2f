#pragma once

#include "vcs/vcsrepository.h"

#include <QList>
#include <QTemporaryDir>
#include <QWidget>

class PdfViewer;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

// "Verlauf" of a task or topic: its versions with date, author and description; for
// the chosen one what changed in Aufgabe.tex or Loesung.tex, coloured as in the editor,
// and that version's PDF; a task's old version can be restored as a new version.
class VcsHistoryWindow : public QWidget
{
    Q_OBJECT
public:
    VcsHistoryWindow(const QString &root, Dialogs &dialogs, QWidget *parent = nullptr);

    // relDir: relative to the root, without trailing delimiter.
    void showHistory(const QString &relDir, bool task, const QString &label);
    const QList<Version> &versions() const { return m_versions; }
    // Selects a version (row of the list) and a file tab (0 problem, 1 solution).
    void selectVersion(int row, int file = 0);
    QString diffText() const;
    // Writes the chosen version's PDF of the shown source to a temporary file outside the
    // collection and shows it; the path, empty when that version has none.
    QString showVersionPdf();
    // What "Im PDF-Betrachter öffnen" hands the shown PDF to; tests put a recorder there.
    void setDesktopOpener(const QString &program) { m_desktopOpener = program; }
    // Asks, then restores the chosen version.
    void restoreSelected();

signals:
    // A version was restored: the collection changed on disk.
    void restored();

private:
    void showDiff();
    // Back in front after a message or question of the main window.
    void comeBack();
    const Version *selected() const;

    VcsRepository m_repo;
    QString m_relDir;
    QString m_label;
    bool m_task = false;
    QList<Version> m_versions;
    QTemporaryDir m_temp;
    QString m_desktopOpener = QStringLiteral("xdg-open");
    QTreeWidget *m_versionList;
    QTabBar *m_fileTabs;
    QPlainTextEdit *m_diffView;
    PdfViewer *m_pdfView;
    QPushButton *m_pdfButton;
    QPushButton *m_restoreButton;
};
