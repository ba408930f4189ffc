#pragma once
// YFlatStyle: a neutral style for tests: solid backgrounds by content type, fixed colours and
// metrics, faceless fonts (text measures 0 and draws nothing), an empty icon mask and bitmap. One
// instance per window scale, made on first use, each a style base (gui/style/base_style.h) with
// these fixed answers. The control fixtures make it the default style.
// The thread that paints.

#include <map>
#include <memory>
#include <mutex>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font.h"
#include "gui/control/style_services.h"

using namespace veltrane;

class YFlatStyle final : public YControlStyle {
public:
    YFlatStyle();
    ~YFlatStyle() override;

    YStyleInstance& GetScaledInstance(YControl* window) override;
    std::unique_ptr<YControlStyle> Duplicate() const override { return std::make_unique<YFlatStyle>(); }
    /// The instance at a scale (1.0 for windows without one).
    YStyleInstance& InstanceAt(double scale);

    /// The background colour painted for a content type: 0xFF303030 for windows, 0xFF404040
    /// for panels, 0xFF505050 for any other type above "nobackground".
    static uint32_t BackgroundColour(int32_t contentType);

private:
    class Instance;
    std::mutex mutex_;
    std::map<double, std::unique_ptr<Instance>> instances_;
};

/// The one flat style of the test program.
YFlatStyle& DefaultFlatStyle();
