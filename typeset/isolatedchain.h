#pragma once

#include "typeset/programvalues.h"
#include "typeset/latexlog.h"
#include "typeset/pdfchain.h"
#include "typeset/programnames.h"

#include <QObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

// One PDF made from one wrapper source by latex, dvips and Ghostscript, each writing
// into a temporary directory of its own, so that any number of chains can run at once
// without reading each other's DVI, PostScript or aux files. The programs run in the
// job's working directory (a task directory) with the arguments and TEXINPUTS of the
// single-task chain, except that every output goes to the temporary directory. TeX
// looks for a relative input in its output directory first: with the root there, the
// root's template Aufgabe.tex would stand in for the task's; in an empty directory of
// its own, \input{Aufgabe.tex}, \input{Aufgabe} and the pictures are the task's. The
// e-book and the batch script run their latex the same way (PdfChain::latexStep,
// PdfChain::steps). The finished PDF is checked and then written in place of the
// target; a failed chain never touches the target. The temporary directory goes when
// the chain ends, is canceled or is destroyed.
//
// The programs run asynchronously: start() returns at once and finished() follows.
class IsolatedChain : public QObject
{
    Q_OBJECT
public:
    // Pdf: latex, dvips, Ghostscript and the PDF replaced. Page: latex, tex4ht and t4ht
    // (PdfChain::pageSteps), the latter two in the temporary directory; all three run
    // whatever latex's exit code (a page made with an error is still shown), and the
    // directory with the page is handed on in the result for the caller to look at.
    enum class Output { Pdf, Page };

    struct Job {
        QString wrapper; // absolute path of the wrapper source, e.g. ROOT/UebAufg.tex
        QString workDir; // working directory of latex (and dvips, gs), no trailing delimiter
        QString pdf;     // the PDF to replace when the chain succeeds; unused for a page
        Output output = Output::Pdf;
    };

    struct Result {
        enum class Outcome { Built, Failed, StartFailed, Canceled };
        Outcome outcome = Outcome::Failed;
        // Failed: the first error in latex's log, when it holds one ...
        std::optional<LatexError> latexError;
        // ... else what went wrong, as a German sentence ...
        QString reason;
        // ... and the task's source it names, when one is to blame ("Aufgabe.tex ist leer").
        QString source;
        // StartFailed: the program that could not be started and the error number.
        QString program;
        int startError = 0;
        // What ran: each program with its arguments and exit code, then the part of
        // latex's log around the error (the typesetting record).
        QString protocol;
        // Page, Built: the temporary directory with everything the programs left; it
        // goes with the last copy of the result.
        std::shared_ptr<QTemporaryDir> scratch;

        bool built() const { return outcome == Outcome::Built; }
        // The report line: the LaTeX error or the reason.
        QString text() const;
    };

    // scratchBase: where the temporary directories are made; empty: the system's.
    explicit IsolatedChain(const ProgramValues &values, const QString &scratchBase = QString(),
                           const ProgramNames &names = ProgramNames::native(),
                           QObject *parent = nullptr);
    ~IsolatedChain() override;

    // Starts the chain; finished() is emitted later, never from inside start().
    void start(const Job &job);
    // Stops the running program and removes the temporary directory; finished() does
    // not follow. The target is untouched.
    void cancel();
    bool isRunning() const { return m_step >= 0; }


    // Puts a copy of the wrapper into scratchDir where latex is handed its file name
    // (PdfChain::latexInput); false when that fails.
    static bool placeWrapper(const QString &wrapper, const QString &scratchDir);
    // The environment latex runs in: TEXINPUTS for TeX Live, unbroken log lines.
    static QProcessEnvironment latexEnvironment(const ProgramValues &values);

signals:
    void finished(const IsolatedChain::Result &result);

private:

    void startStep();
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void finishLater(Result result);
    void stopProcess();
    QString scratchFile(const QString &suffix) const;

    ProgramValues m_values;
    QString m_scratchBase;
    const ProgramNames &m_names;
    Job m_job;
    QString m_base; // the wrapper's name without ".tex"
    QString m_arguments; // of the program running now, for the record
    QStringList m_protocol;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QProcess *m_process = nullptr;
    int m_step = -1; // 0 latex, 1 dvips, 2 Ghostscript; -1 idle
    int m_generation = 0;
};
