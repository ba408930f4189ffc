#pragma once
// YEnvelopeGraph: the graph object that shows one envelope in a graph editor and lets the user
// edit it: points, the curvature of each segment, the smoothing around each point, the pen and
// the eraser, rectangle selection, and envelope presets (curve icons, save and load).
//
// The envelope may be read by other threads (evaluation), so every access goes through its lock:
// shared for the paint snapshot, hit tests, preset icons and saves; exclusive for every edit. The
// change event is raised only after the lock is released. Everything else runs on the GUI thread.
//
// The context menu and the graph's documentation go through EnvelopeMenuFactory; without one
// installed there is no menu.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/envelope/envelope.h"
#include "audio/envelope/envelope_curve.h"
#include "core/base/array.h"
#include "core/base/lock.h"
#include "editors/graph/graph_axis.h"
#include "graphics/bitmap/point_arrays.h"
#include "gui/control/preset_owner.h"
#include "presets/graph_object.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
struct YPixelPoint;
enum class BlendMode : int32_t;
}  // namespace veltrane::inline graphics
namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::editors {

class YGraphEditor;
class YEnvelopeGraph;

using EnvelopePointList = std::vector<audio::EnvelopePoint*>;

/// Anything that shows one envelope: the envelope, its lock and the whole-envelope change
/// notification. The preset operations work on any such source.
class EnvelopeSource {
public:
    virtual audio::YEnvelope* GetEnvelope() = 0;
    /// The envelope's lock; null without an envelope or when it has none.
    virtual YLock* GetLock() = 0;
    /// Bumps the change stamp and raises the envelope's change event at once with index -1.
    virtual void NotifyChanged() = 0;

    /// A curve picture of the preset (loaded into a temporary envelope of the shown ranges) as
    /// the caption's owned picture; the caption text is left alone. True.
    bool MakePresetIcon(YXmlNode* preset, YCaptionRef& caption, YControl* control);
    /// Saves the envelope into the node (shared lock), then "minx", "maxx", "miny", "maxy".
    bool SavePreset(YXmlNode& node);
    /// Loads the envelope from the node (exclusive lock), then NotifyChanged after release.
    bool LoadPreset(YXmlNode& node);

protected:
    ~EnvelopeSource() = default;
};
using EnvelopePresetAccess = EnvelopeSource;

/// Builds and runs the envelope context menu, and writes it as documentation. Installed once at
/// start-up by the menu's own code; tests install a recording double.
class EnvelopeMenuFactory {
public:
    virtual ~EnvelopeMenuFactory() = default;
    /// Runs the menu modally for the target points; withGlobalItems adds "Insert points".
    virtual void ShowMenu(YGraphEditor& editor, YEnvelopeGraph& graph, YPixelPoint position, EnvelopePointList& points,
                          bool withGlobalItems) = 0;
    /// Writes the menu (at 0, 0, with the global items) as a documentation sub-window.
    virtual void WriteDocumentation(YGraphEditor& editor, YEnvelopeGraph& graph, EnvelopePointList& points,
                                    void* writer) = 0;
};
/// The installed factory (borrowed), or null.
EnvelopeMenuFactory* GetEnvelopeMenuFactory();
void SetEnvelopeMenuFactory(EnvelopeMenuFactory* factory);

/// A pixel position rounded half up, saturating like TruncatePixel.
int32_t RoundPixel(double value);
/// The editor's position text of a pixel of the plot.
YString GraphPointText(YGraphEditor& editor, double px, double py);
/// The x limits of point i's smoothing controller (the envelope has at least two points).
void GetSmoothingLimits(const audio::YEnvelope& envelope, int32_t i, double& left, double& right);
/// The same over a run of points of an envelope in the mode and x range given.
void GetSmoothingLimits(const audio::EnvelopePoint* points, int32_t count, int32_t mode, double minX, double maxX,
                        int32_t i, double& left, double& right);
/// The envelope's curve as a thin polyline over the drawer (nothing below 3 by 3 pixels).
void PaintPreview(const audio::YEnvelope& envelope, YDrawer& drawer, BlendMode blend);

class YEnvelopeGraph : public YGraphObjectBase, public EnvelopeSource {
public:
    enum DragKind : int32_t {
        SelectRect = 0,
        MovePoint = 1,
        MoveSelection = 2,
        CurvatureDrag = 3,
        MoveLine = 4,
        SmoothLeft = 5,
        SmoothRight = 6,
    };
    static constexpr int32_t kPointerCount = 16;

    struct PointerDragState {
        int32_t HitIndex = -1;
        int32_t Kind = MovePoint;
        bool ChangeOwed = false;
        int32_t RefX = 0;
        int32_t RefY = 0;
        bool Fine = false;
        bool Dragging() const { return HitIndex >= 0; }
    };
    struct Rect {
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    };
    /// The info text of a point (null: the editor's position text).
    using PointText = YString (*)(const YEnvelopeGraph& graph, const audio::EnvelopePoint& point);

    /// An own default envelope, evaluated.
    YEnvelopeGraph();
    /// Deletes the envelope only when owned.
    ~YEnvelopeGraph() override;

    /// Lets go of the current envelope (deleting it when owned) and shows a new default one, owned.
    void CreateOwnEnvelope();
    /// Lets go of the current envelope (deleting it when owned) and shows the given one.
    void SetEnvelope(audio::YEnvelope* envelope, bool owned);
    audio::YEnvelope* Envelope() const { return envelope_; }
    bool OwnsEnvelope() const { return ownsEnvelope_; }

    /// Stamp bump and change event {0, this, 0, -1} / {.., index}, at once.
    void NotifyAllChanged();
    void NotifyPointChanged(int32_t index);
    /// After a drag step: the event for the moved points, or only the stamp (ReportEachChange off).
    void NotifyDragChange(PointerDragState& state);

    /// Gives the editor the override axes of OverrideUnitsX / OverrideUnitsY (3..100), or none.
    void UpdateAxisOverrides(YGraphEditor& editor);
    /// The selected points in index order, or every point when none is selected.
    void CollectTargetPoints(EnvelopePointList& list);
    /// Runs the context menu through the installed factory (nothing without one).
    void ShowMenu(YGraphEditor& editor, YPixelPoint position, EnvelopePointList& points, bool withGlobalItems);
    /// The envelope units that the editor shows (x0, y0, x1, y1).
    Rect GetVisibleRange(YGraphEditor& editor) const;
    double PixelToX(YGraphEditor& editor, double px, bool snap) const;
    double PixelToY(YGraphEditor& editor, double py, bool snap) const;
    double XToPixel(double x) const { return (x + XOffset) * XScale + PlotLeft; }
    double YToPixel(double y) const { return (y + YOffset) * YScale + PlotBottom; }

    // ---- Hit tests (shared lock; first match in index order; -1 for none) ----
    int32_t HitPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitCurvatureCircle(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitLine(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitSmoothingController(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& left);
    /// The curvature circle of segment i in envelope units (shared lock).
    void GetCurvatureCircle(int32_t index, double& x, double& y);

    // ---- Editing operations (x, y in control pixels) ----
    void InsertPointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t direction, bool onCurve);
    bool DeletePointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    void DrawAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t refX);
    void EraseBetween(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t refX);

    /// The preset list's target: forwards to this graph's preset slots. `control` is the control
    /// whose style draws the preset icons (null: the graph's editor).
    PresetOwner& PresetTarget() { return presetOwner_; }
    void SetPresetControl(YControl* control) { presetOwner_.control = control; }

    // ---- EnvelopeSource ----
    audio::YEnvelope* GetEnvelope() override { return envelope_; }
    YLock* GetLock() override;
    void NotifyChanged() override { NotifyAllChanged(); }

    // ---- Graph object slots ----
    bool WantsExpandedPreset() override { return true; }
    bool GetPresetName(YXmlNode* element, YCaptionRef& caption) override;
    bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet,
                    const YString& suggestedName) override;
    bool LoadPreset(YXmlNode* element, YControl* window) override;
    void GetDefaultRange(GraphRange& range) const override;
    void Paint(YDrawer& drawer) override;
    int32_t OnMouseEvent(InputEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    void GetHelp(YXmlNode& node) override;
    void WriteDocumentation(void* writer) override;
    void OnViewChanged(veltrane::presets::YGraphEditor& editor) override;
    bool SaveXml(YXmlNode& element) override;
    void LoadXml(YXmlNode& element) override;

    // ---- Pixel mapping, set by OnViewChanged ----
    double XOffset = 0, XScale = 1, XInverse = 1, PlotLeft = 0;
    double YOffset = 0, YScale = -1, YInverse = -1, PlotBottom = 0;
    double XRangeInverse = 1, YRangeInverse = 1;
    double ViewMinX = 0, ViewMaxX = 1, ViewMinY = 0, ViewMaxY = 1;

    PointerDragState Pointers[kPointerCount];
    Rect SelectionRect;
    int32_t MinPoints = 0;
    int32_t MaxPoints = 2147483647;
    /// The step sequencer's pattern, offered again by the next menu (-1: not used yet).
    int32_t StepCount = -1;
    double StepValues[32] = {};
    PointText PointTextFunction = nullptr;
    bool ReportEachChange = true;
    bool FillUnderCurve = true;

private:
    struct GraphPresetOwner final : PresetOwner {
        explicit GraphPresetOwner(YEnvelopeGraph& graph) : graph(graph) {}
        bool SupportsCompressedPresets() override { return graph.WantsExpandedPreset(); }
        bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) override;
        bool SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
        bool LoadPreset(YXmlNode* preset, YControl* window) override;
        void OnRandomized() override { graph.OnRandomized(); }
        YEnvelopeGraph& graph;
        YControl* control = nullptr;
    };

    void ReleaseEnvelope();
    /// Brings the curve up to date (the caller holds the lock or is the only user).
    void EvaluateCurve();
    /// The circle of the segment from p to n.
    static void ComputeCurvatureCircle(const audio::EnvelopePoint& p, const audio::EnvelopePoint& n,
                                       audio::EnvelopeCurve& curve, double& x, double& y);
    /// What a paint reads of the envelope: its settings and the points that can show.
    struct Snapshot {
        std::vector<audio::EnvelopePoint> points;
        int32_t first = 0;  // the envelope's index of points[0]
        int32_t mode = 0;
        double minX = 0, maxX = 1, minY = 0, maxY = 1, fillBase = 0;
        int32_t Count() const { return static_cast<int32_t>(points.size()); }
        const audio::EnvelopePoint& Point(int32_t i) const { return points[static_cast<size_t>(i)]; }
    };
    void RaiseChange(int32_t index);
    void ResetPointer(PointerDragState& state, int32_t x, int32_t y);
    bool PointInfoText(YGraphEditor& editor, int32_t index, const Snapshot& snapshot, YString& text) const;
    /// The info text of the mouse.
    void PaintInfo(YGraphEditor& editor, const Snapshot& snapshot);
    int32_t HandleEvent(YGraphEditor& editor, InputEvent& event, int32_t x, int32_t y);
    void DragStep(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x, int32_t y);
    void MovePoints(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x, int32_t y);
    void DragCurvature(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x, int32_t y);
    void DragLine(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x, int32_t y);
    void DragSmoothing(YGraphEditor& editor, PointerDragState& state, int32_t x);
    void OnLeftPress(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x, int32_t y);
    void OnRightRelease(YGraphEditor& editor, const InputEvent& event, int32_t x, int32_t y);
    void OnDoubleClick(YGraphEditor& editor, PointerDragState& state, int32_t x, int32_t y);
    bool OnWheel(YGraphEditor& editor, const InputEvent& event, int32_t x, int32_t y);

    audio::YEnvelope* envelope_ = nullptr;
    bool ownsEnvelope_ = false;
    audio::EnvelopeCurve curve_{static_cast<int32_t>(0x80000000u)};
    YCriticalSection axesLock_;
    GraphAxis axisX_;
    GraphAxis axisY_;
    SmallArray16 fillPoints_;             // reused by every paint
    Snapshot snapshot_;                   // reused by every paint
    std::vector<uint8_t> crowdCells_[2];  // the paint's two crowd grids, reused
    std::vector<double> samples_;         // the curve per column, reused
    GraphPresetOwner presetOwner_{*this};
};

}  // namespace veltrane::editors
