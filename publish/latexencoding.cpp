/*
 * Decides from a document's header which encoding its LaTeX source is written in. InputencOption
 * reads the inputenc option from the header's lines, LatexEncoding weighs it against the encoding
 * the header itself was read in, and CollectionLatexEncoding applies that to the preamble of a
 * collection's wrapper file and narrows the result to UTF-8 without a mark or Windows-1252. The
 * functions share no state.
 */
#include "publish/latexencoding.h"

#include "collection/layout.h"
#include "publish/bookrules.h"
#include "publish/collectionfiles.h"
#include "util/stringutil.h"

#include <QRegularExpression>

namespace {

// The line without its comment: from the first "%" that no backslash escapes.
QString withoutComment(const QString &line)
{
    // A backslash takes the character after it along: "50\% a%b" is cut at the second "%", while
    // in "\\%" the second backslash is used up and the "%" does start a comment.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (line.at(i) == u'%')
            return line.left(i);
    }
    return line;
}

bool isAscii(const QStringList &lines)
{
    for (const QString &line : lines)
        for (const QChar c : line)
            if (c.unicode() >= 0x80)
                return false;
    return true;
}

} // namespace

QString InputencOption(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += withoutComment(line) + u' ';
    static const QRegularExpression load(
        QStringLiteral("\\\\(?:usepackage|RequirePackage)\\s*\\[([^\\]]*)\\]\\s*\\{([^}]*)\\}"));
    QString option;
    auto it = load.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool inputenc = false;
        for (const QString &package : m.captured(2).split(u','))
            inputenc = inputenc || package.trimmed() == QStringLiteral("inputenc");
        if (!inputenc)
            continue;
        // inputenc takes the last encoding it is given.
        const QStringList options = m.captured(1).split(u',', Qt::SkipEmptyParts);
        if (!options.isEmpty())
            option = options.last().trimmed();
    }
    return option;
}

TextEncoding LatexEncoding(const TextLines &header)
{
    const TextEncoding own = header.encoding;
    if (own == TextEncoding::Utf8)
        return TextEncoding::Utf8;
    const QString option = InputencOption(header.lines).toLower();
    if (option == QStringLiteral("utf8") || option == QStringLiteral("utf8x"))
        return TextEncoding::Utf8NoMark;
    if (option == QStringLiteral("latin1") || option == QStringLiteral("ansinew")
        || option == QStringLiteral("cp1252"))
        return TextEncoding::Ansi;
    // Plain ASCII has the same bytes in both encodings, so without inputenc it counts as UTF-8; a
    // Windows-1252 header with an umlaut keeps its own.
    if (option.isEmpty() && (own == TextEncoding::Utf8NoMark
                             || (own == TextEncoding::Ansi && isAscii(header.lines))))
        return TextEncoding::Utf8NoMark;
    return own;
}

TextEncoding CollectionLatexEncoding(const QString &rootDir)
{
    CollectionFiles files(rootDir);
    TextLines wrapper;
    if (!files.readText(IncludeBackslash(rootDir) + Layout::ProblemWrapper, wrapper))
        return TextEncoding::Ansi;
    wrapper.lines = BookRules::PreambleOf(wrapper.lines);
    if (wrapper.lines.isEmpty())
        return TextEncoding::Ansi;
    switch (LatexEncoding(wrapper)) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8NoMark:
        return TextEncoding::Utf8NoMark;
    default:
        return TextEncoding::Ansi;
    }
}
