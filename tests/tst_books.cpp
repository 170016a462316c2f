/*
 * Runs the book maker on small collections of tasks and compares what it writes under .book/:
 * aBook with the problems, lBook with the solutions and gBook with both. The first tests call the
 * line rules directly with tables of input and result. The next ones write task files, load them
 * into a tree, make the books and compare lines, bytes, copied pictures and the questions asked,
 * which a fake dialog records and answers. The last ones run latex, dvips and Ghostscript and look
 * into the finished PDFs; they are skipped where a tool is missing. The files must be on disk
 * before the tree is loaded, because the tree is what the book maker walks.
 */
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/chainfailure.h"
#include "publish/bookmaker.h"
#include "publish/booktypesetter.h"
#include "publish/bookrules.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/epspicture.h"
#include "publish/latexencoding.h"
#include "util/ansicodec.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "testtools.h"
#include "collectiongenerator.h"
#include "texcollection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// latexEncoding_data has a column of this type, and QFETCH takes it out of a QVariant, which needs
// a type known to the metatype system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Lines of a written book; the file must end with CR LF and use it throughout.
QStringList bookLines(const QString &path)
{
    // The lines come back decoded and without their line ends, and the encoding found is dropped
    // here. Tests about bytes, marks or line ends therefore use readAll instead.
    TextLines text;
    // A marker line rather than an empty list, so that a failing QCOMPARE shows the cause instead
    // of a mere difference in length.
    if (!ReadTextLines(path, text))
        return {QStringLiteral("<unreadable>")};
    return text.lines;
}

// Windows-1252 lines joined with CR LF, as the collection keeps its sources.
QByteArray ansi(const QStringList &lines)
{
    // join puts CR LF between the lines and the added one ends the last: {"a", "b"} becomes a, CR
    // LF, b, CR LF. An empty list still gives one empty line, so a test that needs a file of no
    // bytes writes it through fx.file.
    return EncodeAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// What one test needs for a run: the files on disk, the tree loaded from them and the dialogs that
// record questions. Add tasks and pictures first, then call make(); a test may change files and
// call make() again.
struct Collection {
    Fixture fx;
    CollectionTree tree;
    FakeDialogs dialogs;

    // Makes the task directory with its label and then both sources in Windows-1252. A test that
    // needs other bytes or a broken source overwrites or removes the file afterwards. root() ends
    // with a slash, so rel is simply appended, and the returned path has no slash at its end.
    QString task(const QString &rel, const QString &label, const QStringList &problem,
                 const QStringList &solution)
    {
        fx.task(rel, label);
        fx.file(rel + QStringLiteral("/Aufgabe.tex"), ansi(problem));
        fx.file(rel + QStringLiteral("/Loesung.tex"), ansi(solution));
        return fx.root() + rel;
    }

    // The root has to be set before loading, and the books start from the tree's first top-level
    // node. The result is true when books were written; the tests below expect false for an empty
    // collection, a cancelled question and an unreadable header.
    bool make()
    {
        tree.setRootDir(fx.root());
        LoadCollection(tree);
        return MakeBooks(fx.root(), tree.first(), dialogs);
    }

    // Just builds the path, whether the file exists or not, so it also serves to check that
    // something was not written. An empty name gives the .book/ directory itself, which the tests
    // list for its pictures.
    QString book(const char *name) const { return fx.root() + QStringLiteral(".book/") + QLatin1String(name); }
};

// The lines between two markers of a book, without them.
QStringList between(const QStringList &lines, const QString &from, const QString &to)
{
    const qsizetype a = lines.indexOf(from);
    const qsizetype b = lines.indexOf(to, a + 1);
    if (a < 0 || b < 0)
        return {QStringLiteral("<missing>")};
    return lines.mid(a + 1, b - a - 1);
}

// latex, dvips and Ghostscript on a book in its directory; the PDF's text, or a null
// string with latex's log in log when a step fails.
QString typesetBook(const QString &bookDir, const QString &book, QString &log)
{
    QProcess latex;
    // latex has to run in the book's directory, because the book names its pictures without a
    // path, as in \includegraphics{aImage001}. bookDir must end with a slash, since file names are
    // appended to it below.
    latex.setWorkingDirectory(bookDir);
    // With no input to read, a latex that asks for a file name meets the end of input at once
    // instead of waiting until the timeout.
    latex.setStandardInputFile(QProcess::nullDevice());
    latex.start(QStringLiteral("latex"), {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                                          book + QStringLiteral(".tex")});
    // On a timeout the function returns before the log is read, so log keeps what the caller had
    // in it. The limits here are milliseconds, three minutes for latex.
    if (!latex.waitForFinished(180000))
        return {};
    // Latin-1 gives each byte a character, so the log can be read whatever encoding the text in it
    // has. It is filled before the result is checked, because the caller prints its end when latex
    // fails.
    log = QString::fromLatin1(readAll(bookDir + book + QStringLiteral(".log")));
    // TeX begins the line of an error with "! ", so the log is searched for it as well as the exit
    // code checked.
    if (latex.exitCode() != 0 || log.contains(QStringLiteral("\n! ")))
        return {};
    QProcess dvips;
    dvips.setWorkingDirectory(bookDir);
    dvips.start(QStringLiteral("dvips"), {QStringLiteral("-q"), QStringLiteral("-o"), book + QStringLiteral(".ps"),
                                          book + QStringLiteral(".dvi")});
    if (!dvips.waitForFinished(120000) || dvips.exitCode() != 0)
        return {};
    QProcess gs;
    gs.setWorkingDirectory(bookDir);
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                     QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                                     QStringLiteral("-sOutputFile=") + book + QStringLiteral(".pdf"),
                                     book + QStringLiteral(".ps")});
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        return {};
    QProcess text;
    // The "-" sends the text to standard output, so no text file is left beside the books.
    text.start(QStringLiteral("pdftotext"), {bookDir + book + QStringLiteral(".pdf"), QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    // simplified() turns line breaks and runs of blanks into single blanks. A phrase is then found
    // even where the PDF breaks the line inside it.
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

// A PNG of w x h pixels; sample(x, y) gives a pixel's channels at depth bits. Row y
// is written with filter y % 5, so every filter a decoder must undo is in it; with
// interlaced the rows are Adam7's seven passes.
QByteArray pngOf(int w, int h, int colorType, int depth, const std::function<QList<int>(int, int)> &sample,
                 bool interlaced = false, const QByteArray &palette = {}, const QByteArray &transparency = {})
{
    // The CRC-32 that ends each PNG chunk, worked out bit by bit: it starts with all bits set, and
    // the result is inverted at the end. uchar matters, since a negative char would flip the upper
    // bits of c as well.
    const auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (const char b : bytes) {
            c ^= uchar(b);
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first, so the bytes are taken by shifts and do
    // not depend on the machine's own order.
    const auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The length counts the body alone, while the checksum covers the type and the body. IHDR
    // below has a length of 13: twice 4 bytes for the size, then 5 single bytes.
    const auto chunk = [&](const char *type, const QByteArray &body) {
        const QByteArray typed = QByteArray(type) + body;
        return be32(quint32(body.size())) + typed + be32(crc(typed));
    };
    // Samples per pixel by PNG colour type: 3 for RGB, 2 for grey with alpha, 4 for RGBA, and 1
    // for plain grey and for a palette index. sample() must return a list of this length.
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    // The distance in bytes to the pixel on the left, which the filters look back by. RGB at 16
    // bits gives 3 * 16 / 8 = 6; grey at 1 bit gives 0, which PNG rounds up to 1, so the byte
    // before is used.
    const int bpp = qMax(1, channels * depth / 8);
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Each pass has its first column and row, then its steps. On an 8 x 8 picture the seven passes
    // take 1, 1, 2, 4, 8, 16 and 32 pixels, together the 64. Without interlacing a single pass
    // takes each pixel in turn.
    const QList<Pass> passes = interlaced ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                          : QList<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass &p : passes) {
        // Starts empty in each pass, because the filters look at the row above within the same
        // pass and the first row of a pass has none.
        QByteArray previous;
        int row = 0;
        for (int y = p.y0; y < h; y += p.dy, ++row) {
            QByteArray line;
            int bits = 0;
            for (int x = p.x0; x < w; x += p.dx) {
                for (const int v : sample(x, y)) {
                    if (depth == 16) {
                        // 16-bit samples are written with the high byte first, as PNG wants them.
                        line += char(v >> 8);
                        line += char(v);
                    } else if (depth == 8) {
                        line += char(v);
                    } else {
                        // Below 8 bits several samples share a byte, and a fresh zero byte is
                        // begun when the last one is full. The count starts anew with each row, so
                        // a row always begins on a byte of its own.
                        if (bits % 8 == 0)
                            line += '\0';
                        // Samples fill a byte from the top. At depth 4 the first is shifted by 8 -
                        // 4 - 0 = 4 into the upper half, the second by 8 - 4 - 4 = 0 into the
                        // lower.
                        line[line.size() - 1] = char(uchar(line.back()) | v << (8 - depth - bits % 8));
                        bits += depth;
                    }
                }
            }
            // A narrow interlaced picture can have a pass without pixels: at a width of 4, the
            // second pass starts in column 4. Such a pass must not leave even a filter byte, or
            // the decoder would read the following rows shifted.
            if (line.isEmpty())
                continue;
            // The row above the first one counts as zeros, for the filters that look up.
            if (previous.isEmpty())
                previous = QByteArray(line.size(), '\0');
            // y is the row in the picture, not in the pass. An interlaced picture of 8 rows still
            // meets each filter, for instance number 4 in the third pass, whose one row is y = 4.
            const int filter = y % 5;
            QByteArray out(line.size(), '\0');
            for (qsizetype i = 0; i < line.size(); ++i) {
                // The neighbours a PNG filter predicts from: a on the left, b above and c above on
                // the left, with 0 where the row has not yet reached bpp bytes.
                const int a = i >= bpp ? uchar(line[i - bpp]) : 0;
                const int b = uchar(previous[i]);
                const int c = i >= bpp ? uchar(previous[i - bpp]) : 0;
                // Paeth's estimate is a + b - c, and these are its distances to a, b and c with
                // the terms cancelled: for a, a + b - c - a leaves b - c. With a = 10, b = 20 and
                // c = 10 they are 10, 0 and 10, so b is chosen.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                // The index is the PNG filter type: none, left, above, average, Paeth. On equal
                // distances Paeth takes a before b before c; a decoder breaks ties in that order,
                // so another order would give wrong pixels.
                const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                // The difference wraps around at 256, and the decoder's addition wraps back: 5
                // minus a predicted 10 is stored as 251.
                out[i] = char(uchar(line[i]) - predicted[filter]);
            }
            raw += char(filter) + out;
            // The row is kept unfiltered, because the decoder too predicts from rows it has
            // already restored.
            previous = line;
        }
    }
    QByteArray header = be32(quint32(w)) + be32(quint32(h));
    header += char(depth);
    header += char(colorType);
    // The compression and the filter method, for both of which PNG defines the value 0.
    header += QByteArray(2, '\0');
    header += char(interlaced ? 1 : 0);
    // The length is given although the text would end there by itself; it is the eight-byte
    // signature that must open a PNG.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header);
    // The order of the chunks matters: the palette comes before its transparency, and both come
    // before the pixels in IDAT.
    if (!palette.isEmpty())
        png += chunk("PLTE", palette);
    if (!transparency.isEmpty())
        png += chunk("tRNS", transparency);
    // qCompress puts four bytes with the uncompressed length in front of the zlib stream. IDAT
    // must hold the bare stream, so they are cut off.
    png += chunk("IDAT", qCompress(raw).mid(4)) + chunk("IEND", {});
    return png;
}

// Ghostscript's rendering of an EPS at one pixel per point: RGB of each pixel, row by
// row from the top; empty when it fails.
QList<quint32> renderEps(const QByteArray &eps, int &width)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bild.eps")));
    // A failed or short write gives an empty list at once, instead of a Ghostscript error about a
    // broken file. width keeps its old value on a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(eps) != eps.size())
        return {};
    // Closing writes out what is still buffered; Ghostscript would otherwise find a short or empty
    // file.
    file.close();
    QProcess gs;
    // EPSCrop makes the bounding box the page, and 72 dpi makes a point one pixel, so an 8 x 8
    // point picture comes out as 8 x 8 pixels. The image goes to standard output, and -q keeps
    // Ghostscript's messages from mixing with it.
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                     QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-r72"),
                                     QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-sOutputFile=-"), file.fileName()});
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return {};
    // "P6", Ghostscript's comment lines, "<w> <h>", "255", then the pixels.
    const QByteArray ppm = gs.readAllStandardOutput();
    // Collects three header lines and passes over comments, leaving at on the first pixel byte. It
    // must stop after the third line, since a pixel byte can equal a line feed or a "#".
    QList<QByteArray> head;
    qsizetype at = 0;
    while (head.size() < 3 && at < ppm.size()) {
        const qsizetype end = ppm.indexOf('\n', at);
        if (end < 0)
            return {};
        const QByteArray line = ppm.mid(at, end - at);
        if (!line.startsWith('#'))
            head.append(line);
        at = end + 1;
    }
    if (head.size() < 3 || head[0] != "P6")
        return {};
    // value() gives an empty entry where a number is missing and toInt then 0, so a damaged size
    // line ends in the check of the width below instead of an access out of range.
    const QList<QByteArray> size = head[1].split(' ');
    width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    // Checked before the loop, which reads three bytes per pixel without looking at the end of the
    // data. The product is taken in qsizetype, so large sizes do not overflow an int.
    if (width <= 0 || ppm.size() < at + qsizetype(width) * height * 3)
        return {};
    QList<quint32> pixels;
    for (qsizetype i = 0; i < qsizetype(width) * height; ++i) {
        // Read as unsigned bytes: a char above 127 may be negative, and its sign bits would spill
        // into the other channels. The bytes 200, 30, 10 become 0xC81E0A, the form the table of
        // epsOfPictures_data uses.
        const auto *p = reinterpret_cast<const uchar *>(ppm.constData() + at + 3 * i);
        pixels.append(quint32(p[0]) << 16 | p[1] << 8 | p[2]);
    }
    return pixels;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table whose rows the slot of the same name is run with. The tests set up their own
// files and dialogs, so none needs another to have run.
class TestBooks : public QObject
{
    Q_OBJECT
private slots:
    // The rules on single lines.
    void headingTable_data();
    void headingTable();
    void levelRule();
    void taskPath_data();
    void taskPath();
    void headingRule_data();
    void headingRule();
    void imageRule_data();
    void imageRule();
    void imageNames();
    void solutionHeading_data();
    void solutionHeading();

    // Whole books from small collections.
    void wholeBooksOfTwoTopLevelTopics();
    void linesWithPercentStayUnchanged();
    void numberTextAcrossTasks();
    void picturesCopiedUnderNewNames();
    void thousandthPicture();
    void texTopicLiftsItsSubtree();
    void checkNamesEveryUnusableFile_data();
    void checkNamesEveryUnusableFile();
    void unreadableHeaderStopsEverything();
    void solutionWithoutTextKeepsItsHeading();
    void everyUnusableSourceInOneQuestion();
    void tasksWithoutProblemAreAskedAbout_data();
    void tasksWithoutProblemAreAskedAbout();
    void latexEncoding_data();
    void latexEncoding();
    void utf8CollectionWithoutHeaders();
    void linkTaskAppearsAgainWithNewNumbers();
    void encodingsFollowTheHeaders();
    void nothingFromOutsideTheCollection();
    void emptyCollectionWritesNothing();
    void sameFilesAgain();

    // The sample collection, typeset for real.
    void sampleBooksTypeset();
    void utf8CollectionBooksTypeset();
    void booksTypesetThroughTheChains();
    void epsOfPictures_data();
    void epsOfPictures();
    void booksPlaceTheirPictures();
};

// Levels 0 to 7 each have a command of their own, and deeper ones repeat the last. From level 5 on
// the command would let the text run on in the same line, so the heading brings its own line
// breaks.
void TestBooks::headingTable_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("heading");
    QTest::newRow("0") << 0 << "\\part{ L }";
    QTest::newRow("1") << 1 << "\\chapter{ L }";
    QTest::newRow("2") << 2 << "\\section{ L }";
    QTest::newRow("3") << 3 << "\\subsection{ L }";
    QTest::newRow("4") << 4 << "\\subsubsection*{ L }";
    QTest::newRow("5") << 5 << "\\paragraph*{ L }\\ \\\\";
    QTest::newRow("6") << 6 << "\\subparagraph*{ L }\\ \\\\\\ \\\\";
    QTest::newRow("7") << 7 << "\\textbf{ L }\\ \\\\\\ \\\\";
    QTest::newRow("8 uses the last") << 8 << "\\textbf{ L }\\ \\\\\\ \\\\";
    QTest::newRow("20 uses the last") << 20 << "\\textbf{ L }\\ \\\\\\ \\\\";
}

void TestBooks::headingTable()
{
    QFETCH(int, level);
    QFETCH(QString, heading);
    QCOMPARE(BookRules::Heading(level, QStringLiteral("L")), heading);
    // The label goes in unchanged, LaTeX, "%1" and all.
    QCOMPARE(BookRules::Heading(0, QStringLiteral("$x^2$ & %1")), QStringLiteral("\\part{ $x^2$ & %1 }"));
}

// These cases fit the smaller of the second argument and the first plus one: (0, 3) gives 1, (3,
// 1) gives 1, (2, 0) gives 0. Going up may skip levels, going down may not, so a chapter is never
// missing between a part and a section.
void TestBooks::levelRule()
{
    QCOMPARE(BookRules::NextLevel(0, 1), 1);
    QCOMPARE(BookRules::NextLevel(3, 1), 1); // back up to a shallower node
    QCOMPARE(BookRules::NextLevel(0, 3), 1); // never more than one deeper
    QCOMPARE(BookRules::NextLevel(2, 0), 0);
}

// The label finds the node in the tree that taskPath builds, so labels must be unique there. Being
// in a task hangs on a directory whose name begins with "_": "A_B" has one inside its name and is
// a topic.
void TestBooks::taskPath_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("task");
    QTest::newRow("topic") << "Analysis" << false;
    QTest::newRow("task") << "Folgen" << true;
    QTest::newRow("directory inside a task") << "bilder" << true;
    QTest::newRow("source of a task") << "Aufgabe.tex" << true;
    QTest::newRow("link task") << "Verweis" << true;
    QTest::newRow("underscore inside a name") << "A_B" << false;
    QTest::newRow("link to a topic") << "Zu Analysis" << false;
}

