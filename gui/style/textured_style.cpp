// The textured style object: loading a package, reading its elements, the metric table and the
// instances for other window scales.

#include "gui/style/textured_style.h"

#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "core/path.h"
#include "gui/control/control.h"
#include "gui/style/style_attributes.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

namespace {

// These numbers index metrics_ and layoutBorders_, so each has to stay below kContentTypeCount. A
// type without a constant here, such as 7, keeps the default entry that FillMetrics gives it, with
// a null set.
constexpr int32_t kWindow = 2, kPanel = 3, kControl = 4, kDisplay = 5, kEditor = 6, kButton = 8, kCaptionButton = 9,
                  kCheckBox = 10, kTracker = 11, kVTracker = 12, kRotator = 13, kKnob = 14, kHScrollBar = 15,
                  kVScrollBar = 16, kEdit = 17, kSwitcher = 18, kValue = 19, kSelector = 20, kProgressBar = 21,
                  kTabSet = 22, kMenu = 23, kMenuBar = 24;

// Falls back to 1.0 while there is no GUI object, so the division in GetScaledInstance still has a
// neutral scale.
double BaseScale() {
    YWindows* gui = Gui();
    return gui != nullptr ? gui->GetSystemScale() : 1.0;
}

// The "Style" setting names a file in the styles folder: only a plain file name is taken.
bool IsPlainImageFileName(const YString& name) {
    if (name.Length() == 0) return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        // One separator, colon or embedded zero refuses the whole name: "Dark" passes,
        // "skins/Dark" does not. LoadPackage then goes on as if no name had been given.
        if (c == u'/' || c == u'\\' || c == 0 || c == u':') return false;
    }
    return !(name == YString("..") || name == YString("."));
}

YString PackagePath(const YString& folder, const YString& name) {
    // The extension is appended even if the name already carries it: "Dark" becomes "Dark.ystyle",
    // and "Dark.ystyle" becomes "Dark.ystyle.ystyle".
    YString file(name);
    file.Append(YString(".ystyle"));
    return JoinPath(folder, file);
}

// Copies the file into memory, so that LoadPackage can parse the same bytes twice. The stream
// comes back at position 0; an empty file gives an empty stream.
std::unique_ptr<YMemoryStream> ReadWholeFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    auto memory = std::make_unique<YMemoryStream>();
    const int64_t size = file.GetSize();
    if (size > 0) {
        memory->SetSize(size);
        memory->Seek(0, 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        int64_t got = 0;
        while (got < size) {
            // One Read may deliver fewer bytes than asked for, so the loop goes on from `got`. A
            // read that brings nothing before `size` is reached throws, and no partly filled
            // buffer gets to the parser.
            const int64_t n = file.Read(bytes.data() + got, size - got);
            if (n <= 0) YStream::ThrowIncompleteRead();
            got += n;
        }
        memory->Write(bytes.data(), size);
    }
    memory->Seek(0, 0);
    return memory;
}

}  // namespace

YTexturedStyle::YTexturedStyle() : settings_(YString("settings")) {}

YTexturedStyle::~YTexturedStyle() = default;

void YTexturedStyle::GetServiceInfo(YStyleServiceInfo& info) {
    info.kind = 0;
    info.flag = 1;
    info.name = "YTexturedStyle";
    info.description = "Universal textured style using XML definition";
    info.vendor = "Veltrane";
}

std::unique_ptr<YStyle> YTexturedStyle::Clone() { return std::make_unique<YTexturedStyle>(); }

std::unique_ptr<YTexturedStyle> YTexturedStyle::MakeInstance() { return std::make_unique<YTexturedStyle>(); }

// CaptionTextSpace: textured_metrics.cpp, with the caption bar.

bool YTexturedStyle::CaptionUpperCase(YControl& control) { return control.styleFlags.upperCase; }

// ---- settings ----

