#include "ui/sourcepane.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "typeset/programrunner.h"
#include "typeset/desktopopener.h"
#include "ui/discardcheck.h"
#include "ui/editorpanel.h"
#include "ui/savecheck.h"
#include "ui/sourceeditor.h"
#include "util/editorfile.h"
#include "ui/scrollbarrule.h"
#include "ui/selectionstate.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

SourcePane::SourcePane(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("sourcePane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_panel = new EditorPanel(this);
    m_editor = m_panel->editor;
    m_editor->setObjectName(QStringLiteral("sourceEditor"));
    m_editor->setAccessibleName(QStringLiteral("Quelltext"));
    // The fixed-width font, a quarter larger than the window's text, as the sources
    // are read and typed at length.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(std::max(font.pointSizeF(), QWidget::font().pointSizeF()) * 1.25);
    m_editor->setFont(font);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setTabChangesFocus(false); // Tab types a tab
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(m_panel);

    m_modeGroup = new QGroupBox(Texts::EditGroup, this);
    m_modeGroup->setObjectName(QStringLiteral("editModeGroup"));
    m_modes = new QButtonGroup(m_modeGroup);
    m_modes->setObjectName(QStringLiteral("editModeButtons"));
    auto *radios = new QHBoxLayout(m_modeGroup);
    radios->setContentsMargins(6, 0, 6, 2);
    const QString items[] = {Texts::EditNo, Texts::EditIntern, Texts::EditExtern};
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], m_modeGroup);
        m_modes->addButton(item, i);
        radios->addWidget(item);
    }
    m_modeGroup->setEnabled(false);

    connect(m_modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Runs only when the chosen item changes, not when it is chosen again.
        if (checked)
            onModeChosen();
    });
    // What the user clicks is kept; what a selection sets is not a choice.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_modes->button(id)->isEnabled())
            m_editingWanted = id == ModeIntern && !m_showOnly;
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &SourcePane::edited);
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            [this](bool modified) { emit modifiedChanged(modified, m_fileName); });
}

bool SourcePane::loadSource(const TreeNode *node)
{
    const QString path = ExcludeBackslash(NodePath(node));
    EditorFile file;
    QString error;
    if (!EditorFile::read(path, file, &error, m_latexEncoding)) {
        m_dialogs.warning(Texts::CannotReadFile(path, error));
        return false;
    }
    m_showOnly = !file.writable;
    m_asOnDisk = file;
    m_keptAgainst.clear();
    m_fileName = QFileInfo(path).fileName();
    if (text() != file.text)
        m_editor->setSourceText(file.text);
    m_editor->document()->setModified(false);
    // Editing it here would write it back altered; "extern" stays open to the user.
    m_modes->button(ModeIntern)->setEnabled(file.writable);
    if (!file.writable)
        m_dialogs.warning(Texts::SourceReadOnly(path));
    return true;
}

bool SourcePane::save()
{
    // After a reload of the tree the editor may take text while no file is shown.
    if (!m_lastSelected)
        return false;
    const QString path = ExcludeBackslash(NodePath(m_lastSelected));
    if (m_showOnly) {
        m_dialogs.warning(Texts::SourceReadOnly(path));
        return false;
    }
    if (QString refusal; !MayWriteInRoot(path, m_rootDir, &refusal)) {
        m_dialogs.warning(Texts::CannotWriteFile(path, refusal));
        return false;
    }
    switch (SaveCheck(path, m_asOnDisk.fingerprint, m_dialogs)) {
    case SaveCheckAnswer::Save:
        break;
    case SaveCheckAnswer::Reload:
        emit reloadWanted();
        return false;
    case SaveCheckAnswer::Cancel:
        return false;
    }
    QString error;
    // Lines not edited keep their own ends: LF stays LF, CR LF stays CR LF.
    EditorFile saved = EditorFile::afterSave(text(), m_asOnDisk);
    if (!EditorFile::write(path, saved.inFileForm(), saved.encoding, &error, &saved.fingerprint)) {
        m_dialogs.warning(Texts::CannotWriteFile(path, error));
        return false;
    }
    m_asOnDisk = std::move(saved);
    m_keptAgainst.clear();
    m_editor->document()->setModified(false);
    return true;
}

bool SourcePane::changedOnDiskUntold(const QString &path) const
{
    if (diskChange(path) != EditorFile::DiskChange::Changed)
        return false;
    return m_keptAgainst.isEmpty() || EditorFile::diskChange(path, m_keptAgainst) == EditorFile::DiskChange::Changed;
}

