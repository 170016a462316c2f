#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first error latex reported in its log: the file it was reading (its name only),
// the line in that file (0 when the log names none) and the error's own text.
struct LatexError {
    QString file;
    int line = 0;
    QString message;

    bool operator==(const LatexError &) const = default;
};

// The first line beginning with "!" in a latex log, with the file that was open then
// and the "l.N" line that follows it. The open file is followed through the
// parentheses TeX writes around every file it reads; lines that TeX wrapped at its
// print width are joined first. fallbackFile names the error when no file can be made
// out (an error before the first file opened). nullopt: the log holds no error.
std::optional<LatexError> FirstLatexError(const QByteArray &log, const QString &fallbackFile);

// Reads the log at path (at most its first few megabytes) and looks for the first
// error; nullopt when there is none or the log cannot be read.
std::optional<LatexError> ReadLatexError(const QString &logPath, const QString &fallbackFile);

// "LaTeX-Fehler in Aufgabe.tex, Zeile 7: Undefined control sequence."
QString LatexErrorText(const LatexError &error);
