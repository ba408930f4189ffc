#include "editors/graph/graph_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gui/caption/caption.h"
#include "tests/gui/markup/markup_test_drawer.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

std::string Text(GraphAxis& axis, int32_t i) { return ToNative(axis.MarkText(i)); }

// Real captions (the GUI's), real fonts and a bitmap drawer.
class AxisLayoutTest : public markuptest::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        InstallCaption();
    }
    void TearDown() override {
        SetCaptionFactory(nullptr);
        DrawingTest::TearDown();
    }
    // A caption whose natural size is exactly the bitmap's.
    YCaptionRef Sized(int32_t width) {
        pictures.push_back(std::make_unique<YBitmap>(YPixelSize{width, 7}));
        YCaptionRef ref;
        ref.Detach().SetBitmap(pictures.back().get());
        return ref;
    }
    std::vector<std::unique_ptr<YBitmap>> pictures;
};

TEST(GraphAxisTest, ChooseSubdivisionsRows) {
    struct Row {
        int32_t major;
        GraphAxis::Subdivisions expected;
    };
    const Row rows[] = {{-5, {1, 1, 1}},   {9, {1, 1, 1}},     {10, {2, 1, 1}},    {12, {2, 1, 1}},
                        {20, {5, 1, 1}},   {25, {5, 1, 1}},    {50, {10, 2, 1}},   {60, {20, 5, 1}},
                        {100, {20, 5, 1}}, {180, {60, 10, 2}}, {16, {2, 1, 1}},    {24, {4, 1, 1}},
                        {36, {6, 1, 1}},   {14, {7, 7, 7}},    {11, {11, 11, 11}}, {1000, {200, 40, 8}}};
    for (const Row& row : rows) EXPECT_EQ(GraphAxis::ChooseSubdivisions(row.major), row.expected) << row.major;
}

TEST(GraphAxisTest, PercentMarks) {
    GraphAxis axis;
    axis.SetPercentRange(0, 100, 20);
    ASSERT_EQ(axis.MarkCount(), 101);
    EXPECT_EQ(Text(axis, 20), "20%");
    EXPECT_DOUBLE_EQ(axis.Mark(20).value, 0.2);
    EXPECT_EQ(axis.Mark(20).level, 0);
    EXPECT_EQ(axis.Mark(5).level, 1);
    EXPECT_EQ(axis.Mark(7).level, 2);
    for (int32_t i = 0; i < axis.MarkCount(); ++i) EXPECT_LT(axis.Mark(i).level, 3);

    axis.SetPercentRange(-100, 100, 20);
    EXPECT_EQ(Text(axis, 0), "-100%");
    EXPECT_DOUBLE_EQ(axis.Mark(0).value, 0.0);
    EXPECT_EQ(Text(axis, 100), "0%");
    EXPECT_DOUBLE_EQ(axis.Mark(100).value, 0.5);
    EXPECT_EQ(axis.Mark(95).level, 1);  // -5: remainders keep the sign

    axis.SetIntegerRange(1, 3, 1);
    ASSERT_EQ(axis.MarkCount(), 3);
    EXPECT_EQ(Text(axis, 2), "3");
}

TEST(GraphAxisTest, StepMarksEndWithAnUncaptionedMark) {
    GraphAxis axis;
    axis.SetStepRange(1, 9, 1);
    ASSERT_EQ(axis.MarkCount(), 9);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Text(axis, i), std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(axis.Mark(i).value, i * 0.125);
        EXPECT_EQ(axis.Mark(i).level, 0);
    }
    EXPECT_EQ(Text(axis, 8), "");
    EXPECT_DOUBLE_EQ(axis.Mark(8).value, 1.0);
}

