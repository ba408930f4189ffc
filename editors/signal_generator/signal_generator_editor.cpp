/*
 * Runs the signal-generator editor control around a generator it creates and owns. Edits land in
 * the generator's pending settings; OnValueChange then either applies them and recomputes at once
 * or posts a recompute request to the global queue, and afterwards notifies the editor's own
 * listeners. Presets travel through a preset manager that normally belongs to the generator's
 * binding, which exists only if InstallSignalGeneratorEditor ran before the generator was made;
 * otherwise the editor builds its own manager. The extra windows come from one replaceable factory
 * shared by all editors and guarded by a mutex.
 */
#include "editors/signal_generator/signal_generator_editor.h"

#include <mutex>
#include <utility>

#include "audio/generator/signal_generator.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/step_sequencer_editor.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/preset_name_editor.h"
#include "gui/definitions/control_creators.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/knob.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::editors {
namespace {

constexpr const char* kGeneratorSettingsName = "YOscivane";

// A function-local static is built on first use, so a factory can be installed even during static
// initialisation. The reference itself is unprotected: callers hold WindowFactoryLock while they
// use it.
GeneratorWindowFactory& WindowFactory() {
    static GeneratorWindowFactory factory;
    return factory;
}

std::mutex& WindowFactoryLock() {
    static std::mutex lock;
    return lock;
}

const char* WindowClassName(GeneratorWindowKind kind) {
    switch (kind) {
        case GeneratorWindowKind::kAdvancedSettings: return "OscillatorAdvancedSettings";
        case GeneratorWindowKind::kCustomShape: return "CustomShapeEditorWindow";
        case GeneratorWindowKind::kHarmonicsGenerator: return "HarmonicsGeneratorWindow";
    }
    // Reached only when kind holds a value outside the enumeration.
    return "GeneratorWindow";
}

/// The generator as the owner of its presets: a preset holds the generator's settings.
class GeneratorPresetOwner final : public PresetOwner {
public:
    // The generator is borrowed and must outlive this owner.
    explicit GeneratorPresetOwner(audio::SignalGenerator* generator) : generator_(generator) {}
    bool SupportsCompressedPresets() override { return false; }
    bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) override {
        YString name;
        // A missing or nameless preset returns false and leaves the caller's caption untouched.
        if (preset == nullptr || !audio::GetPresetName(*preset, name)) return false;
        caption = YCaptionRef(name, 24);
        return true;
    }
    bool SavePreset(YXmlNode* preset, int32_t presetCount, YControl* control, bool quiet, const YString& name) override {
        if (preset == nullptr) return false;
        // A quiet save skips the name dialog. Otherwise a missing or cancelled dialog ends the
        // save here, before the generator's settings are written into the node.
        if (!quiet) {
            YPresetNameEditor* names = GetPresetNameEditor();
            if (names == nullptr || !names->EditPresetNameAndInfo(*preset, presetCount, control, name)) return false;
        }
        YXmlExchange exchange(*preset, YXmlExchange::kSave);
        generator_->ExchangeSettings(exchange);
        return true;
    }
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        if (preset == nullptr) return false;
        return generator_->LoadPreset(*preset);
    }
    void OnRandomized() override {}

private:
    audio::SignalGenerator* generator_;
};

}  // namespace

// Connects a generator to a preset manager through the audio side's interface, so the manager
// lives with the generator and an editor attaches to it later by setting manager.editor.
class GeneratorPresetBinding final : public audio::PresetBinding {
public:
    void Setup(void* owner, const YString& settingsName) override {
        // The cast is unchecked, so owner must really be a SignalGenerator.
        owner_ = std::make_unique<GeneratorPresetOwner>(static_cast<audio::SignalGenerator*>(owner));
        manager.Setup(owner_.get(), settingsName, nullptr, YString());
    }
    YEvent24& ChangeEvent() override { return manager.PresetLoaded; }
    bool EditPresetNameAndInfo(YXmlNode& node) override {
        YPresetNameEditor* names = GetPresetNameEditor();
        // The dialog gets whichever editor is attached at the moment, which is null before one
        // attaches and after it detaches.
        return names != nullptr && names->EditPresetNameAndInfo(node, 0, manager.editor, YString());
    }
    void ExchangeCurrentPreset(YXmlExchange& exchange) override {
        ExchangeCurrentPresetInfo(*manager.currentPreset, exchange);
    }

