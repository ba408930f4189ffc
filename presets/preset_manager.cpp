#include "presets/preset_manager.h"

#include <utility>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/random.h"
#include "core/text/text_compare.h"
#include "gui/control/control.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/window/gpu_settings.h"
#include "io/files/file.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_command.h"
#include "presets/preset_exchange.h"
#include "presets/preset_file.h"
#include "presets/preset_services.h"
#include "presets/sorting.h"
#include "xml/module/module.h"

namespace veltrane::inline presets {

namespace {

YString Joined(const YString& a, const char* b) {
    YString out(a);
    out.Append(YString(b));
    return out;
}

const YHashedName kManagerNameKey = YHashedName::FromLiteral("name");
const YHashedName kManagerFolderNameKey = YHashedName::FromLiteral("Name");
const YHashedName kManagerCompressedKey = YHashedName::FromLiteral("compressed");
constexpr uint8_t kManagerPresetDocument = 1;

bool IsManagerNodeNamed(const YXmlNode& node, const char* name) {
    return node.Name().CompareNoCase(0, YString(name), 0, INT32_MAX) == 0;
}

YString ManagerAttributeText(const YXmlNode& node, const YHashedName& name) {
    YString out;
    node.GetAttributeText(out, name, YString());
    return out;
}

bool HasAttribute(const YXmlNode& node, const YHashedName& name) { return node.Attributes().Find(name) != nullptr; }

bool SecretFeatures() { return GlobalGuiSettings().secretFeatures.load() != 0; }

YXmlNode& Topmost(YXmlNode& node) {
    YXmlNode* top = &node;
    while (top->Parent() != nullptr) top = top->Parent();
    return *top;
}

// The first child element of that kind whose attribute equals the text exactly.
YXmlNode* FindChild(const YXmlNode& folder, const char* element, const YHashedName& attribute, const YString& text) {
    for (YXmlNode* child = folder.FirstChild(); child != nullptr; child = child->NextSibling())
        if (IsManagerNodeNamed(*child, element) && HasAttribute(*child, attribute) &&
            ManagerAttributeText(*child, attribute) == text)
            return child;
    return nullptr;
}

// The value of a compressed preset loaded as a tree.
void Expand(const YXmlNode& preset, YXmlNode& target) {
    YMemoryStream bytes;
    preset.WriteValueToStream(bytes, false);
    bytes.Seek(0, 0);
    target.Load(bytes);
}

}  // namespace

YPresetManager::YPresetManager()
    : exchangeAddress(PresetExchangeAddress()),
      title(YString("Presets")),
      controlOwner_(nullptr),
      self_(std::make_shared<YPresetManager*>(this)) {}

YPresetManager::~YPresetManager() {
    *self_ = nullptr;
    ClosePresetsWindow();
}

void YPresetManager::DeleteWindow(YControl* window) {
    if (window == nullptr) return;
    window->BeforeDestroy();
    delete window;
}

void YPresetManager::Setup(PresetOwner* newOwner, const YString& name, YControl* newEditor, const YString& file) {
    owner = newOwner;
    editor = newEditor;
    if (CompareTextNoCase(name, presetSetName) == 0 && CompareTextNoCase(file, presetFile) == 0) return;
    presetTree.Clear();
    presetSetName = name;
    presetFile = file;
    keepUnreadable_ = false;
    ClosePresetsWindow();
}

void YPresetManager::Setup(YControl* ownerControl, const YString& name, YControl* newEditor, const YString& file) {
    controlOwner_.control = ownerControl;
    Setup(ownerControl != nullptr ? &controlOwner_ : nullptr, name, newEditor, file);
}

void YPresetManager::GetUserFileName(YString& out) const {
    if (presetFile.IsEmpty()) {
        out = Joined(presetSetName, ".presets");
        return;
    }
    int32_t cut = -1;
    for (char16_t separator : {u'\\', u'/'}) {
        for (int32_t i = presetFile.Length() - 1; i >= 0 && cut < 0; --i)
            if (presetFile[i] == separator) cut = i;
        if (cut >= 0) break;
    }
    out = presetFile.Substring(cut + 1, presetFile.Length());
}

void YPresetManager::GetFactoryFileName(YString& out) const { out = Joined(presetSetName, "presets.xml"); }

void YPresetManager::GetUserFilePath(YString& out, bool allUsers) const {
    if (!presetFile.IsEmpty()) {
        out = presetFile;
        return;
    }
    YString name;
    GetUserFileName(name);
    out = allUsers ? YModule::GetDataPath_File_Global(name) : YModule::GetDataPath_File_User(name, false);
}

void YPresetManager::GetFactoryFilePath(YString& out) const {
    if (!presetFile.IsEmpty()) {
        out = YString();
        return;
    }
    YString name;
    GetFactoryFileName(name);
    out = YModule::GetDataPath_File_User(name, false);
}

void YPresetManager::StampFile() {
    if (!IsBound()) return;
    QuietGuard("LoadXML test cache", [&] {
        presetFileSize = YFile::GetFileSize(presetFilePath);
        YDateTime written = presetFileTime;
        YFile::GetFileTime(presetFilePath, nullptr, &written, nullptr);
        presetFileTime = written;
    });
}

bool YPresetManager::StampMatchesFile() const {
    if (YFile::GetFileSize(presetFilePath) != presetFileSize) return false;
    YDateTime written;
    if (!QuietGuard("LoadXML test cache", [&] { YFile::GetFileTime(presetFilePath, nullptr, &written, nullptr); }))
        return false;
    return YDateTime::Compare(written, presetFileTime) == 0;
}

void YPresetManager::LoadPresets() {
    if (!IsBound()) return;
    GetUserFilePath(presetFilePath, false);
    if (presetTree.ChildCount() > 0 || presetTree.Attributes().Count() > 0) {
        bool unchanged = false;
        QuietGuard("LoadXML test cache", [&] { unchanged = StampMatchesFile(); });
        if (unchanged) return;
    }
    const YString rootName = Joined(presetSetName, "presets");
    presetTree.SetName(rootName);
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | kManagerPresetDocument));

    // Everything is read into a fresh tree, so a file that fails half-way leaves nothing of it.
    YXmlNode fresh(rootName);
    bool loaded = false;
    try {
        fresh.LoadOwnFile(presetFilePath);
        loaded = true;
    } catch (const YException& e) {
        if (YFile::Exists(presetFilePath)) ReportSwallowed("YPresetManager::LoadPresets", e);  // no file yet: quiet
    }
    bool fallBack = false;
    if (loaded) {
        keepUnreadable_ = false;
        presetTree.TakeContent(fresh);
        if (CompactPresetTree(presetTree) > 0) {
            try {
                presetTree.SaveFile(presetFilePath, false);
            } catch (const YException&) {
                fallBack = !YFile::Exists(presetFilePath);
            }
        }
    } else if (YFile::Exists(presetFilePath)) {
        // Unreadable: the tree stays as it was, and the first write keeps the file aside.
        keepUnreadable_ = true;
    } else {
        fallBack = true;
    }
    if (fallBack) {
        YString factory;
        GetFactoryFilePath(factory);
        bool done = false;
        if (!factory.IsEmpty()) {
            YXmlNode factoryTree(rootName);
            try {
                factoryTree.LoadFile(factory);
                presetTree.TakeContent(factoryTree);
                done = true;
            } catch (const YException& e) {
                if (YFile::Exists(factory)) ReportSwallowed("YPresetManager::LoadPresets factory", e);
            }
        }
        YString twin;
        GetUserFilePath(twin, true);
        if (!done && YFile::Exists(twin)) {
            YXmlNode twinTree(rootName);
            try {
                twinTree.LoadFile(twin);
                presetTree.TakeContent(twinTree);
            } catch (const YException& e) {
                ReportSwallowed("YPresetManager::LoadPresets backup", e);
            }
        }
    }
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | kManagerPresetDocument));
    StampFile();
}

