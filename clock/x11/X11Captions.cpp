#include "x11/X11Captions.h"

#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "ReplyLengths.h"
#include "pyonproto.h"
#include "x11/PropertyReads.h"
#include "x11/Xwayland.h"

namespace pyon::x11 {

using pyonproto::Reply;

struct X11Captions::Atoms {
    xcb_atom_t active, wmState, netState, hidden, extents, allowed, minimize, maxHorz, maxVert,
        close, resize, type, dialog, netName, utf8, compound, supportingCheck;
};

namespace {

// Caption kinds: which property the caption was read from.
constexpr int kNoName = 0;
constexpr int kNetWmName = 1;
constexpr int kWmName = 2;

// A caption is read whole, so that writing it back loses nothing; this bounds a hostile one.
constexpr uint32_t kMaxCaptionBytes = 65536;

std::vector<uint32_t> words(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                            uint32_t maxWords = 64) {
    return readWords(c, w, property, XCB_GET_PROPERTY_TYPE_ANY, maxWords);
}

bool contains(const std::vector<uint32_t>& v, uint32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// A font as GTK and Pango write it: "Family Name [Bold] [Italic] 9".
std::optional<QFont> pangoFont(QString description) {
    description = description.trimmed();
    // gsettings prints a string value in single quotes, which would otherwise stick to the
    // family's first word and to the size.
    if (description.startsWith(u'\'')) description = description.mid(1);
    if (description.endsWith(u'\'')) description.chop(1);
    QStringList words = description.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) return std::nullopt;
    bool ok = false;
    const double size = words.back().toDouble(&ok);
    if (!ok || size <= 0) return std::nullopt;
    words.removeLast();
    QFont font;
    font.setPointSizeF(size);
    static const QStringList weights{"Bold", "Semi-Bold", "Medium", "Heavy", "Italic", "Oblique"};
    // Takes style words off the end until one is not known, but leaves at least one word as the
    // family. "Sans Bold Italic 9" has lost its 9 above, then loses Italic and Bold and leaves
    // Sans; "Bold 9" keeps Bold as the family.
    while (words.size() > 1 && weights.contains(words.back(), Qt::CaseInsensitive)) {
        const QString w = words.takeLast().toLower();
        if (w == "italic" || w == "oblique")
            font.setItalic(true);
        else
            font.setBold(true);
    }
    font.setFamily(words.join(u' '));
    return font;
}

// The active window's title font in openbox's configuration.
std::optional<QFont> openboxFont() {
    // The user's file comes before the system's; one that cannot be opened or has no usable
    // ActiveWindow font passes the search on to the next.
    const QStringList files{
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/openbox/rc.xml",
        "/etc/xdg/openbox/rc.xml"};
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        QXmlStreamReader xml(&file);
        bool inFont = false;
        QFont font;
        QString family;
        double size = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"font" &&
                    xml.attributes().value("place").compare(u"ActiveWindow") == 0) {
                    inFont = true;
                } else if (inFont && xml.name() == u"name") {
                    family = xml.readElementText().trimmed();
                } else if (inFont && xml.name() == u"size") {
                    size = xml.readElementText().toDouble();
                } else if (inFont && xml.name() == u"weight") {
                    font.setBold(
                        xml.readElementText().trimmed().compare(u"bold", Qt::CaseInsensitive) == 0);
                } else if (inFont && xml.name() == u"slant") {
                    font.setItalic(xml.readElementText().trimmed().compare(
                                       u"normal", Qt::CaseInsensitive) != 0);
                }
            } else if (xml.isEndElement() && inFont && xml.name() == u"font") {
                // This leaves the reading loop only, so an incomplete font entry sends the search
                // to the next file instead of ending it.
                if (family.isEmpty() || size <= 0) break;
                font.setFamily(family);
                font.setPointSizeF(size);
                return font;
            }
        }
    }
    return std::nullopt;
}