void YTexturedStyle::LoadPackage(const YString& requested) {
    const YString folder = GetStylesFolder();
    // A refused name becomes an empty one, so it takes the same way to "Tarnival" as a missing
    // setting.
    YString name = IsPlainImageFileName(requested) ? requested : YString();
    if (name.Length() == 0) name = "Tarnival";
    YString path = PackagePath(folder, name);
    if (!YFile::IsFile(path)) {
        name = "Tarnival";
        path = PackagePath(folder, name);
    }
    // Reached with a missing file only if "Tarnival" has none either, because the step above has
    // already switched the path to it. A package file in the folder therefore wins over the
    // built-in one.
    if (!YFile::IsFile(path) && LibrarySubsystems::Instance().resources.HasResource("ystyle")) {
        // A fresh install has no style file: the built-in package serves.
        LoadBuiltInResources();
        // `name` is "Tarnival" here whatever was requested, and SaveSettings will write that name.
        styleName_ = name;
        return;
    }
    // Read and check the whole package before the loaded one is given up.
    std::unique_ptr<YMemoryStream> bytes = ReadWholeFile(path);
    {
        // A throwaway library takes the trial parse. If it throws, the resources in use and
        // styleName_ are both untouched.
        YResourceLibrary check;
        check.Load(*bytes);
    }
    // The trial parse has moved the stream's position, so the real load needs it back at the
    // start.
    bytes->Seek(0, 0);
    LoadResources(*bytes);
    styleName_ = name;
}

void YTexturedStyle::ListStyles(YArray<YString>& names) {
    // The caller's array may already hold entries; only those the base appends from here on are
    // searched and kept in order.
    const int32_t first = names.Count();
    YBaseStyle::ListStyles(names);
    if (!LibrarySubsystems::Instance().resources.HasResource("ystyle")) return;
    const YString builtIn("Tarnival");
    int32_t at = names.Count();
    // Walks back from the end, and `at` ends on the first listed name that sorts after "Tarnival".
    // With "Blue" and "Zinc" listed from 0, `at` goes from 2 to 1 and stays there, so the new name
    // lands between them. This relies on the base appending its names in order.
    for (int32_t i = names.Count() - 1; i >= first; --i) {
        const int32_t order = names[i].CompareNoCase(0, builtIn, 0, std::max(names[i].Length(), builtIn.Length()));
        if (order == 0) return;
        if (order > 0) at = i;
    }
    // Appending only makes room for one more entry. The loop then moves the later names up one
    // place, starting at the end so that none is overwritten before it has been moved.
    names.Append_String(builtIn);
    for (int32_t i = names.Count() - 1; i > at; --i) names[i] = names[i - 1];
    names[at] = builtIn;
}

void YTexturedStyle::ApplySettings(YXmlNode* settings) {
    if (FixedResources()) return;
    // Null settings are read as an empty node, which leads LoadPackage to "Tarnival".
    YXmlNode empty;
    YXmlNode& node = settings != nullptr ? *settings : empty;
    // The node is copied first and stored only after LoadPackage has returned. A package that
    // cannot be read throws in between and leaves settings_ as it was; the copy also keeps this
    // correct if the caller passes settings_ itself.
    YXmlNode copy(YString("settings"));
    copy.Assign(node);
    LoadPackage(style_attributes::Text(node, "Style"));
    settings_.Assign(copy);
    YBaseStyle::ApplySettings(&node);
}

void YTexturedStyle::SaveSettings(YXmlNode& settings) {
    YBaseStyle::SaveSettings(settings);
    // Writes the name that was really loaded, not the one asked for: after a request for a package
    // that does not exist this is "Tarnival".
    style_attributes::SetText(settings, "Style", styleName_);
}

bool YTexturedStyle::HasSameSettings(const YXmlNode* settings) const {
    // Null settings compare as an empty name, which differs from any loaded package, so the result
    // is then false.
    const YString name = settings != nullptr ? style_attributes::Text(*settings, "Style") : YString();
    if (name.Length() != styleName_.Length() || name.CompareNoCase(0, styleName_, 0, name.Length()) != 0) return false;
    return YBaseStyle::HasSameSettings(settings);
}

// ---- scaled instances ----

