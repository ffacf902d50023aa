// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace tavik {

// The bytes of one firmware file, owned. Room is made with realloc, so a
// buffer that cannot grow says so (reserve returns false) instead of ending
// the process: a file larger than the memory the process may have is then
// reported as a failed read. Nothing beyond the bytes held is initialised.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;

  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Makes room for `capacity` bytes in all (never less than those held).
  // False when the memory cannot be had; the bytes held are kept then.
  bool reserve(std::size_t capacity);

  // The room after the bytes held, for a read to fill; `add` then counts
  // the bytes put at its start as held.
  std::span<std::uint8_t> room() { return {data_.get() + size_, capacity_ - size_}; }
  void add(std::size_t count) { size_ += count; }

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
  };

  std::unique_ptr<std::uint8_t, FreeBytes> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavik
