#pragma once

// An X connection to a server that is a script: real libxcb on one end of a socket pair,
// and on the other a thread that accepts the connection with one screen, then answers the
// requests in the order they come with the replies it was given (their sequence numbers
// filled in), and hangs up when it has none left. Whatever the replies claim reaches the
// code under test exactly as a lying server would send it.
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fakex {

constexpr xcb_window_t kRoot = 0x100;

inline void Put16(std::string& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

inline std::string SetupReply() {
    std::string body(32, '\0');  // release .. pad, before the vendor
    Put32(body, 4, 0x00200000);  // resource id base
    Put32(body, 8, 0x001fffff);  // resource id mask
    Put16(body, 16, 4);          // vendor length
    Put16(body, 18, 0xffff);     // maximum request length
    body[20] = 1;                // one screen
    body[21] = 0;                // no pixmap formats
    body += "fake";
    std::string screen(40, '\0');
    Put32(screen, 0, kRoot);
    Put16(screen, 20, 1024);
    Put16(screen, 22, 768);
    screen[38] = 24;  // root depth
    body += screen;
    std::string head(8, '\0');
    head[0] = 1;  // success
    Put16(head, 2, 11);
    Put16(head, 6, uint16_t(body.size() / 4));
    return head + body;
}

// A reply of 32 bytes and `extra` more, its length field honest unless `lengthWords` says.
inline std::string Reply(const std::string& extra, std::optional<uint32_t> lengthWords = {}) {
    std::string r(32, '\0');
    r[0] = 1;
    std::string tail = extra;
    tail.resize((tail.size() + 3) / 4 * 4, '\0');
    Put32(r, 4, lengthWords.value_or(uint32_t(tail.size() / 4)));
    return r + tail;
}

// GetProperty: `valueLen` items claimed, `value` the bytes really sent.
inline std::string PropertyReply(uint8_t format, xcb_atom_t type, uint32_t valueLen,
                                 const std::string& value) {
    std::string r = Reply(value);
    r[1] = char(format);
    Put32(r, 8, type);
    Put32(r, 16, valueLen);
    return r;
}

// QueryTree: `claimed` children said, `children` really sent.
inline std::string QueryTreeReply(const std::vector<xcb_window_t>& children, uint16_t claimed) {
    std::string ids(children.size() * 4, '\0');
    for (size_t i = 0; i < children.size(); ++i) Put32(ids, i * 4, children[i]);
    std::string r = Reply(ids);
    Put32(r, 8, kRoot);
    Put16(r, 16, claimed);
    return r;
}

// GetWindowAttributes (override-redirect off) and GetGeometry (`border` pixels wide).
inline std::string AttributesReply() { return Reply(std::string(12, '\0')); }
inline std::string GeometryReply(uint16_t border) {
    std::string r = Reply("");
    Put16(r, 20, border);
    return r;
}

// Requests that are answered; every other request goes by without a reply.
inline bool HasReply(uint8_t opcode) {
    switch (opcode) {
        case 3:   // GetWindowAttributes
        case 14:  // GetGeometry
        case 15:  // QueryTree
        case 16:  // internAtom
        case 17:  // GetAtomName
        case 20:  // GetProperty
        case 38:  // QueryPointer
            return true;
        default:
            return false;
    }
}

// The server: it reads the client's requests as a real server does and answers each one
// that has a reply with the next of `replies`, numbered with that request's sequence.
// When a reply is due and none is left, it hangs up, so the client never waits forever.
class Server {
  public:
    explicit Server(std::vector<std::string> replies) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
        const int fd = fds_[1];
        serving_ =
            std::thread([fd, replies = std::move(replies)]() mutable { serve(fd, replies); });
        connection_ = xcb_connect_to_fd(fds_[0], nullptr);
    }
    ~Server() {
        if (connection_)
            xcb_disconnect(connection_);  // closes fds_[0]
        else if (fds_[0] >= 0)
            ::close(fds_[0]);
        if (serving_.joinable()) serving_.join();
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    xcb_connection_t* connection() const { return connection_; }

  private:
    static bool readAll(int fd, char* to, size_t size) {
        size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd, to + got, size - got);
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    }
    static bool sendAll(int fd, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    static void serve(int fd, std::vector<std::string>& replies) {
        char setup[12];
        if (!readAll(fd, setup, sizeof setup) || !sendAll(fd, SetupReply())) return;
        size_t next = 0;
        for (uint16_t sequence = 1;; ++sequence) {
            unsigned char head[4];
            if (!readAll(fd, reinterpret_cast<char*>(head), 4)) break;
            const size_t words = size_t(head[2]) | size_t(head[3]) << 8;
            if (words == 0) break;  // big requests are not spoken here
            std::string rest(words * 4 - 4, '\0');
            if (!readAll(fd, rest.data(), rest.size())) break;
            if (!HasReply(head[0])) continue;
            if (next == replies.size()) break;
            std::string r = replies[next++];
            if (r.size() >= 4) Put16(r, 2, sequence);
            if (!sendAll(fd, r)) break;
        }
        ::shutdown(fd, SHUT_RDWR);
    }

    int fds_[2] = {-1, -1};
    std::thread serving_;
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace fakex
