#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/programvalues.h"
#include "typeset/pdfchain.h"
#include "typeset/pdfregeneration.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/texts.h"
#include "testtools.h"
#include "texcollection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using Kind = FakeDialogs::Kind;
using Document = PdfChain::Document;

namespace {

const QString Root = TexCollection::Root;

struct Recorder {
    QStringList events;
    PdfRegeneration::Callbacks callbacks(FakeDialogs &dialogs)
    {
        return {
            [this, &dialogs] {
                // The help page comes before the notice and any program.
                events << (dialogs.shown.isEmpty() ? QStringLiteral("help") : QStringLiteral("help late"));
            },
            [this, &dialogs] {
                events << (dialogs.openNotices == 1 ? QStringLiteral("reshow") : QStringLiteral("reshow late"));
            },
            {},
        };
    }
};

} // namespace

class TestPdfChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void argumentStrings_data();
    void argumentStrings();
    void failuresAndMessages_data();
    void failuresAndMessages();
    void hostileRootIsOneArgumentEach_data();
    void hostileRootIsOneArgumentEach();

    void rebuildsBothPdfsWithTheTasksText();
    void linkTaskRebuildsItsTarget();
    void wrongTexDirectory();
    void latexErrorsEndAndLaterRunsWork();
    void errorLeadsToTheSourceLine_data();
    void errorLeadsToTheSourceLine();
    void includeDirectoryReachesTeX();
    void hostileRootBuildsBothPdfsAndRunsNothingElse();

private:
    bool m_haveTools = false;
};

void TestPdfChain::initTestCase()
{
    m_haveTools = haveTexTools();
}

void TestPdfChain::argumentStrings_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QStringList>("expected"); // program, arguments, three times

    const QString r = QStringLiteral("/home/lehrer/Meine Aufgaben/");
    QTest::newRow("problem, root with blanks")
        << int(Document::Problem) << "/usr/local/texmf inc"
        << QStringList{
               "/opt/tex bin/latex",
               R"(-interaction=nonstopmode -output-directory="/home/lehrer/Meine Aufgaben" "/home/lehrer/Meine Aufgaben/UebAufg.tex")",
               "/opt/tex bin/dvips",
               R"(-P pdf -o "/home/lehrer/Meine Aufgaben/UebAufg.ps" "/home/lehrer/Meine Aufgaben/UebAufg.dvi")",
               "/opt/gs dir/gs",
               R"(-sPAPERSIZE=a4 -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="Aufgabe.pdf" -c save pop -f "/home/lehrer/Meine Aufgaben/UebAufg.ps")",
           };
    QTest::newRow("solution, empty include")
        << int(Document::Solution) << ""
        << QStringList{
               "/opt/tex bin/latex",
               R"(-interaction=nonstopmode -output-directory="/home/lehrer/Meine Aufgaben" "/home/lehrer/Meine Aufgaben/UebAufgLoes.tex")",
               "/opt/tex bin/dvips",
               R"(-P pdf -o "/home/lehrer/Meine Aufgaben/UebAufgLoes.ps" "/home/lehrer/Meine Aufgaben/UebAufgLoes.dvi")",
               "/opt/gs dir/gs",
               R"(-sPAPERSIZE=a4 -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="Loesung.pdf" -c save pop -f "/home/lehrer/Meine Aufgaben/UebAufgLoes.ps")",
           };
}

void TestPdfChain::argumentStrings()
{
    QFETCH(int, document);
    QFETCH(QString, include);
    QFETCH(QStringList, expected);

    ProgramValues values;
    values.RootDir = QStringLiteral("/home/lehrer/Meine Aufgaben/");
    values.MikTexDir = QStringLiteral("/opt/tex bin/");
    values.GhostScriptDir = QStringLiteral("/opt/gs dir/");
    values.IncludeDir = include;
    const auto steps = PdfChain::steps(Document(document), values,
                                       ProgramNames::of(ProgramNames::Platform::Posix), QStringLiteral("gs"));
    QStringList actual;
    for (const PdfChain::Step &s : steps)
        actual << s.program << s.arguments;
    QCOMPARE(actual, expected);
}