// What a settings tool prints, when it answers within a second.
QString ask(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess p;
    p.start(program, args);
    // Blocks the calling thread: up to a second for the answer, then up to another for the killed
    // process to end before the QProcess object goes.
    if (!p.waitForFinished(1000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

}  // namespace

// Borrows Qt's connection, which Qt goes on owning. Where Qt does not run on X11 it returns before
// making the atoms, so public methods test `c_`, directly or through extents(), before they use
// `a_`. The root is that of the first screen.
X11Captions::X11Captions(Drawing drawing) : drawing_(drawing) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    c_ = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    idBase_ = setup->resource_id_base;
    idMask_ = setup->resource_id_mask;
    a_ = new Atoms{};
    pyonproto::internAtoms(c_, {{&a_->active, "_NET_ACTIVE_WINDOW"},
                                {&a_->wmState, "WM_STATE"},
                                {&a_->netState, "_NET_WM_STATE"},
                                {&a_->hidden, "_NET_WM_STATE_HIDDEN"},
                                {&a_->extents, "_NET_FRAME_EXTENTS"},
                                {&a_->allowed, "_NET_WM_ALLOWED_ACTIONS"},
                                {&a_->minimize, "_NET_WM_ACTION_MINIMIZE"},
                                {&a_->maxHorz, "_NET_WM_ACTION_MAXIMIZE_HORZ"},
                                {&a_->maxVert, "_NET_WM_ACTION_MAXIMIZE_VERT"},
                                {&a_->close, "_NET_WM_ACTION_CLOSE"},
                                {&a_->resize, "_NET_WM_ACTION_RESIZE"},
                                {&a_->type, "_NET_WM_WINDOW_TYPE"},
                                {&a_->dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
                                {&a_->netName, "_NET_WM_NAME"},
                                {&a_->utf8, "UTF8_STRING"},
                                {&a_->compound, "COMPOUND_TEXT"},
                                {&a_->supportingCheck, "_NET_SUPPORTING_WM_CHECK"}});
}

X11Captions::~X11Captions() {
    // Only the overlay is ours to destroy on the server; the connection stays open for Qt.
    if (c_ != nullptr && overlay_ != 0) {
        xcb_destroy_window(c_, overlay_);
        xcb_flush(c_);
    }
    delete a_;
}

// Windows made on our own connection (the clock and its dialogs) carry our id base.
bool X11Captions::ownWindow(WindowId window) const {
    // The server gives each client a base and a mask of free bits. With base 0x04000000 and mask
    // 0x001fffff, window 0x04000007 loses its low bits and equals the base, so it is ours;
    // 0x06000007 does not. The overlay, made on the same connection, counts as ours too.
    return c_ != nullptr && (window & ~idMask_) == idBase_;
}

WindowId X11Captions::activeWindow() {
    if (c_ == nullptr) return 0;
    // Gives 0 both when the property is missing and when the window manager writes 0 for no active
    // window.
    const std::vector<uint32_t> active = words(c_, root_, a_->active, 1);
    return active.empty() ? 0 : active[0];
}

bool X11Captions::isIconic(WindowId window) {
    if (c_ == nullptr) return false;
    const std::vector<uint32_t> state = words(c_, window, a_->wmState, 2);
    // WM_STATE holds the state first and the icon window second. Where it does not say iconic, the
    // hidden mark in _NET_WM_STATE decides.
    if (!state.empty() && state[0] == XCB_ICCCM_WM_STATE_ICONIC) return true;
    return contains(words(c_, window, a_->netState), a_->hidden);
}

bool X11Captions::isWindow(WindowId window) {
    if (c_ == nullptr || window == 0) return false;
    Reply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    // The server answers with an error for an id that names no window, and that leaves the reply
    // null. The answer holds for the moment of asking only.
    return r != nullptr;
}

std::optional<X11Captions::Extents> X11Captions::extents(WindowId window) {
    if (c_ == nullptr || ownWindow(window)) return std::nullopt;
    const std::vector<uint32_t> e = words(c_, window, a_->extents, 4);
    if (e.size() < 4) return std::nullopt;
    // _NET_FRAME_EXTENTS lists left, right, top, bottom, in that order.
    return Extents{int(e[0]), int(e[1]), int(e[2]), int(e[3])};
}

// The frame's rectangle is the client's grown by the extents: some window managers make
// their frame window larger than what they draw.
QRect X11Captions::windowRect(WindowId window) {
    const std::optional<Extents> e = extents(window);
    if (!e) return {};
    // Both requests go out before either reply is awaited, which saves a round trip. A 640 by 480
    // client at (100, 200) with extents 4, 4, 28, 4 gives a rectangle at (96, 172), 648 wide and
    // 512 high.
    auto geometry = xcb_get_geometry(c_, window);
    auto origin = xcb_translate_coordinates(c_, window, root_, 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, geometry, nullptr));
    Reply<xcb_translate_coordinates_reply_t> o(
        xcb_translate_coordinates_reply(c_, origin, nullptr));
    if (!g || !o) return {};
    return QRect(o->dst_x - e->left, o->dst_y - e->top, g->width + e->left + e->right,
                 g->height + e->top + e->bottom);
}

CaptionStyle X11Captions::style(WindowId window) {
    CaptionStyle s;
    const std::optional<Extents> e = extents(window);
    // No extents, or all of them nought: the window manager draws nothing around it.
    if (!e || (e->left == 0 && e->right == 0 && e->top == 0 && e->bottom == 0)) return s;
    s.caption = e->top > e->left && e->top > e->right;
    auto allowedCookie = xcb_get_property(c_, 0, window, a_->allowed, XCB_ATOM_ATOM, 0, 64);
    auto typeCookie = xcb_get_property(c_, 0, window, a_->type, XCB_ATOM_ATOM, 0, 16);
    auto transientCookie =
        xcb_get_property(c_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    auto hintsCookie = xcb_get_property(c_, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                        XCB_ATOM_WM_SIZE_HINTS, 0, sizeof(xcb_size_hints_t) / 4);

    std::vector<uint32_t> allowed, types, transientFor, sizeHints;
    for (auto [cookie, into] : {std::pair{allowedCookie, &allowed},
                                {typeCookie, &types},
                                {transientCookie, &transientFor},
                                {hintsCookie, &sizeHints}}) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
        *into = wordsOf(r.get());
    }
    const bool transient = !transientFor.empty() && transientFor[0] != 0;
    // The size hints' words in the order of the structure; older programs write fewer.
    xcb_size_hints_t hints{};
    const bool haveHints = !sizeHints.empty();
    std::copy_n(sizeHints.begin(), std::min(sizeHints.size(), sizeof hints / 4),
                reinterpret_cast<uint32_t*>(&hints));
    const bool fixedSize = haveHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                           (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) &&
                           hints.min_width == hints.max_width &&
                           hints.min_height == hints.max_height;

    s.sizingFrame = !fixedSize && (allowed.empty() || contains(allowed, a_->resize));
    if (s.caption) {
        s.systemMenu = true;  // every window manager here puts a window menu at the left
        s.minimizeBox = contains(allowed, a_->minimize);
        s.maximizeBox = contains(allowed, a_->maxHorz) || contains(allowed, a_->maxVert);
        s.closeBox = contains(allowed, a_->close);
    }
    s.dialogModal = transient || contains(types, a_->dialog);
    if (s.caption) s.buttonsLeft = buttonsLeft(window, e->top - e->bottom);
    // The buttons are about as wide as the caption bar is high.
    s.frameWidth = e->left;
    s.boxWidth = std::max(0, e->top - e->bottom);
    return s;
}

Caption X11Captions::caption(WindowId window) {
    Caption caption;
    if (c_ == nullptr) return caption;
    auto netCookie = xcb_get_property(c_, 0, window, a_->netName, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                      kMaxCaptionBytes / 4);
    auto nameCookie = xcb_get_property(c_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                       0, kMaxCaptionBytes / 4);
    Reply<xcb_get_property_reply_t> net(xcb_get_property_reply(c_, netCookie, nullptr));
    Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c_, nameCookie, nullptr));
    auto take = [&](const PropertyText& text, int kind) {
        caption.kind = kind;
        caption.encoding = text.type;
        caption.bytes = text.bytes;
        caption.text = text.type == a_->utf8 ? QString::fromUtf8(caption.bytes)
                                             : QString::fromLatin1(caption.bytes);
    };
    if (const auto text = textOf(net.get()))
        take(*text, kNetWmName);
    else if (const auto text = textOf(name.get()))
        take(*text, kWmName);
    return caption;
}

