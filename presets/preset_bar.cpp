/*
 * Builds the buttons of a preset manager and carries their clicks back to it. The Create functions
 * hand every new command to Register, which sets its order key and help, attaches a
 * BarCommandLink, gives the command to the window and lists it in the manager. A click travels
 * from OnExecute through the link to the stored action, which calls a manager method. When a
 * command is destroyed its link goes too, and OnPresetCommandDestroyed drops the pointers kept in
 * the manager. The clipboard methods pass the settings through an XML node that the owner fills or
 * loads.
 */
#include "presets/preset_bar.h"

#include <functional>
#include <memory>
#include <utility>

#include "core/base/exception.h"
#include "gui/control/attachment_table.h"
#include "gui/control/control.h"
#include "gui/dialogs/message_box.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"
#include "presets/preset_command.h"
#include "presets/preset_manager.h"
#include "presets/preset_text.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

using Action = std::function<void(YControl* control)>;

// What a bar command keeps in an attachment slot: its click, and the notice to the manager when
// the command (and with it this link) goes.
class BarCommandLink final : public YEventReceiver {
public:
    static constexpr int32_t kTag = YAttachmentTable::MakeTag("PBCL");

    BarCommandLink(YCommand& command, Action action) : command_(command), action_(std::move(action)) {}
    // Runs when the command's attachment slot releases the link, which is while the command itself
    // is going. Listeners may use the sender only as an address to compare, not as a working
    // command.
    ~BarCommandLink() override {
        YEventArgs24 record;
        record.sender = &command_;
        Gone.ExecuteImmediately(record);
    }

    void OnExecute(YEventArgs32B& record) {
        auto* control = static_cast<YControl*>(record.sender);
        try {
            action_(control);
        } catch (const YException& error) {
            // The event dispatch would swallow it: a failed save or step would look done.
            ShowErrorMessage(control, error.Message());
        }
    }

    YEvent24 Gone;  // sender: the command, which is being destroyed

private:
    YCommand& command_;
    Action action_;
};

// Links the command to its click and to the manager, hands it to the window and lists it.
YCommand& Register(YPresetManager& manager, YControl* window, std::unique_ptr<YCommand> command, uint8_t order,
                   const char* help, Action action) {
    command->code = order;
    if (help != nullptr) command->helpText = YString(help);
    auto link = std::make_shared<BarCommandLink>(*command, std::move(action));
    command->OnExecute.Connect(link.get(), &BarCommandLink::OnExecute);
    link->Gone.Connect(&manager, &YPresetManager::OnPresetCommandDestroyed);
    // The slot becomes the owner of the link, so the link goes with the command and its reference
    // to the command stays valid for clicks. Both connections are made first, since the move below
    // empties link.
    YCommandAttachment& slot = command->attachments[0];
    slot.tag = BarCommandLink::kTag;
    slot.kind = YAttachmentTable::kObject;
    slot.object = std::move(link);
    // The window takes ownership here and command is empty afterwards, so the list and the caller
    // get the reference that the window returns.
    YCommand& registered = window->AddStateItem(std::move(command));
    manager.commands.push_back(&registered);
    return registered;
}

std::unique_ptr<YCommand> Icon(const char* name, int32_t icon) {
    return std::make_unique<YCommand>(YString(name), YCaptionRef::FromStdIcon(icon, 0), false);
}

}  // namespace

PresetCommand* YPresetManager::CreatePresetBar(YControl* window, int32_t showName, bool menuMode, bool withRandom,
                                               bool withNavigation) {
    showPresetName = showName > 0;
    auto presets = std::make_unique<PresetCommand>(this, YString("Presets"), YCaptionRef::FromStdIcon(111, 0));
    if (showName > 0) {
        // Needs a non-null currentPreset whenever the name is shown; an empty name falls back to
        // the title.
        const YString& caption = currentPreset->name.IsEmpty() ? title : currentPreset->name;
        presets->wideCaption = YCaptionRef::FromTextAndStdIcon(caption, 111, 1);
        presets->flags2 |= YCommand::kUsesWideCaption;
        presets->maxWidth = preset_bar::kPresetsMaxWidth;
        presets->buttonValue = preset_bar::kPresetsLayoutValue;
    }
    // Taken before the move into Register, because Register returns only a YCommand and Destroyed
    // belongs to the derived class.
    PresetCommand* presetsCommand = presets.get();
    presetsCommand->Destroyed.Connect(this, &YPresetManager::OnPresetCommandDestroyed);
    // last follows the rightmost button so far and receives the gap at the end. Without navigation
    // and random it stays on Presets; with navigation and random but no name it ends on Random;
    // with navigation and the name it ends on Create.
    YCommand* last = &Register(*this, window, std::move(presets), preset_bar::kOrderPresets,
                               "<name><img icon=presets /> Presets</name> button displays a window where you can load "
                               "and manage available presets. Hold <control>Ctrl</control> when clicking to load a "
                               "random preset instead.",
                               [this, menuMode](YControl* control) {
                                   if (menuMode) ShowPresetMenu(control, false);
                                   else OnPresetsClick(control);
                               });
    presetCommand = presetsCommand;
    if (withNavigation) {
        Register(*this, window, Icon("Previous", 9), preset_bar::kOrderPrevious,
                 "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.",
                 [this](YControl* control) { StepPreset(control, -1); });
        last = &Register(*this, window, Icon("Next", 8), preset_bar::kOrderNext,
                         "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.",
                         [this](YControl* control) { StepPreset(control, 1); });
    }
    if (withRandom)
        last = &Register(*this, window, Icon("Random", 112), preset_bar::kOrderRandom,
                         "<name><img icon=randomize> Randomize</name> button loads a random preset.",
                         [this](YControl* control) { LoadRandomPreset(control); });
    if (withNavigation && showName > 0) {
        if (GlobalGuiSettings().secretFeatures.load() != 0)
            last = &Register(*this, window, Icon("Save", 36), preset_bar::kOrderSave,
                             "<name><img icon=save> Save</name> button replaces the current preset.",
                             [this](YControl* control) { SaveCurrentPreset(control); });
        last = &Register(*this, window, Icon("Create", 12), preset_bar::kOrderCreate, nullptr,
                         [this](YControl* control) { OnCreateClick(control); });
    }
    last->flags2 |= preset_bar::kSeparator;
    return presetsCommand;
}

void YPresetManager::CreateClipboardButtons(YControl* window) {
    Register(*this, window, Icon("Copy", 63), preset_bar::kOrderClipboard,
             "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.",
             [this](YControl* control) { ClipboardCopy(control); });
    // Copy and Paste share one order key, so they must be registered in this order; only Paste
    // gets the gap, which keeps the pair together.
    Register(*this, window, Icon("Paste", 64), preset_bar::kOrderClipboard,
             "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.",
             [this](YControl* control) { ClipboardPaste(control); })
        .flags2 |= preset_bar::kSeparator;
}

YCommand* YPresetManager::CreateRandomButton(YControl* window, bool textCaption, bool connect) {
    auto command = std::make_unique<YCommand>(YString("Random"),
                                              textCaption ? YCaptionRef(YString("Random"), 24)
                                                          : YCaptionRef::FromStdIcon(112, 0),
                                              false);
    // An unconnected button still needs a callable action: calling an empty std::function would
    // throw std::bad_function_call on the click.
    Action action = [](YControl*) {};
    if (connect) action = [this](YControl*) { Randomize(); };
    YCommand& registered =
        Register(*this, window, std::move(command), preset_bar::kOrderRandomizer,
                 "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.",
                 std::move(action));
    registered.flags2 |= preset_bar::kSeparator;
    return &registered;
}

void YPresetManager::OnPresetCommandDestroyed(YEventArgs24& record) {
    // Only the command that goes is forgotten; the other commands of its window follow as they
    // go, and the commands of other windows stay.
    auto* command = static_cast<YCommand*>(record.sender);
    // The Presets command arrives here twice, first through its own Destroyed and then through the
    // link's Gone. The second pass finds nothing left to clear, and the pointer is only compared.
    if (command == presetCommand) presetCommand = nullptr;
    std::erase(commands, command);
}

void YPresetManager::OnCreateClick(YControl* control) {
    if (!IsBound()) return;
    try {
        CreatePreset(control, RandomPresetName());
    } catch (const YException& error) {
        ShowErrorMessage(control, error.Message());
    }
}

// ---- the clipboard ----

bool YPresetManager::ClipboardCopy(YControl* control) {
    if (!IsBound() || owner == nullptr) return false;
    bool copied = false;
    ExceptionGuard("YPresetManager::ClipboardCopy", [&] {
        YXmlNode settings(presetSetName);
        owner->SavePreset(&settings, 0, control, true, YString());
        // Without a control there are no modifiers to ask for, which counts as Alt not held;
        // holding Alt passes false to CopyToClipboard.
        const bool alt = control != nullptr && (control->GetKeyModifiers() & InputEvent::kAlt) != 0;
        settings.CopyToClipboard(!alt);
        // Set last, so an exception in any earlier step leaves the result false.
        copied = true;
    });
    return copied;
}

bool YPresetManager::ClipboardPaste(YControl* control) {
    if (!IsBound() || owner == nullptr) return false;
    bool loaded = false;
    QuietGuard("YPresetManager::ClipboardPaste", [&] {
        YXmlNode settings;
        settings.PasteFromClipboard();
        // Leaves only the lambda: a refused document gives false and no announcement.
        if (!owner->LoadPreset(&settings, control)) return;
        // Set before the announcement, so the settings count as loaded even when the announcement
        // throws.
        loaded = true;
        AnnouncePresetLoaded();
    });
    return loaded;
}

}  // namespace veltrane::inline presets
