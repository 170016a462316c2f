#include "app/switches.h"

#include "util/dialogs.h"
#include "util/texts.h"

namespace {

const QString kSingleLetters = QStringLiteral("BCSUWXZ");
const QString kPdfPartners = QStringLiteral("CSUZ");

// The character after the slash, upper-cased; a null QChar when there is none.
QChar letterOf(const QString &param)
{
    return param.size() >= 2 ? param.at(1).toUpper() : QChar();
}

} // namespace

StartSwitches ParseSwitches(const QStringList &params)
{
    StartSwitches result;
    if (params.size() > 2)
        return result;
    if (params.size() == 1) {
        const QString &p = params.front();
        if (!p.startsWith(u'/') || p.size() < 2 || !kSingleLetters.contains(letterOf(p)))
            return result;
    }
    if (params.isEmpty())
        return result;

    result.letter = letterOf(params.front());
    if (params.size() != 2)
        return result;

    const QString first = params.at(0).toUpper();
    const QString second = params.at(1).toUpper();
    if (first.startsWith(u'/') && second.startsWith(u'/')
        && (letterOf(first) == u'P' || letterOf(second) == u'P')) {
        result.onlyPdf = true;
        const QString &other = letterOf(first) == u'P' ? second : first;
        const QChar otherLetter = letterOf(other);
        if (!otherLetter.isNull() && kPdfPartners.contains(otherLetter))
            result.letter = otherLetter;
    }
    return result;
}

StartMode DecideMode(const QStringList &params)
{
    if (params.isEmpty())
        return StartMode::Window;
    const QChar letter = ParseSwitches(params).letter;
    return (letter == u'B' || letter == u'W' || letter == u'X') ? StartMode::Window
                                                                : StartMode::CommandLine;
}

StartFlags WindowStartFlags(const QStringList &params)
{
    StartFlags flags;
    if (params.size() != 1)
        return flags;
    const QChar letter = ParseSwitches(params).letter;
    flags.webAtStart = letter == u'W';
    flags.bookAtStart = letter == u'B';
    flags.ebookAtStart = letter == u'X';
    return flags;
}

void ShowUsage(Dialogs &dialogs)
{
    dialogs.message(Texts::Usage());
}
