#include "ui/tform1.h"

#include "collection/layout.h"
#include "collection/treeloader.h"
#include "typeset/programrunner.h"
#include "ui/desktopopener.h"
#include "ui/discardcheck.h"
#include "ui/editorfile.h"
#include "ui/guardedselectionmodel.h"
#include "ui/icons.h"
#include "ui/pdfviewer.h"
#include "ui/placement.h"
#include "ui/scrollbarrule.h"
#include "ui/selectionstate.h"
#include "typeset/pdfregeneration.h"
#include "ui/treemodel.h"
#include "ui/treesearch.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The design's pixel sizes are for a 10-pixel window font.
QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QPushButton *placedButton(QWidget *parent, const QString &name, const QString &caption, int x,
                          int y, int w, int h)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    return button;
}

} // namespace

TForm1::TForm1(StartSequence::Environment env, Dialogs &dialogs, TForm1Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(Texts::MainCaption);
    setWindowIcon(ApplicationIcon());
    setFont(pixelFont(10));
    resize(1234, 814);
    buildLayout();
    FormCreate(std::move(env), hooks);
}

TForm1::~TForm1() = default;

void TForm1::buildLayout()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Splitter1);

    // Left column: search row over the tree.
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    Panel4 = new QWidget(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(40);
    Button6 = placedButton(Panel4, QStringLiteral("Button6"), Texts::TreeOpen, 0, 9, 106, 25);
    edSearch = new QLineEdit(Panel4);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setAccessibleName(QStringLiteral("Suchen"));
    edSearch->setGeometry(112, 10, 145, 21);
    BitBtn1 = new QToolButton(Panel4);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(SearchIcon());
    BitBtn1->setAccessibleName(QStringLiteral("Suchen"));
    BitBtn1->setGeometry(263, 9, 26, 25);
    left->addWidget(Panel4);

    TreeView1 = new QTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(20);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setIconSize(QSize(14, 14));
    TreeView1->setUniformRowHeights(true);
    // Long labels get a horizontal scroll bar instead of being cut short.
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView1->header()->setStretchLastSection(false);
    left->addWidget(TreeView1);

    PopupMenu1 = new QMenu(TreeView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuDoIt1 = PopupMenu1->addAction(Texts::PopupInitial);
    mnuDoIt1->setObjectName(QStringLiteral("mnuDoIt1"));
    PopupMenu1->setFont(pixelFont(10)); // a popup is a window of its own and inherits no font

    // Right column: tool row over the content area.
    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(40);

    RadioGroup1 = new QGroupBox(Texts::EditGroup, Panel3);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(7, 4, 169, 29);
    // The caption sits on the frame's top line as in a classic radio group: a title
    // row of its own would leave the items no room in 29 pixels.
    RadioGroup1->setStyleSheet(QStringLiteral(
        "QGroupBox#RadioGroup1 { border: 1px solid palette(mid); border-radius: 2px;"
        " margin-top: 5px; }"
        "QGroupBox#RadioGroup1::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(5, 7, 2, 1);
    radios->setSpacing(2);
    const QString items[] = {Texts::EditNo, Texts::EditIntern, Texts::EditExtern};
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], RadioGroup1);
        item->setFont(pixelFont(10)); // the style sheet above would give them the default size
        RadioGroup1Items->addButton(item, i);
        radios->addWidget(item);
    }
    RadioGroup1->setEnabled(false);

    Button1 = placedButton(Panel3, QStringLiteral("Button1"), Texts::ReloadFile, 182, 13, 92, 20);
    Button2 = placedButton(Panel3, QStringLiteral("Button2"), Texts::PdfRemakeInitial, 280, 14, 117, 20);
    Button3 = placedButton(Panel3, QStringLiteral("Button3"), Texts::NewEntry, 403, 13, 111, 20);
    Button4 = placedButton(Panel3, QStringLiteral("Button4"), Texts::ReloadTree, 520, 13, 118, 20);
    Button5 = placedButton(Panel3, QStringLiteral("Button5"), Texts::Help, 644, 14, 41, 20);
    right->addWidget(Panel3);

    ContentArea = new QStackedWidget(Panel2);
    ContentArea->setObjectName(QStringLiteral("ContentArea"));
    Memo1 = new QPlainTextEdit(ContentArea);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Memo1"));
    Memo1->setFont(pixelFont(15));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(false); // Tab types a tab
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WebBrowser1 = new PdfViewer(ContentArea);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    ContentArea->addWidget(Memo1);
    ContentArea->addWidget(WebBrowser1);
    ContentArea->setCurrentWidget(Memo1);
    right->addWidget(ContentArea);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({306, 1234 - 306});

    // Tab order of the tool row.
    setTabOrder(RadioGroup1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, Button3);

    Button1->setEnabled(false);
    Button2->setEnabled(false);

    // Not the tree: a tree view that gets the focus without a current row makes its
    // first row current, and nothing is to be selected at start.
    edSearch->setFocus();
}

