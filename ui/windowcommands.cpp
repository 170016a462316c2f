/*
 * Creates the commands of the main window and keeps the widgets that show them in step. Two
 * actions carry two meanings each: an offer function sets the meaning's flag and the caption, and
 * follow() derives from both whether the single-meaning save and newEntry are enabled. State flows
 * from the action outward, as its changed signal reaches follow() and the button made by
 * buttonFor(), while a click only comes back as a trigger of the action.
 */
#include "ui/windowcommands.h"

#include "ui/flowlayout.h"
#include "ui/selectionstate.h"
#include "util/texts.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QPushButton>
#include <QWidget>

#include <iterator>
#include <utility>

WindowCommands::WindowCommands(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("windowCommands"));
    reloadFile = make(Texts::MenuReloadFile, "reloadFileEntry", {});
    // The menu shows the text, a button the icon text; left unset, Qt would derive the icon text
    // from the menu's wording.
    reloadFile->setIconText(Texts::ReloadFile);
    remakeOrSave = make(Texts::PdfRemake, "remakeOrSaveCommand", {});
    save = make(Texts::MenuSave, "saveEntry", QKeySequence::Save);
    rebuildTask = make(Texts::MenuRebuildTask, "rebuildTaskEntry", QKeySequence(Qt::Key_F9));
    protocol = make(Texts::MenuProtocol, "protocolEntry", {});
    protocol->setIconText(Texts::ProtocolButton);
    newEntryOrCopy = make(Texts::NewEntry, "newEntryOrCopyCommand", {});
    newEntry = make(Texts::MenuNewEntry, "newEntryEntry", QKeySequence(Qt::CTRL | Qt::Key_N));
    reloadTree = make(Texts::MenuReloadTree, "reloadTreeEntry", QKeySequence(Qt::Key_F5));
    reloadTree->setIconText(Texts::ReloadTree);
    help = make(Texts::MenuHelp, "helpEntry", QKeySequence::HelpContents);
    help->setIconText(Texts::Help);
    quit = make(Texts::MenuQuit, "quitEntry", QKeySequence(Qt::CTRL | Qt::Key_Q));
    reloadFile->setEnabled(false);
    remakeOrSave->setEnabled(false);
    protocol->setEnabled(false);
    rebuildTask->setEnabled(false);
    connect(remakeOrSave, &QAction::changed, this, &WindowCommands::follow);
    connect(newEntryOrCopy, &QAction::changed, this, &WindowCommands::follow);
    // The states above were set before the connections existed, so the derived ones are computed
    // once here: save starts disabled, newEntry enabled.
    follow();
}

QAction *WindowCommands::make(const QString &text, const char *name, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, m_window);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The shortcut works wherever the focus is in the window, not only in the menu.
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live only while its action belongs to a widget, so the window gets the action
    // whether or not a menu does.
    m_window->addAction(action);
    return action;
}

// Changes only save and newEntry, whose own changed signals are not connected here, so it cannot
// call itself in a loop. Example: newEntryOrCopy enabled but offering the copy leaves newEntry
// disabled.
void WindowCommands::follow()
{
    save->setEnabled(remakeOrSave->isEnabled() && m_offersSave);
    newEntry->setEnabled(newEntryOrCopy->isEnabled() && !m_offersCopy);
}

void WindowCommands::offerPdfs(const QString &caption)
{
    // The flag comes before the caption, because setIconText() emits changed and follow() then
    // already reads it. The call at the end covers an unchanged caption, which emits nothing.
    m_offersSave = false;
    remakeOrSave->setIconText(caption);
    follow();
}

void WindowCommands::offerSave()
{
    m_offersSave = true;
    remakeOrSave->setIconText(Texts::SaveFile);
    follow();
}

void WindowCommands::offerNewEntry()
{
    m_offersCopy = false;
    newEntryOrCopy->setIconText(Texts::NewEntry);
    follow();
}

void WindowCommands::offerCopy()
{
    m_offersCopy = true;
    newEntryOrCopy->setIconText(Texts::CopyToClipboard);
    follow();
}

void WindowCommands::show(const SelectionState &state)
{
    if (state.reloadFileEnabled)
        reloadFile->setEnabled(*state.reloadFileEnabled);
    // An unset caption equals no text and takes neither branch, so the present offer stays. A set
    // caption other than SaveFile counts as the PDFs' caption.
    if (state.remakeOrSaveCaption == Texts::SaveFile)
        offerSave();
    else if (state.remakeOrSaveCaption)
        offerPdfs(*state.remakeOrSaveCaption);
    if (state.remakeOrSaveEnabled)
        remakeOrSave->setEnabled(*state.remakeOrSaveEnabled);
    if (state.newEntryCaption == Texts::CopyToClipboard)
        offerCopy();
    else if (state.newEntryCaption)
        offerNewEntry();
}

QWidget *WindowCommands::toolRow(QWidget *editModeGroup, QWidget *parent)
{
    auto *toolRow = new QWidget(parent);
    toolRow->setObjectName(QStringLiteral("toolRow"));
    // Wraps onto a second row in a narrow window rather than cutting buttons off.
    auto *row = new FlowLayout(toolRow);
    row->setContentsMargins(6, 2, 6, 4);
    row->addWidget(editModeGroup);
    const std::pair<QAction *, const char *> buttons[] = {
        {reloadFile, "reloadFileButton"}, {remakeOrSave, "remakeOrSaveButton"}, {newEntryOrCopy, "newEntryButton"},
        {reloadTree, "reloadTreeButton"}, {help, "helpButton"},           {protocol, "protocolButton"},
    };
    QHash<QAction *, QWidget *> button;
    for (const auto &[action, name] : buttons) {
        button.insert(action, buttonFor(action, name, toolRow));
        row->addWidget(button.value(action));
    }
    // The keyboard goes through the row as it always has: the new entry after the help.
    QWidget *const tabOrder[] = {editModeGroup,        button[reloadFile], button[remakeOrSave],
                                 button[reloadTree],   button[help],       button[newEntryOrCopy]};
    // Each call puts the second widget right after the first, so the chain has to be built from
    // front to back.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    return toolRow;
}

QPushButton *WindowCommands::buttonFor(QAction *action, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(action->iconText(), parent);
    button->setObjectName(QLatin1String(name));
    const auto show = [button, action] {
        button->setText(action->iconText());
        button->setEnabled(action->isEnabled());
    };
    show();
    // With the button as context the connection ends when the button is destroyed, and the
    // captured pointer is not used after that.
    connect(action, &QAction::changed, button, show);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}
