/*
 * Settles the directories of TeX and Ghostscript when their presence test fails and the user
 * agrees to a search. searchTools handles TeX first, then Ghostscript. Each search asks its
 * sources in a fixed order, and the outcome, a directory or ToolNotFound, is stored in the
 * caller's string and told to the user. The presence tests append the program name directly, so a
 * directory must carry its final delimiter.
 */
#include "settings/tooldiscovery.h"

#include "settings/noregistry.h"
#include "settings/registry.h"
#include "typeset/programnames.h"
#include "util/dialogs.h"
#include "util/filesearch.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Newer MiKTeX installations register under their web domain.
const QString MiKTeXVendor = QStringLiteral("MiKTeX.org");

// Paths out of the registry are Windows paths whatever this program runs on.
QString withWindowsBackslash(const QString &s)
{
    // Empty stays empty: callers read it as not found, which a lone backslash would hide.
    if (s.isEmpty() || s.endsWith(u'\\'))
        return s;
    return s + u'\\';
}

bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The directory of a program found along PATH, with a delimiter; empty when not found.
QString dirAlongPath(const QString &program)
{
    // absolutePath does not follow symbolic links, so a linked program gives the directory of the
    // link, not that of its target.
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? QString() : IncludeBackslash(QFileInfo(found).absolutePath());
}

} // namespace

ToolDiscovery::ToolDiscovery()
    : m_registry(*[] {
        // Windows would read its registry here; until that exists no key opens.
        static const NoRegistry none;
        // Static because m_registry is a reference: the object must outlive this lambda call.
        return &none;
    }())
    , m_names(ProgramNames::native())
{
#ifndef Q_OS_WIN
    m_options.lookAlongPath = true;
#endif
    // Only the function is stored; the drives are listed when a disk search really starts.
    m_options.drives = &GetDriveList;
}

// registry and names are kept by reference and must outlive this object. Options without a drives
// function switch the disk search off.
ToolDiscovery::ToolDiscovery(const Registry &registry, const ProgramNames &names, Options options)
    : m_registry(registry)
    , m_names(names)
    , m_options(std::move(options))
{
}

bool ToolDiscovery::searchTools(ProgramValues &values, Dialogs &dialogs)
{
    // Both results are taken before they are combined; a direct || would skip Ghostscript whenever
    // the TeX search was accepted.
    const bool tex = searchTeX(values.MikTexDir, dialogs);
    const bool gs = searchGhostScript(values.GhostScriptDir, dialogs);
    return tex || gs;
}

bool ToolDiscovery::texPresent(const QString &mikTexDir) const
{
    // Without the empty test the bare program name would be looked up in the current directory.
    return !mikTexDir.isEmpty() && isFile(mikTexDir + m_names.texSign);
}

bool ToolDiscovery::ghostScriptPresent(const QString &ghostScriptDir) const
{
    // Either program is enough, whichever width the system uses.
    return !ghostScriptDir.isEmpty()
        && (isFile(ghostScriptDir + m_names.ghostScript32) || isFile(ghostScriptDir + m_names.ghostScript64));
}

bool ToolDiscovery::searchTeX(QString &mikTexDir, Dialogs &dialogs) const
{
    // False covers both a tool that is present and a search the user declined; in both cases
    // mikTexDir keeps its value. An accepted search returns true even when it finds nothing.
    if (texPresent(mikTexDir))
        return false;
    if (!dialogs.confirm(Texts::AskSearchTeX()))
        return false;

    // The directory that failed the test is not kept: reporting it as found would
    // hide that typesetting cannot work.
    mikTexDir = texFromRegistry();
    if (mikTexDir.isEmpty() && m_options.lookAlongPath)
        mikTexDir = dirAlongPath(m_names.texSign);

    if (!mikTexDir.isEmpty()) {
        dialogs.message(Texts::TeXFound(mikTexDir));
    } else {
        // This mark makes SettleNoTeX turn noTeX on, and the start sequence then writes no batch
        // script.
        mikTexDir = ToolNotFound;
        dialogs.message(Texts::TeXNotFound());
    }
    return true;
}

