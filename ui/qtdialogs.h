#pragma once

#include "util/dialogs.h"

class QWidget;

// Dialogs shown with Qt: message boxes with German buttons, the directory choosers and
// the button-less notice.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text) override;
    void warning(const QString &text) override;
    bool confirm(const QString &text, Answer defaultAnswer = Answer::Yes) override;
    int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton) override;
    QString chooseDirectory(const QString &title) override;
    QString chooseFolder(const QString &title) override;
    std::unique_ptr<Notice> notice(const QString &text) override;
    std::unique_ptr<Progress> progress(const QString &title) override;

    // Qt draws both LF CR and CR LF as two breaks; a Windows box draws one.
    static QString displayText(const QString &text);

private:
    QWidget *m_parent = nullptr;
};
