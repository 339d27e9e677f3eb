// The hook procedure's decision, called directly with real windows of a real X server
// and window manager: codes 0, 1 and 4 of a framed window ask the clock to repaint while
// the always-in-front flag is on, and nothing else does.
#include <QMap>
#include <QtTest>
#include <memory>

#include "HookTestSupport.h"

using hooktest::XServer;

// Creates six kinds of window once, notes in framed_ which of them should count as framed, and
// then sends each combination of window kind, code and flag through proc. The expected answer
// comes from framed_ and the rule written out in the test, so the library's own judgement is never
// used to check itself. The tests share one library, one clock window and its queue of repaint
// requests, so initTestCase has to succeed first and each test has to drain what it caused.
class HookProcTest : public QObject {
    Q_OBJECT

    XServer display_;
    // Declared after display_, so it is destroyed before it.
    std::unique_ptr<hooktest::HookLibrary> library_;
    xcb_window_t clock_ = 0;
    QMap<QString, xcb_window_t> windows_;
    QMap<QString, bool> framed_;

  private slots:
    void initTestCase() {
        QVERIFY(display_.Ok());
        library_ = std::make_unique<hooktest::HookLibrary>(hooktest::LibraryPath());
        QVERIFY(library_->Loaded());

        XServer::WindowOptions clock;
        clock.undecorated = true;
        clock_ = display_.CreateWindow(clock);

        XServer::WindowOptions framed;
        framed.x = 300;
        const xcb_window_t parent = display_.CreateWindow(framed);
        windows_["framed managed window"] = parent;
        framed_["framed managed window"] = true;

        XServer::WindowOptions dialog;
        dialog.dialog = true;
        dialog.transientFor = parent;
        windows_["dialog"] = display_.CreateWindow(dialog);
        framed_["dialog"] = true;

        XServer::WindowOptions undecorated;
        undecorated.undecorated = true;
        undecorated.x = 500;
        windows_["undecorated window"] = display_.CreateWindow(undecorated);
        framed_["undecorated window"] = false;

        XServer::WindowOptions overrideRedirect;
        overrideRedirect.overrideRedirect = true;
        overrideRedirect.border = 2;  // its own border does not make it count
        overrideRedirect.x = 700;
        windows_["override-redirect window"] = display_.CreateWindow(overrideRedirect);
        framed_["override-redirect window"] = false;

        // One set of options serves both children: only x and border change for the second, while
        // the parent, y and size carry over. The first covers 5 to 39 across, borders included, so
        // the second at 50 does not overlap it.
        XServer::WindowOptions child;
        child.parent = parent;
        child.x = child.y = 5;
        child.width = child.height = 30;
        child.border = 2;
        windows_["bordered child"] = display_.CreateWindow(child);
        framed_["bordered child"] = true;
        child.x = 50;
        child.border = 0;
        windows_["plain child"] = display_.CreateWindow(child);
        framed_["plain child"] = false;

        // Only these kinds are waited for. The manager does not take override-redirect windows or
        // children of other windows, so waiting for those would run into the timeout.
        for (const char* managed : {"framed managed window", "dialog", "undecorated window"}) {
            QVERIFY2(waitFor([&] { return display_.Managed(windows_[managed]); }, 15000), managed);
        }
        QVERIFY(waitFor([&] { return display_.Managed(clock_); }, 15000));

        // The clock window is stored by PYONHOOKSTART; the watcher it starts is stopped
        // again so that only direct calls make requests here.
        library_->start(clock_);
        QCOMPARE(library_->wep(0), int16_t(1));
        QVERIFY(hooktest::WatcherThreadsBecome(0));
        display_.Settle(100);
        display_.TakeRepaints(clock_);
    }

    void decidesByCodeFlagAndWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flag");
        for (const char* kind : {"framed managed window", "dialog", "undecorated window",
                                 "override-redirect window", "bordered child", "plain child"}) {
            // The three codes that count come first, then neighbours and a negative one that must
            // do nothing. With flags -1 and 1, both nonzero values have to act as on.
            for (int code : {0, 1, 4, 2, 3, 5, 6, -1}) {
                for (int flag : {0, -1, 1}) {
                    QTest::addRow("%s, code %d, flag %d", kind, code, flag)
                        << QString::fromLatin1(kind) << code << flag;
                }
            }
        }
    }
    void decidesByCodeFlagAndWindow() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(int, flag);
        // For a dialog with flag 1, code 4 gives true and code 2 gives false; a plain child gives
        // false whatever the code and flag.
        const bool expected = flag != 0 && (code == 0 || code == 1 || code == 4) && framed_[kind];

        library_->setTopMost(int16_t(flag));
        // On X11 there is no next hook to pass the event to: the answer is always 0.
        QCOMPARE(library_->proc(int16_t(code), windows_[kind], 0x12345678), 0);
        int requests = 0;
        if (expected) {
            // Taking requests removes them, so each poll adds to the sum instead of replacing it.
            QVERIFY(waitFor([&] { return (requests += display_.TakeRepaints(clock_)) > 0; }, 3000));
        }
        // The extra 50 ms give a second, unwanted request time to show up, which would make the
        // sum 2. When none is expected, this pause is the whole wait, so it is longer.
        display_.Settle(expected ? 50 : 100);
        requests += display_.TakeRepaints(clock_);
        QCOMPARE(requests, expected ? 1 : 0);
    }

    void aWindowThatIsGoneIsNeverFramed() {
        XServer::WindowOptions options;
        options.border = 3;
        xcb_window_t w = display_.CreateWindow(options);
        display_.Destroy(w);
        display_.Settle(20);
        // With the flag on and just the codes that count, the window's absence is the one thing
        // left that can keep the requests at 0.
        library_->setTopMost(-1);
        for (int code : {0, 1, 4}) QCOMPARE(library_->proc(int16_t(code), w, 0), 0);
        display_.Settle(100);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
    }
};

QTEST_GUILESS_MAIN(HookProcTest)
#include "test_hook_proc.moc"
