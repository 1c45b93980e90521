#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace zorvia {

// Bytes in a buffer that is made without clearing it, for a read that fills it at once: clearing
// a large file's buffer first costs more than the read, mostly in touching its pages twice.
class ByteBuffer {
 public:
  ByteBuffer() = default;

  // `size` bytes whose content is left to the caller to fill.
  explicit ByteBuffer(std::size_t size)
      : data_(size == 0 ? nullptr : std::make_unique_for_overwrite<char[]>(size)),
        size_(size),
        capacity_(size) {}

  [[nodiscard]] static ByteBuffer Copy(std::string_view bytes) {
    ByteBuffer buffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    return buffer;
  }

  [[nodiscard]] char* data() { return data_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }

  // Keeps the first `size` bytes (no more than there are).
  void Shrink(std::size_t size) { size_ = std::min(size, size_); }

  // Adds `more` at the end; for the rare read that finds more than the system said the file
  // held. The room doubles, so a file that keeps growing is copied a few times, not per piece.
  void Append(std::string_view more) {
    if (size_ + more.size() > capacity_) {
      ByteBuffer bigger(std::max(size_ + more.size(), 2 * capacity_));
      std::copy(data_.get(), data_.get() + size_, bigger.data());
      bigger.size_ = size_;
      *this = std::move(bigger);
    }
    std::copy(more.begin(), more.end(), data_.get() + size_);
    size_ += more.size();
  }

  friend bool operator==(const ByteBuffer& a, std::string_view b) { return a.view() == b; }

 private:
  std::unique_ptr<char[]> data_;  // NOLINT(*-avoid-c-arrays): a buffer, not a container
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zorvia
