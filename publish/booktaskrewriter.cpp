#include "publish/booktaskrewriter.h"

#include "publish/bookrules.h"
#include "publish/collectionfiles.h"
#include "util/stringutil.h"

BookTaskRewriter::BookTaskRewriter(const QString &imageDir)
    : m_imageDir(IncludeBackslash(imageDir))
{
}

void BookTaskRewriter::renameImage(QString &line, const QString &prefix, int &counter,
                                   const QString &taskDir)
{
    const QString newName = BookRules::ImageName(prefix, ++counter);
    const BookRules::ImageLine image = BookRules::RewriteImageLine(line, newName);
    line = image.line;
    // ".eps" always: the sources name pictures without their extension.
    m_pictures.append({IncludeBackslash(taskDir) + image.sourceName + QStringLiteral(".eps"),
                       m_imageDir + newName + QStringLiteral(".eps")});
}

QStringList BookTaskRewriter::targetsOf(const QList<Picture> &pictures)
{
    QStringList targets;
    for (const Picture &picture : pictures)
        targets.append(picture.target);
    return targets;
}

void BookTaskRewriter::copy(CollectionFiles &files, const QList<Picture> &pictures)
{
    for (const Picture &picture : pictures)
        files.copyFile(picture.source, picture.target);
}

void BookTaskRewriter::rewriteProblem(QStringList &lines, const QString &taskDir)
{
    for (QString &line : lines) {
        if (BookRules::RuleApplies(line, BookRules::HeadingMarker)) {
            m_numberText = QString::number(++m_problemNumber);
            line = BookRules::NumberHeading(line, m_numberText);
        }
        if (BookRules::RuleApplies(line, BookRules::ImageMarker))
            renameImage(line, ProblemImagePrefix, m_problemImages, taskDir);
    }
}

bool BookTaskRewriter::rewriteSolution(QStringList &lines, const QString &taskDir)
{
    if (!BookRules::InsertSolutionHeading(lines, m_numberText))
        return false;
    for (QString &line : lines) {
        if (BookRules::RuleApplies(line, BookRules::ImageMarker)
            || BookRules::RuleApplies(line, BookRules::PlotMarker))
            renameImage(line, SolutionImagePrefix, m_solutionImages, taskDir);
    }
    return true;
}
