#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "audio/envelope/envelope_curve.h"
#include "core/threads/lock.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {
namespace {

// A reader evaluates under the shared lock while a writer loads under the exclusive one: each
// build sees either envelope whole, never a mixture.
TEST(EnvelopeThreadsTest, EvaluateWhileAnotherThreadLoads) {
    YRecursiveLock lock;
    YEnvelope e;
    e.Lock = &lock;
    e.ResetToLine(0, 1);
    const std::string texts[2] = {"<Envelope ENVPRESET=\"8\"/>",
                                  "<Envelope><Point y=\"0.5\"/><Point x=\"0.5\" y=\"0.5\"/><Point x=\"1\" y=\"0.5\"/></Envelope>"};
    YXmlNode nodes[2];
    for (int i = 0; i < 2; ++i) {
        YMemoryStream s;
        s.Write(texts[i].data(), static_cast<int64_t>(texts[i].size()));
        s.Seek(0, 0);
        nodes[i].ParseText(s);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        EnvelopeCurve c;
        while (!stop.load()) {
            e.Evaluate(c, true, false);
            const double v = c.ValueAt(0.75);
            if (v != 0.75 && v != 0.5) bad.fetch_add(1);
        }
    });
    for (int round = 0; round < 300; ++round) {
        YXmlExchange x(nodes[round % 2], 0);
        e.Exchange(x, false);
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace veltrane::audio
