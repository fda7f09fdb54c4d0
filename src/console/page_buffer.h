// A buffer that begins on a page, so that reads into it move whole pages: the file reader's
// blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace console {

inline constexpr std::size_t kPage = 4096;

// Frees a buffer made by `MakePageBuffer`.
template <class T>
struct FreePageBuffer {
  void operator()(T* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
};

template <class T>
using PageBuffer = std::unique_ptr<T[], FreePageBuffer<T>>;

// A buffer of `size` elements of `T` (bytes), left uninitialised, that begins on a page.
template <class T>
PageBuffer<T> MakePageBuffer(std::size_t size) {
  return PageBuffer<T>(
      static_cast<T*>(::operator new[](size * sizeof(T), std::align_val_t{kPage})));
}

}  // namespace console
