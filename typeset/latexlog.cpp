#include "typeset/latexlog.h"

#include "util/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

// TeX breaks log lines at this width unless max_print_line says otherwise.
constexpr qsizetype TexPrintWidth = 79;
// The first error sits near the top; a log that runs away is not read to its end.
constexpr qint64 MaxLogBytes = 8 * 1024 * 1024;
// How far below the error line its "l.N" may stand (an emergency stop comes between).
constexpr int MaxLinesToLineNumber = 40;

QStringList logicalLines(const QByteArray &log)
{
    // Latin-1 keeps one character per byte, so the print width counts right.
    QStringList raw = QString::fromLatin1(log).split(u'\n');
    QStringList lines;
    lines.reserve(raw.size());
    QString pending;
    bool joining = false;
    for (QString &line : raw) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (joining && !line.startsWith(u'!'))
            pending += line;
        else {
            if (joining)
                lines.append(pending);
            pending = line;
        }
        joining = pending.size() > 0 && line.size() == TexPrintWidth;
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
    while (end < line.size() && line.at(end) != u'(' && line.at(end) != u')')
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

} // namespace

std::optional<LatexError> FirstLatexError(const QByteArray &log, const QString &fallbackFile)
{
    const QStringList lines = logicalLines(log);
    // One entry per open parenthesis; empty where the parenthesis did not open a file.
    QList<QString> open;
    bool inBoxMaterial = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u'!')) {
            LatexError error;
            error.message = line.mid(1).trimmed();
            for (auto it = open.crbegin(); it != open.crend(); ++it) {
                if (!it->isEmpty()) {
                    error.file = QFileInfo(*it).fileName();
                    break;
                }
            }
            if (error.file.isEmpty())
                error.file = fallbackFile;
            static const QRegularExpression lineNumber(QStringLiteral(R"(^l\.(\d+)(\s|$))"));
            for (qsizetype j = i + 1; j < lines.size() && j <= i + MaxLinesToLineNumber; ++j) {
                const QRegularExpressionMatch m = lineNumber.match(lines.at(j));
                if (m.hasMatch()) {
                    error.line = m.captured(1).toInt();
                    break;
                }
            }
            return error;
        }
        // The material of an over- or underfull box is the document's own text, whose
        // parentheses say nothing about files; it ends with an empty line.
        if (inBoxMaterial) {
            inBoxMaterial = !line.isEmpty();
            continue;
        }
        if (line.startsWith(QStringLiteral("Overfull \\")) || line.startsWith(QStringLiteral("Underfull \\")))
            inBoxMaterial = true;
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line.at(c) == u'(')
                open.append(fileAfterParen(line, c));
            else if (line.at(c) == u')' && !open.isEmpty())
                open.removeLast();
        }
    }
    return std::nullopt;
}

std::optional<LatexError> ReadLatexError(const QString &logPath, const QString &fallbackFile)
{
    QFile file(logPath);
    if (!QFileInfo(logPath).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FirstLatexError(file.read(MaxLogBytes), fallbackFile);
}

QString LatexErrorText(const LatexError &error)
{
    return Texts::LatexErrorAt(error.file, error.line, error.message);
}
