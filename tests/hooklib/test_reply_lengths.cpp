// X replies whose counts claim more than they hold, from a scripted server on a socket
// pair: what is not in the reply is never read, and such a value counts as absent.
#include <QtTest>

#include "FakeXServer.h"
#include "ReplyLengths.h"
#include "WindowFrame.h"
#include "pyonproto.h"
#include "x11/PropertyReads.h"

using namespace fakex;

class ReplyLengthsTest : public QObject {
    Q_OBJECT
  private slots:
    void propertyValue_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<uint>("valueLen");
        QTest::addColumn<int>("bytesSent");
        QTest::addColumn<uint>("expected");
        QTest::newRow("8 bits, honest") << 8 << 6u << 6 << 6u;
        QTest::newRow("32 bits, honest") << 32 << 3u << 12 << 12u;
        QTest::newRow("16 bits, honest") << 16 << 3u << 6 << 6u;
        QTest::newRow("8 bits, one byte more than sent") << 8 << 9u << 8 << 0u;
        QTest::newRow("32 bits, a word more") << 32 << 4u << 12 << 0u;
        QTest::newRow("32 bits, wrapping when multiplied") << 32 << 0x40000001u << 4 << 0u;
        QTest::newRow("unknown format") << 7 << 1u << 4 << 0u;
        QTest::newRow("no format") << 0 << 0u << 0 << 0u;
    }
    void propertyValue() {
        QFETCH(int, format);
        QFETCH(uint, valueLen);
        QFETCH(int, bytesSent);
        QFETCH(uint, expected);
        const std::string r =
            PropertyReply(uint8_t(format), XCB_ATOM_STRING, valueLen, std::string(bytesSent, 'v'));
        xcb_get_property_reply_t reply;
        std::memcpy(&reply, r.data(), sizeof reply);
        const pyonproto::PropertyValue value = pyonproto::propertyValue(&reply);
        QCOMPARE(uint(value.bytes.size()), expected);
        // A value that is not whole is no value at all.
        QCOMPARE(value.present(), expected != 0);
    }

    // A WM_CLASS that claims more bytes than it holds is no class: the window is not found,
    // where reading on past the reply used to find it.
    void classClaimingMoreThanItHolds_data() {
        QTest::addColumn<uint>("valueLen");
        QTest::addColumn<uint>("found");
        QTest::newRow("honest") << 6u << 0x200u;
        QTest::newRow("claims 64 bytes") << 64u << 0u;
    }
    void classClaimingMoreThanItHolds() {
        QFETCH(uint, valueLen);
        QFETCH(uint, found);
        Server server({QueryTreeReply({0x200}, 1), QueryTreeReply({}, 0),
                       PropertyReply(8, XCB_ATOM_STRING, valueLen, std::string("x\0Cls\0", 6))});
        QVERIFY(server.connection() && !xcb_connection_has_error(server.connection()));
        pyonproto::Atoms atoms;
        QCOMPARE(uint(pyonproto::FindWindow(server.connection(), atoms, "Cls", nullptr)), found);
    }

    // A window tree that claims more children than it lists: none are taken.
    void treeClaimingMoreChildrenThanItLists() {
        Server server({QueryTreeReply({0x200}, 5000)});
        pyonproto::Atoms atoms;
        QCOMPARE(uint(pyonproto::FindWindow(server.connection(), atoms, "Cls", nullptr)), 0u);
    }

    // A server listing the root among its own children: the walk ends all the same, at the
    // depth it asks for, and finds the window there.
    void windowTreeWithACycle() {
        Server server({QueryTreeReply({kRoot}, 1), QueryTreeReply({kRoot}, 1),
                       QueryTreeReply({kRoot}, 1), PropertyReply(0, XCB_NONE, 0, ""),
                       PropertyReply(0, XCB_NONE, 0, ""),
                       PropertyReply(8, XCB_ATOM_STRING, 6, std::string("x\0Cls\0", 6))});
        pyonproto::Atoms atoms;
        QCOMPARE(uint(pyonproto::FindWindow(server.connection(), atoms, "Cls", nullptr)),
                 uint(kRoot));
    }

    // _NET_WM_STATE claiming three atoms and holding one counts as no state at all.
    void showStateClaimingMoreThanItHolds_data() {
        QTest::addColumn<uint>("valueLen");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("honest") << 1u << true;
        QTest::newRow("claims three") << 3u << false;
    }
    void showStateClaimingMoreThanItHolds() {
        QFETCH(uint, valueLen);
        QFETCH(bool, maximized);
        pyonhook::FrameAtoms atoms;
        atoms.netWmState = 50;
        atoms.wmState = 51;
        atoms.stateMaxVert = 60;
        std::string maxVert(4, '\0');
        Put32(maxVert, 0, 60);
        Server server({PropertyReply(32, XCB_ATOM_ATOM, valueLen, maxVert),
                       PropertyReply(0, XCB_NONE, 0, "")});
        auto show = pyonhook::readShowState(server.connection(), atoms, 0x200);
        QVERIFY(show);
        QCOMPARE(show->maximized, maximized);
    }

    // _NET_FRAME_EXTENTS claiming four words and holding one is no extents: a managed window
    // without them counts as framed.
    void frameExtentsClaimingMoreThanTheyHold() {
        pyonhook::FrameAtoms atoms;
        atoms.motifWmHints = 40;
        atoms.wmState = 41;
        atoms.frameExtents = 42;
        Server server({AttributesReply(), GeometryReply(0), PropertyReply(0, XCB_NONE, 0, ""),
                       PropertyReply(32, 41, 1, std::string(4, '\1')),
                       PropertyReply(32, XCB_ATOM_CARDINAL, 4, std::string(4, '\0'))});
        QCOMPARE(pyonhook::hasFrame(server.connection(), atoms, 0x200), std::optional<bool>(true));
    }

    // The clock's own readers (captions, keeping in front, the window manager's check, one
    // clock per profile) take a value only when the reply holds all it claims.
    void clockReadersTakeOnlyWholeValues_data() {
        QTest::addColumn<uint>("valueLen");
        QTest::addColumn<bool>("taken");
        QTest::newRow("honest") << 2u << true;
        QTest::newRow("claims a word more") << 3u << false;
        QTest::newRow("claims 64 words") << 64u << false;
        QTest::newRow("wraps when multiplied") << 0x40000002u << false;
    }
    void clockReadersTakeOnlyWholeValues() {
        QFETCH(uint, valueLen);
        QFETCH(bool, taken);
        std::string two(8, '\0');
        Put32(two, 0, 7);
        Put32(two, 4, 9);
        {
            Server server({PropertyReply(32, XCB_ATOM_ATOM, valueLen, two)});
            const auto words = pyon::x11::readWords(server.connection(), 0x200, 70, XCB_ATOM_ATOM);
            QCOMPARE(words, taken ? std::vector<uint32_t>({7, 9}) : std::vector<uint32_t>());
        }
        {
            // Bytes, for a string: a count as large as the words' claims more than is sent.
            const uint32_t bytes = valueLen > 0xffff ? valueLen : valueLen * 4;
            Server server({PropertyReply(8, XCB_ATOM_STRING, bytes, "Editor\0\0")});
            const auto text = pyon::x11::readText(server.connection(), 0x200, XCB_ATOM_WM_NAME);
            QCOMPARE(text.has_value(), taken);
            if (taken) QCOMPARE(text->bytes, QByteArray("Editor\0\0", 8));
        }
    }

    // The client inside a frame, looked for in a tree that claims more children than it
    // lists: none is taken, where reading on found one past the reply.
    void clientInsideATreeClaimingMore_data() {
        QTest::addColumn<int>("claimed");
        QTest::addColumn<uint>("client");
        QTest::newRow("honest") << 1 << 0x201u;
        QTest::newRow("claims 5000") << 5000 << 0u;
    }
    void clientInsideATreeClaimingMore() {
        QFETCH(int, claimed);
        QFETCH(uint, client);
        Server server({PropertyReply(0, XCB_NONE, 0, ""),
                       QueryTreeReply({0x201}, uint16_t(claimed)),
                       PropertyReply(32, 41, 2, std::string(8, '\1'))});
        QCOMPARE(uint(pyon::x11::clientInside(server.connection(), 41, 0x200, 2)), client);
    }
};

QTEST_GUILESS_MAIN(ReplyLengthsTest)
#include "test_reply_lengths.moc"
