#pragma once
#include <atomic>

namespace veltrane::kernels {

template <class Signature>
class KernelPointer;

/// The process-wide pointer through which every caller calls one kernel. It starts at the
/// kernel's dispatcher (constant-initialised, no start-up code); the dispatcher stores the build
/// for this processor on the first call. Any thread may call at any time: the store is one
/// relaxed atomic write, and both the dispatcher and the chosen build are correct to call.
template <class R, class... Args>
class KernelPointer<R(Args...)> {
public:
    using Function = R (*)(Args...);

    constexpr explicit KernelPointer(Function dispatcher) : function_(dispatcher) {}
    KernelPointer(const KernelPointer&) = delete;
    KernelPointer& operator=(const KernelPointer&) = delete;

    R operator()(Args... args) const { return function_.load(std::memory_order_relaxed)(args...); }

    Function Get() const { return function_.load(std::memory_order_relaxed); }
    void Resolve(Function build) { function_.store(build, std::memory_order_relaxed); }

private:
    std::atomic<Function> function_;
};

}  // namespace veltrane::kernels
