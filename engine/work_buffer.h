// A heap array of one area run: null while not allocated, sized when it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace vistrel {

template <typename T>
struct WorkBuffer {
    std::unique_ptr<T[]> data;
    size_t size = 0;

    // Allocates n elements (contents left as they come). Returns false when the byte count
    // passes 32 bits or memory is exhausted; the buffer is then empty.
    bool Allocate(size_t n) {
        Release();
        if (n > UINT32_MAX / sizeof(T)) return false;
        data.reset(new (std::nothrow) T[n == 0 ? 1 : n]);
        if (!data) return false;
        size = n;
        return true;
    }
    void Release() {
        data.reset();
        size = 0;
    }
    T* get() const { return data.get(); }
    T& operator[](size_t i) const { return data[i]; }
    explicit operator bool() const { return data != nullptr; }
};

}  // namespace vistrel
