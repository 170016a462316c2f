#include "app/commandlinemode.h"
#include "app/displaycheck.h"
#include "app/startpublishing.h"
#include "app/switches.h"
#include "settings/batchscriptwriter.h"
#include "settings/tooldiscovery.h"
#include "ui/collectionjobs.h"
#include "ui/icons.h"
#include "ui/mainmenu.h"
#include "ui/windowmemory.h"
#include "ui/qtdialogs.h"
#include "ui/mainwindow.h"
#include "util/platform.h"
#include "util/texts.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QProcessEnvironment>
#include <QTranslator>

#include <cstdio>

namespace {

void installGermanTranslation(QApplication &app)
{
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display QApplication aborts: say what is wrong instead.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!DisplayAvailable(QProcessEnvironment::systemEnvironment().toStringList(), args)) {
        if (OnlyAsksForUsage(args.mid(1))) {
            std::fputs(qPrintable(UsageText().replace(Texts::LfCr, QStringLiteral("\n")) + u'\n'), stdout);
            return 0;
        }
        std::fputs(qPrintable(Texts::NeedsDisplay + u'\n'), stderr);
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zettora"));
    QApplication::setWindowIcon(ApplicationIcon());
    // Without a desktop theme Qt falls back to its dated Windows look.
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installGermanTranslation(app);

    QStringList params = QApplication::arguments();
    params.removeFirst();

    QtDialogs dialogs;
    if (DecideMode(params) == StartMode::CommandLine) {
        RunCommandLine(params, QDir::currentPath(), ProgramDir(), dialogs);
        return 0;
    }

    // Both live as long as the window: the start sequence runs in its creation.
    ToolDiscovery toolSearch;
    BatchScriptWriter scriptWriter;
    MainWindowHooks hooks;
    hooks.toolSearch = &toolSearch;
    hooks.scriptWriter = &scriptWriter;
    hooks.loadTreeInBackground = true;
    hooks.followDiskChanges = true;
    hooks.windowMemoryFile = WindowMemory::userFile();
    if (const StartFlags flags = WindowStartFlags(params); AnyStartFlag(flags)) {
        hooks.atFirstActivation = [flags, &dialogs](MainWindow &window) {
            // The web page and the e-book as from the menu: their end message opens the
            // result, and the e-book's failures go into the report window.
            StartFlags books = flags;
            books.webAtStart = books.ebookAtStart = false;
            if (flags.webAtStart)
                window.menu().jobs().writeWeb();
            RunStartPublishing(books, window.values(), window.tree(), dialogs);
            if (flags.ebookAtStart)
                window.menu().jobs().writeEbook();
        };
    }
    MainWindow form({ProgramDir(), PcName()}, dialogs, hooks);
    dialogs.setParent(&form);
    form.show();
    QApplication::exec();
    return 0;
}
