#include "KeyTable.h"

const QList<KeyBinding>& KeyTable() {
    // A presenter clicker sends PageDown/PageUp, some also "b", "." and F5; one held in a stray
    // hand sends anything. No key but F7 may end a run.
    static const QList<KeyBinding> table = {
        {KeyCommand::Start, {QKeySequence(Qt::Key_F5)}},
        {KeyCommand::Forward,
         {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Right),
          QKeySequence(Qt::Key_Space)}},
        {KeyCommand::Pause,
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_Left),
          QKeySequence(Qt::Key_B), QKeySequence(Qt::Key_Period)}},
        {KeyCommand::Stop, {QKeySequence(Qt::Key_F7)}},
        {KeyCommand::PreviousStage, {QKeySequence(Qt::Key_F9)}},
        {KeyCommand::NextStage, {QKeySequence(Qt::Key_F12)}},
        {KeyCommand::Mute, {QKeySequence(Qt::Key_M)}},
    };
    return table;
}

QList<QKeySequence> KeysFor(KeyCommand command) {
    for (const KeyBinding& binding : KeyTable())
        if (binding.command == command) return binding.keys;
    return {};
}

QString KeysText(KeyCommand command) {
    QStringList names;
    for (const QKeySequence& key : KeysFor(command))
        names << key.toString(QKeySequence::NativeText);
    return names.join(QStringLiteral(", "));
}