TEST(GraphAxisTest, MendedLimitsLeaveTheAxisEmptyOrUseTheSmallestMajor) {
    GraphAxis axis;
    axis.SetPercentRange(0, 10, 0);  // major 0 reads as 1
    EXPECT_EQ(axis.MarkCount(), 11);
    EXPECT_EQ(axis.Mark(3).level, 0);
    axis.SetIntegerRange(0, 4, -3);
    EXPECT_EQ(axis.MarkCount(), 5);
    for (auto [from, to] : {std::pair{5, 5}, std::pair{5, 2}}) {
        axis.SetPercentRange(from, to, 1);
        EXPECT_EQ(axis.MarkCount(), 0);
        axis.SetIntegerRange(from, to, 1);
        EXPECT_EQ(axis.MarkCount(), 0);
        axis.SetStepRange(from, to, 1);
        EXPECT_EQ(axis.MarkCount(), 0);
    }
    axis.SetTimeRange(0, 0.01, 0.0);  // a major below 1 ms reads as 1 ms
    EXPECT_EQ(axis.MarkCount(), 11);
    axis.SetTimeRange(1, 1, 0.1);
    EXPECT_EQ(axis.MarkCount(), 0);
    axis.SetTimeRange(2, 1, 0.1);
    EXPECT_EQ(axis.MarkCount(), 0);
}

TEST(GraphAxisTest, TimeMarks) {
    GraphAxis axis;
    axis.SetTimeRange(0, 2, 0.1);
    ASSERT_EQ(axis.MarkCount(), 2001);
    EXPECT_EQ(Text(axis, 0), "0 s");
    EXPECT_EQ(Text(axis, 1), "1ms");
    EXPECT_EQ(Text(axis, 999), "999ms");
    EXPECT_EQ(Text(axis, 1000), "1 s");
    EXPECT_EQ(Text(axis, 1001), "1001ms");
    EXPECT_EQ(Text(axis, 2000), "2 s");
    EXPECT_EQ(axis.Mark(100).level, 0);
    EXPECT_EQ(axis.Mark(20).level, 1);
    EXPECT_EQ(axis.Mark(5).level, 2);
    EXPECT_EQ(axis.Mark(7).level, 3);
    EXPECT_DOUBLE_EQ(axis.Mark(500).value, 0.25);

    axis.SetTimeRange(0, 20, 0.1);
    EXPECT_EQ(Text(axis, 1500), "1,5");
    EXPECT_EQ(Text(axis, 1050), "1,05");
    EXPECT_EQ(Text(axis, 1005), "1,005");

    axis.SetTimeRange(0, 1.00005, 0.1);  // not whole milliseconds
    ASSERT_EQ(axis.MarkCount(), 11);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(axis.Mark(i).level, 0);
    EXPECT_EQ(Text(axis, 1), "100ms");
    EXPECT_EQ(Text(axis, 10), "1 s");
}

TEST(GraphAxisTest, BarBeatMarks) {
    BarBeatAxis axis;
    ASSERT_EQ(axis.MarkCount(), 17);
    const char* const texts[] = {"1",   "1.2", "1.3", "1.4", "2",   "2.2", "2.3", "2.4", "3",
                                 "3.2", "3.3", "3.4", "4",   "4.2", "4.3", "4.4", ""};
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(Text(axis, i), texts[i]);
        EXPECT_DOUBLE_EQ(axis.Mark(i).value, i * 0.0625);
        EXPECT_EQ(axis.Mark(i).level, i % 4 == 0 ? 0 : 1);
    }
}

TEST(GraphAxisTest, AddMarkSharesTheCaptionAndTeardownReleasesIt) {
    YCaptionRef shared(YString("1.0"), 8);
    {
        GraphAxis axis;
        axis.AddMark(0.5, shared);
        axis.AddMark(0.7, shared);
        EXPECT_EQ(shared.ShareCount(), 3);
        EXPECT_EQ(axis.Mark(1).level, 0);
    }
    EXPECT_EQ(shared.ShareCount(), 1);
}

std::vector<double> GridValues(const AxisLayout& layout) {
    std::vector<double> values;
    for (const AxisGridEntry& entry : layout.grid) values.push_back(entry.value);
    return values;
}

TEST_F(AxisLayoutTest, EmptyAxisAndEmptyWindowLayOutNothing) {
    GraphAxis axis;
    AxisLayout layout;
    EXPECT_FALSE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, layout, {}, 0, 1, 3));
    axis.SetPercentRange(0, 100, 20);
    EXPECT_FALSE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, layout, {}, 0.5, 0.5, 3));
    EXPECT_FALSE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, layout, {}, 0.6, 0.5, 3));
    EXPECT_TRUE(layout.labels.empty());
}

