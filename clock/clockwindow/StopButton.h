#pragma once

#include <QImage>
#include <QPushButton>

class QPainter;

namespace pyon {

// The STOP button. Its caption "STOP" is a picture drawn once by the art generator
// (STOPCAPT.BMP, built into the program), tinted with the button's text colour, so
// that showing the button loads no font: a font would bring the font database, a few
// megabytes, into a clock that otherwise draws no text.
class StopButton : public QPushButton {
    Q_OBJECT
  public:
    explicit StopButton(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void tint();
    void drawButton(QPainter& p);

    QImage coverage_;  // the caption as drawn: black, its coverage in the alpha channel
    QImage caption_;   // the caption in the button's text colour
};

}  // namespace pyon