// The tree is put together by hand, and the paths need not exist on disk. One tree holds a node
// for each row, and the row picks its node by the label.
void TestBooks::taskPath()
{
    QFETCH(QString, label);
    QFETCH(bool, task);
    // Below a "_" directory: only the nodes decide, never the root's own path.
    CollectionTree tree;
    // The root itself lies below "_alt". A test of the whole path for a "/_" would call each node
    // here a task, the topic Analysis included.
    tree.setRootDir(QStringLiteral("/home/_alt/s/"));
    TreeNode *topic = tree.append(nullptr, QStringLiteral("Analysis"), QStringLiteral("/home/_alt/s/Analysis"),
                                  NodeKind::Topic);
    TreeNode *folgen = tree.append(topic, QStringLiteral("Folgen"), QStringLiteral("/home/_alt/s/Analysis/_001"),
                                   NodeKind::Task);
    tree.append(folgen, QStringLiteral("bilder"), QStringLiteral("/home/_alt/s/Analysis/_001/bilder"),
                NodeKind::Topic);
    tree.append(folgen, QStringLiteral("Aufgabe.tex"), QStringLiteral("/home/_alt/s/Analysis/_001/Aufgabe.tex"),
                NodeKind::Source);
    // The link stands beside the task, below the topic, but carries the target's directory. It
    // must count as a task although its own parent is a topic.
    tree.append(topic, QStringLiteral("Verweis"), QStringLiteral("/home/_alt/s/Analysis/_001"),
                NodeKind::LinkTask);
    tree.append(nullptr, QStringLiteral("A_B"), QStringLiteral("/home/_alt/s/A_B"), NodeKind::Topic);
    tree.append(nullptr, QStringLiteral("Zu Analysis"), QStringLiteral("/home/_alt/s/Analysis"),
                NodeKind::Topic);
    // Stays null when a row names a label the tree lacks; the QVERIFY then stops before IsInTask
    // gets it.
    const TreeNode *node = nullptr;
    tree.forEach([&](TreeNode *n) {
        if (n->label == label)
            node = n;
    });
    QVERIFY(node);
    QCOMPARE(IsInTask(node), task);
}

// The line must come back unchanged apart from the inserted "Aufgabe 7: ", with the closing braces
// and the line break at its end kept. The second row fixes a consequence of the simple rule rather
// than a wish: the number lands inside the exponent.
void TestBooks::headingRule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("plain") << "\\underline{\\textbf{Folgen}}\\\\"
                           << "\\underline{\\textbf{Aufgabe 7: Folgen}}\\\\";
    // The number goes after the last "{", wherever that is.
    QTest::newRow("brace in the title") << "\\underline{\\textbf{Die Zahl $e^{x}$}}"
                                        << "\\underline{\\textbf{Die Zahl $e^{Aufgabe 7: x}$}}";
}

void TestBooks::headingRule()
{
    QFETCH(QString, line);
    QFETCH(QString, numbered);
    QCOMPARE(BookRules::NumberHeading(line, QStringLiteral("7")), numbered);
}

