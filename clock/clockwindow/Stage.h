#pragma once

#include <QImage>
#include <optional>

#include "clockwindow/CaptionBarRules.h"
#include "clockwindow/ClockStage.h"
#include "clockwindow/ClockWindow.h"
#include "clockwindow/Face.h"
#include "clockwindow/Ringing.h"
#include "core/Program.h"
#include "platform/Desktop.h"

namespace pyon {

// The clock's surfaces and what draws on them: DisplayArea (shared with the X server, as
// it goes to the window twice a second), Buff, and the picture sheets WATCH.BMP and
// PyonData; the dance loader and the random change; the Ringer.
class Stage : public ClockStage {
  public:
    Stage(Program& program, Services& services, RingState& ring, ClockWindow& window,
          Desktop& desktop);

    void grabScreen(int x, int y, int width, int height) override;
    void layFace(int16_t ClockForm) override;
    void showBuff() override;
    void clearWindowAndBuff() override;
    bool shapeToFace(int16_t ClockForm, bool whole) override;
    void clearWindow() override;
    void copyBuffToDisplayArea(int width, int height) override;
    void drawPose(int n, int16_t ClockForm) override;
    void drawHands(const HandAngleSet& angles, QPoint centre) override;
    void drawReadout(const TimeOfDay& now) override;
    void showDisplayArea(int width, int height) override;
    bool loadDance() override;
    void randomDanceChange() override;
    void startChecks(const TimeOfDay& now) override;
    void ringingStep() override;
    void pressStop() override;
    void captionBarClock() override;
    // The caption-bar clock that Timer2 runs after the random dance change.
    void setCaptionBar(CaptionBarRules* captionBar) { captionBar_ = captionBar; }

    // The surfaces.
    QImage DisplayArea;
    QImage Buff;
    QImage Watch;

  private:
    Program& program_;
    Services& services_;
    ClockWindow& window_;
    Desktop& desktop_;
    Ringer ringer_;
    std::optional<ReadoutGlyphs> readoutGlyphs_;  // made at the read-out's first drawing
    QRegion faceRegion_;  // what the round face's mask keeps, made from Watch when first needed
    CaptionBarRules* captionBar_ = nullptr;
    const QImage* shown_ = &Buff;  // the surface last given to the window
    // The DisplayArea of the tick before, unchanged since it was put: the ticks draw on
    // the two in turn.
    QImage previousArea_;
};

}  // namespace pyon
