// The presets window's folder tree over a preset document and a window-state node that the input
// builds (a state file a user can write, over folder names from other users' presets): folders
// with repeated, differently cased and accented names, and mark-up in them; the state loaded with
// and without auto-open and check boxes, then clicks, keys, drags over the rows, captions, saves
// and loads. Only YException may come out; after each step the current item must be a row, the
// root or none, every row must be in the tree, and every item's name must match its folder. The
// window and its style are built once; each input makes its tree in it and deletes it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/events/event_queue.h"
#include "core/text/text_filter.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/tree_fuzz_input.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/style/plain_style.h"
#include "gui/window/gpu_settings.h"
#include "io/text/variant.h"
#include "presets/window/folder_tree.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kNames[] = {"a", "A", "\xC3\x84", "b", "<b>x</b>", "Randomizer", "&amp;", "a"};
constexpr int32_t kMaxFolderDepth = 8;
// Enough for paths eight deep and a tree far taller than its view; every folder more is paid
// for by every input (its row and its caption).
constexpr size_t kMaxFolders = 64;

YVariant Text(const char* text) {
    YVariant value;
    value.SetText(YString(text));
    return value;
}

/// Folders and presets from a seed: each folder gets up to four sub-folders and two presets.
void BuildDocument(YXmlNode& document, uint32_t seed) {
    std::vector<std::pair<YXmlNode*, int32_t>> pending{{&document, 0}};
    size_t folders = 0;
    while (!pending.empty() && folders < kMaxFolders) {
        auto [folder, depth] = pending.back();
        pending.pop_back();
        seed = seed * 1664525u + 1013904223u;
        const uint32_t presets = (seed >> 8) % 3;
        for (uint32_t i = 0; i < presets; ++i) {
            folder->AddChild(YString("preset"))
                ->SetAttribute(YHashedName::FromLiteral("name"), Text(kNames[(seed >> (12 + i)) % 8]));
        }
        if (depth >= kMaxFolderDepth) continue;
        const uint32_t count = (seed >> 20) % 5;
        for (uint32_t i = 0; i < count && folders < kMaxFolders; ++i, ++folders) {
            YXmlNode* sub = folder->AddChild(YString("Directory"));
            sub->SetAttribute(YHashedName::FromLiteral("Name"), Text(kNames[(seed >> (24 + i)) % 8]));
            pending.emplace_back(sub, depth + 1);
        }
    }
}

/// The window the trees are made in, with its style, built once; each input makes its own tree
/// in it and deletes it at its end.
struct Window {
    explicit Window(HeadlessGui& owner) : gui(owner), window(new YPlainControl(owner.root.get(), "window")) {
        window->SetStyle(&style);
        window->CreateWindow(nullptr, "fuzz", 10, 10, 240, 160);
    }
    /// Deletes the input's tree and whatever else it left below the root, and handles what it
    /// posted.
    struct Ending {
        Window& shared;
        PresetFolderTree* tree;
        ~Ending() {
            delete tree;
            for (bool found = true; found;) {
                found = false;
                for (YControl* child : shared.gui.root->Children()) {
                    if (child == shared.window) continue;
                    delete child;
                    found = true;
                    break;
                }
            }
            while (shared.gui.system.PumpMessages() > 0) {
            }
            GlobalEventQueue().ExecutePending();
        }
    };

    HeadlessGui& gui;
    treefuzz::Style style;
    YPlainControl* window;  // a child of the root
};

/// The captions of the tree's rows, as painting them takes them (parsed then).
void PaintCaptions(const PresetFolderTree& tree) {
    for (const YTreeItem* row : tree.Rows()) {
        YCaptionRef caption;
        static_cast<const PresetFolderItem*>(row)->GetCaption(caption, 0);
    }
}

/// The tree's rows, and every item named as its folder for saved states.
void CheckInvariants(const PresetFolderTree& tree) {
    treefuzz::CheckRows(tree);
    for (const YTreeItem* row : tree.Rows()) {
        const auto* item = static_cast<const PresetFolderItem*>(row);
        if (item->folder == nullptr || !(item->Text() == item->name)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    InstallCaptionOnce();
    GlobalGuiSettings().secretFeatures = (data[0] & 0x20) != 0 ? 1 : 0;
    YXmlNode document{YString("Fuzzpresets")};
    BuildDocument(document, data[1] | (static_cast<uint32_t>(data[3]) << 8));
    YXmlNode state{YString("state")};
    const size_t used = treefuzz::BuildState(state, data + 4, size - 4) + 4;
    HeadlessGui& gui = SharedHeadlessGui();
    static Window& shared = *new Window(gui);
    shared.style.rowMetric = data[2] % 24;
    YPlainControl* window = shared.window;
    auto* tree = new PresetFolderTree(window, YString("tree"));
    const Window::Ending ending{shared, tree};  // the tree goes at the input's end
    tree->SetAutoOpen((data[0] & 4) != 0);
    tree->SetTreeFlag(YTreeControlBase::kShowRoot, (data[0] & 2) != 0);
    tree->itemChecks = (data[0] & 0x10) != 0;
    TextFilter filter;
    filter.SetText(YString("a|b&x"));
    const YString presetType = PresetDragType();
    const YString otherType("file");
    try {
        tree->SetPosition(0, 0);
        tree->SetSize(200, 120);
        tree->RebuildFolders(document, (data[0] & 8) != 0);
        window->ArrangeTree();
        tree->LoadState(state);
        tree->Actualise();
        CheckInvariants(*tree);
        for (size_t i = used; i + 2 < size; i += 3) {
            const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
            switch (op % 8) {
                case 0:
                case 1: {
                    InputEvent e = treefuzz::Event(a, b);
                    tree->OnEvent(e);
                    break;
                }
                case 2:
                    tree->DragOver(window,
                                   (b & 1) != 0 ? const_cast<YString*>(&presetType) : const_cast<YString*>(&otherType),
                                   {b % 200, a % 130});
                    break;
                case 3:
                    PresetFolderTree::UpdateFolderCaptions(tree->Root(), (b & 1) != 0 ? &filter : nullptr);
                    PaintCaptions(*tree);
                    break;
                case 4:
                    tree->SetOpenAlongPath(tree->RowCount() > 0
                                               ? static_cast<PresetFolderItem*>(tree->Rows()[a % tree->RowCount()])
                                               : nullptr,
                                           (b & 1) != 0, (b & 2) != 0);
                    break;
                case 5: {
                    YXmlNode saved{YString("saved")};
                    tree->SaveState(saved);
                    tree->LoadState(saved);
                    break;
                }
                case 6: tree->SelectRow(a, (b & 1) != 0); break;
                default: tree->RestoreShownFolder(tree->Root()); break;
            }
            tree->Actualise();
            CheckInvariants(*tree);
        }
    } catch (const YException&) {
    }
    return 0;
}
