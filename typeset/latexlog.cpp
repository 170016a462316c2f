#include "typeset/latexlog.h"

#include "util/safewrite.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {

// TeX breaks log lines at this width unless max_print_line says otherwise.
constexpr qsizetype TexPrintWidth = 79;
// The first error sits near the top; a log that runs away is not read to its end.
constexpr qint64 MaxLogBytes = 8 * 1024 * 1024;
// How far below the error line its "l.N" may stand (an emergency stop comes between).
constexpr int MaxLinesToLineNumber = 40;
// TeX's help for an error is a few lines; a log that goes on without an empty line is
// not taken for help.
constexpr qsizetype MaxHelpLines = 12;

QStringList logicalLines(const QByteArray &log)
{
    // Latin-1 keeps one character per byte, so the print width counts right.
    QStringList raw = QString::fromLatin1(log).split(u'\n');
    for (QString &line : raw) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A log written with a wider max_print_line has longer lines (the first, TeX's
    // banner, is never broken); in it a line of exactly the default width is whole,
    // such as an error's context cut to fit ("...") above TeX's help text.
    const bool broken = std::none_of(raw.cbegin() + std::min<qsizetype>(1, raw.size()), raw.cend(),
                                     [](const QString &line) { return line.size() > TexPrintWidth; });
    QStringList lines;
    lines.reserve(raw.size());
    QString pending;
    bool joining = false;
    for (const QString &line : std::as_const(raw)) {
        if (joining && !line.startsWith(u'!'))
            pending += line;
        else {
            if (joining)
                lines.append(pending);
            pending = line;
        }
        joining = broken && pending.size() > 0 && line.size() == TexPrintWidth;
        if (!joining) {
            lines.append(pending);
            pending.clear();
        }
    }
    if (joining)
        lines.append(pending);
    return lines;
}

// What follows an opening parenthesis, if it names a file: the name up to its
// extension. Paths may hold blanks, so the name ends at the first extension that is
// followed by a blank, a parenthesis or the end of the line.
QString fileAfterParen(const QString &line, qsizetype open)
{
    qsizetype end = open + 1;
    while (end < line.size() && line.at(end) != u'(' && line.at(end) != u')' && line.at(end) != u'!')
        ++end;
    const QString candidate = line.mid(open + 1, end - open - 1);
    static const QRegularExpression name(
        QStringLiteral(R"(^(\S.*?\.[A-Za-z0-9]{1,8})(?=\s|$))"));
    const QRegularExpressionMatch m = name.match(candidate);
    if (!m.hasMatch())
        return QString();
    const QString path = m.captured(1);
    const bool looksLikePath = path.startsWith(u'/') || path.startsWith(u'.') || path.startsWith(u'~')
        || (path.size() > 2 && path.at(1) == u':') || !path.contains(u' ');
    return looksLikePath ? path : QString();
}

// The log is read byte for byte as Latin-1 (TeX's line width counts bytes); names and
// messages in UTF-8 are turned back into what they say.
QString fromLog(const QString &latin1)
{
    const QByteArray bytes = latin1.toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? latin1 : text;
}

// Where an error begins in a log line: TeX starts its errors with "! "; a fatal one
// can follow the name of the file being read on the same line. -1: none.
qsizetype errorStart(const QString &line)
{
    if (line.startsWith(u'!'))
        return 0;
    static const QRegularExpression within(QStringLiteral(R"(! (?=[A-Z\\=]))"));
    return line.indexOf(within);
}

// The material of an over- or underfull box follows this line: the document's own
// text, whose parentheses and exclamation marks say nothing; it ends with an empty line.
bool startsBoxMaterial(const QString &line)
{
    return line.startsWith(QStringLiteral("Overfull \\")) || line.startsWith(QStringLiteral("Underfull \\"));
}

// A file as the log names it, relative to the directory latex ran in.
QString sourcePath(const QString &workDir, const QString &logPath)
{
    return QDir::cleanPath(QDir(workDir).filePath(QFile::decodeName(logPath.toLatin1())));
}

// The files the log names after an opening parenthesis, in the order latex opened them.
QStringList filesOpened(const QStringList &lines)
{
    QStringList files;
    bool inBoxMaterial = false;
    for (const QString &line : lines) {
        if (inBoxMaterial) {
            inBoxMaterial = !line.isEmpty();
            continue;
        }
        inBoxMaterial = startsBoxMaterial(line);
        for (qsizetype c = line.indexOf(u'('); c >= 0; c = line.indexOf(u'(', c + 1)) {
            if (const QString file = fileAfterParen(line, c); !file.isEmpty())
                files.append(file);
        }
    }
    return files;
}

// The command TeX did not know: the end of the error's first context line
// ("l.2 Die Zahl \Rmn"). Empty when that line ends otherwise.
QString undefinedCommand(const QString &contextLine)
{
    static const QRegularExpression command(QStringLiteral(R"((\\(?:[A-Za-z@]+|[^A-Za-z@\s]))\s*$)"));
    const QRegularExpressionMatch m = command.match(contextLine);
    return m.hasMatch() ? m.captured(1) : QString();
}

struct Explanation {
    QRegularExpression pattern;
    const QString &text;
};

QString explanationOf(const QString &message)
{
    static const QList<Explanation> table = {
        {QRegularExpression(QStringLiteral(R"(^Undefined control sequence)")), Texts::TexUndefinedCommand},
        {QRegularExpression(QStringLiteral(R"(\\begin\{[^}]*\} on input line \d+ ended by \\end\{document\})")),
         Texts::TexEnvironmentNotClosed},
        {QRegularExpression(QStringLiteral(R"(\\begin\{[^}]*\} (on input line \d+ )?ended by)")),
         Texts::TexEnvironmentMismatch},
        {QRegularExpression(QStringLiteral(R"(Environment .* undefined)")), Texts::TexUnknownEnvironment},
        {QRegularExpression(QStringLiteral(R"(^Missing \$ inserted|^Display math should end with)")),
         Texts::TexMathNotEnded},
        {QRegularExpression(QStringLiteral(R"(File `.*' not found|^I can't find file)")), Texts::TexFileNotFound},
        {QRegularExpression(QStringLiteral(R"(^Unable to read an entire line)")), Texts::TexLineTooLong},
        {QRegularExpression(QStringLiteral(R"(^File ended while scanning)")), Texts::TexArgumentNotEnded},
        {QRegularExpression(QStringLiteral(R"(^Paragraph ended before)")), Texts::TexParagraphInArgument},
        {QRegularExpression(QStringLiteral(R"(^Missing \} inserted)")), Texts::TexMissingClosingBrace},
        {QRegularExpression(QStringLiteral(R"(^Missing \{ inserted)")), Texts::TexMissingOpeningBrace},
        {QRegularExpression(QStringLiteral(R"(^Too many \}'s|^Extra \})")), Texts::TexExtraBrace},
        {QRegularExpression(QStringLiteral(R"(^Misplaced alignment tab)")), Texts::TexMisplacedAmpersand},
        {QRegularExpression(QStringLiteral(R"(^Extra alignment tab)")), Texts::TexTooManyColumns},
        {QRegularExpression(QStringLiteral(R"(^Double (superscript|subscript))")), Texts::TexDoubleScript},
        {QRegularExpression(QStringLiteral(R"(Lonely \\item)")), Texts::TexLonelyItem},
        {QRegularExpression(QStringLiteral(R"(There's no line here to end)")), Texts::TexNoLineToEnd},
        {QRegularExpression(QStringLiteral(R"(^Missing number)")), Texts::TexMissingNumber},
        {QRegularExpression(QStringLiteral(R"(^Illegal unit of measure)")), Texts::TexIllegalUnit},
        {QRegularExpression(QStringLiteral(R"(^TeX capacity exceeded)")), Texts::TexCapacityExceeded},
        {QRegularExpression(QStringLiteral(R"(^Emergency stop)")), Texts::TexEmergencyStop},
    };
    for (const Explanation &e : table) {
        if (e.pattern.match(message).hasMatch())
            return e.text;
    }
    return QString();
}

// The sources named in the log, read once each, as lines; an unreadable one has none.
class SourceLines
{
public:
    explicit SourceLines(const QString &workDir)
        : m_workDir(workDir)
    {
    }

    const QStringList &of(const QString &logPath)
    {
        static const QStringList none;
        if (m_workDir.isEmpty())
            return none;
        const QString path = sourcePath(m_workDir, logPath);
        auto it = m_lines.find(path);
        if (it == m_lines.end()) {
            QByteArray bytes;
            QStringList lines;
            if (ReadRegularFile(path, MaxSourceSize, bytes))
                lines = SplitLines(DecodeText(bytes, nullptr));
            it = m_lines.insert(path, lines);
        }
        return *it;
    }

private:
    QString m_workDir;
    QHash<QString, QStringList> m_lines;
};

// The line (1-based) of the last "$" left open at the end of the text; 0: all closed.
int openDollarLine(const QStringList &lines)
{
    int openedAt = 0;
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        for (qsizetype c = 0; c < line.size(); ++c) {
            const QChar ch = line.at(c);
            if (ch == u'\\') {
                ++c; // an escaped character, "\$" and "\%" among them
            } else if (ch == u'%') {
                break;
            } else if (ch == u'$') {
                openedAt = openedAt ? 0 : n + 1;
                if (c + 1 < line.size() && line.at(c + 1) == u'$')
                    ++c; // "$$" opens or closes display math as one
            }
        }
    }
    return openedAt;
}

