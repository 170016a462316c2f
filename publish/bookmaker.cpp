#include "publish/bookmaker.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

enum Book { ProblemBook, SolutionBook, CombinedBook };

const char *const HeaderNames[] = {"aheader.tex", "lheader.tex", "gheader.tex"};
const char *const BookNames[] = {"aBook.tex", "lBook.tex", "gBook.tex"};

void appendAll(TextLines &book, const QStringList &lines)
{
    book.lines.append(lines);
}

} // namespace

BookMaker::BookMaker(const QString &rootDir, Dialogs &dialogs)
    : m_rootDir(IncludeBackslash(rootDir))
    , m_dialogs(dialogs)
{
}

bool BookMaker::run(const TreeNode *start)
{
    if (!start)
        return false;
    const QString bookDir = m_rootDir + BookDir;
    // A directory that cannot be made shows when the books are written.
    if (!QFileInfo(bookDir).isDir())
        QDir().mkpath(bookDir);
    const QString bookPrefix = IncludeBackslash(bookDir);

    CollectionFiles files(m_rootDir);
    std::array<TextLines, 3> books;
    for (int b = ProblemBook; b <= CombinedBook; ++b) {
        const QString header = bookPrefix + QString::fromLatin1(HeaderNames[b]);
        if (!QFileInfo::exists(header))
            continue;
        QString reason;
        if (!files.readText(header, books[b], &reason)) {
            m_dialogs.message(Texts::BookSourceUnreadable(header, reason));
            return false;
        }
    }

    int level = 0;
    for (TextLines &book : books)
        book.lines.append(BookRules::Heading(level, start->label));

    BookTaskRewriter rewriter(files, bookDir);
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label))
            continue;
        level = BookRules::NextLevel(level, node->level());
        const QString path = node->path();
        if (!BookRules::IsTaskPath(path, m_rootDir)) {
            const QString heading = BookRules::Heading(level, node->label);
            for (TextLines &book : books)
                book.lines.append(heading);
            continue;
        }

        const QString taskDir = IncludeBackslash(path);
        TextLines problem;
        const QString problemFile = taskDir + Layout::ProblemSource;
        QString reason;
        if (!files.readText(problemFile, problem, &reason)) {
            m_dialogs.message(Texts::BookSourceUnreadable(problemFile, reason));
            return false;
        }
        rewriter.rewriteProblem(problem.lines, path);
        appendAll(books[ProblemBook], problem.lines);
        appendAll(books[CombinedBook], problem.lines);
        books[ProblemBook].lines << QString() << QString();
        books[CombinedBook].lines << QString() << QString();

        TextLines solution;
        const QString solutionFile = taskDir + Layout::SolutionSource;
        if (!files.readText(solutionFile, solution, &reason)) {
            m_dialogs.message(Texts::BookSourceUnreadable(solutionFile, reason));
            return false;
        }
        if (!rewriter.rewriteSolution(solution.lines, path)) {
            m_dialogs.message(Texts::BookSolutionWithoutText(solutionFile));
            return false;
        }
        appendAll(books[SolutionBook], solution.lines);
        appendAll(books[CombinedBook], solution.lines);
        books[SolutionBook].lines << QString() << QString();
        books[CombinedBook].lines << QStringLiteral("\\newpage");
    }

    for (int b = ProblemBook; b <= CombinedBook; ++b) {
        books[b].lines.append(QStringLiteral("\\end{document}"));
        const QString target = bookPrefix + QString::fromLatin1(BookNames[b]);
        QString reason;
        if (!writeTextLines(target, books[b], &reason)) {
            m_dialogs.message(Texts::CannotWriteFile(target, reason));
            return false;
        }
    }
    return true;
}

bool MakeBooks(const QString &rootDir, const TreeNode *start, Dialogs &dialogs)
{
    return BookMaker(rootDir, dialogs).run(start);
}
