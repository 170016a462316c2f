// Times what selecting a task shows in the editor: its Aufgabe.tex of 5,000 lines read,
// put into the editor and painted, in the plain editor of before and in the source
// editor with LaTeX colours on screen, alternately in one run. The colouring of the
// lines below the screen, in steps afterwards, is timed apart.
#include "ui/sourceeditor.h"
#include "util/editorfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray sampleSource(int lines)
{
    QByteArray text;
    const char *pattern[] = {
        "\\begin{enumerate}",
        "\\item Berechnen Sie $\\int_0^1 x^2 \\, dx$ und $\\frac{a}{b}$ für $a=3$. % Hinweis: Stammfunktion",
        "\\item Zeigen Sie, dass \\textbf{jede} Folge $(a_n)$ mit $a_n \\to 0$ beschränkt ist.",
        "\\[ \\sum_{k=1}^{n} k = \\frac{n(n+1)}{2} \\]",
        "Ein ganz gewöhnlicher Satz ohne Befehle, aber mit Umlauten: Äpfel, Öl, Übung.",
        "\\end{enumerate}",
    };
    for (int i = 0; i < lines; ++i)
        text += QByteArray(pattern[i % 6]) + "\r\n";
    return text;
}

// Read, shown, painted: what the window does when a task is selected.
qint64 showOnce(QPlainTextEdit &editor, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    EditorFile file;
    QString error;
    if (!EditorFile::read(path, file, &error))
        return -1;
    if (auto *source = qobject_cast<SourceEditor *>(&editor))
        source->setSourceText(file.text);
    else
        editor.setPlainText(file.text);
    editor.document()->setModified(false);
    editor.repaint();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1000;
}

// The source editor colours the lines below the screen in steps afterwards.
qint64 colourRest(SourceEditor &editor)
{
    QElapsedTimer timer;
    timer.start();
    while (!editor.fullyHighlighted())
        QApplication::processEvents();
    return timer.nsecsElapsed() / 1000;
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Aufgabe.tex"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(sampleSource(5000));
    }

    // The plain editor as it was: a proportional font, wrapped at the width.
    QPlainTextEdit plain;
    QFont font = plain.font();
    font.setPixelSize(15);
    plain.setFont(font);
    plain.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The plain editor in the source editor's fixed-width font: what the font costs alone.
    QPlainTextEdit plainFixed;
    SourceEditor coloured;
    coloured.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The source editor without colours: what line numbers and marks cost alone.
    SourceEditor uncoloured;
    uncoloured.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    uncoloured.setHighlighting(false);
    plainFixed.setFont(coloured.font());
    plainFixed.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (QPlainTextEdit *e : {&plain, &plainFixed, static_cast<QPlainTextEdit *>(&coloured), static_cast<QPlainTextEdit *>(&uncoloured)}) {
        e->resize(900, 700);
        e->show();
    }
    QApplication::processEvents();

    constexpr int Rounds = 9;
    std::vector<qint64> plainTimes;
    std::vector<qint64> plainFixedTimes;
    std::vector<qint64> colouredTimes;
    std::vector<qint64> uncolouredTimes;
    std::vector<qint64> restTimes;
    for (int round = 0; round < Rounds; ++round) {
        // An empty editor between selections, as a topic in between leaves it.
        plain.clear();
        plainFixed.clear();
        coloured.clear();
        uncoloured.clear();
        plainTimes.push_back(showOnce(plain, path));
        plainFixedTimes.push_back(showOnce(plainFixed, path));
        colouredTimes.push_back(showOnce(coloured, path));
        restTimes.push_back(colourRest(coloured));
        uncolouredTimes.push_back(showOnce(uncoloured, path));
    }
    const qint64 p = median(plainTimes);
    const qint64 c = median(colouredTimes);
    std::printf("Aufgabe.tex with 5000 lines, median of %d: plain editor %.1f ms, "
                "source editor with LaTeX colours %.1f ms, ratio %.2f (target <= 1.5); "
                "source editor without colours %.1f ms; the lines below the screen coloured "
                "in steps afterwards in %.1f ms; the plain editor in the fixed-width font %.1f ms\n",
                Rounds, p / 1000.0, c / 1000.0, double(c) / double(p), median(uncolouredTimes) / 1000.0,
                median(restTimes) / 1000.0, median(plainFixedTimes) / 1000.0);
    return double(c) <= 1.5 * double(p) ? 0 : 1;
}