void TForm1::FormCreate(StartSequence::Environment env, TForm1Hooks hooks)
{
    StartSequence start(std::move(env), m_dialogs);
    start.setToolSearch(hooks.toolSearch);
    start.setScriptWriter(hooks.scriptWriter);
    m_values = start.run();

    m_tree.setRootDir(m_values.RootDir);
    m_model = new TreeModel(m_tree, TreeIcons(), this);
    TreeView1->setModel(m_model);
    // The view made a plain selection model in setModel; ours asks before changes.
    QItemSelectionModel *plain = TreeView1->selectionModel();
    m_selection = new GuardedSelectionModel(m_model, this);
    m_selection->setGuard([this](const QModelIndex &) { return TreeView1Changing(); });
    TreeView1->setSelectionModel(m_selection);
    delete plain;
    connectEvents();
    ReloadTree();
}

void TForm1::connectEvents()
{
    connect(TreeView1, &QTreeView::expanded, this, &TForm1::TreeView1Expanded);
    connect(TreeView1, &QTreeView::collapsed, this, &TForm1::TreeView1Collapsed);
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &TForm1::currentNodeChanged);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            &TForm1::TreeView1ContextPopup);
    connect(mnuDoIt1, &QAction::triggered, this, &TForm1::mnuDoIt1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(BitBtn1, &QToolButton::clicked, this, &TForm1::BitBtn1Click);
    connect(edSearch, &QLineEdit::returnPressed, this, &TForm1::edSearchKeyPress);
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Runs only when the chosen item changes, not when it is chosen again.
        if (checked)
            RadioGroup1Click();
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);
}

TreeNode *TForm1::selectedNode() const
{
    return m_model->nodeOf(TreeView1->currentIndex());
}

bool TForm1::selectNode(TreeNode *node)
{
    const QModelIndex index = m_model->indexOf(node);
    TreeView1->setCurrentIndex(index);
    return selectedNode() == node;
}

QString TForm1::helpPage() const
{
    return m_values.RootDir + Layout::HelpPdf;
}

void TForm1::ReloadTree()
{
    Memo1->clear();
    ContentArea->setCurrentWidget(Memo1);
    RadioGroup1->setEnabled(false);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setText(Texts::NewEntry);

    // One reset for the whole load: the view is redrawn once.
    m_model->beginBulkChange();
    LoadCollection(m_tree);
    m_model->endBulkChange();
    TreeView1->collapseAll();
    TreeView1->scrollToTop();

    LastSelected = nullptr;
    FullCollapsed = true;
    Button6->setText(Texts::TreeOpen);
}

void TForm1::currentNodeChanged(const QModelIndex &current)
{
    // A click first moves the current row and selects afterwards; the highlight
    // follows the current row at once so the two never disagree.
    if (current.isValid() && !m_selection->isSelected(current))
        m_selection->select(current, QItemSelectionModel::ClearAndSelect);
    TreeView1Change(m_model->nodeOf(current));
}

bool TForm1::TreeView1Changing()
{
    LastSelected = selectedNode();
    return DiscardCheck(LastSelected, Memo1->document()->isModified(), m_dialogs);
}

bool TForm1::FormCloseQuery()
{
    return TreeView1Changing();
}