YStyleInstance& YTexturedStyle::GetScaledInstance(YControl* window) {
    if (window == nullptr) return *this;
    const double s = window->WindowScale();
    // Scales are computed doubles, so they are matched within a tolerance. An exact comparison
    // could miss an existing instance and build a second one for the same scale.
    if (std::fabs(s - currentScale_) < 1e-10) return *this;
    for (auto& instance : instances_)
        if (std::fabs(s - instance->currentScale_) < 1e-10) return *instance;

    const bool fixed = FixedResources();
    YXmlNode* node = nullptr;
    try {
        // With resources set from outside, "Resize" is read from and written to their root;
        // otherwise the stored settings carry it. In both cases the node belongs to this style and
        // is changed only for the time of the build.
        node = fixed ? static_cast<YXmlNode*>(&GetResources()) : &settings_;
    } catch (const YException&) {
        return *this;
    }
    const bool hadResize = style_attributes::Has(*node, "Resize");
    // GetAttribute without a name reads the attribute that the lookup just before has found, so no
    // other lookup on the node may come between these two lines.
    const YVariant previous = hadResize ? YVariant(node->GetAttribute()) : YVariant();
    const double r = style_attributes::Double(*node, "Resize", 1.0);
    // Tells an absent "Resize" from one that was set: an absent one is removed again, so that it
    // does not stay behind in this style's own node.
    auto putBack = [&] {
        if (hadResize) node->SetAttribute(style_attributes::Name("Resize"), previous);
        else node->RemoveAttribute(style_attributes::Name("Resize"));
    };
    // Keeps the factor already in the node and takes out the base scale. For a window scale of 2,
    // a "Resize" of 0.5 and a base scale of 1.25, the instance gets 2 * 0.5 / 1.25 = 0.8.
    style_attributes::SetDouble(*node, "Resize", s * r / BaseScale());
    try {
        std::unique_ptr<YTexturedStyle> instance = MakeInstance();
        instance->owner = owner;
        instance->instanceScale = instanceScale;
        instance->stylesFolderOverride = stylesFolderOverride;
        if (fixed) {
            // The instance reads its own copy of the package, with the scaled "Resize".
            YMemoryStream bytes;
            GetResources().Save(bytes);
            bytes.Seek(0, 0);
            auto library = std::make_unique<YResourceLibrary>();
            library->Load(bytes);
            instance->SetResources(std::move(library));
        } else {
            // Copies settings_ while it holds the scaled "Resize", and loads the named package
            // again for the instance, so the two styles share no resources.
            instance->ApplySettings(&settings_);
        }
        instance->ReadDefinition(owner);
        // Has to follow ReadDefinition, which sets currentScale_ itself. Without this line the
        // search above would not find the instance by its window scale, and the next call would
        // build another.
        instance->currentScale_ = s;
        // Stored only when complete, so a failed build leaves nothing in the list and the next
        // call tries again. The list holds pointers, so references handed out earlier survive its
        // growth.
        instances_.push_back(std::move(instance));
    } catch (const YException&) {
        putBack();
        return *this;
    }
    putBack();
    return *instances_.back();
}

// ---- the definition ----

void YTexturedStyle::ReadDefinition(YModule* module) {
    // Written as a negated test so that a scale that is not a number also counts as unset.
    // Clearing the instances drops copies made from the old definition; references from
    // GetScaledInstance do not outlive this call.
    if (!(windowScale > 0)) {
        instances_.clear();
        currentScale_ = BaseScale();
    } else {
        currentScale_ = windowScale;
    }
    YBaseStyle::ReadDefinition(module);
    ReadElements(GetResources());
    // Comes last, because the table copies borders from the elements just read and keeps pointers
    // to their image sets.
    FillMetrics();
}

