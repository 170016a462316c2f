/*
 * Exercises the editor, find bar, document viewer and protocol window as real widgets: a test sets
 * a text or loads a PDF, calls methods or sends keys, and reads the outcome from cursors, labels
 * and text formats. Focus, page changes and stepwise colouring settle in the event loop, so such
 * tests wait for the window first and use the QTRY macros. The PDF tests take their documents from
 * the folder in the macro ZETTORA_EXAMPLES and depend on the pages and words in them. Lines,
 * columns and pages count from 0 in the code, from 1 where the user sees or enters them.
 */
#include "ui/editorpanel.h"
#include "ui/findbar.h"
#include "ui/latexhighlighter.h"
#include "ui/pdfhitview.h"
#include "ui/pdfviewer.h"
#include "ui/protocolwindow.h"
#include "ui/sourceeditor.h"
#include "util/texts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

// The source editor, its find bar and colours, and the document view's controls.
class TestSourceEditor : public QObject
{
    Q_OBJECT
private slots:
    void highlighting_data();
    void highlighting();
    void longTextColouredInSteps();
    void partners_data();
    void partners();
    void goToLine();
    void findAndReplace();
    void keysOfThePanel();
    void documentViewZoomAndPages();
    void documentFindStepsThroughHits_data();
    void documentFindStepsThroughHits();
    void documentFindKeysAndMarks();
    void protocolWindow();
};

namespace {

// The colour class of the character at column in line: "command", "comment",
// "math", "environment", "brace" or "-", read from the highlighter's formats.
QString classAt(SourceEditor &editor, int line, int column)
{
    // Blocks count from 0, so line is one less than the number a user would name.
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        // A range covers start up to, but not including, start + length. Ranges that do not hold
        // the column are passed over.
        if (column < r.start || column >= r.start + r.length)
            continue;
        const QColor c = r.format.foreground().color();
        // Comments are recognised by their slant and environments by their weight, before the
        // colour is looked at. Giving another class an italic or bold format in the highlighter
        // would make this function name it wrongly.
        if (r.format.fontItalic())
            return QStringLiteral("comment");
        if (r.format.fontWeight() == QFont::Bold)
            return QStringLiteral("environment");
        // The colours have to be exactly those that the highlighter sets. Changing one there
        // without changing it here makes the class come out as "-".
        if (c == QColor(0x00, 0x33, 0x99))
            return QStringLiteral("command");
        if (c == QColor(0x00, 0x70, 0x20))
            return QStringLiteral("math");
        if (c == QColor(0xa0, 0x30, 0x00))
            return QStringLiteral("brace");
    }
    return QStringLiteral("-");
}

} // namespace

void TestSourceEditor::highlighting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind");

    // Column 6 is the t behind the backslash at column 5; the brace of the next row is at column
    // 12.
    QTest::newRow("command") << "Text \\textbf{x}" << 0 << 6 << "command";
    QTest::newRow("brace") << "Text \\textbf{x}" << 0 << 12 << "brace";
    QTest::newRow("plain text") << "Text \\textbf{x}" << 0 << 1 << "-";
    QTest::newRow("comment") << "a % \\textbf{x}" << 0 << 5 << "comment";
    // The backslash at column 2 takes the percent sign's meaning away, so the word behind it has
    // to stay plain.
    QTest::newRow("escaped percent is no comment") << "50\\% mehr" << 0 << 6 << "-";
    QTest::newRow("inline math") << "a $x^2$ b" << 0 << 4 << "math";
    QTest::newRow("after inline math") << "a $x^2$ b" << 0 << 8 << "-";
    // Open math has to be handed on from one line to the next: y stands in a line that has no
    // opening sign of its own.
    QTest::newRow("math over two lines") << "a $x +\ny$ b" << 1 << 0 << "math";
    QTest::newRow("after math over two lines") << "a $x +\ny$ b" << 1 << 3 << "-";
    QTest::newRow("display math") << "$$\na+b\n$$ c" << 1 << 1 << "math";
    QTest::newRow("bracket math") << "\\[ a \\]\nb" << 0 << 3 << "math";
    QTest::newRow("bracket math ends") << "\\[ a \\]\nb" << 1 << 0 << "-";
    // The two signs in the middle close one formula and open the next. Taken as a $$ they would
    // start display math instead, so what a sign means depends on whether math is open.
    QTest::newRow("two inline maths in a row") << "$a$$b$ c" << 0 << 4 << "math";
    QTest::newRow("begin with its name") << "\\begin{itemize}" << 0 << 9 << "environment";
    QTest::newRow("end with its name") << "x\n\\end{itemize}" << 1 << 3 << "environment";
    // The dollar sign inside the comment must not close the math. It stays open into the second
    // line, where the sign at column 1 closes it and the c at column 3 is plain. Had the comment's
    // sign counted, the second line would open new math and c would be coloured.
    QTest::newRow("math paused by a comment") << "$a % $ im Kommentar\nb$ c" << 1 << 3 << "-";
}