// In these rows the line is cut at its first "{" and the new name put there in braces, while the
// old name is what follows the last "{" up to the next "}". For
// \centerline{\includegraphics{kurve}} that finds kurve but leaves \centerline{aImage001}. Without
// a closing brace the name runs to the end of the line, and without any brace it is empty and the
// new name is appended.
void TestBooks::imageRule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("with options") << "\\includegraphics[width=3cm]{bild}" << "bild"
                                  << "\\includegraphics[width=3cm]{aImage001}";
    QTest::newRow("rest of the line dropped") << "  \\includegraphics{bild.eps} \\\\ Text" << "bild.eps"
                                              << "  \\includegraphics{aImage001}";
    QTest::newRow("inner brace names it") << "\\centerline{\\includegraphics{kurve}}" << "kurve"
                                          << "\\centerline{aImage001}";
    QTest::newRow("no brace") << "\\includegraphics" << "" << "\\includegraphics{aImage001}";
    QTest::newRow("no closing brace") << "\\mapleplot{plot" << "plot" << "\\mapleplot{aImage001}";
}

void TestBooks::imageRule()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, rewritten);
    const BookRules::ImageLine image = BookRules::RewriteImageLine(line, QStringLiteral("aImage001"));
    QCOMPARE(image.sourceName, name);
    QCOMPARE(image.line, rewritten);
}

// The number is padded to three digits but never cut, so the 1000th picture gets a fourth digit
// instead of the name of an earlier one.
void TestBooks::imageNames()
{
    QCOMPARE(BookRules::ImageName(QStringLiteral("aImage"), 1), QStringLiteral("aImage001"));
    QCOMPARE(BookRules::ImageName(QStringLiteral("lImage"), 999), QStringLiteral("lImage999"));
    QCOMPARE(BookRules::ImageName(QStringLiteral("aImage"), 1000), QStringLiteral("aImage1000"));
}

// at is the index where the heading must land: before the first line that does not begin with "%"
// in its first column. An empty line or a blank before the "%" already counts as text. With
// comments alone the index equals the number of lines, so the heading is appended.
void TestBooks::solutionHeading_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("at");
    QTest::newRow("first line") << QStringList{"Text", "% c"} << 0;
    QTest::newRow("below comments") << QStringList{"% a", "%b", "Text"} << 2;
    QTest::newRow("empty line counts") << QStringList{"% a", "", "Text"} << 1;
    QTest::newRow("blank before the %") << QStringList{" % a", "Text"} << 0;
    // A solution without text keeps its heading, below the comments.
    QTest::newRow("only comments") << QStringList{"% a", "%"} << 2;
    QTest::newRow("empty file") << QStringList{} << 0;
}

void TestBooks::solutionHeading()
{
    QFETCH(QStringList, lines);
    QFETCH(int, at);
    // The heading is inserted into the list itself, so a copy is changed and lines keeps the size
    // to compare with.
    QStringList changed = lines;
    BookRules::InsertSolutionHeading(changed, QStringLiteral("12"));
    QCOMPARE(changed.size(), lines.size() + 1);
    QCOMPARE(changed.at(at), QStringLiteral("\\underline{\\textbf{Lösung 12}}\\\\"));
}

// One collection, checked in the three books. The task numbers run on through all topics and do
// not start again in a new part, and the solution has the number of its problem. The tasks' labels
// only sort them; the titles in the book come from the heading lines of the sources.
void TestBooks::wholeBooksOfTwoTopLevelTopics()
{
    Collection c;
    // Labels chosen so that the sorted order is the order written here.
    c.task(QStringLiteral("Analysis/_001"), QStringLiteral("A Folgen"),
           {"% Folgen", "\\underline{\\textbf{Folgen}}\\\\", "Text A"}, {"Lösung A"});
    c.task(QStringLiteral("Analysis/Kurven/Tangenten/_001"), QStringLiteral("Tangente"),
           {"\\underline{\\textbf{Tangente}}\\\\", "Text T"}, {"% L", "Lösung T"});
    c.task(QStringLiteral("Geometrie/_001"), QStringLiteral("Dreieck"),
           {"\\underline{\\textbf{Dreieck}}\\\\", "Text D"}, {"Lösung D"});
    QVERIFY(c.make());
    QVERIFY(c.dialogs.shown.isEmpty());

    const QStringList a = bookLines(c.book("aBook.tex"));
    // Topics without tasks of their own, like Kurven, still get their heading, so that Tangenten
    // can be a section below a chapter. Each task is followed by two empty lines.
    const QStringList expectedA{
        "\\part{ Analysis }",
        "% Folgen", "\\underline{\\textbf{Aufgabe 1: Folgen}}\\\\", "Text A", "", "",
        "\\chapter{ Kurven }",
        "\\section{ Tangenten }",
        "\\underline{\\textbf{Aufgabe 2: Tangente}}\\\\", "Text T", "", "",
        "\\part{ Geometrie }",
        "\\underline{\\textbf{Aufgabe 3: Dreieck}}\\\\", "Text D", "", "",
        "\\end{document}",
    };
    QCOMPARE(a, expectedA);

    const QStringList l = bookLines(c.book("lBook.tex"));
    // The heading of a solution is put in by the book maker, since the source has none. In the
    // second task it goes below the comment "% L", as in solutionHeading_data.
    const QStringList expectedL{
        "\\part{ Analysis }",
        "\\underline{\\textbf{Lösung 1}}\\\\", "Lösung A", "", "",
        "\\chapter{ Kurven }",
        "\\section{ Tangenten }",
        "% L", "\\underline{\\textbf{Lösung 2}}\\\\", "Lösung T", "", "",
        "\\part{ Geometrie }",
        "\\underline{\\textbf{Lösung 3}}\\\\", "Lösung D", "", "",
        "\\end{document}",
    };
    QCOMPARE(l, expectedL);

    // The combined book puts the solution right after its problem and its two empty lines, then
    // ends the task with a page break. Three tasks therefore give three of them.
    const QStringList g = bookLines(c.book("gBook.tex"));
    QCOMPARE(g.mid(0, 7), (QStringList{"\\part{ Analysis }", "% Folgen",
                                       "\\underline{\\textbf{Aufgabe 1: Folgen}}\\\\", "Text A",
                                       "", "", "\\underline{\\textbf{Lösung 1}}\\\\"}));
    QCOMPARE(g.at(7), QStringLiteral("Lösung A"));
    QCOMPARE(g.at(8), QStringLiteral("\\newpage"));
    QCOMPARE(g.count(QStringLiteral("\\newpage")), 3);
    QCOMPARE(g.last(), QStringLiteral("\\end{document}"));

    // CR LF after every line, the last one too; no header: Windows-1252 without a mark.
    const QByteArray raw = readAll(c.book("lBook.tex"));
    // Checked on the raw bytes, because bookLines has already removed the line ends. Equal counts
    // of CR LF, of LF and of lines mean that no line ends in a bare LF and that the last one is
    // closed too.
    QVERIFY(raw.endsWith("\\end{document}\r\n"));
    QCOMPARE(raw.count("\r\n"), l.size());
    QCOMPARE(raw.count('\n'), l.size());
    // \xF6 is the single Windows-1252 byte of ö; in UTF-8 the word would hold two bytes there.
    QVERIFY(raw.contains("L\xF6sung 1"));
}

// A "%" anywhere in a line keeps it from being numbered or rewritten, even the escaped \% that
// LaTeX prints as a percent sign. Each problem line here has one, so the problem must reach the
// book as it was written.
void TestBooks::linesWithPercentStayUnchanged()
{
    Collection c;
    const QStringList problem{
        "\\underline{\\textbf{Mit Kommentar}} % alt",
        "\\underline{\\textbf{50\\% Rabatt}}",
        "\\includegraphics{bild} % Bild",
        "\\includegraphics{bild}\\% x",
    };
    c.task(QStringLiteral("A/_001"), QStringLiteral("T"), problem,
           {"Text", "\\includegraphics{b} %", "\\mapleplot{p}\\%"});
    // The picture exists, so the missing aImage001.eps below shows that the line was passed over,
    // not that the file was not found. The solution names pictures that do not exist, and make()
    // still succeeds, so such lines are not checked for pictures either.
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "%!PS");
    QVERIFY(c.make());
    QCOMPARE(between(bookLines(c.book("aBook.tex")), "\\part{ A }", ""), problem);
    QVERIFY(!QFileInfo::exists(c.book("aImage001.eps")));
    const QStringList l = bookLines(c.book("lBook.tex"));
    QVERIFY(l.contains("\\includegraphics{b} %"));
    QVERIFY(l.contains("\\mapleplot{p}\\%"));
    // No heading line was numbered, so the solution heading has an empty number text.
    QVERIFY(l.contains("\\underline{\\textbf{Lösung }}\\\\"));
}

// The number in a solution's heading is the last one given to a problem heading so far, kept as
// text and empty before the first. The four tasks have 0, 2, 0 and 1 headings, so the solutions
// get "", "2", "2" and "3": the third repeats the number of the task before.
void TestBooks::numberTextAcrossTasks()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1 ohne"), {"Text"}, {"L1"});
    c.task(QStringLiteral("A/_002"), QStringLiteral("2 zwei"),
           {"\\underline{\\textbf{Erste}}", "\\underline{\\textbf{Zweite}}"}, {"L2"});
    c.task(QStringLiteral("A/_003"), QStringLiteral("3 ohne"), {"Text"}, {"L3"});
    c.task(QStringLiteral("A/_004"), QStringLiteral("4 eine"), {"\\underline{\\textbf{Dritte}}"}, {"L4"});
    QVERIFY(c.make());
    const QStringList a = bookLines(c.book("aBook.tex"));
    QVERIFY(a.contains("\\underline{\\textbf{Aufgabe 1: Erste}}"));
    QVERIFY(a.contains("\\underline{\\textbf{Aufgabe 2: Zweite}}"));
    QVERIFY(a.contains("\\underline{\\textbf{Aufgabe 3: Dritte}}"));
    const QStringList l = bookLines(c.book("lBook.tex"));
    // The headings are gathered in the order of the book, so the comparison also shows that no
    // solution is missing or out of place.
    QStringList headings;
    for (const QString &line : l) {
        if (line.startsWith(QStringLiteral("\\underline")))
            headings << line;
    }
    QCOMPARE(headings, (QStringList{"\\underline{\\textbf{Lösung }}\\\\",
                                    "\\underline{\\textbf{Lösung 2}}\\\\",
                                    "\\underline{\\textbf{Lösung 2}}\\\\",
                                    "\\underline{\\textbf{Lösung 3}}\\\\"}));
}