    // Declared before the manager, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the manager goes first.
    std::unique_ptr<PresetOwner> owner_;
    YPresetManager manager;
};

void SetGeneratorWindowFactory(GeneratorWindowFactory factory) {
    std::lock_guard<std::mutex> hold(WindowFactoryLock());
    WindowFactory() = std::move(factory);
}

// False also after an empty function has been installed, which is how a factory can be taken away.
bool GeneratorWindowFactoryInstalled() {
    std::lock_guard<std::mutex> hold(WindowFactoryLock());
    return static_cast<bool>(WindowFactory());
}

std::unique_ptr<YControl> MakeGeneratorWindow(GeneratorWindowKind kind, audio::SignalGenerator& generator,
                                              SignalGeneratorEditor& editor) {
    GeneratorWindowFactory factory;
    {
        // Only the copy is made under the lock. The factory is called after its release, so it may
        // itself use the functions above without deadlocking on the non-recursive mutex.
        std::lock_guard<std::mutex> hold(WindowFactoryLock());
        factory = WindowFactory();
    }
    if (!factory) YException::NotImplemented(WindowClassName(kind));
    return factory(kind, generator, editor);
}

// Saving writes only the preset's path, and nothing at all when that is empty. Loading therefore
// has to derive the name from the path unless the node carries a name attribute.
void ExchangeCurrentPresetInfo(CurrentPresetInfo& record, YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    const YHashedName idName = YHashedName::FromLiteral("CurrentPresetID");
    if (exchange.Saving()) {
        if (!record.path.IsEmpty()) {
            YVariant id;
            id.SetText(record.path);
            node.SetAttribute(idName, id);
        }
        return;
    }
    node.GetAttributeText(record.path, idName, YString());
    const YHashedName nameName = YHashedName::FromLiteral("CurrentPresetName");
    if (node.HasAttribute(nameName)) {
        node.GetAttributeText(record.name, nameName, YString());
        return;
    }
    const YString& id = record.path;
    int32_t last = -1;
    for (int32_t i = id.Length() - 1; i >= 0; --i) {
        if (id[i] == u'~') {
            last = i;
            break;
        }
    }
    // The name is what follows the last '~': in "Bank~Lead~Soft" that is index 9 of 14 characters,
    // so 4 characters from index 10 give "Soft". Without a '~' the whole path serves as the name,
    // and a trailing '~' gives an empty one.
    record.name = last < 0 ? id : id.Substring(last + 1, id.Length() - last - 1);
}

void InstallSignalGeneratorEditor() {
    audio::SetPresetBindingFactory(
        []() -> std::unique_ptr<audio::PresetBinding> { return std::make_unique<GeneratorPresetBinding>(); });
    SetControlClass(YString("signalgeneratoreditor"),
                    [](YControl& owner) -> YControl* { return new SignalGeneratorEditor(&owner, YString()); });
}

// ---- the control ----