void YTexturedStyle::ReadElements(YXmlNode& root) {
    // An element the package lacks is added to the tree, so the readers get a node in any case.
    // FindSubItem, used for the optional elements, adds nothing and lets a fallback be chosen.
    auto child = [&root](const char* name) -> YXmlNode& { return *root.GetOrAddSubItem(name); };
    const char* panelNames[3] = {"window", "panel", "control"};
    for (int32_t i = 0; i < 3; ++i) {
        panels[i].Clear();
        ReadPanelElement(panels[i], child(panelNames[i]), *this);
    }
    auto readOptionalPanel = [&](int32_t index, const char* name, const PanelElement*& ref) {
        panels[index].Clear();
        // Without an element of its own the display or editor points at the control panel.
        // Painters should go through displayRef and editorRef, since the entry in panels is then
        // empty.
        ref = &panels[kControlPanel];
        if (YXmlNode* node = root.FindSubItem(name)) {
            ReadPanelElement(panels[index], *node, *this);
            ref = &panels[index];
        }
    };
    readOptionalPanel(kDisplayPanel, "display", displayRef);
    readOptionalPanel(kEditorPanel, "editor", editorRef);
    panels[kEditPanel].Clear();
    ReadPanelElement(panels[kEditPanel], child("edit"), *this);
    auto readOptionalSet = [&](StateImageSet& set, const char* name, const StateImageSet*& ref) {
        set.Empty();
        // "value" and "selector" fall back to the background of the edit panel in the same way.
        ref = &panels[kEditPanel].background;
        if (YXmlNode* node = root.FindSubItem(name)) {
            ReadStateImageSet(set, *node, *this, ScaleMode::OversampledOnly);
            ref = &set;
        }
    };
    readOptionalSet(value, "value", valueRef);
    readOptionalSet(selector, "selector", selectorRef);
    panels[kMenuPanel].Clear();
    ReadPanelElement(panels[kMenuPanel], child("menu"), *this);

    button.image.Empty();
    ReadButtonElement(button, child("button"), *this);
    captionbutton.image.Empty();
    ReadButtonElement(captionbutton, child("captionbutton"), *this);
    radiobutton.Clear();
    ReadCheckElement(radiobutton, child("radiobutton"), *this);
    checkbox.Clear();
    ReadCheckElement(checkbox, child("checkbox"), *this);
    tracker.Clear();
    ReadTrackerElement(tracker, child("tracker"), *this);

    vtracker.Clear();
    vtracker.vertical = 1;
    YXmlNode* vertical = root.FindSubItem("vtracker");
    // An element that is present but has neither attributes nor children counts as missing, so an
    // empty "vtracker" also gives the turned horizontal tracker.
    if (vertical != nullptr && (vertical->Attributes().Count() > 0 || vertical->ChildCount() > 0)) {
        ReadTrackerElement(vtracker, *vertical, *this);
    } else {
        // The vertical tracker is the horizontal one turned; its value field stays as drawn.
        ReadTrackerElement(vtracker, child("tracker"), *this);
        RotateStateImageSet(vtracker.image);
        RotateStateImageSet(vtracker.selector);
        RotateStateImageSet(vtracker.pointer);
    }
    progressbar.Clear();
    ReadTrackerElement(progressbar, child("progressbar"), *this);

    auto readKnobs = [&](KnobElement& plain, KnobElement* variants, const KnobElement** refs, const char* name,
                         const char* const* variantNames, bool rotatorForm) {
        plain.Clear();
        ReadKnobElement(plain, child(name), *this, rotatorForm);
        for (int32_t i = 0; i < 3; ++i) {
            // Each surrounding starts out with the plain knob. A variant replaces it only if its
            // node exists and has a nonzero "enabled"; a missing attribute reads as 0. A variant
            // that is switched off is not cleared, so use the refs and not the variants.
            refs[i] = &plain;
            YXmlNode* node = root.FindSubItem(variantNames[i]);
            if (node == nullptr || style_attributes::Int(*node, "enabled", 0) == 0) continue;
            variants[i].Clear();
            ReadKnobElement(variants[i], *node, *this, rotatorForm);
            refs[i] = &variants[i];
        }
    };
    // The order has to match the Surround enum, whose values index the refs.
    const char* knobNames[3] = {"knobincontrol", "knobindisplay", "knobineditor"};
    const char* rotatorNames[3] = {"rotatorincontrol", "rotatorindisplay", "rotatorineditor"};
    readKnobs(knob, knobVariants, knobRefs, "knob", knobNames, false);
    readKnobs(rotator, rotatorVariants, rotatorRefs, "rotator", rotatorNames, true);

    hscrollbar.Clear();
    ReadScrollBarElement(hscrollbar, child("hscrollbar"), *this);
    vscrollbar.Clear();
    ReadScrollBarElement(vscrollbar, child("vscrollbar"), *this);
    tabset.Clear();
    ReadItemElement(tabset, child("tabset"), *this);
    menubar.Clear();
    ReadItemElement(menubar, child("menubar"), *this);

    YXmlNode& icons = child("controlcheckbox");
    const char* iconNames[3] = {"iconon", "iconoff", "icongrayed"};
    for (int32_t i = 0; i < 3; ++i)
        LoadMask(checkIcons[i], icons.GetRequiredAttribute(style_attributes::Name(iconNames[i])).ToString(), true);
    // The mask keeps the low byte and does not limit the value: 256 becomes 0, and -1 becomes 255.
    checkIconAlpha = static_cast<uint8_t>(style_attributes::Int(icons, "alpha", 255) & 255);

    YXmlNode& list = child("listcontrol");
    for (auto [set, parent, name] :
         {std::tuple{&listSelector, &list, "selector"}, std::tuple{&listSelectedItem, &list, "selecteditem"},
          std::tuple{&menuSelector, &child("menu"), "selector"},
          std::tuple{&menuSelectedItem, &child("menu"), "selecteditem"}}) {
        set->Empty();
        ReadStateImageSet(*set, *parent->GetOrAddSubItem(name), *this, ScaleMode::OversampledOnly);
    }
    YXmlNode& tree = child("treecontrol");
    treeInvertLineColor = static_cast<uint8_t>(style_attributes::Int(tree, "invertlinecolor", 0) & 255);
    treeParentCrossOffset = style_attributes::Int(tree, "parentcrossoffset", 3);
    YXmlNode& splitter = child("splitter");
    splitterV.Empty();
    ReadStateImageSet(splitterV, *splitter.GetOrAddSubItem("vimage"), *this, ScaleMode::OversampledOnly);
    splitterH.Empty();
    ReadStateImageSet(splitterH, *splitter.GetOrAddSubItem("himage"), *this, ScaleMode::OversampledOnly);
}

