#pragma once

#include <QFont>
#include <QMessageBox>
#include <QRect>
#include <QString>

class QWidget;

namespace pyon {

// Twips per pixel of the screen `widget` is on: 1440 / logical DPI (15 at 96 DPI), with
// the bounds of twipsPerPixelFor, so never 0.
int dialogTwipsPerPixel(const QWidget* widget);

// Places `control` at a rectangle given in twips, relative to its container.
void placeTwips(QWidget* control, int left, int top, int width, int height);

// The dialogs' face "ＭＳ ゴシック" (IPAGothic stands for it) at `points`.
QFont dialogFont(double points, bool bold);

// The look every dialog shares: dark green (0, 128, 0) with white text in the dialogs'
// face at 9.6 points. `width` and `height` (twips), where given, are the area the controls
// are laid out in, and the dialog's fixed size.
void applyDialogLook(QWidget* dialog);
void applyDialogLook(QWidget* dialog, int width, int height);

// The monitor the dialogs open on: the one that holds the middle of the clock window, the
// first owner of `widget` (else the one nearest it); the primary for a widget of no owner.
// Empty without a screen.
QRect clockMonitor(const QWidget* widget);

// Centres the window on the clock's monitor: (monitor size - window size) / 2.
void centreOnScreen(QWidget* window);

// A message box that opens centred on the clock's monitor (Qt would centre it over its
// owner, allowing for a frame it guesses where the window manager has told of none).
class CentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override;
};

// A message box with an OK button only and no icon, centred on the clock's monitor.
void showMessage(QWidget* parent, const QString& text, const QString& title);

// A file system name (bytes) as shown: UTF-8 when it is valid UTF-8, otherwise read as
// Shift-JIS, the old dance and wave files' code page.
QString displayName(const QByteArray& name);

// Text of the Japanese code page (a dance file's header) as shown.
QString shiftJisText(const QByteArray& bytes);

}  // namespace pyon
