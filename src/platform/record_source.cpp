#include "platform/record_source.h"

#include "platform/guarded_copy.h"

#include <algorithm>
#include <cstring>

namespace regdisc {

void RecordSource::setShape(std::uint64_t sizeBytes, int recordLength)
{
    size_ = sizeBytes;
    length_ = recordLength;
    reads_ = 0;
}

namespace {

// "record 7", "records 7 to 9": what a failed read names.
std::string recordsNamed(std::int64_t first, std::int64_t count)
{
    return count == 1 ? "record " + std::to_string(first)
                      : "records " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

}  // namespace

std::uint64_t RecordSource::beginRead(std::int64_t first, std::int64_t count)
{
    if (count < 1 || !isOpen() || !hasRecord(first) || !hasRecord(first + count - 1))
        throw RecordReadError(recordsNamed(first, count) + (count == 1 ? " is" : " are") +
                              " not in the file");
    reads_.fetch_add(count, std::memory_order_relaxed);
    return static_cast<std::uint64_t>(first - 1) * static_cast<std::uint64_t>(length_);
}

std::string_view RecordSource::readRecord(std::int64_t n)
{
    const auto offset = beginRead(n);
    buffer_.resize(static_cast<std::size_t>(length_));
    const auto length = buffer_.size();
    if (fetch(offset, buffer_.data(), length) != length)
        throw RecordReadError("record " + std::to_string(n) + " could not be read");
    return buffer_;
}

// Records copied out of the lent bytes under the guard: a page gone from a file's mapping
// (the file cut short, a failed medium) fails the read instead of ending the program.
std::string_view RecordSource::readRun(std::int64_t first, std::int64_t count, std::string_view lent,
                                       std::string &buffer)
{
    const auto offset = beginRead(first, count);
    buffer.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(length_));
    const auto length = buffer.size();
    const bool read = lent.empty() ? fetch(offset, buffer.data(), length) == length
                                   : offset + length <= lent.size() &&
                                         copyGuarded(buffer.data(), lent.data() + offset, length);
    if (!read)
        throw RecordReadError(recordsNamed(first, count) + " could not be read");
    return buffer;
}

namespace {

// The position of the last zero byte, or npos: memchr's scan, a word at a time, from zero to
// zero (a run read from a file has none, or few).
size_t lastZero(std::string_view bytes)
{
    size_t last = std::string_view::npos;
    const char *at = bytes.data();
    const char *const end = bytes.data() + bytes.size();
    while (at < end) {
        const void *zero = std::memchr(at, 0, static_cast<size_t>(end - at));
        if (!zero)
            break;
        last = static_cast<size_t>(static_cast<const char *>(zero) - bytes.data());
        at = static_cast<const char *>(zero) + 1;
    }
    return last;
}

}  // namespace

std::string_view RecordReads::records(std::int64_t first, std::int64_t count)
{
    const std::string_view bytes = source_.readRun(first, count, lent_, buffer_);
    // A record with a zero byte may lie where a file cut short was filled with zeros: the
    // furthest of them is what confirm() checks, as for records read one by one.
    const size_t zero = lent_.empty() ? std::string_view::npos : lastZero(bytes);
    if (zero != std::string_view::npos) {
        const auto length = static_cast<std::uint64_t>(source_.recordLength());
        const auto recordEnd = (static_cast<std::uint64_t>(first - 1) + zero / length + 1) * length;
        zeroEnd_ = std::max(zeroEnd_, recordEnd);
    }
    return bytes;
}

std::string_view RecordReads::record(std::int64_t n)
{
    return lent_.empty() ? source_.readRecord(n) : records(n, 1);
}

void RecordReads::confirm()
{
    if (zeroEnd_ > 0 && source_.currentSize() < zeroEnd_)
        throw RecordReadError("the file was cut short during the reads");
}

void MemoryRecordSource::open(std::string bytes, int recordLength)
{
    owned_ = std::move(bytes);
    openView(owned_, recordLength);
}

void MemoryRecordSource::openView(std::string_view bytes, int recordLength)
{
    if (bytes.data() != owned_.data())
        owned_.clear();
    bytes_ = bytes;
    open_ = true;
    setShape(bytes_.size(), recordLength);
}

void MemoryRecordSource::close()
{
    owned_.clear();
    bytes_ = {};
    open_ = false;
    clearShape();
}

void MemoryRecordSource::truncate(std::uint64_t size)
{
    if (size < bytes_.size())
        bytes_ = bytes_.substr(0, static_cast<std::size_t>(size));
    ++changes_;
}

SourceIdentity MemoryRecordSource::identity() const
{
    if (!open_)
        return {};
    return {1, reinterpret_cast<std::uintptr_t>(bytes_.data()), bytes_.size(), changes_, 0};
}

std::size_t MemoryRecordSource::fetch(std::uint64_t offset, char *buffer, std::size_t length)
{
    if (offset >= bytes_.size())
        return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
}

}  // namespace regdisc