void X11Captions::setCaption(WindowId window, const Caption& caption) {
    if (c_ == nullptr) return;
    if (caption.kind == kNoName) {
        // A window without a name is named in WM_NAME alone, and loses it again.
        if (caption.bytes.isEmpty())
            xcb_delete_property(c_, window, XCB_ATOM_WM_NAME);
        else
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, uint32_t(caption.bytes.size()),
                                caption.bytes.constData());
    } else {
        // Writes to the property the caption was read from, with its own type, and leaves the
        // window's other name as it is. The bytes are sent, not `text`, so a caller that changes
        // the text must encode it into `bytes`.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window,
                            caption.kind == kNetWmName ? a_->netName : xcb_atom_t(XCB_ATOM_WM_NAME),
                            caption.encoding, 8, uint32_t(caption.bytes.size()),
                            caption.bytes.constData());
    }
    xcb_flush(c_);
}

const QFont& X11Captions::captionFont() {
    if (font_) return *font_;
    // The window manager names itself on the window that _NET_SUPPORTING_WM_CHECK names.
    QString manager;
    if (c_ != nullptr) {
        const std::vector<uint32_t> check = words(c_, root_, a_->supportingCheck, 1);
        if (!check.empty()) {
            if (const auto name =
                    readText(c_, check[0], a_->netName, XCB_GET_PROPERTY_TYPE_ANY, 256))
                manager = QString::fromUtf8(name->bytes).toLower();
        }
    }
    if (manager.contains(u"openbox")) {
        font_ = openboxFont();
    } else if (manager.contains(u"xfwm")) {
        font_ = pangoFont(ask("xfconf-query", {"-c", "xfwm4", "-p", "/general/title_font"}));
        if (!font_) font_ = pangoFont("Sans Bold 9");  // xfwm4's own default
    } else if (manager.contains(u"metacity") || manager.contains(u"mutter") ||
               manager.contains(u"gnome")) {
        font_ = pangoFont(
            ask("gsettings", {"get", "org.gnome.desktop.wm.preferences", "titlebar-font"}));
    }
    if (!font_) font_ = QApplication::font();
    return *font_;
}

