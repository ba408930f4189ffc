#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/envelope/envelope_curve.h"
#include "audio/envelope/point_pool.h"
#include "core/base/lock.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// Points come from a pool with a free list per thread: made on one thread, freed on another that
// then ends, and made again on a third beside points still alive, no block is ever handed out
// twice and live points keep their values.
TEST(EnvelopeThreadsTest, PointsMadeAndFreedOnDifferentThreads) {
    constexpr int32_t kCount = 3000;  // more than one chunk of the pool
    std::vector<EnvelopePoint*> made;
    std::thread maker([&] {
        for (int32_t i = 0; i < kCount; ++i) made.push_back(new EnvelopePoint(i, -i, 0));
    });
    maker.join();
    std::vector<EnvelopePoint*> alive;
    std::thread freer([&] {
        for (int32_t i = 0; i < kCount; ++i) {
            if (i % 3 == 0) alive.push_back(made[i]);
            else delete made[i];
        }
    });
    freer.join();  // its free blocks go to the shared list as it ends
    std::vector<std::unique_ptr<EnvelopePoint>> again;
    std::thread reuser([&] {
        for (int32_t i = 0; i < 2 * kCount; ++i) again.push_back(std::make_unique<EnvelopePoint>(1e6 + i, 0, 0));
    });
    reuser.join();
    std::set<const void*> addresses;
    for (const auto& p : again) addresses.insert(p.get());
    for (const EnvelopePoint* p : alive) addresses.insert(p);
    EXPECT_EQ(addresses.size(), again.size() + alive.size());
    for (size_t k = 0; k < alive.size(); ++k) {
        EXPECT_EQ(alive[k]->X, static_cast<double>(3 * k));
        EXPECT_EQ(alive[k]->Y, -static_cast<double>(3 * k));
        EXPECT_EQ(alive[k]->Flags, kNewPointFlags);
    }
    for (size_t k = 0; k < again.size(); ++k) EXPECT_EQ(again[k]->X, 1e6 + static_cast<double>(k));
    for (EnvelopePoint* p : alive) delete p;
}

// Points given back in a batch (as Clear points deletes them) are handed out again, each once:
// this thread's batch first (its list is last in, first out), and a batch flushed on a thread that
// then ends goes to the shared list without a block handed out twice; the points kept alive keep
// their values.
TEST(EnvelopeThreadsTest, PointsReleasedInABatchAreReusedOnce) {
    constexpr int32_t kCount = 3000;  // more than one chunk of the pool
    std::vector<EnvelopePoint*> made;
    for (int32_t i = 0; i < kCount; ++i) made.push_back(new EnvelopePoint(i, 0, 0));
    std::thread releaser([&] {
        point_pool::Batch later;
        for (int32_t i = 0; i < kCount; i += 2) later.Add(made[i]);
    });
    releaser.join();
    std::vector<EnvelopePoint*> alive;
    std::set<const void*> now;
    {
        point_pool::Batch batch;
        for (int32_t i = 1; i < kCount; i += 2) {
            if (i % 3 == 0) {
                alive.push_back(made[i]);
            } else {
                now.insert(made[i]);
                batch.Add(made[i]);
            }
        }
    }
    std::vector<std::unique_ptr<EnvelopePoint>> again;
    for (int32_t i = 0; i < kCount; ++i) again.push_back(std::make_unique<EnvelopePoint>(-1.0, 0, 0));
    std::set<const void*> addresses;
    for (const auto& p : again) addresses.insert(p.get());
    for (const EnvelopePoint* p : alive) addresses.insert(p);
    EXPECT_EQ(addresses.size(), again.size() + alive.size());
#ifndef VELTRANE_POINT_POOL_OFF
    for (size_t k = 0; k < now.size(); ++k) EXPECT_EQ(now.count(again[k].get()), 1u) << k;
#endif
    for (const EnvelopePoint* p : alive) EXPECT_EQ(std::fmod(p->X, 2.0), 1.0);
    for (EnvelopePoint* p : alive) delete p;
}

// A reader evaluates under the shared lock while a writer loads under the exclusive one: each
// build sees either envelope whole, never a mixture.
TEST(EnvelopeThreadsTest, EvaluateWhileAnotherThreadLoads) {
    YRecursiveLock lock;
    YEnvelope e;
    e.Lock = &lock;
    e.ResetToLine(0, 1);
    const std::string texts[2] =
        {"<Envelope ENVPRESET=\"8\"/>",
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
