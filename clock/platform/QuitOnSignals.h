#pragma once

#include <QSocketNotifier>
#include <memory>

namespace pyon {

// While it lives, SIGTERM, SIGINT and SIGHUP end the event loop instead of the process,
// so what the program does on its way out still happens. A signal handler may only write
// to a pipe; the event loop reads it.
class QuitOnSignals {
  public:
    QuitOnSignals();
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pyon