void TForm1::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TForm1::TreeView1Change(TreeNode *node)
{
    Button3->setEnabled(true);
    const SelectionKind kind = SelectionKindOf(node);
    if (kind == SelectionKind::NoNode) {
        WebBrowser1->showFile(helpPage());
        return;
    }
    const QString pdf = kind == SelectionKind::Task ? TaskPdf(node) : QString();
    // An unreadable source leaves everything else as it was.
    if (kind == SelectionKind::Source && !loadSource(node))
        return;

    const SelectionState state = SelectionState::forSelection(kind, !pdf.isEmpty(), m_values.noTeX);
    if (state.editorReadOnly)
        Memo1->setReadOnly(true);
    switch (state.editor) {
    case SelectionState::Editor::Cleared:
        Memo1->clear();
        break;
    case SelectionState::Editor::TwoEmptyLines:
        Memo1->setPlainText(QStringLiteral("\n"));
        break;
    case SelectionState::Editor::File: // loaded above
    case SelectionState::Editor::Unchanged:
        break;
    }
    if (state.front == SelectionState::Front::Document) {
        ContentArea->setCurrentWidget(WebBrowser1);
        WebBrowser1->showFile(pdf);
    } else if (state.front == SelectionState::Front::Editor) {
        ContentArea->setCurrentWidget(Memo1);
    }
    if (state.radioToNo)
        setRadioToNo();
    if (kind == SelectionKind::Source)
        applyScrollBarRule();

    // Loading and clearing the editor enabled Button2 on the way; the final states last.
    if (state.button1)
        Button1->setEnabled(*state.button1);
    if (state.button2Caption)
        Button2->setText(*state.button2Caption);
    if (state.button2Enabled)
        Button2->setEnabled(*state.button2Enabled);
    if (state.button3Caption)
        Button3->setText(*state.button3Caption);
    Button3->setEnabled(state.button3Enabled);
    if (state.radioEnabled)
        RadioGroup1->setEnabled(*state.radioEnabled);
}

bool TForm1::loadSource(const TreeNode *node)
{
    const QString path = ExcludeBackslash(NodePath(node));
    EditorFile file;
    QString error;
    if (!EditorFile::read(path, file, &error)) {
        m_dialogs.warning(Texts::CannotReadFile(path, error));
        return false;
    }
    m_editorEncoding = file.encoding;
    if (editorText() != file.text)
        Memo1->setPlainText(file.text);
    Memo1->document()->setModified(false);
    return true;
}