void TestSourceEditor::highlighting()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, kind);
    SourceEditor editor;
    editor.setPlainText(text);
    // Read directly after setPlainText(), without an event loop in between: this way of setting a
    // text has coloured it by the time it returns.
    QCOMPARE(classAt(editor, line, column), kind);
    // Plain: no colours at all.
    editor.setHighlighting(false);
    editor.setPlainText(text);
    QCOMPARE(classAt(editor, line, column), QStringLiteral("-"));
}

void TestSourceEditor::longTextColouredInSteps()
{
    // Math and comments that run over many lines, across the steps' boundaries.
    QString text;
    // Math opened in one line is closed in the next, as $a with b$, \[ with \] and $$y with z$$. A
    // step that began without the state of the line before it would therefore colour its first
    // line wrongly.
    const QStringList pattern = {QStringLiteral("\\section{Teil} $a"), QStringLiteral("b$ % Kommentar {x}"),
                                 QStringLiteral("\\[ \\frac{1}{2}"), QStringLiteral("x \\] und $$y"),
                                 QStringLiteral("z$$ \\begin{itemize}"), QStringLiteral("Text {}{} ohne")};
    for (int i = 0; i < 3000; ++i)
        text += pattern[(i * 7 + i / 5) % pattern.size()] + u'\n';
    SourceEditor stepped;
    stepped.resize(500, 300);
    stepped.show();
    stepped.setSourceText(text);
    // Shows that setSourceText() returned with work left. Without this the comparison below could
    // pass without the steps having been used.
    QVERIFY(!stepped.fullyHighlighted());
    // The remaining steps need the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY(stepped.fullyHighlighted());
    // The same colours as the highlighter gives line by line.
    SourceEditor whole;
    whole.setPlainText(text);
    // Returns the first line whose classes differ, or -1 if there is none, so a failure names the
    // place. Columns beyond the end of a line have no format and give "-" on both sides.
    const auto same = [&](int from, int to) {
        for (int line = from; line < to; ++line)
            for (int column = 0; column < pattern.first().size(); ++column)
                if (classAt(stepped, line, column) != classAt(whole, line, column))
                    return line;
        return -1;
    };
    QCOMPARE(same(0, 3000), -1);
    // Typing after the steps: a "$" opened in line 10 colours the lines below anew.
    QTextCursor cursor(stepped.document()->findBlockByNumber(10));
    // Inserted at the start of the line, this sign opens math that the one before the a then
    // closes. The line used to end with math open and now ends without it, so the change has to
    // run on into the lines below.
    cursor.insertText(QStringLiteral("$"));
    QTextCursor again(whole.document()->findBlockByNumber(10));
    again.insertText(QStringLiteral("$"));
    QCOMPARE(same(0, 3000), -1);
}