// The last line holding needle; 0: none.
int lastLineWith(const QStringList &lines, const QString &needle)
{
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        if (lines.at(n).contains(needle))
            return int(n) + 1;
    }
    return 0;
}

struct Place {
    QString path;
    int line = 0;
};

// Where an error that TeX noticed late began: in one of the files the error's file
// read before (newest first), or in the error's file itself. Empty path: not found.
Place traceToSource(const LatexError &error, const QString &errorPath, const QStringList &readBefore,
                    const QString &runaway, SourceLines &sources)
{
    static const QRegularExpression unclosed(
        QStringLiteral(R"(\\begin\{([^}]*)\} on input line (\d+) ended by \\end\{document\})"));
    static const QRegularExpression runawayEnd(
        QStringLiteral(R"(^(File ended while scanning use of|Paragraph ended before) (\\\S+))"));

    if (const auto m = unclosed.match(error.message); m.hasMatch()) {
        const QString begin = QStringLiteral("\\begin{") + m.captured(1) + u'}';
        const int line = m.captured(2).toInt();
        QStringList candidates = readBefore;
        if (!errorPath.isEmpty())
            candidates.append(errorPath);
        for (const QString &path : candidates) {
            const QStringList &lines = sources.of(path);
            if (line <= lines.size() && lines.at(line - 1).contains(begin))
                return {path, line};
        }
        // Unreadable sources: the line still belongs to the file read last.
        return {candidates.isEmpty() ? QString() : candidates.first(), line};
    }
    if (const auto m = runawayEnd.match(error.message); m.hasMatch() && !readBefore.isEmpty()) {
        // TeX shows the argument as it gathered it; its first word is in the source.
        const QString start = runaway.trimmed().section(u' ', 0, 0);
        const QString needle = start.size() > 1 ? start : m.captured(2);
        for (const QString &path : readBefore) {
            if (const int line = lastLineWith(sources.of(path), needle))
                return {path, line};
        }
        return {};
    }
    if (error.message.startsWith(QStringLiteral("Missing $ inserted"))) {
        for (const QString &path : readBefore) {
            if (const int line = openDollarLine(sources.of(path)))
                return {path, line};
        }
        return {};
    }
    if (error.message.startsWith(QStringLiteral("Unable to read an entire line")) && !errorPath.isEmpty()) {
        const QStringList &lines = sources.of(errorPath);
        const auto longest = std::max_element(lines.cbegin(), lines.cend(),
                                              [](const QString &a, const QString &b) { return a.size() < b.size(); });
        if (longest != lines.cend())
            return {errorPath, int(longest - lines.cbegin()) + 1};
    }
    return {};
}

} // namespace

