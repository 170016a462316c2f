/*
 * Each dialog call appends a record to one shared list, which keeps boxes of different kinds in
 * the order they appeared; questions then take the front entry of their own answer list. Notices
 * and progress windows raise a counter when built and lower it when destroyed, and message,
 * warning and choose read those counters to note whether something was open. The objects handed
 * out refer back into the FakeDialogs, so it must outlive them.
 */
#include "fakedialogs.h"

namespace {

class FakeNotice : public Dialogs::Notice
{
public:
    explicit FakeNotice(int &open)
        : m_open(open)
    {
        ++m_open;
    }
    ~FakeNotice() override { --m_open; }

private:
    int &m_open;
};

class FakeProgress : public Dialogs::Progress
{
public:
    explicit FakeProgress(FakeDialogs &owner)
        : m_owner(owner)
    {
        ++m_owner.openProgress;
    }
    ~FakeProgress() override { --m_owner.openProgress; }

    bool update(int done, int total, const QString &text) override
    {
        m_owner.progressUpdates.append(QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(text));
        if (!m_owner.cancelAtText.isEmpty() && text.startsWith(m_owner.cancelAtText))
            m_canceled = true;
        // Going through keepAlive counts an update as one call and lets the update whose text
        // matched already return false.
        return keepAlive();
    }
    bool keepAlive() override
    {
        ++m_owner.progressCalls;
        // With cancelAfterCalls at 2, calls 1 and 2 return true and the third returns false; 0
        // cancels on the first. The counter belongs to the owner, so it runs on across several
        // progress windows, while m_canceled stays set for this one only.
        if (m_owner.cancelAfterCalls >= 0 && m_owner.progressCalls > m_owner.cancelAfterCalls)
            m_canceled = true;
        return !m_canceled;
    }
    bool canceled() const override { return m_canceled; }

private:
    FakeDialogs &m_owner;
    bool m_canceled = false;
};

} // namespace

void FakeDialogs::message(const QString &text)
{
    shown.append({Kind::Message, text, {}, openNotices + openProgress > 0});
}

void FakeDialogs::warning(const QString &text)
{
    shown.append({Kind::Warning, text, {}, openNotices + openProgress > 0});
}

bool FakeDialogs::confirm(const QString &text, Answer defaultAnswer)
{
    shown.append({Kind::Confirm, text,
                  defaultAnswer == Answer::Yes ? QStringList{"Ja", "Nein"} : QStringList{"Nein", "Ja"}});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

int FakeDialogs::choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton)
{
    QStringList order = buttons;
    // Only the recorded order changes: buttons A, B, C with default 2 are noted as C, A, B. The
    // scripted answer is returned as it stands and is not mapped to this order.
    if (defaultButton >= 0 && defaultButton < order.size())
        order.move(defaultButton, 0);
    shown.append({Kind::Choose, text, order, openNotices + openProgress > 0});
    return chooseAnswers.isEmpty() ? escapeButton : chooseAnswers.takeFirst();
}

QString FakeDialogs::chooseDirectory(const QString &title)
{
    shown.append({Kind::ChooseDirectory, title});
    return directoryAnswers.isEmpty() ? QString() : directoryAnswers.takeFirst();
}

QString FakeDialogs::chooseFolder(const QString &title)
{
    shown.append({Kind::ChooseFolder, title});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

std::unique_ptr<Dialogs::Notice> FakeDialogs::notice(const QString &text)
{
    shown.append({Kind::Notice, text});
    return std::make_unique<FakeNotice>(openNotices);
}

QStringList FakeDialogs::texts(Kind kind) const
{
    QStringList out;
    for (const Shown &s : shown) {
        if (s.kind == kind)
            out.append(s.text);
    }
    return out;
}

std::unique_ptr<Dialogs::Progress> FakeDialogs::progress(const QString &title)
{
    shown.append({Kind::Progress, title});
    return std::make_unique<FakeProgress>(*this);
}
