// A window's layout pass computes each control's minimal size once, also where a container
// measures its content again while it is arranged (a scroller, which a tab set arranges with its
// page and the page's parent once more), and computes it again after what it is made of changed:
// a longer caption, a child added, a control shown, between passes and during one.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "graphics/font/font_library.h"
#include "gui/control/control.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/scroller_container.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/containers/tab_set.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;
using namespace controltest;

namespace {

/// A fixed content size; counts how often its minimal size was computed.
class CountingControl : public YControl {
public:
    CountingControl(YControl* parent, const YString& name, int32_t width, int32_t height)
        : YControl(parent, name), contentW(width), contentH(height) {}
    void GetContentSize(int32_t& width, int32_t& height) override {
        width = contentW;
        height = contentH;
    }
    void AdjustMinimalSize(int32_t&, int32_t&) override { ++computations; }

    int32_t contentW;
    int32_t contentH;
    int32_t computations = 0;
};

/// Runs the change it holds once, when it is arranged: before the scroller, which is arranged
/// after it, measures its content again.
class ChangingControl : public YControl {
public:
    using YControl::YControl;
    void Arrange() override {
        YControl::Arrange();
        if (change) std::exchange(change, nullptr)();
    }
    std::function<void()> change;
};

/// The manager's shape: a window with a control on top, a tab set and, as its page, a
/// vertical scroller whose content holds a row of controls. The style's font measures texts.
class MinimalSizePassTest : public widgettest::WidgetTest {
public:
    MinimalSizePassTest() {
        AcquireFontLibrary();
        widgettest::LoadTestFont(root->GetFont());
        Build();
    }
    ~MinimalSizePassTest() override {
        YControl::SetMinimalSizeCheck(false);
        root->GetFont().Clear();
        root.reset();
        ReleaseFontLibrary();
    }

    void Build() {
        window = MakeWindow(200, 150);
        window->SetLayoutEnabled(false);
        auto& top = AppendLayout<YSideLayout>(*window, YSideLayout::kTop);
        early = new ChangingControl(window, "early");
        early->minClientSizeY = 4;
        top.AddControl(*early);
        tabs = new YTabSet(window, "tabs", false);
        top.AddControl(*tabs);
        auto* pane = new YPlainControl(window, "pane");
        auto& fill = AppendLayout<YFillLayout>(*pane);
        scroller = new YScrollerContainer(pane, "scroller", YScrollerContainer::kVertical, YControl::kPanel);
        fill.AddControl(*scroller);
        window->SetClientControl(pane);
        tabs->AddTab(YCaptionRef(YString("Page"), 24), scroller);
        YContainer* content = scroller->Content();
        row = &AppendLayout<YSideLayout>(*content, YSideLayout::kTop);
        tile = new CountingControl(content, "tile", 40, 20);
        tile->layoutRatioX = 0;
        row->AddControl(*tile);
        text = new YStaticText(content, "text", YCaptionRef(YString("ab"), 24));
        row->AddControl(*text);
        hidden = new CountingControl(content, "hidden", 90, 20);
        hidden->layoutRatioX = 0;
        row->AddControl(*hidden);
        hidden->SetVisible(false);
        window->SetLayoutEnabled(true);
        window->LayoutWindow();
    }

    YControl* window = nullptr;
    ChangingControl* early = nullptr;
    YTabSet* tabs = nullptr;
    YScrollerContainer* scroller = nullptr;
    YLayout* row = nullptr;
    CountingControl* tile = nullptr;
    YStaticText* text = nullptr;
    CountingControl* hidden = nullptr;
};

TEST_F(MinimalSizePassTest, AControlsMinimalSizeIsComputedOncePerWindowLayout) {
    for (int32_t pass = 0; pass < 3; ++pass) {
        tile->computations = 0;
        window->LayoutWindow();
        EXPECT_EQ(tile->computations, 1) << "pass " << pass;
    }
    // Outside a window's pass every request computes.
    tile->computations = 0;
    scroller->Content()->ComputeMinimalSize();
    scroller->Content()->ComputeMinimalSize();
    EXPECT_EQ(tile->computations, 2);
}

TEST_F(MinimalSizePassTest, ChangesGrowTheWindowsMinimalSizeBetweenAndDuringPasses) {
    const struct {
        const char* name;
        std::function<void(MinimalSizePassTest&)> change;
    } kChanges[] = {
        {"a longer caption", [](MinimalSizePassTest& t) { t.text->SetText(YString("a much longer caption text")); }},
        {"a child added",
         [](MinimalSizePassTest& t) { t.row->AddControl(*new CountingControl(t.scroller->Content(), "added", 70, 20)); }},
        {"a control shown", [](MinimalSizePassTest& t) { t.hidden->SetVisible(true); }},
        {"a content size changed",
         [](MinimalSizePassTest& t) {
             t.tile->contentW = 120;
             t.tile->InvalidateMinimalSize();
         }},
    };
    for (const bool during : {false, true}) {
        for (const auto& c : kChanges) {
            delete window;
            Build();
            YControl::SetMinimalSizeCheck(true);
            const int32_t before = window->MinWidth();
            const int32_t contentBefore = scroller->Content()->MinWidth();
            if (during) early->change = [&] { c.change(*this); };
            else c.change(*this);
            window->LayoutWindow();
            // During a pass the scroller arranged after the change measures its content anew.
            EXPECT_GT(scroller->Content()->MinWidth(), contentBefore) << c.name << (during ? " during" : " between");
            window->LayoutWindow();
            EXPECT_GT(window->MinWidth(), before) << c.name << (during ? " during" : " between");
            EXPECT_EQ(YControl::MinimalSizeCheckFaults(), 0) << c.name << (during ? " during" : " between");
        }
    }
}

TEST_F(MinimalSizePassTest, TheCheckFindsAMinimalSizeLeftStale) {
    // A content size changed behind the layout's back (no mark) is what the check reports.
    YControl::SetMinimalSizeCheck(true);
    early->change = [&] { tile->contentW = 120; };
    window->LayoutWindow();
    EXPECT_GE(YControl::MinimalSizeCheckFaults(), 1);
}

}  // namespace