std::optional<LatexError> FirstLatexError(const QByteArray &log, const QString &fallbackFile,
                                          const QString &workDir)
{
    const QStringList lines = logicalLines(log);
    // One entry per open parenthesis; empty where the parenthesis did not open a file.
    QList<QString> open;
    // Per open parenthesis: the files read and closed within it, in order.
    QList<QStringList> readWithin;
    QStringList readAtTop;
    const auto close = [&] {
        const QString closed = open.takeLast();
        const QStringList inner = readWithin.takeLast();
        QStringList *parent = &readAtTop;
        for (qsizetype k = open.size() - 1; k >= 0; --k) {
            if (!open.at(k).isEmpty()) {
                parent = &readWithin[k];
                break;
            }
        }
        // A non-file parenthesis passes what was read within it on to its file.
        if (closed.isEmpty())
            parent->append(inner);
        else
            parent->append(closed);
    };
    const auto scanParens = [&](const QString &line, qsizetype end) {
        for (qsizetype c = 0; c < end; ++c) {
            if (line.at(c) == u'(') {
                open.append(fileAfterParen(line, c));
                readWithin.append(QStringList());
            } else if (line.at(c) == u')' && !open.isEmpty()) {
                close();
            }
        }
    };

    bool inBoxMaterial = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (inBoxMaterial) {
            inBoxMaterial = !line.isEmpty();
            continue;
        }
        const qsizetype at = errorStart(line);
        if (at < 0) {
            inBoxMaterial = startsBoxMaterial(line);
            scanParens(line, line.size());
            continue;
        }
        scanParens(line, at);

        LatexError error;
        error.message = fromLog(line.mid(at + 1).trimmed());
        error.explanation = explanationOf(error.message);
        if (error.explanation == Texts::TexUndefinedCommand && i + 1 < lines.size()) {
            if (const QString command = undefinedCommand(lines.at(i + 1)); !command.isEmpty())
                error.explanation = Texts::TexUndefinedCommandNamed(fromLog(command));
        }
        QString errorPath;
        QStringList readBefore = readAtTop;
        for (qsizetype k = open.size() - 1; k >= 0; --k) {
            if (!open.at(k).isEmpty()) {
                errorPath = open.at(k);
                readBefore = readWithin.at(k);
                break;
            }
        }
        std::reverse(readBefore.begin(), readBefore.end());
        error.file = errorPath.isEmpty() ? fallbackFile : QFileInfo(fromLog(errorPath)).fileName();

        static const QRegularExpression lineNumber(QStringLiteral(R"(^l\.(\d+)(\s|$))"));
        qsizetype lineNumberAt = -1;
        for (qsizetype j = i + 1; j < lines.size() && j <= i + MaxLinesToLineNumber; ++j) {
            const QRegularExpressionMatch m = lineNumber.match(lines.at(j));
            if (m.hasMatch()) {
                error.line = m.captured(1).toInt();
                lineNumberAt = j;
                break;
            }
        }

        const bool runaway = i >= 2 && lines.at(i - 2).startsWith(QStringLiteral("Runaway "));
        SourceLines sources(workDir);
        const Place origin = traceToSource(error, errorPath, readBefore, runaway ? lines.at(i - 1) : QString(), sources);
        if (!origin.path.isEmpty()) {
            error.file = QFileInfo(fromLog(origin.path)).fileName();
            error.line = origin.line;
        } else if (origin.line > 0) {
            error.line = origin.line;
        }

        const qsizetype first = runaway ? i - 2 : i;
        qsizetype last = lineNumberAt >= 0 ? std::min(lineNumberAt + 1, lines.size() - 1)
                                           : std::min(i + 6, lines.size() - 1);
        // TeX's help follows the context and ends with an empty line.
        if (lineNumberAt >= 0) {
            const qsizetype helpEnd = std::min(last + MaxHelpLines, lines.size() - 1);
            while (last < helpEnd && !lines.at(last + 1).isEmpty())
                ++last;
        }
        QStringList excerpt = lines.mid(first, last - first + 1);
        if (first == i)
            excerpt.first().remove(0, at); // the file name before a fatal error
        error.excerpt = fromLog(excerpt.join(u'\n'));
        return error;
    }
    return std::nullopt;
}