// Follows pictures from the source line to the copy. Each book's pictures have their own count,
// aImage for problems and lImage for solutions. The new line has no extension, whatever the old
// one had, and the copy gets the source's extension in lower case. The contents are plain words,
// because making the books copies pictures here without looking into them.
void TestBooks::picturesCopiedUnderNewNames()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"),
           {"\\includegraphics[width=3cm]{bild}", "\\includegraphics{csr-matrix.png}", "\\includegraphics{foto}",
            "\\includegraphics{plan.v2}"},
           {"\\includegraphics{loes}", "\\mapleplot{plot}", "\\mapleplot{\\includegraphics{beides.PDF}}"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    c.fx.file(QStringLiteral("A/_001/csr-matrix.png"), "PNG");
    // Without an extension the .eps comes first, as latex with dvips wants it.
    c.fx.file(QStringLiteral("A/_001/foto.JPG"), "JPG");
    // The ".v2" in the line is part of the name, not an extension: the file is found by adding
    // .pdf to the whole of it.
    c.fx.file(QStringLiteral("A/_001/plan.v2.pdf"), "PLAN");
    c.fx.file(QStringLiteral("A/_001/loes.eps"), "LOES");
    c.fx.file(QStringLiteral("A/_001/loes.png"), "LOES-PNG");
    c.fx.file(QStringLiteral("A/_001/plot.eps"), "PLOT");
    c.fx.file(QStringLiteral("A/_001/beides.PDF"), "BEIDES");
    // Pictures of an earlier run under these numbers in other formats: latex would take
    // the EPS (dvips) or the PNG (pdflatex) in place of this run's picture.
    c.fx.file(QStringLiteral(".book/aImage002.eps"), "ALT");
    c.fx.file(QStringLiteral(".book/aImage001.png"), "ALT");
    QVERIFY(c.make());
    QVERIFY(c.dialogs.shown.isEmpty());

    const QStringList a = bookLines(c.book("aBook.tex"));
    QCOMPARE(a.mid(1, 4), (QStringList{"\\includegraphics[width=3cm]{aImage001}", "\\includegraphics{aImage002}",
                                       "\\includegraphics{aImage003}", "\\includegraphics{aImage004}"}));
    QCOMPARE(readAll(c.book("aImage001.eps")), QByteArray("BILD"));
    QCOMPARE(readAll(c.book("aImage002.png")), QByteArray("PNG"));
    QCOMPARE(readAll(c.book("aImage003.jpg")), QByteArray("JPG"));
    QCOMPARE(readAll(c.book("aImage004.pdf")), QByteArray("PLAN"));

    const QStringList l = bookLines(c.book("lBook.tex"));
    QCOMPARE(l.mid(2, 3), (QStringList{"\\includegraphics{lImage001}", "\\mapleplot{lImage002}",
                                       "\\mapleplot{lImage003}"}));
    QCOMPARE(readAll(c.book("lImage001.eps")), QByteArray("LOES"));
    QVERIFY(!QFileInfo::exists(c.book("lImage001.png")));
    QCOMPARE(readAll(c.book("lImage002.eps")), QByteArray("PLOT"));
    QCOMPARE(readAll(c.book("lImage003.pdf")), QByteArray("BEIDES"));
    // The combined book shares the renamed lines; nothing is copied twice.
    QVERIFY(bookLines(c.book("gBook.tex")).contains("\\includegraphics[width=3cm]{aImage001}"));
    // Four problem and three solution pictures make 7. The two old files put there before the run
    // would make it 9, so this shows that they were removed.
    QCOMPARE(QDir(c.book("")).entryList({"?Image*"}, QDir::Files).size(), 7);
}

void TestBooks::thousandthPicture()
{
    Collection c;
    QStringList problem;
    for (int i = 0; i < 1000; ++i)
        problem << QStringLiteral("\\includegraphics{bild}");
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), problem, {"L"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    QVERIFY(c.make());
    const QStringList a = bookLines(c.book("aBook.tex"));
    QCOMPARE(a.at(999), QStringLiteral("\\includegraphics{aImage999}"));
    QCOMPARE(a.at(1000), QStringLiteral("\\includegraphics{aImage1000}"));
    QCOMPARE(readAll(c.book("aImage1000.eps")), QByteArray("BILD"));
}

// A topic directory whose name ends in .tex is left out of the headings, but the tasks below it
// stay in the book. The levels agree with levelRule: after Analysis at 0, Kurven at depth 2 can go
// to 1 at most, a chapter; below Neu, which has a heading, it is a section.
void TestBooks::texTopicLiftsItsSubtree()
{
    Collection c;
    c.task(QStringLiteral("Analysis/Alt.tex/Kurven/_001"), QStringLiteral("T"),
           {"\\underline{\\textbf{T}}"}, {"L"});
    c.task(QStringLiteral("Analysis/Neu/Kurven/_001"), QStringLiteral("U"),
           {"\\underline{\\textbf{U}}"}, {"L"});
    QVERIFY(c.make());
    const QStringList a = bookLines(c.book("aBook.tex"));
    // Picks the lines that begin with a backslash, apart from the task headings. That takes in
    // \end{document} as well, which is why it closes the expected list.
    QStringList headings;
    for (const QString &line : a) {
        if (line.startsWith(u'\\') && !line.startsWith(QStringLiteral("\\underline")))
            headings << line;
    }
    // Alt.tex gets no heading and its Kurven comes out one level higher than Neu's.
    QCOMPARE(headings, (QStringList{"\\part{ Analysis }", "\\chapter{ Kurven }", "\\chapter{ Neu }",
                                    "\\section{ Kurven }", "\\end{document}"}));
    QVERIFY(a.contains("\\underline{\\textbf{Aufgabe 1: T}}"));
}

void TestBooks::checkNamesEveryUnusableFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("error"); // empty: the reader's reason
    QTest::addColumn<bool>("goOn");
    QTest::newRow("missing Loesung.tex") << "nosolution" << "Loesung.tex" << 0 << "" << true;
    // Opening a FIFO for reading waits for a writer that never comes. The check has to see that it
    // is no ordinary file, or the run would hang here.
    QTest::newRow("Aufgabe.tex is a FIFO") << "fifo" << "Aufgabe.tex" << 0 << "" << false;
    QTest::newRow("empty Aufgabe.tex") << "empty" << "Aufgabe.tex" << 1 << Texts::SourceWithoutText << true;
    QTest::newRow("Aufgabe.tex of comments") << "comments" << "Aufgabe.tex" << 1 << Texts::SourceWithoutText << false;
    QTest::newRow("missing picture") << "picture" << "Aufgabe.tex" << 2 << Texts::PictureMissing("fehlt") << true;
    QTest::newRow("missing solution picture")
        << "solutionpicture" << "Loesung.tex" << 3 << Texts::PictureMissing("plot") << true;
}

// Three tasks, the middle one broken in the way of the row. The test expects one review with one
// entry, and then either no .book directory at all or books made of the first and third task.
void TestBooks::checkNamesEveryUnusableFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, error);
    QFETCH(bool, goOn);
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\underline{\\textbf{Eins}}", "\\includegraphics{bild}"},
           {"L1"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    c.task(QStringLiteral("A/_002"), QStringLiteral("Zwei"), {"\\underline{\\textbf{Zwei}}", "P"}, {"L2"});
    c.task(QStringLiteral("A/_003"), QStringLiteral("3"), {"\\underline{\\textbf{Drei}}"}, {"L3"});
    const QString path = c.fx.root() + QStringLiteral("A/_002/") + file;
    if (setup == QLatin1String("nosolution")) {
        QFile::remove(path);
    } else if (setup == QLatin1String("fifo")) {
        QFile::remove(path);
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
    } else if (setup == QLatin1String("empty")) {
        c.fx.file(QStringLiteral("A/_002/") + file, "\r\n  \r\n");
    } else if (setup == QLatin1String("comments")) {
        c.fx.file(QStringLiteral("A/_002/") + file, "% nur\r\n%Kommentar\r\n");
    } else if (setup == QLatin1String("picture")) {
        c.fx.file(QStringLiteral("A/_002/") + file, ansi({"\\underline{\\textbf{Zwei}}", "\\includegraphics{fehlt}"}));
    } else if (setup == QLatin1String("solutionpicture")) {
        // The line as the teacher finds it in the file, the heading put in not counted.
        c.fx.file(QStringLiteral("A/_002/") + file, ansi({"% Kopf", "L2", "\\mapleplot{plot}"}));
    }
    c.tree.setRootDir(c.fx.root());
    LoadCollection(c.tree);
    // BookMaker is used directly because MakeBooks takes no review callback. With a review set the
    // question goes there, so the dialogs must stay empty.
    BookMaker maker(c.fx.root(), c.dialogs);
    QList<ChainFailure> reviewed;
    int reviews = 0;
    // Gets the unusable files in one list before anything is written, and its return value decides
    // whether the books are made without them. Counting the calls shows that the list is not
    // handed over piece by piece.
    maker.setReview([&](const QList<ChainFailure> &rows) {
        ++reviews;
        reviewed = rows;
        return goOn;
    });
    QCOMPARE(maker.run(c.tree.first()), goOn);
    QCOMPARE(reviews, 1);
    QVERIFY(c.dialogs.shown.isEmpty());
    QCOMPARE(reviewed.size(), 1);
    const ChainFailure &row = reviewed.first();
    QCOMPARE(row.label, QStringLiteral("Zwei"));
    QCOMPARE(row.relPath, QStringLiteral("A/_002"));
    QCOMPARE(row.dir, c.fx.root() + QStringLiteral("A/_002/"));
    QCOMPARE(row.file, file);
    // For the missing solution picture this is 3, the line in Loesung.tex. In the book the heading
    // goes in below "% Kopf" and pushes the picture one line further, so a count taken after that
    // would give 4.
    QCOMPARE(row.line, line);
    // Where a row has no text of its own, the reason comes from reading the file, so it is enough
    // that there is one.
    if (error.isEmpty())
        QVERIFY(!row.error.isEmpty());
    else
        QCOMPARE(row.error, error);
    // A row with a line takes the teacher to the file.
    QCOMPARE(row.taskSource().isEmpty(), line == 0);
    if (!goOn) {
        // Checked before anything was written: no picture of the first task either.
        QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".book")));
        return;
    }
    QCOMPARE(maker.leftOut().size(), 1);
    const QStringList a = bookLines(c.book("aBook.tex"));
    // Drei becomes number 2: a task left out takes no number, so the books show no gap.
    QCOMPARE(a, (QStringList{"\\part{ A }", "\\underline{\\textbf{Aufgabe 1: Eins}}", "\\includegraphics{aImage001}",
                             "", "", "\\underline{\\textbf{Aufgabe 2: Drei}}", "", "", "\\end{document}"}));
    QCOMPARE(readAll(c.book("aImage001.eps")), QByteArray("BILD"));
}