SignalGeneratorEditor::SignalGeneratorEditor(YControl* parent, const YString& name) : YPlainControl(parent, name) {
    SetContentType(5);
    customDepthValue.inc = stepDepthValue.inc = smoothnessValue.inc = 0.00025;
    customDepthValue.maxinc = stepDepthValue.maxinc = smoothnessValue.maxinc = 0.0025;
    // A constructor that throws never gets its destructor run, so the children built so far are
    // deleted in the handler, while the members they point at still exist.
    try {
        ownedGenerator_ = std::make_unique<audio::SignalGenerator>();
        generator = ownedGenerator_.get();
        // The cast yields null when the generator's binding is of another type, and the editor
        // then falls back to a manager of its own.
        if (auto* binding = dynamic_cast<GeneratorPresetBinding*>(&generator->Presets())) {
            presetManager_ = &binding->manager;
        } else {
            ownPresetOwner_ = std::make_unique<GeneratorPresetOwner>(generator);
            ownPresets_ = std::make_unique<YPresetManager>();
            ownPresets_->Setup(ownPresetOwner_.get(), YString(kGeneratorSettingsName), this, YString());
            presetManager_ = ownPresets_.get();
        }
        presetManager_->editor = this;
        BuildControls();
    } catch (...) {
        DeleteChildren();
        throw;
    }
}

// The extra windows go before the children and the generator, since the factory handed them
// references to this editor and its generator.
SignalGeneratorEditor::~SignalGeneratorEditor() {
    DropWindow(harmonicsGeneratorWindow);
    DropWindow(stepSequencerWindow);
    DropWindow(customShapeWindow);
    DropWindow(advancedWindow);
    DeleteChildren();
    // Detaches only if the manager still names this editor, so another editor that has since
    // attached keeps its place.
    if (presetManager_ != nullptr && presetManager_->editor == this) presetManager_->editor = nullptr;
}

// The final loop ends only because deleting a child also removes it from Children(). The graph
// editor pointers are nulled along the way, so a second call finds nothing left to detach.
void SignalGeneratorEditor::DeleteChildren() {
    // The children point at the values, the views and the generator: they go before those
    // members, and the views forget the graph editors first.
    for (YGraphEditor** editor : {&harmonicsViews.magnitudesEditor, &harmonicsViews.phasesEditor}) {
        if (*editor != nullptr) (*editor)->XAxis = nullptr;
        *editor = nullptr;
    }
    // The style's caption bar goes first: its command buttons are children deleted below, and
    // releasing the bar after them would free them a second time.
    StyleInstance().ReleaseControlData(*this);
    while (!Children().empty()) delete Children().back();
}

bool SignalGeneratorEditor::IsShown(YControl* window) {
    return window != nullptr && window->Width() > 0 && window->Height() > 0 && window->IsVisibleRecursive(true);
}

// Mode 0 shows the shape panel and mode 1 the harmonics panel; converting to harmonics is possible
// only from mode 0. Each control may still be null, so each is tested.
void SignalGeneratorEditor::SyncModeControls() {
    if (shapeModeButton != nullptr) shapeModeButton->SetSwitched(generator->Mode == 0);
    if (shapePanel != nullptr) shapePanel->SetVisible(generator->Mode == 0);
    if (harmonicsModeButton != nullptr) harmonicsModeButton->SetSwitched(generator->Mode == 1);
    if (harmonicsPanel != nullptr) harmonicsPanel->SetVisible(generator->Mode == 1);
    if (convertButton != nullptr) convertButton->SetEnabled(generator->Mode == 0);
}

void SignalGeneratorEditor::Actualise() {
    Invalidate();
    for (YKnob* knob : {shapeKnob, customKnob, stepKnob, smoothKnob})
        if (knob != nullptr) static_cast<YControl*>(knob)->Actualise();
    Invalidate();
    SyncModeControls();
}

void SignalGeneratorEditor::Arrange() {
    // Panel visibility is settled before the base class lays out the children.
    SyncModeControls();
    presetManager_->UpdatePresetButton();
    YControl::Arrange();
    Actualise();
}

void SignalGeneratorEditor::GetHelp(YXmlNode& node) {
    YString text = HelpText();
    // The generator's general text is added only to existing help; the attribute is written in
    // either case, if need be empty.
    if (!text.IsEmpty()) text.Append(LibrarySubsystems::Instance().GetText(YString("F_SignalGenerator")));
    YVariant info;
    info.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral("info"), info);
}

