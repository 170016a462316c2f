/*
 * Both checks work on string lists alone, so main can call them before it constructs QApplication.
 */
#include "app/displaycheck.h"

#include "app/switches.h"

bool DisplayAvailable(const QStringList &env, const QStringList &args)
{
    if (args.contains(QStringLiteral("-platform")))
        return true;
    for (const QString &entry : env) {
        const qsizetype eq = entry.indexOf(u'=');
        // Drops entries without a name or a value: "DISPLAY=" has its sign at 7 and a size of 8,
        // so it does not count.
        if (eq <= 0 || eq + 1 == entry.size())
            continue; // set but empty names nothing
        const QString name = entry.left(eq);
        if (name == QLatin1String("QT_QPA_PLATFORM") || name == QLatin1String("DISPLAY")
            || name == QLatin1String("WAYLAND_DISPLAY"))
            return true;
    }
    return false;
}

bool OnlyAsksForUsage(const QStringList &params)
{
    if (DecideMode(params) != StartMode::CommandLine)
        return false;
    return !RunsDistribution(ParseSwitches(params).letter);
}
