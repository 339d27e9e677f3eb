#pragma once

// A pseudo-terminal standing in for a serial port, and a second process that can hold
// its device open, as a communications program would hold COM2.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QProcess>

struct Pty {
    int master = -1;
    QByteArray device;  // /dev/pts/N
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) device = ptsname(master);
    }
    ~Pty() {
        if (master >= 0) close(master);
    }
};

// A process that keeps `device` open on its standard input until it is stopped.
struct Holder {
    QProcess process;
    bool start(const QByteArray& device) {
        process.setStandardInputFile(QString::fromLocal8Bit(device));
        process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        return process.waitForStarted();
    }
    ~Holder() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};
