#pragma once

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
// tasks hold text files only.
struct CollectionShape {
    bool linuxStyle = false;
    bool pdfs = true;
    int emptySolutionEvery = 0; // 0: none
};
bool GenerateCollection(const QString &root, int tasks, QString *error = nullptr,
                        const CollectionShape &shape = {});
