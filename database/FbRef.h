#pragma once
// Releases a reference-counted interface of the client library when it goes.
// Used inside the layer only.

#include <utility>

template <typename T> class TRef {
public:
    explicit TRef(T* p = nullptr) : FPointer(p) {}
    ~TRef()
    {
        if (FPointer)
            FPointer->release();
    }
    TRef(TRef&& other) noexcept : FPointer(other.take()) {}
    TRef& operator=(TRef&& other) noexcept
    {
        if (this != &other) {
            if (FPointer)
                FPointer->release();
            FPointer = other.take();
        }
        return *this;
    }
    T* operator->() const { return FPointer; }
    T* get() const { return FPointer; }
    T* take() { return std::exchange(FPointer, nullptr); }

private:
    T* FPointer;
};
