// Measures the main window as a whole, on the offscreen platform at 1920 x 1080:
//   bench_window startup [programme.ini]   time from process start to the first shown frame
//   bench_window ticks [programme.ini]     cost of one tick with the clock repainting, a
//                                          minute of ticks 100 ms apart from the start cue
//                                          through the alarm look to the time-out look
//   bench_window accuracy                  a 60-second stage on the real timers, paused twice
//   bench_window views [count]             ticks with `count` (default 200) WebSocket views on
//                                          loopback, a snapshot to all of them every second
//                                          (turn counters): tick cost, and the time from a
//                                          snapshot to its arrival at each view
// A programme file, when given, is copied into a temporary working directory first (use the
// sample programme for realistic fonts), with the cue sounds: a `sounds` folder beside it, or for
// the sample programme the sample's own (resources/sounds), so that the cue ticks start their
// sounds as in the hall. Results go to standard output.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AALabel.h"
#include "DebateClock.h"
#include "Fonts.h"
#include "NetworkLink.h"
#include "OffscreenScreen.h"
#include "SettingsFile.h"
#include "TickAdapter.h"
#include "main.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Counts paints of one widget, so a measurement can wait until a repaint has happened.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void ProcessUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents();
}

int Startup() {
    const double beforeWindow = MsSince(kProcessStart);
    TfrmMain window;
    const double constructed = MsSince(kProcessStart);
    PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);  // any widget's first paint
    window.show();
    ProcessUntil([&] { return counter.paints > 0; });
    const double shown = MsSince(kProcessStart);
    std::printf(
        "start-up: QApplication ready %.1f ms, window created %.1f ms, "
        "first frame painted %.1f ms after process start\n",
        beforeWindow, constructed, shown);
    return counter.paints > 0 ? 0 : 1;
}

int Ticks() {
    TfrmMain window;
    window.show();
    ProcessUntil([] { return false; }, 300);
    DebateClock& engine = window.Engine();
    PaintCounter counter;
    window.l_ms_a->installEventFilter(&counter);

    // The start cue: its sound, the normal look and whatever it repaints.
    auto t = Clock::now();
    engine.cmdStartClick();
    window.Ticks().setEnabled(Side::A, false);  // ticks are driven by hand below
    QCoreApplication::processEvents();
    const double startCue = MsSince(t);
    ProcessUntil([] { return false; }, 100);

    // One tick every 100 ms, as the timers would give them, with the event loop (animation,
    // repaints, drawing ahead) running in between, from 1:00 through the alarm point at 0:30
    // and the countdown to the time-out.
    std::vector<double> costs;
    double alarmCue = -1, timeOutCue = -1;
    // The engine's share of a cue tick (look, sound, record, feed), the rest being the repaint.
    double alarmEngine = -1, timeOutEngine = -1;
    const auto begin = Clock::now();
    for (int i = 0; i < 700 && engine.Timer1Enabled(); ++i) {
        const int before = counter.paints;
        const LabelLook look = window.lbl->look();
        t = Clock::now();
        engine.Timer1Timer();
        const double engineCost = MsSince(t);
        ProcessUntil([&] { return counter.paints > before; });
        costs.push_back(MsSince(t));
        if (!(window.lbl->look() == look)) {
            (engine.Timer1Enabled() ? alarmCue : timeOutCue) = costs.back();
            (engine.Timer1Enabled() ? alarmEngine : timeOutEngine) = engineCost;
        }
        const auto next = begin + std::chrono::milliseconds(100 * (i + 1));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        if (left.count() > 0) {
            QEventLoop idle;  // waits without spinning, as the real event loop would
            QTimer::singleShot(left, Qt::PreciseTimer, &idle, &QEventLoop::quit);
            idle.exec();
        }
    }
    std::vector<double> wholeSeconds;
    for (size_t i = 0; i < costs.size(); i += 10) wholeSeconds.push_back(costs[i]);
    std::sort(wholeSeconds.begin(), wholeSeconds.end());
    std::printf(
        "ticks that change the seconds (%zu): median %.3f ms, worst %.3f ms; first tick "
        "%.3f ms\n",
        wholeSeconds.size(), wholeSeconds[wholeSeconds.size() / 2], wholeSeconds.back(),
        costs.front());
    std::printf(
        "cue ticks: start %.3f ms, alarm look %.3f ms (engine %.3f ms), time-out look %.3f ms "
        "(engine %.3f ms)\n",
        startCue, alarmCue, alarmEngine, timeOutCue, timeOutEngine);
    std::sort(costs.begin(), costs.end());
    std::printf(
        "tick with repaint (%zu ticks, clock \"%s\" at %d pt): median %.3f ms, "
        "p99 %.3f ms, worst %.3f ms\n",
        costs.size(), qPrintable(window.lbl->caption()), window.lbl->fontSize(),
        costs[costs.size() / 2], costs[costs.size() * 99 / 100], costs.back());
    std::printf("ticks: worst case %.3f ms (every tick and the start cue)\n",
                std::max({costs.back(), startCue}));
    return 0;
}

