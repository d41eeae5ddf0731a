// Zero-filled buffers whose sizes come from project data: a failed
// allocation is reported, never thrown past the renderer.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

template <typename T>
bool assignZeros(std::vector<T>& buffer, size_t count) {
    try {
        buffer.assign(count, T{});
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(buffer);
        return false;
    } catch (const std::length_error&) {
        std::vector<T>().swap(buffer);
        return false;
    }
}
