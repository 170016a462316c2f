/*
 * Turns the start parameters into a switch letter and looks up what follows from it in one
 * constant table: the mode, the window flag, the generator and the usage line. ParseSwitches
 * yields the letter, and DecideMode, WindowStartFlags and RunsDistribution work from that letter's
 * row, found through FindSwitch. The table is the only shared state and does not change.
 */
#include "app/switches.h"

#include "publish/bookmaker.h"
#include "publish/ebookmaker.h"
#include "publish/webnavmaker.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <array>

namespace {

using enum StartMode;
using enum SwitchAction;

// Gives the generator the signature of the table's publish column, as do the two wrappers below.
void publishWeb(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs)
{
    MakeWebNav(values, start, dialogs);
}

void publishBooks(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs)
{
    WriteBooksAndTell(values.RootDir, start, dialogs, QStringLiteral("xdg-open"));
}

void publishEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs)
{
    MakeEbook(values, start, dialogs);
}

// Rows in the order of the usage text.
const std::array<StartSwitch, 9> kSwitches = {{
    // letter mode     alone  /p     flag                       action      publish       usage
    {u'C', CommandLine, true,  true,  nullptr,                  Distribute, nullptr,      &Texts::UsageCopy},
    {u'S', CommandLine, true,  true,  nullptr,                  Distribute, nullptr,      &Texts::UsageCopyStudents},
    {u'Z', CommandLine, true,  true,  nullptr,                  Distribute, nullptr,      &Texts::UsageZip},
    {u'U', CommandLine, true,  true,  nullptr,                  Distribute, nullptr,      &Texts::UsageZipStudents},
    {u'P', CommandLine, false, false, nullptr,                  Usage,      nullptr,      &Texts::UsageOnlyPdf},
    {u'H', CommandLine, false, false, nullptr,                  Usage,      nullptr,      &Texts::UsageHelp},
    {u'W', Window,      true,  false, &StartFlags::webAtStart,  Publish,    publishWeb,   nullptr},
    {u'B', Window,      true,  false, &StartFlags::bookAtStart, Publish,    publishBooks, nullptr},
    {u'X', Window,      true,  false, &StartFlags::ebookAtStart, Publish,   publishEbook, nullptr},
}};

// The character after the slash, upper-cased; a null QChar when there is none.
QChar letterOf(const QString &param)
{
    return param.size() >= 2 ? param.at(1).toUpper() : QChar();
}

bool acceptedAlone(QChar letter)
{
    const StartSwitch *row = FindSwitch(letter);
    return row && row->alone;
}

bool combinesWithOnlyPdf(QChar letter)
{
    const StartSwitch *row = FindSwitch(letter);
    return row && row->withOnlyPdf;
}

} // namespace

// The span stays valid for the whole run, since the table has static storage.
std::span<const StartSwitch> StartSwitchTable()
{
    return kSwitches;
}

const StartSwitch *FindSwitch(QChar letter)
{
    // letterOf gives a null QChar for a parameter shorter than two characters.
    if (letter.isNull())
        return nullptr;
    for (const StartSwitch &row : kSwitches) {
        if (row.letter == letter)
            return &row;
    }
    return nullptr;
}

bool RunsDistribution(QChar letter)
{
    const StartSwitch *row = FindSwitch(letter);
    return row && row->action == Distribute;
}

StartSwitches ParseSwitches(const QStringList &params)
{
    StartSwitches result;
    // More than two parameters keep the default H and so lead to the usage.
    if (params.size() > 2)
        return result;
    if (params.size() == 1) {
        const QString &p = params.front();
        // A lone parameter needs the slash and a row marked alone: "/copy" counts as C, while "c"
        // and "/p" keep H.
        if (!p.startsWith(u'/') || p.size() < 2 || !acceptedAlone(letterOf(p)))
            return result;
    }
    if (params.isEmpty())
        return result;

    // With two parameters this is only the starting value; the pairing with /p below may replace
    // it.
    result.letter = letterOf(params.front());
    if (params.size() != 2)
        return result;

    const QString first = params.at(0).toUpper();
    const QString second = params.at(1).toUpper();
    if (first.startsWith(u'/') && second.startsWith(u'/')
        && (letterOf(first) == u'P' || letterOf(second) == u'P')) {
        result.onlyPdf = true;
        // /p may stand in either place: "/p /z" and "/z /p" both give Z with onlyPdf. In "/p /w"
        // the W row does not combine, so the letter stays P and leads to the usage.
        const QString &other = letterOf(first) == u'P' ? second : first;
        const QChar otherLetter = letterOf(other);
        if (combinesWithOnlyPdf(otherLetter))
            result.letter = otherLetter;
    }
    return result;
}

StartMode DecideMode(const QStringList &params)
{
    // Has to come first: ParseSwitches answers H for an empty list, and that row would start the
    // command line.
    if (params.isEmpty())
        return Window;
    // A letter no switch has leads to the usage, which the command line shows.
    const StartSwitch *row = FindSwitch(ParseSwitches(params).letter);
    return row ? row->mode : CommandLine;
}

StartFlags WindowStartFlags(const QStringList &params)
{
    StartFlags flags;
    // The count is tested here because ParseSwitches also gives W for "/w /p", which opens the
    // window without a generator.
    if (params.size() != 1)
        return flags;
    const StartSwitch *row = FindSwitch(ParseSwitches(params).letter);
    if (row && row->flag)
        flags.*(row->flag) = true;
    return flags;
}

bool AnyStartFlag(const StartFlags &flags)
{
    for (const StartSwitch &row : kSwitches) {
        if (row.flag && flags.*(row.flag))
            return true;
    }
    return false;
}

QString UsageText()
{
    QStringList lines = {Texts::UsageHead, QString()};
    for (const StartSwitch &row : kSwitches) {
        // The window switches have no usage line and are left out.
        if (row.usage)
            lines << *row.usage;
    }
    return lines.join(Texts::LfCr);
}

void ShowUsage(Dialogs &dialogs)
{
    dialogs.message(UsageText());
}
