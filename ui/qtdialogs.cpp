#include "ui/qtdialogs.h"

#include "ui/progresswindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

class NoticeBox : public Dialogs::Notice
{
public:
    explicit NoticeBox(QWidget *parent, const QString &text)
        : m_box(new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::NoButton,
                                parent,
                                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowStaysOnTopHint))
    {
        m_box->setStandardButtons(QMessageBox::NoButton);
        m_box->setModal(false);
        m_box->setFixedHeight(88);
        m_box->show();
        // Painted now: the programs that follow block the event loop.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~NoticeBox() override
    {
        m_box->close();
        delete m_box;
    }

private:
    QMessageBox *m_box;
};

// The destination chooser of the command-line modes. It is a directory dialog, so OK
// takes the folder typed, selected or shown (a stick's folder, last term's copy) instead
// of entering it; unlike Qt's directory dialog it also takes a typed name that does not
// exist yet, which the caller then offers to create.
class DestinationChooser : public QFileDialog
{
public:
    DestinationChooser(QWidget *parent, const QString &title)
        : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::ShowDirsOnly);
        setFileMode(QFileDialog::Directory);
        setAcceptMode(QFileDialog::AcceptOpen);
        setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
        setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
        setLabelText(QFileDialog::FileName, QStringLiteral("Verzeichnis:"));
        setWindowTitle(title);
        m_nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            m_okButton = box->button(QDialogButtonBox::Open);
        // Connected after the dialog's own handler, which disables OK for a name
        // that does not exist.
        if (m_nameEdit)
            connect(m_nameEdit, &QLineEdit::textChanged, this, &DestinationChooser::allowNewName);
    }

    // The typed name, resolved against the folder shown; without one the folder
    // selected or shown. Qt's own answer prefers a folder that its completion selected
    // in the list while the name was typed ("Stick" of "Stick/Klasse 10").
    QString chosen() const
    {
        const QString typed = m_nameEdit ? m_nameEdit->text() : QString();
        if (typed.trimmed().isEmpty()) {
            const QStringList selected = selectedFiles();
            return selected.isEmpty() ? QString() : selected.front();
        }
        QString path = typed;
        if (path == u'~' || path.startsWith(QLatin1String("~/")))
            path.replace(0, 1, QDir::homePath());
        return QDir::cleanPath(directory().absoluteFilePath(path));
    }

protected:
    void accept() override
    {
        const QString path = chosen();
        const QFileInfo info(path);
        if (path.isEmpty() || (info.exists() && !info.isDir()))
            return; // a file is no destination
        QDialog::accept();
    }

private:
    void allowNewName(const QString &text)
    {
        if (m_okButton && !text.trimmed().isEmpty() && !QFileInfo::exists(chosen()))
            m_okButton->setEnabled(true);
    }

    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_okButton = nullptr;
};

QMessageBox::StandardButton runBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, QApplication::applicationName(), QtDialogs::displayText(text), buttons,
                    parent);
    if (auto *yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Ja"));
    if (auto *no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Nein"));
    if (auto *ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (box.button(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QString QtDialogs::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

void QtDialogs::message(const QString &text)
{
    runBox(m_parent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void QtDialogs::warning(const QString &text)
{
    runBox(m_parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool QtDialogs::confirm(const QString &text, Answer defaultAnswer)
{
    return runBox(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                  defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

int QtDialogs::choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), displayText(text),
                    QMessageBox::NoButton, m_parent);
    QList<QPushButton *> pushButtons;
    for (const QString &caption : buttons) {
        // Their own roles would let the style reorder them; the caller's order holds.
        QPushButton *button = box.addButton(caption, QMessageBox::ActionRole);
        button->setAccessibleName(caption);
        pushButtons.append(button);
    }
    if (defaultButton >= 0 && defaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(defaultButton));
    if (escapeButton >= 0 && escapeButton < pushButtons.size())
        box.setEscapeButton(pushButtons.at(escapeButton));
    box.exec();
    const int pressed = int(pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return pressed >= 0 ? pressed : escapeButton;
}

QString QtDialogs::chooseDirectory(const QString &title)
{
    DestinationChooser dialog(m_parent, title);
    dialog.setObjectName(QStringLiteral("destinationChooser"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

QString QtDialogs::chooseFolder(const QString &title)
{
    return QFileDialog::getExistingDirectory(m_parent, title, QString(),
                                             QFileDialog::ShowDirsOnly);
}

std::unique_ptr<Dialogs::Notice> QtDialogs::notice(const QString &text)
{
    return std::make_unique<NoticeBox>(m_parent, text);
}

std::unique_ptr<Dialogs::Progress> QtDialogs::progress(const QString &title)
{
    return std::make_unique<ProgressWindow>(m_parent, title);
}