void TestPdfChain::hostileRootIsOneArgumentEach_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("texNamesRoot"); // latex is given the wrapper's full path

    QTest::newRow("quote injects Ghostscript code")
        << R"(/home/lehrer/p" -c "(INJECTED) = flush" -f "/)" << false;
    QTest::newRow("component ending in a backslash") << R"(/home/lehrer/a\/b\/)" << false;
    QTest::newRow("backslash before a quote") << R"(/srv/x\\"y/)" << false;
    QTest::newRow("command substitution and semicolon") << "/srv/$(touch x); y z/" << true;
    QTest::newRow("TeX comment and active characters") << "/srv/50% ~neu^2/" << false;
    QTest::newRow("line break") << "/srv/zwei\nZeilen/" << false;
    QTest::newRow("ordinary blanks") << "/home/lehrer/Meine Aufgaben/" << true;
}

void TestPdfChain::hostileRootIsOneArgumentEach()
{
    QFETCH(QString, root);
    QFETCH(bool, texNamesRoot);

    ProgramValues values;
    values.RootDir = root;
    values.IncludeDir = root + QStringLiteral("inc");
    values.MikTexDir = QStringLiteral("/usr/bin/");
    values.GhostScriptDir = QStringLiteral("/usr/bin/");
    for (const Document document : {Document::Problem, Document::Solution}) {
        const QString base = PdfChain::wrapperBase(document);
        const auto steps = PdfChain::steps(document, values, ProgramNames::of(ProgramNames::Platform::Posix),
                                           QStringLiteral("gs"));
        QCOMPARE(steps.size(), 3);
        const QString wrapper = (texNamesRoot ? root : QString()) + base + QStringLiteral(".tex");
        QCOMPARE(SplitCommandLine(steps[0].arguments),
                 (QStringList{"-interaction=nonstopmode", "-output-directory=" + root.chopped(1), wrapper}));
        QCOMPARE(SplitCommandLine(steps[1].arguments),
                 (QStringList{"-P", "pdf", "-o", root + base + ".ps", root + base + ".dvi"}));
        QCOMPARE(SplitCommandLine(steps[2].arguments),
                 (QStringList{"-sPAPERSIZE=a4", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                              "-sOutputFile=" + PdfChain::pdfName(document), "-c", "save", "pop", "-f",
                              root + base + ".ps"}));
    }
}

void TestPdfChain::failuresAndMessages_data()
{
    QTest::addColumn<QStringList>("failing"); // steps that cannot be started
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("reshown");

    const QStringList all{"P latex", "P dvips", "P gs", "S latex", "S dvips", "S gs"};
    const QString p = Texts::ProblemPdfFailed;
    const QString s = Texts::SolutionPdfFailed();

    QTest::newRow("everything starts") << QStringList() << all << QStringList() << true;
    QTest::newRow("problem latex fails, solution starts")
        << QStringList{"P latex"} << QStringList{"S latex", "S dvips", "S gs"} << QStringList{p} << true;
    QTest::newRow("problem Ghostscript fails")
        << QStringList{"P gs"} << QStringList{"P latex", "P dvips", "S latex", "S dvips", "S gs"}
        << QStringList{p} << true;
    QTest::newRow("solution dvips fails")
        << QStringList{"S dvips"} << QStringList{"P latex", "P dvips", "P gs", "S latex"} << QStringList{s}
        << false;
    QTest::newRow("neither chain starts") << QStringList{"P latex", "S latex"} << QStringList()
                                          << QStringList{p, s} << false;
}

