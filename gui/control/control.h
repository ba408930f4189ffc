#pragma once
// YControl: the base of every window and widget. A control owns its children and its layouts,
// decides its minimal size and its place, keeps its caption, state flags and attachments, and
// paints through the repaint strategy of its top-level window. YPlainControl is the concrete
// control without behaviour of its own.
//
// Threads: the tree, the layout passes, painting and input belong to the GUI thread (the thread
// that owns the window). Invalidate, InvalidateRect, SetEnabled and SetCaption may be called from
// any thread: invalidations are recorded under one process-wide invalidation lock (taken after a
// control's own lock), which the paint dispatch also takes to hand the dirty rectangles over.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/events/key_shortcut_event.h"
#include "core/base/lock.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/drawer/drawer_services.h"
#include "gui/control/attachment_table.h"
#include "gui/control/style_services.h"
#include "gui/window/input_event.h"
#include "gui/window/native_window_record.h"

namespace veltrane::inline core {
class YCommand;
}
namespace veltrane::inline xml {
class YModule;
class YXmlNode;
}  // namespace veltrane::inline xml
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class RepaintStrategy;
class YButton;
class YControlStyle;
struct DockRecord;
class YLayout;
class YStyleInstance;
class YValue;
class YWindowSystem;
struct LayoutAccumulators;

/// The record of the control events (change, state loaded, close, destroy, clicks): no queue,
/// the control as sender, 0.
using YControlEventArgs = YEventArgs24;

class YControl : public YEventReceiver, public YDrawerOwner, public YWindowClient {
public:
    enum ContentType : int32_t {
        kEmpty = 0,
        kNoBackground = 1,
        kWindow = 2,
        kPanel = 3,
        kControl = 4,
        kDisplay = 5,
        kEditor = 6,
        kStatic = 7,
        kCheckBox = 10,
        kEdit = 17,
        kProgressBar = 21,
        kMenu = 23,
    };
    /// Placement bits; none on an axis centres on it; 16 fills.
    enum Placement : int32_t { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kFill = 16 };
    /// Draw-state bits.
    enum DrawState : uint8_t { kEnabled = 1, kFocused = 2, kHighlighted = 4, kPressed = 8 };
    /// Caption-bar buttons.
    enum CaptionButtons : uint8_t {
        kCloseButton = 1,
        kMaximizeButton = 2,
        kMinimizeButton = 4,
        kHelpButton = 8,
        kCollapseButton = 16
    };

