#pragma once

// A companion stand-in run as a real program, with the lines it prints and when each
// arrived.
#include <QtTest>

#include "DesktopSession.h"
#include "pyonproto.h"

class StandInProcess {
  public:
    StandInProcess(const QString& name, const QStringList& args = {}) {
        process_.setProgram(QStringLiteral(PYON_TOOLS_DIR "/") + name);
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                lines << QString::fromUtf8(process_.readLine()).trimmed();
                times << clock_.elapsed();
            }
        });
        clock_.start();
        process_.start();
    }
    ~StandInProcess() {
        process_.terminate();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool waitForLines(int count, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return lines.size() >= count; }, timeoutMs);
    }
    qint64 since(qsizetype line) const { return times[line]; }

    QStringList lines;
    QList<qint64> times;  // ms since the stand-in was started

  private:
    QProcess process_;
    QElapsedTimer clock_;
};

inline const std::string kFuwaTitle = pyonproto::fuwa::kTitle;