void YTexturedStyle::FillMetrics() {
    // Resets the whole table first, so that types not filled below hold no entry from an earlier
    // definition.
    for (int32_t t = 0; t < kContentTypeCount; ++t) {
        metrics_[t] = ContentTypeMetrics();
        layoutBorders_[t] = {0, 0};
    }
    // `values` gives the borders, `ref` the set that stands for the type.
    auto take = [&](int32_t type, const StateImageSet& values, const StateImageSet* ref, bool adjust, bool layout) {
        ContentTypeMetrics& entry = metrics_[type];
        entry.border = {values.borderx, values.bordery};
        entry.contentOffset = {values.contentoffsetx, values.contentoffsety};
        entry.invertclicked = values.invertclicked;
        entry.set = ref;
        if (layout) layoutBorders_[type] = {values.deflayoutborderx, values.deflayoutbordery};
        if (!adjust) return;
        const StateImage& normal = values.states[StateImageSet::kNormal];
        // Only the first picture of the normal state decides this; if it is oversampled, the
        // borders stay as read.
        if (!normal.images.empty() && normal.images.front()->settings.oversampling > 1) return;
        const int32_t sx = ScaleX(8), sy = ScaleY(8);
        if (sx < 9 && sy < 9) return;
        // Adds the growth of an 8-pixel length to the border: if ScaleX(8) gives 12, a border of 6
        // becomes 10. Once either axis reaches 9 both are adjusted, each by its own difference.
        entry.border.x += sx - 8;
        entry.border.y += sy - 8;
    };
    auto plain = [&](int32_t type, const StateImageSet& set, bool adjust = false, bool layout = true) {
        take(type, set, &set, adjust, layout);
    };
    // Windows, and menus at the end, pass false for `layout`, so their default layout border stays
    // 0, 0.
    plain(kWindow, panels[kWindowPanel].background, true, false);
    plain(kPanel, panels[kPanelPanel].background, true);
    plain(kControl, panels[kControlPanel].background, true);
    plain(kDisplay, displayRef->background, true);
    plain(kEditor, editorRef->background, true);
    plain(kButton, button.image);
    plain(kCaptionButton, captionbutton.image);
    plain(kCheckBox, checkbox.image);
    // The mark's width: its rectangle's, else (a mark drawn from a picture) its picture's at its
    // design size, so that the caption starts beside the mark and not under it.
    const StateImage& onMark = checkbox.on.states[StateImageSet::kNormal];
    int32_t markWidth = onMark.rectangle.width;
    if (markWidth <= 0 && !onMark.images.empty()) {
        const ElementImage& picture = *onMark.images.front();
        // A picture 32 pixels wide with an oversampling of 2 counts as 16. The lower limit of 1
        // keeps an oversampling of 0 from dividing by zero.
        markWidth = picture.bitmap.Width() / std::max(picture.settings.oversampling, 1);
    }
    // Half of mark plus space, rounded up: a width of 16 and a space of 5 give (16 + 5 + 1) / 2 =
    // 11. It is added to both border and offset, and only after plain() has filled the entry,
    // which would overwrite it.
    const int32_t mark = (markWidth + checkbox.contentspace + 1) / 2;
    metrics_[kCheckBox].border.x += mark;
    metrics_[kCheckBox].contentOffset.x += mark;
    // Borders come from the element's image, but the set is the value button's when that is
    // enabled, so the two may belong to different pictures.
    auto withValueButton = [&](int32_t type, const StateImageSet& image, const StateImageSet& valueButton,
                               uint8_t enabled) { take(type, image, enabled != 0 ? &valueButton : &image, false, true); };
    withValueButton(kTracker, tracker.image, tracker.valuebutton, tracker.enablevaluebutton);
    withValueButton(kVTracker, vtracker.image, vtracker.valuebutton, vtracker.enablevaluebutton);
    withValueButton(kProgressBar, progressbar.image, progressbar.valuebutton, progressbar.enablevaluebutton);
    // Rotators and knobs take their metrics from the plain element; the variants for control,
    // display and editor have no entries of their own.
    withValueButton(kRotator, rotator.image, rotator.valuebutton, rotator.enablevaluebutton);
    withValueButton(kKnob, knob.image, knob.valuebutton, knob.enablevaluebutton);
    plain(kHScrollBar, hscrollbar.image);
    plain(kVScrollBar, vscrollbar.image);
    plain(kEdit, panels[kEditPanel].background);
    plain(kSwitcher, *valueRef);
    plain(kValue, *valueRef);
    plain(kSelector, *selectorRef);
    take(kTabSet, tabset.image, &tabset.selecteditem, false, true);
    take(kMenuBar, menubar.image, &menubar.selecteditem, false, true);
    plain(kMenu, panels[kMenuPanel].background, true, false);
}

