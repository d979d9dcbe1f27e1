#pragma once

// A stand-in for the desktop's opener: an `xdg-open` first on PATH while this lives. It notes
// each file it is given and ends with the status set, or dies by a signal for "kill". While held
// it waits (for ten seconds at most) before doing either.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class FakeOpener {
public:
    FakeOpener() : oldPath_(qgetenv("PATH")) {
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write(
                "#!/bin/sh\n"
                "here=\"$(dirname \"$0\")\"\n"
                "n=0\n"
                "while [ -e \"$here/hold\" ] && [ $n -lt 500 ]; do sleep 0.02; n=$((n + 1)); done\n"
                "printf '%s\\n' \"$1\" >>\"$here/opened\"\n"
                "status=\"$(cat \"$here/status\" 2>/dev/null || echo 0)\"\n"
                "[ \"$status\" = kill ] && kill -KILL $$\n"
                "exit \"$status\"\n");
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // "0", "3" (xdg-open's "no program for this file"), "kill", …
    void SetStatus(const QByteArray& status) { Write(QStringLiteral("status"), status); }
    void Hold(bool on) {
        if (on)
            Write(QStringLiteral("hold"), {});
        else
            QFile::remove(dir_.filePath(QStringLiteral("hold")));
    }
    QStringList Opened() const {
        QFile log(dir_.filePath(QStringLiteral("opened")));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }

    QTemporaryDir dir_;
    QByteArray oldPath_;
};
