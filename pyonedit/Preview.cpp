/*
 * Composes a still frame from face, pose and time, and separately keeps the position that picks
 * the pose. A caller loads entries with setPoses, moves with tick or showEntry, then asks pose()
 * what to draw. Neither setPoses nor showEntry checks the position against the dance, so pose()
 * does.
 */
#include "Preview.h"

#include <algorithm>

#include "clockwindow/Face.h"
#include "clockwindow/ReadoutFont.h"
#include "dance/DancePlayer.h"

namespace pyonedit {

QImage ClockFrame(const QImage& Watch, const QImage& PyonData, int16_t ClockForm, int pose,
                  QRgb behind, const std::optional<pyon::TimeOfDay>& time,
                  const QFont& readoutFont) {
    // The clock's surfaces are 121 x 129, of which the window shows the top left 104 x 98.
    constexpr int kWidth = 104, kHeight = 98;
    QImage Buff(121, 129, QImage::Format_RGB32);
    Buff.fill(behind);
    const QImage face = Watch.depth() == 32 ? Watch : Watch.convertToFormat(QImage::Format_RGB32);
    pyon::layFace(Buff, face, ClockForm);
    QImage DisplayArea(121, 129, QImage::Format_RGB32);
    DisplayArea.fill(Qt::white);
    pyon::BitBlt(DisplayArea, 0, 0, kWidth, kHeight, Buff, 0, 0, pyon::Rop::Copy);
    pyon::DrawPose(DisplayArea, PyonData, pose, ClockForm);
    if (time) {
        if (ClockForm != 2) {
            const pyon::HandAngleSet angles =
                pyon::HandAngles(time->hour, time->minute, time->second);
            // The pivot comes to (50, 49): 104 / 2 - 2 and 98 / 2.
            pyon::drawHands(DisplayArea, angles, QPoint(kWidth / 2 - 2, kHeight / 2));
        } else {
            pyon::drawReadout(DisplayArea, readoutFont, *time);
        }
    }
    return DisplayArea.copy(0, 0, kWidth, kHeight);
}

QFont ReadoutFont() { return pyon::readoutFontOf(pyon::readoutFamily()); }

void PreviewPlayer::setPoses(const QList<int16_t>& poses) {
    size_ = int(std::min<qsizetype>(poses.size(), pyon::kDanceEntries));
    std::copy_n(poses.begin(), size_, dance_.DanceData.begin());
    dance_.DanceLast = int16_t(size_ - 1);
    // A loop that no longer fits is dropped: first 3 with count 4 needs 7 entries, so a dance of 6
    // clears it.
    if (loop_ && loop_->first + loop_->count > size_) loop_.reset();
}

void PreviewPlayer::tick() {
    if (loop_ && loop_->count > 0) {
        const int last = loop_->first + loop_->count - 1;
        // With first 3 and count 4, last is 6: the position runs 3, 4, 5, 6, then 3 again, and one
        // outside the span also goes to 3.
        DancePos = (DancePos < loop_->first || DancePos >= last) ? loop_->first : DancePos + 1;
        return;
    }
    pyon::DanceStep(DancePos, dance_);
}

int PreviewPlayer::pose() const {
    if (size_ == 0 || DancePos < 0 || DancePos >= size_) return -1;
    return dance_.DanceData[size_t(DancePos)];
}

}  // namespace pyonedit
