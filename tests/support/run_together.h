#pragma once
#include <functional>

namespace veltrane::test {

/// Starts `count` threads that wait until all exist, then run body(index) at once, and joins
/// them: for races on first use.
void RunTogether(int count, const std::function<void(int)>& body);

}  // namespace veltrane::test
