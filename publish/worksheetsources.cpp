#include "publish/worksheetsources.h"

#include "collection/layout.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/latexencoding.h"
#include "publish/worksheet.h"
#include "typeset/latexlog.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <vector>

const QString WorksheetSources::ProblemFile = QStringLiteral("Blatt.tex");
const QString WorksheetSources::CombinedFile = QStringLiteral("BlattLoes.tex");
const QString WorksheetSources::ProblemHeaderFile = QStringLiteral("aheader.tex");
const QString WorksheetSources::CombinedHeaderFile = QStringLiteral("lheader.tex");

namespace {

// Lines with their line numbers, so that a LaTeX error can be traced to its task.
struct NumberedLines {
    QStringList lines;
    QList<int> numbers;

    explicit NumberedLines(const QStringList &from)
        : lines(from)
    {
        for (int i = 1; i <= from.size(); ++i)
            numbers.append(i);
    }
};

// Every heading of a sheet starts at the margin: the first, right after the title,
// would otherwise be the only one not indented as a new paragraph.
const QString NoIndent = QStringLiteral("\\noindent");

void insertLine(NumberedLines &part, qsizetype at, const QString &line)
{
    part.lines.insert(at, line);
    part.numbers.insert(at, 0);
}

void noIndentBeforeHeading(NumberedLines &problem)
{
    for (qsizetype i = 0; i < problem.lines.size(); ++i) {
        if (BookRules::RuleApplies(problem.lines[i], BookRules::HeadingMarker)) {
            insertLine(problem, i, NoIndent);
            return;
        }
    }
}

void append(WorksheetSources::Document &doc, const NumberedLines &part, int task, bool solution)
{
    doc.text.lines.append(part.lines);
    for (int n : part.numbers)
        doc.origins.append({task, solution, n});
}

void appendLine(WorksheetSources::Document &doc, const QString &line, int task = -1)
{
    doc.text.lines.append(line);
    doc.origins.append({task, false, 0});
}

} // namespace

QString WorksheetSources::EscapeLatex(const QString &text, LatexEscape how)
{
    // Each special character as plain text, and as it may stand in a heading line.
    struct Form {
        char c;
        const char *text;
        const char *inHeading;
    };
    static const Form forms[] = {
        {'\\', "\\textbackslash{}", "\\textbackslash "},
        {'{', "\\{", "\\textbraceleft "},
        {'}', "\\}", "\\textbraceright "},
        {'%', "\\%", "\\textpercent "},
        {'^', "\\textasciicircum{}", "\\textasciicircum "},
        {'~', "\\textasciitilde{}", "\\textasciitilde "},
        {'$', "\\$", "\\$"},
        {'&', "\\&", "\\&"},
        {'#', "\\#", "\\#"},
        {'_', "\\_", "\\_"},
        {'\r', " ", " "},
        {'\n', " ", " "},
    };
    QString out;
    for (const QChar c : text) {
        const auto form = std::find_if(std::begin(forms), std::end(forms),
                                       [c](const Form &f) { return c == QLatin1Char(f.c); });
        if (form == std::end(forms))
            out += c;
        else
            out += QLatin1String(how == LatexEscape::InHeading ? form->inHeading : form->text);
    }
    return out;
}

QString WorksheetSources::ProblemHeadingFor(const QString &label)
{
    return BookRules::HeadingMarker + EscapeLatex(label, LatexEscape::InHeading) + QStringLiteral("}}\\\\");
}