// The views, on a thread of their own so that their reading does not count as the timer's work.
// Each is a plain socket that speaks the WebSocket handshake and then only looks for the
// snapshots' times in what arrives: as little work as a browser's network thread does before
// the page sees the message, so that the figure is the server's and not the readers'.
class Views : public QObject {
public:
    std::atomic<int> open{0};
    std::mutex lock;
    std::vector<double> arrivals;  // ms from a snapshot's serverTime to its arrival

    void Open(quint16 port, int count) {
        for (int i = 0; i < count; ++i) {
            auto* socket = new QTcpSocket(this);
            auto* upgraded = new bool(false);
            auto* buffer = new QByteArray;
            connect(socket, &QObject::destroyed, [upgraded, buffer] {
                delete upgraded;
                delete buffer;
            });
            connect(socket, &QTcpSocket::connected, socket, [socket] {
                socket->write(
                    "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                    "Connection: Upgrade\r\nSec-WebSocket-Key: "
                    "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, upgraded, buffer] {
                const double now =
                    std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch())
                        .count();
                *buffer += socket->readAll();
                if (!*upgraded) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    *upgraded = true;
                    ++open;
                    buffer->remove(0, end + 4);
                }
                static const QByteArray key = "{\"type\":\"state\",\"v\":1,\"serverTime\":";
                qsizetype at = 0;
                std::vector<double> found;
                while ((at = buffer->indexOf(key, at)) >= 0) {
                    const qsizetype from = at + key.size();
                    const qsizetype comma = buffer->indexOf(',', from);
                    if (comma < 0) break;
                    found.push_back(now - buffer->mid(from, comma - from).toDouble());
                    at = comma;
                }
                // Keep only a tail that may hold the start of the next snapshot.
                if (buffer->size() > key.size()) buffer->remove(0, buffer->size() - key.size());
                const std::lock_guard<std::mutex> guard(lock);
                arrivals.insert(arrivals.end(), found.begin(), found.end());
            });
            socket->connectToHost(QHostAddress::LocalHost, port);
        }
    }
};

// Times the events of the tick adapter's timers: how long each tick took (the engine's ticks
// with the snapshot they may send to every view) and how late it began after its tenth was due.
class TickWatch : public QApplication {
public:
    using QApplication::QApplication;
    TickAdapter* adapter = nullptr;
    std::vector<double> durations, lateness;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!adapter || event->type() != QEvent::Timer ||
            (receiver != &adapter->timerOf(Side::A) && receiver != &adapter->timerOf(Side::B)))
            return QApplication::notify(receiver, event);
        const Side side = receiver == &adapter->timerOf(Side::A) ? Side::A : Side::B;
        const auto start = Clock::now();
        const double due = static_cast<double>(adapter->tenthStartNs(side) + TickAdapter::kTenthNs);
        const bool running = adapter->isRunning(side);
        const bool handled = QApplication::notify(receiver, event);
        durations.push_back(MsSince(start));
        if (running)
            lateness.push_back(
                (static_cast<double>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch())
                         .count()) -
                 due) /
                1e6);
        return handled;
    }
};

