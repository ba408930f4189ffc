// The drawers that answer the ten style operations (GetStdIcon to SetStateFlags) from their
// delegate: the offset drawer's forwarding form, the window's software drawer and the OpenGL
// drawer. Each reaches the delegate once with the same arguments and returns its answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/exception.h"
#include "graphics/drawer/offset_drawer.h"
#include "graphics/drawer/window_bitmap_drawer.h"
#include "graphics/gl/drawer_opengl.h"
#include "tests/graphics/drawer/call_log_drawer.h"

using namespace veltrane;

namespace {

/// The delegate: logs every call; its AdjustColor changes the colour it answers with.
class Delegate : public CallLogDrawer {
public:
    Delegate() : CallLogDrawer(50, 40) {}
    // Logs through the base and then answers with a different colour, so the test can tell the
    // delegate's answer from the argument merely handed back: 0x80102030 becomes 0x80EFDFCF.
    uint32_t AdjustColor(uint32_t colour) override {
        CallLogDrawer::AdjustColor(colour);
        colour ^= 0x00FFFFFFu;
        return colour;
    }
};

// One kind of drawer under test. `make` accepts null, which stands for a drawer without a
// delegate, and `name` labels failures.
struct Forwarder {
    const char* name;
    std::function<std::unique_ptr<YDrawer>(Delegate*)> make;
};

const Forwarder kForwarders[] = {
    {"offset",
     [](Delegate* d) -> std::unique_ptr<YDrawer> {
         // The origin is not zero, so a style operation that wrongly moved its argument would show
         // in the log.
         return std::make_unique<YForwardingOffsetDrawer>(d, YPixelPoint{5, 5});
     }},
    {"window",
     [](Delegate* d) -> std::unique_ptr<YDrawer> {
         auto drawer = std::make_unique<YWindowBitmapDrawer>();
         // For null, SetDelegate is not called at all, which leaves the drawer as constructed.
         if (d) drawer->SetDelegate(d);
         return drawer;
     }},
    {"opengl",
     [](Delegate* d) -> std::unique_ptr<YDrawer> {
         auto drawer = std::make_unique<YDrawerOpenGL>();
         if (d) drawer->SetDelegate(d);
         return drawer;
     }},
};

TEST(ForwardingDrawers, TheTenStyleOperationsReachTheDelegateUnchanged) {
    for (const Forwarder& forwarder : kForwarders) {
        // Fresh for each drawer, so flags and log entries from the previous one cannot satisfy a
        // check.
        Delegate target;
        const std::unique_ptr<YDrawer> drawer = forwarder.make(&target);
        // Answers are widened to 64 bits so that one table can hold colours, metrics and the
        // addresses of returned objects. Comparing addresses shows that the delegate's own object
        // comes back, not a copy.
        struct Case {
            std::function<uint64_t()> call;
            std::string logged;
            uint64_t answer;
        };
        uint32_t colour = 0x80102030u;
        // Order matters at the end: SetStateFlags stores 0x21, logged in decimal as 33, and the
        // GetStateFlags row then expects to read it back. SetStateFlags returns nothing, so its
        // row supplies 0 through the comma operator.
        const Case cases[] = {
            {[&] { return reinterpret_cast<uintptr_t>(&drawer->GetStdIcon(3)); }, "GetStdIcon 3",
             reinterpret_cast<uintptr_t>(&target.style.icon)},
            {[&] { return reinterpret_cast<uintptr_t>(&drawer->GetStdBitmap(4)); }, "GetStdBitmap 4",
             reinterpret_cast<uintptr_t>(&target.style.bitmap)},
            {[&] { return reinterpret_cast<uintptr_t>(&drawer->GetStdFont(2)); }, "GetStdFont 2",
             reinterpret_cast<uintptr_t>(&target.style.GetStdFont(2, nullptr, 0))},
            {[&] { return drawer->GetStdColor(6); }, "GetStdColor 6", 0xFF000006u},
            // The delegate gets a copy: the caller's colour keeps its value.
            {[&] { return drawer->AdjustColor(colour); }, "AdjustColor 80102030", 0x80EFDFCFu},
            {[&] { return static_cast<uint64_t>(drawer->GetStdMetric(7)); }, "GetStdMetric 7", 7},
            {[&] { return static_cast<uint64_t>(drawer->ScaleX(8)); }, "ScaleX 8", 8},
            {[&] { return static_cast<uint64_t>(drawer->ScaleY(9)); }, "ScaleY 9", 9},
            {[&] { return drawer->SetStateFlags(0x21), uint64_t{0}; }, "SetStateFlags 33", 0},
            {[&] { return uint64_t{drawer->GetStateFlags()}; }, "GetStateFlags", 0x21},
        };
        for (const Case& c : cases) {
            const size_t before = target.calls.size();
            EXPECT_EQ(c.call(), c.answer) << forwarder.name << ": " << c.logged;
            // The count must grow by exactly one, which catches both a call that never arrived and
            // one forwarded twice.
            ASSERT_EQ(target.calls.size(), before + 1) << forwarder.name << ": " << c.logged;
            EXPECT_EQ(target.Last(), c.logged) << forwarder.name;
        }
        EXPECT_EQ(colour, 0x80102030u) << forwarder.name;
    }
}

TEST(ForwardingDrawers, WithoutADelegateTheStyleOperationsThrow) {
    for (const Forwarder& forwarder : kForwarders) {
        if (std::string(forwarder.name) == "offset") continue;  // its delegate is its target
        const std::unique_ptr<YDrawer> drawer = forwarder.make(nullptr);
        EXPECT_THROW(drawer->AdjustColor(1), YException) << forwarder.name;
        EXPECT_THROW(drawer->SetStateFlags(1), YException) << forwarder.name;
    }
    // Covers the drawer skipped in the loop: default-constructed, it has no target and so nobody
    // to ask.
    YForwardingOffsetDrawer alone;
    EXPECT_THROW(alone.GetStdIcon(0), YException);
}

}  // namespace
