#include "ui/windowmemory.h"

#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString FrameKey = QStringLiteral("MainWindow/frame");
const QString SizeKey = QStringLiteral("MainWindow/size");
const QString SplitterKey = QStringLiteral("MainWindow/splitter");

} // namespace

QString WindowMemory::userFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/Zettora/fenster.ini");
}

bool WindowMemory::restore(QWidget &window, QSplitter &splitter) const
{
    if (m_file.isEmpty())
        return false;
    const QSettings settings(m_file, QSettings::IniFormat);
    splitter.restoreState(settings.value(SplitterKey).toByteArray());
    const QRect frame = settings.value(FrameKey).toRect();
    const QSize size = settings.value(SizeKey).toSize();
    if (!frame.isValid() || !size.isValid())
        return false;
    QList<QRect> workAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        workAreas << screen->availableGeometry();
    // A screen that is gone, or a smaller one: the first-start placement instead.
    if (!FitsOnAScreen(frame, workAreas))
        return false;
    window.resize(size.boundedTo(frame.size()));
    window.move(frame.topLeft());
    return true;
}

void WindowMemory::save(const QWidget &window, const QSplitter &splitter) const
{
    if (m_file.isEmpty())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(FrameKey, window.frameGeometry());
    settings.setValue(SizeKey, window.size());
    settings.setValue(SplitterKey, splitter.saveState());
}