// ---- captions ----

const CaptionVariant* YTexturedStyle::GetCaptionVariant(int32_t contentType, int32_t captionType) const {
    // Caption types count from 1 and the array from 0, so type 3 reads captions[2], while 0 and 4
    // give null.
    if (captionType < 1 || captionType > 3) return nullptr;
    const PanelElement* element = nullptr;
    switch (contentType) {
        case kWindow: element = &panels[kWindowPanel]; break;
        case kPanel: element = &panels[kPanelPanel]; break;
        case kControl: element = &panels[kControlPanel]; break;
        case kEdit: element = &panels[kEditPanel]; break;
        case kMenu: element = &panels[kMenuPanel]; break;
        // Both refs are null until the first ReadElements, so the control panel stands in for them
        // until then.
        case kDisplay: element = displayRef != nullptr ? displayRef : &panels[kControlPanel]; break;
        case kEditor: element = editorRef != nullptr ? editorRef : &panels[kControlPanel]; break;
        default: return nullptr;
    }
    return &element->captions[captionType - 1];
}

int32_t YTexturedStyle::GetCaptionHeight(int32_t contentType, int32_t captionType, bool withoutTopBorder) {
    const CaptionVariant* variant = GetCaptionVariant(contentType, captionType);
    if (variant == nullptr) return 0;
    // A band of 20 with a top border of 3 gives 23, or 20 when the border is left out.
    return variant->captionHeight + (withoutTopBorder ? 0 : variant->topBorder);
}

}  // namespace veltrane::inline gui
