/*
 * Moves preset folders between the window's document and separate files. The three Run functions
 * take the current folder, ask for a path and pass the work to the plain functions above them,
 * which handle elements and paths and open no windows. An import is first loaded into a document
 * of its own, so the folder is touched only once a file has been read completely. The import
 * commands change the folder in memory, then write the presets file and rebuild the tree, all
 * inside RunWithRecovery.
 */
#include "presets/window/preset_exchange_files.h"

#include <vector>

#include "core/base/array.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/base/format.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/containers/container.h"
#include "io/compression/zlib_stream.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "presets/preset_manager.h"
#include "presets/preset_merge.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_window.h"
#include "xml/text/xml_entity_table.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

constexpr int32_t kExchangeSelectorOptions = 0x3E;
// These two values follow the order of the captions passed to AskThreeWayQuestion, so they have to
// change together with it. Any other answer counts as cancelling.
constexpr int32_t kAnswerAdd = 1;
constexpr int32_t kAnswerReplace = 2;

// Built on the first call and never deleted, so the address given to the selection windows stays
// valid until the process ends.
const FileTypeFilterList& PresetFileTypes() {
    static FileTypeFilterList* filters = [] {
        auto* list = new FileTypeFilterList();
        list->Add(YString("Preset files"), YString("ypresets"));
        return list;
    }();
    return *filters;
}

YXmlNode* CurrentFolder(PresetWindow& window) {
    PresetFolderItem* current = window.folderTree != nullptr ? window.folderTree->Current() : nullptr;
    return current != nullptr ? current->folder : nullptr;
}

// The path a file selection window was closed with: its folder joined with the chosen name.
YString ChosenPath(const FileSelectionWindow& files) {
    // Without a selector the folder part is empty and the path rests on the file name alone.
    const YString folder = files.fileSelector != nullptr ? files.fileSelector->CurrentDirectory() : YString();
    return JoinPath(folder, files.GetFileName());
}

// Writes the presets file and shows the new state; on an error the document is read again.
void WriteAndRebuild(PresetWindow& window) {
    // Reading the document again after an error is the work of RunWithRecovery, so this has to be
    // called from inside such a body. If the write throws, the rebuild here is skipped.
    window.presetManager->WritePresetFile();
    window.RebuildFolderTree();
}

}  // namespace

void ExportPresetFolder(const YXmlNode& folder, const YString& path) { folder.SaveFile(path, true); }

void LoadPresetFolderFile(const YString& path, YXmlNode& document) {
    YFileStream file;
    file.Open(path, YFileStream::kRead);
    // Checks the size on disk before anything is parsed. A file of exactly the limit is still
    // accepted.
    if (file.GetSize() > kMaxInflatedDocument)
        throw YException(YFormat("File \"{0}\" is too large.").AddText(path).text, YException::kInvalidArgument);
    document.Load(file);
}

void AddTextToPresetInfo(YXmlNode& root, const YString& text) {
    static const YHashedName kInfo = YHashedName::FromLiteral("info");
    // Returning here also means that existing information is not trimmed when there is nothing to
    // add.
    if (text.IsEmpty()) return;
    std::vector<YXmlNode*> presets;
    root.CollectSubItems(YString("preset"), presets);
    for (YXmlNode* preset : presets) {
        YString old;
        preset->GetAttributeText(old, kInfo, YString());
        // The text comes first and trimming is done on the joined result. "By me. " before "Warm
        // pad" gives "By me. Warm pad", while before an empty information it gives "By me."
        // without the trailing space.
        YString info = text;
        info.Append(old);
        info.TrimLeft();
        info.TrimRight();
        YVariant value;
        value.SetText(info);
        preset->SetAttribute(kInfo, value);
    }
}

int32_t ReplaceFolderContents(YXmlNode& folder, const YXmlNode& imported) {
    // The old children are gone before the copies are made, so `imported` must not lie inside
    // `folder`. Pointers to elements below the folder are invalid from here on.
    folder.DestroyChildren();
    folder.AppendChildCopies(imported);
    return folder.CountSubItems(YString("preset"));
}

int32_t AddImportedPresets(YXmlNode& folder, YXmlNode& imported) {
    return MergePresetTrees(folder, imported, -1, 2, false, false);
}

