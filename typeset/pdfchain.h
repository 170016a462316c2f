#pragma once

#include <QList>
#include <QString>

struct ProgramNames;
struct ProgramValues;

// The three programs that make a task's PDF: latex typesets the root's wrapper into
// the root, dvips turns the DVI into PostScript there, Ghostscript writes the PDF into
// its working directory, the task directory.
struct PdfChain {
    enum class Document { Problem, Solution };

    struct Step {
        QString program;
        QString arguments;
    };

    // "UebAufg" or "UebAufgLoes": the wrapper and its scratch files in the root.
    static QString wrapperBase(Document document);
    // "Aufgabe.pdf" or "Loesung.pdf".
    static QString pdfName(Document document);

    // The TEXINPUTS value that hands a non-empty include directory to TeX Live, which
    // ignores -include-directory; empty when there is no include directory.
    static QString texInputs(const QString &includeDir);

    // Whether TeX can read a file by this name. TeX scans the name given on its command
    // line as input text: a quote is taken for quoting and refused when unbalanced, and
    // % ~ ^ the backslash and control characters act as TeX characters, not as letters.
    static bool texCanReadName(const QString &path);

    // latex on the root's wrapper (a file name such as "UebAufg.tex"), output into the root;
    // -include-directory= only where latex takes it (includeOption).
    static QString latexArguments(const QString &rootDir, const QString &includeDir,
                                  const QString &wrapperTex, bool includeOption);
    static QString dvipsArguments(const QString &rootDir, const QString &base);
    static QString ghostScriptArguments(const QString &rootDir, const QString &base,
                                        const QString &pdfName);

    // latex, dvips and Ghostscript for one document, programs with their full paths.
    static QList<Step> steps(Document document, const ProgramValues &values,
                             const ProgramNames &names, const QString &ghostScriptExe);
};