void YPresetManager::WritePresetFile() {
    if (!IsBound()) return;
    if (presetFilePath.IsEmpty()) GetUserFilePath(presetFilePath, false);
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | kManagerPresetDocument));
    CompactPresetTree(presetTree);
    if (keepUnreadable_ && YFile::Exists(presetFilePath)) {
        // Rename never replaces, so an older kept copy stays too.
        YString kept = Joined(presetFilePath, ".unreadable");
        for (int32_t n = 2; YFile::Exists(kept) && n < 1000; ++n) {
            kept = Joined(presetFilePath, ".unreadable");
            kept.Append(YString::FromInt(n));
        }
        YFile::Rename(presetFilePath, kept, false);
    }
    keepUnreadable_ = false;
    presetTree.SaveFile(presetFilePath, false);
    StampFile();
}

void YPresetManager::ReloadPresets() {
    if (!IsBound()) return;
    GetUserFilePath(presetFilePath, false);
    // A fresh tree, so that a file that cannot be read leaves the presets as they were.
    YXmlNode fresh(Joined(presetSetName, "presets"));
    bool loaded = false;
    try {
        fresh.LoadOwnFile(presetFilePath);
        loaded = true;
    } catch (const YException& e) {
        if (YFile::Exists(presetFilePath)) ReportSwallowed("YPresetManager::ReloadPresets", e);
    }
    if (loaded) {
        presetTree.TakeContent(fresh);
        if (CompactPresetTree(presetTree) > 0)
            ExceptionGuard("YPresetManager::ReloadPresets", [&] { presetTree.SaveFile(presetFilePath, false); });
    }
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | 1));
    StampFile();
}


