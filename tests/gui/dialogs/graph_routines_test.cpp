#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "gui/dialogs/graph_mapping.h"
#include "gui/dialogs/label_array.h"

using namespace veltrane;

namespace {

TEST(LiteralText, AssigningALiteralReleasesASharedBlockAndBorrows) {
    YString text = YString::FromUtf16(std::u16string(100, u'x'));
    const YString other = text;
    ASSERT_EQ(other.SharedCount(), 2);
    text = "caf\xE9!";  // a literal is borrowed: the assignment is the literal routine
    EXPECT_EQ(other.SharedCount(), 1);
    EXPECT_EQ(text.StorageMode(), YString::kBorrowed);
    EXPECT_EQ(text.Length(), 5);
    EXPECT_EQ(text, YString::FromUtf16(u"caf\u00e9!"));
}

struct Corner {
    double value;
    double pixel;
};

TEST(GraphMapping, CornersMapToTheEdgesWithAndWithoutZoom) {
    const GraphRange range{-2.0, 6.0, 10.0, 30.0};
    GraphMapping mapping(range);
    const GraphPlotView view{100, 50, 500, 250, 0.25, 0.75, 0.5, 1.0};
    mapping.Update(view);
    EXPECT_DOUBLE_EQ(mapping.xMinimum, -2.0);
    EXPECT_DOUBLE_EQ(mapping.yMaximum, 30.0);
    EXPECT_DOUBLE_EQ(mapping.xReciprocal, 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(mapping.yReciprocal, 1.0 / 20.0);
    // Zoom flags clear: the whole range fills the rectangle; y minimum sits on the bottom edge.
    for (const Corner& c : {Corner{-2.0, 100}, Corner{6.0, 500}, Corner{2.0, 300}}) {
        EXPECT_DOUBLE_EQ(mapping.XToPixel(c.value), c.pixel) << c.value;
        EXPECT_DOUBLE_EQ(mapping.PixelToX(c.pixel), c.value) << c.pixel;
    }
    for (const Corner& c : {Corner{10.0, 250}, Corner{30.0, 50}}) {
        EXPECT_DOUBLE_EQ(mapping.YToPixel(c.value), c.pixel) << c.value;
        EXPECT_DOUBLE_EQ(mapping.PixelToY(c.pixel), c.value) << c.pixel;
    }
    EXPECT_DOUBLE_EQ(mapping.yValueToPixel, -10.0);

    // Zoomed: x shows 0..4, y shows 20..30; the reciprocals still cover the full range.
    mapping.flags = GraphMapping::kZoomX | GraphMapping::kZoomY;
    mapping.Update(view);
    EXPECT_DOUBLE_EQ(mapping.xOffset, 0.0);
    EXPECT_DOUBLE_EQ(mapping.yOffset, -20.0);
    for (const Corner& c : {Corner{0.0, 100}, Corner{4.0, 500}}) EXPECT_DOUBLE_EQ(mapping.XToPixel(c.value), c.pixel);
    for (const Corner& c : {Corner{20.0, 250}, Corner{30.0, 50}}) EXPECT_DOUBLE_EQ(mapping.YToPixel(c.value), c.pixel);
    EXPECT_DOUBLE_EQ(mapping.xReciprocal, 1.0 / 8.0);

    // Only x zoomed: y is back to its full range.
    mapping.flags = GraphMapping::kZoomX;
    mapping.Update(view);
    EXPECT_DOUBLE_EQ(mapping.YToPixel(10.0), 250);
}

TEST(GraphMapping, ZeroSpansGiveZeroFactorsNotInfinities) {
    const GraphRange flat{3.0, 3.0, 5.0, 5.0};
    GraphMapping mapping(flat);
    mapping.Update(GraphPlotView{0, 0, 200, 100});
    for (double v : {mapping.xValueToPixel, mapping.xPixelToValue, mapping.yValueToPixel, mapping.yPixelToValue,
                     mapping.xReciprocal, mapping.yReciprocal}) {
        EXPECT_EQ(v, 0.0);
    }
    EXPECT_DOUBLE_EQ(mapping.XToPixel(3.0), 0.0);
    // A zoom window of width 0 and a rectangle of no width do the same.
    const GraphRange range{0.0, 10.0, 0.0, 10.0};
    GraphMapping zoomed(range);
    zoomed.flags = GraphMapping::kZoomX;
    zoomed.Update(GraphPlotView{10, 0, 10, 100, 0.5, 0.5});
    EXPECT_EQ(zoomed.xValueToPixel, 0.0);
    EXPECT_EQ(zoomed.xPixelToValue, 0.0);
    EXPECT_DOUBLE_EQ(zoomed.xReciprocal, 0.1);
    EXPECT_TRUE(std::isfinite(zoomed.yValueToPixel));
}

/// A label that notes its deletion.
struct CountedLabel : AxisLabel {
    explicit CountedLabel(double at, int* deleted = nullptr) : deleted_(deleted) { position = at; }
    ~CountedLabel() override {
        if (deleted_ != nullptr) ++*deleted_;
    }
    int* deleted_;
};

std::vector<double> Positions(const AxisLabelList& list) {
    std::vector<double> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]->position);
    return out;
}

