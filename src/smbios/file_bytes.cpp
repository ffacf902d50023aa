// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/file_bytes.h"

#include <utility>

namespace tavik {

// Leaves the moved-from object empty, with size and capacity 0, so its room() is an empty span and
// its destructor has nothing to free.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Any block this object held is freed by the unique_ptr assignment before it takes over the
// other's.
FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  data_ = std::move(other.data_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

bool FileBytes::reserve(std::size_t capacity) {
  // A smaller or equal request never shrinks the buffer, so the held bytes and capacity stay as
  // they are.
  if (capacity <= capacity_) return true;
  void* grown = std::realloc(data_.get(), capacity);
  // A failed realloc leaves the old block in place, still owned by data_.
  if (grown == nullptr) return false;
  (void)data_.release();  // realloc has freed or moved it
  // Without the release above, reset would free the old pointer a second time.
  data_.reset(static_cast<std::uint8_t*>(grown));
  capacity_ = capacity;
  return true;
}

}  // namespace tavik
