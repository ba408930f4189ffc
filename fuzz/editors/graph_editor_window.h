#pragma once
// For the graph editor fuzz targets: one 240 x 160 headless window in the plain style holding one
// arranged graph editor of the same size, made once for the run (making and closing the window,
// its back buffer, its state file and the editor's zoomers cost more than most inputs), and put
// back before each input into the state it had when made: nothing held, hovered or focused, no
// frame drag, no modifiers, the pointer at the origin, the window's place and size, the whole
// view, no zoom lock, no grid painted yet and the whole window to repaint. An input run alone and
// the same input run after others end in the same points, view and image.

#include <vector>

#include "editors/graph/graph_editor.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/values/zoomer.h"
#include "gui/window/input_event.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

/// One input's use of the run's window and editor. The input's graph objects must be declared
/// before it (they leave the editor when they go, after it). Its end deletes what the input
/// opened besides (menus, popups) and handles what they posted.
class GraphEditorInput {
public:
    /// With the GUI's lock held.
    explicit GraphEditorInput(HeadlessGui& gui) : gui_(gui), shared_(Made(gui)) { Reset(); }
    ~GraphEditorInput() { End(); }
    GraphEditorInput(const GraphEditorInput&) = delete;
    GraphEditorInput& operator=(const GraphEditorInput&) = delete;

    YPlainControl* Window() { return shared_.window; }
    veltrane::editors::YGraphEditor* Editor() { return shared_.editor; }

private:
    struct Shared {
        YPlainControl* window = nullptr;
        veltrane::editors::YGraphEditor* editor = nullptr;
        bool active = false;
        uint8_t zoomerLocks[2] = {0, 0};
    };

    static Shared& Made(HeadlessGui& gui) {
        static Shared& shared = *[&] {
            static YPlainStyle& style = *new YPlainStyle;
            auto* made = new Shared;
            made->window = new YPlainControl(gui.root.get(), "window");
            made->window->SetStyle(&style);
            made->window->SetSize(240, 160);
            made->window->CreateNativeWindow(gui.system, "fuzz", 0, 0, true);
            made->window->SetLayoutEnabled(true);
            made->editor = new veltrane::editors::YGraphEditor(made->window, "graph");
            made->editor->SetSize(240, 160);
            made->editor->Arrange();
            Pump(gui);
            made->active = made->window->active;
            YZoomer* zoomers[] = {made->editor->zoomerX, made->editor->zoomerY};
            for (int i = 0; i < 2; ++i) made->zoomerLocks[i] = zoomers[i] != nullptr ? zoomers[i]->lock.Get() : 0;
            return made;
        }();
        return shared;
    }

    static void Pump(HeadlessGui& gui) {
        while (gui.system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    static void Release(YControl& control) {
        control.pressedLeft = control.pressedRight = control.pressedMiddle = false;
        for (YControl* child : control.Children()) Release(*child);
    }

    void Reset() {
        YPlainControl& window = *shared_.window;
        veltrane::editors::YGraphEditor& editor = *shared_.editor;
        gui_.headless.SetModifiers(0);
        // The pointer leaves: hover and capture go, the holder hears of it.
        veltrane::platform::display::ServerEvent leave;
        leave.window = window.Native()->handle;
        leave.kind = InputEvent::kLeave;
        gui_.headless.Inject(leave);
        // A press on the frame moves or sizes the window until released; the window goes back
        // (the pump then sizes its back buffer).
        window.EndFrameDrag();
        gui_.system.MoveWindow(window.Native()->handle, 0, 0);
        window.SetSize(240, 160);
        Pump(gui_);
        gui_.headless.WarpPointer(0, 0);  // where a new server has it (the info text follows it)
        Release(window);
        window.SetFocus();  // routes keys as no focus does
        window.active = shared_.active;
        editor.options = veltrane::editors::YGraphEditor::kDefaultOptions;
        editor.dragX1 = editor.dragY1 = editor.dragX2 = editor.dragY2 = 0.0;
        editor.cursorPos = {};
        editor.infoText = YString();
        editor.infoColor = 0xFFFFFFFF;
        editor.infoPos = {0x7FFFFFFF, 0x7FFFFFFF};
        editor.xGrid.clear();
        editor.yGrid.clear();
        editor.xGridSorted = editor.yGridSorted = false;
        editor.rangeMinX = editor.rangeMinY = editor.secondaryMinY = 0.0;
        editor.rangeMaxX = editor.rangeMaxY = editor.secondaryMaxY = 1.0;
        YZoomer* zoomers[] = {editor.zoomerX, editor.zoomerY};
        for (int i = 0; i < 2; ++i)
            if (zoomers[i] != nullptr) zoomers[i]->lock.Assign(shared_.zoomerLocks[i]);
        editor.viewMinX.Assign(0.0);
        editor.viewMaxX.Assign(1.0);
        editor.viewMinY.Assign(0.0);
        editor.viewMaxY.Assign(1.0);
        editor.SetPosition(0, 0);
        editor.SetSize(240, 160);
        editor.Arrange();
        editor.UpdateGraphArea();
        window.Invalidate();  // the whole window's repaint stays pending, as a new window's does
    }

    /// Deletes the windows the input opened besides the run's one and handles what they posted.
    void End() {
        const std::vector<YControl*>& top = gui_.root->Children();
        while (top.size() > 1) delete (top.front() == shared_.window ? top[1] : top.front());
        Pump(gui_);
    }

    HeadlessGui& gui_;
    Shared& shared_;
};

/// The targets' libFuzzer defaults, for LLVMFuzzerInitialize. The entropic schedule keeps every
/// feature seen fewer times than its threshold (255) in a list that it searches for each feature
/// of each input; painting the editor gives every input thousands of features, and the search took
/// more than half of a short run. With a threshold of 16 the list stays short and the schedule
/// stays. It goes first, so a threshold given on the command line wins.
inline void UseGraphFuzzerDefaults(int* argc, char*** argv) {
    static char threshold[] = "-entropic_feature_frequency_threshold=16";
    static std::vector<char*>& args = *new std::vector<char*>;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), threshold);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}
