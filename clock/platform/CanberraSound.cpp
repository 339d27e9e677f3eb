#include "platform/CanberraSound.h"

#include <canberra.h>
#include <sys/stat.h>

namespace pyon {

CanberraSound::CanberraSound() = default;

CanberraSound::~CanberraSound() {
    if (context_ != nullptr) ca_context_destroy(context_);
}

// The context is made at the first sound, so a clock that never strikes never
// connects to the sound server.
bool CanberraSound::open() {
    if (context_ != nullptr) return true;
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    ca_context_set_driver(context_, "pulse");
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "PYONCLOCK", CA_PROP_APPLICATION_ID,
                            "pyonclock", nullptr);
    if (ca_context_open(context_) != CA_SUCCESS) {
        // No sound server now; a later stroke tries again.
        ca_context_destroy(context_);
        context_ = nullptr;
        return false;
    }
    return true;
}

void CanberraSound::SndPlaySound(const QByteArray& file) {
    if (!open()) return;
    if (lastId_ != 0) ca_context_cancel(context_, lastId_);
    // A FIFO or a device would hold libcanberra, and this thread with it, in its open():
    // only a regular file (or a name that is not there at all) goes to it.
    struct stat st {};
    if (file.isEmpty() || (::stat(file.constData(), &st) == 0 && !S_ISREG(st.st_mode))) {
        playDefault();
        return;
    }
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) return;
    // The name's bytes as they stand (a Shift-JIS name stays the file's own name).
    const QByteArray name = file + '\0';
    ca_proplist_set(props, CA_PROP_MEDIA_FILENAME, name.constData(), size_t(name.size()));
    ca_proplist_sets(props, CA_PROP_MEDIA_ROLE, "event");
    lastId_ = lastId_ == UINT32_MAX ? 1 : lastId_ + 1;
    lastIsDefault_ = false;
    int result = ca_context_play_full(context_, lastId_, props, &CanberraSound::finished, this);
    ca_proplist_destroy(props);
    if (result < 0) playDefault();
}

void CanberraSound::playDefault() {
    lastId_ = lastId_ == UINT32_MAX ? 1 : lastId_ + 1;
    lastIsDefault_ = true;
    ca_context_play(context_, lastId_, CA_PROP_EVENT_ID, kDefaultEvent, CA_PROP_MEDIA_ROLE, "event",
                    nullptr);
}

// Runs on libcanberra's own thread when a sound has ended, failed or been cancelled.
void CanberraSound::finished(ca_context*, uint32_t id, int error, void* data) {
    if (error == CA_SUCCESS || error == CA_ERROR_CANCELED || error == CA_ERROR_DESTROYED) return;
    auto* self = static_cast<CanberraSound*>(data);
    QMetaObject::invokeMethod(
        &self->mainThread_,
        [self, id] {
            // A sound that failed after a newer one started is of no interest any more.
            if (id == self->lastId_ && !self->lastIsDefault_ && self->context_ != nullptr) {
                self->playDefault();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace pyon
