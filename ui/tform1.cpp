#include "ui/tform1.h"

#include "collection/treeloader.h"
#include "ui/icons.h"
#include "ui/pdfviewer.h"
#include "ui/placement.h"
#include "ui/treemodel.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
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
    left->addWidget(TreeView1);

    PopupMenu1 = new QMenu(TreeView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuDoIt1 = PopupMenu1->addAction(Texts::PopupInitial);
    mnuDoIt1->setObjectName(QStringLiteral("mnuDoIt1"));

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
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(4, 0, 2, 0);
    radios->setSpacing(2);
    const QString items[] = {Texts::EditNo, Texts::EditIntern, Texts::EditExtern};
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], RadioGroup1);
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
    connect(TreeView1, &QTreeView::expanded, this, &TForm1::TreeView1Expanded);
    connect(TreeView1, &QTreeView::collapsed, this, &TForm1::TreeView1Collapsed);
    ReloadTree();
}

TreeNode *TForm1::selectedNode() const
{
    return m_model->nodeOf(TreeView1->currentIndex());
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
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}
