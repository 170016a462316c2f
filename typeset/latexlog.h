#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first error latex reported in its log: the file it was reading (its name only),
// the line in that file (0 when the log names none) and the error's own text.
struct LatexError {
    QString file;
    int line = 0;
    // TeX's text, unchanged.
    QString message;
    // The error's German name ("Unbekannter Befehl \Rmn"); empty for an error that has none.
    QString explanation;
    // The log's lines of the error, its context and TeX's help, for the typesetting record.
    QString excerpt;

    bool operator==(const LatexError &) const = default;
};

// The first error in a latex log: a "!" that begins a line, or one within a line
// (TeX writes a fatal error right behind the file name it was reading). The open file
// is followed through the parentheses TeX writes around every file it reads; lines
// that TeX wrapped at its print width are joined first. fallbackFile names the error
// when no file can be made out (an error before the first file opened).
//
// workDir is the directory latex ran in (the log names \input files relative to it).
// With it, an error that TeX only noticed in the wrapper but that began in a source
// the wrapper read (an unclosed environment, a runaway argument, an open "$") is
// traced to that source and its line, read from the file. nullopt: no error.
std::optional<LatexError> FirstLatexError(const QByteArray &log, const QString &fallbackFile,
                                          const QString &workDir = QString());

// Reads the log at path (at most its first few megabytes) and looks for the first
// error; nullopt when there is none or the log cannot be read.
std::optional<LatexError> ReadLatexError(const QString &logPath, const QString &fallbackFile,
                                         const QString &workDir = QString());

// What a source gives TeX to typeset: nothing (no bytes, or only blanks and line
// ends), only comment lines besides, or text. A line with anything before its "%"
// counts as text.
enum class SourceContent { Empty, OnlyComments, Text };
SourceContent ContentOf(const QByteArray &bytes);
// The same for lines already read.
SourceContent ContentOf(const QStringList &lines);
// What is wrong with the source at path when it has no text: "Aufgabe.tex ist leer",
// "… enthält nur Kommentare". Empty when it has text or cannot be read.
QString SourceWithoutTextReason(const QString &path);

// Why latex made no page although its log names no error: the first source it read
// from workDir (the task's own files) that is empty or only comments, named in reason
// ("Aufgabe.tex ist leer"); else file is empty and reason says that no page was made.
// nullopt: the log does not say "No pages of output".
struct NoPage {
    QString file; // the source's name
    QString reason;
};
std::optional<NoPage> NoPageReason(const QByteArray &log, const QString &workDir);
std::optional<NoPage> ReadNoPageReason(const QString &logPath, const QString &workDir);

// The last lines of a log, for a run that failed without a recognisable error.
QString LatexLogTail(const QByteArray &log, int lineCount = 8);
QString ReadLatexLogTail(const QString &logPath, int lineCount = 8);

// The German name followed by TeX's text: the error column of a report.
QString LatexErrorMessage(const LatexError &error);
// "LaTeX-Fehler in Aufgabe.tex, Zeile 7: Unbekannter Befehl \Rmn – Undefined control sequence."
QString LatexErrorText(const LatexError &error);
// The typesetting record of the error: that text, with the teacher's file and line,
// above TeX's own lines (the error, its context and help).
QString LatexErrorRecord(const LatexError &error);
