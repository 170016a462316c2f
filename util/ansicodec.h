#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the collections' description files. Written out
// by hand so that every build reads them alike, whatever the system's locale or ICU
// says about the five bytes that 1252 leaves undefined (they pass through as
// U+0081 and so on, as Windows itself maps them).
QString DecodeAnsi(const QByteArray &bytes);
// Characters that 1252 cannot hold become '?'.
QByteArray EncodeAnsi(QStringView text);
