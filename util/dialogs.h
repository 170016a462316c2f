#pragma once

#include <QString>
#include <QStringList>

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

    // The window of a long run (copy, archive, e-book, batch builds): "done of total",
    // the item at work and a cancel button. It appears only when the run lasts longer
    // than a moment and goes when destroyed.
    class Progress
    {
    public:
        virtual ~Progress() = default;
        // Shows the state and lets the window repaint and take the cancel click.
        // False once the user asked to cancel.
        virtual bool update(int done, int total, const QString &text) = 0;
        // For callers that wait on programs: repaints and takes the cancel click
        // without changing what is shown. False once the user asked to cancel.
        virtual bool keepAlive() = 0;
        virtual bool canceled() const = 0;
    };

    // A long run's window that shows nothing and is never canceled.
    class NoProgress : public Progress
    {
    public:
        bool update(int, int, const QString &) override { return true; }
        bool keepAlive() override { return true; }
        bool canceled() const override { return false; }
    };

    virtual ~Dialogs() = default;

    // A plain message with an OK button.
    virtual void message(const QString &text) = 0;
    // A warning with an OK button.
    virtual void warning(const QString &text) = 0;
    enum class Answer { Yes, No };
    // A question with Yes and No; true for Yes. Enter gives defaultAnswer; Esc gives No.
    // Where Yes throws work away, No is the default.
    virtual bool confirm(const QString &text, Answer defaultAnswer = Answer::Yes) = 0;
    // A message or question with the given buttons, left to right; the index of the
    // button pressed. Enter presses defaultButton, Esc and closing the box escapeButton.
    virtual int choose(const QString &text, const QStringList &buttons, int defaultButton,
                       int escapeButton) = 0;
    // The simple directory chooser of the command-line modes, titled with what goes
    // there. Returns the chosen or typed directory, which may not exist yet; empty on
    // Cancel.
    virtual QString chooseDirectory(const QString &title) = 0;
    // The folder chooser with the given title; empty on Cancel.
    virtual QString chooseFolder(const QString &title) = 0;
    // Shows a notice and paints it at once.
    virtual std::unique_ptr<Notice> notice(const QString &text) = 0;
    // Opens the progress window of a long run with the given title.
    virtual std::unique_ptr<Progress> progress(const QString &title) = 0;
};
