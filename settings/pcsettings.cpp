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
// Windows it already ends with the delimiter, here it must not get a '/'). A relative
// directory is resolved once, against the program's directory: tested and run from
// the same place, never from whatever directory a program is started in.
QString toolDir(const QString &value, const QString &programDir)
{
    if (value == ToolNotFound || value.isEmpty())
        return value;
    QString dir = value;
    if (QDir::isRelativePath(dir))
        dir = QDir::toNativeSeparators(QDir::cleanPath(QDir(programDir).absoluteFilePath(dir)));
    return IncludeBackslash(dir);
}

} // namespace

QString SectionNameFor(const QString &pcName)
{
    QString name;
    for (const QChar c : pcName) {
        // ']' would end the name early; a control character or line break would cut the
        // header line. Blanks around the name are not read back.
        name += c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7f ? QChar(u'_') : c;
    }
    return name.trimmed();
}

bool ReadPcSection(const QString &iniPath, const QString &pcName, const QString &programDir,
                   ProgramValues &values, Dialogs &dialogs)
{
    const ProfileFile profile = ProfileFile::load(iniPath);
    const QString section = SectionNameFor(pcName);
    if (!profile.hasSection(section)) {
        dialogs.message(Texts::NoSectionForPc(pcName));
        values.RootDir = IncludeBackslash(programDir);
        return true;
    }

    QString root = profile.readString(section, QStringLiteral("root"), programDir);
    root = IncludeBackslash(root.isEmpty() ? programDir : root);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        root = IncludeBackslash(programDir);
    values.RootDir = root;
    values.MikTexDir = toolDir(profile.readString(section, QStringLiteral("MikTex"), {}), programDir);
    values.GhostScriptDir
        = toolDir(profile.readString(section, QStringLiteral("GhostScript"), {}), programDir);
    values.IncludeDir = ExcludeBackslash(profile.readString(section, QStringLiteral("Include"), {}));
    values.nurPDF = profile.readInteger(section, QStringLiteral("nurPDF"), 0) == 1;
    // Who the web page names; a PC without these keys publishes no name at all.
    values.AuthorName = profile.readString(section, QStringLiteral("Autor"), {}).trimmed();
    values.AuthorHome = profile.readString(section, QStringLiteral("Homepage"), {}).trimmed();
    return false;
}

namespace {

// The name of a section header line, or a null string for any other line.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// Lines [begin, end) of the first section with this name; begin is -1 when there is none.
std::pair<qsizetype, qsizetype> findSection(const QStringList &lines, const QString &name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sectionName(lines.at(i)).isNull()
            || sectionName(lines.at(i)).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && sectionName(lines.at(end)).isNull())
            ++end;
        return {i, end};
    }
    return {-1, -1};
}

// Line edits that keep the file's raw bytes beside its lines, so that every line the
// offer does not touch goes back as it was.
void replaceLine(TextLines &file, qsizetype i, const QString &line)
{
    file.lines[i] = line;
    if (i < file.raw.size())
        file.raw[i] = QByteArray();
}

void insertLine(TextLines &file, qsizetype i, const QString &line)
{
    file.lines.insert(i, line);
    if (i <= file.raw.size())
        file.raw.insert(i, QByteArray());
}

void appendLine(TextLines &file, const QString &line)
{
    insertLine(file, file.lines.size(), line);
}

// Replaces the key's line inside the section, or adds one after its last entry.
void setKey(TextLines &file, std::pair<qsizetype, qsizetype> &section, const QString &key,
            const QString &value)
{
    const QStringList &lines = file.lines;
    const QString line = key + u'=' + value;
    qsizetype lastEntry = section.first;
    for (qsizetype i = section.first + 1; i < section.second; ++i) {
        const qsizetype eq = lines.at(i).indexOf(u'=');
        if (eq < 0)
            continue;
        lastEntry = i;
        if (lines.at(i).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            replaceLine(file, i, line);
            return;
        }
    }
    insertLine(file, lastEntry + 1, line);
    ++section.second;
}

} // namespace