TEST(AxisLabelList, InsertsInOrderAndPlacesTiesByTheListsLength) {
    AxisLabelList list;
    EXPECT_EQ(list.InsertSorted(std::make_unique<CountedLabel>(5.0)), 0);  // empty: index 0
    EXPECT_EQ(list.Capacity(), 1);
    for (double at : {1.0, 3.0, 7.0, 2.0, 6.0, 4.0}) list.InsertSorted(std::make_unique<CountedLabel>(at));
    EXPECT_EQ(Positions(list), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(list.Capacity(), 8);

    // Seven entries: a tie with the last (within the tolerance) goes before it.
    AxisLabel* lastOfSeven = list[6];
    EXPECT_EQ(list.InsertSorted(std::make_unique<CountedLabel>(7.0 + 5e-11)), 6);
    EXPECT_EQ(list[7], lastOfSeven);
    EXPECT_EQ(list.Capacity(), 8);

    struct Case {
        double at;
        int32_t index;
    };
    // Eight entries and more: a tie with the last goes after it; a tie with the first or less,
    // index 0; a tie inside goes before the first equal entry.
    const Case cases[] = {{7.0, 8}, {0.5, 0}, {0.5 + 5e-11, 0}, {3.0, 4}, {4.5, 7}, {99.0, 13}};
    for (const Case& c : cases) EXPECT_EQ(list.InsertSorted(std::make_unique<CountedLabel>(c.at)), c.index) << c.at;
    EXPECT_EQ(list.Capacity(), 16);
    const std::vector<double> positions = Positions(list);
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LE(positions[i - 1], positions[i] + AxisLabelList::kTolerance);
}

TEST(AxisLabelList, ClearDeletesOrDetachesAndFreesOnRequest) {
    int deleted = 0;
    std::vector<std::unique_ptr<AxisLabel>> elsewhere;
    {
        AxisLabelList list;
        for (int i = 0; i < 3; ++i) list.InsertSorted(std::make_unique<CountedLabel>(i, &deleted));
        list.Clear(false, false);
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Capacity(), 4);

        for (int i = 0; i < 2; ++i) {
            auto label = std::make_unique<CountedLabel>(i, &deleted);
            AxisLabel* raw = label.get();
            list.InsertSorted(std::move(label));
            elsewhere.emplace_back(raw);  // another owner keeps them
        }
        list.Clear(true, true);
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(list.Capacity(), 0);
        list.InsertSorted(std::make_unique<CountedLabel>(1.0, &deleted));
    }
    EXPECT_EQ(deleted, 4);  // the list's own record went with it
    elsewhere.clear();
    EXPECT_EQ(deleted, 6);
}

}  // namespace