void TForm1::applyScrollBarRule()
{
    const bool bar = NeedsVerticalScrollBar(ShownLineCount(*Memo1),
                                            Memo1->fontMetrics().lineSpacing(),
                                            Memo1->viewport()->height());
    Memo1->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TForm1::setRadioToNo()
{
    // Checking the item that is already chosen changes nothing and runs nothing.
    RadioGroup1Items->button(0)->setChecked(true);
}

void TForm1::RadioGroup1Click()
{
    switch (RadioGroup1Items->checkedId()) {
    case 0:
        Memo1->setReadOnly(true);
        break;
    case 1:
        Memo1->setReadOnly(false);
        LastSelected = selectedNode();
        Memo1->setFocus();
        break;
    case 2:
        Memo1->setReadOnly(true);
        if (const TreeNode *node = selectedNode())
            OpenWithDesktop(m_desktopOpener, ExcludeBackslash(NodePath(node)), ShowNormal,
                            m_dialogs);
        break;
    default:
        break;
    }
}

void TForm1::Memo1Change()
{
    Button2->setEnabled(true);
}

void TForm1::Button1Click()
{
    TreeView1Change(selectedNode());
}

void TForm1::Button2Click()
{
    if (Button2->text() == Texts::SaveFile) {
        saveEditor();
        return;
    }
    // Text typed before anything was selected enables the button too; without a
    // selected task there is nothing to build.
    if (SelectionKindOf(selectedNode()) == SelectionKind::Task)
        RegeneratePdfs();
}

void TForm1::RegeneratePdfs()
{
    PdfRegeneration regeneration(m_values, m_dialogs,
                                 {
                                     // Lets go of the task's PDF before Ghostscript rewrites it.
                                     [this] { Button5Click(); },
                                     [this] { TreeView1Change(selectedNode()); },
                                 });
    // For a link task the node's path is its target's directory.
    regeneration.run(NodePath(selectedNode()));
}

void TForm1::saveEditor()
{
    // After a reload of the tree the editor may take text while no file is shown.
    if (!LastSelected)
        return;
    const QString path = ExcludeBackslash(NodePath(LastSelected));
    QString error;
    if (!EditorFile::write(path, EditorFile::fileText(editorText()),
                           m_editorEncoding, &error)) {
        // Text, mark and buttons stay, so the user can try again.
        m_dialogs.warning(Texts::CannotWriteFile(path, error));
        return;
    }
    Memo1->document()->setModified(false);
    ContentArea->setCurrentWidget(Memo1);
    Button1->setEnabled(true);
    Button2->setText(Texts::SaveFile);
    Button2->setEnabled(false);
    Button3->setText(Texts::CopyToClipboard);
}

void TForm1::Button3Click()
{
    if (Button3->text() == Texts::NewEntry)
        NewEntry();
    else
        copyEditorText();
}

void TForm1::NewEntry()
{
    // The creation dialog is opened from here.
}

QString TForm1::editorText() const
{
    // Not toPlainText(): that one turns no-break spaces into blanks.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void TForm1::copyEditorText()
{
    QGuiApplication::clipboard()->setText(editorText());
}

void TForm1::Button4Click()
{
    if (TreeView1Changing())
        ReloadTree();
}

void TForm1::Button5Click()
{
    ContentArea->setCurrentWidget(WebBrowser1);
    WebBrowser1->showFile(helpPage());
    WebBrowser1->repaint();
}

void TForm1::withColumnWidthOnHold(const std::function<void()> &change)
{
    // Fitting the column to its labels after every single expansion makes opening
    // thousands of nodes take seconds; fit once afterwards.
    QHeaderView *header = TreeView1->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    change();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TForm1::collapseWholeTree()
{
    withColumnWidthOnHold([this] {
        m_tree.collapseAll();
        TreeView1->collapseAll();
    });
    FullCollapsed = true;
    Button6->setText(Texts::TreeOpen);
}

void TForm1::Button6Click()
{
    if (FullCollapsed) {
        withColumnWidthOnHold([this] {
            m_tree.expandAll();
            TreeView1->expandAll();
        });
        FullCollapsed = false;
        Button6->setText(Texts::TreeClose);
    } else {
        collapseWholeTree();
    }
}

void TForm1::BitBtn1Click()
{
    SearchTree(edSearch->text());
}

void TForm1::edSearchKeyPress()
{
    SearchTree(edSearch->text());
}

void TForm1::SearchTree(const QString &text)
{
    if (m_tree.isEmpty() || text.isEmpty())
        return;
    collapseWholeTree();
    const QList<TreeNode *> matches = SearchMatches(m_tree, text);
    withColumnWidthOnHold([&] {
        for (const TreeNode *node : matches) {
            // Open the path down to the match; the match itself stays closed.
            QList<const TreeNode *> above;
            for (const TreeNode *p = node->parent(); p; p = p->parent())
                above.prepend(p);
            for (const TreeNode *p : above)
                TreeView1->expand(m_model->indexOf(p));
        }
    });
    // Scrolling to each match in turn ends where scrolling to the last one does.
    if (!matches.isEmpty())
        TreeView1->scrollTo(m_model->indexOf(matches.constLast()));
}

bool TForm1::TreeView1ContextPopup(const QPoint &pos)
{
    const QModelIndex index = TreeView1->indexAt(pos);
    const TreeNode *node = m_model->nodeOf(index);
    if (!node)
        return false;
    // Runs the discard check; the entry names the node under the mouse either way.
    TreeView1->setCurrentIndex(index);
    m_popupPath = NodePath(node);
    QString caption = m_popupPath;
    mnuDoIt1->setText(caption.replace(u'&', QStringLiteral("&&")));
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
    return true;
}

void TForm1::mnuDoIt1Click()
{
    if (m_popupPath.isEmpty())
        return;
    OpenWithDesktop(m_desktopOpener, ExcludeBackslash(m_popupPath), Show, m_dialogs);
}

void TForm1::TreeView1Expanded(const QModelIndex &index)
{
    m_tree.setExpanded(m_model->nodeOf(index), true);
}

void TForm1::TreeView1Collapsed(const QModelIndex &index)
{
    m_tree.setExpanded(m_model->nodeOf(index), false);
}

void TForm1::FormActivate()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(MainWindowPlacement(screen->availableGeometry()));
}

bool TForm1::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    // Without a window manager nothing activates the window before the first click;
    // place it when it is first shown as well.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !m_placedOnce)) {
        m_placedOnce = true;
        FormActivate();
    }
    return handled;
}