void FirstRunOffer(const QString &iniPath, const QString &pcName, ProgramValues &values,
                   Dialogs &dialogs)
{
    if (!dialogs.confirm(Texts::OfferSettingsFile()))
        return;

    TextLines file;
    if (QFileInfo::exists(iniPath)) {
        QString reason;
        if (!ReadTextLines(iniPath, file, &reason)) {
            // Writing over a file we could not read would lose other PCs' sections.
            dialogs.message(Texts::SettingsNotWritten(reason));
            return;
        }
    }

    QString chosen = dialogs.chooseFolder(Texts::ChooseDataFolder);
    // A line break would end the Root line and start keys of its own at the next start.
    while (chosen.contains(u'\n') || chosen.contains(u'\r')) {
        dialogs.message(Texts::DataFolderWithLineBreak);
        chosen = dialogs.chooseFolder(Texts::ChooseDataFolder);
    }
    const QString pcSection = SectionNameFor(pcName);
    QString rootLine;
    if (!chosen.isEmpty()) {
        const QString native = QDir::toNativeSeparators(chosen);
        values.RootDir = IncludeBackslash(native);
        // As the folder dialog returns it: no final delimiter except for a drive's root.
        rootLine = native.size() > 1 ? ExcludeBackslash(native) : native;
    }

    auto section = findSection(file.lines, pcSection);
    if (section.first >= 0) {
        // The section exists and only a tool search made the offer: a second section of
        // the same name would never be read, so the found tools go into the first one.
        if (!chosen.isEmpty())
            setKey(file, section, QStringLiteral("Root"), rootLine);
        setKey(file, section, QStringLiteral("MikTex"), values.MikTexDir);
        setKey(file, section, QStringLiteral("GhostScript"), values.GhostScriptDir);
    } else {
        if (QFileInfo::exists(iniPath))
            appendLine(file, QString());
        appendLine(file, u'[' + pcSection + u']');
        if (!chosen.isEmpty())
            appendLine(file, QStringLiteral("Root=") + rootLine);
        appendLine(file, QStringLiteral("MikTex=") + values.MikTexDir);
        appendLine(file, QStringLiteral("GhostScript=") + values.GhostScriptDir);
        appendLine(file, QStringLiteral("Include="));
        appendLine(file, QStringLiteral("nurPDF=0"));
    }

    // Read back as the next start will read it: a section that would not be found there
    // would be offered and appended again at every start.
    const QByteArray bytes = TextLinesBytes(file);
    if (!ProfileFile::fromBytes(bytes).hasSection(pcSection)) {
        dialogs.message(Texts::SettingsNotWritten(Texts::SectionNotReadable(pcSection)));
        return;
    }
    QString reason;
    if (!WriteFileSafely(iniPath, bytes, &reason)) {
        dialogs.message(Texts::SettingsNotWritten(reason));
        return;
    }
    dialogs.message(Texts::SettingsWritten);
}

bool RememberPcRoot(const QString &iniPath, const QString &pcName, const QString &root, Dialogs &dialogs)
{
    TextLines file;
    QString reason;
    if (!QFileInfo::exists(iniPath) || !ReadTextLines(iniPath, file, &reason)) {
        if (!reason.isEmpty())
            dialogs.message(Texts::SettingsNotWritten(reason));
        return false;
    }
    // Without a section of its own the next start offers one anyway, asking for the folder.
    auto section = findSection(file.lines, SectionNameFor(pcName));
    if (section.first < 0)
        return false;
    const QString native = QDir::toNativeSeparators(root);
    if (native.contains(u'\n') || native.contains(u'\r')) {
        dialogs.message(Texts::DataFolderWithLineBreak);
        return false;
    }
    setKey(file, section, QStringLiteral("Root"), native.size() > 1 ? ExcludeBackslash(native) : native);
    if (!WriteFileSafely(iniPath, TextLinesBytes(file), &reason)) {
        dialogs.message(Texts::SettingsNotWritten(reason));
        return false;
    }
    return true;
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

QString ReadPcRoot(const QString &iniPath, const QString &pcName)
{
    const ProfileFile profile = ProfileFile::load(iniPath);
    const QString root = profile.readString(SectionNameFor(pcName), QStringLiteral("root"), {});
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return {};
    return IncludeBackslash(root);
}

QByteArray CopySettingsBytes()
{
    const QString text = QStringLiteral("[Paths]\r\n\r\n[Options]\r\nnurPDF=1\r\n");
    return EncodeText(text, TextEncoding::Ansi);
}

bool WriteCopySettings(const QString &path, QString *error)
{
    return WriteFileSafely(path, CopySettingsBytes(), error);
}