void TestPdfChain::failuresAndMessages()
{
    QFETCH(QStringList, failing);
    QFETCH(QStringList, started);
    QFETCH(QStringList, messages);
    QFETCH(bool, reshown);

    Fixture fx;
    ProgramValues values;
    values.RootDir = fx.dir(QStringLiteral("root/"));
    values.MikTexDir = QStringLiteral("/tex/");
    values.GhostScriptDir = QStringLiteral("/gs/");
    const QString task = fx.dir(QStringLiteral("root/T/_001/"));
    FakeDialogs dialogs;
    Recorder rec;
    QStringList ran;
    int noticeMissing = 0;

    // Stands in for the programs: writes what each would write, so the next step runs.
    auto runner = [&](const QString &program, const QString &parameters, const QString &workingDir, int,
                      bool wait, Dialogs &, const QProcessEnvironment &) {
        const bool solution = parameters.contains(QStringLiteral("UebAufgLoes"));
        const QString name = QFileInfo(program).fileName();
        const QString step = QString(solution ? u'S' : u'P') + u' ' + name;
        if (dialogs.openNotices != 1 || !wait || workingDir + u'/' != task)
            ++noticeMissing;
        if (failing.contains(step))
            return false;
        ran << step;
        // Each writes where its arguments say: latex into its output directory, dvips
        // after -o, Ghostscript its -sOutputFile.
        const QStringList args = SplitCommandLine(parameters);
        QString out;
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i].startsWith(QStringLiteral("-output-directory=")))
                out = args[i].mid(18) + (solution ? "/UebAufgLoes.dvi" : "/UebAufg.dvi");
            else if (args[i] == QStringLiteral("-o") && i + 1 < args.size())
                out = args[i + 1];
            else if (args[i].startsWith(QStringLiteral("-sOutputFile=")))
                out = args[i].mid(13);
        }
        if (out.startsWith(values.RootDir))
            ++noticeMissing; // a scratch file in the collection
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        return true;
    };
    PdfRegeneration regeneration(values, dialogs, rec.callbacks(dialogs), runner,
                                 ProgramNames::of(ProgramNames::Platform::Posix));

    QCOMPARE(regeneration.run(task), reshown);

    QCOMPARE(ran, started);
    QCOMPARE(dialogs.messages(), messages);
    QCOMPARE(noticeMissing, 0);
    QCOMPARE(dialogs.texts(Kind::Notice), QStringList{Texts::PdfNotice});
    QCOMPARE(dialogs.openNotices, 0);
    QStringList events{"help"};
    if (reshown)
        events << "reshow";
    QCOMPARE(rec.events, events);
    QCOMPARE(values.GhostScriptExe, QStringLiteral("gs"));
}

void TestPdfChain::rebuildsBothPdfsWithTheTasksText()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("Analysis/_001"), "Bestimme die Zitronenfalterkurve.",
                                "Die Ableitung ist Schmetterling.");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Aufgabe.pdf"), "alt");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    FakeDialogs dialogs;
    Recorder rec;
    PdfRegeneration regeneration(c.values, dialogs, rec.callbacks(dialogs));

    QVERIFY(regeneration.run(task));

    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(rec.events, (QStringList{"help", "reshow"}));
    QCOMPARE(dialogs.openNotices, 0);
    const QString problem = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(problem.contains(QStringLiteral("Zitronenfalterkurve")), qPrintable(problem));
    QVERIFY2(!problem.contains(QStringLiteral("Schmetterling")), qPrintable(problem));
    const QString solution = pdfText(task + QStringLiteral("Loesung.pdf"));
    QVERIFY2(solution.contains(QStringLiteral("Zitronenfalterkurve")), qPrintable(solution));
    QVERIFY2(solution.contains(QStringLiteral("Schmetterling")), qPrintable(solution));
    // No scratch file in the collection: the chain works in a temporary directory.
    const QStringList rootFiles = QDir(c.root).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : rootFiles)
        QVERIFY2(name.endsWith(QStringLiteral(".tex")) || name.endsWith(QStringLiteral(".pdf")), qPrintable(name));
}

