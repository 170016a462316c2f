#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every harness defines this one entry; libFuzzer calls it, and so does the replay
// main of ordinary builds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A broken property aborts, so libFuzzer keeps the input and ctest fails on it.
#define FUZZ_CHECK(cond)                                                                 \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as UTF-16 code units, so lone surrogates and every other unit are reached
// that UTF-8 would never produce.
inline QString utf16(const uint8_t *data, size_t size)
{
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        s[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return s;
}

// Whether s is whole Unicode: no surrogate without its partner. A UTF-8 file cannot hold
// anything else, so only such text can come back unchanged from one.
inline bool validUtf16(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate()) {
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (s.at(i).isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The input cut at NUL code units into a list (parameters, arguments).
inline QStringList parts(const uint8_t *data, size_t size)
{
    const QString all = utf16(data, size);
    return all.isEmpty() ? QStringList() : all.split(QChar(0));
}

} // namespace Fuzz
