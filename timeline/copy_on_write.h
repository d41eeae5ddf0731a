// CopyOnWrite<T>: a value of T whose copies share one instance until one of
// them is written. Reads go through * and ->; writes go through write(), which
// first gives this holder an instance of its own when another holder shares
// it. Copies therefore behave as independent values (writing one never
// changes another) while copying a large, rarely edited record costs a
// reference count. An empty holder (default-constructed or moved from) reads
// as a default T without allocating.
//
// A reference returned by write() is for writing now: copying the holder ends
// it, as the copy shares what the reference points at. Copies may be read on
// several threads; write() belongs to the thread that owns the holder.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

template <class T>
class CopyOnWrite {
public:
    CopyOnWrite() noexcept = default;
    CopyOnWrite(T value) : shared_(std::make_shared<T>(std::move(value))) {}
    CopyOnWrite(const CopyOnWrite&) noexcept = default;
    CopyOnWrite(CopyOnWrite&&) noexcept = default;
    CopyOnWrite& operator=(const CopyOnWrite&) noexcept = default;
    CopyOnWrite& operator=(CopyOnWrite&&) noexcept = default; // safe onto itself

    const T& operator*() const { return shared_ ? *shared_ : defaultValue(); }
    const T* operator->() const { return &**this; }

    // The instance of this holder alone, copied first when it is shared.
    T& write() {
        if (!shared_) {
            shared_ = std::make_shared<T>();
        } else if (shared_.use_count() != 1) {
            shared_ = std::make_shared<T>(std::as_const(*shared_));
        } else {
            // Sole owner: the other holders' reads ended before they let go.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *shared_;
    }

private:
    static const T& defaultValue() {
        static const T value{};
        return value;
    }

    std::shared_ptr<T> shared_;
};
