#pragma once

#include <QStringList>

// Whether Qt can open a window: a platform chosen by the caller (QT_QPA_PLATFORM or
// -platform) is trusted, else an X11 or Wayland display must be named. Decided before
// a QApplication exists, since without a display that one aborts the program.
// env: the process environment as NAME=value entries; args: the whole command line.
bool DisplayAvailable(const QStringList &env, const QStringList &args);

// The parameters (program name left out) only ask for the usage text: /h, a wrong or
// unknown switch, too many parameters.
bool OnlyAsksForUsage(const QStringList &params);