void SourcePane::offerReloadAfterOutsideChange(const QString &path)
{
    TreeNode *node = m_selected ? m_selected() : nullptr;
    if (SelectionKindOf(node) != SelectionKind::Source || node->path() != path)
        return;
    // Our own save changes the file too; a deleted one goes with the tree. While the
    // question is open the answer takes the file as it is then.
    if (m_askingAboutOutsideChange || !changedOnDiskUntold(path))
        return;
    const bool edited = isModified();
    m_askingAboutOutsideChange = true;
    const bool reload = m_dialogs.confirm(Texts::SourceChangedOutside(path, edited),
                                          edited ? Dialogs::Answer::No : Dialogs::Answer::Yes);
    m_askingAboutOutsideChange = false;
    if (reload)
        emit reloadWanted();
    else
        keepTextAgainstDisk(path);
}

void SourcePane::showSelection(const SelectionState &state)
{
    if (state.editorReadOnly)
        m_editor->setReadOnly(true);
    switch (state.editor) {
    case SelectionState::Editor::Cleared:
        m_editor->clear();
        // An emptied editor holds no edit; the document drops its modified flag without
        // a signal, so the title's mark goes here.
        emit modifiedChanged(false, QString());
        break;
    case SelectionState::Editor::TwoEmptyLines:
        m_editor->setPlainText(QStringLiteral("\n"));
        emit modifiedChanged(false, QString());
        break;
    case SelectionState::Editor::File: // loaded before
    case SelectionState::Editor::Unchanged:
        break;
    }
}

void SourcePane::finishSelection(const SelectionState &state, bool source)
{
    if (state.radioEnabled)
        m_modeGroup->setEnabled(*state.radioEnabled);
    if (source && m_editingWanted && !m_showOnly) {
        m_resuming = true;
        setModeToNo(); // then "intern" again: the file just loaded is the one to save
        setModeToIntern();
        m_resuming = false;
    } else if (state.radioToNo) {
        setModeToNo();
    }
    if (source)
        applyScrollBarRule();
}

void SourcePane::setModeToIntern()
{
    if (m_modes->button(ModeIntern)->isEnabled() && m_modeGroup->isEnabled())
        m_modes->button(ModeIntern)->setChecked(true);
}

bool SourcePane::isModified() const
{
    return m_editor->document()->isModified();
}

QString SourcePane::text() const
{
    // Not toPlainText(): that one turns no-break spaces into blanks.
    QString text = m_editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void SourcePane::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(text());
}

void SourcePane::applyScrollBarRule()
{
    const bool bar = NeedsVerticalScrollBar(ShownLineCount(*m_editor),
                                            m_editor->fontMetrics().lineSpacing(),
                                            m_editor->viewport()->height());
    m_editor->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void SourcePane::setModeToNo()
{
    // Checking the item that is already chosen changes nothing and runs nothing.
    m_modes->button(ModeNo)->setChecked(true);
}

bool SourcePane::mayLeave(TreeNode *selected)
{
    m_lastSelected = selected;
    // A save that was refused (the file changed on disk) keeps the selection.
    return DiscardCheck(selected, isModified(), m_dialogs, [this] { return save() && !isModified(); });
}

void SourcePane::onModeChosen()
{
    TreeNode *selected = m_selected ? m_selected() : nullptr;
    switch (m_modes->checkedId()) {
    case ModeNo:
        m_editor->setReadOnly(true);
        break;
    case ModeIntern:
        if (m_showOnly) {
            setModeToNo();
            break;
        }
        m_editor->setReadOnly(false);
        m_lastSelected = selected;
        if (!m_resuming)
            m_editor->setFocus();
        break;
    case ModeExtern:
        m_editor->setReadOnly(true);
        if (selected)
            OpenWithDesktop(m_desktopOpener, ExcludeBackslash(NodePath(selected)), ShowNormal,
                            m_dialogs);
        break;
    default:
        break;
    }
}

void SourcePane::showLine(int line, int start, int length)
{
    setModeToIntern(); // refused for a file only shown
    m_editor->goToLine(line);
    if (start == 0 && length == 0)
        return;
    const QTextBlock block = m_editor->textCursor().block();
    const int end = block.length() - 1;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + qMin(start, end));
    cursor.setPosition(block.position() + qMin(start + length, end), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}
