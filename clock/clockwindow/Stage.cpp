#include "clockwindow/Stage.h"

#include <malloc.h>

#include <QFile>
#include <QFont>
#include <QPainter>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "dance/Bitmap.h"
#include "dance/DancePlayer.h"

namespace pyon {
namespace {

// The pictures are read from the program's folder, which is the current folder, so a
// user may replace them; the copies built into the program stand in when they are missing.
// Without their picture, the pictures' halves that are laid with OR stay black and those
// laid with AND white, so that drawing them changes nothing.
QImage loadPicture(const QString& name, QSize size, QRect whitePart) {
    QImage image = loadBitmapFile(QFile::encodeName(name)).value_or(QImage());
    if (image.isNull()) image = shippedBitmap(name).value_or(QImage());
    if (image.isNull()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(whitePart, Qt::white);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

Stage::Stage(Program& program, Services& services, RingState& ring, ClockWindow& window,
             Desktop& desktop)
    : program_(program),
      services_(services),
      window_(window),
      desktop_(desktop),
      ringer_(program.settings, ring, window, services.sound, services.serial,
              services.companions) {
    DisplayArea = desktop_.sharedImage(121, 129);
    DisplayArea.fill(Qt::white);
    Buff = DisplayArea.copy();
    previousArea_ = desktop_.sharedImage(121, 129);
    previousArea_.fill(Qt::white);
    program_.PyonData = PoseSheet(
        loadPicture(QStringLiteral("PYONDATA.BMP"), QSize(520, 325), QRect(208, 0, 208, 325)));
    Watch = compactFaceSheet(
        loadPicture(QStringLiteral("WATCH.BMP"), QSize(208, 196), QRect(0, 98, 104, 98)));
}

void Stage::grabScreen(int x, int y, int width, int height) {
    desktop_.grab(QRect(x, y, width, height), Buff);
}

void Stage::layFace(int16_t ClockForm) { pyon::layFace(Buff, Watch, ClockForm); }

void Stage::showBuff() {
    shown_ = &Buff;
    window_.showPicture(Buff);
}

void Stage::clearWindowAndBuff() {
    Buff.fill(Qt::white);
    shown_ = &Buff;
    window_.clearWindow(Buff);
}

bool Stage::shapeToFace(int16_t ClockForm, bool whole) {
    if (whole || ClockForm != 0) {
        window_.shapeWindow(nullptr);
        return true;
    }
    if (faceRegion_.isEmpty()) faceRegion_ = maskRegion(Watch);
    return window_.shapeWindow(&faceRegion_);
}

void Stage::clearWindow() { window_.clearWindow(*shown_); }

void Stage::copyBuffToDisplayArea(int width, int height) {
    // Each tick draws on the other of the two, so that the picture the window shows stays
    // as it was put, to compare the new one with.
    std::swap(DisplayArea, previousArea_);
    BitBlt(DisplayArea, 0, 0, width, height, Buff, 0, 0, Rop::Copy);
}

void Stage::drawPose(int n, int16_t ClockForm) {
    DrawPose(DisplayArea, program_.PyonData, n, ClockForm);
}

void Stage::drawHands(const HandAngleSet& angles, QPoint centre) {
    pyon::drawHands(DisplayArea, angles, centre);
}

void Stage::drawReadout(const TimeOfDay& now) {
    if (program_.chooseReadoutFont && program_.ReadoutFont) {
        program_.chooseReadoutFont(*program_.ReadoutFont);
        program_.chooseReadoutFont = nullptr;
    }
    static const QFont kDefaultFont;
    const QFont& font = program_.ReadoutFont ? *program_.ReadoutFont : kDefaultFont;
    if (!readoutGlyphs_ || !readoutGlyphs_->fits(font, DisplayArea)) {
        readoutGlyphs_.emplace(font, DisplayArea);
        // Laid from its pictures, the read-out needs its face no more: Qt's cache of the
        // faces it loaded lets them go (a Japanese face holds over a megabyte of tables and
        // as much of its file), and loads one again when anything draws text.
        if (readoutGlyphs_->exact()) {
            QFont::cleanup();
            malloc_trim(0);
        }
    }
    readoutGlyphs_->draw(DisplayArea, now);
}

void Stage::showDisplayArea(int width, int height) {
    shown_ = &DisplayArea;
    window_.putPicture(DisplayArea, width, height, &previousArea_);
}

bool Stage::loadDance() {
    const bool loaded = LoadDance(program_.settings, program_.dance, program_.PyonData);
#if defined(__GLIBC__)
    // Reading the dance and its picture leaves freed memory amid the heap, which the
    // allocator would keep for the rest of the run (RandomDanceChange does the same).
    malloc_trim(0);
#endif
    return loaded;
}

void Stage::randomDanceChange() {
    RandomDanceChange(program_.settings, program_.dance, program_.PyonData,
                      program_.LastDanceChange, services_.time, [this](char* buffer255) {
                          return services_.hook.GetDanceFileName(window_.clockWindow(), buffer255);
                      });
}

void Stage::startChecks(const TimeOfDay& now) { ringer_.startChecks(now); }

void Stage::ringingStep() { ringer_.ringingStep(DisplayArea, program_.PyonData); }

void Stage::pressStop() { ringer_.pressStop(); }

void Stage::captionBarClock() {
    if (captionBar_ != nullptr) captionBar_->CaptionBarClock();
}

}  // namespace pyon
