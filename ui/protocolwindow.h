#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Protokoll": what the last typesetting of a task ran, each program with its
// arguments and exit code, and the part of latex's log around the error.
class ProtocolWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProtocolWindow(QWidget *parent = nullptr);

    void showProtocol(const QString &text);
    QString text() const;

    QPlainTextEdit *protocolText = nullptr;
};