// A FIFO stands where the header of the solution book should be. Not even the problem book, whose
// own header is fine, may be written, nor the picture copied. The headers thus have to be read
// before the first file is written.
void TestBooks::unreadableHeaderStopsEverything()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\includegraphics{bild}"}, {"L"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    c.fx.dir(QStringLiteral(".book"));
    const QString header = c.fx.root() + QStringLiteral(".book/lheader.tex");
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {header}), 0);
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.messages().size(), 1);
    const QString message = c.dialogs.messages().first();
    QVERIFY2(message.startsWith(QStringLiteral("Die Bücher wurden nicht geschrieben.")), qPrintable(message));
    QVERIFY2(message.contains(header), qPrintable(message));
    for (const char *book : {"aBook.tex", "lBook.tex", "gBook.tex", "aImage001.eps"})
        QVERIFY(!QFileInfo::exists(c.book(book)));
}

// A solution without text is no reason to ask, unlike a problem without text. The first one has
// comments only and gets its heading below them; the second is overwritten with an empty file and
// gets the heading alone. Both keep their number in the book.
void TestBooks::solutionWithoutTextKeepsItsHeading()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\underline{\\textbf{Eins}}"}, {"% nur", "%Kommentar"});
    c.task(QStringLiteral("A/_002"), QStringLiteral("2"), {"\\underline{\\textbf{Zwei}}"}, {"L2"});
    c.fx.file(QStringLiteral("A/_002/Loesung.tex"), "");
    QVERIFY(c.make());
    QVERIFY(c.dialogs.shown.isEmpty());
    QCOMPARE(bookLines(c.book("lBook.tex")),
             (QStringList{"\\part{ A }", "% nur", "%Kommentar", "\\underline{\\textbf{Lösung 1}}\\\\", "", "",
                          "\\underline{\\textbf{Lösung 2}}\\\\", "", "", "\\end{document}"}));
}

// Of 25 tasks the odd ones get an empty problem, 13 in all, and the user must see them in a single
// question. Nothing is written, because the fake dialog cancels when the test has prepared no
// answer.
void TestBooks::everyUnusableSourceInOneQuestion()
{
    Collection c;
    QStringList expected;
    for (int i = 1; i <= 25; ++i) {
        // Padded to three digits, so that sorting by label is the same as sorting by number: _002
        // comes before _010. expected is filled in that order.
        const QString rel = QStringLiteral("A/_%1").arg(i, 3, 10, QLatin1Char('0'));
        c.task(rel, rel, {"P"}, {"L"});
        if (i % 2 == 0)
            continue;
        c.fx.file(rel + QStringLiteral("/Aufgabe.tex"), "");
        expected << Texts::FileProblem(c.fx.root() + rel + QStringLiteral("/Aufgabe.tex"), Texts::SourceWithoutText);
    }
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.shown.size(), 1);
    QCOMPARE(c.dialogs.shown.first().kind, FakeDialogs::Kind::Choose);
    QCOMPARE(c.dialogs.shown.first().text, Texts::BooksUnusableTasks(expected));
    // Cancel is the default; going on is offered.
    QCOMPARE(c.dialogs.shown.first().buttons, (QStringList{Texts::Cancel, Texts::BooksGoOnWithout}));
    QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".book")));

    QStringList many;
    for (int i = 0; i < 23; ++i)
        many << QString::number(i);
    // Of 23 entries the first 20 are listed, 0 to 19, and the last line counts the other 3.
    const QString list = Texts::ShortList(many);
    QVERIFY(list.contains(QStringLiteral("  19\r\n")));
    QVERIFY(!list.contains(QStringLiteral("  20\r\n")));
    QVERIFY(list.endsWith(QStringLiteral("  … und 3 weitere\r\n")));
}

void TestBooks::tasksWithoutProblemAreAskedAbout_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("go on: books without them") << true;
    QTest::newRow("cancel: nothing written") << false;
}

// Two of the four tasks have no problem: a link whose target does not exist and a task directory
// without sources. The question must name the target B/_009 for the link, written with "/"
// although the link has a backslash, and the task's own directory for the other.
void TestBooks::tasksWithoutProblemAreAskedAbout()
{
    QFETCH(bool, answer);
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\underline{\\textbf{Eins}}", "\\includegraphics{bild}"},
           {"L1"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    c.fx.link(QStringLiteral("A/_002"), QStringLiteral("2 Verweis"), QStringLiteral("B\\_009"));
    c.fx.task(QStringLiteral("A/_003"), QStringLiteral("3 leer"));
    c.task(QStringLiteral("A/_004"), QStringLiteral("4"), {"\\underline{\\textbf{Vier}}"}, {"L4"});
    // A folder of pictures inside a task is no task of its own.
    c.fx.dir(QStringLiteral("A/_001/bilder"));
    // Answer 0 goes on without the tasks, 1 cancels. make() returns the same truth value as the
    // choice.
    c.dialogs.chooseAnswers = {answer ? 0 : 1};
    QCOMPARE(c.make(), answer);
    QCOMPARE(c.dialogs.shown.size(), 1);
    const QString question = c.dialogs.shown.first().text;
    QCOMPARE(c.dialogs.shown.first().kind, FakeDialogs::Kind::Choose);
    QVERIFY2(question.contains(c.fx.root() + QStringLiteral("B/_009")), qPrintable(question));
    QVERIFY(question.contains(c.fx.root() + QStringLiteral("A/_003")));
    QVERIFY(!question.contains(QStringLiteral("bilder")));
    if (!answer) {
        QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".book")));
        return;
    }
    const QStringList a = bookLines(c.book("aBook.tex"));
    // The tasks 1 and 4 are left and are numbered 1 and 2, in the problems as in the solutions.
    QCOMPARE(a, (QStringList{"\\part{ A }", "\\underline{\\textbf{Aufgabe 1: Eins}}", "\\includegraphics{aImage001}",
                             "", "", "\\underline{\\textbf{Aufgabe 2: Vier}}", "", "", "\\end{document}"}));
    QVERIFY(bookLines(c.book("lBook.tex")).contains("\\underline{\\textbf{Lösung 2}}\\\\"));
}

// The rows settle what decides the encoding. An inputenc that is not commented out wins over the
// bytes of the file, and of several options the last counts. Without one, bytes that are valid
// UTF-8, plain ASCII included, give UTF-8 without a mark, and others give Windows-1252.
void TestBooks::latexEncoding_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<TextEncoding>("encoding");
    const QByteArray doc("\\documentclass{article}\r\n");
    QTest::newRow("inputenc utf8, ascii") << doc + "\\usepackage[utf8]{inputenc}\r\n" << TextEncoding::Utf8NoMark;
    QTest::newRow("inputenc utf8 among options and packages")
        << doc + "\\usepackage[T1]{fontenc}\\usepackage [ utf8 ] { inputenc }\r\n" << TextEncoding::Utf8NoMark;
    QTest::newRow("inputenc utf8 in a 1252 file") << doc + "% F\xFCr alle\r\n\\usepackage[utf8]{inputenc}\r\n"
                                                  << TextEncoding::Utf8NoMark;
    QTest::newRow("utf-8 mark") << "\xEF\xBB\xBF" + doc << TextEncoding::Utf8;
    QTest::newRow("latin1") << doc + "\\usepackage[latin1]{inputenc}\r\n" << TextEncoding::Ansi;
    QTest::newRow("ansinew") << doc + "\\usepackage[ansinew]{inputenc}\r\n" << TextEncoding::Ansi;
    QTest::newRow("cp1252, utf-8 text") << doc + "% F\xC3\xBCr\r\n\\usepackage[cp1252]{inputenc}\r\n"
                                        << TextEncoding::Ansi;
    QTest::newRow("the last option counts") << doc + "\\usepackage[utf8,latin1]{inputenc}\r\n" << TextEncoding::Ansi;
    QTest::newRow("commented inputenc does not count")
        << doc + "%\\usepackage[latin1]{inputenc}\r\n% F\xC3\xBCr\r\n" << TextEncoding::Utf8NoMark;
    QTest::newRow("no inputenc, ascii") << doc << TextEncoding::Utf8NoMark;
    QTest::newRow("no inputenc, valid utf-8") << doc + "% F\xC3\xBCr\r\n" << TextEncoding::Utf8NoMark;
    QTest::newRow("no inputenc, 1252 text") << doc + "% F\xFCr\r\n" << TextEncoding::Ansi;
}

// The header goes through a real file and ReadTextLines, because the decision needs what the
// reader found out about the file, such as a mark, and not just its lines.
void TestBooks::latexEncoding()
{
    QFETCH(QByteArray, header);
    QFETCH(TextEncoding, encoding);
    Fixture fx;
    TextLines text;
    QVERIFY(ReadTextLines(fx.file(QStringLiteral("h.tex"), header), text));
    QCOMPARE(LatexEncoding(text), encoding);
}

