#pragma once

#include "collection/collectiontree.h"
#include "settings/programvalues.h"
#include "settings/startsequence.h"
#include "util/textfile.h"

#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class PdfViewer;
class GuardedSelectionModel;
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
    // Selects a node as a click would: the discard check runs first. True when the
    // node is selected afterwards.
    bool selectNode(TreeNode *node);
    TreeNode *LastSelected = nullptr;
    bool FullCollapsed = true;

    // The program that opens files and folders with the desktop's choice of program;
    // tests put a recorder in its place.
    void setDesktopOpener(const QString &program) { m_desktopOpener = program; }
    QString desktopOpener() const { return m_desktopOpener; }
    TextEncoding editorEncoding() const { return m_editorEncoding; }

    void ReloadTree();
    void FormActivate();

    // Event handlers.
    bool TreeView1Changing();
    void TreeView1Change(TreeNode *node);
    bool FormCloseQuery();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void BitBtn1Click();
    void edSearchKeyPress();
    void RadioGroup1Click();
    void Memo1Change();
    // Selects the node under pos (viewport coordinates) and opens the menu for it;
    // false when there is no node there.
    bool TreeView1ContextPopup(const QPoint &pos);
    void mnuDoIt1Click();
    void SearchTree(const QString &text);

    // Rebuilds the selected task's PDFs.
    void RegeneratePdfs();
    // Opens the dialog for a new topic, task or link.
    void NewEntry();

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
    void closeEvent(QCloseEvent *e) override;

private:
    void buildLayout();
    void connectEvents();
    void FormCreate(StartSequence::Environment env, TForm1Hooks hooks);
    void TreeView1Expanded(const QModelIndex &index);
    void TreeView1Collapsed(const QModelIndex &index);
    void currentNodeChanged(const QModelIndex &current);
    bool loadSource(const TreeNode *node);
    void applyScrollBarRule();
    void setRadioToNo();
    void saveEditor();
    void copyEditorText();
    QString editorText() const;
    void collapseWholeTree();
    void withColumnWidthOnHold(const std::function<void()> &change);
    QString helpPage() const;

    bool m_placedOnce = false;
    Dialogs &m_dialogs;
    ProgramValues m_values;
    CollectionTree m_tree;
    TreeModel *m_model = nullptr;
    GuardedSelectionModel *m_selection = nullptr;
    TextEncoding m_editorEncoding = TextEncoding::Ansi; // of the file last loaded
    QString m_desktopOpener = QStringLiteral("xdg-open");
    QString m_popupPath; // NodePath of the node the context menu was opened for
};
