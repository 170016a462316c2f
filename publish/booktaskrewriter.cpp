#include "publish/booktaskrewriter.h"

#include "publish/bookrules.h"
#include "publish/collectionfiles.h"
#include "util/stringutil.h"

#include <QFile>
#include <QFileInfo>

BookTaskRewriter::BookTaskRewriter(const QString &imageDir)
    : m_imageDir(IncludeBackslash(imageDir))
{
}

const QStringList BookTaskRewriter::PictureSuffixes = {QStringLiteral("eps"), QStringLiteral("png"),
                                                        QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                        QStringLiteral("pdf")};

QString BookTaskRewriter::FindPicture(const QString &taskDir, const QString &name)
{
    const QString base = IncludeBackslash(taskDir) + name.trimmed();
    if (name.trimmed().isEmpty())
        return QString();
    // "bild.png" as written; "bild" as graphicx looks for it. A name whose dot is part
    // of it ("plot.v2") still gets the suffixes.
    if (PictureSuffixes.contains(QFileInfo(base).suffix().toLower()) && QFileInfo(base).isFile())
        return base;
    for (const QString &suffix : PictureSuffixes) {
        for (const QString &form : {suffix, suffix.toUpper()}) {
            const QString path = base + u'.' + form;
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

void BookTaskRewriter::renameImage(QString &line, const QString &prefix, int &counter,
                                   const QString &taskDir, bool solution, int lineNumber)
{
    const QString newName = BookRules::ImageName(prefix, ++counter);
    const BookRules::ImageLine image = BookRules::RewriteImageLine(line, newName);
    line = image.line;
    // The new name goes into the line without an extension, so latex takes the copy in
    // the format its driver reads; the copy keeps the source's own.
    const QString source = FindPicture(taskDir, image.sourceName);
    if (source.isEmpty()) {
        m_missing.append({image.sourceName, solution, lineNumber});
        return;
    }
    m_pictures.append({source, m_imageDir + newName + u'.' + QFileInfo(source).suffix().toLower(), solution,
                       lineNumber});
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
    for (const Picture &picture : pictures) {
        // A picture of an earlier run under this number in another format would stand
        // in for this one: latex takes the first format its driver knows.
        const QFileInfo target(picture.target);
        for (const QString &suffix : PictureSuffixes) {
            if (suffix != target.suffix())
                QFile::remove(target.path() + u'/' + target.completeBaseName() + u'.' + suffix);
        }
        files.copyFile(picture.source, picture.target);
    }
}

void BookTaskRewriter::rewriteProblem(QStringList &lines, const QString &taskDir)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (BookRules::RuleApplies(line, BookRules::HeadingMarker)) {
            m_numberText = QString::number(++m_problemNumber);
            line = BookRules::NumberHeading(line, m_numberText);
        }
        if (BookRules::RuleApplies(line, BookRules::ImageMarker))
            renameImage(line, ProblemImagePrefix, m_problemImages, taskDir, false, int(i + 1));
    }
}

void BookTaskRewriter::rewriteSolution(QStringList &lines, const QString &taskDir)
{
    const qsizetype headingAt = BookRules::SolutionHeadingAt(lines);
    BookRules::InsertSolutionHeading(lines, m_numberText);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (BookRules::RuleApplies(line, BookRules::ImageMarker)
            || BookRules::RuleApplies(line, BookRules::PlotMarker))
            renameImage(line, SolutionImagePrefix, m_solutionImages, taskDir, true,
                        int(i < headingAt ? i + 1 : i));
    }
}