// With no header in .book, the preamble of the wrapper UebAufg.tex opens the books, so the macro
// \R that the problem uses stays defined. A \providecommand for \chapter is put before
// \begin{document}, since the class article has none; it does nothing where the class already
// defines it.
void TestBooks::utf8CollectionWithoutHeaders()
{
    Collection c;
    // A Linux collection: UTF-8 without a mark, the wrapper loads inputenc with utf8.
    c.fx.file(QStringLiteral("UebAufg.tex"),
              "% Rahmen f\xC3\xBCr eine Aufgabe\n\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n"
              "\\newcommand{\\R}{\\mathbb{R}}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    const QString rel = QStringLiteral("Größen/_001");
    c.fx.task(rel, QStringLiteral("Übung"));
    c.fx.file(rel + QStringLiteral("/Aufgabe.tex"), "\\underline{\\textbf{F\xC3\xBCnf}}\\\\\n$x \\in \\R$\n");
    // The literal is split before the "e" because a hexadecimal escape has no fixed length:
    // "\x9Fe" would be read as one escape. The other split literals in these tests have the same
    // reason.
    c.fx.file(rel + QStringLiteral("/Loesung.tex"), "Gr\xC3\xB6\xC3\x9F" "e\n");
    QVERIFY(c.make());
    QVERIFY(c.dialogs.shown.isEmpty());
    const QByteArray l = readAll(c.book("lBook.tex"));
    // The wrapper's preamble opens the book, and the whole book is UTF-8.
    QVERIFY2(l.startsWith("% Rahmen f\xC3\xBCr eine Aufgabe\r\n\\documentclass{article}\r\n"
                          "\\usepackage[utf8]{inputenc}\r\n\\newcommand{\\R}{\\mathbb{R}}\r\n"
                          "\\providecommand{\\chapter}[1]{\\section*{#1}}\r\n\\begin{document}\r\n"
                          "\\part{ Gr\xC3\xB6\xC3\x9F" "en }\r\n"),
             l.constData());
    QVERIFY(l.contains("\\underline{\\textbf{L\xC3\xB6sung 1}}\\\\\r\nGr\xC3\xB6\xC3\x9F" "e\r\n"));
    QVERIFY(IsValidUtf8(l));
    QVERIFY(IsValidUtf8(readAll(c.book("aBook.tex"))));
    QVERIFY(readAll(c.book("gBook.tex")).contains("\\textbf{Aufgabe 1: F\xC3\xBCnf}}"));

    // A header in .book wins, with its own encoding: Windows-1252 by inputenc.
    c.fx.file(QStringLiteral(".book/lheader.tex"), "\\documentclass{book}\r\n\\usepackage[latin1]{inputenc}\r\n"
                                                   "\\begin{document}\r\n");
    // The second run reads the new header, and the lines from the same UTF-8 sources now come out
    // in Windows-1252, ö as \xF6 and ß as \xDF. The encoding of the header rules the whole book,
    // not that of the tasks.
    QVERIFY(c.make());
    const QByteArray l2 = readAll(c.book("lBook.tex"));
    QVERIFY(l2.startsWith("\\documentclass{book}\r\n\\usepackage[latin1]{inputenc}\r\n\\begin{document}\r\n"));
    QVERIFY(l2.contains("\\underline{\\textbf{L\xF6sung 1}}\\\\\r\nGr\xF6\xDF" "e\r\n"));
}

// A link to a task brings the target's sources into the book a second time. The second appearance
// takes the next task number and the next picture numbers, with copies of its own, so aImage002
// and lImage002 hold the same bytes as the pictures numbered 001.
void TestBooks::linkTaskAppearsAgainWithNewNumbers()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("Original"),
           {"\\underline{\\textbf{Original}}", "\\includegraphics{bild}"}, {"\\includegraphics{l}"});
    c.fx.file(QStringLiteral("A/_001/bild.eps"), "BILD");
    c.fx.file(QStringLiteral("A/_001/l.eps"), "L");
    c.fx.link(QStringLiteral("B/_001"), QStringLiteral("Verweis"), QStringLiteral("A\\_001"));
    QVERIFY(c.make());
    const QStringList a = bookLines(c.book("aBook.tex"));
    QCOMPARE(between(a, "\\part{ A }", "\\part{ B }"),
             (QStringList{"\\underline{\\textbf{Aufgabe 1: Original}}", "\\includegraphics{aImage001}", "", ""}));
    QCOMPARE(between(a, "\\part{ B }", "\\end{document}"),
             (QStringList{"\\underline{\\textbf{Aufgabe 2: Original}}", "\\includegraphics{aImage002}", "", ""}));
    QCOMPARE(readAll(c.book("aImage002.eps")), QByteArray("BILD"));
    QCOMPARE(readAll(c.book("lImage002.eps")), QByteArray("L"));
    QVERIFY(bookLines(c.book("lBook.tex")).contains("\\underline{\\textbf{Lösung 2}}\\\\"));
}

// The three headers have three encodings, and each book has to be written in that of its header.
// The sources differ from them and from each other: the problem is Windows-1252, the solution
// UTF-8 with a mark.
void TestBooks::encodingsFollowTheHeaders()
{
    Collection c;
    c.fx.file(QStringLiteral(".book/aheader.tex"), "\xEF\xBB\xBF\\documentclass{book}\r\n% Übung\r\n\\begin{document}\r\n");
    // The length is passed because the text holds zero bytes, at the first of which the literal
    // would otherwise end. Eight bytes are the four characters backslash, b, CR and LF in
    // UTF-16LE; with the mark the book must begin with these ten.
    c.fx.file(QStringLiteral(".book/gheader.tex"), "\xFF\xFE" + QByteArray("\\\0b\0\r\0\n\0", 8));
    // The single byte \xF6 before an "s" is not valid UTF-8, which makes this header Windows-1252.
    // By the rows of latexEncoding_data, a header of plain ASCII without inputenc would be taken
    // as UTF-8.
    c.fx.file(QStringLiteral(".book/lheader.tex"), "% L\xF6sungen\r\n");
    c.task(QStringLiteral("Zahlen/_001"), QStringLiteral("1"), {"\\underline{\\textbf{Größen}}"}, {"Lösung"});
    // A task file of its own encoding: UTF-8 with a mark, with a character 1252 lacks.
    c.fx.file(QStringLiteral("Zahlen/_001/Loesung.tex"), "\xEF\xBB\xBF\xE2\x88\xAB f = \xC3\xBC\r\n");
    QVERIFY(c.make());

    const QByteArray a = readAll(c.book("aBook.tex"));
    QVERIFY(a.startsWith("\xEF\xBB\xBF\\documentclass{book}\r\n% \xC3\x9C" "bung\r\n\\begin{document}\r\n"));
    QVERIFY(a.contains("\\underline{\\textbf{Aufgabe 1: Gr\xC3\xB6\xC3\x9F" "en}}\r\n"));

    const QByteArray g = readAll(c.book("gBook.tex"));
    QVERIFY(g.startsWith(QByteArray("\xFF\xFE\\\0b\0\r\0\n\0", 10)));
    TextLines gText;
    // Decoded by the reader, because in UTF-16 the text cannot be searched for as plain bytes. It
    // also shows that the integral sign survives in a book that can hold it.
    QVERIFY(ReadTextLines(c.book("gBook.tex"), gText));
    QCOMPARE(gText.encoding, TextEncoding::Utf16LE);
    QVERIFY(gText.lines.contains(QStringLiteral("∫ f = ü")));

    // No mark in the header: Windows-1252, and what it cannot hold becomes "?".
    const QByteArray l = readAll(c.book("lBook.tex"));
    QVERIFY(l.startsWith("% L\xF6sungen\r\n\\part{ Zahlen }\r\n"));
    QVERIFY(l.contains("\r\n? f = \xFC\r\n"));
}

// Pictures and sources must come from inside the collection, wherever a path or a symbolic link
// leads in the end. The first run has a good link and two bad pictures, the second a bad task
// source.
void TestBooks::nothingFromOutsideTheCollection()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QFile secret(outside.path() + QStringLiteral("/geheim.eps"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("GEHEIM");
    secret.close();

    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\includegraphics{innen}"}, {"L"});
    c.fx.file(QStringLiteral("B/bild.eps"), "INNEN");
    QVERIFY(QFile::link(c.fx.root() + QStringLiteral("B/bild.eps"),
                        c.fx.root() + QStringLiteral("A/_001/innen.eps")));
    // Two ways out: a path that climbs from A/_002 to the root and on to the other directory, and
    // a link lying in the task that points there.
    c.task(QStringLiteral("A/_002"), QStringLiteral("2"),
           {"\\includegraphics{../../" + QDir(c.fx.root()).relativeFilePath(outside.path()) + "/geheim}",
            "\\includegraphics{verlinkt}"},
           {"L"});
    QVERIFY(QFile::link(outside.path() + QStringLiteral("/geheim.eps"),
                        c.fx.root() + QStringLiteral("A/_002/verlinkt.eps")));
    // Both pictures from outside are named; the task goes.
    c.dialogs.chooseAnswers = {0};
    QVERIFY(c.make());
    const QString question = c.dialogs.shown.first().text;
    // The directory of the task appears twice in the question, once for each picture, though the
    // task is left out just once.
    QCOMPARE(question.count(c.fx.root() + QStringLiteral("A/_002/")), 2);
    QVERIFY(question.contains(Texts::OutsideLink));
    QCOMPARE(QDir(c.book("")).entryList({"?Image*"}, QDir::Files), QStringList{"aImage001.eps"});
    // A link that stays inside the collection is fine.
    QCOMPARE(readAll(c.book("aImage001.eps")), QByteArray("INNEN"));

    // A task source that leads outside is named too.
    QFile::remove(c.fx.root() + QStringLiteral("A/_001/Loesung.tex"));
    QVERIFY(QFile::link(outside.path() + QStringLiteral("/geheim.eps"),
                        c.fx.root() + QStringLiteral("A/_001/Loesung.tex")));
    // Removed so that its absence after the second run proves that nothing was written. The
    // question of the first run is cleared for the same reason, or the count of 1 would be wrong.
    QFile::remove(c.book("aBook.tex"));
    c.dialogs.shown.clear();
    // No answer is prepared for this run, so the fake dialog cancels and make() fails.
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.shown.size(), 1);
    QVERIFY(c.dialogs.shown.first().text.contains(Texts::OutsideCollection));
    QVERIFY(!QFileInfo::exists(c.book("aBook.tex")));
}

// Nothing to put into a book is a quiet no: false, but no message and no .book directory.
void TestBooks::emptyCollectionWritesNothing()
{
    Collection c;
    QVERIFY(!c.make());
    QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".book")));
    QVERIFY(c.dialogs.shown.isEmpty());
}

// A second run over unchanged files must give the same book byte for byte. An aImage002.eps would
// show that the picture count had gone on from the first run instead of starting again.
void TestBooks::sameFilesAgain()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), {"\\underline{\\textbf{X}}", "\\includegraphics{b}"}, {"L"});
    c.fx.file(QStringLiteral("A/_001/b.eps"), "B");
    QVERIFY(c.make());
    const QByteArray first = readAll(c.book("gBook.tex"));
    QVERIFY(c.make());
    QCOMPARE(readAll(c.book("gBook.tex")), first);
    QVERIFY(!QFileInfo::exists(c.book("aImage002.eps")));
}