// ---- Lists and paths ----

void YPresetManager::CollectPresets(const YXmlNode& folder, std::vector<YXmlNode*>& list, bool topLevel) const {
    const YXmlNode* skipped[2] = {nullptr, nullptr};
    if (topLevel && !SecretFeatures()) {
        skipped[0] = FindChild(folder, "Directory", kManagerFolderNameKey, YString("Randomizer"));
        skipped[1] = FindChild(folder, "Directory", kManagerFolderNameKey, YString("Randomizer Multi"));
    }
    std::vector<YXmlNode*> folders;
    for (YXmlNode* child = folder.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (IsManagerNodeNamed(*child, "preset")) list.push_back(child);
        else if (IsManagerNodeNamed(*child, "Directory") && child != skipped[0] && child != skipped[1])
            folders.push_back(child);
    }
    SortNodesByName(folders);
    for (YXmlNode* sub : folders) CollectPresets(*sub, list, false);
}

int32_t YPresetManager::FindPresetIndex(const YXmlNode& folder, const std::vector<YXmlNode*>& list,
                                        const YString& path) const {
    if (path.IsEmpty()) return -1;
    const int32_t count = static_cast<int32_t>(list.size());
    if (path[0] == u'~') {
        // A decimal number with an optional '-', read as far as it goes.
        int32_t i = 1;
        const bool negative = i < path.Length() && path[i] == u'-';
        if (negative) ++i;
        int64_t number = 0;
        for (; i < path.Length() && path[i] >= u'0' && path[i] <= u'9'; ++i) {
            number = number * 10 + (path[i] - u'0');
            if (number > INT32_MAX) return -1;
        }
        if (negative) number = -number;
        return number >= 0 && number < count ? static_cast<int32_t>(number) : -1;
    }
    const YXmlNode* current = &folder;
    int32_t start = 0;
    for (;;) {
        const int32_t cut = path.Find(YString("~"), start);
        if (cut < 0) break;
        current = FindChild(*current, "Directory", kManagerFolderNameKey, path.Substring(start, cut - start));
        if (current == nullptr) return -1;
        start = cut + 1;
    }
    const YXmlNode* preset = FindChild(*current, "preset", kManagerNameKey, path.Substring(start, path.Length() - start));
    if (preset == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (list[static_cast<size_t>(i)] == preset) return i;
    return -1;
}

YString YPresetManager::GetPresetPath(const YXmlNode& preset, const std::vector<YXmlNode*>& list) const {
    if (!HasAttribute(preset, kManagerNameKey)) {
        int32_t index = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == &preset) {
                index = static_cast<int32_t>(i);
                break;
            }
        YString out("~");
        out.Append(YString::FromInt(index));
        return out;
    }
    YString out = ManagerAttributeText(preset, kManagerNameKey);
    for (const YXmlNode* folder = preset.Parent(); folder != nullptr && folder->Parent() != nullptr;
         folder = folder->Parent()) {
        YString prefix = ManagerAttributeText(*folder, kManagerFolderNameKey);
        prefix.Append(YString("~"));
        prefix.Append(out);
        out = std::move(prefix);
    }
    return out;
}

// ---- Loading presets ----

void YPresetManager::GetPresetSettings(const YXmlNode& preset, YXmlNode& settings) const {
    if (HasAttribute(preset, kManagerCompressedKey)) Expand(preset, settings);
    else settings.Assign(preset);
}

void YPresetManager::CopySharedAttributes(const YXmlNode& preset, YXmlNode& settings) {
    for (int32_t i = 0; i < kSharedAttributes; ++i) {
        YString text("SharedAttribute");
        text.Append(YString::FromInt(i));
        YHashedName name;
        name.Set(text);
        const YXmlAttribute* found = preset.Attributes().Find(name);
        if (found == nullptr && preset.Parent() != nullptr) found = preset.Parent()->Attributes().Find(name);
        if (found == nullptr) return;
        settings.SetAttribute(name, found->value);
    }
}