int32_t ImportAllPresetFiles(YXmlNode& folder, const YString& directory,
                             const std::function<void(const YException&)>& onError) {
    YArray<YString> files;
    YFile::AddToFileList(false, true, YString(), directory, true, files, &PresetFileTypes());
    int32_t total = 0;
    for (const YString& path : files) {
        // Each file has its own document and its own try, so a file that fails to load has not
        // touched the folder. Files giving 4 presets, an error and 3 presets return 7. Exceptions
        // other than YException end the whole import.
        try {
            YXmlNode document;
            LoadPresetFolderFile(path, document);
            total += MergePresetTrees(folder, document, -1, 2, true, false);
        } catch (const YException& e) {
            onError(e);
        }
    }
    return total;
}

void RunExportFolder(PresetWindow& window) {
    YXmlNode* folder = CurrentFolder(window);
    if (folder == nullptr) return;
    FileSelectionWindow files(&window, YString("ExportPresets"), FileSelectionWindow::kSaveMode,
                              YString("Export a preset directory"), &PresetFileTypes(), YString(),
                              kExchangeSelectorOptions);
    if (files.RunModal() != 1) return;
    // Exporting leaves the document unchanged, so an error is only shown and nothing is read
    // again.
    RunReportingErrors(window, [&] { ExportPresetFolder(*folder, ChosenPath(files)); });
}

void RunImportFolder(PresetWindow& window) {
    YXmlNode* folder = CurrentFolder(window);
    if (folder == nullptr) return;
    FileSelectionWindow files(&window, YString("ExportPresets"), 0, YString("Import a preset directory"),
                              &PresetFileTypes(), YString(), kExchangeSelectorOptions);
    YEdit* info = nullptr;
    // Without a custom panel there is no information field; `info` stays null and the import goes
    // on with an empty text.
    if (files.customPanel != nullptr) {
        info = new YEdit(files.customPanel, YString("Info"), YString(), true);
        info->MakeMultiLine();
        info->layoutRatioY = 100;
        info->minClientSizeY = 100;
        info->SetCaption(YString("Add text to information"), 1);
        info->collapsible = true;
        files.customPanel->SetClientControl(info);
    }
    if (files.RunModal() != 1) return;
    const YString path = ChosenPath(files);
    const YString text = info != nullptr ? info->GetText() : YString();
    RunWithRecovery(window, [&] {
        YXmlNode document;
        // Loaded before the question is asked, so an unreadable file is reported without making
        // the user choose first. Cancelling then only discards this document.
        LoadPresetFolderFile(path, document);
        const int32_t answer = AskThreeWayQuestion(
            &window,
            YCaptionRef("Do you want to replace the contents of the selected folder or add the imported presets next "
                        "to existing presets?",
                        24),
            YCaptionRef("Add", 24), YCaptionRef("Replace", 24), YCaptionRef("Cancel", 24), 2);
        if (answer != kAnswerAdd && answer != kAnswerReplace) return;
        // Done on the imported document before it is merged, so the text reaches the imported
        // presets and not those already in the folder.
        AddTextToPresetInfo(document, text);
        YString message;
        if (answer == kAnswerReplace) {
            const int32_t n = ReplaceFolderContents(*folder, document);
            message = YFormat("The contents have been replaced with {0} new presets.").AddInt(n).text;
        } else {
            const int32_t n = AddImportedPresets(*folder, document);
            message = YFormat("{0} new presets have been added.").AddInt(n).text;
        }
        ShowInformation(&window, message);
        WriteAndRebuild(window);
    });
}

void RunImportAllFiles(PresetWindow& window) {
    YXmlNode* folder = CurrentFolder(window);
    if (folder == nullptr) return;
    RunWithRecovery(window, [&] {
        YString directory;
        {
            // The inner scope destroys the selection window before the import starts and its
            // messages appear.
            DirectorySelectionWindow chooser(&window, YString("ImportAllFiles"),
                                             YString("Import all files from a directory"), YString());
            if (chooser.RunModal() != 1) {
                window.RebuildFolderTree();
                return;
            }
            directory = chooser.GetSelectedPath();
        }
        // Shows one message for each file that fails, after which the import continues with the
        // next file.
        const int32_t total = ImportAllPresetFiles(*folder, directory, [&](const YException& e) {
            ShowErrorMessage(&window, EscapeXmlText(e.Message()));
        });
        ShowInformation(&window, YFormat("{0} new presets have been added.").AddInt(total).text);
        // The presets file is written once after all files, not once for each, and also when
        // nothing was added.
        WriteAndRebuild(window);
    });
}

}  // namespace veltrane::inline presets
