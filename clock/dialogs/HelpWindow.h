#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace pyon {

// The program's help window: a help file (HTML, or plain text) in a window of its own, readable
// beside everything else (not modal, owned by no dialog), one per program. Any program of
// the family can use it; it knows nothing of the clock.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // Shows `file` in the help window, opening the window or bringing it forward with the
    // file read afresh. False, with the window left as it was, when the file is missing,
    // not a regular file or cannot be read. A window opened here is centred on `within`
    // when that is given (the monitor of the window it was asked from).
    static bool showFile(const QString& file, const QString& caption, const QRect& within = {});
    // The open help window, or null.
    static HelpWindow* current();

    QTextBrowser* browser() const { return browser_; }

  private:
    HelpWindow();
    QTextBrowser* browser_ = nullptr;
};

}  // namespace pyon