bool WorksheetSources::build(const QString &rootDirIn, const Worksheet &sheet,
                             const QString &sheetDir, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString rootDir = IncludeBackslash(rootDirIn);
    problems = {};
    combined = {};
    pictures.clear();
    withoutText.clear();
    CollectionFiles files(rootDir);

    // Every file is read and checked before anything is made, so one message names
    // all that is wrong.
    QStringList unusable;
    const auto readOrNote = [&](const QString &path, TextLines &text) {
        return files.readText(path, text, unusable);
    };

    // The start of each document: the header of the collection, else the wrapper's
    // preamble.
    const QString worksheetDir = rootDir + Worksheet::Dir + PathDelim;
    const QString wrapper = rootDir + Layout::ProblemWrapper;
    TextLines wrapperText;
    bool wrapperRead = false;
    bool wrapperUsable = false;
    for (Document *doc : {&problems, &combined}) {
        const QString header = worksheetDir + (doc == &problems ? ProblemHeaderFile : CombinedHeaderFile);
        TextLines start;
        if (QFileInfo::exists(header)) {
            if (!readOrNote(header, start))
                continue;
        } else {
            if (!wrapperRead) {
                wrapperRead = true;
                wrapperUsable = readOrNote(wrapper, wrapperText);
                if (wrapperUsable && BookRules::PreambleOf(wrapperText.lines).isEmpty()) {
                    unusable.append(Texts::FileProblem(wrapper, Texts::WrapperWithoutPreamble));
                    wrapperUsable = false;
                }
            }
            if (!wrapperUsable)
                continue;
            start.encoding = wrapperText.encoding;
            start.lines = BookRules::PreambleOf(wrapperText.lines);
        }
        // The sheet is written in the encoding its start tells LaTeX, whatever each
        // task was written in.
        doc->text.encoding = LatexEncoding(start);
        for (const QString &line : std::as_const(start.lines))
            appendLine(*doc, line);
    }

    struct Task {
        TextLines problem;
        TextLines solution;
        bool solutionWithoutText = false;
    };
    std::vector<Task> tasks(sheet.count());
    // An empty source is no reason to stop: the caller names them and asks.
    const auto withText = [this](const QString &path, const TextLines &text) {
        if (ContentOf(text.lines) == SourceContent::Text)
            return true;
        withoutText.append(Texts::FileProblem(path, Texts::SourceWithoutText));
        return false;
    };
    for (int t = 0; t < sheet.count(); ++t) {
        const QString taskDir = IncludeBackslash(rootDir + sheet.entries()[t].relPath);
        const QString problemFile = taskDir + Layout::ProblemSource;
        if (readOrNote(problemFile, tasks[t].problem))
            withText(problemFile, tasks[t].problem);
        const QString solutionFile = taskDir + Layout::SolutionSource;
        if (readOrNote(solutionFile, tasks[t].solution))
            tasks[t].solutionWithoutText = !withText(solutionFile, tasks[t].solution);
    }
    if (!unusable.isEmpty())
        return fail(Texts::WorksheetUnusableSources(unusable));

    const QString title = EscapeLatex(sheet.title.trimmed().isEmpty() ? Worksheet::DefaultTitle : sheet.title);
    appendLine(problems, QStringLiteral("\\section*{") + title + u'}');
    appendLine(combined, QStringLiteral("\\section*{") + title + QStringLiteral(" -- Lösungen}"));

    BookTaskRewriter rewriter(sheetDir);
    for (int t = 0; t < sheet.count(); ++t) {
        const Worksheet::Entry &entry = sheet.entries()[t];
        const QString taskDir = rootDir + entry.relPath;
        NumberedLines problem(tasks[t].problem.lines);
        // Every task of a sheet gets a number, also one written without heading line.
        bool hasHeading = false;
        for (const QString &line : std::as_const(problem.lines))
            hasHeading = hasHeading || BookRules::RuleApplies(line, BookRules::HeadingMarker);
        if (!hasHeading) {
            const qsizetype at = BookRules::SolutionHeadingAt(problem.lines);
            problem.lines.insert(at, ProblemHeadingFor(entry.label));
            problem.numbers.insert(at, 0);
        }
        rewriter.rewriteProblem(problem.lines, taskDir);
        noIndentBeforeHeading(problem);
        for (Document *doc : {&problems, &combined}) {
            append(*doc, problem, t, false);
            appendLine(*doc, QString(), t);
            appendLine(*doc, QString(), t);
        }

        NumberedLines solution(tasks[t].solution.lines);
        if (tasks[t].solutionWithoutText) {
            // The heading keeps the numbers in step; the teacher sees what is missing.
            solution.lines.append(QStringLiteral("\\textit{") + EscapeLatex(Texts::WorksheetNoSolution) + u'}');
            solution.numbers.append(0);
        }
        const qsizetype headingAt = BookRules::SolutionHeadingAt(solution.lines);
        rewriter.rewriteSolution(solution.lines, taskDir);
        solution.numbers.insert(headingAt, 0);
        insertLine(solution, headingAt, NoIndent);
        append(combined, solution, t, true);
        appendLine(combined, QString(), t);
        appendLine(combined, QString(), t);
    }
    for (Document *doc : {&problems, &combined})
        appendLine(*doc, QStringLiteral("\\end{document}"));
    pictures = rewriter.pictures();
    return true;
}

WorksheetSources::Origin WorksheetSources::originOf(const QString &fileName, int line) const
{
    const Document &doc = fileName == CombinedFile ? combined : problems;
    if (line < 1 || line > doc.origins.size())
        return {};
    return doc.origins[line - 1];
}