    /// Defaults: content type "control", layout ratios 100, borders 0, placement left (centred
    /// vertically), shown, enabled, tab stop, caption buttons 31; the module and the colorize
    /// colour from the parent (else 0x808080). Appends itself to the parent, which owns it from
    /// then on; a child of the root container is a top-level window.
    YControl(YControl* parent, const YString& name);
    /// Slot 0. In this order: with the window's layout passes held back, raises OnDestroy, lets
    /// the children prepare (BeforeDestroy), leaves its window (focus, capture, hover, input
    /// lists), closes itself when a visible window, leaves its layout (or the parent's client
    /// place), deletes its layouts, drops the strategy's and style's data, deletes its state
    /// items and children (first to last), leaves its parent and, as a window, its owner and
    /// native window, closes its owned windows. Then its events drop their pending records,
    /// its texts, lists and attachments go and it leaves the events it listens to. The root
    /// container only releases its own members.
    ~YControl() override;
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // ---- The virtual operations, in their slot order (1 to 45) ----
    /// Slot 1: false.
    virtual bool SupportsCompressedPresets();
    /// Slot 2: false without a "name" attribute (caption untouched); else the name, or "Unnamed
    /// preset" for an empty one, as a text caption (layout flags 24), and true.
    virtual bool GetPresetName(YXmlNode* element, YCaptionRef& caption);
    /// Slot 3: unless quiet, asks the installed preset-name editor (false when it is cancelled or
    /// none is installed); then the control's state (SaveState) replaces the element's child
    /// "state" and the answer is true. False for a null element.
    virtual bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name);
    /// Slot 4: LoadState from the element's child "state", then Actualise; false without one.
    virtual bool LoadPreset(YXmlNode* element, YControl* control);
    /// Slot 5: nothing.
    virtual void OnRandomized();
    /// Slot 6: the common attributes of a GUI definition, then its registered child elements
    /// (gui/definitions/control_xml.cpp). Throws what a child's creator throws.
    virtual void ReadXml(YXmlNode& element);
    /// Slot 7: prepares the control for deletion; a shown window is hidden.
    virtual void BeforeDestroy();
    /// Slot 8: drops capture and hover, releases the style's data, marks the window for relayout.
    virtual void OnStyleChanged();
    /// Slot 9: the effective layout borders from the own ones and the style's minimum.
    virtual void UpdateLayoutBorder();
    /// Slot 10: nothing.
    virtual void UpdateMetrics();
    /// Slot 11: the size the content needs; the base 0 x 0.
    virtual void GetContentSize(int32_t& width, int32_t& height);
    /// Slot 12: bit 0 x, bit 1 y: the axes in which the control stretches (its plastic flags).
    virtual uint8_t GetPlasticAxes();
    /// Slot 13: throws YException (code 1, "Service \"YControl::ComputePlasticSize\" is not
    /// implemented.").
    virtual int32_t ComputePlasticSize(int32_t axis, int32_t extent);
    /// Slot 14: the client rectangle inside the own rectangle; the base takes off the style frame.
    virtual void AdjustClientRect(YPixelRect& rect);
    /// Slot 15: metrics, the children through the layouts and the client control.
    virtual void Arrange();
    /// Slot 16: a last change of the computed minimal size; the base keeps it.
    virtual void AdjustMinimalSize(int32_t& width, int32_t& height);
    /// Slot 17: the draw-state byte.
    virtual uint8_t GetDrawState();
    /// Slot 18: the style paints the background by content type; false stops the painting.
    virtual bool PaintBackground(YDrawer& drawer);
    /// Slot 19: nothing.
    virtual void Paint(YDrawer& drawer);
    /// Slot 20: the whole own rectangle.
    virtual void Invalidate();
    /// Slot 21: refresh after the shown data changed; the base invalidates.
    virtual void Actualise();
    /// Slot 22: the help text into the node's "info" (comes with the help window).
    virtual void GetHelp(YXmlNode& node);
    /// Slot 23: false.
    virtual bool HasOwnHelp();
    /// Slot 24: expands, enables and clears the transient flags of the control and its children.
    virtual void ResetState();
    /// Slot 25: raises DocumentationEvent with the writer in the record's value.
    virtual void WriteDocumentation(void* writer);
    /// Slot 26: before routing; the base does not consume.
    virtual bool PreviewEvent(InputEvent& event);
    /// Slot 27: frame drags of a window; the base does not consume.
    virtual bool OnWindowFrameMouse(InputEvent& event);
    /// Slot 28: the default input handling.
    virtual bool OnEvent(InputEvent& event);
    /// Slot 29: true: the window may close.
    virtual bool QueryClose();
    /// Slot 30: a child changed; the base does nothing.
    virtual void NotifyChange(YControl* child);
    /// Slots 31 to 33: drag and drop; the base refuses.
    virtual bool DragOver(YControl* source, void* data, YPixelPoint point);
    virtual bool Drop(YControl* source, void* data, YPixelPoint point);
    virtual void DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted);
    /// Slot 34: the cursor index for a point (control coordinates); -1 asks the parent.
    virtual int32_t HitTestFrame(YPixelPoint point);
    /// Slot 35: hides a shown window.
    virtual void Hide();
    /// Slot 36: the window closed: posts OnClose.
    virtual void OnClosed();
    /// Slot 37: runs the window modally; 2 without a native window.
    virtual int32_t RunModal();
    /// Slot 38: shows the window with modal flags, without a loop.
    virtual void ShowModalAsync();
    /// Slot 39: starts dragging the window frame; the base does nothing.
    virtual void BeginFrameDrag(int32_t edge, YPixelPoint point);
    /// Slot 40: ends a frame drag; the base does nothing.
    virtual void EndFrameDrag();
    /// Slot 41: the resize border of a window in pixels.
    virtual int32_t GetResizeBorderSize();
    /// Slot 42: dropped files; the base hands them to the parent (false without one).
    virtual bool AcceptFiles(const std::vector<YString>& files, YPixelPoint point);
    /// Slot 43: writes the state into the node; whether anything was written. A window writes
    /// "collapsed", "maximized", "WindowPos" and "WindowSize" ("x,y" texts, each size or position
    /// only while "savewindowsize" / "savewindowpos" is on), a collapsible child "collapsed".
    /// With "savesubcontrolstate": every switch command's state under its name, and every named
    /// child with "enablesavestate" into the sub-element of its name (dropped when it wrote nothing).
    virtual bool SaveState(YXmlNode& node);
    /// Slot 44: reads back what SaveState wrote; a restored window size lies between the minimal
    /// size and the monitor's work area, a position inside that work area. A named child without
    /// a sub-element gets OnStateLoaded instead. Raises StateLoadedEvent at the end (overrides
    /// that read keys of their own call LoadBaseState and raise it after them).
    virtual void LoadState(YXmlNode& node);
    /// Slot 45: for a child without an entry in a loaded state: the same for its own
    /// state-keeping children, then StateLoadedEvent.
    virtual void OnStateLoaded();

    /// The framework's empty error hook (and the empty operation of many classes).
    static void DoNothing(const YString& report);

    // ---- The tree ----
    const YString& Name() const { return name_; }
    void SetName(const YString& name) { name_ = name; }
    YControl* Parent() const { return parent_; }
    const std::vector<YControl*>& Children() const { return children_; }
    YModule* Module() const { return module_; }
    void SetModule(YModule* module) { module_ = module; }
    /// The top-level window the control belongs to (itself for a window); null when none.
    YControl* TopWindow() const;
    bool IsTopWindow() const { return topWindow_; }
    bool IsRootContainer() const { return rootContainer_; }
    /// Marks the control as the GUI's root container: its children become top-level windows.
    void SetRootContainer(bool root) { rootContainer_ = root; }
    int32_t CountDescendants() const;
    bool IsVisible() const { return visible_; }
    /// The control and every ancestor (the root too when asked) are visible.
    bool IsVisibleRecursive(bool includeRoot = false) const;
    /// The control and the ancestors whose enabled state it follows are enabled.
    bool IsEffectivelyEnabled() const;
    /// The content type of the nearest ancestor of type window, panel, control, display, edit or
    /// menu; window when there is none.
    int32_t GetBackgroundContentType() const;
    /// Depth first, the first control running modally, with positive size, visible with all its
    /// ancestors.
    YControl* FindOpenModalChild();

    // ---- Geometry (inclusive rectangles) ----
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    /// The size the control paints with: the collapsed size while collapsed.
    YPixelSize CurrentSize() const;
    YPixelRect OwnRect() const { return {0, 0, CurrentSize().width - 1, CurrentSize().height - 1}; }
    const YPixelRect& ClientRect() const { return clientRect_; }
    /// Position in the top window (its parent's plus its offset, up to the window) and offset in
    /// the parent.
    YPixelPoint WindowPosition() const;
    YPixelPoint ParentOffset() const { return parentOffset_; }
    /// Moves the control inside its parent (and its subtree inside the window).
    void SetPosition(int32_t x, int32_t y);
    /// Resizes; a top-level window is laid out again and its native window resized.
    void SetSize(int32_t width, int32_t height);
    int32_t MinWidth() const { return minWidth_; }
    int32_t MinHeight() const { return minHeight_; }
    void SetMinHeight(int32_t height) {
        minHeight_ = height;
        InvalidateMinimalSize();
    }

    // ---- Layout ----
    const std::vector<std::unique_ptr<YLayout>>& Layouts() const { return layouts_; }
    /// Takes the layout (a layout's constructor calls it).
    void AddLayout(std::unique_ptr<YLayout> layout);
    void DeleteLayouts();
    YControl* ClientControl() const { return clientControl_; }
    /// The child that fills the space the layouts leave.
    void SetClientControl(YControl* child);
    /// Bottom-up minimal sizes of the control and its shown subtree. Within a layout pass of its
    /// window (LayoutWindow) a control's minimal size is computed once: a control computed in the
    /// running pass is passed over, subtree and all, until something that can change its minimal
    /// size marks it (InvalidateMinimalSize). Outside a pass every call computes.
    void ComputeMinimalSize();
    /// Marks the control's minimal size and those of its ancestors up to its window to be computed
    /// again by the running layout pass. The setters of the control base that change what a
    /// minimal size is made of (visibility, collapse, caption, font, style, children, layouts,
    /// sizes a layout reads, explicit minimal sizes) and every RequestRelayout call it; a derived
    /// class that changes its content size during a pass without one of them calls it itself.
    void InvalidateMinimalSize();
    /// Test support: while on, a minimal size that a pass would reuse is computed again and
    /// compared with the one it reuses; a difference is counted and reported to the error hook.
    static void SetMinimalSizeCheck(bool on);
    /// The differences the check found since it was last switched on.
    static int64_t MinimalSizeCheckFaults();
    /// What a layout pass reads of every control lies in its first bytes (below): the layouts
    /// and passes ask for these lines of the controls a few places ahead, so that a large
    /// window's controls, which no cache holds, arrive while the ones before are worked on
    /// instead of one miss after another. Changes nothing.
    static constexpr size_t kLayoutDataBytes = 576;
    static void PrefetchLayoutData(const YControl* control);
    /// The same for the line of its own members a derived class named (SetDerivedLayoutLine);
    /// it reads the control's first lines, so it comes some places after PrefetchLayoutData.
    static void PrefetchDerivedLayoutData(const YControl* control) {
        if (control->derivedLayoutLine_ != 0)
            __builtin_prefetch(reinterpret_cast<const char*>(control) + control->derivedLayoutLine_);
    }
    /// Clears a content-following size, computes the minimal size and, with grow, enlarges the
    /// control to it.
    void UpdateMinimalSize(bool grow);
    /// Places the control inside the area by its borders, ratios, keep-ratio flags and placement.
    void PlaceInRect(const YPixelRect& area);
    /// Arrange of the control, then of its shown children, once the window's layout is enabled.
    void ArrangeTree();
    /// The full layout of a top-level window: minimal sizes, window size, arrangement.
    void LayoutWindow();
    /// A top-level window runs LayoutWindow, a shown child Invalidate and ArrangeTree. Asked
    /// for while its window paints (a painter that changed what the layout reads), the layout
    /// waits for the end of the paint and the request is reported to the error hook: painting
    /// never lays a window out, so a press and its release reach the same arrangement.
    void RequestRelayout();
    void UpdateLayout() { RequestRelayout(); }
    /// While off (the default until a window is shown or laid out) the layout passes wait.
    void SetLayoutEnabled(bool enabled) { layoutEnabled_ = enabled; }
    bool LayoutEnabled() const;
    bool Arranged() const { return arranged_; }

    // ---- Painting ----
    void InvalidateRect(const YPixelRect& rect);
    /// A top-level window hands the collected dirty rectangles to its native window.
    void FlushInvalidation();
    /// Flushes and paints the native window at once.
    void UpdateWindow();
    /// Paints the dirty controls of the window (guard "YControl::PerformPaintDispatch");
    /// `windowDirty` (window coordinates) is repainted whole when the window system asks for
    /// more than the control base handed it.
    void PerformPaintDispatch(const YPixelRect& windowDirty);
    /// True while the control's window runs its paint dispatch.
    bool WindowPainting() const;
    const YPixelRect& DirtyRect() const { return dirty_; }
    bool DirtyFlag() const { return dirtyFlag_; }
    /// A set flag is also noted on every ancestor, so the walks that gather marks (the flush, the
    /// paint list) enter only the subtrees that may hold one.
    void SetDirty(const YPixelRect& rect, bool flag);
    /// Notes on the control and its ancestors that it holds a back buffer: after each paint the
    /// window gives back the buffers of the noted controls it no longer shows.
    void NoteBackBuffer();
    /// The part of the control that its ancestors show in its window (control coordinates, as
    /// the paint walk clips it); empty when nothing of it is shown.
    YPixelRect ShownRect() const;
    RepaintStrategy* Strategy() const;
    /// Replaces the top window's strategy.
    void SetStrategy(std::unique_ptr<RepaintStrategy> strategy);
    /// The process-wide invalidation lock.
    static YCriticalSection& InvalidationLock();

    // ---- Style ----
    /// The control's own style, else its top window's, else the GUI's default style.
    YControlStyle& GetStyle() const;
    /// The style GetStyle returns, or null where it would throw (no style and no style maker).
    YControlStyle* FindStyle() const;
    void SetStyle(YControlStyle* style);
    /// The style instance for the control's window scale.
    YStyleInstance& StyleInstance() const;
    YFont& GetFont();
    uint32_t GetStyleColor(int32_t index);
    /// The native window's scale, 1 without one.
    double WindowScale() const;

    // ---- State and setters ----
    int32_t ContentType() const { return contentType_; }
    void SetContentType(int32_t type) { contentType_ = type; }
    bool IsEnabled() const { return enabled_; }
    /// Shows or hides; the strategy frees a hidden control's data, a hidden focus owner passes
    /// the focus on, the window is laid out again. Returns the previous visibility.
    int32_t SetVisible(bool visible);
    /// From any thread: a worker sets the flag and invalidates; the focus move is posted to the
    /// window's thread. The linked control follows.
    void SetEnabled(bool enabled);
    static void SetEnabledAll(const std::vector<YControl*>& controls, bool enabled);
    /// Makes the control its window's focus control: focus lost (17), then focus gained (16).
    void SetFocus();
    YControl* FocusControl() const;
    void SetCaption(const YString& text, int32_t captionType);
    YString GetCaption() const;
    YCaptionRef& CaptionHolder() { return caption_; }
    int32_t CaptionType() const { return captionType_; }
    void SetCaptionType(int32_t type);
    const YString& HelpText() const { return help_; }
    void SetHelp(const YString& text);
    int32_t FontIndexValue() const { return fontIndex_; }
    /// Sets the font and lays the window out again (a control's font is part of its size).
    void SetFont(int32_t index);
    /// For a style that paints or measures a control's text in another font of its own: the
    /// font index and the upper-case flag change for the scope's life only and come back at its
    /// end, and nothing is laid out (SetFont would lay the window out from inside the paint).
    class ScopedFont {
    public:
        explicit ScopedFont(YControl& control)
            : control_(control), font_(control.fontIndex_), upperCase_(control.styleFlags.upperCase) {}
        ~ScopedFont() {
            control_.fontIndex_ = font_;
            control_.styleFlags.upperCase = upperCase_;
        }
        ScopedFont(const ScopedFont&) = delete;
        ScopedFont& operator=(const ScopedFont&) = delete;
        void Set(int32_t index) { control_.fontIndex_ = index; }

    private:
        YControl& control_;
        int32_t font_;
        bool upperCase_;
    };
    /// Sets the collapsed state (or the linked cell's) and notifies; the linked label follows.
    void SetCollapsed(bool collapsed);
    /// Links the collapsed state to a byte of another object (null: own state).
    void LinkCollapsedCell(uint8_t* cell) { collapsedCell_ = cell; }
    bool IsCollapsed() const { return (collapsedCell_ != nullptr ? *collapsedCell_ : collapsed_) != 0; }
    void SetCollapsedSize(int32_t width, int32_t height) {
        if (width == collapsedWidth_ && height == collapsedHeight_) return;
        collapsedWidth_ = width, collapsedHeight_ = height;
        InvalidateMinimalSize();  // what a collapsed control asks of its parent's layout
        Moved();
    }
    YControl* LinkedControl() const { return linked_; }
    void SetLinkedControl(YControl* control) { linked_ = control; }
    uint32_t ColorizeColor() const { return colorize_; }
    void SetColorizeColor(uint32_t colour) { colorize_ = colour; }
    /// The colorize colour, with alpha 0 while the GUI settings switch colourising off for this
    /// kind of control ("ColorizeBackgrounds" for content types up to 6, "ColorizeWidgets" else).
    uint32_t GetColorizeColor() const;
    /// Takes the command (not null) into the control's list (deleted with the control), makes
    /// the control its owner and gives it the colorize colour when its own colour has alpha 0.
    YCommand& AddStateItem(std::unique_ptr<YCommand> command);
    const std::vector<std::unique_ptr<YCommand>>& StateItems() const { return stateItems_; }
    YAttachmentTable& Attachments() { return attachments_; }
    YCriticalSection& ControlLock() { return lock_; }

    /// Raises OnChange at once with (no queue, control, 0).
    void ExecuteOnChange();
    /// Queues OnChange on the global pending-event queue with {queue, control, 0}; true when
    /// queued (false without listeners). Containers call it as their NotifyChange.
    bool PostOnChange();
    /// A listener: ends the window's modal run with 1.
    void EndModalWithOk(YEventArgs& args);
    /// A listener for any event: calls Actualise.
    void CallActualise(YEventArgs& args);

