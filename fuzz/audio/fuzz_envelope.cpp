// Envelope XML from a settings file: the text is parsed and loaded into an envelope (plainly and
// as preset data), the curve is evaluated and rendered, then the envelope is saved and loaded
// again, which must give the same points.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/envelope/envelope_curve.h"
#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"
#include "fuzz/audio/xml_bytes.h"

using namespace veltrane;

using veltrane::audio::EnvelopeCurve;
using veltrane::audio::EnvelopePoint;
using veltrane::audio::YEnvelope;

namespace {

constexpr uint32_t kSelected = veltrane::audio::Selected;  // not part of the compact form

bool Near(double a, double b) { return a == b || std::abs(a - b) < 1e-8 || (std::isnan(a) && std::isnan(b)); }

void Check(bool ok) {
    if (!ok) std::abort();
}

void RoundTrip(YXmlNode& node, bool preset, bool normalize) {
    SetPresetDocument(node, preset);
    YEnvelope e;
    YXmlExchange load(node, 0);
    e.Exchange(load, normalize);

    EnvelopeCurve curve;
    e.Evaluate(curve, true, false);
    std::vector<float> out(1024);
    curve.Render(out.data(), e.MinX, (e.MaxX - e.MinX) / 1024, 1024);
    curve.MapValues(out.data(), out.data(), 1024);
    curve.ValueAt(0.5);

    YXmlNode saved(YString("Envelope"));
    YXmlExchange save(saved, YXmlExchange::kSave);
    e.Exchange(save, false);
    YEnvelope back;
    YXmlExchange reload(saved, 0);
    back.Exchange(reload, false);
    // A rescale may overflow; a number that is not finite loads back as its default.
    for (int32_t i = 0; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    }
    Check(back.Count() == e.Count() && back.Mode == e.Mode);
    for (int32_t i = 0; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        const EnvelopePoint& q = back.Point(i);
        Check(Near(p.X, q.X) && Near(p.Y, q.Y) && (p.Flags | kSelected) == (q.Flags | kSelected) &&
              Near(p.SmoothX1, q.SmoothX1) && Near(p.SmoothX2, q.SmoothX2) && p.SmoothingType == q.SmoothingType);
        if (i + 1 < e.Count())  // the last point's segment description is never used
            Check(p.Type == q.Type && Near(p.Curvature, q.Curvature) && Near(p.CurvatureX, q.CurvatureX));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YXmlNode root;
    if (!ParseXmlBytes(root, data, size)) return 0;
    RoundTrip(root, false, (size & 1) != 0);
    RoundTrip(root, true, (size & 2) != 0);
    return 0;
}
