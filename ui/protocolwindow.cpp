/*
 * Shows a plain text read-only and unwrapped in a dialog that can be filled again by each
 * showProtocol() call, which does not block the caller.
 */
#include "ui/protocolwindow.h"

#include "util/texts.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProtocolWindow::ProtocolWindow(QWidget *parent)
    : QDialog(parent)
    , protocolText(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("protocolWindow"));
    setWindowTitle(Texts::ProtocolTitle);
    protocolText->setReadOnly(true);
    protocolText->setLineWrapMode(QPlainTextEdit::NoWrap);
    protocolText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    protocolText->setAccessibleName(Texts::ProtocolTitle);
    auto *buttons = new QDialogButtonBox(this);
    // The reject role makes the button box emit rejected(), so this button ends the dialog the
    // same way as Esc.
    QPushButton *close = buttons->addButton(Texts::ReportClose, QDialogButtonBox::RejectRole);
    close->setAccessibleName(Texts::ReportClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(protocolText, 1);
    layout->addWidget(buttons);
    resize(760, 480);
}

void ProtocolWindow::showProtocol(const QString &text)
{
    // For an empty text the window holds Texts::ProtocolNone, and text() returns that too.
    protocolText->setPlainText(text.isEmpty() ? Texts::ProtocolNone : text);
    show();
    // show() changes nothing for a window that is already open, perhaps behind others.
    raise();
    activateWindow();
}

QString ProtocolWindow::text() const
{
    return protocolText->toPlainText();
}