void TestSourceEditor::partners_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("partner"); // the partner's text; empty: none

    const QString nested = QStringLiteral("\\begin{itemize}\n\\item \\begin{itemize}\\item a\\end{itemize}\n"
                                          "\\end{itemize}");
    // The braces at 5 and 10 belong together; the pair at 7 and 9 lies inside them and has to be
    // counted past.
    QTest::newRow("opening brace") << "\\frac{a{b}}{c}" << 5 << "}";
    QTest::newRow("closing brace") << "\\frac{a{b}}{c}" << 10 << "{";
    // The brace behind the backslash is text. The partner is the last character.
    QTest::newRow("escaped brace is skipped") << "{a\\}b}" << 0 << "}";
    QTest::newRow("no partner") << "{a" << 0 << "";
    QTest::newRow("begin finds its own end") << nested << 3 << "\\end{itemize}";
    // The position lies inside the closing \end{itemize}, near its end. Like the 3 of the row
    // above, it shows that the cursor may stand within the command and need not be at its start.
    QTest::newRow("end finds its own begin") << nested << int(nested.size()) - 2 << "\\begin{itemize}";
    QTest::newRow("unclosed environment") << QStringLiteral("\\begin{center}\nText") << 2 << "";
}

void TestSourceEditor::partners()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, partner);
    SourceEditor editor;
    editor.setPlainText(text);
    // The result is a range of positions, from first up to but not including second. A first of -1
    // stands for no partner.
    const auto found = editor.partnerOf(position);
    if (partner.isEmpty()) {
        QCOMPARE(found.first, -1);
        return;
    }
    QVERIFY(found.first >= 0);
    QCOMPARE(text.mid(found.first, found.second - found.first), partner);
    // Both ends of the nested text read the same, so the text alone cannot tell which one was
    // found. The outer one is the one that reaches the end of the text.
    if (partner == QLatin1String("\\end{itemize}"))
        QCOMPARE(found.second, int(text.size())); // the outer one, not the inner
}

void TestSourceEditor::goToLine()
{
    SourceEditor editor;
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    editor.setPlainText(lines.join(u'\n'));
    editor.resize(400, 200);
    editor.show();
    // Without a shown window the viewport would not have its final size, and the check of the
    // cursor's place would mean little.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.goToLine(120);
    QCOMPARE(editor.textCursor().blockNumber(), 119);
    QCOMPARE(editor.textCursor().positionInBlock(), 0);
    QVERIFY(editor.viewport()->rect().contains(editor.cursorRect())); // shown, not only placed
    // A number past the end goes to the last line, the 200th, and is not refused.
    editor.goToLine(5000);
    QCOMPARE(editor.textCursor().blockNumber(), 199);
    // The margin is wide enough for the numbers.
    QVERIFY(editor.lineNumberAreaWidth() > editor.fontMetrics().horizontalAdvance(QStringLiteral("200")));
    QVERIFY(QFontInfo(editor.font()).fixedPitch());
}

void TestSourceEditor::findAndReplace()
{
    // The bar works on a plain QPlainTextEdit and needs nothing from SourceEditor or its panel.
    QPlainTextEdit editor;
    FindBar bar(&editor);
    editor.setPlainText(QStringLiteral("Apfel und apfel\nund noch ein Apfel"));
    bar.findEdit->setText(QStringLiteral("apfel"));

    // Without regard to case there are three hits, starting at 0, 10 and 29. The search begins at
    // the cursor, which is at the start after the text was set.
    QVERIFY(bar.findNext());
    QCOMPARE(editor.textCursor().selectionStart(), 0);
    QVERIFY(bar.findNext());
    QCOMPARE(editor.textCursor().selectionStart(), 10);
    QVERIFY(bar.findPrevious());
    QCOMPARE(editor.textCursor().selectionStart(), 0);
    // Round the start to the last one.
    QVERIFY(bar.findPrevious());
    QCOMPARE(editor.textCursor().selectionStart(), 29);

    bar.matchCaseBox->setChecked(true);
    // The search goes on from the cursor, so it is put back. From here the capital at 0 has to be
    // passed over for the lower-case word at 10.
    editor.moveCursor(QTextCursor::Start);
    QVERIFY(bar.findNext());
    QCOMPARE(editor.textCursor().selectionStart(), 10);
    bar.findEdit->setText(QStringLiteral("Birne"));
    QVERIFY(!bar.findNext());
    QCOMPARE(bar.statusLabel->text(), Texts::NotFound);

    bar.matchCaseBox->setChecked(false);
    bar.findEdit->setText(QStringLiteral("apfel"));
    bar.replaceEdit->setText(QStringLiteral("Birne"));
    editor.moveCursor(QTextCursor::Start);
    bar.replaceOne(); // finds the first
    bar.replaceOne(); // replaces it, finds the next
    QCOMPARE(editor.toPlainText(), QStringLiteral("Birne und apfel\nund noch ein Apfel"));
    // One of the three was replaced above; the two at 10 and 29 are left. The return value is the
    // number of replacements, and the label reports the same number.
    QCOMPARE(bar.replaceAll(), 2);
    QCOMPARE(editor.toPlainText(), QStringLiteral("Birne und Birne\nund noch ein Birne"));
    QCOMPARE(bar.statusLabel->text(), Texts::Replaced(2));
    // All at once is one step back.
    editor.undo();
    QCOMPARE(editor.toPlainText(), QStringLiteral("Birne und apfel\nund noch ein Apfel"));

    // A file that is only shown is not changed.
    editor.setReadOnly(true);
    // The read-only state has to be respected by the bar itself, because a QTextCursor would still
    // change the text of a read-only editor.
    QCOMPARE(bar.replaceAll(), 0);
    QCOMPARE(editor.toPlainText(), QStringLiteral("Birne und apfel\nund noch ein Apfel"));
}