QString ToolDiscovery::texFromRegistry() const
{
    using Root = Registry::Root;
    using View = Registry::View;
    QString dir;

    // The program registered for DVI files, when it is the viewer that comes with MiKTeX.
    QString fileType;
    // The default value of ".dvi" names a file type, and that type's open command names the
    // viewer. Either key may be missing; dir then stays empty and the installation keys are tried.
    if (const auto key = m_registry.open(Root::ClassesRoot, QStringLiteral(".dvi"), View::Default))
        fileType = key->value(QString());
    if (!fileType.isEmpty()) {
        const QString path = fileType + QStringLiteral("\\shell\\open\\command\\");
        if (const auto key = m_registry.open(Root::ClassesRoot, path, View::Default)) {
            QString command = key->value(QString()).toLower();
            // Another viewer's command names no MiKTeX directory.
            if (command.contains(QStringLiteral("yap"))) {
                SplitFirst(QStringLiteral("yap"), command, dir);
                if (dir.startsWith(u'"'))
                    dir.remove(0, 1);
            }
        }
    }
    // The file association wins; the installation keys are read only when it gave no directory.
    if (!dir.isEmpty())
        return dir;

    // The installation keys, the newer one winning.
    const QString older = QStringLiteral("Software\\MiK\\MiKTeX\\CurrentVersion\\MiKTeX");
    if (const auto key = m_registry.open(Root::LocalMachine, older, View::Default)) {
        const QString root = key->value(QStringLiteral("Install Root"));
        if (!root.isEmpty())
            dir = root + QStringLiteral("\\miktex\\bin\\");
    }
    // Read after the older key so that its result overwrites dir. When a key or value is missing
    // on the way, the older directory stays.
    const QString newer = QStringLiteral("Software\\") + MiKTeXVendor + QStringLiteral("\\MiKTeX");
    if (const auto key = m_registry.open(Root::LocalMachine, newer, View::Default)) {
        const QStringList versions = key->subkeys();
        if (!versions.isEmpty()) {
            // The last subkey in listing order is taken; version numbers are not compared.
            const QString core = newer + u'\\' + versions.last() + QStringLiteral("\\Core\\");
            if (const auto coreKey = m_registry.open(Root::LocalMachine, core, View::Default)) {
                const QString install = coreKey->value(QStringLiteral("Install"));
                if (!install.isEmpty())
                    dir = install + QStringLiteral("\\miktex\\bin\\");
            }
        }
    }
    return dir;
}

bool ToolDiscovery::searchGhostScript(QString &ghostScriptDir, Dialogs &dialogs) const
{
    if (ghostScriptPresent(ghostScriptDir))
        return false;
    if (!dialogs.confirm(Texts::AskSearchGhostScript()))
        return false;

    // Overwrites the directory that failed the test. Each later source is asked only while the
    // string is still empty.
    ghostScriptDir = ghostScriptFromRegistry(Registry::View::Bits32);
    if (ghostScriptDir.isEmpty())
        ghostScriptDir = ghostScriptFromRegistry(Registry::View::Bits64);
    if (ghostScriptDir.isEmpty() && m_options.lookAlongPath) {
        ghostScriptDir = dirAlongPath(m_names.ghostScript64);
        if (ghostScriptDir.isEmpty())
            ghostScriptDir = dirAlongPath(m_names.ghostScript32);
    }
    // Walking the disks is the slowest source, so it comes last.
    if (ghostScriptDir.isEmpty())
        ghostScriptDir = ghostScriptOnDrives();

    if (!ghostScriptDir.isEmpty()) {
        dialogs.message(Texts::GhostScriptFound(ghostScriptDir));
    } else {
        ghostScriptDir = ToolNotFound;
        dialogs.message(Texts::GhostScriptNotFound());
    }
    return true;
}

// Goes down from SOFTWARE through the vendor and version keys; a key that does not open or has no
// subkeys ends the attempt with an empty result. Each open uses the same view v, because a key
// listed in one view need not exist in the other.
QString ToolDiscovery::ghostScriptFromRegistry(Registry::View v) const
{
    const auto root = Registry::Root::LocalMachine;
    const QString software = QStringLiteral("SOFTWARE");

    const auto softwareKey = m_registry.open(root, software, v);
    if (!softwareKey)
        return {};
    QString vendor;
    for (const QString &name : softwareKey->subkeys()) {
        // The first matching name is final: if its key has no versions, no other vendor key is
        // tried.
        if (name.toUpper().contains(QStringLiteral("GHOSTSCRIPT"))) {
            vendor = name;
            break;
        }
    }
    if (vendor.isEmpty())
        return {};

    const auto vendorKey = m_registry.open(root, software + u'\\' + vendor, v);
    if (!vendorKey)
        return {};
    const QStringList versions = vendorKey->subkeys();
    if (versions.isEmpty())
        return {};

    // The directory comes from this key's GS_DLL value: C:\gs\bin\gsdll64.dll is cut at the last
    // backslash, and withWindowsBackslash then restores the delimiter, giving C:\gs\bin\.
    const auto versionKey = m_registry.open(root, software + u'\\' + vendor + u'\\' + versions.last() + u'\\', v);
    if (!versionKey)
        return {};
    // The library lies beside the console programs.
    return withWindowsBackslash(BeforeLast(QStringLiteral("\\"), versionKey->value(QStringLiteral("GS_DLL"))));
}

QString ToolDiscovery::ghostScriptOnDrives() const
{
    // Calling an empty std::function would throw, so a missing drive list counts as nothing found.
    if (!m_options.drives)
        return {};
    const QStringList drives = m_options.drives();
    // The 64-bit program is looked for on every drive before the 32-bit one.
    QStringList names{m_names.ghostScript64};
    // Where both names are the same, a second entry would only walk all the drives again.
    if (m_names.ghostScript32 != m_names.ghostScript64)
        names.append(m_names.ghostScript32);
    for (const QString &name : names) {
        // The first hit ends the search; its file name is cut off to leave the directory.
        const QString found = FindFileOnDrives(QStringLiteral("*"), name, drives);
        if (!found.isEmpty())
            return IncludeBackslash(BeforeLast(PathDelim, found));
    }
    return {};
}
