/*
 * Builds the on-screen keyboard out of ordinary buttons and turns their clicks into input records
 * for one target control. A key button carries its character or key code as an attachment; the
 * click handler reads it back, puts characters through the capitals rule and passes the record
 * straight to the target's OnEvent. The filter's key groups decide which panels exist, while
 * ButtonLine disables single keys. The target is borrowed and may vanish even during a click, so
 * its pointer and text reader are cleared together on its destruction event.
 */
#include "gui/widgets/text/virtual_keyboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/text/character_filter.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/containers/collapsible_container.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kKeyboardSingleLine = 24;
constexpr int32_t kKeyTag = 0;
constexpr int32_t kKeyFont = 5;
// Group bits 0, 1, 2 and 4: without a filter the letters, numbers and symbols all appear.
constexpr uint8_t kAllGroups = 0x17;
constexpr uint8_t kSymbolGroups = 0x16;

// The symbols, one text row per pixel row: '#' full coverage, '+' half, '.' none.
const char* const kEnterRows[] = {
    "...................####.", "...................####.", "...................####.", "...................####.",
    "......+#...........####.", ".....+##...........####.", "....+#################+.", "...+##################..",
    "....+#################..", ".....+##................", "......+#................", "........................",
};
const char* const kBackspaceRows[] = {
    "..+#................", ".+##................", "####################", ".+##................", "..+#................",
};
const char* const kKeyButtonRows[] = {
    "###################", "#.................#", "#.#.#.#.#.#.#.#.#.#", "#.................#",
    "#..#.#.#.#.#.#.#..#", "#.................#", "#.#.#.#.#.#.#.#.#.#", "#.................#",
    "#....#########....#", "#.................#", "###################",
};

// Least significant byte first, whatever the machine's byte order: 24 becomes the bytes 18 00 00
// 00 in hexadecimal.
void PutInt32(std::vector<uint8_t>& block, int32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// The width is taken from the first row, so the other rows must be at least as long. A block is a
// 20-byte header (four letters and four integers) followed by one coverage byte per pixel: the 24
// x 12 Enter symbol gives 20 + 288 = 308 bytes.
template <size_t Height>
std::vector<uint8_t> MaskBlock(const char* const (&rows)[Height]) {
    const int32_t width = static_cast<int32_t>(std::strlen(rows[0]));
    std::vector<uint8_t> block{'M', 'A', 'S', 'K'};
    PutInt32(block, width);
    PutInt32(block, static_cast<int32_t>(Height));
    PutInt32(block, 0);
    PutInt32(block, 0);
    for (const char* row : rows) {
        for (int32_t x = 0; x < width; ++x) block.push_back(row[x] == '#' ? 255 : row[x] == '+' ? 128 : 0);
    }
    return block;
}

void LoadSymbol(YAlphaMask& mask, KeyboardSymbol symbol) {
    const std::span<const uint8_t> block = KeyboardSymbolBlock(symbol);
    mask.LoadFromMemory(block.data(), static_cast<int64_t>(block.size()), false);
}

/// A transparent grouping control that never takes the focus.
YContainer* MakeContainer(YControl& parent, const char* name) {
    auto* container = new YContainer(&parent, YString(name));
    container->SetContentType(YControl::kEmpty);
    container->tabStop = false;
    return container;
}

/// An 8 x 8 gap between the key panels.
void AddSpacer(YControl& keyboard, YLayout& panels) {
    auto* spacer = new YPlainControl(&keyboard, YString());
    spacer->SetContentType(YControl::kEmpty);
    spacer->tabStop = false;
    spacer->minClientSizeX = 8;
    spacer->minClientSizeY = 8;
    spacer->layoutRatioX = 0;
    spacer->layoutRatioY = 0;
    panels.AddControl(*spacer);
}

// `key` is a character for keys connected to OnCharacterKey and a key code for those connected to
// OnSpecialKey; the caller must connect the matching handler.
YButton* MakeKey(YControl& parent, const YString& name, const YCaptionRef& caption, int32_t key) {
    auto* button = new YButton(&parent, name, caption);
    button->tabStop = false;
    button->Attachments().InsertValue(kKeyTag, key);
    return button;
}

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Letter keys are stored as capitals, so the small letter is the converted form: 'A' (65) gives
// 'a' (97), while '7' or a space stays as it is.
uint32_t LowerKeyText(uint32_t key) { return key >= 'A' && key <= 'Z' ? key + 32 : key; }

// The sender is cast unchecked: connect only buttons made by MakeKey to the handlers that use
// this.
int32_t KeyOf(const YEventArgs32B& args) {
    auto* key = static_cast<YButton*>(args.sender);
    return static_cast<int32_t>(key->Attachments().FindValue(kKeyTag));
}

}  // namespace

