#pragma once

#include "publish/bookmaker.h"
#include "typeset/chainfailure.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dialogs;
class TreeNode;
struct ProgramValues;

// "Bücher setzen": writes the three books afresh (BookMaker) and typesets each into
// its PDF beside it in ".book" with the collection's chain (latex, dvips, Ghostscript,
// each book in a temporary directory of its own, all at once under one progress
// window with cancel). Every PNG, JPEG or PDF picture first gets an EPS beside its
// copy (EpsPicture), which dvips places; one that cannot is named in the check. A PDF
// is replaced only by a complete new one. A LaTeX error in a book comes back as a
// report row that names the task whose source holds the line.
class BookTypesetter
{
public:
    struct Result {
        bool written = false; // the three sources were written
        bool canceled = false;
        bool startFailed = false; // a program could not be started; its message was shown
        QString bookDir;          // with trailing delimiter
        QStringList pdfs;         // the books made, in book order
        QList<ChainFailure> failures;
        int leftOut = 0; // tasks the review left out of the books
        bool built() const { return written && pdfs.size() == BookMaker::BookCount; }
    };

    BookTypesetter(const ProgramValues &values, Dialogs &dialogs);

    void setReview(BookMaker::Review review) { m_review = std::move(review); }
    // Where the chains' temporary directories go; the system's by default.
    void setScratchBase(const QString &dir) { m_scratchBase = dir; }

    Result run(const TreeNode *start);

    // "aBook.pdf" and so on.
    static QString PdfFile(int book);

private:
    // Writes the EPS beside a picture copied into the book directory; why it could
    // not, in German, or empty.
    QString convert(const QString &picture) const;

    const ProgramValues &m_values;
    Dialogs &m_dialogs;
    BookMaker::Review m_review;
    QString m_scratchBase;
};
