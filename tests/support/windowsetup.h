#pragma once

#include "fakedialogs.h"
#include "fixture.h"
#include "settings/startsequence.h"
#include "testtools.h"

#include <QString>

// What every window test starts from: a collection folder in a temporary directory, a
// program directory whose settings section "PC" points at it, and the dialogs the
// window reports to. A test's own setup fills the collection.
struct WindowSetup {
    enum class Tools { None, Installed };

    Fixture fx;
    FakeDialogs dialogs;
    QString coll;    // the collection root, with trailing delimiter
    QString program; // the program directory, with trailing delimiter

    // tools: Installed points the settings at the latex and gs found along PATH.
    explicit WindowSetup(const QString &collection = QStringLiteral("coll"), Tools tools = Tools::None)
        : coll(fx.dir(collection) + u'/')
        , program(tools == Tools::Installed ? fx.programDir(coll, toolDir("latex"), toolDir("gs"))
                                            : fx.programDir(coll))
    {
    }

    StartSequence::Environment env() const { return {program, QStringLiteral("PC")}; }
};
