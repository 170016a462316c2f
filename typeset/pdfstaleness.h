#pragma once

#include <QString>

#include <cstdint>
#include <limits>

// Which of a task's PDFs are out of date: missing, or older than the task's Aufgabe.tex
// or Loesung.tex or the root's two wrapper documents. A source that is missing plays no
// part. The wrappers are looked at once, when the object is made, so that checking a
// whole collection costs four file times per task.
class PdfStaleness
{
public:
    struct Result {
        bool problem = false;  // Aufgabe.pdf needs building
        bool solution = false; // Loesung.pdf needs building
        bool any() const { return problem || solution; }
    };

    // rootDir with its trailing delimiter.
    explicit PdfStaleness(const QString &rootDir);

    // taskDir: a task directory with its trailing delimiter.
    Result check(const QString &taskDir) const;

    // Modification time in nanoseconds since the file clock's epoch (which may lie in
    // the future, so times can be negative); Missing when the file cannot be looked
    // at. Symlinks are followed.
    static constexpr std::int64_t Missing = std::numeric_limits<std::int64_t>::min();
    static std::int64_t modifiedTime(const QString &path);

private:
    std::int64_t m_wrappers = Missing; // the newer of the two wrappers
};
