#include "ui/errorreportwindow.h"

#include "util/texts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

ErrorReportWindow::ErrorReportWindow(const QList<BatchFailure> &failures, int totalTasks, QWidget *parent)
    : QDialog(parent)
    , m_failures(failures)
{
    setObjectName(QStringLiteral("errorReportWindow"));
    setWindowTitle(Texts::ReportTitle);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 360);

    QSet<QString> failedTasks;
    for (const BatchFailure &f : failures)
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
    m_list->setHeaderLabels({Texts::ReportTask, Texts::ReportPath, Texts::ReportSheet, Texts::ReportFile,
                             Texts::ReportLine, Texts::ReportError});
    for (int i = 0; i < failures.size(); ++i) {
        const BatchFailure &f = failures[i];
        auto *item = new QTreeWidgetItem(m_list, {f.label, f.relPath, f.pdf, f.file,
                                                  f.line > 0 ? QString::number(f.line) : QString(), f.error});
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(5, f.error);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c = 0; c < 5; ++c)
        m_list->resizeColumnToContents(c);
    if (QTreeWidgetItem *first = m_list->topLevelItem(0))
        m_list->setCurrentItem(first);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(Texts::ReportClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("reportCloseButton"));
    close->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_intro);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ErrorReportWindow::onItemActivated);
}

void ErrorReportWindow::onItemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= m_failures.size())
        return;
    const BatchFailure &f = m_failures[index];
    // Only a file of the task itself: a wrapper or a header is not the teacher's to fix here.
    if (f.line > 0 && !f.file.isEmpty() && !f.file.contains(u'/') && QFileInfo(f.dir + f.file).isFile())
        emit sourceChosen(f.dir + f.file, f.line);
    else
        emit taskChosen(f.dir);
}
