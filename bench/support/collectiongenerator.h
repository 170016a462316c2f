#pragma once

#include <QString>

// Writes a synthetic collection: tasks spread over about tasks/50 topics up to three
// levels deep, each task with its description (Windows-1252, CR LF), problem and
// solution source and both PDFs (a small one-page file each). The same tree every time.
// False with the reason in *error when a file cannot be written.
bool GenerateCollection(const QString &root, int tasks, QString *error = nullptr);
