/*
 * Composes the program calls that turn a LaTeX wrapper into a PDF or an HTML page; nothing here
 * starts a program. Both chains open with the same latex step, and the later steps find its output
 * by the wrapper's base name, so a list must be run in order. The overload that takes a Document
 * derives its paths from the collection root and hands them to the general one. No state is kept
 * between calls.
 */
#include "typeset/pdfchain.h"

#include "collection/layout.h"

#include "typeset/programvalues.h"
#include "typeset/programnames.h"
#include "util/stringutil.h"

#include <QFileInfo>

QString PdfChain::wrapperBase(Document document)
{
    const QString &wrapper = document == Document::Problem ? Layout::ProblemWrapper : Layout::SolutionWrapper;
    // The cut is by count and looks at no extension, so both wrapper names must end in exactly
    // four characters that can go.
    return wrapper.chopped(4); // without ".tex"
}

QString PdfChain::pdfName(Document document)
{
    return document == Document::Problem ? Layout::ProblemPdf : Layout::SolutionPdf;
}

QString PdfChain::texInputs(const QString &includeDir)
{
    // The colon leaves an empty last entry, which TeX's path search replaces with its default
    // path: "/inc" becomes "/inc:". Without it the standard packages would no longer be found.
    return includeDir.isEmpty() ? QString() : includeDir + u':';
}

QString PdfChain::latexInput(const QString &wrapper)
{
    // One unreadable character in a parent directory is enough for the fallback:
    // "/a~b/UebAufg.tex" becomes "UebAufg.tex". The file name itself is not tested again.
    return texCanReadName(wrapper) ? wrapper : QFileInfo(wrapper).fileName();
}

QStringList PdfChain::latexArguments(const QString &includeDir, const QString &outputDir, const QString &input,
                                     bool includeOption)
{
    // The output directory is an option value and may hold any character.
    QStringList arguments{QStringLiteral("-interaction=nonstopmode")};
    if (includeOption)
        arguments << QStringLiteral("-include-directory=") + includeDir;
    return arguments << QStringLiteral("-output-directory=") + outputDir << input;
}

QStringList PdfChain::ghostScriptArguments(const QString &rootDir, const QString &base, const QString &pdfName)
{
    // -dSAFER: the PostScript comes from the collection's sources, which travel between
    // people; it must not reach files beyond the ones named here.
    return {QStringLiteral("-sPAPERSIZE=a4"),
            QStringLiteral("-dSAFER"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-sDEVICE=pdfwrite"),
            QStringLiteral("-sOutputFile=") + pdfName,
            QStringLiteral("-c"),
            QStringLiteral("save"),
            QStringLiteral("pop"),
            QStringLiteral("-f"),
            rootDir + base + QStringLiteral(".ps")};
}

PdfChain::Step PdfChain::latexStep(const ProgramValues &values, const ProgramNames &names,
                                   const QString &outputDir, const QString &wrapper)
{
    // Directory and name are joined as they are, so a non-empty MikTexDir must bring its
    // delimiter.
    return {values.MikTexDir + names.latex,
            latexArguments(values.IncludeDir, outputDir, latexInput(wrapper), names.includeDirectoryOption)};
}

QList<PdfChain::Step> PdfChain::steps(const ProgramValues &values, const ProgramNames &names,
                                      const QString &outputDir, const QString &wrapper, const QString &pdf)
{
    // Drops only the last suffix, as latex does when it names its output: "a.b.tex" gives "a.b".
    const QString name = QFileInfo(wrapper).completeBaseName();
    // latex takes the directory without a delimiter, but the .ps and .dvi paths are plain
    // concatenations and need one.
    const QString dir = IncludeBackslash(outputDir);
    return {
        latexStep(values, names, outputDir, wrapper),
        {values.MikTexDir + names.dvips,
         {QStringLiteral("-P"), QStringLiteral("pdf"), QStringLiteral("-o"), dir + name + QStringLiteral(".ps"),
          dir + name + QStringLiteral(".dvi")}},
        {values.GhostScriptDir + names.ghostScriptExe(values.GhostScriptDir),
         ghostScriptArguments(dir, name, pdf)},
    };
}

QList<PdfChain::Step> PdfChain::pageSteps(const ProgramValues &values, const ProgramNames &names,
                                          const QString &outputDir, const QString &wrapper)
{
    const QString name = QFileInfo(wrapper).completeBaseName();
    return {
        latexStep(values, names, outputDir, wrapper),
        {values.MikTexDir + names.tex4ht, {name}},
        {values.MikTexDir + names.t4ht, {name}},
    };
}

QList<PdfChain::Step> PdfChain::steps(Document document, const ProgramValues &values, const ProgramNames &names)
{
    // The output directory without its final delimiter, as the folder is usually written.
    return steps(values, names, ExcludeBackslash(values.RootDir),
                 values.RootDir + wrapperBase(document) + QStringLiteral(".tex"), pdfName(document));
}

bool PdfChain::texCanReadName(const QString &path)
{
    for (const QChar c : path) {
        if (c == u'"' || c == u'%' || c == u'~' || c == u'^' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
#ifndef Q_OS_WIN
        // Elsewhere the backslash is an ordinary file name character; on Windows it separates
        // directories, and refusing it would reduce native paths to their file names.
        if (c == u'\\')
            return false;
#endif
    }
    return true;
}
