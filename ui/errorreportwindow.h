#pragma once

#include "typeset/batchtypesetter.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Lists the documents of a batch build that could not be made: the task's label, its
// path below the root, the sheet, the file and line of the first LaTeX error and the
// error itself. Double-clicking an entry asks for its task to be
// selected in the tree and its source opened at the error's line. It does not block the main window, so the task can be looked
// at while the list stays open. The chosen entry's error is shown whole below the list
// (a row shows one line of it).
class ErrorReportWindow : public QDialog
{
    Q_OBJECT
public:
    ErrorReportWindow(const QList<ChainFailure> &failures, int totalTasks, QWidget *parent = nullptr);

    // Another introduction and title, for a list that is no batch build's.
    void setIntro(const QString &title, const QString &text);
    // A button left of "Schließen" that closes the window when pressed; the caller
    // connects what it does.
    QPushButton *addChoice(const QString &text, const char *objectName);

    QTreeWidget *failureList() const { return m_list; }
    // The whole error of the current entry, scrollable.
    QPlainTextEdit *errorText() const { return m_errorText; }
    const QList<ChainFailure> &failures() const { return m_failures; }

signals:
    // The task directory (with trailing delimiter) of the entry the user chose.
    void taskChosen(const QString &dir);
    // In place of taskChosen when the entry names a source of the task and a line: the
    // source's path, to be opened in the editor at that line.
    void sourceChosen(const QString &path, int line);

private:
    void onItemActivated(QTreeWidgetItem *item);

    QList<ChainFailure> m_failures;
    QLabel *m_intro = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QTreeWidget *m_list = nullptr;
    QPlainTextEdit *m_errorText = nullptr;
};
