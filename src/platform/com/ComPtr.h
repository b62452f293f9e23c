#pragma once
// Reference-counting helpers for our own code: a smart pointer over any interface and a
// reference count that objects embed.
#include "platform/com/ComBase.h"

#include <atomic>
#include <utility>

namespace com {

// Holds one reference to an interface pointer.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes one more reference on p.
    explicit ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> ComPtr(ComPtr<U>&& o) noexcept : p_(o.Detach()) {}
    template <class U> ComPtr(const ComPtr<U>& o) : ComPtr(o.get()) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o) {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    // Gives the reference up to the caller.
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For an out parameter: releases what it held and hands out the slot.
    T** Out() {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    // QueryInterface into another smart pointer.
    template <class U> HRESULT As(REFIID iid, ComPtr<U>& out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iid, out.OutVoid());
    }

private:
    T* p_ = nullptr;
};

template <class T, class U> bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) {
    return a.get() == b.get();
}

// The reference count an object embeds: AddRef and Release answer the new count.
class RefCount {
public:
    explicit RefCount(ULONG initial = 0) : count_(initial) {}
    ULONG AddRef() { return ++count_; }
    ULONG Release() { return --count_; }
    ULONG Count() const { return count_.load(); }

private:
    std::atomic<ULONG> count_;
};

} // namespace com