void TestSourceEditor::keysOfThePanel()
{
    EditorPanel panel;
    panel.editor->setPlainText(QStringLiteral("eins zwei\ndrei zwei"));
    panel.resize(600, 300);
    panel.show();
    // Key events and focus need an active window, not just a visible one.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.editor->setFocus();
    QTextCursor c = panel.editor->textCursor();
    // Selects the first "zwei", positions 5 to 9. The second one starts at 15, which the F3 check
    // below relies on.
    c.setPosition(5);
    c.setPosition(9, QTextCursor::KeepAnchor);
    panel.editor->setTextCursor(c);

    QTest::keyClick(panel.editor, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(panel.findBar->isVisible());
    QCOMPARE(panel.findBar->findEdit->text(), QStringLiteral("zwei")); // the selection
    QVERIFY(!panel.findBar->replaceEdit->isVisible());
    // The key goes to the search field while the cursor moves in the editor, so stepping works
    // without leaving the bar.
    QTest::keyClick(panel.findBar->findEdit, Qt::Key_F3);
    QCOMPARE(panel.editor->textCursor().selectionStart(), 15);
    QTest::keyClick(panel.findBar->findEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(panel.editor->textCursor().selectionStart(), 5);
    QTest::keyClick(panel.findBar->findEdit, Qt::Key_Escape);
    QTRY_VERIFY(!panel.findBar->isVisible());
    // Closing the bar has to give the focus back, or the next keys would not reach the text.
    QTRY_VERIFY(panel.editor->hasFocus());
    QTest::keyClick(panel.editor, Qt::Key_H, Qt::ControlModifier);
    // Ctrl+H opens the same bar with the replace field, which Ctrl+F left hidden.
    QTRY_VERIFY(panel.findBar->replaceEdit->isVisible());
}

void TestSourceEditor::documentViewZoomAndPages()
{
    PdfViewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(!viewer.printButton->isEnabled()); // nothing shown yet
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/hilfe.pdf"));
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.zoomMode(), QPdfView::ZoomMode::FitToWidth);
    QVERIFY(viewer.printButton->isEnabled());
    QVERIFY(viewer.openExternallyButton->isEnabled());
    QCOMPARE(viewer.pageCountLabel->text(), Texts::PageOf(3));

    auto *view = viewer.findChild<QPdfView *>();
    QVERIFY(view);
    const qreal fitted = view->zoomFactor();
    viewer.zoomIn();
    // A zoom step leaves the fitting mode. In that mode the view would work out its scale from its
    // own width and ignore the factor.
    QCOMPARE(viewer.zoomMode(), QPdfView::ZoomMode::Custom);
    QVERIFY(viewer.zoomFactor() > fitted);
    const qreal larger = viewer.zoomFactor();
    // Ctrl+wheel down zooms out.
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its wheel events. The angle of -120 is
    // one notch towards the user.
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(viewer.zoomFactor() < larger);
    viewer.fitPage();
    QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitInView);
    // Pages count from 0 here and from 1 in the page box: page 2 is the third and last, so the box
    // shows 3 and there is no next page.
    viewer.goToPage(2);
    QTRY_COMPARE(viewer.currentPage(), 2);
    QCOMPARE(viewer.pageBox->value(), 3);
    QVERIFY(!viewer.nextPageButton->isEnabled());

    // The next document keeps the zoom the teacher chose.
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/Aufgabe.pdf"));
    QCOMPARE(viewer.findChild<QPdfView *>()->zoomMode(), QPdfView::ZoomMode::FitInView);
    QCOMPARE(viewer.pageBox->value(), 1);

    QString requested;
    connect(&viewer, &PdfViewer::openExternallyRequested, this, [&](const QString &path) { requested = path; });
    // The viewer reports the wish with the path of the document shown and leaves the opening to
    // whoever is connected; here the path is merely kept.
    viewer.openExternallyButton->click();
    QCOMPARE(requested, QStringLiteral(ZETTORA_EXAMPLES "/Aufgabe.pdf"));

    // After a file that cannot be loaded there is nothing to print, so the button has to go back
    // to its state from before the first document.
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/fehlt.pdf"));
    QVERIFY(!viewer.printButton->isEnabled());
}

