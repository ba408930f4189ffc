/*
 * Covers helpers for editing envelopes: selecting and deleting points, dropping listeners on
 * release, a command that passes a bool on to a target, and a caption built from text and an icon.
 * The tests are independent of each other, and FakeTarget records what the command calls.
 */
#include "audio/envelope/editor_helpers.h"

#include <gtest/gtest.h>

#include "audio/envelope/envelope.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

TEST(EnvelopeSelectionTest, SelectCountAndDeleteKeepsFixedEnds) {
    YEnvelope e;
    EXPECT_EQ(e.CountSelectedPoints(), 0);
    e.ResetToLine(0, 1);
    for (double x : {0.2, 0.4, 0.6}) e.AppendPoint(new EnvelopePoint(x, 0.5, 0));
    // The new points were appended behind the end at x 1, so index 2 is the point at 0.4 only
    // after this sort.
    e.SortPoints();
    e.SelectAll();
    EXPECT_EQ(e.CountSelectedPoints(), 5);
    e.Point(2).Flags &= ~static_cast<uint32_t>(Selected);
    // The two ends are still selected here and yet stay; 0.2 and 0.6 go.
    e.DeleteSelected();
    ASSERT_EQ(e.Count(), 3);
    EXPECT_EQ(e.Point(0).X, 0);
    EXPECT_EQ(e.Point(1).X, 0.4);
    EXPECT_EQ(e.Point(2).X, 1);
    e.DeselectAll();
    EXPECT_EQ(e.CountSelectedPoints(), 0);
}

struct Listener : YEventReceiver {
    int calls = 0;
    void On(YEventArgs32&) { ++calls; }
};

TEST(EnvelopeSelectionTest, ReleaseDetachesListenersAndPoints) {
    Listener l;
    YEnvelope e;
    e.Changed.Connect(&l, &Listener::On);
    e.ResetToLine(0, 1);
    e.Release();
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.Changed.ListenerCount(), 0);
    EXPECT_EQ(l.ConnectionCount(), 0);
}

// A value of -1 means the setter was never called, which a call with false could not be mistaken
// for.
struct FakeTarget : EnableTarget {
    int enabled = -1, link = -1, layouts = 0;
    void SetEnabled(bool on) override { enabled = on; }
    void SetChildEnableLink(bool on) override { link = on; }
    void Relayout() override { ++layouts; }
};

TEST(EnableCommandTest, DrivesEnabledStateOrChildLink) {
    bool cell = true;
    FakeTarget t;
    // The constructor applies the cell's value at once. The command is given the cell's address,
    // so a later write to the cell needs only OnChange to take effect.
    EnableCommand plain(nullptr, &cell, &t, false);
    EXPECT_EQ(ToNative(plain.name), "Enable");
    EXPECT_EQ(t.enabled, 1);
    cell = false;
    plain.OnChange();
    EXPECT_EQ(t.enabled, 0);
    EXPECT_EQ(t.layouts, 1);
    EXPECT_FALSE(plain.IsOn());
    EXPECT_EQ(t.link, -1);

    FakeTarget u;
    // With true as the last argument the command drives the child link and leaves the enabled
    // state alone.
    EnableCommand link(nullptr, &cell, &u, true);
    EXPECT_EQ(u.link, 0);
    EXPECT_EQ(u.enabled, -1);

    EnableCommand none(nullptr, &cell, nullptr, false);
    cell = true;
    none.OnChange();  // nothing to drive
    EXPECT_TRUE(none.IsOn());
}

TEST(CaptionHelperTest, TextIconCaption) {
    YCaptionRef out;
    MakeTextIconCaption(out, "Zoom", 17, 3);
    const auto* c = dynamic_cast<const YPlainCaption*>(out.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ToNative(c->Text()), "Zoom");
    EXPECT_EQ(c->StdIcon(), 17);
    EXPECT_EQ(c->imageSide, 3);
}

}  // namespace
}  // namespace veltrane::audio