void TestBooks::sampleBooksTypeset()
{
    for (const char *tool : {"latex", "dvips", "gs", "pdftotext"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live, Ghostscript or poppler-utils missing");
    }
    QTemporaryDir tmp;
    // The blank in the directory name is there on purpose, so that the paths handed on have to
    // cope with one.
    const QString root = tmp.path() + QStringLiteral("/Beispiel Sammlung/");
    // Works on a copy, because the books and their pictures are written into the collection
    // itself.
    QVERIFY(copyTree(QStringLiteral(ZETTORA_EXAMPLES), root));
    // Only the headers ship in .book.
    QCOMPARE(QDir(root + QStringLiteral(".book")).entryList(QDir::Files),
             (QStringList{"aheader.tex", "gheader.tex", "lheader.tex"}));

    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    FakeDialogs dialogs;
    QVERIFY(MakeBooks(root, tree.first(), dialogs));
    QVERIFY(dialogs.shown.isEmpty());

    // Every task of the sample, the link included, has its problem once per book.
    int tasks = 0;
    // IsInTask also holds for the sources of a task, as taskPath shows, so nodes with a source's
    // label are left out; otherwise a task would count once more for each of its files. The link
    // is a node of its own and counts.
    tree.forEach([&tasks, &tree](TreeNode *node) {
        if (!IsSourceLabel(node->label) && IsInTask(node))
            ++tasks;
    });
    // With a count near 0 the loop over the numbers below would check next to nothing and still
    // pass.
    QVERIFY(tasks >= 10);

    const QString bookDir = root + QStringLiteral(".book/");
    for (const QString &book : {QStringLiteral("aBook"), QStringLiteral("lBook"), QStringLiteral("gBook")}) {
        QString log;
        const QString pdf = typesetBook(bookDir, book, log);
        // The cause of a failed latex run stands at the end of the log, so its last 1500
        // characters are shown.
        QVERIFY2(!pdf.isNull(), qPrintable(book + QStringLiteral(": ") + log.right(1500)));
        // The lines in the books are "Lösung 3" and "Aufgabe 3: title". The colon is part of the
        // pattern, so "Aufgabe 1:" is not found in "Aufgabe 11:".
        const QString word = book == QLatin1String("lBook") ? QStringLiteral("Lösung %1")
                                                             : QStringLiteral("Aufgabe %1:");
        for (int n = 1; n <= tasks; ++n)
            QVERIFY2(pdf.contains(word.arg(n)), qPrintable(book + QStringLiteral(" lacks ") + word.arg(n)));
        // The number after the last must not turn up, which would mean a task came twice or a
        // heading was numbered that is none.
        QVERIFY2(!pdf.contains(word.arg(tasks + 1)), qPrintable(book));
        if (book != QLatin1String("lBook")) {
            // The picture of the area task: its hand-drawn axes carry the labels x, y and f.
            QVERIFY(log.contains(QStringLiteral("<aImage001.eps>")));
            // dvips copies an EPS with its comments into the PostScript, so the title from the
            // picture's own header shows that this file was put in.
            QVERIFY(readAll(bookDir + book + QStringLiteral(".ps")).contains("%%Title: parabel.eps"));
            // Cuts out the text between the sentence before the picture and the one after it. A
            // single x or y is common in the rest of the book and would prove nothing there.
            const qsizetype at = pdf.indexOf(QStringLiteral("Die Abbildung zeigt"));
            const qsizetype end = pdf.indexOf(QStringLiteral("Bestimmen Sie die Nullstellen"), at);
            QVERIFY(at >= 0 && end > at);
            const QString figure = pdf.mid(at, end - at);
            QVERIFY2(figure.contains(QStringLiteral(" x ")) && figure.contains(QStringLiteral(" y ")),
                     qPrintable(figure));
        }
    }
    QCOMPARE(readAll(bookDir + QStringLiteral("aImage001.eps")),
             readAll(root + QStringLiteral("Analysis/Integralrechnung/_001/parabel.eps")));
}

// The same path through latex for a generated UTF-8 collection of 200 tasks, where the preamble
// comes from the wrapper. An encoding that does not match what inputenc announces shows as a latex
// error or as wrong letters in the PDF.
void TestBooks::utf8CollectionBooksTypeset()
{
    for (const char *tool : {"latex", "dvips", "gs", "pdftotext"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live, Ghostscript or poppler-utils missing");
    }
    // A Linux collection: UTF-8 without a mark, inputenc utf8 and a macro of its own in
    // the wrapper, no headers in .book.
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Sammlung/");
    CollectionShape shape;
    shape.linuxStyle = true;
    shape.pdfs = false;
    // Enough tasks for topics nested two levels deep: \chapter and \section headings.
    QVERIFY(GenerateCollection(root, 200, nullptr, shape));
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    FakeDialogs dialogs;
    QVERIFY(MakeBooks(root, tree.first(), dialogs));
    QCOMPARE(dialogs.shown.size(), 0);
    const QString bookDir = root + QStringLiteral(".book/");
    for (const QString &book : {QStringLiteral("aBook"), QStringLiteral("lBook"), QStringLiteral("gBook")}) {
        QString log;
        const QString pdf = typesetBook(bookDir, book, log);
        QVERIFY2(!pdf.isNull(), qPrintable(book + QStringLiteral(": ") + log.right(1500)));
        // The phrase stands in the problems, so the solution book is excused from it.
        QVERIFY2(pdf.contains(QStringLiteral("Bestimme die Größe")) || book == QLatin1String("lBook"), qPrintable(pdf));
        if (book != QLatin1String("aBook")) {
            // The first and the last number show that the 200 tasks run through to the end.
            QVERIFY2(pdf.contains(QStringLiteral("Lösung 1")), qPrintable(pdf));
            QVERIFY2(pdf.contains(QStringLiteral("Lösung 200")), qPrintable(pdf));
            QVERIFY2(pdf.contains(QStringLiteral("die Größe wächst")), qPrintable(pdf));
        }
        // "Ã" is what the first byte of a two-byte ö or ü becomes when UTF-8 is read as
        // Windows-1252, so one in the PDF means that text was decoded wrongly.
        QVERIFY2(!pdf.contains(QStringLiteral("Ã")), qPrintable(pdf));
    }
}

// BookTypesetter writes the books and then typesets them. The test first runs it with an error in
// one solution and checks that it is traced from the book back to the task's file and line. Then
// it mends the file and expects the three PDFs.
void TestBooks::booksTypesetThroughTheChains()
{
    for (const char *tool : {"latex", "dvips", "gs", "pdftotext"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live, Ghostscript or poppler-utils missing");
    }
    // Topic names as folders have them: each would stop latex as it stands.
    TexCollection c;
    c.fx.file(TexCollection::Root + QStringLiteral("UebAufg.tex"),
              "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n"
              "\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    c.writeTask(QStringLiteral("0_MathBasics/_001"), "\\underline{\\textbf{Eins}}\\\\\nErste Aufgabe.", "Erste Lösung.");
    // \Rmn is not defined, so latex stops at the second line of this solution. That is the line
    // the failure has to name, not the line in the book.
    c.writeTask(QStringLiteral("Zinsen 5% & Co/_001"), "\\underline{\\textbf{Zwei}}\\\\\nZweite Aufgabe.",
                "Zweite Lösung,\nmit \\Rmn{Fehler}.");
    c.writeTask(QStringLiteral("#1 Übungen_{neu}/_001"), "\\underline{\\textbf{Drei}}\\\\\nDritte Aufgabe.", "% nur");
    CollectionTree tree;
    tree.setRootDir(c.root);
    LoadCollection(tree);
    FakeDialogs dialogs;
    BookTypesetter books(c.values, dialogs);
    BookTypesetter::Result result = books.run(tree.first());
    QVERIFY(result.written);
    QVERIFY(!result.canceled && !result.startFailed);
    const QString bookDir = c.root + QStringLiteral(".book/");
    // The problem book holds no solution, so it alone is finished. The two others fail over the
    // same place and are named together in one entry.
    QCOMPARE(result.pdfs, QStringList{bookDir + QStringLiteral("aBook.pdf")});
    // The error fails the solution and the combined book: one row, at the task's line.
    QCOMPARE(result.failures.size(), 1);
    const ChainFailure &f = result.failures.first();
    QCOMPARE(f.relPath, QStringLiteral("Zinsen 5% & Co/_001"));
    QCOMPARE(f.label, QStringLiteral("Aufgabe Zinsen 5% & Co/_001"));
    QCOMPARE(f.file, QStringLiteral("Loesung.tex"));
    QCOMPARE(f.line, 2);
    QCOMPARE(f.pdf, QStringLiteral("lBook.pdf, gBook.pdf"));
    QCOMPARE(f.taskSource(), c.root + QStringLiteral("Zinsen 5% & Co/_001/Loesung.tex"));
    QVERIFY(!QFileInfo::exists(bookDir + QStringLiteral("lBook.pdf")));

    c.fx.file(TexCollection::Root + QStringLiteral("Zinsen 5% & Co/_001/Loesung.tex"), "Zweite Lösung.\n");
    // The same tree serves again, since only the content of a file has changed and no task was
    // added. The new text must be picked up by this run.
    result = books.run(tree.first());
    QVERIFY2(result.failures.isEmpty(), qPrintable(result.failures.value(0).error));
    QVERIFY(result.built());
    for (const QString &pdf : std::as_const(result.pdfs)) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // The characters LaTeX would take as commands have to be escaped in the headings and come
        // out in print as the folders have them. fromUtf8 is needed because the list holds byte
        // strings with an Ü.
        for (const char *topic : {"0_MathBasics", "Zinsen 5% & Co", "Übungen_{neu}"})
            QVERIFY2(words.contains(QString::fromUtf8(topic)), qPrintable(pdf + u' ' + words));
        // The third of three tasks must be in each book. Its solution is just a comment, and the
        // heading "Lösung 3" still has to be printed.
        if (pdf.endsWith(QStringLiteral("lBook.pdf")))
            QVERIFY2(words.contains(QStringLiteral("Lösung 3")), qPrintable(words));
        else
            QVERIFY2(words.contains(QStringLiteral("Aufgabe 3:")), qPrintable(words));
    }
}

void TestBooks::epsOfPictures_data()
{
    // 8 x 8 pictures: the top left quarter in one colour, the rest in another, so that
    // a picture upside down or mirrored shows.
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<quint32>("corner"); // the top left quarter's colour
    QTest::addColumn<quint32>("rest");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QString>("error");
    // Returns the function that pngOf asks for each pixel. It keeps copies of a and b, because the
    // parameters are gone by the time it is called.
    const auto quarter = [](QList<int> a, QList<int> b) {
        return [a, b](int x, int y) { return x < 4 && y < 4 ? a : b; };
    };
    const quint32 white = 0xFFFFFF;
    QTest::newRow("grey, 1 bit") << pngOf(8, 8, 0, 1, quarter({0}, {1})) << 0x000000u << white << 0 << QString();
    // Few bits are stretched to the full range: 5 of 15 becomes 5 * 255 / 15 = 85, which is 0x55,
    // and 15 becomes white.
    QTest::newRow("grey, 4 bits") << pngOf(8, 8, 0, 4, quarter({5}, {15})) << 0x555555u << white << 0 << QString();
    QTest::newRow("grey, 16 bits") << pngOf(8, 8, 0, 16, quarter({0x8000}, {0})) << 0x808080u << 0u << 0
                                   << QString();
    QTest::newRow("RGB") << pngOf(8, 8, 2, 8, quarter({200, 30, 10}, {0, 0, 255})) << 0xC81E0Au << 0x0000FFu << 0
                         << QString();
    QTest::newRow("RGB, 16 bits") << pngOf(8, 8, 2, 16, quarter({0xFF00, 0, 0}, {0, 0x8000, 0})) << 0xFF0000u
                                  << 0x008000u << 0 << QString();
    QTest::newRow("RGB, interlaced") << pngOf(8, 8, 2, 8, quarter({10, 200, 10}, {250, 250, 0}), true)
                                     << 0x0AC80Au << 0xFAFA00u << 0 << QString();
    // The transparent colour is three 16-bit numbers even in an 8-bit picture, here 1, 2, 3, which
    // match the corner exactly. It turns white, the paper's colour, while the black rest stays.
    // The length 6 is needed because of the zero bytes.
    QTest::newRow("RGB, one colour transparent")
        << pngOf(8, 8, 2, 8, quarter({1, 2, 3}, {0, 0, 0}), false, {}, QByteArray("\0\1\0\2\0\3", 6)) << white
        << 0x000000u << 0 << QString();
    // The palette is red and green, and the two bytes after it are their opacity: full for index
    // 0, none for index 1. So the green must not be seen anywhere; the rest is white.
    QTest::newRow("palette, 2 bits, index 1 transparent")
        << pngOf(8, 8, 3, 2, quarter({0}, {1}), false, QByteArray("\xFF\0\0\0\xFF\0", 6), QByteArray("\xFF\0", 2))
        << 0xFF0000u << white << 0 << QString();
    QTest::newRow("grey with alpha") << pngOf(8, 8, 4, 8, quarter({0, 0}, {0, 255})) << white << 0u << 0 << QString();
    // Black with alpha 128 over white paper leaves 255 - 128 = 127, or 0x7F, in each channel. The
    // tolerance of 1 allows for another way of rounding.
    QTest::newRow("RGBA, half transparent") << pngOf(8, 8, 6, 8, quarter({0, 0, 0, 128}, {0, 0, 255, 255}))
                                            << 0x7F7F7Fu << 0x0000FFu << 1 << QString();
    // JPEGs made by an ordinary encoder: one colour throughout.
    const QByteArray red = QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDA"
        "sKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAI"
        "AAgDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAVAQEBAAAAAAAAAAAAAAAAAAAICf/EAB"
        "QRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/ADvHdZB//9k=");
    const QByteArray grey = QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDA"
        "sKDAkKCgr/wAALCAAIAAgBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AMd//2Q==");
    // JPEG does not keep colours exactly, so these rows allow a difference per channel. With one
    // colour throughout, corner and rest are the same, and the orientation is left to the PNG
    // rows.
    QTest::newRow("JPEG, colour") << red << 0xC80000u << 0xC80000u << 8 << QString();
    QTest::newRow("JPEG, grey") << grey << 0x323232u << 0x323232u << 4 << QString();

    // Only the marker that tells the kind of JPEG is changed, so the file is otherwise like the
    // grey one. It must be refused for its kind, with another reason than a damaged file.
    QByteArray lossless = grey;
    lossless.replace("\xFF\xC0", "\xFF\xC3");
    QTest::newRow("lossless JPEG") << lossless << 0u << 0u << 0 << Texts::PictureKindUnsupported;
    const QByteArray rgb = pngOf(8, 8, 2, 8, quarter({1, 2, 3}, {4, 5, 6}));
    // The end chunk takes 12 bytes, so cutting 20 also removes the checksum of IDAT and the last 4
    // bytes of its data. The pixels would nearly all be there, and the picture must still be
    // refused.
    QTest::newRow("PNG cut short") << rgb.left(rgb.size() - 20) << 0u << 0u << 0 << Texts::PictureNotReadable;
    QTest::newRow("text named .png") << QByteArray("Hallo\n") << 0u << 0u << 0 << Texts::PictureNotReadable;
}

// Converts a picture to EPS, lets Ghostscript draw it and compares single pixels, so the test does
// not depend on how the EPS is written. A row with an error expects that reason and no output.
void TestBooks::epsOfPictures()
{
    if (toolDir("gs").isEmpty())
        QSKIP("Ghostscript missing");
    QFETCH(QByteArray, picture);
    QFETCH(quint32, corner);
    QFETCH(quint32, rest);
    QFETCH(int, tolerance);
    QFETCH(QString, error);
    QString reason;
    const QByteArray eps = EpsPicture::FromImage(picture, &reason);
    QCOMPARE(reason, error);
    // Either there is an EPS or there is a reason, never both and never neither.
    QCOMPARE(eps.isEmpty(), !error.isEmpty());
    if (eps.isEmpty())
        return;
    QVERIFY(EpsPicture::IsEps(eps));
    int width = 0;
    const QList<quint32> pixels = renderEps(eps, width);
    // One point per pixel is part of the result: an EPS with another bounding box fails here,
    // before the pixels are compared.
    QCOMPARE(width, 8);
    QCOMPARE(pixels.size(), 64);
    // Compares the channels one by one; the difference of the whole numbers would weigh red far
    // more than blue.
    const auto near = [tolerance](quint32 a, quint32 b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        }
        return true;
    };
    const auto hex = [](quint32 v) { return QString::number(v, 16); };
    // One point well inside each quarter, away from the edges. Upside down, the corner's colour
    // would be at (1,6), index 6 * 8 + 1 = 49; mirrored, it would be at (6,1), index 14.
    for (const auto &[x, y, want] : {std::tuple{1, 1, corner}, std::tuple{6, 1, rest}, std::tuple{1, 6, rest},
                                     std::tuple{6, 6, rest}}) {
        const quint32 got = pixels[y * 8 + x];
        QVERIFY2(near(got, want), qPrintable(QStringLiteral("(%1,%2): %3, not %4").arg(x).arg(y).arg(hex(got), hex(want))));
    }
}

