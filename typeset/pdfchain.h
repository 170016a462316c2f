#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ProgramNames;
struct ProgramValues;

// The three programs that make a task's PDF: latex typesets the root's wrapper into
// the root, dvips turns the DVI into PostScript there, Ghostscript writes the PDF into
// its working directory, the task directory.
struct PdfChain {
    enum class Document { Problem, Solution };

    struct Step {
        QString program;
        QStringList arguments; // each as the program gets it, whatever a path holds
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

    // What latex is handed for a wrapper (an absolute path): the path, or where TeX cannot
    // read that name, the file name, which latex looks for in its output directory first
    // (the root itself, or a copy placed there).
    static QString latexInput(const QString &wrapper);
    // latex on input, every output into outputDir (no trailing delimiter);
    // -include-directory= only where latex takes it (includeOption).
    static QStringList latexArguments(const QString &includeDir, const QString &outputDir, const QString &input,
                                  bool includeOption);
    static QStringList ghostScriptArguments(const QString &rootDir, const QString &base,
                                        const QString &pdfName);

    // The one description of the chain: latex on wrapper, its output and dvips'
    // PostScript into outputDir (no trailing delimiter), then Ghostscript writing pdf
    // (relative: into the working directory). Programs with their full paths.
    static Step latexStep(const ProgramValues &values, const ProgramNames &names, const QString &outputDir,
                          const QString &wrapper);
    static QList<Step> steps(const ProgramValues &values, const ProgramNames &names, const QString &outputDir,
                             const QString &wrapper, const QString &pdf);
    // The chain of an HTML page: latex on wrapper into outputDir as above, then tex4ht
    // and t4ht, which find latex's output by the wrapper's name in their working
    // directory (outputDir) and leave the page and its style sheet there.
    static QList<Step> pageSteps(const ProgramValues &values, const ProgramNames &names, const QString &outputDir,
                                 const QString &wrapper);
    // The chain for one document in the root: outputs into the root, the PDF into the
    // working directory.
    static QList<Step> steps(Document document, const ProgramValues &values, const ProgramNames &names);
};
