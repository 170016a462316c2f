/*
 * Builds synthetic task collections on disk, either from a seeded random sequence or from a fixed
 * pattern. GenerateCollection first draws the topic paths and creates their directories, then
 * deals the tasks out over them in turn, and with linuxStyle ends by writing wrappers into the
 * root. GenerateTeachingCollection uses no random numbers: names, gaps and pictures follow from
 * the task index. Both write through writeFile and stop at the first failure, returning false with
 * a path in *error if one was passed; what was written by then stays on disk.
 */
#include "collectiongenerator.h"

#include "util/ansicodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

const char *const kWords[] = {"Übungen", "Ableitung", "Integral", "Grenzwert", "Äquivalenz",
                              "Vektoren", "Matrizen", "Wahrscheinlichkeit", "Folgen", "Reihen",
                              "Größen", "Stetigkeit", "Kurvendiskussion", "Öffnungswinkel",
                              "Geraden", "Ebenen", "Binomialverteilung", "Tangenten"};

// Replaces an existing file, so generating into the same root again overwrites it. The directory
// must exist already, because QFile creates none.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A valid one-page PDF; what matters here is that the files are there.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                        "trailer<</Root 1 0 R>>\n%%EOF\n";

// Each call advances the shared generator. Adding, dropping or reordering calls, or changing the
// length of kWords, therefore changes the names drawn afterwards.
QString word(QRandomGenerator &rng)
{
    return QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
}

} // namespace

bool GenerateCollection(const QString &root, int tasks, QString *error, const CollectionShape &shape)
{
    // 20000 tasks give 400 topics; anything below 100 gives one.
    const int topics = qMax(1, tasks / 50);
    QRandomGenerator rng(4711); // the same tree every time

    // Topics: a third at level one, the rest nested one or two levels below earlier ones.
    QStringList topicDirs;
    for (int i = 0; i < topics; ++i) {
        QString parent;
        // Of 400 topics the first 133 are at level one; the others draw depth 1 or 2, as the upper
        // bound 3 is exclusive. With fewer than three topics topics / 3 is 0, and the check below
        // then keeps each topic at level one instead of picking from an empty range.
        const int depth = i < topics / 3 ? 0 : int(rng.bounded(1, 3));
        if (depth > 0 && topics / 3 > 0) {
            // The level-one topics come first in the list, so the drawn index is already filled.
            // Depth 2 puts a folder such as "Reihen200a" in between, which is not entered in
            // topicDirs and so gets no tasks of its own.
            parent = topicDirs.at(int(rng.bounded(topics / 3))); // a level-one topic
            if (depth == 2)
                parent += u'/' + word(rng) + QString::number(i) + QStringLiteral("a");
        }
        // The index keeps directories apart when the same word is drawn twice.
        const QString dir = (parent.isEmpty() ? QString() : parent + u'/') + word(rng) + u' '
            + QString::number(i);
        topicDirs.append(dir);
    }
    for (const QString &t : topicDirs) {
        if (!QDir().mkpath(root + u'/' + t)) {
            if (error)
                *error = QStringLiteral("cannot create ") + root + u'/' + t;
            return false;
        }
    }

    QList<int> counters(topicDirs.size(), 0);
    for (int i = 0; i < tasks; ++i) {
        // Tasks go round the topics, each with its own counter. With 400 topics, task 400 comes
        // back to topic 0 and becomes its "_002".
        const int t = i % int(topicDirs.size());
        const QString task = root + u'/' + topicDirs.at(t) + u'/'
            + QStringLiteral("_%1").arg(++counters[t], 3, 10, QLatin1Char('0'));
        QDir().mkpath(task);
        const QString label = word(rng) + QStringLiteral(" für Aufgabe ") + QString::number(i);
        QByteArray diz = EncodeAnsi(label) + "\r\n";
        QByteArray problem = "Berechne $x^2$.\r\n";
        QByteArray solution = "$2x$\r\n";
        // The extra word drawn here shifts the random sequence, so labels after the first task can
        // differ from the plain style. The topic directories do not, as they were drawn before.
        if (shape.linuxStyle) {
            diz = label.toUtf8() + "\n";
            problem = ("\\underline{\\textbf{" + word(rng) + "}}\\\\\n"
                       "Bestimme die Größe von $f(x) = x^2$ für alle $x \\in \\R$ und begründe "
                       "die Lösung in ganzen Sätzen.\n")
                          .toUtf8();
            solution = QStringLiteral("Für $x \\in \\R$ gilt $f'(x) = 2x$; die Größe wächst.\n").toUtf8();
            // The test for 0 comes first to keep the modulo from dividing by zero. A value of 3
            // empties the solutions of tasks 0, 3, 6 and so on; without linuxStyle the setting has
            // no effect.
            if (shape.emptySolutionEvery > 0 && i % shape.emptySolutionEvery == 0)
                solution.clear();
        }
        bool written = writeFile(task + QStringLiteral("/Aufgabe.diz"), diz)
            && writeFile(task + QStringLiteral("/Aufgabe.tex"), problem)
            && writeFile(task + QStringLiteral("/Loesung.tex"), solution);
        if (shape.pdfs)
            written = written
                && writeFile(task + QStringLiteral("/Aufgabe.pdf"), shape.problemPdf.isEmpty() ? kPdf : shape.problemPdf)
                && writeFile(task + QStringLiteral("/Loesung.pdf"), shape.solutionPdf.isEmpty() ? kPdf : shape.solutionPdf);
        if (!written) {
            if (error)
                *error = QStringLiteral("cannot write below ") + task;
            return false;
        }
    }
    if (shape.linuxStyle) {
        // The task sources above use \R, which LaTeX does not define itself, so the wrappers must.
        const QByteArray preamble = "% Rahmen für eine Aufgabe, UTF-8\n\\documentclass[11pt]{article}\n"
                                    "\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n"
                                    "\\usepackage{amsmath,amssymb}\n\\usepackage{graphicx}\n"
                                    "\\newcommand{\\R}{\\mathbb{R}}\n\\pagestyle{empty}\n\\begin{document}\n";
        // The two root PDFs are written even when shape.pdfs is false, which governs the task
        // directories alone.
        const bool ok = writeFile(root + QStringLiteral("/UebAufg.tex"),
                                  preamble + "\\input{Aufgabe}\n\\end{document}\n")
            && writeFile(root + QStringLiteral("/UebAufgLoes.tex"),
                         preamble + "\\input{Aufgabe}\n\n\\textbf{Lösung:}\n\n\\input{Loesung}\n\\end{document}\n")
            && writeFile(root + QStringLiteral("/Aufgabe.tex"), "% Vorlage\n")
            && writeFile(root + QStringLiteral("/Aufgabe.pdf"), kPdf)
            && writeFile(root + QStringLiteral("/Loesung.pdf"), kPdf);
        if (!ok) {
            if (error)
                *error = QStringLiteral("cannot write the wrappers into ") + root;
            return false;
        }
    }
    return true;
}

