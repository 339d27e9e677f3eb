#include "Rabbit.h"

#include <QPolygonF>
#include <utility>
#include <vector>

#include "Shapes.h"

namespace artgen {
namespace {

constexpr int W = kPictureWidth, H = kPictureHeight;
// The rabbit stands on the picture's centre line; mirrored points keep both halves alike.
constexpr double kMid = (W - 1) / 2.0;
QPointF Mirror(QPointF p) { return {2 * kMid - p.x(), p.y()}; }

Shape Of(const QPainterPath& path) { return Shape::fromPath(W, H, path); }

enum class Ear { Up, Bent };
enum class Mouth { Smile, Open, WideOpen };
enum class Arm { Down, Raised, Out, Wave, Across, RingUp, RingOut };

// Everything that changes between the front-view pictures. "Left" is the viewer's left.
struct FrontPose {
    Ear leftEar = Ear::Up, rightEar = Ear::Up;
    Arm leftArm = Arm::Down, rightArm = Arm::Down;
    Mouth mouth = Mouth::Smile;
    bool leftLegUp = false, rightLegUp = false;
    bool back = false;
    bool bell = false;
};

const Look kSkin{};
const Look kRibbon{Red, Red, Black, 0, 0, 1};

// The ear on the viewer's left; the right one is its mirror image.
void PaintEar(IndexImage& c, Ear ear, bool inside, bool mirrored) {
    auto m = [&](QPointF p) { return mirrored ? Mirror(p) : p; };
    if (ear == Ear::Up) {
        PaintPart(c, Of(EllipseAlong(m({19.5, 22}), m({17, 1.5}), 3.9)), kSkin);
        if (inside) FillShape(c, Of(EllipseAlong(m({19.2, 19}), m({17.5, 5}), 1.6)), Magenta);
        return;
    }
    // A bent ear folds outwards halfway up, so the tip shows its white back.
    Shape ear2 = Of(EllipseAlong(m({19.5, 22}), m({18.3, 8.5}), 3.9));
    ear2 |= Of(EllipseAlong(m({18.8, 9}), m({8, 14}), 3.2));
    PaintPart(c, ear2, kSkin);
    if (inside) FillShape(c, Of(EllipseAlong(m({19.3, 19}), m({18.8, 12}), 1.5)), Magenta);
}

// Where each arm's hand lies (the viewer's left arm; the right one mirrors it).
std::vector<QPointF> ArmJoints(Arm arm) {
    const QPointF shoulder(16.5, 40);
    switch (arm) {
        case Arm::Down:
            return {shoulder, {14, 48.5}};
        case Arm::Raised:
            return {shoulder, {9.5, 29}};
        case Arm::Out:
            return {shoulder, {6.5, 38.5}};
        case Arm::Wave:
            return {shoulder, {11, 38}, {8.5, 30}};
        case Arm::Across:
            return {shoulder, {26, 45.5}};
        case Arm::RingUp:
            return {shoulder, {6.5, 30.5}};
        case Arm::RingOut:
            return {shoulder, {6, 36.5}};
    }
    return {shoulder};
}

void PaintArm(IndexImage& c, Arm arm, bool mirrored) {
    std::vector<QPointF> joints = ArmJoints(arm);
    if (mirrored)
        for (QPointF& p : joints) p = Mirror(p);
    Shape limb(W, H);
    for (size_t i = 1; i < joints.size(); ++i) limb |= Of(Limb(joints[i - 1], joints[i], 2.4));
    PaintPart(c, limb, kSkin);
}

void PaintFoot(IndexImage& c, bool up, bool mirrored) {
    auto m = [&](QPointF p) { return mirrored ? Mirror(p) : p; };
    if (!up) {
        PaintPart(c, Of(Oval(m({18.5, 57.5}), 5.5, 3.2)), kSkin);
        return;
    }
    // The raised leg kicks out sideways from the hip, knee bent, sole turned out.
    Shape leg = Of(Oval(m({18, 52}), 4.5, 4.5));
    leg |= Of(EllipseAlong(m({15, 51}), m({5, 47.5}), 3.3));
    PaintPart(c, leg, kSkin);
}

void PaintRibbon(IndexImage& c, QPointF knot) {
    QPainterPath bow;
    bow.addPolygon(QPolygonF({knot, knot + QPointF(-5.5, -3), knot + QPointF(-5.5, 3), knot}));
    bow.addPolygon(QPolygonF({knot, knot + QPointF(5.5, -3), knot + QPointF(5.5, 3), knot}));
    PaintPart(c, Of(bow), kRibbon);
    PaintPart(c, Of(Oval(knot, 1.6, 1.6)), kRibbon);
}

// A small silver hand bell hanging from the paw at `hand`, with two strokes of its sound;
// silver, because a golden bell would vanish into the yellow face.
void PaintBell(IndexImage& c, QPointF hand, int side) {
    const QPointF top = hand + QPointF(side * 1.5, 2);
    PaintPart(c, Of(Limb(hand, top, 1)), Look{Red, Red, Black, 0, 0, 1});
    Shape bell = Of(Oval(top + QPointF(0, 4), 3.3, 4.2));
    bell |= Of(Oval(top + QPointF(0, 7.5), 4.7, 1.8));
    PaintPart(c, bell, Look{White, LightGrey, Black, 2, 1, 1});
    c.set(int(top.x() + 0.5), int(top.y() + 10), Black);
    const int sx = int(top.x() + side * 6);
    const int sy = int(top.y() + 2);
    for (int i = 0; i < 2; ++i) {
        c.set(sx + side * i, sy - i, Red);
        c.set(sx + side * i, sy + 6 + i, Red);
    }
}

void PaintEyes(IndexImage& c) {
    for (int y = 25; y <= 27; ++y)
        for (int x : {19, 20, 29, 30}) c.set(x, y, Black);
    // A catch-light keeps the eyes alive at this size.
    c.set(19, 25, White);
    c.set(29, 25, White);
}

void PaintFace(IndexImage& c, Mouth mouth) {
    PaintEyes(c);
    for (int x : {16, 17, 32, 33}) c.set(x, 30, Magenta);
    c.set(24, 29, Magenta);
    c.set(25, 29, Magenta);
    if (mouth == Mouth::Smile) {
        for (auto [x, y] : std::vector<std::pair<int, int>>{
                 {22, 31}, {23, 32}, {24, 31}, {25, 31}, {26, 32}, {27, 31}})
            c.set(x, y, Black);
        return;
    }
    const double r = mouth == Mouth::WideOpen ? 3.4 : 2.6;
    PaintPart(c, Of(Oval({kMid, 32.8}, r, r * 0.85)), Look{Red, Magenta, Black, 0, 2, 1});
}

IndexImage DrawFront(const FrontPose& pose) {
    IndexImage c(W, H, kClear);
    PaintEar(c, pose.leftEar, !pose.back, false);
    PaintEar(c, pose.rightEar, !pose.back, true);
    // A standing foot tucks under the body; a raised leg swings out in front of it.
    if (!pose.leftLegUp) PaintFoot(c, false, false);
    if (!pose.rightLegUp) PaintFoot(c, false, true);
    PaintPart(c, Of(Oval({kMid, 45}, 9.5, 10)), kSkin);
    if (pose.leftLegUp) PaintFoot(c, true, false);
    if (pose.rightLegUp) PaintFoot(c, true, true);
    if (pose.back) PaintPart(c, Of(Oval({kMid, 49}, 4, 3.5)), kSkin);
    PaintPart(c, Of(Oval({kMid, 27.5}, 11.5, 9.5)), kSkin);
    PaintRibbon(c, {kMid, 37});
    if (!pose.back) PaintFace(c, pose.mouth);
    PaintArm(c, pose.leftArm, false);
    PaintArm(c, pose.rightArm, true);
    if (pose.bell) {
        const std::vector<QPointF> hand = ArmJoints(pose.rightArm);
        PaintBell(c, Mirror(hand.back()), 1);
    }
    return c;
}

// Facing right, mid-step; `otherStep` swaps which foot is forward.
IndexImage DrawSide(bool otherStep) {
    IndexImage c(W, H, kClear);
    PaintPart(c, Of(EllipseAlong({25, 22}, {19, 2.5}, 3.6)), Look{LightGrey, LightGrey, Black});
    PaintPart(c, Of(EllipseAlong({29.5, 22}, {26, 1.5}, 3.9)), kSkin);
    FillShape(c, Of(EllipseAlong({29.2, 19}, {26.5, 5}, 1.6)), Magenta);
    // The far foot first, then the body, then the near haunch with its long foot.
    const Look far{LightGrey, LightGrey, Black};
    if (otherStep)
        PaintPart(c, Of(EllipseAlong({27, 58}, {36, 58}, 2.8)), far);
    else
        PaintPart(c, Of(EllipseAlong({11, 58}, {20, 58}, 2.8)), far);
    PaintPart(c, Of(Oval({23, 45}, 10.5, 10)), kSkin);
    PaintPart(c, Of(Oval({12.5, 42}, 3.8, 3.8)), kSkin);
    if (otherStep) {
        PaintPart(c, Of(Oval({19, 51}, 6, 5.5)), kSkin);
        PaintPart(c, Of(EllipseAlong({12, 57.5}, {23, 57}, 3)), kSkin);
    } else {
        PaintPart(c, Of(Oval({20, 51}, 6, 5.5)), kSkin);
        PaintPart(c, Of(EllipseAlong({21, 58}, {32, 58}, 3)), kSkin);
    }
    PaintPart(c, Of(Oval({29, 28}, 10, 9)), kSkin);
    for (int y = 25; y <= 27; ++y)
        for (int x : {33, 34}) c.set(x, y, Black);
    c.set(33, 25, White);
    c.set(37, 29, Magenta);
    c.set(38, 29, Magenta);
    c.set(36, 31, Black);
    c.set(37, 32, Black);
    c.set(31, 31, Magenta);
    c.set(32, 31, Magenta);
    PaintPart(c, Of(Oval({27, 37.5}, 2.2, 1.8)), kRibbon);
    PaintPart(c, Of(Limb({28, 41}, otherStep ? QPointF(30, 48) : QPointF(34.5, 45.5), 2.4)), kSkin);
    return c;
}

IndexImage MirrorImage(const IndexImage& in) {
    IndexImage out(in.width(), in.height(), kClear);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.set(in.width() - 1 - x, y, in.at(x, y));
    return out;
}

}  // namespace

IndexImage DrawRabbit(int picture) {
    FrontPose p;
    switch (picture) {
        case 0:
            return DrawSide(false);
        // Turning on through the back view, the rabbit shows its other side.
        case 1:
            return MirrorImage(DrawSide(true));
        case 2:
            break;
        case 3:
            p.back = true;
            break;
        case 4:
            p.rightEar = Ear::Bent;
            p.rightArm = Arm::Wave;
            break;
        case 5:
            p.leftEar = p.rightEar = Ear::Bent;
            p.leftArm = Arm::Out;
            break;
        case 6:
            p.leftEar = p.rightEar = Ear::Bent;
            p.rightArm = Arm::Out;
            break;
        case 7:
            p.leftEar = Ear::Bent;
            p.rightArm = Arm::Across;
            break;
        case 8:
            p.mouth = Mouth::Open;
            p.leftLegUp = true;
            break;
        case 9:
            p.mouth = Mouth::Open;
            p.rightLegUp = true;
            break;
        case 10:
            p.mouth = Mouth::Open;
            p.leftArm = Arm::Raised;
            break;
        case 11:
            p.mouth = Mouth::Open;
            p.rightArm = Arm::Raised;
            break;
        case kRingArmsRaised:
            p.mouth = Mouth::WideOpen;
            p.leftArm = p.rightArm = Arm::RingUp;
            p.bell = true;
            break;
        case kRingArmsSpread:
            p.leftArm = p.rightArm = Arm::RingOut;
            p.bell = true;
            break;
    }
    return DrawFront(p);
}

}  // namespace artgen