TEST_F(AxisLayoutTest, WholeRangeCaptionsMajorsAndGridsTheNextLevel) {
    GraphAxis axis;
    axis.SetPercentRange(0, 100, 20);
    AxisLayout layout;
    ASSERT_TRUE(axis.Layout(*drawer, {10, 50, 510, 60}, 1, layout, {}, 0, 1, 3));
    std::vector<std::string> texts;
    for (const AxisLabel& label : layout.labels) texts.push_back(ToNative(ItemText::Get(label.caption.Get())));
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    // The first caption starts at its mark, the last ends at it, the inner ones are centred.
    EXPECT_EQ(layout.labels[0].rect.left, 10);
    EXPECT_EQ(layout.labels[5].rect.right, 510);
    const AxisLabel& inner = layout.labels[1];
    EXPECT_EQ(inner.rect.left, 110 - inner.captionSize / 2);
    EXPECT_EQ(inner.rect.top, 50);
    EXPECT_EQ(inner.rect.bottom, 60);
    EXPECT_GT(inner.captionSize, 0);
    // Level 1 (every 5 %) becomes grid lines; level 2 is ignored.
    std::vector<double> expected;
    for (int32_t v = 5; v < 100; v += 5) {
        if (v % 20 != 0) expected.push_back(v / 100.0);
    }
    ASSERT_EQ(layout.grid.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(layout.grid[i].value, expected[i]);
        EXPECT_DOUBLE_EQ(layout.grid[i].pixelPosition, expected[i] * 500 + 10);
    }
}

TEST_F(AxisLayoutTest, ZoomLetsFinerLevelsCompete) {
    GraphAxis axis;
    axis.SetTimeRange(0, 1, 0.1);  // levels: 100 ms, 20 ms, 5 ms, 1 ms
    struct Case {
        double z0, z1;
        int8_t finestCaptioned;  // the finest level that may get a caption
    };
    // Window edges between marks, so no mark sits exactly on an edge.
    for (const Case& c : {Case{0.5005, 1.0005, 1}, Case{0.2505, 0.5005, 2}, Case{0.5005, 0.5505, 3}}) {
        AxisLayout layout;
        AxisLayoutOptions options;
        options.measureCaptions = false;  // every caption fits
        ASSERT_TRUE(axis.Layout(*drawer, {0, 0, 10000, 10}, 1, layout, options, c.z0, c.z1, 3)) << c.z0;
        // Every mark of a captioned level inside the window is a label; the next finer level
        // inside the window becomes grid lines.
        int32_t labels = 0;
        int32_t grid = 0;
        for (int32_t i = 1; i < axis.MarkCount() - 1; ++i) {
            const double v = axis.Mark(i).value;
            const double z = (v - c.z0) / (c.z1 - c.z0);
            if (z < 0 || z > 1) continue;
            if (axis.Mark(i).level <= c.finestCaptioned) ++labels;
            else if (axis.Mark(i).level == c.finestCaptioned + 1 && z < 1) ++grid;
        }
        EXPECT_EQ(static_cast<int32_t>(layout.labels.size()), labels + 2) << c.z0;
        EXPECT_EQ(static_cast<int32_t>(layout.grid.size()), grid) << c.z0;
        for (size_t i = 1; i < layout.labels.size(); ++i) {
            EXPECT_LE(layout.labels[i - 1].pixelPosition, layout.labels[i].pixelPosition);
        }
    }
}

TEST_F(AxisLayoutTest, NarrowWindowNeedsFourVisibleMarks) {
    GraphAxis axis;
    axis.SetPercentRange(0, 100, 20);
    AxisLayoutOptions options;
    options.measureCaptions = false;
    AxisLayout few;
    // 0.005 .. 0.025: the marks 1 % and 2 % lie inside (and the first mark at the edge).
    EXPECT_FALSE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, few, options, 0.005, 0.025, -1));
    AxisLayout enough;
    EXPECT_TRUE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, enough, options, 0.005, 0.065, -1));
}

