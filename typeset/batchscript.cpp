#include "typeset/batchscript.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "typeset/pdfchain.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QFile>

namespace {

using Document = PdfChain::Document;

const QChar Q = u'"';

// One argument for a POSIX shell: as it is when nothing in it is special to the
// shell, else in single quotes with each ' written as '\''.
QString shellWord(const QString &s)
{
    static const QString plain = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-");
    bool needsQuotes = s.isEmpty();
    for (const QChar c : s) {
        if (!plain.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return s;
    QString out = s;
    out.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + out + u'\'';
}

// Stands for the script's scratch directory in the chain's steps; no path holds it.
const QString Scratch = QString(QChar(0));

// shellWord, with the scratch directory as the shell's "$tmp".
QString scriptWord(const QString &s)
{
    QStringList parts = s.split(Scratch);
    for (QString &part : parts)
        part = part.isEmpty() ? QString() : shellWord(part);
    return parts.join(QStringLiteral("\"$tmp\""));
}

// A step as a shell command: the argument list the program runner would hand over.
QString shellCommand(const PdfChain::Step &step)
{
    // In front, NAME=... would be taken for an assignment.
    const QString program = shellWord(step.program);
    QStringList words{program.contains(u'=') && !program.startsWith(u'\'')
                          ? u'\'' + program + u'\''
                          : program};
    for (const QString &arg : step.arguments)
        words << scriptWord(arg);
    return words.join(u' ');
}

// A comment must stay one line whatever the root's name holds.
QString commentSafe(const QString &s)
{
    QString out = s;
    out.replace(u'\n', u'?');
    out.replace(u'\r', u'?');
    return out;
}

} // namespace

QStringList BatchScript::batchLines(const ProgramValues &values)
{
    const ProgramNames &names = ProgramNames::of(ProgramNames::Platform::Windows);
    const QString &root = values.RootDir;

    QStringList lines{
        QStringLiteral("@echo off"),
        QString(),
        QStringLiteral("rem mkpdf.bat - erzeugt PDF-Dateien Aufgabe.pdf und Loesung.pdf"),
        QStringLiteral("rem aus den Fragmenten Aufgabe.tex und Loesung.tex und den Dateien"),
        QStringLiteral("rem ") + root + Layout::ProblemWrapper + QStringLiteral(" und ") + root
            + Layout::SolutionWrapper,
        QString(),
        QStringLiteral("rem Verzeichnis einstellen"),
        QStringLiteral("cd %1"),
    };
    for (const Document document : {Document::Problem, Document::Solution}) {
        const QString pdf = PdfChain::pdfName(document);
        lines << QStringLiteral("rem ") + pdf + QStringLiteral(" erzeugen")
              << QStringLiteral("echo ") + pdf + QStringLiteral(" wird erzeugt");
        for (const PdfChain::Step &step : PdfChain::steps(document, values, names))
            lines << Q + step.program + Q + u' ' + CommandLineText(step.arguments);
    }
    return lines;
}

QStringList BatchScript::shellLines(const ProgramValues &values)
{
    const ProgramNames &names = ProgramNames::native();
    const QString root = commentSafe(values.RootDir);

    QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QString(),
        QStringLiteral("# mkpdf.sh - erzeugt PDF-Dateien Aufgabe.pdf und Loesung.pdf"),
        QStringLiteral("# aus den Fragmenten Aufgabe.tex und Loesung.tex und den Dateien"),
        QStringLiteral("# ") + root + Layout::ProblemWrapper + QStringLiteral(" und ") + root
            + Layout::SolutionWrapper,
        QString(),
        QStringLiteral("# Verzeichnis einstellen"),
        QStringLiteral("cd \"$1\" || exit 1"),
        // The window's chain: output into an empty directory, where TeX looks first,
        // so that the root's templates never stand in for the task's sources.
        QStringLiteral("# Zwischendateien in ein eigenes Verzeichnis, damit \\input die"),
        QStringLiteral("# Quellen der Aufgabe findet und nicht die Vorlagen der Wurzel"),
        QStringLiteral("tmp=$(mktemp -d \"${TMPDIR:-/tmp}/zettora-XXXXXX\") || exit 1"),
        QStringLiteral("trap 'rm -rf \"$tmp\"' EXIT"),
        QStringLiteral("trap 'exit 1' HUP INT TERM"),
        // Beside the target and renamed over it, never written through a link or into
        // a folder of that name.
        QStringLiteral("# Ein neues PDF ersetzt das alte erst, wenn es ganz geschrieben ist"),
        QStringLiteral("einsetzen() {"),
        QStringLiteral("  rm -f \".$1.neu\""),
        QStringLiteral("  [ -d \"$1\" ] && return 1"),
        QStringLiteral("  cp \"$tmp/$1\" \".$1.neu\" && mv -f \".$1.neu\" \"$1\" || rm -f \".$1.neu\""),
        QStringLiteral("}"),
    };
    // The program hands the include directory to TeX Live this way; so does the script.
    const QString texInputsValue = PdfChain::texInputs(values.IncludeDir);
    const QString texInputs = texInputsValue.isEmpty()
        ? QString()
        : QStringLiteral("TEXINPUTS=") + shellWord(texInputsValue) + u' ';
    for (const Document document : {Document::Problem, Document::Solution}) {
        const QString pdf = PdfChain::pdfName(document);
        lines << QStringLiteral("# ") + pdf + QStringLiteral(" erzeugen")
              << QStringLiteral("echo ") + pdf + QStringLiteral(" wird erzeugt");
        const QString wrapper = values.RootDir + PdfChain::wrapperBase(document) + QStringLiteral(".tex");
        if (const QString input = PdfChain::latexInput(wrapper); input != wrapper)
            lines << QStringLiteral("cp ") + shellWord(wrapper) + u' ' + scriptWord(Scratch + u'/' + input);
        const QList<PdfChain::Step> steps
            = PdfChain::steps(values, names, Scratch, wrapper, Scratch + u'/' + pdf);
        for (int i = 0; i < steps.size(); ++i)
            lines << (i == 0 ? texInputs : QString()) + shellCommand(steps[i]);
        lines.last() += QStringLiteral(" && einsetzen ") + pdf;
    }
    return lines;
}

QString BatchScript::scriptPath(const ProgramValues &values)
{
#ifdef Q_OS_WIN
    return values.RootDir + BatchFileName;
#else
    return values.RootDir + ShellScriptName;
#endif
}

bool BatchScript::write(const ProgramValues &values, QString *error)
{
    const QString path = scriptPath(values);
    // A script that is a link out of the collection would be written, and made
    // executable, wherever it leads.
    if (!MayWriteInRoot(path, values.RootDir, error))
        return false;
#ifdef Q_OS_WIN
    TextLines text;
    text.lines = batchLines(values);
    return WriteTextLines(path, text, error);
#else
    // A shell script: LF line ends (sh would take a CR for part of the last word), in
    // UTF-8 like the file names it holds.
    const QByteArray data = (shellLines(values).join(u'\n') + u'\n').toUtf8();
    if (!WriteFileSafely(path, data, error))
        return false;
    QFile script(path);
    QFileDevice::Permissions p = script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (p & QFileDevice::ReadGroup)
        p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther)
        p |= QFileDevice::ExeOther;
    if (!script.setPermissions(p)) {
        if (error)
            *error = script.errorString();
        return false;
    }
    return true;
#endif
}

void BatchScript::writeScript(const ProgramValues &values, Dialogs &dialogs)
{
    QString reason;
    if (!write(values, &reason))
        dialogs.message(Texts::CannotWriteFile(scriptPath(values), reason));
}
