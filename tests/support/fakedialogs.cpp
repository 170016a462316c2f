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

} // namespace

void FakeDialogs::message(const QString &text)
{
    shown.append({Kind::Message, text});
}

void FakeDialogs::warning(const QString &text)
{
    shown.append({Kind::Warning, text});
}

bool FakeDialogs::confirm(const QString &text)
{
    shown.append({Kind::Confirm, text});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

QString FakeDialogs::chooseDirectory()
{
    shown.append({Kind::ChooseDirectory, QString()});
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