double At(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return -1;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

int WithViews(TickWatch& app, int count) {
    TfrmMain window;
    window.show();
    ProcessUntil([] { return false; }, 300);
    if (!window.Network()->Running()) {
        std::printf("views: the server did not start\n");
        return 1;
    }
    QThread thread;
    Views views;
    views.moveToThread(&thread);
    thread.start();
    const quint16 port = window.Network()->Port();
    QMetaObject::invokeMethod(&views, [&] { views.Open(port, count); });
    ProcessUntil([&] { return views.open == count; }, 20000);
    ProcessUntil([] { return false; }, 500);
    std::printf("views: %d of %d connected\n", views.open.load(), count);
    {
        const std::lock_guard<std::mutex> guard(views.lock);
        views.arrivals.clear();
    }

    // 30 seconds of a cross-examination turn on the real timers.
    app.adapter = &window.Ticks();
    window.cmdStartClick();
    QEventLoop run;
    QTimer::singleShot(30'000, Qt::PreciseTimer, &run, &QEventLoop::quit);
    run.exec();
    app.adapter = nullptr;
    window.Action_stopExecute();
    ProcessUntil([] { return false; }, 1000);
    thread.quit();
    thread.wait();

    std::vector<double> d = app.durations, l = app.lateness, arrivals = views.arrivals;
    std::sort(d.begin(), d.end());
    std::sort(l.begin(), l.end());
    std::sort(arrivals.begin(), arrivals.end());
    std::printf(
        "ticks with %d views (%zu timer events): median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
        views.open.load(), d.size(), At(d, 0.5), At(d, 0.99), d.empty() ? -1 : d.back());
    std::printf(
        "tick lateness after its tenth was due: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
        At(l, 0.5), At(l, 0.99), l.empty() ? -1 : l.back());
    std::printf(
        "broadcast, snapshot to arrival at a view (%zu arrivals): p50 %.1f ms, "
        "p99 %.1f ms, worst %.1f ms\n",
        arrivals.size(), At(arrivals, 0.5), At(arrivals, 0.99),
        arrivals.empty() ? -1 : arrivals.back());
    return 0;
}

int Accuracy() {
    TfrmMain window;
    window.show();
    ProcessUntil([] { return false; }, 300);
    DebateClock& engine = window.Engine();

    Clock::time_point start, end, pauseAt;
    double paused = 0;
    bool finished = false;
    auto pause = [&] {
        pauseAt = Clock::now();
        window.Action_pauseExecute();
    };
    auto resume = [&] {
        window.Action_pauseExecute();
        paused += MsSince(pauseAt);
    };

    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!finished && engine.GetRunState() == RunState::Stopped) {
            end = Clock::now();
            finished = true;
            QCoreApplication::quit();
        }
    });

    start = Clock::now();
    window.cmdStartClick();
    watch.start();
    // Two pauses, each begun part-way through a tenth.
    QTimer::singleShot(12'345, Qt::PreciseTimer, pause);
    QTimer::singleShot(15'377, Qt::PreciseTimer, resume);
    QTimer::singleShot(40'050, Qt::PreciseTimer, pause);
    QTimer::singleShot(42'168, Qt::PreciseTimer, resume);
    QTimer::singleShot(90'000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    if (!finished) {
        std::printf("accuracy: no time-out within 90 s\n");
        return 1;
    }
    const double total = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf(
        "accuracy: time-out after %.1f ms, paused %.1f ms, counted %.1f ms: "
        "%+.1f ms against 60000 ms\n",
        total, paused, total - paused, total - paused - 60000.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "startup" && mode != "ticks" && mode != "accuracy" && mode != "views") {
        std::fprintf(stderr, "usage: %s startup|ticks|accuracy [programme.ini] | views [count]\n",
                     argv[0]);
        return 2;
    }
    // ZANDREL_BENCH_X11 measures on the real display instead.
    if (!(std::getenv("DISPLAY") && std::getenv("ZANDREL_BENCH_X11")))
        UseOffscreenScreen(1920, 1080);
    TickWatch app(argc, argv);
    RegisterFontSubstitutions();

    QTemporaryDir dir;
    if (argc > 2 && mode != "views" &&
        !QFile::copy(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(),
                     dir.filePath(QStringLiteral("kvora.ini")))) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    if (argc > 2 && mode != "views") {
        const QDir programme = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteDir();
        for (const QString& place : {QStringLiteral("sounds"), QStringLiteral("../sounds")}) {
            const QDir sounds(programme.filePath(place));
            if (!sounds.exists()) continue;
            QDir(dir.path()).mkdir(QStringLiteral("sounds"));
            for (const QString& name : sounds.entryList(QDir::Files))
                QFile::copy(sounds.filePath(name), dir.filePath(QStringLiteral("sounds/") + name));
            break;
        }
    }
    QDir::setCurrent(dir.path());
    {
        SettingsFile settings(dir.filePath(QStringLiteral("kvora.ini")).toStdString());
        if (mode == "ticks") {
            settings.WriteText("Group", "Time1", "01:00");
            settings.WriteText("Group", "Alarm1", "00:30");
            settings.WriteNumber("Group", "Show1", 0);
        } else if (mode == "views") {
            // A cross-examination turn: its counter steps, and a snapshot goes out, every second.
            settings.WriteText("Group", "Name1", "views");
            settings.WriteText("Group", "Time1", "01:00");
            settings.WriteText("Group", "F1", "01:00");
            settings.WriteNumber("Group", "Show1", 2);
            settings.WriteFlag("Group", "Limit1", true);
            settings.WriteFlag("Group", "Limit_Show1", true);
            settings.WriteNumber("Group", "LimitA1", 1000);
            settings.WriteNumber("Group", "LimitB1", 1000);
            settings.WriteFlag("NETWORK", "Enabled", true);
            QTcpServer probe;  // a port free now
            probe.listen(QHostAddress::LocalHost, 0);
            settings.WriteNumber("NETWORK", "Port", probe.serverPort());
        } else if (mode == "accuracy") {
            settings.WriteText("Group", "Name1", "accuracy");
            settings.WriteText("Group", "Time1", "01:00");
            settings.WriteNumber("Group", "Show1", 0);
            settings.WriteFlag("Group", "Limit1", false);
        }
    }
    if (mode == "startup") return Startup();
    if (mode == "ticks") return Ticks();
    if (mode == "views") return WithViews(app, argc > 2 ? std::atoi(argv[2]) : 200);
    return Accuracy();
}