bool YPresetManager::ApplyPreset(YXmlNode& preset, YControl* control) {
    YXmlNode expanded;
    YXmlNode* node = &preset;
    if (HasAttribute(preset, kManagerCompressedKey)) {
        Expand(preset, expanded);  // an undecodable value throws to the caller
        CopySharedAttributes(preset, expanded);
        node = &expanded;
    }
    // The mark goes back to what it was: the presets tree keeps its own.
    YXmlNode& root = Topmost(*node);
    const uint8_t marks = root.Marks();
    root.SetMarks(static_cast<uint8_t>(marks | kManagerPresetDocument));
    bool loaded = false;
    try {
        loaded = owner != nullptr && owner->LoadPreset(node, control);
    } catch (const YException&) {
        loaded = false;
    }
    root.SetMarks(marks);
    if (loaded) AnnouncePresetLoaded();
    return loaded;
}

void YPresetManager::AnnouncePresetLoaded() {
    YEventArgs24 record;
    record.sender = editor;
    PresetLoaded.ExecuteImmediately(record);
    if (editor != nullptr) {
        editor->ComputeMinimalSize();
        editor->UpdateLayout();
    }
}

bool YPresetManager::LoadPresetList(std::vector<YXmlNode*>& list, bool topLevel) {
    if (!IsBound()) return false;
    LoadPresets();
    CollectPresets(presetTree, list, topLevel);
    return !list.empty();
}

void YPresetManager::TakeAsCurrent(YXmlNode& preset, const std::vector<YXmlNode*>& list, YControl* control) {
    ApplyPreset(preset, control);
    currentPreset->path = GetPresetPath(preset, list);
    currentPreset->name = ManagerAttributeText(preset, kManagerNameKey);
    UpdatePresetButton();
}

bool YPresetManager::StepPreset(YControl* control, int32_t step) {
    std::vector<YXmlNode*> list;
    if (!LoadPresetList(list, true)) return false;
    const int64_t count = static_cast<int64_t>(list.size());
    int64_t i = static_cast<int64_t>(FindPresetIndex(presetTree, list, currentPreset->path)) + step;
    if (i < 0) {
        i += 100 * count;
        if (i <= 0) i = 0;
    }
    TakeAsCurrent(*list[static_cast<size_t>(i % count)], list, control);
    ClosePresetsWindow();
    return true;
}

bool YPresetManager::LoadRandomPreset(YControl* control) {
    std::vector<YXmlNode*> list;
    if (!LoadPresetList(list, true)) return false;
    const uint32_t count = static_cast<uint32_t>(list.size());
    YXmlNode* chosen = nullptr;
    for (int32_t draw = 0; draw < 10; ++draw) {
        chosen = list[NextRandom32() % count];
        const YString path = GetPresetPath(*chosen, list);
        if (CompareTextNoCase(path, currentPreset->path) != 0) break;
    }
    TakeAsCurrent(*chosen, list, control);
    YEventArgs24 record;
    record.sender = this;
    RandomPresetLoaded.ExecuteImmediately(record);
    ClosePresetsWindow();
    return true;
}

bool YPresetManager::SaveCurrentPreset(YControl* control) {
    std::vector<YXmlNode*> list;
    if (!LoadPresetList(list, false)) return false;
    const int32_t index = FindPresetIndex(presetTree, list, currentPreset->path);
    if (index < 0) throw YException(YString("No preset is selected."), 0);
    YXmlNode& preset = *list[static_cast<size_t>(index)];
    preset.DestroyChildren();
    preset.Value().SetText(YString());
    preset.RemoveAttribute(kManagerCompressedKey);
    if (owner != nullptr) owner->SavePreset(&preset, static_cast<int32_t>(list.size()), control, true, YString());
    WritePresetFile();
    return true;
}

bool YPresetManager::AppendPreset(YControl* control, bool quiet, const YString& name, bool setName) {
    LoadPresets();
    YXmlNode* preset = presetTree.AddChild(YString("preset"));
    bool saved = false;
    try {
        saved = owner != nullptr && owner->SavePreset(preset, 0, control, quiet, name);
    } catch (...) {
        presetTree.RemoveChild(preset, false);
        throw;
    }
    if (!saved) {
        // Nothing was filled in: the empty element would only stand in the lists.
        presetTree.RemoveChild(preset, false);
        return false;
    }
    if (setName) {
        YVariant value;
        value.SetText(name);
        preset->SetAttribute(kManagerNameKey, value);
    }
    WritePresetFile();
    return true;
}

YString YPresetManager::CreatePreset(YControl* control, const YString& name) {
    if (!IsBound()) return YString();
    AppendPreset(control, true, name, true);
    return name;
}

bool YPresetManager::AddPreset(YControl* control, const YString& suggestedName) {
    if (!IsBound()) return false;
    return AppendPreset(control, false, suggestedName, false);
}

// ---- Presets menu and window ----

