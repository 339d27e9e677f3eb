#include "dance/DanceReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pyon {

std::optional<QByteArray> readRegularFile(const QByteArray& fileName, qsizetype maxBytes) {
    if (fileName.isEmpty() || fileName.contains('\0')) return std::nullopt;
    // O_NONBLOCK keeps a FIFO without a writer from stalling the clock in open(); the
    // type check below then refuses it along with devices and folders.
    int fd = ::open(fileName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    // One byte more than fstat promised tells a file that grew past the limit meanwhile.
    for (;;) {
        if (filled == data.size()) {
            if (data.size() > maxBytes) {
                ::close(fd);
                return std::nullopt;
            }
            data.resize(std::min<qsizetype>(data.size() * 2 + 1, maxBytes + 1));
        }
        ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        filled += got;
    }
    ::close(fd);
    data.truncate(filled);
    return data;
}

DanceReader::DanceReader(QByteArray data) : data_(std::move(data)) {}

void DanceReader::skipLineEnd() {
    // CR LF is one line end; a lone CR or LF is one too.
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
}

QByteArray DanceReader::next() {
    const qsizetype n = data_.size();
    while (pos_ < n && (data_[pos_] == ' ' || data_[pos_] == '\t')) ++pos_;
    if (pos_ >= n) return {};

    if (data_[pos_] == '"') {
        const qsizetype start = pos_ + 1;
        qsizetype close = data_.indexOf('"', start);
        if (close < 0) {
            pos_ = n;
            return data_.mid(start);
        }
        QByteArray item = data_.mid(start, close - start);
        // Input # threw away anything between the closing quote and the delimiter.
        pos_ = close + 1;
        while (pos_ < n && data_[pos_] != ',' && data_[pos_] != '\r' && data_[pos_] != '\n') {
            ++pos_;
        }
        if (pos_ < n) {
            if (data_[pos_] == ',')
                ++pos_;
            else
                skipLineEnd();
        }
        return item;
    }

    const qsizetype start = pos_;
    while (pos_ < n && data_[pos_] != ',' && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    qsizetype end = pos_;
    while (end > start && (data_[end - 1] == ' ' || data_[end - 1] == '\t')) --end;
    if (pos_ < n) {
        if (data_[pos_] == ',')
            ++pos_;
        else
            skipLineEnd();
    }
    return data_.mid(start, end - start);
}

std::optional<int32_t> parseRoundedDecimal(const QByteArray& item) {
    const qsizetype n = item.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';

    // Anything beyond this is out of every range the loader accepts; saturating keeps a
    // megabyte of digits from overflowing.
    constexpr int64_t kSaturated = int64_t(1) << 40;
    int64_t whole = 0;
    qsizetype digits = 0;
    for (; i < n && item[i] >= '0' && item[i] <= '9'; ++i, ++digits) {
        whole = std::min(whole * 10 + (item[i] - '0'), kSaturated);
    }
    // Rounding looks at the fraction's digits as written, so 2.5 is exactly a half and
    // 2.5000001 is not, which binary floating point cannot promise.
    int firstFraction = -1;
    bool restNonZero = false;
    if (i < n && item[i] == '.') {
        for (++i; i < n && item[i] >= '0' && item[i] <= '9'; ++i, ++digits) {
            if (firstFraction < 0)
                firstFraction = item[i] - '0';
            else if (item[i] != '0')
                restNonZero = true;
        }
    }
    if (digits == 0 || i != n) return std::nullopt;

    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || whole % 2 == 1))) {
        whole = std::min(whole + 1, kSaturated);
    }
    int64_t value = negative ? -whole : whole;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace pyon
