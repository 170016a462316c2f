#include "typeset/pdfchain.h"

#include "collection/layout.h"

#include "typeset/programvalues.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/stringutil.h"

namespace {

// Every path goes through the runner's own quoting, so whatever a collection's path
// holds (quotes, backslashes, blanks) it reaches the program as one argument.
QString quoted(const QString &s)
{
    return QuotedParameter(s);
}

} // namespace

QString PdfChain::wrapperBase(Document document)
{
    const QString &wrapper = document == Document::Problem ? Layout::ProblemWrapper : Layout::SolutionWrapper;
    return wrapper.chopped(4); // without ".tex"
}

QString PdfChain::pdfName(Document document)
{
    return document == Document::Problem ? Layout::ProblemPdf : Layout::SolutionPdf;
}

QString PdfChain::texInputs(const QString &includeDir)
{
    return includeDir.isEmpty() ? QString() : includeDir + u':';
}

QString PdfChain::latexArguments(const QString &rootDir, const QString &includeDir,
                                 const QString &wrapperTex, bool includeOption)
{
    // A root that TeX cannot name is still reached: latex looks for a relative input
    // name in its output directory, the root, before anywhere else. The output
    // directory is an option value and may hold any character.
    const QString wrapper = PdfChain::texCanReadName(rootDir) ? rootDir + wrapperTex : wrapperTex;
    // The output directory without its final delimiter, as the folder is usually written.
    QString arguments = QStringLiteral("-interaction=nonstopmode ");
    if (includeOption)
        arguments += QStringLiteral("-include-directory=") + quoted(includeDir) + u' ';
    return arguments + QStringLiteral("-output-directory=") + quoted(ExcludeBackslash(rootDir)) + u' '
        + quoted(wrapper);
}

QString PdfChain::dvipsArguments(const QString &rootDir, const QString &base)
{
    return QStringLiteral("-P pdf -o ") + quoted(rootDir + base + QStringLiteral(".ps")) + u' '
        + quoted(rootDir + base + QStringLiteral(".dvi"));
}

QString PdfChain::ghostScriptArguments(const QString &rootDir, const QString &base,
                                       const QString &pdfName)
{
    // -dSAFER: the PostScript comes from the collection's sources, which travel between
    // people; it must not reach files beyond the ones named here.
    return QStringLiteral("-sPAPERSIZE=a4 -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=")
        + quoted(pdfName) + QStringLiteral(" -c save pop -f ")
        + quoted(rootDir + base + QStringLiteral(".ps"));
}

QList<PdfChain::Step> PdfChain::steps(Document document, const ProgramValues &values,
                                      const ProgramNames &names, const QString &ghostScriptExe)
{
    const QString base = wrapperBase(document);
    return {
        {values.MikTexDir + names.latex,
         latexArguments(values.RootDir, values.IncludeDir, base + QStringLiteral(".tex"),
                        names.includeDirectoryOption)},
        {values.MikTexDir + names.dvips, dvipsArguments(values.RootDir, base)},
        {values.GhostScriptDir + ghostScriptExe,
         ghostScriptArguments(values.RootDir, base, pdfName(document))},
    };
}

bool PdfChain::texCanReadName(const QString &path)
{
    for (const QChar c : path) {
        if (c == u'"' || c == u'%' || c == u'~' || c == u'^' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
#ifndef Q_OS_WIN
        if (c == u'\\')
            return false;
#endif
    }
    return true;
}
