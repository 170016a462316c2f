#include "publish/worksheetsources.h"

#include "collection/layout.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/worksheet.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

const QString WorksheetSources::ProblemFile = QStringLiteral("Blatt.tex");
const QString WorksheetSources::CombinedFile = QStringLiteral("BlattLoes.tex");
const QString WorksheetSources::ProblemHeaderFile = QStringLiteral("aheader.tex");
const QString WorksheetSources::CombinedHeaderFile = QStringLiteral("lheader.tex");

namespace {

const QString BeginDocument = QStringLiteral("\\begin{document}");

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

// The first line that does not begin with "%", where the books put a solution heading.
qsizetype firstTextLine(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].startsWith(u'%'))
            return i;
    return lines.size();
}

// The preamble of a wrapper: every line up to and including "\begin{document}".
QStringList preambleOf(const QStringList &wrapper)
{
    for (qsizetype i = 0; i < wrapper.size(); ++i) {
        const QString line = wrapper[i].trimmed();
        if (!line.startsWith(u'%') && line.contains(BeginDocument))
            return wrapper.mid(0, i + 1);
    }
    return {};
}

} // namespace

QString WorksheetSources::EscapeLatex(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\textbackslash{}"); break;
        case '{': out += QStringLiteral("\\{"); break;
        case '}': out += QStringLiteral("\\}"); break;
        case '%': out += QStringLiteral("\\%"); break;
        case '$': out += QStringLiteral("\\$"); break;
        case '&': out += QStringLiteral("\\&"); break;
        case '#': out += QStringLiteral("\\#"); break;
        case '_': out += QStringLiteral("\\_"); break;
        case '^': out += QStringLiteral("\\textasciicircum{}"); break;
        case '~': out += QStringLiteral("\\textasciitilde{}"); break;
        case '\r':
        case '\n': out += u' '; break;
        default: out += c;
        }
    }
    return out;
}

QString WorksheetSources::ProblemHeadingFor(const QString &label)
{
    // The heading rule puts the number after the line's last "{" and leaves lines with
    // a "%" alone: the label may bring neither. Control words end at the blank.
    QString text;
    for (const QChar c : label) {
        switch (c.unicode()) {
        case '\\': text += QStringLiteral("\\textbackslash "); break;
        case '{': text += QStringLiteral("\\textbraceleft "); break;
        case '}': text += QStringLiteral("\\textbraceright "); break;
        case '%': text += QStringLiteral("\\textpercent "); break;
        case '^': text += QStringLiteral("\\textasciicircum "); break;
        case '~': text += QStringLiteral("\\textasciitilde "); break;
        case '$': text += QStringLiteral("\\$"); break;
        case '&': text += QStringLiteral("\\&"); break;
        case '#': text += QStringLiteral("\\#"); break;
        case '_': text += QStringLiteral("\\_"); break;
        case '\r':
        case '\n': text += u' '; break;
        default: text += c;
        }
    }
    return BookRules::HeadingMarker + text + QStringLiteral("}}\\\\");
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
    CollectionFiles files(rootDir);

    // The start of each document: the header of the collection, else the wrapper's
    // preamble.
    const QString worksheetDir = rootDir + Worksheet::Dir + PathDelim;
    const QString wrapper = rootDir + Layout::ProblemWrapper;
    TextLines wrapperText;
    bool wrapperRead = false;
    for (Document *doc : {&problems, &combined}) {
        const QString header = worksheetDir + (doc == &problems ? ProblemHeaderFile : CombinedHeaderFile);
        QString reason;
        if (QFileInfo::exists(header)) {
            TextLines text;
            if (!files.readText(header, text, &reason))
                return fail(Texts::WorksheetTaskUnreadable(header, reason));
            doc->text.encoding = text.encoding;
            for (const QString &line : std::as_const(text.lines))
                appendLine(*doc, line);
            continue;
        }
        if (!wrapperRead) {
            wrapperRead = true;
            if (!files.readText(wrapper, wrapperText, &reason))
                return fail(Texts::WorksheetTaskUnreadable(wrapper, reason));
        }
        const QStringList preamble = preambleOf(wrapperText.lines);
        if (preamble.isEmpty())
            return fail(Texts::WorksheetNoPreamble(wrapper));
        doc->text.encoding = wrapperText.encoding;
        for (const QString &line : preamble)
            appendLine(*doc, line);
    }
    const QString title = EscapeLatex(sheet.title.trimmed().isEmpty() ? Worksheet::DefaultTitle : sheet.title);
    appendLine(problems, QStringLiteral("\\section*{") + title + u'}');
    appendLine(combined, QStringLiteral("\\section*{") + title + QStringLiteral(" -- Lösungen}"));

    BookTaskRewriter rewriter(files, sheetDir);
    for (int t = 0; t < sheet.count(); ++t) {
        const Worksheet::Entry &entry = sheet.entries()[t];
        const QString taskDir = rootDir + entry.relPath;
        const QString problemFile = IncludeBackslash(taskDir) + Layout::ProblemSource;
        TextLines problemText;
        QString reason;
        if (!files.readText(problemFile, problemText, &reason))
            return fail(Texts::WorksheetTaskUnreadable(problemFile, reason));
        NumberedLines problem(problemText.lines);
        // Every task of a sheet gets a number, also one written without heading line.
        bool hasHeading = false;
        for (const QString &line : std::as_const(problem.lines))
            hasHeading = hasHeading || BookRules::RuleApplies(line, BookRules::HeadingMarker);
        if (!hasHeading) {
            const qsizetype at = firstTextLine(problem.lines);
            problem.lines.insert(at, ProblemHeadingFor(entry.label));
            problem.numbers.insert(at, 0);
        }
        rewriter.rewriteProblem(problem.lines, taskDir);
        for (Document *doc : {&problems, &combined}) {
            append(*doc, problem, t, false);
            appendLine(*doc, QString(), t);
            appendLine(*doc, QString(), t);
        }

        const QString solutionFile = IncludeBackslash(taskDir) + Layout::SolutionSource;
        TextLines solutionText;
        if (!files.readText(solutionFile, solutionText, &reason))
            return fail(Texts::WorksheetTaskUnreadable(solutionFile, reason));
        NumberedLines solution(solutionText.lines);
        const qsizetype headingAt = firstTextLine(solution.lines);
        if (!rewriter.rewriteSolution(solution.lines, taskDir))
            return fail(Texts::WorksheetSolutionEmpty(solutionFile));
        solution.numbers.insert(headingAt, 0);
        append(combined, solution, t, true);
        appendLine(combined, QString(), t);
        appendLine(combined, QString(), t);
    }
    for (Document *doc : {&problems, &combined})
        appendLine(*doc, QStringLiteral("\\end{document}"));
    return true;
}

WorksheetSources::Origin WorksheetSources::originOf(const QString &fileName, int line) const
{
    const Document &doc = fileName == CombinedFile ? combined : problems;
    if (line < 1 || line > doc.origins.size())
        return {};
    return doc.origins[line - 1];
}
