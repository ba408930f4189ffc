// CSV files of envelope points from anywhere: random bytes are read as a CSV file into ranges
// taken from the input. Whatever the bytes, every point is finite and inside the ranges, and no
// more points come out than lines with a separator went in.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editors/graph/envelope_tools.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

using veltrane::editors::EnvelopeToolPoint;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks ranges, so negative and narrow ones are read too.
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    if (size > 0) {
        const uint8_t pick = data[0];
        if (pick & 1) minY = -1;
        if (pick & 2) maxX = 1e-9;
        if (pick & 4) minX = -1000, maxX = 1000;
    }
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    std::vector<EnvelopeToolPoint> points;
    veltrane::editors::ReadEnvelopeCsv(stream, minX, maxX, minY, maxY, points);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == 0;
    Check(points.size() <= lines);
    for (const EnvelopeToolPoint& p : points) {
        Check(std::isfinite(p.x) && std::isfinite(p.y));
        Check(p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY);
    }
    return 0;
}
