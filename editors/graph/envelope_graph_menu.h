#pragma once
// YEnvelopeGraphMenu: the envelope graph's context menu, a small modal window that edits the
// envelope's mode and snapping, the point list as a whole (clear, distribute, randomize, mirror,
// step sequencer) and the properties of the target points (curvature, smoothing, flags).
//
// Every edit of points runs under the envelope's lock taken exclusively; the change event and the
// repaint follow after release. `Locked` points are never moved or changed by the list edits and
// the curvature and smoothing handlers, and Clear points keeps them. GUI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editors/graph/envelope_graph.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/point_arrays.h"
#include "gui/control/control.h"
#include "gui/values/choice_values.h"
#include "presets/preset_manager.h"

namespace veltrane::inline core {
class YCommand;
struct YEventArgs24;
struct YEventArgs32B;
}  // namespace veltrane::inline core
namespace veltrane::inline gui {
class YButton;
class YCheckBox;
class YSelector;
}  // namespace veltrane::inline gui

namespace veltrane::editors {

/// Adds an anti-aliased line of intensity a (one-pixel steps, each spread over four pixels);
/// only pixels inside the clip rectangle change.
void MaskAddLine(YAlphaMask& mask, YPointF from, YPointF to, uint8_t intensity);
/// Adds an anti-aliased filled disc; a radius below 1 draws nothing.
void MaskAddDisc(YAlphaMask& mask, int32_t cx, int32_t cy, int32_t radius, uint8_t intensity);

/// A 48 by 48 picture of one point type and the pen that draws it.
struct CurveTypeIcon {
    YAlphaMask mask;
    double penX = 0;
    double penY = 0;
    /// Clears to 48 x 48 zeros and draws the curve of the type (0..12).
    void Draw(int32_t type);
    void LineTo(double x, double y);
};

/// The step sequencer as the menu opens it: edits count (2..32) and the 32 values in place and
/// returns the modal result (1 accepted). Filled by the step sequencer's own code.
using EnvelopeStepSequencerRunner =
    std::function<int32_t(YControl& owner, int32_t& count, double* values, double minY, double maxY, double restY)>;
void SetEnvelopeStepSequencerRunner(EnvelopeStepSequencerRunner runner);

class YEnvelopeGraphMenu;
/// The envelope tools that other code registers ("Export CSV" and the rest).
enum class EnvelopeMenuTool : int32_t { ExportCsv = 0, ImportCsv = 1, Expression = 2, AnalyseAudio = 3 };
using EnvelopeMenuToolHandler = std::function<void(YEnvelopeGraphMenu& menu)>;
void SetEnvelopeMenuToolHandler(EnvelopeMenuTool tool, EnvelopeMenuToolHandler handler);
/// True while the step sequencer (null tool) or the tool has its code installed.
bool EnvelopeMenuServiceInstalled(const EnvelopeMenuTool* tool);

/// The curvature type names of the selector, 0..12.
extern const char* const kPointTypeNames[audio::kPointTypeCount];

/// The "Mode" selector's value: "Normal", "Drawing", "Bells" (case-insensitive; empty or unknown
/// reads as "Normal"), bound to an envelope's Mode.
class YValueEnvelopeMode final : public YValueList {
public:
    explicit YValueEnvelopeMode(int32_t* mode);
};

class YEnvelopeGraphMenu : public YControl {
public:
    YEnvelopeGraphMenu(YGraphEditor& editor, YEnvelopeGraph& graph, YPixelPoint position, EnvelopePointList& points,
                       bool withGlobalItems);
    ~YEnvelopeGraphMenu() override;

    // ---- Global and list edits ----
    /// The mode, the snap boxes and the Bells rule into the envelope, then the point list anew.
    void OnGlobalChange(YEventArgs24& args);
    /// After a preset or pasted settings: the boxes and the mode take the envelope's, then
    /// OnGlobalChange.
    void OnPresetApplied(YEventArgs24& args);
    void OnLockChange(YEventArgs24& args);
    void OnSnapButton(YEventArgs32B& args);
    void OnSnapUnitsChosen(int32_t id);
    void OnInsertPoints(YEventArgs32B& args);
    void OnStepSequencer(YEventArgs32B& args);
    void OnClearPoints(YEventArgs32B& args);
    void OnDistribute(YEventArgs32B& args);
    void OnRandomize(YEventArgs32B& args);
    void OnInvertX(YEventArgs32B& args);
    void OnInvertY(YEventArgs32B& args);
    /// Runs the registered tool; without one, code 1 "Service \"<caption>\" is not implemented."
    /// through the handler guard.
    void OnTool(EnvelopeMenuTool tool);
    void OnExportCsv(YEventArgs32B& args);
    void OnImportCsv(YEventArgs32B& args);
    void OnExpression(YEventArgs32B& args);
    void OnAnalyseAudio(YEventArgs32B& args);
    void OnSnapRowChosen(YEventArgs24& args);

    // ---- Curvature and smoothing panels ----
    void OnCurvatureChange(YEventArgs24& args);
    void OnClearCurvature(YEventArgs32B& args);
    void OnIntegralCurvature(YEventArgs32B& args);
    void OnLockSidesChange(YEventArgs32B& args);
    void OnProportionalChange(YEventArgs32B& args);
    void OnSmoothnessCheckChange(YEventArgs32B& args);
    void OnClearSmoothing(YEventArgs32B& args);

    /// The rows of the snap popup for the current division count: (text, icon 92/93, id).
    struct SnapRow {
        YString text;
        int32_t icon;
        int32_t id;
    };
    static std::vector<SnapRow> SnapRows(int32_t current);

    YGraphEditor* Editor;
    audio::YEnvelope* Envelope;
    YEnvelopeGraph* Graph;
    EnvelopePointList* Points;
    YPixelPoint Position;
    int32_t LockedCount = 0;
    YCheckBox* SnapXBox = nullptr;
    YCheckBox* SnapYBox = nullptr;
    YCheckBox* LockedBox = nullptr;
    YSelector* ModeSelector = nullptr;
    YSelector* TypeSelector = nullptr;
    YCommand* IntegralCurvatureSwitch = nullptr;
    YCommand* ProportionalSwitch = nullptr;
    YCommand* LockSidesSwitch = nullptr;
    YCommand* FasterSmoothingSwitch = nullptr;
    std::vector<YControl*> PointControls;
    std::array<CurveTypeIcon, audio::kPointTypeCount> TypeIcons;
    int32_t SnapAxis = 0;
    YPresetManager Presets;

private:
    void Build(bool withGlobalItems);
    void BuildPointPanels();
    /// Lock, edit, release; then notify and repaint (skipped when the edit stopped on a fault).
    template <class Edit>
    void EditPoints(const char* context, Edit&& edit);
    void NotifyAndRepaint(const char* context);
    /// Every listed point that is not Locked.
    template <class Fn>
    void ForUnlocked(Fn&& fn);
    void SetFlagOnList(const char* context, uint32_t flag, bool on);
};

/// Installs the menu as the envelope graph's menu factory (start-up).
void InstallEnvelopeGraphMenu();

}  // namespace veltrane::editors