int X11Captions::textWidth(const QString& text) {
    // Uses the same font as drawTime(), whose picture is 2 pixels wider than this.
    return QFontMetrics(captionFont()).horizontalAdvance(text);
}

// Some window managers make each button of the bar a window of its own, inside the frame
// or inside a title window in it: the leftmost such one in the bar's right half is where
// the boxes begin. Looked up once per window and frame size; 0 where none are seen.
int X11Captions::buttonsLeft(WindowId window, int barHeight) {
    const WindowId frame = frameOf(window);
    if (frame == 0 || barHeight <= 0) return 0;
    Reply<xcb_get_geometry_reply_t> fg(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, frame), nullptr));
    if (!fg) return 0;
    const QRect outer = windowRect(window);
    const auto key = std::tuple(window, frame, fg->width, fg->height);
    if (auto known = buttonsCache_.find(key); known != buttonsCache_.end()) return known->second;

    Reply<xcb_translate_coordinates_reply_t> fo(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, frame, root_, 0, 0), nullptr));
    if (!fo) return 0;
    const QRect bar(outer.x(), outer.y(), outer.width(), outer.height() > 0 ? barHeight + 8 : 0);
    int left = 0;
    std::vector<std::pair<xcb_window_t, QPoint>> parents{{frame, QPoint(fo->dst_x, fo->dst_y)}};
    for (int level = 0; level < 2 && !parents.empty(); ++level) {
        std::vector<std::pair<xcb_window_t, QPoint>> next;
        for (auto [parent, origin] : parents) {
            Reply<xcb_query_tree_reply_t> t(
                xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
            if (!t) continue;
            const auto listed = pyonproto::treeChildren(t.get());
            const xcb_window_t* kids = listed.data();
            const int n = int(listed.size());
            std::vector<xcb_get_window_attributes_cookie_t> attrs;
            std::vector<xcb_get_geometry_cookie_t> geoms;
            for (int i = 0; i < n; ++i) {
                attrs.push_back(xcb_get_window_attributes(c_, kids[i]));
                geoms.push_back(xcb_get_geometry(c_, kids[i]));
            }
            for (int i = 0; i < n; ++i) {
                Reply<xcb_get_window_attributes_reply_t> a(
                    xcb_get_window_attributes_reply(c_, attrs[size_t(i)], nullptr));
                Reply<xcb_get_geometry_reply_t> g(
                    xcb_get_geometry_reply(c_, geoms[size_t(i)], nullptr));
                if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
                const QRect r(origin.x() + g->x, origin.y() + g->y, g->width, g->height);
                if (!bar.contains(r) || kids[i] == window) continue;
                if (r.width() > 2 * barHeight) {
                    next.push_back({kids[i], r.topLeft()});
                } else if (r.width() >= 6 && r.height() >= barHeight / 2 &&
                           r.x() > outer.center().x()) {
                    const int x = r.x() - outer.x();
                    left = left == 0 ? x : std::min(left, x);
                }
            }
        }
        parents = std::move(next);
    }
    buttonsCache_[key] = left;
    return left;
}