TEST_F(AxisLayoutTest, CloseCaptionsLoseToTheCoarserOrEarlierMark) {
    GraphAxis axis;
    axis.AddMark(0.0, Sized(10));
    axis.AddMark(0.40, Sized(20));  // 30..49 px on a 100 px axis
    axis.AddMark(0.45, Sized(20));  // would overlap the mark before
    axis.AddMark(0.75, Sized(10));  // 70..79: fits with gap 4
    axis.AddMark(1.0, Sized(10));
    AxisLayout layout;
    ASSERT_TRUE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, layout, {}, 0, 1, -1));
    ASSERT_EQ(layout.labels.size(), 4u);
    EXPECT_DOUBLE_EQ(layout.labels[1].value, 0.40);
    EXPECT_EQ(layout.labels[1].rect.left, 30);
    EXPECT_EQ(layout.labels[1].rect.right, 49);
    EXPECT_DOUBLE_EQ(layout.labels[2].value, 0.75);
    EXPECT_EQ(GridValues(layout), std::vector<double>{0.45});

    // The first and last marks are labels even when they overlap each other and lie outside.
    GraphAxis ends;
    ends.AddMark(0.0, Sized(80));
    ends.AddMark(1.0, Sized(80));
    AxisLayout endLayout;
    ends.Layout(*drawer, {0, 0, 100, 10}, 1, endLayout, {}, 0.4, 0.6, -1);
    EXPECT_EQ(endLayout.labels.size(), 2u);

    // A window so narrow that the marks land beyond any pixel count: clamped, no overflow.
    GraphAxis far;
    far.AddMark(0.0, Sized(10));
    far.AddMark(0.5, Sized(10));
    far.AddMark(1.0, Sized(10));
    for (int32_t orientation : {1, 2}) {
        AxisLayout farLayout;
        EXPECT_FALSE(far.Layout(*drawer, {0, 0, 100, 100}, orientation, farLayout, {}, 0.25, 0.25 + 1e-12, -1));
        EXPECT_EQ(farLayout.labels.size(), 2u);
    }
}

TEST_F(AxisLayoutTest, VerticalAxisRunsUpwardsFromTheBottom) {
    GraphAxis axis;
    axis.AddMark(0.0, Sized(6));
    axis.AddMark(0.5, Sized(6));
    axis.AddMark(1.0, Sized(6));
    AxisLayout layout;
    ASSERT_TRUE(axis.Layout(*drawer, {5, 20, 40, 120}, 2, layout, {}, 0, 1, -1));
    ASSERT_EQ(layout.labels.size(), 3u);
    // Heights are 7 px (the picture's height).
    const AxisLabel& first = layout.labels[0];
    EXPECT_DOUBLE_EQ(first.pixelPosition, 120);
    EXPECT_EQ(first.rect, (YPixelRect{5, 114, 40, 120}));  // extends upwards from the bottom
    EXPECT_DOUBLE_EQ(layout.labels[1].pixelPosition, 70);
    EXPECT_EQ(layout.labels[1].rect, (YPixelRect{5, 67, 40, 73}));
    EXPECT_DOUBLE_EQ(layout.labels[2].pixelPosition, 20);
    EXPECT_EQ(layout.labels[2].rect, (YPixelRect{5, 20, 40, 26}));
}

TEST_F(AxisLayoutTest, FontIndexGoesToACopyOfASharedCaption) {
    YCaptionRef shared(YString("50%"), 24);
    GraphAxis axis;
    axis.AddMark(0, shared);
    axis.AddMark(1, shared);
    AxisLayout layout;
    axis.Layout(*drawer, {0, 0, 200, 10}, 1, layout, {}, 0, 1, 3);
    EXPECT_EQ(dynamic_cast<const YCaption&>(*shared.Get()).fontIndex, -1);
    EXPECT_EQ(dynamic_cast<const YCaption&>(*layout.labels[0].caption.Get()).fontIndex, 3);
    EXPECT_EQ(layout.labels[0].captionSize,
              dynamic_cast<const YCaption&>(*layout.labels[0].caption.Get()).GetNaturalSize(*drawer).width);
    // The label copies stay valid after the axis is refilled.
    axis.SetPercentRange(0, 10, 1);
    EXPECT_EQ(ItemText::Get(layout.labels[1].caption.Get()), YString("50%"));
}

