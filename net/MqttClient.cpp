#include "MqttClient.h"

#include <mosquitto.h>

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

void UseLibrary() { static Library library; }

#ifdef _WIN32
constexpr const char* kSystemCaPath = "";
#else
constexpr const char* kSystemCaPath = "/etc/ssl/certs";
#endif

}  // namespace

struct MqttClient::Impl {
    MqttClient* owner = nullptr;
    MqttOptions options;
    mosquitto* mosq = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> abandoned{false};  // stopped, and the goodbye had its time
    std::atomic<int> connects{0};
    std::mutex mutex;  // subscriptions, and the stop wake-up
    std::condition_variable wake;
    std::vector<std::pair<std::string, int>> subscriptions;

    void setConnected(bool on) {
        if (connected.exchange(on) == on) return;
        QMetaObject::invokeMethod(
            owner, [o = owner, on] { emit o->connectedChanged(on); }, Qt::QueuedConnection);
    }

    void run();
    // Waits `seconds` unless the client is stopped meanwhile.
    void pause(int seconds) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping.load(); });
    }
};

void MqttClient::Impl::run() {
    int failures = 0;
    while (!stopping) {
        const int before = connects.load();
        // Names are resolved here, off the owner's thread: a broker that is down or a name server
        // that does not answer holds up no one but this loop.
        if (mosquitto_connect_async(mosq, options.host.c_str(), options.port, options.keepAliveS) ==
            MOSQ_ERR_SUCCESS) {
            // Until the link breaks, or the goodbye has gone out after a stop.
            while (mosquitto_loop(mosq, 100, 1) == MOSQ_ERR_SUCCESS && !abandoned) {
            }
            setConnected(false);
        }
        if (stopping) break;
        if (connects.load() != before) failures = 0;
        // 1 s after the first failure, then every 2 s.
        pause(++failures > 1 ? 2 : 1);
    }
}

MqttClient::MqttClient(MqttOptions options, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->options = std::move(options);
}

MqttClient::~MqttClient() { stop(); }

bool MqttClient::start(QString* error) {
    if (impl_->mosq) return true;
    UseLibrary();
    auto fail = [&](const char* what, int rc) {
        if (error)
            *error = QString::fromUtf8(what) + QStringLiteral(": ") +
                     QString::fromUtf8(mosquitto_strerror(rc));
        if (impl_->mosq) mosquitto_destroy(impl_->mosq);
        impl_->mosq = nullptr;
        return false;
    };
    const MqttOptions& o = impl_->options;
    impl_->mosq =
        mosquitto_new(o.clientId.empty() ? nullptr : o.clientId.c_str(), true, impl_.get());
    if (!impl_->mosq) return fail("mosquitto_new", MOSQ_ERR_NOMEM);
    mosquitto* m = impl_->mosq;
    // Publish and subscribe come from the owner's thread while the loop runs on its own.
    mosquitto_threaded_set(m, true);
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!o.username.empty()) {
        const int rc = mosquitto_username_pw_set(m, o.username.c_str(),
                                                 o.password.empty() ? nullptr : o.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) return fail("user name", rc);
    }
    if (!o.willTopic.empty()) {
        const int rc =
            mosquitto_will_set(m, o.willTopic.c_str(), static_cast<int>(o.willPayload.size()),
                               o.willPayload.data(), 1, o.willRetain);
        if (rc != MOSQ_ERR_SUCCESS) return fail("last will", rc);
    }
    if (o.tls) {
        // Without an authority of its own, the system's (the Windows build has no TLS yet).
        const std::string caPath =
            o.caPath.empty() && o.caFile.empty() ? std::string(kSystemCaPath) : o.caPath;
        const int rc =
            mosquitto_tls_set(m, o.caFile.empty() ? nullptr : o.caFile.c_str(),
                              caPath.empty() ? nullptr : caPath.c_str(), nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) return fail("TLS", rc);
    }
    mosquitto_connect_callback_set(m, [](mosquitto* mosq, void* obj, int rc) {
        auto* self = static_cast<Impl*>(obj);
        if (rc != 0) return;  // refused: the loop ends and tries again later
        std::vector<std::pair<std::string, int>> subs;
        {
            std::lock_guard lock(self->mutex);
            subs = self->subscriptions;
        }
        for (const auto& [pattern, qos] : subs)
            mosquitto_subscribe(mosq, nullptr, pattern.c_str(), qos);
        ++self->connects;
        self->setConnected(true);
    });
    mosquitto_disconnect_callback_set(
        m, [](mosquitto*, void* obj, int) { static_cast<Impl*>(obj)->setConnected(false); });
    mosquitto_message_callback_set(m, [](mosquitto*, void* obj, const mosquitto_message* msg) {
        auto* self = static_cast<Impl*>(obj);
        QString topic = QString::fromUtf8(msg->topic);
        QByteArray payload(static_cast<const char*>(msg->payload), msg->payloadlen);
        QMetaObject::invokeMethod(
            self->owner,
            [o = self->owner, topic = std::move(topic), payload = std::move(payload)] {
                emit o->message(topic, payload);
            },
            Qt::QueuedConnection);
    });
    impl_->stopping = false;
    impl_->thread = std::thread([this] { impl_->run(); });
    return true;
}

void MqttClient::stop() {
    if (!impl_->mosq) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // A goodbye, so the broker does not publish the will for a client that closed on purpose;
    // the loop sends it and then ends by itself, or is given up on after half a second.
    if (impl_->connected && mosquitto_disconnect(impl_->mosq) == MOSQ_ERR_SUCCESS) {
        for (int i = 0; i < 50 && impl_->connected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    impl_->abandoned = true;
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->connected = false;
    impl_->abandoned = false;
    mosquitto_destroy(impl_->mosq);
    impl_->mosq = nullptr;
}

bool MqttClient::isConnected() const { return impl_->connected; }

bool MqttClient::publish(const std::string& topic, const QByteArray& payload, int qos,
                         bool retain) {
    if (!impl_->mosq || !impl_->connected) return false;
    return mosquitto_publish(impl_->mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.constData(), qos, retain) == MOSQ_ERR_SUCCESS;
}

void MqttClient::subscribe(const std::string& pattern, int qos) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->subscriptions.emplace_back(pattern, qos);
    }
    if (impl_->mosq && impl_->connected)
        mosquitto_subscribe(impl_->mosq, nullptr, pattern.c_str(), qos);
}
