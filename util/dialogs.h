#pragma once

#include <QString>

#include <memory>

// Everything the core has to say to the user or ask of them goes through here. The
// windows implement it with Qt dialogs; tests use a recording fake.
class Dialogs
{
public:
    // A box without buttons that stays on top while the core works; closed when destroyed.
    class Notice
    {
    public:
        virtual ~Notice() = default;
    };

    virtual ~Dialogs() = default;

    // A plain message with an OK button.
    virtual void message(const QString &text) = 0;
    // A warning with an OK button.
    virtual void warning(const QString &text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // The simple directory chooser of the command-line modes. Returns the chosen or
    // typed directory, which may not exist yet; empty on Cancel.
    virtual QString chooseDirectory() = 0;
    // The folder chooser with the given title; empty on Cancel.
    virtual QString chooseFolder(const QString &title) = 0;
    // Shows a notice and paints it at once.
    virtual std::unique_ptr<Notice> notice(const QString &text) = 0;
};