private:
    // What the layout passes, the arrangement and the paint walk read of every control, side by
    // side after the bases, up to the attachment table's tags (kLayoutDataBytes): a pass over a
    // large window then touches a few cache lines of each control instead of lines spread over
    // its whole object (events, texts and the attachment table take some kilobytes). The
    // destructor empties the containers among them itself.
    YControl* parent_ = nullptr;
    std::vector<YControl*> children_;  // owned
    std::vector<std::unique_ptr<YLayout>> layouts_;
    YControl* clientControl_ = nullptr;
    YControlStyle* style_ = nullptr;
    uint8_t* collapsedCell_ = nullptr;
    YCaptionRef caption_;
    int32_t contentType_ = kControl;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t minWidth_ = 0;
    int32_t minHeight_ = 0;
    int32_t collapsedWidth_ = 0;
    int32_t collapsedHeight_ = 0;
    int32_t fontIndex_ = 0;
    int32_t captionType_ = 0;
    YPixelRect clientRect_;
    YPixelPoint windowPos_;
    YPixelPoint parentOffset_;
    bool topWindow_ = false;
    bool rootContainer_ = false;
    bool visible_ = true;
    std::atomic<bool> enabled_{true};
    uint8_t collapsed_ = 0;
    bool layoutEnabled_ = false;
    bool arranged_ = false;
    // The window positions of the control and its subtree were left where they were when its
    // parent moved with the control out of what the parent shows (UpdateWindowPositions): they
    // agree among themselves, and WindowPosition adds the offsets up instead.
    bool positionBehind_ = false;
    uint16_t derivedLayoutLine_ = 0;  // SetDerivedLayoutLine's offset, 0: none
    // The window layout pass in which the minimal size was computed, with nothing changed since
    // (InvalidateMinimalSize clears it, on any thread that changes a caption); 0: none.
    std::atomic<uint64_t> minimalPass_{0};

