// The control base's state exchange with a state node (window geometry, switch commands, named
// sub-controls) and the preset protocol's defaults built on it.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/events/command.h"
#include "gui/control/control.h"
#include "gui/control/preset_name_editor.h"
#include "gui/window/window_system.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

using widgetxml::Find;

struct Pair {
    bool found = false;
    int32_t x = 0;
    int32_t y = 0;
};

// One signed decimal within int32; nothing else may follow but the end of the text.
std::optional<int32_t> ReadInt(const YString& text, int32_t& at, int32_t end) {
    bool negative = false;
    if (at < end && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    const int32_t first = at;
    int64_t value = 0;
    while (at < end && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at++] - u'0');
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (at == first) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

// "x,y" (blanks around the numbers allowed); not found for any other text.
Pair ReadPair(YXmlNode& node, const char* name) {
    YVariant* v = Find(node, name);
    if (v == nullptr) return {};
    const YString text = v->ToString();
    const int32_t end = text.Length();
    int32_t at = 0;
    auto skipBlanks = [&] {
        while (at < end && text[at] == u' ') ++at;
    };
    skipBlanks();
    std::optional<int32_t> x = ReadInt(text, at, end);
    skipBlanks();
    if (!x || at >= end || text[at] != u',') return {};
    ++at;
    skipBlanks();
    std::optional<int32_t> y = ReadInt(text, at, end);
    skipBlanks();
    if (!y || at != end) return {};
    return Pair{true, *x, *y};
}

void SetPair(YXmlNode& node, const char* name, int32_t x, int32_t y) {
    YString text = YString::FromInt(x);
    text.AppendChar(u',');
    text.Append(YString::FromInt(y));
    widgetxml::SetText(node, name, text);
}

YHashedName AttributeName(const YString& text) {
    YHashedName name;
    name.Set(text);
    return name;
}

bool KeepsState(const YControl& child) { return child.enableSaveState && !child.Name().IsEmpty(); }

// The sub-element of a child's name. Children are saved in their order, so the element after the
// last one found is tried first: a window of many children loads in linear time.
YXmlNode* FindEntry(YXmlNode& node, YXmlNode*& next, const YString& name) {
    YXmlNode* found = next != nullptr && XmlNamesEqual(next->ShortName(), name) ? next : node.FindSubItem(name);
    if (found != nullptr) next = found->NextSibling();
    return found;
}

}  // namespace

bool YControl::SaveState(YXmlNode& node) {
    bool written = false;
    if (topWindow_) {
        widgetxml::SetInt8(node, "collapsed", IsCollapsed() ? 1 : 0);
        widgetxml::SetInt8(node, "maximized", IsMaximized() ? 1 : 0);
        // A maximised window keeps the rectangle it is restored to, not the work area it fills.
        const bool restore = IsMaximized() && !restoreFrame_.IsEmpty();
        if (saveWindowPos) {
            const YPixelPoint at = restore ? YPixelPoint{restoreFrame_.left, restoreFrame_.top} : WindowScreenPosition();
            SetPair(node, "WindowPos", at.x, at.y);
        }
        if (saveWindowSize) {
            if (restore) {
                SetPair(node, "WindowSize", restoreFrame_.right - restoreFrame_.left + 1,
                        restoreFrame_.bottom - restoreFrame_.top + 1);
            } else {
                SetPair(node, "WindowSize", width_, height_);
            }
        }
        written = true;
    } else if (collapsible) {
        widgetxml::SetInt8(node, "collapsed", IsCollapsed() ? 1 : 0);
        written = true;
    }
    if (!saveSubControlState) return written;
    for (const auto& command : stateItems_) {
        if ((command->flags & YCommand::kSwitch) == 0 || command->name.IsEmpty()) continue;
        YVariant v;
        v.SetInt8(command->IsOn() ? 1 : 0);
        node.SetAttribute(AttributeName(command->name), v);
        written = true;
    }
    // A node that held no elements before gets one per child without searching.
    const bool fresh = node.ChildCount() == 0;
    for (YControl* child : children_) {
        if (!KeepsState(*child)) continue;
        YXmlNode* sub = fresh ? node.AddChild(child->Name()) : node.GetOrAddSubItem(child->Name());
        if (child->SaveState(*sub)) {
            written = true;
        } else {
            node.RemoveChild(sub, false);
        }
    }
    return written;
}

void YControl::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    RaiseStateLoaded();
}

void YControl::RaiseStateLoaded() {
    YControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}

