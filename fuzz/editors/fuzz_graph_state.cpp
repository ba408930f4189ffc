// A graph view range from a saved state: the text is parsed and the range loaded from the "Zoom"
// child and from the element itself; every loaded view must be finite and not empty, and a view
// saved and loaded again must come back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/exception.h"
#include "editors/graph/graph_editor.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"
#include "fuzz/audio/xml_bytes.h"

using namespace veltrane;

using veltrane::editors::GraphViewRange;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckView(const GraphViewRange& r) {
    Check(std::isfinite(r.MinX) && std::isfinite(r.MaxX) && std::isfinite(r.MinY) && std::isfinite(r.MaxY));
    Check(r.MinX < r.MaxX && r.MinY < r.MaxY);
    Check(r.LX <= 1 && r.LY <= 1);
}

void RoundTrip(const GraphViewRange& r) {
    YXmlNode saved(YString("value"));
    GraphViewRange copy = r;
    YXmlExchange save(saved, YXmlExchange::kSave);
    copy.Exchange(save, YString("Zoom"));
    GraphViewRange back;
    YXmlExchange load(saved, 0);
    back.Exchange(load, YString("Zoom"));
    CheckView(back);
    // Values within 1e-10 of their default are not written; decimal text may round the last bit.
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 2e-10 + 1e-12 * std::fabs(a); };
    Check(same(back.MinX, r.MinX) && same(back.MaxX, r.MaxX) && same(back.MinY, r.MinY) && same(back.MaxY, r.MaxY));
    Check(back.LX == r.LX && back.LY == r.LY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YXmlNode root;
    if (!ParseXmlBytes(root, data, size)) return 0;
    GraphViewRange child;
    YXmlExchange load(root, 0);
    child.Exchange(load, YString("Zoom"));
    CheckView(child);
    RoundTrip(child);
    GraphViewRange own;
    own.ExchangeKeys(load);
    CheckView(own);
    RoundTrip(own);
    return 0;
}
