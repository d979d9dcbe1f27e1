/*
 * Receives OSC control messages over UDP, turns the /zandrel/ ones into NetCommand values for the
 * command runner, and sends /zandrel/state datagrams back. start binds the socket and copies this
 * machine's interface addresses once, and read checks each sender against that copy. Each valid
 * message puts its sender at the front of a short list, and publish stores the snapshot and sends
 * its state to every sender on it. stop closes the socket and empties the list.
 */
#include "OscLink.h"

#include <lo/lo.h>

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <memory>

#include "SnapshotJson.h"

namespace {

// Buffer size for one received datagram. A datagram that fills it may have been cut short, so read
// drops it.
constexpr qint64 kMaxDatagram = 4096;

using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, decltype(&lo_message_free)>;

}  // namespace

OscLink::OscLink(CommandRunner run, QObject* parent) : QObject(parent), run_(std::move(run)) {}

OscLink::~OscLink() { stop(); }

bool OscLink::start(quint16 port, const QHostAddress& address, QString* error) {
    stop();
    socket_ = new QUdpSocket(this);
    if (!socket_->bind(address, port)) {
        if (error) *error = socket_->errorString();
        delete socket_;
        socket_ = nullptr;
        return false;
    }
    interfaces_.clear();
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        interfaces_ += nic.addressEntries();
    connect(socket_, &QUdpSocket::readyRead, this, &OscLink::read);
    return true;
}

void OscLink::stop() {
    delete socket_;
    socket_ = nullptr;
    senders_.clear();
}

bool OscLink::isListening() const { return socket_ != nullptr; }
quint16 OscLink::port() const { return socket_ ? socket_->localPort() : 0; }

bool OscLink::IsLocal(const QHostAddress& sender, const QList<QNetworkAddressEntry>& interfaces) {
    if (sender.isLoopback()) return true;
    bool ok = false;
    // An IPv4-mapped IPv6 sender is compared as plain IPv4, so it can match the IPv4 subnets of
    // the interfaces.
    const QHostAddress v4(sender.toIPv4Address(&ok));
    const QHostAddress& address = ok ? v4 : sender;
    for (const QNetworkAddressEntry& entry : interfaces) {
        // Entries with no address or a zero prefix are skipped, since a zero prefix would match
        // every sender.
        if (entry.ip().isNull() || entry.prefixLength() <= 0) continue;
        if (address.isInSubnet(entry.ip(), entry.prefixLength())) return true;
    }
    return false;
}

void OscLink::read() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagram);
        if (!IsLocal(datagram.senderAddress(), interfaces_)) continue;
        QByteArray data = datagram.data();
        // OSC packets are whole multiples of four bytes, so any other size is not a valid message.
        if (data.isEmpty() || data.size() >= kMaxDatagram || data.size() % 4 != 0) continue;
        const char* path = lo_get_path(data.data(), data.size());
        if (!path) continue;
        const std::string address(path);
        int result = 0;
        Message message(
            lo_message_deserialise(data.data(), static_cast<size_t>(data.size()), &result),
            &lo_message_free);
        if (!message || result != 0) continue;

        // The sender hears of every change from now on.
        const QHostAddress from = datagram.senderAddress();
        const quint16 fromPort = static_cast<quint16>(datagram.senderPort());
        // The sender moves to the front: an older entry with the same address and port is removed,
        // and past kMaxSenders the oldest fall off the end. This happens for any valid message
        // from the local network, before the path is checked.
        std::erase_if(senders_,
                      [&](const Sender& s) { return s.address == from && s.port == fromPort; });
        senders_.insert(senders_.begin(), {from, fromPort});
        if (senders_.size() > kMaxSenders) senders_.resize(kMaxSenders);

        constexpr std::string_view kPrefix = "/zandrel/";
        if (address.rfind(kPrefix, 0) != 0) continue;
        NetCommand command;
        command.command = address.substr(kPrefix.size());
        if (command.command == "stage") {
            const char* types = lo_message_get_types(message.get());
            lo_arg** argv = lo_message_get_argv(message.get());
            if (lo_message_get_argc(message.get()) < 1 || !types) continue;
            if (types[0] == LO_INT32)
                command.stage = argv[0]->i;
            else if (types[0] == LO_FLOAT)
                command.stage = static_cast<int64_t>(argv[0]->f);
            else
                continue;
            // Stages 1 to 30 are accepted. A float is truncated first, so 2.7 asks for stage 2 and
            // 0.5 is refused.
            if (command.stage < 1 || command.stage > 30) continue;
        } else if (command.command == "state") {
            // A state request is answered to its sender alone and runs no command.
            sendState(from, fromPort);
            continue;
        }
        for (const char* known : {"start", "pause", "stop", "next", "previous", "mute", "stage"}) {
            if (command.command != known) continue;
            // A button's release comes as a second message with 0: only the press acts.
            const char* types = lo_message_get_types(message.get());
            lo_arg** argv = lo_message_get_argv(message.get());
            const bool release = command.command != "stage" &&
                                 lo_message_get_argc(message.get()) == 1 && types &&
                                 ((types[0] == LO_INT32 && argv[0]->i == 0) ||
                                  (types[0] == LO_FLOAT && argv[0]->f == 0.0f));
            // A result other than Done sends the current state back, so the surface shows what
            // really happened. Example: /zandrel/start 1 acts, and the /zandrel/start 0 that
            // follows counts as the release and does nothing.
            if (!release && run_(command) != CommandResult::Done) sendState(from, fromPort);
            break;
        }
    }
}

// Arguments in order: stage, stage name, run phase, speaking, then shown, text, remaining value
// and look for each clock, then mute. Two clocks give 4 + 2 × 4 + 1 = 13 arguments.
QByteArray OscLink::StateMessage(const ClockSnapshot& s,
                                 std::chrono::steady_clock::time_point now) {
    Message m(lo_message_new(), &lo_message_free);
    lo_message_add_int32(m.get(), s.stage);
    lo_message_add_string(m.get(), s.stageName.c_str());
    lo_message_add_string(m.get(), RunPhaseName(s.run));
    lo_message_add_int32(m.get(), s.speaking);
    for (const ClockFace& c : s.clocks) {
        lo_message_add_int32(m.get(), c.shown ? 1 : 0);
        lo_message_add_string(m.get(), ClockFaceText(c, c.LeftAt(now), s.addZero).c_str());
        lo_message_add_int32(m.get(), static_cast<int32_t>(c.LeftAt(now)));
        lo_message_add_string(m.get(), LookName(c.look));
    }
    lo_message_add_int32(m.get(), s.mute ? 1 : 0);
    const char* path = "/zandrel/state";
    // The buffer is sized from lo_message_length for this path, then trimmed to the size that
    // lo_message_serialise reports.
    size_t size = lo_message_length(m.get(), path);
    QByteArray out(static_cast<qsizetype>(size), '\0');
    lo_message_serialise(m.get(), path, out.data(), &size);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

void OscLink::sendState(const QHostAddress& to, quint16 port) {
    if (!socket_) return;
    // The stored snapshot is rendered at the moment of sending, so remaining times are current
    // even between publishes.
    socket_->writeDatagram(StateMessage(snapshot_, std::chrono::steady_clock::now()), to, port);
}

void OscLink::publish(const ClockSnapshot& snapshot) {
    snapshot_ = snapshot;
    if (!socket_) return;
    const QByteArray message = StateMessage(snapshot_, std::chrono::steady_clock::now());
    for (const Sender& s : senders_) socket_->writeDatagram(message, s.address, s.port);
}
