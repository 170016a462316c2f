#pragma once

#include "util/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records every text shown and answers from scripts. An unscripted question is
// answered No / Cancel so a test never blocks.
class FakeDialogs : public Dialogs
{
public:
    enum class Kind { Message, Warning, Confirm, Choose, ChooseDirectory, ChooseFolder, Notice, Progress };
    struct Shown {
        Kind kind;
        QString text;
        // Confirm and Choose: the buttons, the default one first ("Nein" for a confirm
        // whose default answer is No).
        QStringList buttons = {};
        // A notice or progress window was open when it was shown (and hid it).
        bool covered = false;
    };

    void message(const QString &text) override;
    void warning(const QString &text) override;
    bool confirm(const QString &text, Answer defaultAnswer = Answer::Yes) override;
    int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton) override;
    QString chooseDirectory(const QString &title) override;
    QString chooseFolder(const QString &title) override;
    std::unique_ptr<Notice> notice(const QString &text) override;
    std::unique_ptr<Progress> progress(const QString &title) override;

    // The texts of all boxes of one kind, in order.
    QStringList texts(Kind kind) const;
    QStringList messages() const { return texts(Kind::Message); }

    QList<Shown> shown;
    QList<bool> confirmAnswers;      // taken from the front
    QList<int> chooseAnswers;        // button indexes, from the front; none: the escape button
    QStringList directoryAnswers;    // for chooseDirectory
    QStringList folderAnswers;       // for chooseFolder
    int openNotices = 0;
    // Every update of every progress window as "done/total text", in order.
    QStringList progressUpdates;
    // The progress window answers "cancel" from this many calls to update() or
    // keepAlive() on; negative: never.
    int cancelAfterCalls = -1;
    // ... and from the first update whose text begins with this; empty: never.
    QString cancelAtText;
    int progressCalls = 0;
    int openProgress = 0;
};
