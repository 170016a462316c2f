// The settings file reader: settings files are edited by hand and copied between PCs.
#include "fuzzcheck.h"

#include "settings/profilefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ProfileFile profile = ProfileFile::fromBytes(Fuzz::bytes(data, size));
    const QStringList sections = profile.sectionNames();
    for (const QString &name : sections) {
        FUZZ_CHECK(profile.hasSection(name));
        FUZZ_CHECK(profile.hasSection(name.toLower()) || name.toLower().compare(name, Qt::CaseInsensitive) != 0);
        FUZZ_CHECK(name == name.trimmed());
        const QString value = profile.readString(name, QStringLiteral("MikTexDir"), QString());
        FUZZ_CHECK(value.size() <= ProfileFile::MaxValueLength);
        profile.readInteger(name, QStringLiteral("Breite"), 7);
    }
    FUZZ_CHECK(profile.readString(QStringLiteral("\x01never"), QStringLiteral("k"), QStringLiteral("d"))
                   == QStringLiteral("d")
               || profile.hasSection(QStringLiteral("\x01never")));

    // The integer rule on the text itself: digits in the named base, in range, or def.
    const QString text = Fuzz::utf16(data, size).left(40);
    int value = 12345;
    if (ProfileFile::parseInteger(text, value)) {
        const QString t = text.trimmed();
        FUZZ_CHECK(!t.isEmpty());
        const bool negative = t.startsWith(u'-');
        FUZZ_CHECK(!negative || value <= 0);
        FUZZ_CHECK(negative || value >= 0);
    } else {
        FUZZ_CHECK(value == 12345);
    }
    return 0;
}
