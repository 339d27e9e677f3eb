#pragma once

// A companion stand-in run as a real program, with the lines it prints and when it read
// each message: the stand-in stamps its lines (--stamp), since a test busy elsewhere, or
// slowed by a loaded machine, reads them late.
#include <QtTest>

#include "DesktopSession.h"
#include "pyonproto.h"

class StandInProcess {
  public:
    StandInProcess(const QString& name, const QStringList& args = {}) {
        process_.setProgram(QStringLiteral(PYON_TOOLS_DIR "/") + name);
        process_.setArguments(QStringList(args) << QStringLiteral("--stamp"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                QString line = QString::fromUtf8(process_.readLine()).trimmed();
                const qsizetype at = line.lastIndexOf(QStringLiteral(" @"));
                bool stamped = false;
                const qint64 read = at < 0 ? 0 : line.mid(at + 2).toLongLong(&stamped);
                if (stamped) line.truncate(at);
                lines << line;
                times << (stamped ? read : -1);
            }
        });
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
    QList<qint64> times;  // the stand-in's steady clock, in ms, when it read each line's message

  private:
    QProcess process_;
};

inline const std::string kFuwaTitle = pyonproto::fuwa::kTitle;