public:
    // Layout settings the layouts and the GUI definitions read and write.
    int32_t layoutRatioX = 100;
    int32_t layoutRatioY = 100;
    int32_t layoutPlacement = kLeft;
    int32_t layoutBorderX = 0;
    int32_t layoutBorderY = 0;
    int32_t effectiveBorderX = 0;  // the larger of layoutBorderX and the style's minimum
    int32_t effectiveBorderY = 0;
    bool keepRatioX = false;  // "layoutsaveratiox"
    bool keepRatioY = false;
    bool plasticX = false;
    bool plasticY = false;
    bool followsContentSize = false;  // UpdateMinimalSize clears the size first
    YControlStyleFlags styleFlags;    // what the style reads besides the content type
    int32_t minClientSizeX = 0;       // unscaled
    int32_t minClientSizeY = 0;
    int32_t maxWidth = 0x7fffffff;
    int32_t maxHeight = 0x7fffffff;
    bool managed = false;  // positioned by a layout or as client control
    YLayout* owningLayout = nullptr;
    int32_t layoutData = 0;      // belongs to the owning layout
    bool resizableWidth = true;  // a layout line may give it more than its minimal width
    bool resizableHeight = true;
    bool captionPart = false;  // belongs to a window's caption (set by the style's caption code)
    // Off for a control whose minimal size reads what no mark reaches (its own current size,
    // controls outside its subtree): it and its ancestors are computed at every request.
    bool minimalSizeReusable = true;
    /// Sets the minimal size; the running layout pass computes it again when it is asked for.
    void SetMinimalSize(int32_t width, int32_t height) {
        minWidth_ = width, minHeight_ = height;
        InvalidateMinimalSize();
    }
    /// A layout fits a plastic control's minimal size to the extent it measures or arranges it
    /// in: part of the owner's own measure, which the same inputs repeat, so nothing is marked.
    void FitMinimalSize(int32_t width, int32_t height) { minWidth_ = width, minHeight_ = height; }
    YPixelSize CollapsedSize() const { return {collapsedWidth_, collapsedHeight_}; }

    // Properties of the GUI definitions (gui/definitions/control_xml.cpp reads and dumps them).
    bool autoMinimalWidth = false;  // "autodetectminimalsize": the minimal size follows the content
    bool autoMinimalHeight = false;
    bool overlayControl = false;    // "overlaycontrol": placed over the parent's outer rectangle
    bool plasticAdaptSize = false;  // "plasticadaptsize"
    bool collapsible = false;       // "collapsable"
    bool helpMarker = false;        // "showhelp"
    bool helpRoot = false;
    bool showSubControlHelp = true;
    bool autoSaveState = true;        // "autosavestate"
    bool saveWindowSize = true;       // "savewindowsize"
    bool enableSaveState = true;      // "enablesavestate"
    bool saveSubControlState = true;  // "savesubcontrolstate"
    /// Fills the node with the structure of the control and its descendants (the developer dump).
    void DumpStructure(YXmlNode& node);

    // Flags.
    bool tabStop = true;
    // The control shows the focus (the style paints its focus mark while it has it): only such
    // tab stops take the focus from Tab and the arrow keys. Off in the base, on in the controls
    // that work with the keyboard (buttons, check boxes, edits, tab sets, value controls, lists).
    bool showFocus = false;
    bool hoverHighlight = false;  // the draw state carries kHighlighted while `hover` is set
    bool hover = false;
    // The control counts as under the pointer while the pointer is over one of its descendants
    // too (a tile whose texts fill it).
    bool hoverOverChildren = false;
    bool textShadow = false;
    bool passesEnabled = true;  // children follow this control's enabled state
    bool passCursorToParent = false;
    bool modal = false;
    bool wholeWindowRepaint = false;
    bool pressedLeft = false;
    bool pressedRight = false;
    bool pressedMiddle = false;
    bool useParentHelp = false;
    /// Painted only inside its parent's client rectangle, as a scrolled content that moves
    /// under its container's frame must be (most children may paint on their parent's frame).
    bool clipToParentClient = false;
    uint8_t captionButtons = 31;
    uint8_t appearance = 0;
    int32_t modalResult = 0;
    int32_t modalValue = 0;             // what a button's press ends its window's modal run with
    YControl* defaultButton = nullptr;  // the window's button that Enter presses
    bool closeOnEscape = true;          // "closeonescape"
    bool closeOnDeactivation = false;
    bool noActivateOnClick = false;
    bool activateOnPress = false;
    bool acceptsDrops = false;  // the drop-target mark (set up to the window)
    bool movesWindow = false;   // a press here drags the window (cursor 4)
    bool resizable = true;
    bool sizeGrip = false;           // the style paints a resize grip in the bottom-right corner
    bool parentDrawState = false;    // the draw state is the parent's (the base's GetDrawState)
    bool active = false;             // the window has the input
    bool keyboardExcluded = false;   // with "EnablePluginKeyboardInput" 0: no keyboard or mouse
    bool moveToScreenCenter = true;  // "movetoscreencenter"
    bool saveWindowPos = true;       // "savewindowpos"

