#include "settings/pcsettings.h"

#include "settings/profilefile.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A tool directory with its delimiter; the "not found" mark "-\" stays as it is (on
// Windows it already ends with the delimiter, here it must not get a '/').
QString toolDir(const QString &value)
{
    return value == ToolNotFound ? value : IncludeBackslash(value);
}

} // namespace

bool ReadPcSection(const QString &iniPath, const QString &pcName, const QString &programDir,
                   ProgramValues &values, Dialogs &dialogs)
{
    const ProfileFile profile = ProfileFile::load(iniPath);
    if (!profile.hasSection(pcName)) {
        dialogs.message(Texts::NoSectionForPc(pcName));
        values.RootDir = IncludeBackslash(programDir);
        return true;
    }

    QString root = profile.readString(pcName, QStringLiteral("root"), programDir);
    root = IncludeBackslash(root.isEmpty() ? programDir : root);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        root = IncludeBackslash(programDir);
    values.RootDir = root;
    values.MikTexDir = toolDir(profile.readString(pcName, QStringLiteral("MikTex"), {}));
    values.GhostScriptDir = toolDir(profile.readString(pcName, QStringLiteral("GhostScript"), {}));
    values.IncludeDir = ExcludeBackslash(profile.readString(pcName, QStringLiteral("Include"), {}));
    values.nurPDF = profile.readInteger(pcName, QStringLiteral("nurPDF"), 0) == 1;
    return false;
}

void FirstRunOffer(const QString &iniPath, const QString &pcName, ProgramValues &values,
                   Dialogs &dialogs)
{
    if (!dialogs.confirm(Texts::OfferSettingsFile()))
        return;

    TextLines file;
    if (QFileInfo::exists(iniPath)) {
        QString reason;
        if (!readTextLines(iniPath, file, &reason)) {
            // Writing over a file we could not read would lose other PCs' sections.
            dialogs.message(Texts::SettingsNotWritten(reason));
            return;
        }
        file.lines.append(QString());
    }
    file.lines.append(u'[' + pcName + u']');

    const QString chosen = dialogs.chooseFolder(Texts::ChooseDataFolder);
    if (!chosen.isEmpty()) {
        const QString native = QDir::toNativeSeparators(chosen);
        values.RootDir = IncludeBackslash(native);
        // As the folder dialog returns it: no final delimiter except for a drive's root.
        const QString written = native.size() > 1 ? ExcludeBackslash(native) : native;
        file.lines.append(QStringLiteral("Root=") + written);
    }
    file.lines.append(QStringLiteral("MikTex=") + values.MikTexDir);
    file.lines.append(QStringLiteral("GhostScript=") + values.GhostScriptDir);
    file.lines.append(QStringLiteral("Include="));
    file.lines.append(QStringLiteral("nurPDF=0"));

    QString reason;
    if (!writeTextLines(iniPath, file, &reason)) {
        dialogs.message(Texts::SettingsNotWritten(reason));
        return;
    }
    dialogs.message(Texts::SettingsWritten);
}

void SettleNoTeX(ProgramValues &values)
{
    values.noTeX = values.MikTexDir == ToolNotFound || values.GhostScriptDir == ToolNotFound
        || values.nurPDF;
}

QString ReadCommandLineRoot(const QString &iniPath, const QString &programDir)
{
    const ProfileFile profile = ProfileFile::load(iniPath);
    return IncludeBackslash(
        profile.readString(QStringLiteral("Paths"), QStringLiteral("root"), programDir));
}

bool WriteCopySettings(const QString &path, QString *error)
{
    TextLines file;
    file.lines = {QStringLiteral("[Paths]"), QString(), QStringLiteral("[Options]"),
                  QStringLiteral("nurPDF=1")};
    return writeTextLines(path, file, error);
}
