#pragma once

#include "collection/collectiontree.h"
#include "settings/programvalues.h"
#include "settings/startsequence.h"

#include <QWidget>

#include <memory>

class Dialogs;
class PdfViewer;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TreeModel;

// What the start sequence of the main window calls out to.
struct TForm1Hooks {
    StartSequence::ToolSearch *toolSearch = nullptr;
    StartSequence::ScriptWriter *scriptWriter = nullptr;
};

// The main window: the collection tree on the left, the tool row and the content
// area (editor or document view) on the right.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1(StartSequence::Environment env, Dialogs &dialogs, TForm1Hooks hooks = TForm1Hooks(),
           QWidget *parent = nullptr);
    ~TForm1() override;

    // State and parts that the handlers and tests work on.
    ProgramValues &values() { return m_values; }
    CollectionTree &tree() { return m_tree; }
    TreeModel *model() const { return m_model; }
    TreeNode *selectedNode() const;
    TreeNode *LastSelected = nullptr;
    bool FullCollapsed = true;

    void ReloadTree();
    void FormActivate();

    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel3 = nullptr;
    QWidget *Panel4 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QToolButton *BitBtn1 = nullptr;
    QLineEdit *edSearch = nullptr;
    QTreeView *TreeView1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *RadioGroup1Items = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    PdfViewer *WebBrowser1 = nullptr;
    QStackedWidget *ContentArea = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *mnuDoIt1 = nullptr;

protected:
    bool event(QEvent *e) override;

private:
    void buildLayout();
    void FormCreate(StartSequence::Environment env, TForm1Hooks hooks);
    void TreeView1Expanded(const QModelIndex &index);
    void TreeView1Collapsed(const QModelIndex &index);

    Dialogs &m_dialogs;
    ProgramValues m_values;
    CollectionTree m_tree;
    TreeModel *m_model = nullptr;
};