void SignalGeneratorEditor::ResetState() {
    YControl::ResetState();
    generator->Reset(true);
    // These starting values must follow Reset, and must precede ApplyPendingSettings, which
    // carries them over to the active block.
    generator->PendingShape.EnvelopeDepth = 0.25;
    generator->PendingShape.StepDepth = 0.25;
    generator->PendingShape.Smoothness = 0.5;
    // The knobs show the pending block, the view the active one: both must agree.
    generator->ApplyPendingSettings();
    generator->Recompute();
}

void SignalGeneratorEditor::WriteDocumentation(void* writer) {
    if (writer == nullptr || harmonicsPanel == nullptr) return;
    // Writing the manual must leave the user's sound alone: keep both blocks of both modes (the
    // settings exchange would keep only the current mode's) and put them back afterwards.
    struct Kept {
        int32_t mode;
        bool regenerate;
        audio::ShapeParameters pendingShape, activeShape;
        audio::HarmonicsParameters pendingHarmonics, activeHarmonics;
    };
    auto kept = std::make_unique<Kept>(Kept{generator->Mode, generator->NeedsRegenerate, generator->PendingShape,
                                            generator->ActiveShape, generator->PendingHarmonics,
                                            generator->ActiveHarmonics});
    // Shared by the normal and the failing path. The settings are all back before Recompute, and
    // the controls are refreshed last so that they show the restored state.
    const auto restore = [&] {
        generator->Mode = kept->mode;
        generator->NeedsRegenerate = kept->regenerate;
        generator->PendingShape = kept->pendingShape;
        generator->ActiveShape = kept->activeShape;
        generator->PendingHarmonics = kept->pendingHarmonics;
        generator->ActiveHarmonics = kept->activeHarmonics;
        generator->Recompute();
        Actualise();
        SyncModeControls();
    };
    try {
        // The conversion comes first because the manual describes the harmonics panel; syncing the
        // controls then makes the panel match the generator's new mode before it is written.
        generator->ConvertToHarmonics();
        Actualise();
        SyncModeControls();
        DocumentationGenerator::WriteWindow(*harmonicsPanel, *static_cast<DocumentationWriter*>(writer), YString("#"), 1);
        generator->Mode = 0;
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool SignalGeneratorEditor::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    // A top window stores the generator's settings only when saveSubControlState asks for it; an
    // embedded editor stores them every time.
    if (IsTopWindow() && !saveSubControlState) return true;
    YXmlNode* child = node.GetOrAddSubItem(YString("value"));
    YXmlExchange exchange(*child, YXmlExchange::kSave);
    generator->ExchangeSettings(exchange);
    return true;
}

void SignalGeneratorEditor::OnValueChange(YEventArgs24&) {
    // Passing false leaves InterpolateShapeChanges out of the decision. The generator gets the
    // edit before the listeners run, though in the deferred case they may run before the
    // recomputation.
    HandEditToGenerator(false);
    Invalidate();
    ExecuteOnChange();
}

void SignalGeneratorEditor::HandEditToGenerator(bool interpolationCondition) {
    // Deferring needs an assign target and an assignable generator. If the caller passes true,
    // InterpolateShapeChanges must be set as well: with it off, true applies the edit at once
    // while false still defers it.
    const bool deferred = generator->AssignTarget != nullptr && generator->Assignable &&
                          (!interpolationCondition || generator->InterpolateShapeChanges);
    if (deferred) {
        generator->NeedsRegenerate = false;
        // The pending settings stay unapplied here; whoever handles the recompute request has to
        // take them over.
        PostOnceToGlobalQueue(generator->GroupEvents[kRecomputeRequestEvent], generator);
        return;
    }
    generator->ApplyPendingSettings();
    generator->Recompute();
}

}  // namespace veltrane::editors