std::span<const uint8_t> KeyboardSymbolBlock(KeyboardSymbol symbol) {
    static const std::vector<uint8_t> enter = MaskBlock(kEnterRows);
    static const std::vector<uint8_t> backspace = MaskBlock(kBackspaceRows);
    static const std::vector<uint8_t> keyButton = MaskBlock(kKeyButtonRows);
    switch (symbol) {
        case KeyboardSymbol::kEnter: return enter;
        case KeyboardSymbol::kBackspace: return backspace;
        case KeyboardSymbol::kKeyButton: break;
    }
    return keyButton;
}

void ButtonLine(YVirtualKeyboard& receiver, YControl& parent, const char* characters, const CharacterFilter* filter,
                int32_t leftIndent, int32_t rightIndent) {
    YLayout& into = *parent.Layouts().back();
    YContainer* line = MakeContainer(parent, "ButtonLine");
    into.AddControl(*line);
    AppendLayout<YOccupyBorderLayout>(*line, leftIndent, 0, rightIndent, 0);
    YLayout& keys = AppendLayout<YStackLayout>(*line, YStackLayout::kHorizontal);
    for (const char* c = characters; *c != '\0'; ++c) {
        const char16_t character = static_cast<unsigned char>(*c);
        YButton* key = MakeKey(*line, YString(), YCaptionRef(YString::FromUtf16({&character, 1}), kKeyboardSingleLine),
                               character);
        key->SetFont(kKeyFont);
        key->clickEvent.Connect(&receiver, &YVirtualKeyboard::OnCharacterKey);
        keys.AddControl(*key);
        if (filter != nullptr && !filter->Accept(character)) key->SetEnabled(false);
    }
}