YMenu* YPresetManager::ShowPresetMenu(YControl* menuOwner, bool withEdit) {
    if (!IsBound() || menuOwner == nullptr) return nullptr;
    LoadPresets();
    PresetManagerServices& services = GetPresetManagerServices();
    const bool expand = owner != nullptr && owner->SupportsCompressedPresets();
    std::vector<std::unique_ptr<YMenuItem>> rows;
    int64_t index = 0;
    for (YXmlNode* child = presetTree.FirstChild(); child != nullptr && index < kMenuPresets;
         child = child->NextSibling()) {
        if (!IsManagerNodeNamed(*child, "preset")) continue;
        YCaptionRef caption;
        caption.Detach();
        YXmlNode expanded;
        YXmlNode* node = child;
        if (expand && HasAttribute(*child, kManagerCompressedKey)) {
            Expand(*child, expanded);
            node = &expanded;
        }
        if (owner != nullptr) owner->GetPresetName(node, caption);
        rows.push_back(services.MenuItemCaptionValue(caption, index));
        ++index;
    }
    rows.push_back(std::make_unique<YMenuItem>(YString("Add"), YString("Creates a new preset using current settings."), 12,
                                               kMenuAdd));
    rows.push_back(std::make_unique<YMenuItem>(YString("Presets"), YString("Displays a full presets window."), 111,
                                               kMenuPresetsWindow));
    if (withEdit)
        rows.push_back(std::make_unique<YMenuItem>(YString("Edit"), YString("Displays an editor for current settings."),
                                                   48, kMenuEdit));
    menuInvoker = menuOwner;
    // The choice arrives later: it reaches this manager only while it lives (and the menu's
    // opener only while that lives, which the menu itself sees to).
    std::weak_ptr<YPresetManager*> self = self_;
    YMenu* menu = ShowPopupMenu(*menuOwner, YString("Menu"), std::move(rows), 1, [self](int32_t value) {
        std::shared_ptr<YPresetManager*> manager = self.lock();
        if (!manager || *manager == nullptr) return;
        YEventArgs24 record;
        record.value = value;
        (*manager)->OnPresetMenuChoice(record);
    });
    menu->UpdateWindow();
    return menu;
}

void YPresetManager::OnPresetMenuChoice(YEventArgs24& record) {
    const int64_t value = record.value;
    if (value >= 0 && value < kMenuAdd) {
        ApplyPreset(*FindRootPreset(static_cast<int32_t>(value)), menuInvoker);
    } else if (value == kMenuAdd) {
        AddPreset(menuInvoker, YString());
    } else if (value == kMenuPresetsWindow) {
        ShowPresetsWindow(menuInvoker, false);
    } else if (value == kMenuEdit) {
        YEventArgs24 edit;
        EditRequested.Post(&GlobalEventQueue(), edit);
    }
}

YXmlNode* YPresetManager::FindRootPreset(int32_t index) {
    if (index >= 0) {
        int32_t seen = 0;
        for (YXmlNode* child = presetTree.FirstChild(); child != nullptr; child = child->NextSibling())
            if (IsManagerNodeNamed(*child, "preset") && seen++ == index) return child;
    }
    throw YException(YString(), YString("Preset hasn't been found."), 0);
}

void YPresetManager::CopyRootPreset(int32_t index, YXmlNode& target) {
    YXmlNode* preset = FindRootPreset(index);
    if (HasAttribute(*preset, kManagerCompressedKey)) {
        Expand(*preset, target);
        CopySharedAttributes(*preset, target);
    } else {
        target.Assign(*preset);
    }
}

void YPresetManager::ShowPresetsWindow(YControl* windowOwner, bool modal) {
    YControl* shown = presetWindow.get();
    if (shown != nullptr && shown->Width() > 0 && shown->Height() > 0 && shown->IsVisibleRecursive()) {
        ClosePresetsWindow();
        return;
    }
    std::unique_ptr<YControl> window = MakePresetWindow(*this, windowOwner);
    ClosePresetsWindow();
    presetWindow.reset(window.release());
    YControl* top = windowOwner != nullptr ? windowOwner->TopWindow() : nullptr;
    if (modal || (top != nullptr && top->modal)) presetWindow->ShowModalAsync();
    else presetWindow->ShowWindow();
}

void YPresetManager::ClosePresetsWindow() { presetWindow.reset(); }

// ---- Services of the editors ----

void YPresetManager::UpdatePresetButton() { GetPresetManagerServices().UpdatePresetButton(*this); }

bool YPresetManager::OnPresetsClick(YControl* control) {
    return GetPresetManagerServices().OnPresetsClick(*this, control);
}

}  // namespace veltrane::inline presets
