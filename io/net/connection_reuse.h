#pragma once
#include <memory>

namespace veltrane::inline io {

/// While one of these lives, the HTTP clients of the process keep their idle connections and TLS
/// sessions open for the next transfer to the same server. Without one, the connections live as
/// long as the clients that use them. Hold one over a run of downloads; any thread may.
class YConnectionReuse {
public:
    YConnectionReuse();
    ~YConnectionReuse();
    YConnectionReuse(const YConnectionReuse&) = delete;
    YConnectionReuse& operator=(const YConnectionReuse&) = delete;

private:
    std::shared_ptr<void> cache_;
};

}  // namespace veltrane::inline io
