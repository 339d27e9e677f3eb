/*
 * Answers the caption-bar clock's queries from a map the test fills, and adds a line to `calls`
 * only for setCaption, drawTime and hideTime, so reading leaves no trace. A written caption goes
 * back into the map, and the next caption() returns it as a real window would.
 */
#pragma once

// Caption bars made of records: windows the test describes, and every change the
// caption-bar clock makes to them as one line.
#include <QStringList>
#include <map>

#include "platform/CaptionBars.h"

struct FakeCaptionWindow {
    QRect rect;
    pyon::CaptionStyle style;
    QByteArray caption;
    bool iconic = false;
};

struct RecordingCaptions : pyon::CaptionBars {
    std::map<pyon::WindowId, FakeCaptionWindow> windows;
    pyon::WindowId active = 0;
    QStringList calls;

    pyon::WindowId activeWindow() override { return active; }
    // count() comes first here and in the getters below because operator[] would insert an empty
    // record, and isWindow() would then report a window the test never described.
    bool isIconic(pyon::WindowId w) override { return windows.count(w) && windows[w].iconic; }
    bool isWindow(pyon::WindowId w) override { return windows.count(w) != 0; }
    QRect windowRect(pyon::WindowId w) override {
        return windows.count(w) ? windows[w].rect : QRect();
    }
    pyon::CaptionStyle style(pyon::WindowId w) override {
        return windows.count(w) ? windows[w].style : pyon::CaptionStyle{};
    }
    pyon::Caption caption(pyon::WindowId w) override {
        pyon::Caption c;
        if (!windows.count(w)) return c;
        c.bytes = windows[w].caption;
        c.text = QString::fromUtf8(c.bytes);
        c.kind = 1;
        return c;
    }
    // The line is logged even for an id that is not in the map, but nothing is stored for it.
    void setCaption(pyon::WindowId w, const pyon::Caption& c) override {
        calls << QStringLiteral("set %1 \"%2\"").arg(w).arg(QString::fromUtf8(c.bytes));
        if (windows.count(w)) windows[w].caption = c.bytes;
    }
    // Every character is 7 pixels wide.
    int textWidth(const QString& text) override { return 7 * int(text.size()); }
    void drawTime(pyon::WindowId w, QPoint at, const QString& text) override {
        calls << QStringLiteral("draw %1 %2,%3 %4").arg(w).arg(at.x()).arg(at.y()).arg(text);
    }
    void hideTime() override { calls << QStringLiteral("hide"); }
};
