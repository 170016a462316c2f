#pragma once

#include "fixture.h"
#include "typeset/programvalues.h"
#include "testtools.h"

#include <QByteArray>
#include <QString>

// A collection for the tests that typeset for real: a root whose path holds a blank,
// two small wrappers that input the task's sources, and the TeX and Ghostscript
// directories found along PATH.
struct TexCollection {
    static inline const QString Root = QStringLiteral("Meine Sammlung/");

    Fixture fx;
    QString root;
    ProgramValues values;

    TexCollection()
    {
        root = fx.dir(Root);
        fx.file(Root + QStringLiteral("UebAufg.tex"),
                "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
        fx.file(Root + QStringLiteral("UebAufgLoes.tex"),
                "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\par Loesung:\n"
                "\\input{Loesung}\n\\end{document}\n");
        values.RootDir = root;
        values.MikTexDir = toolDir("latex");
        values.GhostScriptDir = toolDir("gs");
    }

    // A task "Aufgabe <rel>" with its two sources; returns its directory with the
    // trailing delimiter.
    QString writeTask(const QString &rel, const QByteArray &problem, const QByteArray &solution)
    {
        fx.task(Root + rel, QStringLiteral("Aufgabe ") + rel);
        fx.file(Root + rel + QStringLiteral("/Aufgabe.tex"), problem + "\n");
        fx.file(Root + rel + QStringLiteral("/Loesung.tex"), solution + "\n");
        return root + rel + u'/';
    }
};