// The frame is the window manager's top-level window holding the client.
WindowId X11Captions::frameOf(WindowId window) {
    xcb_window_t w = window;
    // Climbs until the parent is the root. A window that was never put in a frame is returned
    // itself at the first step; a lost window or more than 8 levels gives 0.
    for (int depth = 0; depth < 8; ++depth) {
        Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!t) return 0;
        if (t->parent == root_ || t->parent == XCB_NONE) return w;
        w = t->parent;
    }
    return 0;
}

// X has no system colours: the caption bar's own, read off the screen beside the time.
// Themes shade their bars from top to bottom, so each row keeps the commonest colour of
// its own. Where the screen cannot show the bar (Xwayland: the compositor draws the frames,
// and the server answers black), the desktop's theme names the colours.
void X11Captions::sampleColours(QRect strip) {
    if (barsReadable_ < 0)
        barsReadable_ = !runsOnXwayland(c_) && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (barsReadable_ == 0) return themeColours(strip.height());
    background_.assign(size_t(std::max(0, strip.height())), qRgb(0, 0, 0));
    foreground_ = QColor(255, 255, 255);
    if (strip.width() <= 0 || strip.height() <= 0) return;
    Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(strip.x()), int16_t(strip.y()),
                      uint16_t(strip.width()), uint16_t(strip.height()), ~0u),
        nullptr));
    if (!img || xcb_get_image_data_length(img.get()) < strip.width() * strip.height() * 4) return;
    const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img.get()));
    auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    // The title's text: the commonest of the colours far from the bar's (an icon's few
    // bright pixels are not it).
    std::map<QRgb, int> far;
    bool allBlack = true;
    for (int y = 0; y < strip.height(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < strip.width(); ++x) ++counts[px[y * strip.width() + x] | 0xff000000u];
        const QRgb bg = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
        background_[size_t(y)] = bg;
        allBlack = allBlack && counts.size() == 1 && bg == qRgb(0, 0, 0);
        for (const auto& [p, count] : counts)
            if (distance(p, bg) >= 96) far[p] += count;
    }
    // Black from edge to edge is what a server shows for a frame it does not draw itself:
    // the theme knows better, where it names the bar's colours.
    if (allBlack) {
        const std::vector<QRgb> sampled = background_;
        themeColours(strip.height());
        if (theme_) return;
        background_ = sampled;
    }
    const QColor middle = QColor::fromRgb(background_[background_.size() / 2]);
    if (far.empty())  // no title text there: whatever reads best on the bar
        foreground_ = middle.lightness() > 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    else
        foreground_ =
            QColor::fromRgb(std::max_element(far.begin(), far.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first);
}

