#include "publish/bookmaker.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/latexencoding.h"
#include "publish/worksheetsources.h"
#include "typeset/desktopopener.h"
#include "typeset/latexlog.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <vector>

namespace {

const char *const HeaderNames[] = {"aheader.tex", "lheader.tex", "gheader.tex"};
const char *const BookNames[] = {"aBook.tex", "lBook.tex", "gBook.tex"};

// A book's lines with where each came from.
struct BookText {
    TextLines text;
    QList<BookMaker::Origin> origins;

    void append(const QString &line, int task = -1)
    {
        text.lines.append(line);
        origins.append({task, false, 0});
    }
    // A task's source after the rules: line numbers as in its file, the solution
    // heading (put in at headingAt) none.
    void appendSource(const QStringList &lines, int task, bool solution, qsizetype headingAt = -1)
    {
        text.lines.append(lines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            int line = int(i + 1);
            if (headingAt >= 0)
                line = i == headingAt ? 0 : int(i < headingAt ? i + 1 : i);
            origins.append({task, solution, line});
        }
    }
};

} // namespace

QString BookMaker::BookFile(int book)
{
    return QString::fromLatin1(BookNames[qBound(0, book, BookCount - 1)]);
}

BookMaker::BookMaker(const QString &rootDir, Dialogs &dialogs)
    : m_rootDir(IncludeBackslash(rootDir))
    , m_dialogs(dialogs)
{
}

QString BookMaker::bookDir() const
{
    return m_rootDir + BookDir + PathDelim;
}

bool BookMaker::run(const TreeNode *start)
{
    m_leftOut.clear();
    m_tasks.clear();
    m_pictures.clear();
    for (QList<Origin> &o : m_origins)
        o.clear();
    if (!start)
        return false;
    const QString bookDir = m_rootDir + BookDir;
    const QString bookPrefix = IncludeBackslash(bookDir);
    CollectionFiles files(m_rootDir);

    // Every file is read and checked before anything is written, so that one list
    // names all that is wrong and a refused run leaves no picture behind. What keeps
    // one task out goes to the review; a header that cannot be read keeps every book.
    QStringList unusable;

    // Each book begins with its header from ".book", else with the wrapper's preamble.
    std::array<BookText, BookCount> books;
    TextLines wrapper;
    bool wrapperRead = false;
    bool wrapperUsable = false;
    for (int b = ProblemBook; b <= CombinedBook; ++b) {
        TextLines &book = books[b].text;
        const QString header = bookPrefix + QString::fromLatin1(HeaderNames[b]);
        if (QFileInfo::exists(header)) {
            files.readText(header, book, unusable);
        } else {
            const QString wrapperPath = m_rootDir + Layout::ProblemWrapper;
            if (!wrapperRead) {
                wrapperRead = true;
                if (QFileInfo::exists(wrapperPath) && files.readText(wrapperPath, wrapper, unusable))
                    wrapperUsable = !BookRules::PreambleOf(wrapper.lines).isEmpty();
            }
            // Without a wrapper the book starts bare, as it always did.
            if (wrapperUsable) {
                book.encoding = wrapper.encoding;
                book.lines = BookRules::PreambleOf(wrapper.lines);
                // The wrapper is made for one task, usually an article, which knows no
                // \chapter; the books head their second topic level with it.
                book.lines.insert(book.lines.size() - 1, BookRules::ChapterFallback);
            }
        }
        // Whatever the header and each task were written in, the book is one encoding:
        // the one its header tells LaTeX. A book without any start stays as it was.
        if (!book.lines.isEmpty())
            book.encoding = LatexEncoding(book);
        book.raw.clear();
        for (qsizetype i = 0; i < book.lines.size(); ++i)
            books[b].origins.append(Origin());
    }
    if (!unusable.isEmpty()) {
        m_dialogs.message(Texts::BooksUnusableSources(unusable));
        return false;
    }

    struct Source {
        TextLines problem;
        TextLines solution;
    };
    std::vector<Source> sources;
    std::vector<const TreeNode *> skipped;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label) || !IsInTask(node))
            continue;
        const QString taskDir = IncludeBackslash(node->path());
        const Task task{node->label, ExcludeBackslash(taskDir.mid(m_rootDir.size())), taskDir};
        const qsizetype rowsBefore = m_leftOut.size();
        const auto note = [&](const QString &file, int line, const QString &error) {
            ChainFailure row{task.label, task.relPath, task.dir, QString(), file, line, error};
            m_leftOut.append(row);
        };
        const QString problemFile = taskDir + Layout::ProblemSource;
        // A link whose target is gone, or a task without its problem. A folder inside a
        // task (its pictures) is no task of its own and is passed over without a word.
        if (!QFileInfo(problemFile).exists() && !QFileInfo(problemFile).isSymLink()) {
            if (IsTaskNode(node))
                note(Layout::ProblemSource, 0, Texts::TaskWithoutProblem);
            skipped.push_back(node);
            continue;
        }
        Source source;
        QString reason;
        if (!files.readText(problemFile, source.problem, &reason))
            note(Layout::ProblemSource, 0, reason);
        else if (ContentOf(source.problem.lines) != SourceContent::Text)
            // Its first line is where the teacher writes.
            note(Layout::ProblemSource, 1, Texts::SourceWithoutText);
        if (!files.readText(taskDir + Layout::SolutionSource, source.solution, &reason))
            note(Layout::SolutionSource, 0, reason);
        if (m_leftOut.size() == rowsBefore) {
            // The pictures the rules would copy, looked for on a copy of the lines.
            BookTaskRewriter probe(bookDir);
            QStringList problem = source.problem.lines;
            QStringList solution = source.solution.lines;
            probe.rewriteProblem(problem, taskDir);
            probe.rewriteSolution(solution, taskDir);
            for (const BookTaskRewriter::MissingPicture &p : probe.missingPictures())
                note(p.solution ? Layout::SolutionSource : Layout::ProblemSource, p.line,
                     Texts::PictureMissing(p.name));
            for (const BookTaskRewriter::Picture &p : probe.pictures()) {
                // A picture must not bring a file from outside the collection along.
                if (!files.insideRoot(p.source))
                    note(QFileInfo(p.source).fileName(), 0, Texts::OutsideLink);
                else if (const QString why = m_pictureCheck ? m_pictureCheck(p.source) : QString(); !why.isEmpty())
                    note(p.solution ? Layout::SolutionSource : Layout::ProblemSource, p.line,
                         Texts::PictureNotConvertible(QFileInfo(p.source).fileName(), why));
            }
        }
        if (m_leftOut.size() != rowsBefore) {
            skipped.push_back(node);
            continue;
        }
        sources.push_back(std::move(source));
        m_tasks.append(task);
    }
    if (!m_leftOut.isEmpty()) {
        const bool goOn = m_review ? m_review(m_leftOut) : [this] {
            QStringList problems;
            for (const ChainFailure &f : std::as_const(m_leftOut))
                problems.append(Texts::FileProblem(f.dir + f.file, f.error));
            return m_dialogs.choose(Texts::BooksUnusableTasks(problems), {Texts::BooksGoOnWithout, Texts::Cancel}, 1, 1)
                == 0;
        }();
        if (!goOn)
            return false;
    }

    int level = 0;
    // Topic names are folder names, not LaTeX: "0_MathBasics", "Zinsen 5% & Co".
    const auto headingOf = [](int headingLevel, const QString &label) {
        return BookRules::Heading(headingLevel, WorksheetSources::EscapeLatex(label));
    };
    for (BookText &book : books)
        book.append(headingOf(level, start->label));

    BookTaskRewriter rewriter(bookDir);
    int task = 0;
    auto skip = skipped.begin();
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label))
            continue;
        level = BookRules::NextLevel(level, node->level());
        if (skip != skipped.end() && *skip == node) {
            ++skip;
            continue;
        }
        if (!IsInTask(node)) {
            const QString heading = headingOf(level, node->label);
            for (BookText &book : books)
                book.append(heading);
            continue;
        }
        QStringList problem = sources[task].problem.lines;
        QStringList solution = sources[task].solution.lines;
        const qsizetype picturesBefore = rewriter.pictures().size();

        rewriter.rewriteProblem(problem, node->path());
        for (const Book b : {ProblemBook, CombinedBook}) {
            books[b].appendSource(problem, task, false);
            books[b].append(QString(), task);
            books[b].append(QString(), task);
        }

        const qsizetype headingAt = BookRules::SolutionHeadingAt(solution);
        rewriter.rewriteSolution(solution, node->path());
        for (const Book b : {SolutionBook, CombinedBook})
            books[b].appendSource(solution, task, true, headingAt);
        books[SolutionBook].append(QString(), task);
        books[SolutionBook].append(QString(), task);
        books[CombinedBook].append(QStringLiteral("\\newpage"), task);
        for (qsizetype i = picturesBefore; i < rewriter.pictures().size(); ++i) {
            const BookTaskRewriter::Picture &p = rewriter.pictures()[i];
            m_pictures.append({p.target, p.source, task, p.solution, p.line});
        }
        ++task;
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
        books[b].append(QStringLiteral("\\end{document}"));
        const QString target = bookPrefix + QString::fromLatin1(BookNames[b]);
        QString reason;
        if (!WriteTextLines(target, books[b].text, &reason)) {
            m_dialogs.message(Texts::CannotWriteFile(target, reason));
            return false;
        }
        m_origins[b] = books[b].origins;
    }
    return true;
}

