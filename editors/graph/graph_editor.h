#pragma once
// YGraphEditor: the control that shows graph objects over one plot with axes, grid lines and
// labels, between a zoomer below ("ZoomerX") and one on the right ("ZoomerY"). It keeps the
// visible part of the graph as a view in normalised coordinates 0..1 on both axes, routes input
// first to its own zoom gestures (Alt drag: zoom rectangle, Alt+Ctrl drag: pan, wheel, Alt
// double clicks, arrow keys), then to the graph objects, and saves its objects' state. Owners
// set its public fields directly and call UpdateGraphArea after changing options. It does not
// own its graph objects. GUI thread only.

#include <cstdint>

#include "core/base/array.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/control/control.h"
#include "gui/widgets/values/zoomer.h"
#include "presets/graph_object.h"

namespace veltrane::inline xml {
class YXmlExchange;
}
namespace veltrane::inline graphics {
class YFont;
}

namespace veltrane::editors {

class GraphAxis;
struct AxisLayout;

/// The control base of the graph editor with its reset and documentation events.
class GraphEditorPanel : public YControl {
public:
    GraphEditorPanel(YControl* parent, const YString& name) : YControl(parent, name) {}
    /// The base reset, then ResetEvent {0, this, 0}.
    void ResetState() override;
    /// Raises DocumentEvent {0, this, 0, writer}.
    void WriteDocumentation(void* writer) override;

    YEvent24 ResetEvent;
    YEvent32B DocumentEvent;
};

/// An owner's record of a view: the normalised window on both axes and the two zoom locks.
struct GraphViewRange {
    double MinX = 0.0;
    double MaxX = 1.0;
    double MinY = 0.0;
    double MaxY = 1.0;
    uint8_t LX = 0;
    uint8_t LY = 0;

    /// Saves or loads the record in the child element of that name (taken or added; removed
    /// again when it ends up empty). Defaults are not written; a missing or non-finite number
    /// loads as its default; a loaded view always has MinX < MaxX and MinY < MaxY.
    void Exchange(YXmlExchange& exchange, const YString& name);
    /// The same on the exchange's own element.
    void ExchangeKeys(YXmlExchange& exchange);
};

/// Makes the signal generator's "Zoom" element go through GraphViewRange. Start-up.
void InstallViewZoomExchange();

class YGraphEditor : public GraphEditorPanel, public veltrane::presets::YGraphEditor {
public:
    /// Option bits (byte 0 bits 0-7, byte 1 bits 8-15, byte 2 bits 16-20).
    enum Option : uint32_t {
        kZoomRectDragging = 1u << 0,
        kPanDragging = 1u << 1,
        kZoomX = 1u << 2,
        kZoomY = 1u << 3,
        kShowZoomerX = 1u << 4,
        kShowZoomerY = 1u << 5,
        kShowXLabels = 1u << 6,
        kShowYLabels = 1u << 7,
        kShowSecondaryYLabels = 1u << 8,
        kPositionShowsY = 1u << 9,
        kPositionShowsSecondaryY = 1u << 10,
        kYLabelsFollowZoom = 1u << 11,
        kSecondaryYLabelsFollowZoom = 1u << 12,
        kVerticalGrid = 1u << 13,
        kHorizontalGrid = 1u << 14,
        kAxisLines = 1u << 15,
        kDiagonal = 1u << 16,
        kAntiDiagonal = 1u << 17,
        kPositionInfo = 1u << 18,
        kCursorVLine = 1u << 19,
        kCursorHLine = 1u << 20,
        kDefaultOptions = kZoomX | kZoomY | kShowZoomerX | kShowZoomerY | kShowXLabels | kShowYLabels | kPositionShowsY |
                          kPositionShowsSecondaryY | kYLabelsFollowZoom | kSecondaryYLabelsFollowZoom | kVerticalGrid |
                          kHorizontalGrid | kAxisLines,
    };
    enum Axes : int32_t { kAxisX = 1, kAxisY = 2 };

    struct Margins {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Margins&) const = default;
    };
    struct Point {
        double x = 0.0, y = 0.0;
    };
    using ValueText = YString (*)(const YGraphEditor& editor, double value);
    using PositionText = YString (*)(const YGraphEditor& editor, Point point);

    /// Builds the zoomers (range 0..1, all four buttons, minimal window 1e-8) in a corner layout
    /// and listens to its own ViewChangeEvent.
    YGraphEditor(YControl* parent, const YString& name);
    /// Unlinks every graph object still pointing here (they are not deleted).
    ~YGraphEditor() override;

    /// Appends the object (borrowed) and links it; with takeRange, the first object's range
    /// becomes the editor's X and left Y range. Then the object hears of the view.
    void AddGraph(YGraphObjectBase& graph, bool takeRange);
    /// Plot, frame and layer rectangles from the client area; zoomers shown and set from the
    /// view (without notification); every object hears of the view.
    void UpdateGraphArea();
    Margins GetAxisMargins();

    /// The nearest grid position painted last (0 and 1 included); unchanged without a grid.
    double SnapX(double x);
    double SnapY(double y);

    /// The x-value formatter's text (empty without one).
    YString FormatXValue(double x) const;
    YString FormatYValue(double y) const;
    static YString DefaultPositionText(const YGraphEditor& editor, Point point);
    /// Publishes an info text for the end of the current paint.
    void SetInfoText(const YString& text, uint32_t colour);
    /// The text in a box next to the position (x 0x7FFFFFFF: next to the mouse cursor), kept
    /// inside the plot; a colour of alpha 0 becomes the automatic one and is written back.
    void PaintInfoBox(YDrawer& drawer, const YString& text, uint32_t& colour, YPixelPoint position);

