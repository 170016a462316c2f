#include "publish/bookmaker.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/latexencoding.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <vector>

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
    const QString bookPrefix = IncludeBackslash(bookDir);
    CollectionFiles files(m_rootDir);

    // Every file is read and checked before anything is written, so that one message
    // names all that is wrong and a refused run leaves no picture behind.
    QStringList unusable;
    const auto readOrNote = [&](const QString &path, TextLines &text) {
        return files.readText(path, text, unusable);
    };

    // Each book begins with its header from ".book", else with the wrapper's preamble.
    std::array<TextLines, 3> books;
    TextLines wrapper;
    bool wrapperRead = false;
    bool wrapperUsable = false;
    for (int b = ProblemBook; b <= CombinedBook; ++b) {
        const QString header = bookPrefix + QString::fromLatin1(HeaderNames[b]);
        if (QFileInfo::exists(header)) {
            readOrNote(header, books[b]);
        } else {
            const QString wrapperPath = m_rootDir + Layout::ProblemWrapper;
            if (!wrapperRead) {
                wrapperRead = true;
                if (QFileInfo::exists(wrapperPath) && readOrNote(wrapperPath, wrapper))
                    wrapperUsable = !BookRules::PreambleOf(wrapper.lines).isEmpty();
            }
            // Without a wrapper the book starts bare, as it always did.
            if (wrapperUsable) {
                books[b].encoding = wrapper.encoding;
                books[b].lines = BookRules::PreambleOf(wrapper.lines);
                // The wrapper is made for one task, usually an article, which knows no
                // \chapter; the books head their second topic level with it.
                books[b].lines.insert(books[b].lines.size() - 1, BookRules::ChapterFallback);
            }
        }
        // Whatever the header and each task were written in, the book is one encoding:
        // the one its header tells LaTeX. A book without any start stays as it was.
        if (!books[b].lines.isEmpty())
            books[b].encoding = LatexEncoding(books[b]);
        books[b].raw.clear();
    }

    struct Task {
        const TreeNode *node;
        TextLines problem;
        TextLines solution;
    };
    std::vector<Task> tasks;
    QStringList missing;
    std::vector<const TreeNode *> skipped;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label) || !BookRules::IsTaskPath(node->path(), m_rootDir))
            continue;
        const QString taskDir = IncludeBackslash(node->path());
        const QString problemFile = taskDir + Layout::ProblemSource;
        // A link whose target is gone, or a task without its problem: the rest of the
        // books can be written without it. A folder inside a task (its pictures) is no
        // task of its own and is passed over without a word.
        if (!QFileInfo(problemFile).exists() && !QFileInfo(problemFile).isSymLink()) {
            if (IsTaskNode(node))
                missing.append(Texts::FileProblem(ExcludeBackslash(taskDir), Texts::TaskWithoutProblem));
            skipped.push_back(node);
            continue;
        }
        Task task{node, {}, {}};
        const bool problemRead = readOrNote(problemFile, task.problem);
        const QString solutionFile = taskDir + Layout::SolutionSource;
        if (readOrNote(solutionFile, task.solution)
            && BookRules::SolutionHeadingAt(task.solution.lines) >= task.solution.lines.size())
            unusable.append(Texts::FileProblem(solutionFile, Texts::SourceWithoutText));
        if (problemRead)
            tasks.push_back(std::move(task));
    }
    if (!unusable.isEmpty()) {
        m_dialogs.message(Texts::BooksUnusableSources(unusable));
        return false;
    }
    if (!missing.isEmpty() && !m_dialogs.confirm(Texts::BooksMissingTasks(missing)))
        return false;

    int level = 0;
    for (TextLines &book : books)
        book.lines.append(BookRules::Heading(level, start->label));

    BookTaskRewriter rewriter(bookDir);
    auto task = tasks.begin();
    auto skip = skipped.begin();
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label))
            continue;
        level = BookRules::NextLevel(level, node->level());
        if (skip != skipped.end() && *skip == node) {
            ++skip;
            continue;
        }
        if (!BookRules::IsTaskPath(node->path(), m_rootDir)) {
            const QString heading = BookRules::Heading(level, node->label);
            for (TextLines &book : books)
                book.lines.append(heading);
            continue;
        }
        QStringList problem = task->problem.lines;
        QStringList solution = task->solution.lines;
        ++task;

        rewriter.rewriteProblem(problem, node->path());
        appendAll(books[ProblemBook], problem);
        appendAll(books[CombinedBook], problem);
        books[ProblemBook].lines << QString() << QString();
        books[CombinedBook].lines << QString() << QString();

        rewriter.rewriteSolution(solution, node->path());
        appendAll(books[SolutionBook], solution);
        appendAll(books[CombinedBook], solution);
        books[SolutionBook].lines << QString() << QString();
        books[CombinedBook].lines << QStringLiteral("\\newpage");
    }

    QStringList targets = BookTaskRewriter::targetsOf(rewriter.pictures());
    for (const char *name : BookNames)
        targets.append(bookPrefix + QString::fromLatin1(name));
    if (const QStringList refused = RefusedWrites(targets, m_rootDir); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return false;
    }
    // A directory that cannot be made shows when the books are written.
    if (!QFileInfo(bookDir).isDir())
        QDir().mkpath(bookDir);
    BookTaskRewriter::copy(files, rewriter.pictures());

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