YVirtualKeyboard::YVirtualKeyboard(YControl* parent, const YString& name, const CharacterFilter* filter,
                                   bool withTabAndEnter)
    : YControl(parent, name) {
    SetContentType(kEmpty);
    YLayout* panels = nullptr;
    // The order of appending matters: the first bottom layout takes the lowest edge, so in the
    // multi-line form the button row lies below the panels and the display gets the space left
    // above. In the single-line form the display takes the top, the buttons the bottom, and the
    // panels what remains.
    if (withTabAndEnter) {
        buttonLayout = &AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
        panels = &AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
        displayLayout = &AppendLayout<YStackLayout>(*this, YStackLayout::kHorizontal);
    } else {
        displayLayout = &AppendLayout<YSideLayout>(*this, YSideLayout::kTop);
        buttonLayout = &AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
        panels = &AppendLayout<YStackLayout>(*this, YStackLayout::kHorizontal);
    }
    // The masks are members because the captions of the Enter and Backspace keys point at them for
    // as long as those keys live.
    LoadSymbol(enterMask, KeyboardSymbol::kEnter);
    LoadSymbol(backspaceMask, KeyboardSymbol::kBackspace);

    uint8_t groups = kAllGroups;
    if (filter != nullptr) filter->GetKeyGroups(groups);
    // Letters need bit 0 or bit 3, symbols all three bits of 0x16. Groups of 0x02 alone, for
    // example, give the number pad and the editing keys, but neither letters nor the symbols
    // panel.
    const bool letters = (groups & 0x09) != 0;
    const bool symbols = (groups & kSymbolGroups) == kSymbolGroups;

    if (letters) {
        YContainer* block = MakeContainer(*this, "Letters");
        block->layoutRatioX = 10;
        panels->AddControl(*block);
        AppendLayout<YStackLayout>(*block, YStackLayout::kVertical);
        ButtonLine(*this, *block, "QWERTYUIOP", filter, 0, 0);
        ButtonLine(*this, *block, "ASDFGHJKL", filter, 10, 10);
        ButtonLine(*this, *block, "ZXCVBNM", filter, 20, 30);
        YContainer* bar = MakeContainer(*block, "SpacebarContainer");
        block->Layouts().back()->AddControl(*bar);
        AppendLayout<YOccupyBorderLayout>(*bar, 30, 0, 40, 0);
        YButton* space = MakeKey(*bar, YString("Spacebar"), YCaptionRef(YString(), kKeyboardSingleLine), ' ');
        space->clickEvent.Connect(this, &YVirtualKeyboard::OnCharacterKey);
        bar->SetClientControl(space);
        AddSpacer(*this, *panels);
    }
    if ((groups & 0x02) != 0) {
        YContainer* block = MakeContainer(*this, "Numbers");
        block->layoutRatioX = 3;
        if (!letters) block->minClientSizeX = 150;
        panels->AddControl(*block);
        AppendLayout<YStackLayout>(*block, YStackLayout::kVertical);
        for (const char* row : {"789", "456", "123", ".0-"}) ButtonLine(*this, *block, row, filter, 0, 0);
    }

    AddSpacer(*this, *panels);
    YContainer* editing = MakeContainer(*this, "SpecKeys2");
    editing->layoutRatioX = 0;
    panels->AddControl(*editing);
    YLayout& editingKeys = AppendLayout<YStackLayout>(*editing, YStackLayout::kVertical);
    const auto addSpecial = [&](const char* keyName, const YCaptionRef& caption, int32_t code) {
        YButton* key = MakeKey(*editing, YString(keyName), caption, code);
        key->clickEvent.Connect(this, &YVirtualKeyboard::OnSpecialKey);
        editingKeys.AddControl(*key);
    };
    addSpecial("BackSpace", YCaptionRef::FromTextAndMask("Backspace", &backspaceMask, 1), VKey::kBackspace);
    addSpecial("Delete", YCaptionRef(YString("Delete"), kKeyboardSingleLine), VKey::kDelete);
    if (withTabAndEnter) {
        addSpecial("Tab", YCaptionRef(YString("Tab"), kKeyboardSingleLine), VKey::kTab);
        addSpecial("Enter", YCaptionRef::FromTextAndMask("Enter", &enterMask, 1), VKey::kEnter);
    }

    // Only the folding panel is left to build, and without letters and symbols it would be empty.
    if (!letters && !symbols) return;
    AddSpacer(*this, *panels);
    auto* right = new YCollapsibleContainer(this, YString("RightPanel"), YString("Symbols"), YSideLayout::kTop,
                                            YSideLayout::kRight);
    right->layoutRatioX = 0;
    panels->AddControl(*right);
    right->collapsedState.Set(1);
    right->ApplyCollapsedState();
    YLayout& column = AppendLayout<YStackLayout>(*right->content, YStackLayout::kVertical);
    if (letters) {
        YContainer* caps = MakeContainer(*right->content, "SpecKeys1");
        column.AddControl(*caps);
        YLayout& boxes = AppendLayout<YStackLayout>(*caps, YStackLayout::kVertical);
        boxes.AddControl(*MakeContainer(*caps, "Filler"));
        // The linked cells are the very bytes that ApplyCapitals reads, so a changed box takes
        // effect at the next key without a handler. " Disabled " is linked to neither: with both
        // bytes 0, letters come out small.
        const struct {
            const char* name;
            const char* caption;
            YCell cell;
        } modes[] = {{"AutoCapsLock", " Auto Caps ", YCell::Linked(&autoCaps)},
                     {"CapsLock", " Caps Lock ", YCell::Linked(&capsLock)},
                     {"NoCapsLock", " Disabled ", YCell()}};
        for (const auto& mode : modes) {
            auto* box = new YCheckBox(caps, YString(mode.name), YCaptionRef(YString(mode.caption), kKeyboardSingleLine),
                                      mode.cell);
            box->tabStop = false;
            capsGroup.Add(*box);
            boxes.AddControl(*box);
        }
    }
    if (symbols) {
        YContainer* chars = MakeContainer(*right->content, "SpecChar");
        column.AddControl(*chars);
        AppendLayout<YStackLayout>(*chars, YStackLayout::kVertical);
        for (const char* row : {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"}) ButtonLine(*this, *chars, row, filter, 0, 0);
    }
}

// Members are destroyed when this body ends, before the YControl base. Children left to the base
// would outlive the masks and the two capitals bytes that they refer to, so they are deleted here.
// The loop takes the last child anew each time and relies on a deleted child leaving Children().
YVirtualKeyboard::~YVirtualKeyboard() {
    // The keys' captions refer to the masks: the keys go first.
    // The style's caption bar goes first: its command buttons are children deleted below, and
    // releasing the bar after them would free them a second time.
    StyleInstance().ReleaseControlData(*this);
    while (!Children().empty()) delete Children().back();
}

// The listener comes off the old target first, so that its later destruction cannot clear the new
// one; setting the same target again still leaves a single connection. A null target is allowed
// and makes key clicks do nothing.
void YVirtualKeyboard::SetTarget(YControl* target, TargetTextFn text) {
    if (target_ != nullptr) target_->OnDestroy.RemoveListener(this);
    target_ = target;
    targetText_ = std::move(text);
    if (target_ != nullptr) target_->OnDestroy.Connect(this, &YVirtualKeyboard::OnTargetDestroyed);
}

// The text reader goes together with the pointer, since it may hold a reference to the dying
// control.
void YVirtualKeyboard::OnTargetDestroyed(YEventArgs24&) {
    target_ = nullptr;
    targetText_ = nullptr;
}

// Automatic capitals win over caps lock but need a target; otherwise caps lock alone decides. With
// key 'A' and the cursor at the end of "Hi. ", the scan skips the space, meets the full stop and
// keeps 'A'; after "Hi, " it skips the space and the comma, meets 'i' and gives 'a'.
uint32_t YVirtualKeyboard::ApplyCapitals(uint32_t key) const {
    if (autoCaps == 0 || target_ == nullptr) return capsLock != 0 ? key : LowerKeyText(key);
    // Read afresh for every key, as the text and the cursor may have changed since the last one.
    // Without a reader the text is empty, the loop does not run and the letter stays a capital.
    const KeyboardTargetText state = targetText_ ? targetText_() : KeyboardTargetText{};
    // Back from just before the typing position: a letter or digit continues a sentence, an
    // end mark or the start of the text begins one.
    for (int32_t i = std::min(state.position, state.text.Length()) - 1; i >= 0; --i) {
        const char16_t c = state.text[i];
        if (IsLetterOrDigit(c)) return LowerKeyText(key);
        if (c == u'.' || c == u'!' || c == u'?') break;
    }
    return key;
}

// Needs a target. The position is the cursor's within the target's top window, or 0, 0 when there
// is no such window; the caller fills in the character or key.
InputEvent YVirtualKeyboard::MakeRecord(int32_t kind) const {
    InputEvent event;
    event.kind = kind;
    const YControl* window = target_->TopWindow();
    const YPixelPoint at = window != nullptr ? window->GetCursorPosRelative() : YPixelPoint{0, 0};
    event.x = at.x;
    event.y = at.y;
    event.modifiers = GetKeyModifiers();
    return event;
}

void YVirtualKeyboard::SendToTarget(InputEvent& event) {
    event.target = target_;
    target_->OnEvent(event);
}

void YVirtualKeyboard::OnCharacterKey(YEventArgs32B& args) {
    const uint32_t character = ApplyCapitals(static_cast<uint32_t>(KeyOf(args)));
    if (target_ == nullptr) return;
    InputEvent event = MakeRecord(InputEvent::kCharacter);
    event.character = character;
    SendToTarget(event);
}

void YVirtualKeyboard::OnSpecialKey(YEventArgs32B& args) {
    if (target_ == nullptr) return;
    const int32_t key = KeyOf(args);
    InputEvent down = MakeRecord(InputEvent::kKeyDown);
    down.key = key;
    if (key == VKey::kTab) down.modifiers |= InputEvent::kCtrl;
    // Copied before sending, because the target receives `down` by reference and could change it;
    // the copy also keeps the Ctrl of a Tab.
    InputEvent up = down;
    up.kind = InputEvent::kKeyUp;
    SendToTarget(down);
    // Handling the key down may have destroyed the target, in which case OnTargetDestroyed has set
    // target_ to null and there is nobody to receive the key up.
    if (target_ != nullptr) SendToTarget(up);
}

}  // namespace veltrane::inline gui