ChainFailure BookMaker::locate(int book, const ChainFailure &failure) const
{
    if (book < 0 || book >= BookCount || QFileInfo(failure.file).fileName() != BookFile(book))
        return failure;
    const QList<Origin> &origins = m_origins[book];
    if (failure.line < 1 || failure.line > origins.size())
        return failure;
    const Origin origin = origins[failure.line - 1];
    if (origin.task < 0 || origin.task >= m_tasks.size())
        return failure;
    // The line lies in a task's source: the report names that task.
    const Task &task = m_tasks[origin.task];
    ChainFailure located = failure;
    located.label = task.label;
    located.relPath = task.relPath;
    located.dir = task.dir;
    located.file = origin.solution ? Layout::SolutionSource : Layout::ProblemSource;
    located.line = origin.line;
    return located;
}

ChainFailure BookMaker::rowAt(int task, bool solution, int line, const QString &error) const
{
    const Task &t = m_tasks.at(task);
    return ChainFailure{t.label, t.relPath, t.dir, QString(),
                        solution ? Layout::SolutionSource : Layout::ProblemSource, line, error};
}

bool MakeBooks(const QString &rootDir, const TreeNode *start, Dialogs &dialogs)
{
    return BookMaker(rootDir, dialogs).run(start);
}

bool WriteBooksAndTell(const QString &rootDir, const TreeNode *start, Dialogs &dialogs,
                       const QString &desktopOpener, const BookMaker::Review &review)
{
    BookMaker maker(rootDir, dialogs);
    maker.setReview(review);
    if (!maker.run(start))
        return false;
    const QString dir = ExcludeBackslash(maker.bookDir());
    const QString text = Texts::BooksWritten(dir, int(maker.leftOut().size()));
    TellAndOfferToOpen(text, Texts::OpenFolder, dir, desktopOpener, dialogs);
    return true;
}