void X11Captions::themeColours(int rows) {
    // Read again now and then, as a user may switch the desktop to its dark style.
    if (!themeRead_.isValid() || themeRead_.elapsed() > 60000) {
        themeRead_.start();
        ThemeSources sources;
        sources.gnomeColorScheme = [] {
            return ask("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"})
                .toUtf8();
        };
        sources.kdeglobals = [] {
            std::vector<QByteArray> files;
            const QStringList paths =
                QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, "kdeglobals");
            // The user's file comes first in the list and weighs most.
            for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
                QFile f(*it);
                if (f.open(QIODevice::ReadOnly)) files.push_back(f.read(1 << 20));
            }
            return files;
        };
        theme_ =
            themeCaptionColours(themeDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), sources);
    }
    // Else the program's own window colours, which read as each other.
    const QPalette palette = QApplication::palette();
    const CaptionColours colours = theme_.value_or(
        CaptionColours{palette.color(QPalette::Window), palette.color(QPalette::Window),
                       palette.color(QPalette::WindowText)});
    background_.assign(size_t(std::max(0, rows)), colours.top.rgb());
    for (int y = 0; y < rows; ++y) {
        const double t = rows > 1 ? double(y) / (rows - 1) : 0;
        auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
        background_[size_t(y)] = qRgb(mix(colours.top.red(), colours.bottom.red()),
                                      mix(colours.top.green(), colours.bottom.green()),
                                      mix(colours.top.blue(), colours.bottom.blue()));
    }
    foreground_ = colours.text;
}