void TestPdfChain::linkTaskRebuildsItsTarget()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    c.writeTask(QStringLiteral("Analysis/_001"), "Ziel der Verknuepfung Kolibri.", "Antwort Kolibri.");
    c.fx.link(Root + QStringLiteral("Wiederholung/_001"), QStringLiteral("Verweis"),
              QStringLiteral("Analysis\\_001"));
    CollectionTree tree;
    tree.setRootDir(c.root);
    LoadCollection(tree);
    const TreeNode *link = nullptr;
    tree.forEach([&link](TreeNode *n) {
        if (n->label == QStringLiteral("Verweis"))
            link = n;
    });
    QVERIFY(link);

    FakeDialogs dialogs;
    Recorder rec;
    PdfRegeneration regeneration(c.values, dialogs, rec.callbacks(dialogs));
    QVERIFY(regeneration.run(NodePath(link)));

    QVERIFY(pdfText(c.root + QStringLiteral("Analysis/_001/Loesung.pdf")).contains(QStringLiteral("Antwort Kolibri")));
    QVERIFY(pdfText(c.root + QStringLiteral("Analysis/_001/Aufgabe.pdf")).contains(QStringLiteral("Kolibri")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("Wiederholung/_001/Aufgabe.pdf")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("Wiederholung/_001/Loesung.pdf")));
}

void TestPdfChain::wrongTexDirectory()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("Analysis/_001"), "Text.", "Text.");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    c.values.MikTexDir = c.fx.root() + QStringLiteral("kein TeX/");
    FakeDialogs dialogs;
    Recorder rec;
    PdfRegeneration regeneration(c.values, dialogs, rec.callbacks(dialogs));

    QVERIFY(!regeneration.run(task));

    const QString started = QStringLiteral("2 ") + QString::fromLocal8Bit(strerror(ENOENT));
    QCOMPARE(dialogs.messages(),
             (QStringList{started, Texts::ProblemPdfFailed, started, Texts::SolutionPdfFailed()}));
    // The help page stays: no re-show.
    QCOMPARE(rec.events, QStringList{"help"});
    QCOMPARE(dialogs.openNotices, 0);
    QCOMPARE(readAll(task + QStringLiteral("Loesung.pdf")), QByteArray("alt"));
}

void TestPdfChain::latexErrorsEndAndLaterRunsWork()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString good = c.writeTask(QStringLiteral("A/_001"), "Erste Aufgabe Pinguin.", "Loesung Pinguin.");
    // An undefined command: latex goes on in nonstopmode and would still make a page,
    // but a document with errors is not made.
    const QString faulty = c.writeTask(QStringLiteral("A/_002"), "Zeile eins.\n\n\\gibtsnicht Zweite Aufgabe Robbe.",
                                  "Robbe.");
    c.fx.file(Root + QStringLiteral("A/_002/Aufgabe.pdf"), "alt A");
    // A missing input ends latex without any page.
    const QString broken = c.writeTask(QStringLiteral("A/_003"), "Gut.", "Erste Zeile.\n\\input{fehlt}");
    c.fx.file(Root + QStringLiteral("A/_003/Aufgabe.pdf"), "alt");
    c.fx.file(Root + QStringLiteral("A/_003/Loesung.pdf"), "alt");
    FakeDialogs dialogs;
    Recorder rec;
    PdfRegeneration regeneration(c.values, dialogs, rec.callbacks(dialogs));

    QVERIFY(regeneration.run(good));
    QCOMPARE(dialogs.messages(), QStringList());

    // Both chains meet the error in Aufgabe.tex; the old PDF stays, none is made anew,
    // and the task is shown again.
    dialogs.shown.clear();
    rec.events.clear();
    QVERIFY(regeneration.run(faulty));
    const QString undefined = QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 3: Unbekannter Befehl – Undefined control sequence.");
    QCOMPARE(dialogs.messages(), (QStringList{undefined, undefined}));
    QCOMPARE(readAll(faulty + QStringLiteral("Aufgabe.pdf")), QByteArray("alt A"));
    QVERIFY(!QFileInfo::exists(faulty + QStringLiteral("Loesung.pdf")));
    QCOMPARE(rec.events, (QStringList{"help", "reshow"}));

    // The problem compiles and is replaced; the solution's error is in its own file.
    dialogs.shown.clear();
    QVERIFY(regeneration.run(broken));
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("LaTeX-Fehler in Loesung.tex, Zeile 2: Datei nicht gefunden – LaTeX Error: File `fehlt.tex' not found.")});
    QVERIFY(pdfText(broken + QStringLiteral("Aufgabe.pdf")).contains(QStringLiteral("Gut")));
    QCOMPARE(readAll(broken + QStringLiteral("Loesung.pdf")), QByteArray("alt"));

    // Repaired, the same task builds again.
    c.fx.file(Root + QStringLiteral("A/_003/Loesung.tex"), "Auch repariert.\n");
    dialogs.shown.clear();
    QVERIFY(regeneration.run(broken));
    QCOMPARE(dialogs.messages(), QStringList());
    QVERIFY(pdfText(broken + QStringLiteral("Loesung.pdf")).contains(QStringLiteral("Auch repariert")));
    QCOMPARE(dialogs.openNotices, 0);
    // Nothing but the wrappers' scratch files in the root: no half-made PDF.
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("UebAufg.pdf")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("UebAufgLoes.pdf")));
}