void YControl::LoadBaseState(YXmlNode& node) {
    if (topWindow_) {
        if (YVariant* v = Find(node, "collapsed")) SetCollapsed(v->ToInt() != 0);
        const Pair size = saveWindowSize ? ReadPair(node, "WindowSize") : Pair{};
        const Pair pos = saveWindowPos ? ReadPair(node, "WindowPos") : Pair{};
        if (native_ != nullptr && windowSystem_ != nullptr) {
            const YWindowSystem::ScreenRect area = pos.found ? windowSystem_->GetWorkArea(pos.x, pos.y)
                                                             : windowSystem_->GetWorkAreaOfWindow(native_->handle);
            if (size.found && size.x > 0 && size.y > 0) {
                // Cut to the work area; the window's layout grows it to its minimal size again
                // (at once while its layout is enabled, else when it is first shown).
                const int32_t areaW = std::max(area.right - area.left + 1, 1);
                const int32_t areaH = std::max(area.bottom - area.top + 1, 1);
                SetSize(std::min(size.x, areaW), std::min(size.y, areaH));
            }
            savedPlacePending_ = false;
            if (pos.found && size.found && size.x > 0 && size.y > 0) {
                // The saved place wins over centring. A window that opens at another size than
                // it was saved with (another scale, another screen, content that grew) keeps the
                // saved place's centre, so a window that was centred is centred again: placed
                // for its size now, and moved by its next layout (at the latest its show, which
                // measures every control anyway) if that gives it another. Measuring the window
                // here as well doubled the cost of loading a window's state.
                MoveWindowTo(pos.x + (size.x - width_) / 2, pos.y + (size.y - height_) / 2);
                savedPlacePending_ = true;
                savedPlace_ = {pos.x, pos.y};
                savedSize_ = {size.x, size.y};
                placedSize_ = {width_, height_};
            } else if (pos.found) {
                MoveWindowTo(pos.x, pos.y);
            }
            if (YVariant* v = Find(node, "maximized")) {
                if (v->ToInt() != 0) MaximizeWindow();
                else if (maximized_) RestoreWindow();
            }
        }
    } else if (collapsible) {
        YVariant* v = Find(node, "collapsed");
        SetCollapsed(v != nullptr && v->ToInt() != 0);
    }
    if (saveSubControlState) {
        for (const auto& command : stateItems_) {
            if ((command->flags & YCommand::kSwitch) == 0) continue;
            if (command->name.IsEmpty() || !node.HasAttribute(AttributeName(command->name))) continue;
            if (command->value.empty()) command->value.resize(1);
            command->value[0] = node.GetAttribute().ToInt() != 0 ? 1 : 0;
        }
        YXmlNode* next = node.FirstChild();
        for (YControl* child : std::vector<YControl*>(children_)) {
            if (!KeepsState(*child)) continue;
            if (YXmlNode* sub = FindEntry(node, next, child->Name())) child->LoadState(*sub);
            else child->OnStateLoaded();
        }
    }
}

void YControl::OnStateLoaded() {
    for (YControl* child : std::vector<YControl*>(children_)) {
        if (KeepsState(*child)) child->OnStateLoaded();
    }
    RaiseStateLoaded();
}

// ---- The preset protocol's defaults

bool YControl::GetPresetName(YXmlNode* element, YCaptionRef& caption) {
    // Asked once per listed preset: the key is hashed once.
    static const YHashedName kName = YHashedName::FromLiteral("name");
    if (element == nullptr || !element->HasAttribute(kName)) return false;
    const YString name = element->GetAttribute().ToString();
    caption = YCaptionRef(name.IsEmpty() ? YString("Unnamed preset") : name, 24);
    return true;
}

bool YControl::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) {
    if (element == nullptr) return false;
    if (!quiet) {
        YPresetNameEditor* editor = GetPresetNameEditor();
        if (editor == nullptr || !editor->EditPresetNameAndInfo(*element, presetCount, window, name)) return false;
    }
    YXmlNode* state = element->GetOrAddSubItem(YString("state"));
    state->Clear();
    SaveState(*state);
    return true;
}

bool YControl::LoadPreset(YXmlNode* element, YControl*) {
    YXmlNode* state = element != nullptr ? element->FindSubItem(YString("state")) : nullptr;
    if (state == nullptr) return false;
    LoadState(*state);
    Actualise();
    return true;
}

void YControl::OnRandomized() {}

}  // namespace veltrane::inline gui
