#include "ui/mainmenu.h"

#include "util/texts.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

MainMenu::MainMenu(QWidget *window)
    : QObject(window)
{
    setObjectName(QStringLiteral("mainMenu"));
    m_bar = new QMenuBar(window);
    m_bar->setObjectName(QStringLiteral("menuBar"));
    m_file = m_bar->addMenu(Texts::MenuFile);
    m_file->setObjectName(QStringLiteral("fileMenu"));
    m_collection = m_bar->addMenu(Texts::MenuCollection);
    m_collection->setObjectName(QStringLiteral("collectionMenu"));
    m_view = m_bar->addMenu(Texts::MenuView);
    m_view->setObjectName(QStringLiteral("viewMenu"));
    // Entries whose state depends on more than a button are brought up to date before
    // the menu shows.
    for (QMenu *menu : {m_file, m_collection, m_view})
        connect(menu, &QMenu::aboutToShow, this, &MainMenu::refresh);
}

QAction *MainMenu::add(QMenu *menu, const QString &text, const char *name, std::function<void()> job,
                       const QKeySequence &shortcut)
{
    QAction *entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(name));
    entry->setShortcut(shortcut);
    // The shortcut works wherever the focus is in the window, not only in the menu.
    entry->setShortcutContext(Qt::WindowShortcut);
    connect(entry, &QAction::triggered, this, [job = std::move(job)] { job(); });
    return entry;
}

void MainMenu::follow(QAction *entry, QWidget *button, std::function<bool()> extra)
{
    m_followers.append({entry, button, std::move(extra)});
    button->installEventFilter(this);
    update(m_followers.constLast());
}

void MainMenu::refresh()
{
    for (const Follower &f : std::as_const(m_followers))
        update(f);
}

void MainMenu::update(const Follower &f) const
{
    f.entry->setEnabled(f.button->isEnabled() && (!f.extra || f.extra()));
}

bool MainMenu::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        for (const Follower &f : std::as_const(m_followers)) {
            if (f.button == watched)
                update(f);
        }
    }
    return QObject::eventFilter(watched, e);
}
