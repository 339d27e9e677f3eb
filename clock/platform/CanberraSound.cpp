#include "platform/CanberraSound.h"

#include <QProcess>

#include "platform/ProgramFolder.h"

namespace pyon {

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
void CanberraSound::end(QProcess*& process) {
    if (process == nullptr) return;
    process->disconnect();
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(1000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    delete process;
    process = nullptr;
}

// The helper's input closed: it plays its sound to the end, then ends.
void CanberraSound::letGo() {
    if (playing_ == nullptr) return;
    end(ending_);
    ending_ = playing_;
    playing_ = nullptr;
    ending_->closeWriteChannel();
}

bool CanberraSound::start() {
    if (playing_ != nullptr && playing_->state() != QProcess::NotRunning) return true;
    end(playing_);
    end(ending_);  // its sound would go on beside the new one
    auto* process = new QProcess(&owner_);
    process->setProgram(helper_);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, &owner_, [this, process] {
        // A helper that ended (killed from outside, say) is started again at the next sound.
        if (process == ending_) {
            ending_ = nullptr;
            process->deleteLater();
        }
    });
    process->start();
    playing_ = process;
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
    playing_->write(name + '\0');
}

}  // namespace pyon