void TestPdfChain::errorLeadsToTheSourceLine_data()
{
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QString>("text"); // the message
    QTest::addColumn<int>("line");     // where "Zur Stelle" leads; 0: not offered

    QTest::newRow("environment left open at line 12")
        << QByteArray("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n\\begin{itemize}\n\\item x")
        << QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 12: Umgebung nicht geschlossen – LaTeX Error: "
                          "\\begin{itemize} on input line 12 ended by \\end{document}.")
        << 12;
    // latex tells only its terminal and stops: the log's last lines say where.
    QTest::newRow("line of 300,000 characters")
        << QByteArray("Kurz.\n") + QByteArray(300000, 'x')
        << QStringLiteral("LaTeX ist ohne erkennbare Fehlermeldung gescheitert.\r\n"
                          "Die letzten Zeilen des Protokolls:\r\n")
        << 0;
}

void TestPdfChain::errorLeadsToTheSourceLine()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    QFETCH(QByteArray, problem);
    QFETCH(QString, text);
    QFETCH(int, line);
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("A/_001"), problem, "Loesung.");
    FakeDialogs dialogs;
    dialogs.chooseAnswers = {1};
    Recorder rec;
    PdfRegeneration::Callbacks callbacks = rec.callbacks(dialogs);
    QString openedPath;
    int openedLine = 0;
    callbacks.goToSource = [&](const QString &path, int at) {
        openedPath = path;
        openedLine = at;
    };
    PdfRegeneration regeneration(c.values, dialogs, callbacks);
    QVERIFY(regeneration.run(task));

    // The notice, the problem's error and, unless "Zur Stelle" went to the first one,
    // the solution's.
    QCOMPARE(dialogs.shown.size(), line > 0 ? 2 : 3);
    QCOMPARE(dialogs.shown.first().kind, FakeDialogs::Kind::Notice);
    const FakeDialogs::Shown &first = dialogs.shown.at(1);
    QVERIFY2(first.text.startsWith(text), qPrintable(first.text));
    // Not behind the notice: it went before the message came.
    QVERIFY(!first.covered);
    if (line > 0) {
        QCOMPARE(first.kind, FakeDialogs::Kind::Choose);
        QCOMPARE(first.buttons, (QStringList{"OK", "Zur Stelle"}));
        QCOMPARE(openedPath, task + QStringLiteral("Aufgabe.tex"));
        QCOMPARE(openedLine, line);
        const QString record = regeneration.record().problem;
        QVERIFY2(record.contains(QStringLiteral("-interaction=nonstopmode")), qPrintable(record));
        QVERIFY2(record.contains(QStringLiteral("on input line 12")), qPrintable(record));
    } else {
        QCOMPARE(first.kind, FakeDialogs::Kind::Message);
        QVERIFY2(first.text.contains(QStringLiteral("Aufgabe.tex")), qPrintable(first.text));
        QVERIFY(openedPath.isEmpty());
    }
}