    void ZoomInAt(YPixelPoint point, int32_t axes);
    void ZoomOutAt(YPixelPoint point, int32_t axes);

    /// Normalised coordinates of a pixel of the control and back. A plot of one pixel or a view
    /// of no width maps to the view's (or the plot's) start.
    double PixelToNormX(double px) const;
    double PixelToNormY(double py) const;
    double NormToPixelX(double nx) const;
    double NormToPixelY(double ny) const;

    /// Binds the view and the zoom locks to the record (null: back to the editor's own).
    void BindView(GraphViewRange* range);

    bool HasOption(uint32_t option) const { return (options & option) != 0; }
    void SetOption(uint32_t option, bool on) { options = on ? (options | option) : (options & ~option); }

    /// The listener of ViewChangeEvent: reads the view from the zoomers, then re-arranges.
    void OnZoomerChange(YEventArgs24& args);

    // ---- YControl ----
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override { return 3; }
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    bool HasOwnHelp() override { return true; }
    /// The owner's help text, the editor's title, description and gesture items by its zoom
    /// options, then one section per visible graph object.
    void GetHelp(YXmlNode& node) override;
    void ResetState() override;
    void WriteDocumentation(void* writer) override;
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override;
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;

    // ---- what graph objects ask of the editor ----
    YArray<YGraphObjectBase*>& GraphObjects() override { return graphs; }
    GraphPlotView PlotView() const override;
    uint32_t StyleColour(int32_t index) const override;

    YArray<YGraphObjectBase*> graphs;
    YPixelRect plotRect;
    YPixelRect frameRect;
    YPixelRect layerRect;
    BoundDouble viewMinX{0.0};
    BoundDouble viewMaxX{1.0};
    BoundDouble viewMinY{0.0};
    BoundDouble viewMaxY{1.0};
    ValueText XTextFunction;
    ValueText YTextFunction;
    ValueText SecondaryYTextFunction;
    PositionText PositionTextFunction = &DefaultPositionText;
    YZoomer* zoomerX = nullptr;
    YZoomer* zoomerY = nullptr;
    std::vector<double> xGrid;
    std::vector<double> yGrid;
    bool xGridSorted = false;
    bool yGridSorted = false;
    double dragX1 = 0.0, dragY1 = 0.0, dragX2 = 0.0, dragY2 = 0.0;
    YEvent24 PaintEvent;
    YEvent24 ViewChangeEvent;
    uint32_t options = kDefaultOptions;
    double rangeMinX = 0.0, rangeMaxX = 1.0;
    double rangeMinY = 0.0, rangeMaxY = 1.0;
    double secondaryMinY = 0.0, secondaryMaxY = 1.0;
    YPixelPoint cursorPos;
    GraphAxis* XAxis = nullptr;
    GraphAxis* YAxis = nullptr;
    GraphAxis* SecondaryYAxis = nullptr;
    GraphAxis* XAxisOverride = nullptr;
    GraphAxis* YAxisOverride = nullptr;
    GraphAxis* SecondaryYAxisOverride = nullptr;
    YLock* AxisLock = nullptr;  // borrowed; held while the axes are painted
    int32_t xLabelSpacing = 60;
    int32_t yLabelSpacing = 30;
    int32_t xSubdivisions = 4;
    int32_t ySubdivisions = 4;
    uint32_t labelColor = 0;
    uint32_t gridColor = 0;
    YString infoText;
    uint32_t infoColor = 0xFFFFFFFF;
    YPixelPoint infoPos{0x7FFFFFFF, 0x7FFFFFFF};

    /// S(n): the style's length scaling of the control.
    int32_t ScaleLength(int32_t n);

private:
    struct PaintColours {
        uint32_t label = 0;
        uint32_t main = 0;
        uint32_t sub = 0;
    };
    void PaintAll(YDrawer& drawer);
    void PaintXAxis(YDrawer& drawer, YFont& font, const PaintColours& colours, int32_t sx, int32_t sy,
                    const YPixelRect& client);
    void PaintYAxis(YDrawer& drawer, YFont& font, const PaintColours& colours, int32_t sx, int32_t sy,
                    const YPixelRect& client, bool secondary);
    /// Labels and grid lines of a laid-out axis (0 X, 1 left Y, 2 right Y); grid values are
    /// recorded for snapping.
    void PaintAxisMarks(YDrawer& drawer, const AxisLayout& layout, const PaintColours& colours, int32_t which, bool labels,
                        bool grid);
    bool InPlot(YPixelPoint p) const;
    /// Puts the object's layer control, if any, over the layer rectangle.
    void PlaceLayer(YGraphObjectBase& graph);
    YPixelPoint Local(const InputEvent& event) const {
        return {event.x - WindowPosition().x, event.y - WindowPosition().y};
    }
    static double Snap(std::vector<double>& grid, bool& sorted, double value);
    void ZoomAt(YPixelPoint point, int32_t axes, bool in);
    void RaiseViewChange();
    bool OnZoomGesture(InputEvent& event, YPixelPoint at, bool& handled);
};

/// Fills the ordered rectangle with the drawer's standard colour n at about a fifth of its
/// alpha and outlines it in that colour, opaque.
void PaintSelectionRectangle(YDrawer& drawer, const YPixelRect& rect, int32_t n);
/// Outline and fill in the box colour, then the text top-left inside; a text colour of alpha 0
/// becomes the contrast of the drawer's colour 1 and is written back.
void PaintTextBox(YDrawer& drawer, const YString& text, uint32_t& textColour, uint32_t boxColour, YFont& font,
                  const YPixelRect& rect);

/// c's brightest shade for a dark colour (largest channel below 128), black for a light one,
/// white for black; alpha unchanged.
uint32_t ContrastColor(uint32_t colour);

}  // namespace veltrane::editors
