/*
 * Shows failed documents in a list, with the full error of the current row below it. The
 * constructor copies the failures and stores each one's index in its row, and the selection and
 * double-click handlers use that index to get back to the failure. A double-click leaves as one of
 * two signals, sourceChosen or taskChosen, and the window itself opens nothing. Callers can
 * retitle the window and add buttons after construction.
 */
#include "ui/errorreportwindow.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

ErrorReportWindow::ErrorReportWindow(const QList<ChainFailure> &failures, int totalTasks, QWidget *parent)
    : QDialog(parent)
    , m_failures(failures)
{
    setObjectName(QStringLiteral("errorReportWindow"));
    setWindowTitle(Texts::ReportTitle);
    setModal(false);
    // Closing by any button deletes the window, so a caller must not keep using a plain pointer to
    // it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 360);

    // One task can fail with several documents, so distinct folders are counted: three failures in
    // two folders give 2 in the introduction.
    QSet<QString> failedTasks;
    for (const ChainFailure &f : failures)
        failedTasks.insert(f.dir);
    m_intro = new QLabel(Texts::ReportIntro(int(failedTasks.size()), totalTasks), this);
    m_intro->setObjectName(QStringLiteral("reportIntro"));
    m_intro->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("failureList"));
    m_list->setAccessibleName(Texts::ReportTitle);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // The report's columns: header and what each row shows there. A new column is one
    // more entry here.
    struct Column {
        const QString &header;
        QString (*text)(const ChainFailure &);
        Qt::Alignment alignment;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointers in
    // Column.
    static const Column columns[] = {
        {Texts::ReportTask, [](const ChainFailure &f) { return f.label; }, Qt::AlignLeft},
        // A folder as the tree shows it, without a trailing delimiter.
        {Texts::ReportPath, [](const ChainFailure &f) { return ExcludeBackslash(f.relPath); }, Qt::AlignLeft},
        {Texts::ReportSheet, [](const ChainFailure &f) { return f.pdf; }, Qt::AlignLeft},
        {Texts::ReportFile, [](const ChainFailure &f) { return f.file; }, Qt::AlignLeft},
        {Texts::ReportLine, [](const ChainFailure &f) { return f.line > 0 ? QString::number(f.line) : QString(); },
         Qt::AlignRight},
        {Texts::ReportError, [](const ChainFailure &f) { return f.error; }, Qt::AlignLeft},
    };
    constexpr int columnCount = int(std::size(columns));
    QStringList headers;
    for (const Column &c : columns)
        headers << c.header;
    m_list->setHeaderLabels(headers);
    for (int i = 0; i < failures.size(); ++i) {
        const ChainFailure &f = failures[i];
        auto *item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < columnCount; ++c) {
            item->setText(c, columns[c].text(f));
            item->setToolTip(c, columns[c].text(f));
            item->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
        }
        // The index into m_failures is kept in column 0, whichever column is clicked later. It
        // stays valid because the list is not changed after construction.
        item->setData(0, Qt::UserRole, i);
    }
    // The last column, the error's text, takes the rest of the width.
    for (int c = 0; c < columnCount - 1; ++c)
        m_list->resizeColumnToContents(c);
    // A LaTeX error with its context and TeX's help runs to many lines: shown whole here.
    m_errorText = new QPlainTextEdit(this);
    m_errorText->setObjectName(QStringLiteral("reportErrorText"));
    m_errorText->setAccessibleName(Texts::ReportError);
    m_errorText->setReadOnly(true);
    m_errorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Connected before the first row is made current below, so that its error appears at once.
    // Without a current row the index is -1 and the text is emptied.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
        m_errorText->setPlainText(index >= 0 && index < m_failures.size() ? m_failures[index].error : QString());
    });
    if (QTreeWidgetItem *first = m_list->topLevelItem(0))
        m_list->setCurrentItem(first);

    m_buttons = new QDialogButtonBox(this);
    QPushButton *close = m_buttons->addButton(Texts::ReportClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("reportCloseButton"));
    // Without this, Enter in the dialog could press the button and close the window.
    close->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_intro);
    layout->addWidget(m_list, 2);
    layout->addWidget(m_errorText, 1);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ErrorReportWindow::onItemActivated);
}

void ErrorReportWindow::setIntro(const QString &title, const QString &text)
{
    setWindowTitle(title);
    // The constructor gave the list the window title as its accessible name, so both change
    // together.
    m_list->setAccessibleName(title);
    m_intro->setText(text);
}

QPushButton *ErrorReportWindow::addChoice(const QString &text, const char *objectName)
{
    QPushButton *choice = m_buttons->addButton(text, QDialogButtonBox::ActionRole);
    choice->setObjectName(QString::fromLatin1(objectName));
    choice->setAutoDefault(false);
    // A button with ActionRole does not close a dialog by itself. This connection is made before
    // the caller's, so accept runs before the caller's own slot.
    connect(choice, &QPushButton::clicked, this, &QDialog::accept);
    return choice;
}

void ErrorReportWindow::onItemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= m_failures.size())
        return;
    const ChainFailure &f = m_failures[index];
    // Only a file of the task itself: a wrapper or a header is not the teacher's to fix here.
    if (const QString source = f.taskSource(); !source.isEmpty())
        emit sourceChosen(source, f.line);
    else
        emit taskChosen(f.dir);
}
