#pragma once

#include <QByteArray>
#include <QString>

class Dialogs;

// Before the editor saves: a file that someone else changed or deleted since it was
// loaded (a colleague, an outside editor, a second Zettora) is not overwritten
// without a question. Enter and Esc keep both texts: nothing is written.
enum class SaveCheckAnswer { Save, Reload, Cancel };
SaveCheckAnswer SaveCheck(const QString &path, const QByteArray &fingerprint, Dialogs &dialogs);
