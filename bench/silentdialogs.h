#pragma once

#include "util/dialogs.h"

#include <QStringList>

#include <memory>

// The benchmarks' stand-in for the windows: keeps the messages and the texts of choices
// that would have been shown, answers every question No, and its progress windows never
// cancel.
class SilentDialogs : public Dialogs
{
public:
    void message(const QString &text) override { messages << text; }
    void warning(const QString &text) override { messages << text; }
    bool confirm(const QString &, Answer = Answer::Yes) override { return false; }
    int choose(const QString &text, const QStringList &, int, int escapeButton) override
    {
        messages << text;
        return escapeButton;
    }
    QString chooseDirectory(const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }
    std::unique_ptr<Notice> notice(const QString &) override { return std::make_unique<Notice>(); }
    std::unique_ptr<Progress> progress(const QString &) override { return std::make_unique<NoProgress>(); }

    QStringList messages;
};
