#include "platform/CanberraSound.h"

#include <canberra.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <type_traits>

namespace pyon {

// libcanberra is loaded at the first sound, not at start-up: a clock that never strikes
// does not carry it (nor the sound server's client library it brings).
struct Canberra {
    decltype(&ca_context_create) context_create = nullptr;
    decltype(&ca_context_destroy) context_destroy = nullptr;
    decltype(&ca_context_set_driver) context_set_driver = nullptr;
    decltype(&ca_context_change_props) context_change_props = nullptr;
    decltype(&ca_context_open) context_open = nullptr;
    decltype(&ca_context_cancel) context_cancel = nullptr;
    decltype(&ca_context_play) context_play = nullptr;
    decltype(&ca_context_play_full) context_play_full = nullptr;
    decltype(&ca_context_playing) context_playing = nullptr;
    decltype(&ca_proplist_create) proplist_create = nullptr;
    decltype(&ca_proplist_destroy) proplist_destroy = nullptr;
    decltype(&ca_proplist_set) proplist_set = nullptr;
    decltype(&ca_proplist_sets) proplist_sets = nullptr;
};

namespace {

// The library's functions, or nothing when it cannot be loaded; looked up once.
const Canberra* loadCanberra() {
    static const Canberra* const loaded = []() -> const Canberra* {
        void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static Canberra c;
        bool all = true;
        auto bind = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            all = all && function != nullptr;
        };
        bind(c.context_create, "ca_context_create");
        bind(c.context_destroy, "ca_context_destroy");
        bind(c.context_set_driver, "ca_context_set_driver");
        bind(c.context_change_props, "ca_context_change_props");
        bind(c.context_open, "ca_context_open");
        bind(c.context_cancel, "ca_context_cancel");
        bind(c.context_play, "ca_context_play");
        bind(c.context_play_full, "ca_context_play_full");
        bind(c.context_playing, "ca_context_playing");
        bind(c.proplist_create, "ca_proplist_create");
        bind(c.proplist_destroy, "ca_proplist_destroy");
        bind(c.proplist_set, "ca_proplist_set");
        bind(c.proplist_sets, "ca_proplist_sets");
        // The library stays loaded: its threads may outlive a context.
        return all ? &c : nullptr;
    }();
    return loaded;
}

}  // namespace

CanberraSound::CanberraSound(int idleCloseMs) : idleCloseMs_(idleCloseMs) {
    thread_.setObjectName(QStringLiteral("sound"));
    onThread_.moveToThread(&thread_);
    thread_.start();
}

void CanberraSound::closeWhenQuiet() {
    if (context_ == nullptr) return;
    int playing = 0;
    if (ca_->context_playing(context_, lastId_, &playing) == CA_SUCCESS && playing != 0) {
        idle_->start();  // a long sound is still playing
        return;
    }
    ca_->context_destroy(context_);
    context_ = nullptr;
}

CanberraSound::~CanberraSound() {
    QMetaObject::invokeMethod(
        &onThread_,
        [this] {
            idle_.reset();
            if (context_ != nullptr) ca_->context_destroy(context_);
            context_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// The library is loaded and the context made at the first sound, so a clock that never
// strikes never connects to the sound server.
bool CanberraSound::open() {
    if (context_ != nullptr) return true;
    if (ca_ == nullptr) ca_ = loadCanberra();
    if (ca_ == nullptr) return false;
    if (ca_->context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    ca_->context_set_driver(context_, "pulse");
    ca_->context_change_props(context_, CA_PROP_APPLICATION_NAME, "PYONCLOCK",
                              CA_PROP_APPLICATION_ID, "pyonclock", nullptr);
    if (ca_->context_open(context_) != CA_SUCCESS) {
        // No sound server now; a later stroke tries again.
        ca_->context_destroy(context_);
        context_ = nullptr;
        return false;
    }
    return true;
}

void CanberraSound::SndPlaySound(const QByteArray& file) {
    // Connecting to the sound server and starting a stream wait on the server, which a
    // busy machine keeps waiting for hundreds of milliseconds: the tick that strikes goes
    // on at once, and the sound thread waits.
    QMetaObject::invokeMethod(
        &onThread_, [this, file] { play(file); }, Qt::QueuedConnection);
}

void CanberraSound::play(const QByteArray& file) {
    if (!open()) return;
    if (!idle_) {
        idle_ = std::make_unique<QTimer>();
        idle_->setSingleShot(true);
        idle_->setInterval(idleCloseMs_);
        QObject::connect(idle_.get(), &QTimer::timeout, &onThread_, [this] { closeWhenQuiet(); });
    }
    idle_->start();
    if (lastId_ != 0) ca_->context_cancel(context_, lastId_);
    // A FIFO or a device would hold libcanberra, and this thread with it, in its open():
    // only a regular file (or a name that is not there at all) goes to it.
    struct stat st {};
    if (file.isEmpty() || (::stat(file.constData(), &st) == 0 && !S_ISREG(st.st_mode))) {
        playDefault();
        return;
    }
    ca_proplist* props = nullptr;
    if (ca_->proplist_create(&props) != CA_SUCCESS) return;
    // The name's bytes as they stand (a Shift-JIS name stays the file's own name).
    const QByteArray name = file + '\0';
    ca_->proplist_set(props, CA_PROP_MEDIA_FILENAME, name.constData(), size_t(name.size()));
    ca_->proplist_sets(props, CA_PROP_MEDIA_ROLE, "event");
    lastId_ = lastId_ == UINT32_MAX ? 1 : lastId_ + 1;
    lastIsDefault_ = false;
    int result = ca_->context_play_full(context_, lastId_, props, &CanberraSound::finished, this);
    ca_->proplist_destroy(props);
    if (result < 0) playDefault();
}

void CanberraSound::playDefault() {
    idle_->start();
    lastId_ = lastId_ == UINT32_MAX ? 1 : lastId_ + 1;
    lastIsDefault_ = true;
    ca_->context_play(context_, lastId_, CA_PROP_EVENT_ID, kDefaultEvent, CA_PROP_MEDIA_ROLE,
                      "event", nullptr);
}

// Runs on libcanberra's own thread when a sound has ended, failed or been cancelled.
void CanberraSound::finished(ca_context*, uint32_t id, int error, void* data) {
    if (error == CA_SUCCESS || error == CA_ERROR_CANCELED || error == CA_ERROR_DESTROYED) return;
    auto* self = static_cast<CanberraSound*>(data);
    QMetaObject::invokeMethod(
        &self->onThread_,
        [self, id] {
            // A sound that failed after a newer one started is of no interest any more.
            if (id == self->lastId_ && !self->lastIsDefault_ && self->context_ != nullptr) {
                self->playDefault();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace pyon
