#pragma once

#include <QByteArray>
#include <QString>

// Writes a synthetic collection: tasks spread over about tasks/50 topics up to three
// levels deep, each task with its description (Windows-1252, CR LF), problem and
// solution source and both PDFs (a small one-page file each). The same tree every time.
// False with the reason in *error when a file cannot be written.
//
// The shape changes that: linuxStyle writes everything in UTF-8 with LF line ends under
// wrappers that load inputenc with utf8 and define a macro the sources use, leaves every
// emptySolutionEvery-th Loesung.tex empty and puts no Loesung.tex template and no e-book
// wrappers into the root (a Linux collection as teachers keep them); without pdfs the
// tasks hold text files only. problemPdf and solutionPdf, when given, replace the small
// one-page PDF in every task (real typeset PDFs make a collection as heavy as a teacher's).
struct CollectionShape {
    bool linuxStyle = false;
    bool pdfs = true;
    QByteArray problemPdf;
    QByteArray solutionPdf;
    int emptySolutionEvery = 0; // 0: none
};
bool GenerateCollection(const QString &root, int tasks, QString *error = nullptr,
                        const CollectionShape &shape = {});

// A collection as teachers hand them in: UTF-8 without a mark and LF, topics named like
// "0_MathBasics" or "1_Zins & Zinseszins" (with "_", "%", "&", "#"), the collection's own
// macro \R from the wrappers, a fifth of the sources empty (task i's Aufgabe.tex when
// i % 5 == 1, its Loesung.tex when i % 5 == 3), a PNG picture in the problem of every
// task i % 7 == 2 (not one that latex and dvips can take), templates in the root that
// name themselves ("VORLAGE-AUFGABE", "VORLAGE-LOESUNG"), the PDF wrappers reading
// \input{Aufgabe} and the e-book wrappers reading \input{Aufgabe.tex}. Task i's problem
// holds the word "Aufgabe-<i>", its solution "Loesung-<i>"; its label is "Aufgabe <i>".
// No PDFs.
bool GenerateTeachingCollection(const QString &root, int tasks, QString *error = nullptr);