TEST_F(AxisLayoutTest, TimeCaptionsAreMadeWhenFirstMeasuredAndKeepTheirSizes) {
    GraphAxis axis;
    axis.SetTimeRange(0, 600, 0.1);  // ten minutes: 600,001 marks
    ASSERT_EQ(axis.MarkCount(), 600001);
    AxisLayout whole;
    ASSERT_TRUE(axis.Layout(*drawer, {0, 0, 1900, 10}, 1, whole, {}, 0, 1, 3));
    EXPECT_GT(whole.labels.size(), 2u);
    AxisLayout again;
    axis.Layout(*drawer, {0, 0, 1900, 10}, 1, again, {}, 0, 1, 3);
    ASSERT_EQ(again.labels.size(), whole.labels.size());
    for (size_t i = 0; i < whole.labels.size(); ++i) {
        EXPECT_EQ(again.labels[i].captionSize, whole.labels[i].captionSize);
        EXPECT_EQ(again.labels[i].rect, whole.labels[i].rect);
    }
    AxisLayout second;  // zoomed to one second
    EXPECT_TRUE(axis.Layout(*drawer, {0, 0, 1900, 10}, 1, second, {}, 0.5, 0.5 + 1.0 / 600, 3));
    EXPECT_GT(second.labels.size(), 2u);
}

// Ten minutes of one mark per millisecond on a 1900-pixel axis: a level whose marks would crowd
// closer than the minimum spacing gives no grid lines and offers only every round step of its
// marks for captions, so the result stays bounded by the pixels whatever the mark count.
TEST_F(AxisLayoutTest, DenseLevelsAreThinnedToWhatThePixelsCanShow) {
    constexpr int32_t kLength = 1900;
    constexpr size_t kMostGridLines = kLength / GraphAxis::kMinGridSpacing;
    struct Case {
        double major;  // seconds
        double z0, z1;
        int32_t roundMs;  // every caption between the ends falls on a multiple of this
    };
    // 0.1 s: levels every 100, 20, 5 and 1 ms; 0.001 s: every mark is major.
    for (const Case& c : {Case{0.1, 0, 1, 2000}, Case{0.001, 0, 1, 2000}, Case{0.1, 0.5, 0.5 + 1.0 / 600, 1},
                          Case{0.001, 0.5, 0.5 + 1.0 / 600, 5}}) {
        GraphAxis axis;
        axis.SetTimeRange(0, 600, c.major);
        ASSERT_EQ(axis.MarkCount(), 600001);
        AxisLayout layout;
        ASSERT_TRUE(axis.Layout(*drawer, {0, 0, kLength, 10}, 1, layout, {}, c.z0, c.z1, 3)) << c.major;
        EXPECT_LE(layout.grid.size(), kMostGridLines) << c.major << " " << c.z0;
        EXPECT_GT(layout.labels.size(), 4u) << c.major << " " << c.z0;
        EXPECT_LE(layout.labels.size(), static_cast<size_t>(kLength / 4)) << c.major << " " << c.z0;
        for (size_t i = 1; i + 1 < layout.labels.size(); ++i) {
            const int64_t ms = std::llround(layout.labels[i].value * 600000);
            EXPECT_EQ(ms % c.roundMs, 0) << c.major << " " << c.z0 << " " << ms;
            EXPECT_GE(layout.labels[i].rect.left, layout.labels[i - 1].rect.right + 4);  // gap kept
        }
        for (const AxisGridEntry& g : layout.grid) {
            EXPECT_GE(g.pixelPosition, 0);
            EXPECT_LT(g.pixelPosition, kLength);
        }
    }
}