void TestSourceEditor::documentFindStepsThroughHits_data()
{
    // The help page: "Verzeichnisse" once on the first and once on the third
    // page, "Arbeitsblatt" three times on the second.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromPage"); // shown before the first search
    QTest::addColumn<QString>("steps"); // n: next, p: previous
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QList<int>>("pages"); // shown after each step

    // The third step passes the last hit and starts again at the first; the step back then goes
    // round the other way to the second. The count in the label follows the hit, not the number of
    // steps.
    QTest::newRow("round the end") << "Verzeichnisse" << 0 << "nnnp"
                                   << QStringList{"1 von 2", "2 von 2", "1 von 2", "2 von 2"} << QList<int>{0, 2, 0, 2};
    QTest::newRow("any case") << "verZEICHNISSE" << 0 << "n" << QStringList{"1 von 2"} << QList<int>{0};
    // The first search starts from the page on view. From the second page the next hit is the one
    // on the third, so the count begins with 2; searching backward from there gives 1.
    QTest::newRow("from the page shown") << "Verzeichnisse" << 1 << "n" << QStringList{"2 von 2"} << QList<int>{2};
    QTest::newRow("backward from the page shown") << "Verzeichnisse" << 1 << "p" << QStringList{"1 von 2"} << QList<int>{0};
    QTest::newRow("on one page") << "Arbeitsblatt" << 0 << "nnnn"
                                 << QStringList{"1 von 3", "2 von 3", "3 von 3", "1 von 3"} << QList<int>{1, 1, 1, 1};
    // Without a hit the page on view stays where it is.
    QTest::newRow("none") << "Quadratur" << 0 << "n" << QStringList{Texts::NoHits} << QList<int>{0};
}

void TestSourceEditor::documentFindStepsThroughHits()
{
    QFETCH(QString, text);
    QFETCH(int, fromPage);
    QFETCH(QString, steps);
    QFETCH(QStringList, told);
    QFETCH(QList<int>, pages);
    PdfViewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/hilfe.pdf"));
    viewer.goToPage(fromPage);
    // The starting page has to be reached before the search, because the first hit is chosen from
    // it.
    QTRY_COMPARE(viewer.currentPage(), fromPage);
    for (int i = 0; i < steps.size(); ++i) {
        // The second argument is true for a search backward.
        const bool found = viewer.findText(text, steps.at(i) == u'p');
        QCOMPARE(found, told.at(i) != Texts::NoHits);
        QCOMPARE(viewer.findBar->statusLabel->text(), told.at(i));
        QTRY_COMPARE(viewer.currentPage(), pages.at(i));
        if (!found)
            continue;
        // The hit is in sight.
        PdfHitView *view = viewer.view();
        // currentHit() is an index into hits() and is used only after the check for a hit. The
        // hit's rectangle is in the page's own measure, so onViewport() has to turn it into pixels
        // at the present zoom and scroll position first.
        const QPdfLink hit = view->hits().at(view->currentHit());
        QVERIFY(view->viewport()->rect().contains(view->onViewport(hit.page(), hit.rectangles().first())));
    }
}