private:
    // Still read at every measure and arrangement (the caption's lock, the style's look-up of
    // its caption bar in the attachments), so kept before the events.
    YCriticalSection lock_;
    YAttachmentTable attachments_;

public:
    // Events.
    YEvent24 OnChange;
    YEvent24 StateLoadedEvent;
    YEvent24 OnClose;
    YEvent24 OnDestroy;
    YEvent24 LeftClickEvent;
    YEvent24 RightClickEvent;
    YEvent24 MiddleClickEvent;
    YEvent24 LeftDoubleClickEvent;
    YEvent24 RightDoubleClickEvent;
    YEvent24 MiddleDoubleClickEvent;
    /// Raised with the input record's address in the value.
    YEvent24 InputEventRaised;
    /// Raised by the developer key handler and the documentation hook (value: the writer).
    YEvent24 DeveloperEvent;
    YEvent24 DocumentationEvent;
    /// The control's keyboard shortcuts: key-down input on the route to the focus is posted to
    /// them (global queue, sender the control, kind 0) and consumed when queued.
    KeyShortcutEvent KeyShortcuts;

    // ---- Window state and its file, commands, button rows (control_state.cpp,
    // window_state_file.cpp, control_commands.cpp; the caption-bar button click and the button
    // rows with the buttons, gui/widgets/basic/button_rows.cpp) ----
    /// The tag under which a caption-bar button carries its command (borrowed).
    static constexpr int32_t kCommandButtonTag = YAttachmentTable::MakeTag("CCBI");
    /// The listener of a command's caption-bar button (the sender): the button's switch state
    /// becomes the first byte of the command's value, then the command's OnExecute runs at once
    /// with {null queue, this control, 0, the command}. A sender without a command is ignored.
    void OnCommandButtonClick(YEventArgs32B& args);
    /// "Window_{name}.winstate" in the module's user folder; separators in the name become '_'
    /// and the result is confined to the folder. Throws YException (code 2) for a name holding NUL.
    YString WindowStateFilePath() const;
    /// Writes the window's state (SaveState) to its file through SaveFile; false on failure
    /// (reported to the error hook, an existing file stays whole).
    bool SaveWindowStateFile();
    /// Loads the window's file and LoadState from it; false when there is none or it cannot be
    /// read (the window keeps its defaults then).
    bool LoadWindowStateFile();
    bool windowStateFile = true;     // the window loads its file at its first show, saves it at hide
    bool stateFileRead = false;      // the first show's load has happened
    bool stateOnlyOnAccept = false;  // the file is written only for the modal results 0 and 1
    /// A bottom side layout appended with one button "Ok" (icon 45, modal value 1); a non-empty
    /// caption replaces the text.
    YButton* AddOkButton(const YString& caption = YString());
    /// A bottom row first in the layout list: "Ok" (icon 45, modal value 1) and "Cancel" (icon
    /// 46, modal value 2); the default button is Ok, or Cancel with cancelIsDefault. Non-empty
    /// captions replace the texts. Returns Cancel; Ok through `ok` when given.
    YButton* AddOkCancelButtons(bool cancelIsDefault = false, YButton** ok = nullptr, const YString& okCaption = YString(),
                                const YString& cancelCaption = YString());
    /// A bottom row first in the layout list with one default button "Close" (icon 26, modal 1).
    YButton* AddCloseButton(const YString& caption = YString());
    /// A YKnob over the value (owned by the knob when ownsValue), labelled with the caption,
    /// added to the last layout (a new two-column grid when there is none).
    YControl* AddKnob(const YString& caption, const YString& name, YValue* value, bool ownsValue);
    /// Takes the layout as the first of the control's layouts.
    void InsertLayoutFirst(std::unique_ptr<YLayout> layout);
    /// The file's load at a window's first show and its save at hide (see the flags above).
    void LoadStateAtFirstShow();
    void SaveStateAtHide();
    /// The base LoadState without its closing StateLoadedEvent; RaiseStateLoaded raises it.
    void LoadBaseState(YXmlNode& node);
    void RaiseStateLoaded();

    // ---- Top-level windows (control_window.cpp) ----
    /// Makes the control a top-level window owned by `owner`'s window: the owner's style, content
    /// type window (unless empty, nobackground or menu), caption type large when none is set; a
    /// position or size of 1 or less follows the layout. Then its native window. Throws what the
    /// native window's creation throws.
    void CreateWindow(YControl* owner, const YString& caption, int32_t x, int32_t y, int32_t width, int32_t height);
    /// Shows a window with a native window: laid out, focused, its owned windows shown, activated.
    /// A silent run never shows it.
    void ShowWindow();
    /// Brings the window to the front and sends it the activation (18).
    void ActivateWindow();
    /// Moves a window's top-left corner there (screen), kept inside that monitor's work area.
    void MoveWindowTo(int32_t x, int32_t y);
    /// Sizes the window to its minimum and places it below `owner` (a control that is not a
    /// window; at its top when not `below`), else at the cursor; kept in the work area.
    void PopupAtCursor(YControl* owner, bool below);
    void RestoreWindow();
    void MaximizeWindow();
    /// The desktop's state of the window (the program's or the desktop's maximise).
    bool IsMaximized() const;
    /// A top-level window the user may resize (edges, maximise): its resizable flag and maximise
    /// button set, not plastic, not a popup that closes when it loses the input. Others keep the
    /// size their layout gives them.
    bool IsSizeable() const;
    /// Tells the desktop where a press moves or resizes this top-level window (its caption
    /// bands: the controls that move the window, less what lies inside them) and, when it is
    /// sizeable, its minimal size. Run after every layout of the window.
    void UpdateDesktopFrame();
    /// After a style's scale changed: a shown top-level window that is not maximised takes the
    /// larger of its new natural size and `scaled` (the size it had, scaled as the style was), at
    /// most its work area, and is placed whole on the screen around its former centre.
    void FitAfterRescale(YPixelPoint centre, YPixelSize scaled = {});
    /// False when the window, or an owner it depends on, runs modally.
    bool CanMinimize() const;
    /// Ends the modal run with the result: a window in a modal loop ends the loop, any other
    /// (an asynchronous run) stores it and closes.
    void EndModal(int32_t result);
    /// The close request: owned windows first; a modal window ends with 2, another closes.
    void Close();
    /// Closes the owned windows, hides, re-activates the owner, ends the main loop when no window
    /// is left, then OnClosed.
    void CloseWindow();
    YControl* OwnerWindow() const { return ownerWindow_; }
    const std::vector<YControl*>& OwnedWindows() const { return ownedWindows_; }
    /// The window's top-left corner on the screen ((0, 0) without a native window).
    YPixelPoint WindowScreenPosition() const;
    /// The server time at which the window's last modal run (modal or asynchronous) started.
    int64_t ModalStartMs() const { return modalStart_; }

    // ---- Input (control_input.cpp) ----
    /// Routes an event (window coordinates) through the window: the style hook, the input
    /// subscribers, the capturing, hit or focused child and its ancestors, the shortcut table,
    /// the window's observers, F1. True when handled.
    bool DispatchEvent(InputEvent& event);
    /// Hands the event to the control at once (OnEvent).
    static bool SendEvent(YControl* control, InputEvent& event);
    /// Re-expresses the event in the target's window coordinates and dispatches it there.
    bool ForwardEventTo(YControl* target, InputEvent& event);
    /// The deepest shown, enabled control under a point of the control's coordinates.
    YControl* HitControl(YPixelPoint point);
    void UpdateCursor();
    /// Ctrl 0x10, Alt 0x20, Shift 0x40; 0 without a native window.
    uint8_t GetKeyModifiers() const;
    /// The pointer relative to the control's top-left corner; (0, 0) without a native window.
    YPixelPoint GetCursorPosRelative() const;
    YPixelPoint GetCursorScreenPos() const;
    /// Moves the pointer to `target` (control coordinates) and returns it; returns `current`
    /// instead for a touch pointer, in tablet mode, or when the move is refused.
    YPixelPoint SetCursorPos(YPixelPoint target, YPixelPoint current, bool touch);
    /// F1: opens the control's help (ShowHelpFor).
    virtual void OnHelpKey();
    /// Controls that see every input of the window first.
    void AddInputSubscriber(YControl* control);
    void RemoveInputSubscriber(YControl* control);
    /// Controls that get the window's unconsumed events (the default button among them).
    void AddWindowObserver(YControl* control);
    YControl* CaptureControl() const;
    YControl* HoverControl() const;

    // ---- The native window (a top-level window) ----
    /// Gives a top-level window its native window through the window system; the window gets a
    /// BackBufferRepaint when it has no strategy yet. Throws YException ("Could not create
    /// window.") when the server refuses.
    void CreateNativeWindow(YWindowSystem& system, const YString& title, int32_t x, int32_t y, bool visible);
    /// Destroys the native window (the control stays).
    void DestroyNativeWindow();
    NativeWindowRecord* Native() const { return native_.get(); }
    YWindowSystem* WindowSystem() const { return windowSystem_; }
    /// The window's drawer clipped to the whole window; null without a native window.
    YDrawer* WindowDrawer();
    /// Makes the control a top-level window candidate or not (CreateWindow).
    void SetTopWindow(bool top) {
        topWindow_ = top;
        Moved();
        UpdateWindowPositions();
    }

    // ---- Help, developer keys, docking and drag-and-drop (control_help.cpp,
    // gui/definitions/developer_keys.cpp beside the structure dump, docking.cpp, drag_drop.cpp) ----
    /// Opens the help window of the control's top-level window for the control.
    void ShowHelpFor();
    /// The right-click help menu "Menu" with "Help" when the control has a help text; whether a
    /// menu was opened.
    bool OpenHelpMenu();
    /// The developer key handler (a listener; the receiver is the control): with Ctrl and Shift
    /// held, Alt too writes the window's structure into "!temp", else screenshots of the window
    /// (and of the control when it is not the window) as PNG files there, then DeveloperEvent
    /// with the modifier byte; without both it does nothing. A failure is reported to the error
    /// hook.
    void OnDeveloperKey(YEventArgs& args);
    /// Makes the control a top-level window titled `title`, owned by `owner`'s window, with the
    /// rectangle the record kept from an earlier detach, and shows it; the record keeps where the
    /// control stood. Throws what the window's creation throws (the control then stays docked).
    void Detach(DockRecord& record, YControl* owner, const YString& title);
    /// Puts a detached control back into its former parent, layout and layout position with its
    /// content and caption types; the record keeps the window's rectangle for the next detach.
    void RestoreDocked(DockRecord& record);
    /// Starts dragging `data` (borrowed until DragFinished) from this control: pointer moves ask
    /// the controls under the pointer (and their ancestors) DragOver, the left release drops
    /// (FinishDragDrop), Escape cancels (DragFinished with accepted false).
    void StartDragDrop(void* data);
    /// Ends the running drag on the target (null: none): accepted is what the target's Drop
    /// answers; then the source's DragFinished. `point` is in the target's coordinates.
    static void FinishDragDrop(YControl* target, YPixelPoint point);
    /// The control a drag started from, null while no drag runs.
    static YControl* DragSource();

    // ---- YDrawerOwner ----
    int32_t FontIndex() const override { return fontIndex_; }
    uint8_t DrawingStateFlags() const override;
    YDrawerStyle& PaintStyle() const override;
    bool WantsTextShadow() const override { return textShadow; }

    // ---- YWindowClient (the window procedure's view of a top-level window) ----
    bool OnInput(InputEvent& event) override;
    void OnPaint(YDrawer& drawer, const YPixelRect& dirty) override;
    void OnCloseRequest() override;
    /// The window closes, and its owned windows with it, without QueryClose: no question can be
    /// shown over a window that is gone.
    void OnDestroyedOutside() override;
    void OnFilesDropped(const std::vector<YString>& files, int32_t x, int32_t y) override;
    void OnResized(int32_t width, int32_t height) override;
    void AttachOpenGL(YWindowOpenGL& drawer) override;
    /// Flashes a frame round the window three times (some half a second).
    void OnAttention() override;