void TestPdfChain::includeDirectoryReachesTeX()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    c.fx.file(QStringLiteral("gemeinsame Dateien/kopf.tex"), "Gemeinsamer Kopf Seeadler.\n");
    c.values.IncludeDir = c.fx.root() + QStringLiteral("gemeinsame Dateien");
    const QString task = c.writeTask(QStringLiteral("A/_001"), "\\input{kopf} Eigene Zeile.", "Fertig.");
    FakeDialogs dialogs;
    Recorder rec;
    PdfRegeneration regeneration(c.values, dialogs, rec.callbacks(dialogs));

    QVERIFY(regeneration.run(task));
    const QString text = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Gemeinsamer Kopf Seeadler")), qPrintable(text));
}

void TestPdfChain::hostileRootBuildsBothPdfsAndRunsNothingElse()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    // Every trick at once: a quote that would end the argument and pass PostScript to
    // Ghostscript, a component ending in a backslash, a command substitution, a
    // semicolon and blanks.
    const QString hostile = QStringLiteral(R"(Sammlung p" -c "(INJECTED) = flush" -f "x\/a\ $(touch PWNED); b)");
    Fixture fx;
    const QString root = fx.dir(hostile + u'/');
    QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    fx.file(hostile + QStringLiteral("/UebAufg.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    fx.file(hostile + QStringLiteral("/UebAufgLoes.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\par Loesung:\n"
            "\\input{Loesung}\n\\end{document}\n");
    fx.task(hostile + QStringLiteral("/T/_001"), QStringLiteral("Aufgabe"));
    fx.file(hostile + QStringLiteral("/T/_001/Aufgabe.tex"), "Frage Feldhase.\n");
    fx.file(hostile + QStringLiteral("/T/_001/Loesung.tex"), "Antwort Feldhase.\n");
    const QString task = root + QStringLiteral("T/_001/");

    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    FakeDialogs dialogs;
    Recorder rec;
    // The real runner, with a record of what it was asked to start.
    QStringList started;
    auto runner = [&started](const QString &program, const QString &parameters, const QString &workingDir,
                             int showMode, bool wait, Dialogs &d, const QProcessEnvironment &env) {
        started << QFileInfo(program).fileName() + u' ' + QString::number(SplitCommandLine(parameters).size());
        return RunProgram(program, parameters, workingDir, showMode, wait, d, env);
    };
    PdfRegeneration regeneration(values, dialogs, rec.callbacks(dialogs), runner, ProgramNames::native());

    QVERIFY(regeneration.run(task));

    QCOMPARE(dialogs.messages(), QStringList());
    // TeX Live's latex gets no -include-directory= (it would warn on every run).
    QCOMPARE(started, (QStringList{"latex 3", "dvips 5", "gs 11", "latex 3", "dvips 5", "gs 11"}));
    const QString problem = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(problem.contains(QStringLiteral("Frage Feldhase")), qPrintable(problem));
    const QString solution = pdfText(task + QStringLiteral("Loesung.pdf"));
    QVERIFY2(solution.contains(QStringLiteral("Antwort Feldhase")), qPrintable(solution));
    // Nothing ran the substitution, wherever it would have run.
    QDirIterator it(fx.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(it.next().endsWith(QStringLiteral("PWNED")) == false, qPrintable(it.filePath()));
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
}

QTEST_GUILESS_MAIN(TestPdfChain)
#include "tst_pdfchain.moc"