void X11Captions::drawTime(WindowId window, QPoint at, const QString& text) {
    if (c_ == nullptr) return;
    const QRect outer = windowRect(window);
    const std::optional<Extents> e = extents(window);
    if (outer.isEmpty() || !e) return;
    const QFont& font = captionFont();
    const QFontMetrics metrics(font);
    // The height is held to the top extent, so that the text never covers the client's area when
    // the font is taller than the bar.
    const QSize size(metrics.horizontalAdvance(text) + 2, std::min(metrics.height(), e->top));
    // Across, where the rules place it; down, in the middle of the caption bar, since the
    // bars here are taller than the text.
    const QRect place(outer.x() + at.x(), outer.y() + (e->top - size.height()) / 2, size.width(),
                      size.height());
    const WindowId frame = frameOf(window);
    if (frame == 0) return;

    // While window, place and frame stay the same, the colours sampled before are used again, so
    // the ticking time costs no new image. hideTime() has to come first: it resets the three
    // shown* fields set below.
    if (window != shownFor_ || place != shownAt_ || frame != shownFrame_) {
        hideTime();
        // The bar's colours, from its stretch left of the time (the title is there).
        const int left = outer.x() + e->left + e->top;  // past the window menu's icon
        // With the frame at x 96, a left extent of 4 and a top of 28, sampling starts at 128 and
        // ends where the time begins. A time placed further left than that gives an empty strip
        // and the default colours.
        sampleColours(QRect(left, place.y(), std::max(0, place.x() - left), place.height()));
        shownFor_ = window;
        shownAt_ = place;
        shownFrame_ = frame;
    }

    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line, line + size.width(),
                  size_t(y) < background_.size() ? background_[size_t(y)] : qRgb(0, 0, 0));
    }
    {
        // The painter must be gone before the picture's bytes are read below, hence the block
        // around it.
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(foreground_);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    }

    xcb_drawable_t target;
    QPoint to;
    if (drawing_ == Drawing::OwnWindow) {
        if (overlay_ == 0) {
            // Made once, at the first draw, as a 1 by 1 window; later draws move and resize it,
            // and hideTime() only unmaps it.
            overlay_ = xcb_generate_id(c_);
            // Override-redirect is 1, so the window manager neither frames nor places the overlay.
            const uint32_t values[] = {1, XCB_EVENT_MASK_NO_EVENT};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, overlay_, root_, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
            // WM_CLASS is two strings, each ended by a zero byte; sizeof counts all 20 bytes,
            // where strlen would stop after the first name.
            static const char cls[] = "pyonclock\0PyonClock";
            xcb_icccm_set_wm_class(c_, overlay_, sizeof cls, cls);
            // No input region: the pointer goes through to the caption bar beneath.
            xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, overlay_, 0, 0, 0, nullptr);
        }
        // Just above the frame, so that windows above it cover the time too.
        const uint32_t config[] = {uint32_t(place.x()),
                                   uint32_t(place.y()),
                                   uint32_t(place.width()),
                                   uint32_t(place.height()),
                                   frame,
                                   XCB_STACK_MODE_ABOVE};
        // Stacking relative to a sibling works only between children of the same parent; frameOf()
        // gives the root's child, and the overlay is one too. Done at every draw, this also
        // follows a frame that was raised or lowered since.
        xcb_configure_window(c_, overlay_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING |
                                 XCB_CONFIG_WINDOW_STACK_MODE,
                             config);
        // Shaped to its own rectangle: compositing managers give shaped windows no shadow.
        const xcb_rectangle_t all{0, 0, uint16_t(place.width()), uint16_t(place.height())};
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, overlay_, 0, 0, 1, &all);
        // Mapped only after it has its place, size and shape, so it never appears at the corner
        // where it was made.
        if (!overlayShown_) {
            xcb_map_window(c_, overlay_);
            overlayShown_ = true;
        }
        target = overlay_;
    } else {
        Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, frame, root_, 0, 0), nullptr));
        if (!o) return;
        // Turns the root coordinates into the frame's: a place at (700, 178) in a frame at (96,
        // 172) becomes (604, 6). For the overlay `to` stays at its own origin.
        to = place.topLeft() - QPoint(o->dst_x, o->dst_y);
        target = frame;
        overlayShown_ = true;  // something to take away again
    }
    // A frame may be deeper than the screen; the picture is opaque either way.
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, target), nullptr));
    // The picture has 32 bits a pixel, which fits drawables of depth 24 and 32; at another depth
    // nothing is drawn.
    if (!g || (g->depth != 24 && g->depth != 32)) return;
    if (g->depth == 32)
        for (int y = 0; y < picture.height(); ++y) {
            // At depth 32 a compositing manager may read the top byte as alpha, so it is filled
            // for every pixel.
            auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) line[x] |= 0xff000000u;
        }
    // A graphics context fits only drawables of the depth and root it was made for, so one is made
    // for this target and freed after use.
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    // Over the frame's own subwindows (title, label, buttons) too.
    const uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(c_, gc, target, XCB_GC_SUBWINDOW_MODE, &mode);
    // The depth passed must be the target's own, or the server refuses the image. Rows of 32-bit
    // pixels need no padding, so the picture's bytes go out as they lie.
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, uint16_t(picture.width()),
                  uint16_t(picture.height()), int16_t(to.x()), int16_t(to.y()), 0, g->depth,
                  uint32_t(picture.sizeInBytes()), picture.constBits());
    xcb_free_gc(c_, gc);
    xcb_flush(c_);
}

void X11Captions::hideTime() {
    // May be called at any time: with nothing shown it sends nothing.
    if (c_ == nullptr || !overlayShown_) return;
    overlayShown_ = false;
    if (drawing_ == Drawing::OwnWindow) {
        xcb_unmap_window(c_, overlay_);
    } else if (shownFrame_ != 0) {
        // The window manager paints its bar afresh where the time was.
        Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, shownFrame_, root_, 0, 0), nullptr));
        // The 1 asks for an Expose event on the cleared area, which is what tells the frame's
        // owner to paint there. The frame's origin is asked for anew, and if the frame is gone
        // there is nothing to clear.
        if (o)
            xcb_clear_area(c_, 1, shownFrame_, int16_t(shownAt_.x() - o->dst_x),
                           int16_t(shownAt_.y() - o->dst_y), uint16_t(shownAt_.width()),
                           uint16_t(shownAt_.height()));
    }
    // Forgetting the place makes the next drawTime() sample the colours again, even for the same
    // window.
    shownFor_ = 0;
    shownAt_ = QRect();
    shownFrame_ = 0;
    xcb_flush(c_);
}

}  // namespace pyon::x11