std::optional<LatexError> ReadLatexError(const QString &logPath, const QString &fallbackFile,
                                         const QString &workDir)
{
    QFile file(logPath);
    if (!QFileInfo(logPath).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FirstLatexError(file.read(MaxLogBytes), fallbackFile, workDir);
}

SourceContent ContentOf(const QByteArray &bytes)
{
    return ContentOf(SplitLines(DecodeText(bytes, nullptr)));
}

SourceContent ContentOf(const QStringList &lines)
{
    SourceContent content = SourceContent::Empty;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (!text.startsWith(u'%'))
            return SourceContent::Text;
        content = SourceContent::OnlyComments;
    }
    return content;
}

QString SourceWithoutTextReason(const QString &path)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, MaxSourceSize, bytes))
        return QString();
    const QString name = QFileInfo(path).fileName();
    switch (ContentOf(bytes)) {
    case SourceContent::Empty:
        return Texts::SourceEmpty(name);
    case SourceContent::OnlyComments:
        return Texts::SourceOnlyComments(name);
    case SourceContent::Text:
        break;
    }
    return QString();
}

std::optional<NoPage> NoPageReason(const QByteArray &log, const QString &workDir)
{
    const QStringList lines = logicalLines(log);
    if (!std::any_of(lines.cbegin(), lines.cend(),
                     [](const QString &line) { return line.startsWith(QStringLiteral("No pages of output")); }))
        return std::nullopt;
    // Only the task's own sources: the wrapper, a shared header or a package with
    // nothing in it is not the teacher's to fill.
    const QString dir = QDir::cleanPath(workDir);
    for (const QString &opened : filesOpened(lines)) {
        const QString path = sourcePath(workDir, opened);
        if (workDir.isEmpty() || QFileInfo(path).path() != dir)
            continue;
        if (const QString reason = SourceWithoutTextReason(path); !reason.isEmpty())
            return NoPage{QFileInfo(path).fileName(), reason};
    }
    return NoPage{QString(), Texts::NoDviMade};
}

std::optional<NoPage> ReadNoPageReason(const QString &logPath, const QString &workDir)
{
    QFile file(logPath);
    if (!QFileInfo(logPath).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return NoPageReason(file.read(MaxLogBytes), workDir);
}

QString LatexLogTail(const QByteArray &log, int lineCount)
{
    QStringList lines = QString::fromLocal8Bit(log.right(64 * 1024)).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.mid(std::max<qsizetype>(0, lines.size() - lineCount)).join(u'\n');
}

QString ReadLatexLogTail(const QString &logPath, int lineCount)
{
    QFile file(logPath);
    if (!QFileInfo(logPath).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > 64 * 1024)
        file.seek(file.size() - 64 * 1024);
    return LatexLogTail(file.read(64 * 1024), lineCount);
}

QString LatexErrorMessage(const LatexError &error)
{
    return Texts::TexErrorWithExplanation(error.explanation, error.message);
}

QString LatexErrorText(const LatexError &error)
{
    return Texts::LatexErrorAt(error.file, error.line, LatexErrorMessage(error));
}

QString LatexErrorRecord(const LatexError &error)
{
    return LatexErrorText(error) + u'\n' + Texts::ProtocolLogExcerpt + u'\n' + error.excerpt;
}