// Pictures of other kinds than EPS have to be converted before latex and dvips can place them. Two
// good tasks bring a PNG, a JPEG and a PDF; the third has a text file named .png and must be
// caught before typesetting.
void TestBooks::booksPlaceTheirPictures()
{
    for (const char *tool : {"latex", "dvips", "gs", "pdftotext", "pdfimages"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live, Ghostscript or poppler-utils missing");
    }
    // PNG and JPEG in problems, a PDF drawing in a solution, and a PNG that is none.
    TexCollection c;
    c.fx.file(TexCollection::Root + QStringLiteral("UebAufg.tex"),
              "\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    const auto red = [](int, int) { return QList<int>{220, 0, 0}; };
    c.writeTask(QStringLiteral("Bilder/_001"),
                "\\underline{\\textbf{Eins}}\\\\\nMit PNG.\n\\includegraphics[width=3cm]{rot.png}", "Ohne Bild.");
    // 12 x 10 pixels, so that the list of images below can tell it from the 8 x 8 JPEG.
    c.fx.file(TexCollection::Root + QStringLiteral("Bilder/_001/rot.png"), pngOf(12, 10, 2, 8, red));
    // The problem names the picture without an extension, and the file is found although its own
    // is the capital .JPG.
    c.writeTask(QStringLiteral("Bilder/_002"), "\\underline{\\textbf{Zwei}}\\\\\nMit JPEG.\n"
                                              "\\includegraphics[width=3cm]{foto}",
                "Mit PDF:\n\\includegraphics[width=3cm]{skizze.pdf}");
    const QByteArray grey = QByteArray::fromBase64(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDA"
        "sKDAkKCgr/wAALCAAIAAgBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AMd//2Q==");
    c.fx.file(TexCollection::Root + QStringLiteral("Bilder/_002/foto.JPG"), grey);
    // A PDF drawing with a word in it, made by Ghostscript from PostScript.
    {
        // Written into the root of the collection as a source for Ghostscript alone. It is removed
        // again before the tree is loaded, so it does not become part of the collection.
        const QString ps = c.root + QStringLiteral("skizze.ps");
        c.fx.file(TexCollection::Root + QStringLiteral("skizze.ps"),
                  "%!PS\n<< /PageSize [200 100] >> setpagedevice\n/Helvetica findfont 20 scalefont setfont\n"
                  "20 40 moveto (SKIZZENWORT) show showpage\n");
        QProcess gs;
        gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                         QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                                         QStringLiteral("-sOutputFile=") + c.root + QStringLiteral("Bilder/_002/skizze.pdf"), ps});
        QVERIFY(gs.waitForFinished(60000) && gs.exitCode() == 0);
        QFile::remove(ps);
    }
    c.writeTask(QStringLiteral("Bilder/_003"), "\\underline{\\textbf{Drei}}\\\\\nKaputtes Bild.\n"
                                              "\\includegraphics{kaputt.png}",
                "Drei.");
    c.fx.file(TexCollection::Root + QStringLiteral("Bilder/_003/kaputt.png"), "kein Bild\n");

    CollectionTree tree;
    tree.setRootDir(c.root);
    LoadCollection(tree);
    FakeDialogs dialogs;
    QList<ChainFailure> reviewed;
    BookTypesetter books(c.values, dialogs);
    // The answer is to go on, so the broken task is left out and the others are typeset. The rows
    // are kept to be compared after the run.
    books.setReview([&reviewed](const QList<ChainFailure> &rows) {
        reviewed = rows;
        return true;
    });
    const BookTypesetter::Result result = books.run(tree.first());
    // The picture that cannot become EPS is named in the check, at its line.
    QCOMPARE(reviewed.size(), 1);
    QCOMPARE(reviewed[0].relPath, QStringLiteral("Bilder/_003"));
    QCOMPARE(reviewed[0].file, QStringLiteral("Aufgabe.tex"));
    QCOMPARE(reviewed[0].line, 3);
    QCOMPARE(reviewed[0].error, Texts::PictureNotConvertible(QStringLiteral("kaputt.png"), Texts::PictureNotReadable));
    // A task left out by choice does not count as a failure: the three books are still built.
    QVERIFY2(result.built(), qPrintable(result.failures.value(0).error));
    QCOMPARE(dialogs.messages(), QStringList());

    // The pixels of the PNG and the JPEG are in the problem and the combined book ...
    const QString bookDir = c.root + QStringLiteral(".book/");
    for (const char *book : {"aBook.pdf", "gBook.pdf"}) {
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), bookDir + QLatin1String(book)});
        QVERIFY(list.waitForFinished(60000));
        const QString images = QString::fromUtf8(list.readAllStandardOutput());
        // pdfimages lists page, number, type, width and height in this order, so the pattern looks
        // for an image of 12 by 10. Finding the size unchanged shows that the pixels were taken
        // over and not drawn anew at another resolution.
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\n\\s*\\d+\\s+\\d+\\s+image\\s+12\\s+10\\s"))),
                 qPrintable(images));
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\n\\s*\\d+\\s+\\d+\\s+image\\s+8\\s+8\\s"))),
                 qPrintable(images));
    }
    // ... and the PDF drawing, with its word, in the solutions.
    QVERIFY2(pdfText(bookDir + QStringLiteral("lBook.pdf")).contains(QStringLiteral("SKIZZENWORT")),
             qPrintable(pdfText(bookDir + QStringLiteral("lBook.pdf"))));
    // A word from the text of the third task, to show that the whole task is gone and not just its
    // picture.
    QVERIFY(!pdfText(bookDir + QStringLiteral("aBook.pdf")).contains(QStringLiteral("Kaputtes")));
}

// Without a GUI application the tests need no display, while QProcess still gets its core
// application. The .moc file is included below because the class with Q_OBJECT is defined here and
// not in a header.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
