#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// Every key of the main window in one place. The actions take their shortcuts from here, the
// right-click menu shows them beside each command, and the README and help list the same keys.
enum class KeyCommand {
    Start,    // start / switch / reset
    Forward,  // a clicker's forward key: start / switch, after a stop the next stage
    Pause,    // pause / continue
    Stop,     // the only command that ends a run
    PreviousStage,
    NextStage,
    Mute,
};

struct KeyBinding {
    KeyCommand command;
    QList<QKeySequence> keys;
};

const QList<KeyBinding>& KeyTable();
QList<QKeySequence> KeysFor(KeyCommand command);
// The keys as the menu shows them: "PgDown, Right, Space".
QString KeysText(KeyCommand command);
