#include "distribute/handout.h"

#include "collection/layout.h"
#include "typeset/batchscript.h"

#include <QFileInfo>

namespace {

// Editors' and this program's backups, and what an interrupted save leaves.
bool isBackup(const QString &name)
{
    if (name.endsWith(u'~') || (name.size() > 1 && name.startsWith(u'#') && name.endsWith(u'#')))
        return true;
    for (const char *suffix : {".bak", ".sicherung", ".backup", ".swp"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool never(const QString &name)
{
    return IsHiddenName(name) || isBackup(name);
}

// What the solution chain leaves in the root besides its wrapper (DVI, PostScript, log,
// e-book pages): the last typeset solution.
bool isSolutionScratch(const QString &rootFileName)
{
    static const QString base = QFileInfo(Layout::SolutionWrapper).completeBaseName();
    return rootFileName.startsWith(base) && !rootFileName.endsWith(QLatin1String(".tex"));
}

bool same(const QString &name, const QString &other)
{
    // Any letter case: "loesung.pdf" on a stick from Windows is the same file.
    return name.compare(other, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsSolutionName(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'.')
        ++start;
    // Composed first: a name from a Mac spells the umlaut as o and a combining mark.
    const QString folded = name.mid(start).normalized(QString::NormalizationForm_C).toCaseFolded();
    return folded.startsWith(QLatin1String("loesung")) || folded.startsWith(QStringLiteral("lösung"));
}

Handout HandoutOf(const QString &name, const QString &target, bool topLevel)
{
    if (never(name) || (!target.isEmpty() && never(target)))
        return Handout::Never;
    // The script holds the teacher's own paths.
    if (topLevel && (same(name, BatchScript::ShellScriptName) || same(name, BatchScript::BatchFileName)))
        return Handout::Never;
    const bool solution = IsSolutionName(name) || (!target.isEmpty() && IsSolutionName(target));
    if (!solution)
        return topLevel && isSolutionScratch(name) ? Handout::Solution : Handout::Ship;
    if (same(name, Layout::SolutionPdf))
        return Handout::SolutionPdf;
    if (same(name, Layout::SolutionSource))
        return topLevel ? Handout::Ship : Handout::SolutionSource;
    return Handout::Solution;
}
