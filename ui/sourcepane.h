#pragma once

#include "util/editorfile.h"
#include "util/textfile.h"

#include <QWidget>

#include <functional>

class Dialogs;
class EditorPanel;
class QButtonGroup;
class QGroupBox;
class SourceEditor;
class TreeNode;
struct SelectionState;

// The source side of the content area: the editor of a task's .tex file, its edit
// mode ("nein", "intern", "extern") and loading and saving in the file's own encoding.
// The edit-mode group is made here and placed in the tool row by the window.
class SourcePane : public QWidget
{
    Q_OBJECT
public:
    enum EditMode { ModeNo = 0, ModeIntern = 1, ModeExtern = 2 };

    SourcePane(Dialogs &dialogs, QWidget *parent = nullptr);
    // The collection, and its LaTeX encoding (CollectionLatexEncoding) that a pure-ASCII
    // source is saved in; without a wrapper that is Windows-1252.
    void setRootDir(const QString &rootDir, TextEncoding latexEncoding = TextEncoding::Ansi)
    {
        m_rootDir = rootDir;
        m_latexEncoding = latexEncoding;
    }

    SourceEditor *editor() const { return m_editor; }
    // The editor with its find bar.
    EditorPanel *editorPanel() const { return m_panel; }
    QGroupBox *editModeGroup() const { return m_modeGroup; }
    // The node whose file "extern" opens: the tree's selection.
    void setSelectedNode(std::function<TreeNode *()> selected) { m_selected = std::move(selected); }
    void setDesktopOpener(const QString &program) { m_desktopOpener = program; }

    // Loads a source into the editor; false, with a message, when it cannot be read.
    bool loadSource(const TreeNode *node);
    // Writes the editor's text to the file last selected; false, with a message, when
    // that failed (text and mark stay so the user can try again). A file changed on
    // disk since it was loaded is only overwritten when the user says so; asked to
    // load it again instead, reloadWanted() follows.
    bool save();
    // "intern": the editor takes typing (when the file may be edited here).
    void setModeToIntern();
    bool isModified() const;
    // What became of the file shown since it was loaded or saved here.
    EditorFile::DiskChange diskChange(const QString &path) const
    {
        return EditorFile::diskChange(path, m_asOnDisk.fingerprint);
    }
    // Whether the file shown changed on disk since it was loaded or saved here, into
    // something other than what the teacher chose to keep the editor's text against.
    bool changedOnDiskUntold(const QString &path) const;
    // The editor's text stays; the file as it is on disk now is not offered again.
    void keepTextAgainstDisk(const QString &path) { m_keptAgainst = EditorFile::fingerprintOnDisk(path); }
    // The file at path changed outside: when it is the selected source, reloading it
    // is offered (reloadWanted()) or the editor's text is kept against it.
    void offerReloadAfterOutsideChange(const QString &path);
    // The editor's text exactly, no-break spaces included.
    QString text() const;
    void copyToClipboard() const;
    void applyScrollBarRule();
    // What a selection does to the editor before the content area shows its side (the
    // text, read-only), and afterwards (the mode, the scroll bars of a source).
    void showSelection(const SelectionState &state);
    void finishSelection(const SelectionState &state, bool source);
    void setModeToNo();
    // Puts the editor (editable when the file allows it) at a line, from 1, with the
    // characters start..start+length of it selected; the one way to a source line, for
    // search hits and "Zur Stelle" alike.
    void showLine(int line, int start = 0, int length = 0);
    TextEncoding encoding() const { return m_asOnDisk.encoding; }

    // The node whose file the editor holds (or held last); saving writes there.
    TreeNode *lastSelected() const { return m_lastSelected; }
    void setLastSelected(TreeNode *node) { m_lastSelected = node; }
    // Before the selection moves away from selected: unsaved edits are only dropped
    // when the user says so.
    bool mayLeave(TreeNode *selected);

signals:
    // The user or a load changed the text.
    void edited();
    // Whether the editor's text differs from the file now, and the file's name.
    void modifiedChanged(bool modified, const QString &fileName);
    // The user chose to see the file as it is on disk now.
    void reloadWanted();

private:
    void onModeChosen();

    Dialogs &m_dialogs;
    EditorPanel *m_panel = nullptr;
    SourceEditor *m_editor = nullptr;
    QString m_fileName;        // of the file last loaded
    QString m_rootDir;
    TextEncoding m_latexEncoding = TextEncoding::Ansi;
    // The file last loaded: text, line ends, encoding and fingerprint as last read or written.
    EditorFile m_asOnDisk;
    QByteArray m_keptAgainst; // fingerprint of the file on disk the text was kept against
    QGroupBox *m_modeGroup = nullptr;
    QButtonGroup *m_modes = nullptr;
    std::function<TreeNode *()> m_selected;
    TreeNode *m_lastSelected = nullptr;
    // The file last loaded would not come back unchanged from the editor: shown only.
    bool m_showOnly = false;
    // "intern" was chosen and stays so for every source selected until "nein" or
    // "extern" is: a selection or F9 does not end editing.
    bool m_editingWanted = false;
    // Editing taken up again by a selection: the focus stays where it is (the tree).
    bool m_resuming = false;
    bool m_askingAboutOutsideChange = false;
    QString m_desktopOpener = QStringLiteral("xdg-open");
};
