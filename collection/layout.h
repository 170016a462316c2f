#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// Fixed names of the collection on disk.
namespace Layout {
inline const QString DescriptionFile = QStringLiteral("Aufgabe.diz");
inline const QString LinkFile = QStringLiteral("Aufgabe.dir");
inline const QString ProblemSource = QStringLiteral("Aufgabe.tex");
inline const QString SolutionSource = QStringLiteral("Loesung.tex");
inline const QString ProblemPdf = QStringLiteral("Aufgabe.pdf");
inline const QString SolutionPdf = QStringLiteral("Loesung.pdf");
inline const QString HelpPdf = QStringLiteral("hilfe.pdf");
inline const QString ProblemWrapper = QStringLiteral("UebAufg.tex");
inline const QString SolutionWrapper = QStringLiteral("UebAufgLoes.tex");
inline const QString ProblemHtmlWrapper = QStringLiteral("UebAufgH.tex");
inline const QString SolutionHtmlWrapper = QStringLiteral("UebAufgLoesH.tex");
} // namespace Layout

// The task folder that a path relative to the root ('/' separated) lies in, as a path
// relative to the root: "A/_001/Aufgabe.tex" gives "A/_001"; empty when no folder on the
// way is named as a task folder (IsTaskName). The path's last part is a file and never
// counts as the folder.
QString TaskDirOfRelPath(const QString &relPath);

// The line of a link file as stored (backslashes, Windows form) turned into a path
// relative to the root with the platform's delimiter, and back.
QString LinkLineToRelPath(const QString &line);
QString RelPathToLinkLine(const QString &relPath);

// The task-folder rule: a task is a directory whose name starts with "_" and that
// holds its description (Aufgabe.diz, or a link that leads to something). A "_"
// directory without one is no task and is left out of the tree.
bool IsTaskName(QStringView name);
bool IsTaskDir(const QString &dir);

// The dot-name rule: a name that starts with "." ("." and ".." too) is hidden; walks of
// the collection pass it by. The second form takes a name in the system's own form.
inline bool IsHiddenName(QStringView name)
{
    return name.startsWith(u'.');
}
template <typename Char>
inline bool IsHiddenName(std::basic_string_view<Char> name)
{
    return !name.empty() && name.front() == Char('.');
}

// Whether a task (IsTaskDir) lies anywhere below dir; hidden
// directories and links are not entered, and the look ends after a bounded number of
// directories. Tells a collection from a folder that merely holds the program.
bool HoldsAnyTask(const QString &dir);