void TestSourceEditor::documentFindKeysAndMarks()
{
    PdfViewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/Loesung.pdf"));
    PdfHitView *view = viewer.view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(viewer.findBar->findEdit->hasFocus());
    // The search in a document ignores case and cannot change anything, so the shared bar hides
    // the controls for both.
    QVERIFY(!viewer.findBar->matchCaseBox->isVisible());
    QVERIFY(!viewer.findBar->replaceEdit->isVisible());
    QTest::keyClicks(viewer.findBar->findEdit, QStringLiteral("Aufgabe"));
    // Return in the field starts the search. F3 and Shift+F3 then step on from the hit it found.
    QTest::keyClick(viewer.findBar->findEdit, Qt::Key_Return);
    QCOMPARE(viewer.findBar->statusLabel->text(), Texts::SearchHitOf(1, 3));
    QTest::keyClick(viewer.findBar->findEdit, Qt::Key_F3);
    QCOMPARE(viewer.findBar->statusLabel->text(), Texts::SearchHitOf(2, 3));
    QTest::keyClick(viewer.findBar->findEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(viewer.findBar->statusLabel->text(), Texts::SearchHitOf(1, 3));

    // The marks lie on the words: the page as rendered is dark inside each hit's
    // place (its letters), not white.
    const auto inked = [&](const QRect &place) {
        // Grabbed anew at each call, so that repeated tries see a page that was rendered in the
        // meantime.
        const QImage page = view->viewport()->grab().toImage();
        int dark = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x)
                dark += page.rect().contains(x, y) && qGray(page.pixel(x, y)) < 160;
        }
        // The limit grows with the place: a word 40 pixels wide needs more than 40 dark ones.
        return dark > place.width(); // a word's strokes, not a stray pixel
    };
    const QList<QPdfLink> hits = view->hits();
    QCOMPARE(hits.size(), 3);
    // Rendering may finish later than the search, so each place is tried until its letters show.
    for (const QPdfLink &hit : hits)
        QTRY_VERIFY(inked(view->onViewport(hit.page(), hit.rectangles().first())));
    // A place of the same size below the last line is blank.
    const QRect last = view->onViewport(hits.last().page(), hits.last().rectangles().first());
    // The counter-check: if the whole view were dark, the places of the hits would pass as well,
    // wherever they lay.
    QVERIFY(!inked(last.translated(0, 4 * last.height())));

    // A new document drops the hits; Esc closes the bar and the document has the focus.
    viewer.showFile(QStringLiteral(ZETTORA_EXAMPLES "/Aufgabe.pdf"));
    QVERIFY(viewer.findBar->statusLabel->text().isEmpty());
    // The bar still holds the word from before. With the old hits dropped, F3 has to search the
    // new document afresh, which has one.
    QTest::keyClick(viewer.findBar->findEdit, Qt::Key_F3);
    QCOMPARE(viewer.findBar->statusLabel->text(), Texts::SearchHitOf(1, 1));
    QTest::keyClick(viewer.findBar->findEdit, Qt::Key_Escape);
    QTRY_VERIFY(!viewer.findBar->isVisible());
    QTRY_VERIFY(viewer.view()->hasFocus());
}

void TestSourceEditor::protocolWindow()
{
    ProtocolWindow window;
    window.showProtocol(QString());
    // An empty protocol is shown as a notice, so that the window does not look broken.
    QCOMPARE(window.text(), Texts::ProtocolNone);
    window.showProtocol(QStringLiteral("latex -interaction=nonstopmode\n  → Rückgabewert 1"));
    QVERIFY(window.text().contains(QStringLiteral("Rückgabewert 1")));
    QVERIFY(window.protocolText->isReadOnly());
}

// Creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestSourceEditor)
#include "tst_sourceeditor.moc"
