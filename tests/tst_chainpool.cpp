#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/chainpool.h"
#include "typeset/programnames.h"
#include "typeset/programvalues.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// Stand-ins for latex, dvips and gs that take the same arguments. The wrapper holds
// "SECONDS MARK": latex waits that long and passes the mark on into the PDF; a mark
// "fail" makes latex stop without a DVI.
const char FakeLatex[] = R"(#!/bin/sh
for a; do case "$a" in -output-directory=*) out="${a#-output-directory=}";; *.tex) w="$a";; esac; done
read -r delay mark < "$w"
sleep "$delay"
[ "$mark" = fail ] && exit 1
printf '%s' "$mark" > "$out/$(basename "$w" .tex).dvi"
)";
const char FakeDvips[] = R"(#!/bin/sh
while [ $# -gt 0 ]; do case "$1" in -o) shift; o="$1";; *.dvi) i="$1";; esac; shift; done
cp "$i" "$o"
)";
const char FakeGs[] = R"(#!/bin/sh
for a; do case "$a" in -sOutputFile=*) o="${a#-sOutputFile=}";; *.ps) i="$a";; esac; done
{ printf '%%PDF-1.4 '; cat "$i"; printf '\n%%%%EOF\n'; } > "$o"
)";

struct Pool {
    Fixture fx;
    FakeDialogs dialogs;
    ProgramValues values;
    QList<ChainPool::Job> jobs;

    Pool()
    {
        const ProgramNames &names = ProgramNames::native();
        const QString bin = fx.dir(QStringLiteral("bin")) + u'/';
        const std::pair<QString, const char *> programs[] = {
            {names.latex, FakeLatex}, {names.dvips, FakeDvips}, {names.ghostScriptExe(bin), FakeGs}};
        for (const auto &[name, script] : programs) {
            const QString path = fx.file(QStringLiteral("bin/") + name, script);
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        }
        values.RootDir = fx.dir(QStringLiteral("root")) + u'/';
        values.MikTexDir = bin;
        values.GhostScriptDir = bin;
    }
    // A job whose wrapper takes seconds and leaves mark in its PDF.
    void add(const QString &seconds, const QByteArray &mark)
    {
        const QString name = QStringLiteral("job%1").arg(jobs.size());
        const QString wrapper = fx.file(QStringLiteral("root/") + name + QStringLiteral(".tex"),
                                        seconds.toLatin1() + ' ' + mark + '\n');
        jobs.append(ChainPool::Job{{wrapper, fx.root() + QStringLiteral("root"), pdf(int(jobs.size()))},
                     {name, name + u'/', values.RootDir + name + u'/', QStringLiteral("Aufgabe.pdf"), {}, 0, {}}});
    }
    QString pdf(int job) const { return fx.root() + QStringLiteral("root/job%1.pdf").arg(job); }
    QByteArray pdfText(int job) const
    {
        QFile f(pdf(job));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

class TestChainPool : public QObject
{
    Q_OBJECT
private slots:
    void resultsReachTheirJobsInAnyOrder();
    void cancelStartsNothingMoreAndKeepsWhatEnded();
};

void TestChainPool::resultsReachTheirJobsInAnyOrder()
{
    Pool p;
    // The first job ends last and the last first.
    p.add(QStringLiteral("0.8"), "eins");
    p.add(QStringLiteral("0.5"), "fail");
    p.add(QStringLiteral("0.2"), "drei");
    p.add(QStringLiteral("0"), "vier");
    QList<int> endOrder;
    ChainPool::Hooks hooks;
    hooks.ended = [&](Dialogs::Progress &, int job, int ended) {
        endOrder.append(job);
        QCOMPARE(ended, endOrder.size());
    };
    ChainPool pool(p.values, p.dialogs);
    pool.setParallel(4);

    const ChainPool::Result result = pool.run(p.jobs, QStringLiteral("Titel"), hooks);

    QVERIFY(!result.canceled);
    QVERIFY(!result.startFailed);
    QCOMPARE(p.dialogs.messages(), QStringList());
    QCOMPARE(endOrder.size(), 4);
    QCOMPARE(result.jobs.size(), 4);
    const QByteArray marks[] = {"eins", {}, "drei", "vier"};
    for (int job = 0; job < 4; ++job) {
        QVERIFY(result.jobs[job].ended);
        QCOMPARE(result.jobs[job].built(), job != 1);
        if (job != 1)
            QVERIFY2(p.pdfText(job).contains(marks[job]), p.pdfText(job).constData());
    }
    // The failure names the job that failed, not the one that ended before or after it.
    QVERIFY(result.jobs[1].failure);
    QCOMPARE(result.jobs[1].failure->label, QStringLiteral("job1"));
    QCOMPARE(result.jobs[1].failure->dir, p.values.RootDir + QStringLiteral("job1/"));
    QVERIFY(!result.jobs[1].failure->error.isEmpty());
    QVERIFY(!QFileInfo::exists(p.pdf(1)));
}

void TestChainPool::cancelStartsNothingMoreAndKeepsWhatEnded()
{
    Pool p;
    p.add(QStringLiteral("0"), "eins");
    p.add(QStringLiteral("30"), "langsam"); // still running when the cancel comes
    p.add(QStringLiteral("0"), "drei");
    p.add(QStringLiteral("0"), "vier");
    QList<int> started;
    ChainPool::Hooks hooks;
    // Job 2 waits for the first chain to end; the user cancels then.
    hooks.starting = [&](Dialogs::Progress &, int job) {
        started.append(job);
        return job < 2;
    };
    ChainPool pool(p.values, p.dialogs);
    pool.setParallel(2);
    QElapsedTimer clock;
    clock.start();

    const ChainPool::Result result = pool.run(p.jobs, QStringLiteral("Titel"), hooks);

    QVERIFY(result.canceled);
    QVERIFY(clock.elapsed() < 20000); // the slow chain was stopped, not waited for
    QCOMPARE(started, (QList<int>{0, 1, 2}));
    QVERIFY(result.jobs[0].built());
    QVERIFY(p.pdfText(0).contains("eins"));
    for (int job = 1; job < 4; ++job) {
        QVERIFY(!result.jobs[job].ended);
        QVERIFY(!QFileInfo::exists(p.pdf(job)));
    }
}

QTEST_GUILESS_MAIN(TestChainPool)
#include "tst_chainpool.moc"
