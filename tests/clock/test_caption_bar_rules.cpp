// The caption-bar clock's rules, firing by firing, against recorded caption bars: what is
// read, padded, written back and drawn where.
#include <QtTest>
#include <functional>
#include <vector>

#include "RecordingCaptions.h"
#include "RecordingHost.h"
#include "clockwindow/CaptionBarRules.h"

using namespace pyon;

namespace {

// Window 1 has a sizing frame, the system menu and both boxes, 18 pixels wide, and a side
// frame of 4. With 7 pixels a character, the time needs 56 pixels and the room at the right
// is 2 x 18 + 1 + 56 = 93; its time stands at 400 - 93 - 4 = 303, 4 + 2 = 6.
CaptionStyle Sizable() {
    CaptionStyle s;
    // closeBox and buttonsLeft keep their defaults here; the cases about them set them through
    // WithStyle.
    s.caption = s.sizingFrame = s.systemMenu = s.minimizeBox = s.maximizeBox = true;
    s.boxWidth = 18;
    s.frameWidth = 4;
    return s;
}

struct Fixture {
    Settings settings;
    FakeTime time;
    RecordingCaptions bars;
    // Runs while the rules let events run.
    std::function<void()> duringEvents;
    CaptionBarRules rules{settings, time, bars, [this] {
                              bars.calls << "events";
                              if (duringEvents) std::exchange(duringEvents, nullptr)();
                          }};
    Fixture() {
        settings.UseDegitalClock = kFalse;
        bars.windows[1] = {QRect(10, 20, 400, 300), Sizable(), "xterm"};
        CaptionStyle dialog = Sizable();
        dialog.sizingFrame = dialog.minimizeBox = false;
        dialog.dialogModal = true;
        bars.windows[2] = {QRect(50, 50, 300, 200), dialog, "設定"};
        bars.windows[3] = {QRect(0, 0, 104, 98), CaptionStyle{}, "ぴょんぴょん時計"};
        bars.active = 1;
        time.t = {15, 4, 5};
    }
};

// One firing: what changes before it, and the calls made from then on.
struct Firing {
    std::function<void(Fixture&)> before;
    // Compared whole, order included. An empty list demands that the firing does nothing.
    QStringList calls;
};
struct Case {
    const char* name;
    // Runs once on the fresh fixture, before the first firing.
    std::function<void(Fixture&)> setup;
    std::vector<Firing> firings;
};

// The result is stored in the table and called later, so w is captured by value.
auto Active(WindowId w) {
    return [w](Fixture& f) { f.bars.active = w; };
}
auto Nothing() {
    return [](Fixture&) {};
}
// Changes window 1 only, starting from what Sizable() gave it.
auto WithStyle(std::function<void(CaptionStyle&)> change) {
    return [change](Fixture& f) { change(f.bars.windows[1].style); };
}
// QRect::setWidth keeps the left edge and moves the right one. At 500 the time goes to 500 - 93 -
// 4 = 403.
auto Width(int width) {
    return [width](Fixture& f) { f.bars.windows[1].rect.setWidth(width); };
}
// The run of blanks is the same at widths 161, 400 and 500, and window 2's caption gets it too.
const QString kPadded = QStringLiteral("set 1 \"xterm          \"");
const QString kBack = QStringLiteral("set 1 \"xterm\"");

// Taking a window spans two firings: the first saves and pads the caption, the next draws the
// time. A caption that does not fit still gives "events" but no "set": forty characters need 93 +
// 40 x 7 = 373, against 400 - (18 + 14) = 368.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"both boxes: saved, padded, then the time at each firing",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {Nothing(), {"draw 1 303,6 15:04:05"}},
          {[](Fixture& f) {
               // Only the time differs, so the firing draws again without another "events" or
               // "set".
               f.time.t = {15, 4, 6};
           },
           {"draw 1 303,6 15:04:06"}}}},
        {"minimise box only, no sizing frame: 400 - (18 + 3 + 56) - 1, 2",
         WithStyle([](CaptionStyle& s) { s.maximizeBox = s.sizingFrame = false; }),
         {{Nothing(), {"events", kPadded}}, {Nothing(), {"draw 1 322,2 15:04:05"}}}},
        {"a dialog, maximise box only: 300 - (18 + 1 + 56) - 6, 5",
         Active(2),
         {{Nothing(), {"events", "set 2 \"設定          \""}},
          {Nothing(), {"draw 2 219,5 15:04:05"}}}},
        {"no boxes: 400 - 56 - 4",
         WithStyle([](CaptionStyle& s) { s.minimizeBox = s.maximizeBox = false; }),
         {{Nothing(), {"events", kPadded}}, {Nothing(), {"draw 1 340,6 15:04:05"}}}},
        {"a close box beside both: 400 - (2 x 18 + 1 + 18 + 56) - 4",
         WithStyle([](CaptionStyle& s) { s.closeBox = true; }),
         {{Nothing(), {"events", kPadded}}, {Nothing(), {"draw 1 285,6 15:04:05"}}}},
        // 400 - (400 - 350 + 1 + 56) - 1: the time ends two pixels before the boxes.
        {"boxes the window manager shows as windows: just left of them",
         WithStyle([](CaptionStyle& s) { s.buttonsLeft = 350; }),
         {{Nothing(), {"events", kPadded}}, {Nothing(), {"draw 1 292,2 15:04:05"}}}},
        {"a caption with blanks and zeros at its end is padded from its text alone",
         [](Fixture& f) { f.bars.windows[1].caption = QByteArray("xterm  \0 ", 9); },
         {{Nothing(), {"events", kPadded}}}},
        {"a width change: the saved caption back, then padded again from it",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {Width(500), {kBack, "hide", "events", kPadded}},
          {Nothing(), {"draw 1 403,6 15:04:05"}}}},
        {"another window active: the first caption back, the new one padded",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {Active(2), {kBack, "hide", "events", "set 2 \"設定          \""}},
          {Active(1), {"set 2 \"設定\"", "hide", "events", kPadded}}}},
        // 93 + 5 x 7 against 160 - (18 + 14): equal does not fit, one pixel more does.
        {"a caption that fits exactly stays as it was",
         Width(160),
         {{Nothing(), {"events"}}, {Nothing(), {}}}},
        {"one pixel wider fits",
         Width(161),
         {{Nothing(), {"events", kPadded}}, {Nothing(), {"draw 1 64,6 15:04:05"}}}},
        {"a caption too long stays as it was and gets no time",
         [](Fixture& f) { f.bars.windows[1].caption = QByteArray(40, 'x'); },
         {{Nothing(), {"events"}}, {Nothing(), {}}}},
        {"a window without caption bar is left untouched; the previous caption is back",
         Nothing(),
         {{Nothing(), {"events", kPadded}}, {Active(3), {kBack, "hide"}}, {Nothing(), {}}}},
        {"no active window: the previous caption is back",
         Nothing(),
         {{Nothing(), {"events", kPadded}}, {Active(0), {kBack, "hide"}}, {Nothing(), {}}}},
        {"a minimised window gets nothing; shown again it is taken anew",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {[](Fixture& f) { f.bars.windows[1].iconic = true; }, {kBack, "hide"}},
          {Nothing(), {}},
          {[](Fixture& f) { f.bars.windows[1].iconic = false; }, {"events", kPadded}}}},
        {"a window gone between firings does not get its caption back",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {[](Fixture& f) {
               // Window 1 goes while its caption is still saved, so "hide" comes without a "set 1"
               // before it.
               f.bars.windows.erase(1);
               f.bars.active = 2;
           },
           {"hide", "events", "set 2 \"設定          \""}}}},
        {"a window its program named anew keeps the new name",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {[](Fixture& f) {
               // The caption is no longer the padded one the rules wrote. Putting "xterm" back
               // would wipe out the program's own new name, so no "set 1" is expected.
               f.bars.windows[1].caption = "vim";
               f.bars.active = 2;
           },
           {"hide", "events", "set 2 \"設定          \""}}}},
        {"UseDegitalClock true touches nothing",
         [](Fixture& f) { f.settings.UseDegitalClock = kTrue; },
         {{Nothing(), {}}, {Active(2), {}}}},
        {"switched off: the caption back at once, then nothing; on again, taken anew",
         Nothing(),
         {{Nothing(), {"events", kPadded}},
          {[](Fixture& f) {
               f.settings.UseDegitalClock = kTrue;
               // Called outside a firing, yet what it records still counts, since the list is
               // cleared before this function runs. The setting is already kTrue, so the
               // CaptionBarClock() that follows does not pad the caption again.
               f.rules.restoreCaption();
           },
           {kBack, "hide"}},
          {Nothing(), {}},
          {[](Fixture& f) { f.settings.UseDegitalClock = kFalse; }, {"events", kPadded}}}},
    };
    return cases;
}

}  // namespace

class CaptionBarRulesTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this with firings() by the _data suffix and runs that once for each row. A row
    // carries just an index, so the functions in a Case need not pass through QVariant.
    void firings_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].name) << int(i);
    }
    void firings() {
        QFETCH(int, index);
        const Case& c = Cases()[size_t(index)];
        // New for each row, so no saved caption leaks into the next case; within a row the firings
        // share it and build on one another.
        Fixture f;
        c.setup(f);
        for (size_t n = 0; n < c.firings.size(); ++n) {
            // Cleared ahead of the change, not after it, so calls made by the change itself are
            // checked too.
            f.bars.calls.clear();
            c.firings[n].before(f);
            f.rules.CaptionBarClock();
            // QFAIL returns at the first difference: later firings start from the state this one
            // left, and their results would only mislead.
            if (f.bars.calls != c.firings[n].calls)
                QFAIL(
                    qPrintable(QStringLiteral("firing %1: got (%2), wanted (%3)")
                                   .arg(n + 1)
                                   .arg(f.bars.calls.join(" | "), c.firings[n].calls.join(" | "))));
        }
    }

    // What runs while the caption step lets events run between reading the caption and
    // padding it: the caption given back meanwhile, or renamed by its program, is never
    // padded, and the window keeps its own title to the end.
    void theCaptionChangedInsideTheStep_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QByteArray>("title");  // the title at the end
        QTest::newRow("the clock switched off") << "off" << QByteArray("xterm");
        QTest::newRow("the settings dialog opening") << "dialog" << QByteArray("xterm");
        QTest::newRow("its program renames it") << "renamed" << QByteArray("vim");
    }
    void theCaptionChangedInsideTheStep() {
        QFETCH(QString, meanwhile);
        QFETCH(QByteArray, title);
        Fixture f;
        f.duringEvents = [&] {
            if (meanwhile == "off") f.settings.UseDegitalClock = kTrue;
            if (meanwhile == "renamed")
                f.bars.windows[1].caption = "vim";
            else
                f.rules.restoreCaption();
        };
        f.rules.CaptionBarClock();
        QCOMPARE(f.bars.calls, QStringList{"events"});
        QCOMPARE(f.bars.windows[1].caption, title);
        // The clock goes on (switched on again): the title it pads and gives back is the
        // window's own.
        f.settings.UseDegitalClock = kFalse;
        for (int n = 0; n < 3; ++n) f.rules.CaptionBarClock();
        f.rules.restoreCaption();
        QCOMPARE(f.bars.windows[1].caption, title);
        // Padded from its own title and given back; a renamed one is left alone until it is
        // taken anew.
        const QStringList sets = f.bars.calls.filter(QRegularExpression("^set 1"));
        if (meanwhile == "renamed")
            QCOMPARE(sets, QStringList());
        else
            QCOMPARE(sets, QStringList({kPadded, kBack}));
    }
};

// The test class is declared in a .cpp, so the moc output for its Q_OBJECT has to be included
// below.
QTEST_MAIN(CaptionBarRulesTest)
#include "test_caption_bar_rules.moc"
