#include "platform/CanberraSound.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>

#include "platform/ProgramFolder.h"

extern char** environ;

namespace pyon {

// A running helper: its process, the write end of its standard input with what is still to
// be written to it, and a pidfd that becomes readable when the process has ended (none where
// the kernel has no pidfd_open: the process is then reaped at the next start). The helper is
// started with posix_spawn rather than QProcess: all it needs is a pipe, and QProcess's code
// is two 64 kB windows of Qt Core that the clock would otherwise never map.
struct CanberraSound::Helper {
    pid_t pid = -1;
    int input = -1;
    int exitFd = -1;
    bool exited = false;
    bool closeWhenWritten = false;
    QByteArray pending;
    std::unique_ptr<QSocketNotifier> exitWatch, writable;

    ~Helper() {
        if (input >= 0) ::close(input);
        if (exitFd >= 0) ::close(exitFd);
    }
    // Reaps the process if it has ended; true once it has. `ended`: the pidfd said so.
    bool reap(bool ended = false) {
        if (!exited) {
            pid_t got;
            while ((got = ::waitpid(pid, nullptr, ended ? 0 : WNOHANG)) < 0 && errno == EINTR) {
            }
            exited = got == pid || (got < 0 && errno == ECHILD);
        }
        return exited;
    }
    // Writes what the pipe takes now; the rest when it takes more.
    void flush() {
        while (!pending.isEmpty() && input >= 0) {
            const ssize_t n = ::write(input, pending.constData(), size_t(pending.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n < 0)
                pending.clear();  // the helper is gone: its next start takes the sound
            else
                pending.remove(0, n);
        }
        if (writable) writable->setEnabled(!pending.isEmpty() && input >= 0);
        if (pending.isEmpty() && closeWhenWritten && input >= 0) {
            // This may be the notifier calling: it goes once its signal has returned.
            if (writable) writable.release()->deleteLater();
            ::close(input);
            input = -1;
        }
    }
};

CanberraSound::CanberraSound(int idleCloseMs, QString helper)
    : helper_(helper.isEmpty() ? findProgramFolder() + QStringLiteral("/pyon-sound")
                               : std::move(helper)) {
    idle_.setSingleShot(true);
    idle_.setInterval(idleCloseMs);
    QObject::connect(&idle_, &QTimer::timeout, &owner_, [this] { letGo(); });
}

CanberraSound::~CanberraSound() {
    // The clock's end silences its sound, as closing the sound server's connection did.
    end(playing_);
    end(ending_);
}

// Ends a helper at once (its sound stops with it) and waits for it.
void CanberraSound::end(std::unique_ptr<Helper>& helper) {
    if (!helper) return;
    helper->exitWatch.reset();
    helper->writable.reset();
    auto waitFor = [&helper](int ms) {
        if (helper->exitFd < 0) {
            for (int waited = 0; waited < ms && !helper->reap(); waited += 10) ::usleep(10000);
            return helper->reap();
        }
        pollfd p{helper->exitFd, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
        }
        return helper->reap(ready > 0);
    };
    if (!helper->reap()) {
        ::kill(helper->pid, SIGTERM);
        if (!waitFor(1000)) {
            ::kill(helper->pid, SIGKILL);
            waitFor(1000);
        }
    }
    helper.reset();
}

// A helper's process ended (killed from outside, say, or at its end after its input closed).
void CanberraSound::ended(Helper* helper) {
    helper->reap(true);
    helper->exitWatch->setEnabled(false);
    if (ending_.get() == helper) {
        // The notifier is the one calling: it goes once its signal has returned.
        ending_->exitWatch.release()->deleteLater();
        ending_.reset();
    }
    // A playing helper that ended is started again at the next sound.
}

// The helper's input closed: it plays its sound to the end, then ends.
void CanberraSound::letGo() {
    if (!playing_) return;
    end(ending_);
    ending_ = std::move(playing_);
    ending_->closeWhenWritten = true;
    ending_->flush();
}

bool CanberraSound::start() {
    if (playing_ && !playing_->reap()) return true;
    end(playing_);
    end(ending_);  // its sound would go on beside the new one
    // A write to a helper that ended must not end the clock (QProcess ignored the signal
    // for the whole program too).
    ::signal(SIGPIPE, SIG_IGN);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray path = QFile::encodeName(helper_);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[0]);
    if (failed != 0) {
        ::close(pipeEnds[1]);
        return false;
    }

    auto helper = std::make_unique<Helper>();
    helper->pid = pid;
    helper->input = pipeEnds[1];
    ::fcntl(helper->input, F_SETFL, O_NONBLOCK);  // no sound ever waits on the helper
    Helper* raw = helper.get();
    helper->writable = std::make_unique<QSocketNotifier>(helper->input, QSocketNotifier::Write);
    helper->writable->setEnabled(false);
    QObject::connect(helper->writable.get(), &QSocketNotifier::activated, &owner_,
                     [raw] { raw->flush(); });
    helper->exitFd = int(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec already
    if (helper->exitFd >= 0) {
        helper->exitWatch =
            std::make_unique<QSocketNotifier>(helper->exitFd, QSocketNotifier::Read);
        QObject::connect(helper->exitWatch.get(), &QSocketNotifier::activated, &owner_,
                         [this, raw] { ended(raw); });
    }
    playing_ = std::move(helper);
    return true;
}

void CanberraSound::prepare() {
    if (start()) idle_.start();
}

void CanberraSound::SndPlaySound(const QByteArray& file) {
    if (!start()) return;
    idle_.start();
    // The name's bytes as they stand (a Shift-JIS name stays the file's own name); a
    // name holding a NUL byte cannot be a file's, and plays the default sound.
    const QByteArray name = file.contains('\0') ? QByteArray() : file;
    playing_->pending += name + '\0';
    playing_->flush();
}

}  // namespace pyon
