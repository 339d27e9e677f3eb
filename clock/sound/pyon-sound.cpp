// pyon-sound: plays the clock's sounds through libcanberra's PulseAudio driver, in a
// process of its own, so that the clock never maps the sound server's client library and
// the decoders it brings (libpulse stays in a process for good once loaded).
//
// The clock starts it with no arguments and writes the sounds to its standard input,
// each a file name ended by a NUL byte; an empty name asks for the default sound. A new
// sound cancels the one still playing. A file libcanberra cannot play (missing,
// unreadable, a format it does not read), or one that is not a regular file (a FIFO
// would hold libcanberra in its open()), plays the default sound instead: the sound
// theme's "message" event. With no sound server to be reached, a sound is dropped and the
// next one tries the server again: the helper stays, so an alarm ringing with no server
// does not start a process per stroke. When its input ends, it lets the sound playing now
// end, then ends; the clock ends it with SIGTERM when the sound is to stop at once.
#include <canberra.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kDefaultEvent = "message";
constexpr size_t kLongestName = 8192;

ca_context* context = nullptr;
uint32_t lastId = 0;  // the sound started last; only its failure brings the default
bool lastIsDefault = false;
int failures[2] = {-1, -1};  // libcanberra's thread tells the main loop of failed sounds

uint32_t nextId() { return lastId = lastId == UINT32_MAX ? 1 : lastId + 1; }

void playDefault() {
    if (context == nullptr) return;
    const uint32_t id = nextId();
    lastIsDefault = true;
    // Kept in the sound server's sample cache after its first playing: a stroke after that
    // is one request, with no file to find and decode and no stream to feed.
    ca_context_play(context, id, CA_PROP_EVENT_ID, kDefaultEvent, CA_PROP_MEDIA_ROLE, "event",
                    CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}

// Runs on libcanberra's own thread when a sound has ended, failed or been cancelled.
void finished(ca_context*, uint32_t id, int error, void*) {
    if (error == CA_SUCCESS || error == CA_ERROR_CANCELED || error == CA_ERROR_DESTROYED) return;
    ssize_t written = write(failures[1], &id, sizeof id);
    (void)written;  // a full pipe means failures are already waiting to be handled
}

// A context connected to the sound server, made anew after a failed connection.
bool connect() {
    if (context != nullptr) return true;
    if (ca_context_create(&context) != CA_SUCCESS) return false;
    ca_context_set_driver(context, "pulse");
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "PYONCLOCK", CA_PROP_APPLICATION_ID,
                            "pyonclock", nullptr);
    if (ca_context_open(context) == CA_SUCCESS) return true;
    ca_context_destroy(context);
    context = nullptr;
    return false;
}

void play(const std::string& file) {
    if (!connect()) return;  // no sound server now: this sound is not heard
    if (lastId != 0) ca_context_cancel(context, lastId);
    struct stat st {};
    if (file.empty() || (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        playDefault();
        return;
    }
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) return;
    // The name's bytes as they stand (a Shift-JIS name stays the file's own name).
    ca_proplist_set(props, CA_PROP_MEDIA_FILENAME, file.c_str(), file.size() + 1);
    ca_proplist_sets(props, CA_PROP_MEDIA_ROLE, "event");
    const uint32_t id = nextId();
    lastIsDefault = false;
    const int result = ca_context_play_full(context, id, props, &finished, nullptr);
    ca_proplist_destroy(props);
    if (result < 0) playDefault();
}

void handleFailures() {
    uint32_t id = 0;
    while (read(failures[0], &id, sizeof id) == ssize_t(sizeof id)) {
        // A sound that failed after a newer one started is of no interest any more.
        if (id == lastId && !lastIsDefault) playDefault();
    }
}

bool playing() {
    int now = 0;
    return context != nullptr && lastId != 0 &&
           ca_context_playing(context, lastId, &now) == CA_SUCCESS && now != 0;
}

}  // namespace

int main() {
    // Nothing the clock had open stays open here (its X connections, a profile's lock):
    // this process may outlive it by a sound.
    close_range(3, ~0U, 0);
    if (pipe2(failures, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    // Connected now, ahead of the first sound (the clock starts the helper shortly before
    // a strike); a server not there now is tried again at each sound.
    connect();

    std::string pending;
    bool input = true;
    while (input || playing()) {
        pollfd fds[2] = {{failures[0], POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
        // After the input has ended, whether the last sound still plays is asked again
        // every tenth of a second.
        if (poll(fds, 2, input ? -1 : 100) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) handleFailures();
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                input = false;
                continue;
            }
            // Only the newest complete name of what arrived together is played: the
            // ones before it would be cancelled at once.
            std::string newest;
            bool any = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\0') {
                    // No file name is this long; such a record is dropped whole.
                    if (pending.size() < kLongestName) pending += buffer[i];
                    continue;
                }
                if (pending.size() < kLongestName) {
                    newest.swap(pending);
                    any = true;
                }
                pending.clear();
            }
            if (any) play(newest);
        }
    }
    if (context != nullptr) ca_context_destroy(context);
    return 0;
}