std::vector<std::pair<std::string, YPixelRect>> Labels(const AxisLayout& layout) {
    std::vector<std::pair<std::string, YPixelRect>> labels;
    for (const AxisLabel& label : layout.labels)
        labels.emplace_back(ToNative(ItemText::Get(label.caption.Get())), label.rect);
    return labels;
}

// A shown time range holds the marks its pixels can show: for an hour of one mark per millisecond
// on a 1900-pixel axis, whole or zoomed, at most one per kMinGridSpacing pixels of the window and a
// caption's width around it; captions fall on round times and keep their gaps. A length with few
// marks per pixel lays out exactly as SetTimeRange's marks do.
TEST_F(AxisLayoutTest, ShownTimeRangeHoldsMarksBoundedByThePixels) {
    constexpr int32_t kLength = 1900;
    struct Case {
        double z0, z1;
    };
    GraphAxis axis;
    axis.SetShownTimeRange(0, 3600, 0.1);
    EXPECT_EQ(axis.MarkCount(), 2);  // the ends until the first layout
    EXPECT_EQ(Text(axis, 1), "3600 s");
    for (const Case& c : {Case{0, 1}, Case{0.5, 0.5 + 1.0 / 360}, Case{0.25, 0.25 + 1.0 / 3600000 * 500}, Case{0.9, 1}}) {
        AxisLayout layout;
        ASSERT_TRUE(axis.Layout(*drawer, {0, 0, kLength, 10}, 1, layout, {}, c.z0, c.z1, 3)) << c.z0;
        EXPECT_LE(axis.MarkCount(), kLength / 2) << c.z0;
        EXPECT_GT(layout.labels.size(), 4u) << c.z0;
        EXPECT_LE(layout.grid.size(), static_cast<size_t>(kLength / GraphAxis::kMinGridSpacing)) << c.z0;
        for (size_t i = 1; i < layout.labels.size(); ++i) {
            EXPECT_GE(layout.labels[i].rect.left, layout.labels[i - 1].rect.right + 4) << c.z0;
        }
    }
    EXPECT_EQ(Text(axis, 0), "0 s");
    EXPECT_EQ(Text(axis, axis.MarkCount() - 1), "3600 s");

    struct Normal {
        double seconds, major, z0, z1;
    };
    for (const Normal& c :
         {Normal{2, 0.1, 0, 1}, Normal{20, 0.1, 0, 1}, Normal{20, 0.1, 0.3005, 0.4005}, Normal{2.00005, 0.1, 0, 1}}) {
        GraphAxis all;
        GraphAxis shown;
        all.SetTimeRange(0, c.seconds, c.major);
        shown.SetShownTimeRange(0, c.seconds, c.major);
        AxisLayout a, b;
        const bool drawnAll = all.Layout(*drawer, {0, 0, kLength, 10}, 1, a, {}, c.z0, c.z1, 3);
        EXPECT_EQ(shown.Layout(*drawer, {0, 0, kLength, 10}, 1, b, {}, c.z0, c.z1, 3), drawnAll) << c.seconds;
        EXPECT_EQ(shown.MarkCount(), all.MarkCount()) << c.seconds;
        EXPECT_EQ(Labels(b), Labels(a)) << c.seconds;
        EXPECT_EQ(GridValues(b), GridValues(a)) << c.seconds;
    }
}

// Marks an owner added out of value order are laid out as before (no binary search over them).
TEST_F(AxisLayoutTest, MarksOutOfOrderStillCompete) {
    GraphAxis axis;
    for (const auto& [value, width] : {std::pair{0.0, 10}, {0.75, 10}, {0.40, 20}, {1.0, 10}}) {
        axis.AddMark(value, Sized(width));
    }
    AxisLayout layout;
    ASSERT_TRUE(axis.Layout(*drawer, {0, 0, 100, 10}, 1, layout, {}, 0, 1, -1));
    EXPECT_EQ(GridValues(layout), std::vector<double>{});
    ASSERT_EQ(layout.labels.size(), 4u);
    EXPECT_DOUBLE_EQ(layout.labels[1].value, 0.40);
    EXPECT_DOUBLE_EQ(layout.labels[2].value, 0.75);
}

}  // namespace
}  // namespace veltrane::editors