bool GenerateTeachingCollection(const QString &root, int tasks, QString *error)
{
    // Returns false so that callers can set the message and leave in one statement.
    const auto fail = [&](const QString &path) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    };
    // Sorted as the tree sorts them, so task numbers follow the tree.
    const QStringList topics{QStringLiteral("0_MathBasics"), QStringLiteral("0_MathBasics/1_Terme"),
                             QStringLiteral("1_Zins & Zinseszins"), QStringLiteral("2_50% Rabatt"),
                             QStringLiteral("3_Kapitel #3")};
    // A one-pixel PNG.
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                                  "2mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    // Rounded up so that i / perTopic stays within the list. 12 tasks over 5 topics give (12 + 4)
    // / 5 = 3 per topic: task 7 becomes "_002" of topic 2, and the last topic gets none. With 0
    // tasks this is 0, but the loop that divides by it does not run.
    const int perTopic = (tasks + int(topics.size()) - 1) / int(topics.size());
    for (int i = 0; i < tasks; ++i) {
        const QString task = root + u'/' + topics.at(i / perTopic) + u'/'
            + QStringLiteral("_%1").arg(i % perTopic + 1, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(task))
            return fail(task);
        const QString n = QString::number(i);
        QByteArray problem = ("\\underline{\\textbf{Größe " + n + "}}\\\\\nAufgabe-" + n
                              + ": Bestimme $f(x) = x^2$ für alle $x \\in \\R$.\n")
                                 .toUtf8();
        if (i % 7 == 2)
            problem += "\\includegraphics[width=2cm]{bild.png}\n";
        // Clearing comes after the picture line and wins over it: task 16 meets both conditions,
        // so its problem is empty although bild.png is still written beside it.
        if (i % 5 == 1)
            problem.clear();
        // The remainders 1 and 3 exclude each other, so no task has both sources empty: task 6
        // lacks the problem, task 8 the solution.
        const QByteArray solution = i % 5 == 3 ? QByteArray()
                                               : ("Loesung-" + n + ": $f'(x) = 2x$, die Größe wächst.\n").toUtf8();
        if (!writeFile(task + QStringLiteral("/Aufgabe.diz"), ("Aufgabe " + n + "\n").toUtf8())
            || !writeFile(task + QStringLiteral("/Aufgabe.tex"), problem)
            || !writeFile(task + QStringLiteral("/Loesung.tex"), solution)
            || (i % 7 == 2 && !writeFile(task + QStringLiteral("/bild.png"), png)))
            return fail(task);
    }
    const QByteArray preamble = "% Rahmen, UTF-8\n\\documentclass[11pt]{article}\n\\usepackage[utf8]{inputenc}\n"
                                "\\usepackage[T1]{fontenc}\n\\usepackage{amssymb}\n\\usepackage{graphicx}\n"
                                "\\newcommand{\\R}{\\mathbb{R}}\n\\begin{document}\n";
    const struct {
        const char *name;
        QByteArray text;
    } files[] = {
        {"UebAufg.tex", preamble + "\\input{Aufgabe}\n\\end{document}\n"},
        {"UebAufgLoes.tex", preamble + "\\input{Aufgabe}\n\n\\input{Loesung}\n\\end{document}\n"},
        {"UebAufgH.tex", preamble + "\\input{Aufgabe.tex}\n\\end{document}\n"},
        {"UebAufgLoesH.tex", preamble + "\\input{Aufgabe.tex}\n\n\\input{Loesung.tex}\n\\end{document}\n"},
        {"Aufgabe.tex", "% Vorlage\nVORLAGE-AUFGABE\n"},
        {"Loesung.tex", "% Vorlage\nVORLAGE-LOESUNG\n"},
    };
    // Written last because the first task's mkpath has created the root by then. With 0 tasks the
    // root must exist beforehand.
    for (const auto &f : files) {
        const QString path = root + u'/' + QLatin1String(f.name);
        if (!writeFile(path, f.text))
            return fail(path);
    }
    return true;
}
