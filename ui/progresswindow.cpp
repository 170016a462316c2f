/*
 * Keeps the user informed while a long job works in the GUI thread. The constructor builds a modal
 * dialog but leaves it hidden and starts the clock. The job then calls update() or keepAlive()
 * again and again; either shows the dialog once it is due, lets waiting events through and returns
 * whether to go on. Cancelling does no more than set a flag, so the job has to stop itself when it
 * gets false.
 */
#include "ui/progresswindow.h"

#include "util/texts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Runs shorter than this never show the window.
constexpr qint64 ShowAfterMs = 400;
} // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title)
    : m_window(new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint))
{
    m_window->setObjectName(QStringLiteral("progressWindow"));
    m_window->setWindowTitle(title);
    m_window->setModal(true);
    m_window->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(m_window);
    m_count = new QLabel(m_window);
    m_count->setObjectName(QStringLiteral("progressCount"));
    m_item = new QLabel(m_window);
    m_item->setObjectName(QStringLiteral("progressItem"));
    m_item->setTextFormat(Qt::PlainText);
    m_item->setWordWrap(true);
    m_bar = new QProgressBar(m_window);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(Texts::Cancel, m_window);
    m_cancel->setObjectName(QStringLiteral("progressCancelButton"));
    layout->addWidget(m_count);
    layout->addWidget(m_item);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    QObject::connect(m_cancel, &QPushButton::clicked, m_window, [this] {
        m_canceled = true;
        m_cancel->setEnabled(false);
    });
    m_clock.start();
}

ProgressWindow::~ProgressWindow()
{
    m_window->close();
    delete m_window;
}

void ProgressWindow::showWhenDue()
{
    if (!m_window->isVisible() && m_clock.elapsed() >= ShowAfterMs)
        m_window->show();
}

bool ProgressWindow::update(int done, int total, const QString &text)
{
    m_count->setText(Texts::ProgressCount(done, total));
    m_item->setText(text);
    // The maximum is at least 1 because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator.
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qBound(0, done, qMax(total, 1)));
    return keepAlive();
}

bool ProgressWindow::keepAlive()
{
    showWhenDue();
    // A click on the cancel button is delivered in here, so the flag returned next already
    // includes it.
    QApplication::processEvents();
    return !m_canceled;
}
