/*
 * Converts between bytes and text, one byte per UTF-16 unit. Decoding reads kHigh and encoding a
 * map built from it; as its values are distinct and lie outside the directly copied ranges, every
 * byte survives decoding and encoding.
 */
#include "util/ansicodec.h"

#include <array>
#include <unordered_map>

namespace {

// 0x80..0x9F; everything else is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::unordered_map<char16_t, char> &reverseHigh()
{
    static const std::unordered_map<char16_t, char> map = [] {
        std::unordered_map<char16_t, char> m;
        for (int i = 0; i < 32; ++i)
            m.emplace(kHigh[i], char(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

QString DecodeAnsi(const QByteArray &bytes)
{
    // May stay uninitialized, since the loop writes exactly one character per byte.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray EncodeAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto &high = reverseHigh();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+0080 to U+009F must go through the map: U+0081 is found there, U+0080 is not and
        // becomes '?'. A surrogate pair gives two.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        const auto it = high.find(u);
        out.append(it != high.end() ? it->second : '?');
    }
    return out;
}
