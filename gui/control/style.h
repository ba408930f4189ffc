#pragma once
// YStyle: what every window and control asks of its look: standard colours, fonts, icons,
// bitmaps and cursors by index, the 50 named sizes, border and caption geometry per content
// type, and background and item painting. It is both the style object the GUI subsystem shares
// (YControlStyle) and, for the base styles, its own instance for a window's scale
// (YStyleInstance, the drawer's style), so every caller of the control base's interfaces reaches
// it unchanged. Built and used on the GUI thread; only the reference count is shared.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "core/base/array.h"
#include "graphics/bitmap/image_memory.h"
#include "gui/control/style_services.h"

namespace veltrane::inline core {
class YCommand;
}
namespace veltrane::inline io {
class YStream;
}
namespace veltrane::inline xml {
class YModule;
class YResourceLibrary;
class YXmlNode;
}  // namespace veltrane::inline xml
namespace veltrane::inline graphics {
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics

namespace veltrane::inline gui {

class YControl;
class YStdCursor;
struct InputEvent;

/// What GetServiceInfo fills in.
struct YStyleServiceInfo {
    int32_t kind = 0;
    int32_t flag = 0;
    YString name;
    YString description;
    YString vendor;
};

class YStyle : public YEventReceiver, public YControlStyle, public YStyleInstance {
public:
    YStyle() = default;
    ~YStyle() override;

    virtual void GetServiceInfo(YStyleServiceInfo& info) = 0;
    virtual void LoadResources(YStream& stream) = 0;
    /// The style itself for the base styles; the textured style keeps one copy per scale.
    YStyleInstance& GetScaledInstance(YControl* window) override;
    /// Takes ownership of the library.
    virtual void SetResources(std::unique_ptr<YResourceLibrary> library) = 0;
    virtual void SaveResources(YStream& stream) = 0;
    /// The override, else the all-users data path of "YStyles".
    virtual YString GetStylesFolder();
    virtual void ListStyles(YArray<YString>& names);
    // The settings node may be null (the default settings: an empty node).
    void ApplySettings(YXmlNode* settings) override;
    virtual void SaveSettings(YXmlNode& settings);
    bool HasSameSettings(const YXmlNode* settings) const override;
    /// Throws YException "Service \"Clone style\" is not implemented.".
    virtual std::unique_ptr<YStyle> Clone();
    void ReadDefinition(YModule* module) override;
    /// Null: the style has no settings panel.
    virtual YControl* CreateSettingsPanel(YControl* window);

    // GetStdIcon, GetStdBitmap, GetStdFont, GetStdColor, AdjustColor, GetStdMetric, ScaleX and
    // ScaleY come from YDrawerStyle; the owner is the control asking (may be null).
    virtual YStdCursor* GetStdCursor(int32_t index) = 0;
    virtual uint32_t GetInactiveOverlayColor();
    uint32_t WindowOverlayColor() override { return GetInactiveOverlayColor(); }
    virtual uint8_t GetTextShadowAlpha(const YControl& control);
    virtual void AdjustRectForCaption(const YControl& control, YPixelRect& rect) = 0;
    virtual int32_t AddBorders(const YControl& control, bool vertical, int32_t size) = 0;
    virtual int32_t RemoveBorders(const YControl& control, bool vertical, int32_t size) = 0;
    virtual void GetClientRects(const YControl& control, YPixelRect& frame, YPixelRect& client) = 0;
    virtual bool HitTestCaption(const YControl& control, YPixelPoint point) = 0;
    virtual YPixelPoint GetBorderOverflow(const YControl& control) = 0;
    virtual YPixelPoint GetDefaultLayoutBorder(const YControl& control);
    virtual YPixelPoint GetCaptionSize(const YControl& control) = 0;
    virtual void CollapseControl(YControl& control) = 0;
    virtual YControl* GetCommandButton(YCommand* command) = 0;
    virtual double GetScale();
    virtual YPixelSize GetOuterSize(const YControl& control, YPixelSize content, bool client) = 0;
    virtual void UpdateCaptionPanel(YControl& control) = 0;
    virtual int32_t QueryReserved() = 0;
    void PrepareControl(YControl& control) override;
    // PaintBackground(control, drawer) comes from YStyleInstance.
    virtual void ReleaseCaptionPanel(YControl& control) = 0;
    virtual void NotifyReserved();
    virtual double TrackerPositionToValue(YControl& control, int32_t pixel) = 0;
    virtual YPixelRect GetTrackerRect(YControl& control) = 0;
    virtual YPixelRect GetVTrackerRect(YControl& control) = 0;
    virtual YPixelPoint GetContentInsets(const YControl& control);
    virtual uint32_t GetValueControlColor(YControl& control);
    virtual uint32_t GetSelectorColor(YControl& control);
    virtual uint32_t GetBarMeterColor(YControl& control);
    virtual bool HandleScrollBarMouse(YControl& control, InputEvent& event) = 0;
    virtual int32_t HitTestScrollBar(YControl& control, YPixelPoint point) = 0;
    /// Check state 0 off, 2 grayed, 1 and 3 on.
    virtual void PaintItemCheckBox(YControl& control, YDrawer& drawer, uint32_t checkState, const YPixelRect& rect) = 0;
    /// Item flags: bit 2 the item is enabled, bit 3 it is selected; `paintSelector` for the row
    /// under the pointer or the current row.
    virtual void PaintItemBackground(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t itemFlags,
                                     bool paintSelector) = 0;
    /// (x, y): the centre of the plus sign a closed box shows.
    virtual void PaintExpandBox(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t x, int32_t y,
                                bool open) = 0;
    virtual void PaintTreeLine(YControl& control, YDrawer& drawer, YPixelPoint from, YPixelPoint to) = 0;
    virtual void PaintTab(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected) = 0;
    virtual void PaintMenuBarItem(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected,
                                  bool enabled) = 0;
    /// Kind 2: a bar between columns; 1: a bar between rows. `dragging`: this bar is being dragged.
    virtual void PaintSplitter(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t kind,
                               bool dragging) = 0;

    // ---- the control base's and the registry's names for the same operations ----
    std::unique_ptr<YControlStyle> Duplicate() const override;
    uint8_t TextShadowFor(int32_t contentType) override;
    int32_t LayoutBorder(const YControl& control, int32_t axis) override;
    int32_t MinimalLayoutBorder(int32_t axis) override;
    int32_t Frame(const YControl& control, int32_t axis) override;
    int32_t CaptionBandWidth(const YControl& control) override { return GetCaptionSize(control).x; }
    int32_t ScaleSize(int32_t size) override { return ScaleX(size); }
    double Scale() const override;
    void ReleaseControlData(YControl& control) override { ReleaseCaptionPanel(control); }
    void UpdateControlData(YControl& control) override { UpdateCaptionPanel(control); }
    int32_t ScaleX(int32_t length) override { return length; }
    int32_t ScaleY(int32_t length) override { return length; }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner* owner, uint8_t stateFlags) override;
    uint8_t TextShadowStrength() const override { return 255; }

    /// When not empty, GetStylesFolder returns it unchanged.
    YString stylesFolderOverride;

protected:
    /// The text-shadow alpha for a content type; 255 in the abstract style.
    virtual uint8_t ShadowAlphaFor(int32_t contentType) const;
};

}  // namespace veltrane::inline gui