protected:
    /// A derived class's member that every measure or arrangement reads (its line is asked for
    /// ahead with the control's own, PrefetchDerivedLayoutData).
    void SetDerivedLayoutLine(const void* member) {
        const auto offset = static_cast<const char*>(member) - reinterpret_cast<const char*>(this);
        derivedLayoutLine_ = offset > 0 && offset <= 0xFFFF ? static_cast<uint16_t>(offset) : 0;
    }
    /// Hides the subtree from the strategy (frees cached data) and moves the focus away.
    void OnHiddenTree(YControl& top);
    void UpdateWindowPositions();

private:
    void UpdateWindowPositionsIn(const YPixelRect& shown);
    /// The part of `child` that `parent` shows, in the child's pixels and within the child, from
    /// the part of the parent shown (the parent's pixels): what the paint walk clips the child
    /// to; empty when nothing of it is shown.
    static YPixelRect ChildShown(const YControl& parent, const YControl& child, const YPixelRect& shown);
    friend class YLayout;
    void RemoveChild(YControl* child);
    void ComputeMinimalSizeIn(uint64_t pass);
    void ComputeOwnMinimalSize(uint64_t pass);
    void ComputeMinimalSizeBody(uint64_t pass);
    /// Sets the current size; a parent's measure reads it on an axis without a layout ratio
    /// (RatioSizeMeasure), so a change there marks the parent's minimal size.
    void SetSizeValues(int32_t width, int32_t height);
    /// The caption's measure: the control's chain and its caption parts (its caption panel,
    /// whose text space measures the control's caption).
    void InvalidateCaptionMinimalSize();
    /// The steps of the destructor that unlink a control other than the root container.
    void UnlinkForDestruction();
    void ForgetInWindow(YControl* control);
    void LeaveWindowLinks();
    /// Something changed where a control stands or whether it shows: the hit boxes are rebuilt.
    static void Moved();
    void MoveFocusAway();
    void CheckFocus(YEventArgs24& args);
    bool RouteMouse(InputEvent& event);
    bool Bubble(YControl* from, InputEvent& event);
    bool OfferFrame(InputEvent& event);
    void SetHover(YControl* control);
    void MoveFocusBy(int32_t step);
    /// The window's stops for Tab, in reading order (control_input.cpp); `also` is listed at its
    /// place even when it is no stop (hidden or disabled), so that the focus can move on from it.
    static void CollectFocusStops(YControl* control, std::vector<YControl*>& out, const YControl* also = nullptr);
    int32_t FrameEdgeAt(YPixelPoint point);
    /// Shows the cursor for the control under a window point (the window's own answer for null).
    void UpdateCursorAt(YControl* hit, YPixelPoint at);
    /// `shown`: the part of the control that its ancestors show (control pixels); nothing
    /// outside it is painted, whatever the control's own dirty area holds.
    void CollectPaintList(const YPixelRect& rect, std::vector<std::pair<YControl*, YPixelRect>>& list,
                          const YPixelRect& shown);
    /// Gives back the back buffers of the controls below that `shown` (control pixels) leaves
    /// out of view.
    void ReleaseUnshownBuffers(RepaintStrategy& strategy, const YPixelRect& shown);
    /// The change marks of the shown subtree that may hold some, in window coordinates, unioned.
    void CollectDirty(YPixelRect& out) const;
    /// Whether the control paints `child`: shown, not a window of its own and, while the control
    /// is collapsed, one of its overlays (its caption band). The walks that paint, gather marks
    /// and answer ShownRect agree on it.
    bool PaintsChild(const YControl& child) const;

    YString name_;
    YModule* module_ = nullptr;
    YPixelRect dirty_;
    bool dirtyFlag_ = false;
    bool marksBelow_ = false;    // a descendant may hold a change mark
    bool buffersBelow_ = false;  // the control or a descendant may hold a back buffer
    uint32_t colorize_ = 0x808080;
    YControl* linked_ = nullptr;
    YString help_;
    std::vector<std::unique_ptr<YCommand>> stateItems_;

    // Top-level window state.
    std::unique_ptr<RepaintStrategy> strategy_;
    YControl* focus_ = nullptr;
    YControl* capture_ = nullptr;
    YControl* hoverControl_ = nullptr;
    std::shared_ptr<NativeWindowRecord> native_;
    YWindowSystem* windowSystem_ = nullptr;
    YPixelRect flushed_;               // what FlushInvalidation handed the native window since the last paint
    bool painting_ = false;            // the paint dispatch runs
    bool relayoutAfterPaint_ = false;  // a relayout asked for while painting waits for its end
    YEvent24 focusCheck_;              // a worker's SetEnabled posts the focus check to the window's thread
    YControl* ownerWindow_ = nullptr;
    std::vector<YControl*> ownedWindows_;
    std::vector<YControl*> inputSubscribers_;
    std::vector<YControl*> windowObservers_;
    bool asyncModal_ = false;
    bool inModalLoop_ = false;
    uint64_t flashTimer_ = 0;  // OnAttention's phases; odd ones show the frame
    int32_t flashPhase_ = 0;
    int64_t modalStart_ = 0;
    int32_t frameEdge_ = 0;  // the edge being dragged (cursor code), 0 none
    YPixelPoint frameStart_;
    YPixelSize frameSize_;
    YPixelPoint windowStart_;
    uint8_t frameSides_ = 0;             // the sides a resize drag moves: 1 left, 2 right, 4 top, 8 bottom
    std::vector<int32_t> desktopFrame_;  // what UpdateDesktopFrame told the desktop last
    YPixelRect restoreFrame_;            // screen rectangle before MaximizeWindow; empty: none
    bool maximized_ = false;
    bool placeAtShow_ = false;  // created without a position: centred from its real size when first shown
    // A saved place and size the window was placed by (at `placedSize_`): its next layout, which
    // measures it anyway, keeps the saved place's centre at the size it gives the window.
    bool savedPlacePending_ = false;
    YPixelPoint savedPlace_;
    YPixelSize savedSize_;
    YPixelSize placedSize_;
    /// Centres the window on its shown owner, else on the work area, whole on the screen.
    void PlaceCentred();
    /// The size a desktop window takes when it asks for `width` x `height`: never larger than the
    /// work area of the monitor nearest it (the primary's before it has a native window), so that
    /// its caption band and buttons stay on the screen; its layout arranges the content in that
    /// size. Popups (menus, lists, windows that close when they lose the input) keep the size
    /// they ask for and are placed by their own rules.
    YPixelSize FittedWindowSize(int32_t width, int32_t height) const;
    struct HitBox {
        int32_t left, top, right, bottom;  // in this control, a superset of the child's area
        YControl* child;
    };
    std::vector<HitBox> hitBoxes_;  // the shown children, rebuilt when the generation moves
    uint64_t hitGeneration_ = 0;
    // With many children, a grid over their boxes: each cell lists the boxes touching it.
    YPixelRect hitBounds_;
    int32_t hitCellW_ = 0;
    int32_t hitCellH_ = 0;
    int32_t hitColumns_ = 0;
    std::vector<std::vector<int32_t>> hitCells_;
    void RebuildHitBoxes(uint64_t generation);
    /// A running drag's share of the window's input (drag_drop.cpp); true when it consumed it.
    bool DragInput(InputEvent& event);
};

class YPlainControl : public YControl {
public:
    using YControl::YControl;
};

}  // namespace veltrane::inline gui
