/*
 * Merges a newly delivered presets file into the user's own one. MergePresetFile is the way in: it
 * leaves an unchanged file alone, copies the new one when there is nothing to merge it with, and
 * otherwise loads both trees, tidies the preset names, joins the trees and saves the result with
 * the new file's time. MergePresetTrees pairs presets by a key (name or content) and folders by
 * their "Name", going down through folders found on both sides; the names must be tidied first or
 * the keys would differ by mere blanks. InstallPresetFileMerger registers the same routine for use
 * during extraction.
 */
#include "presets/preset_merge.h"

#include <memory>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/containers/string_map.h"
#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "core/progress_port.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/control/control.h"
#include "gui/dialogs/message_box.h"
#include "gui/markup/stml_document.h"
#include "io/files/file.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/streams/stream.h"
#include "xml/archive/preset_merge.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

const YHashedName kMergeNameKey = YHashedName::FromLiteral("name");
const YHashedName kMergeFolderNameKey = YHashedName::FromLiteral("Name");
const YHashedName kMergeCompressedKey = YHashedName::FromLiteral("compressed");
const YHashedName kMergeExchangeIndexKey = YHashedName::FromLiteral("ExchangeIndex");

// Element names are compared ignoring case, so "Preset" and "preset" both count as presets.
bool IsMergeNodeNamed(const YXmlNode& node, const char* name) {
    return CompareTextNoCase(node.Name(), YString(name)) == 0;
}

bool IsPreset(const YXmlNode& node) { return IsMergeNodeNamed(node, "preset"); }
bool IsFolder(const YXmlNode& node) { return IsMergeNodeNamed(node, "Directory"); }

YString FolderName(YXmlNode& folder) { return folder.GetRequiredAttribute(kMergeFolderNameKey).ToString(); }

// A negative index means no stamp. 0 is a real index and is written; it is the one MergePresetFile
// passes.
void StampExchangeIndex(YXmlNode& preset, int32_t exchangeIndex) {
    if (exchangeIndex < 0) return;
    YVariant value;
    value.SetInt32(exchangeIndex);
    preset.SetAttribute(kMergeExchangeIndexKey, value);
}

// Until AppendChild the copy belongs to no tree, so a failing Assign has to delete it here before
// the exception goes on.
YXmlNode* AppendCopy(YXmlNode& destination, const YXmlNode& original) {
    YXmlNode* copy = YXmlNode::New();
    try {
        copy->Assign(original);
    } catch (...) {
        YXmlNode::Delete(copy);
        throw;
    }
    destination.AppendChild(copy);
    return copy;
}

// A backslash wins over a slash: "a\b/c" gives "b/c". Slashes are looked at only when there is no
// backslash; with neither, slash stays -1 and the whole path is the name.
YString FileNamePart(const YString& path) {
    int32_t slash = -1;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (path[i] == u'\\') slash = i;
    if (slash < 0)
        for (int32_t i = 0; i < path.Length(); ++i)
            if (path[i] == u'/') slash = i;
    return path.Substring(slash + 1, path.Length());
}

// Echo.presets gives Echopresets.xml in the same folder; a name without a dot is taken whole.
YString FactoryPath(const YString& path) {
    // The dot is searched from the name onwards, so one in a folder does not cut the path:
    // "v1.2/Echo" gives "v1.2/Echopresets.xml".
    const int32_t nameStart = path.Length() - FileNamePart(path).Length();
    int32_t dot = -1;
    for (int32_t i = nameStart; i < path.Length(); ++i)
        if (path[i] == u'.') dot = i;
    YString factory = dot < 0 ? path : path.Substring(0, dot);
    factory.Append(YString("presets.xml"));
    return factory;
}

YString PrefixJoined(const char* first, const YString& second) {
    YString text(first);
    text.Append(second);
    return text;
}

// The file time (seconds) of the user's file, or the comparison with the new file's bytes.
bool IsUnchanged(const YString& path, YStream& newFile, const YDateTime& time) {
    YDateTime lastWrite;
    YFile::GetFileTime(path, nullptr, &lastWrite, nullptr);
    // Only the file's own time loses its fraction of a second, so the caller's time must come in
    // whole seconds to be found equal.
    lastWrite.microseconds = 0;
    YFileStream user(path, YFileStream::kRead);
    // Equal times settle it without comparing contents. MergePresetFile gives the file it saves
    // this same time, so a second run with the same new file ends here unless the user's file was
    // written in between.
    if (time.ToMicroseconds() == lastWrite.ToMicroseconds()) return true;
    if (user.GetSize() != newFile.GetSize()) return false;
    user.Seek(0, 0);
    newFile.Seek(0, 0);
    const bool equal = YStream::CompareContents(user, newFile) == 0;
    user.Seek(0, 0);
    newFile.Seek(0, 0);
    return equal;
}

// The new file's bytes replace the user's file whole, or the old file stays.
int32_t CopyNewFile(const YString& path, YStream& newFile) {
    newFile.Seek(0, 0);
    YWholeFileWriter out(path);
    uint8_t block[65536];
    for (;;) {
        const int64_t got = newFile.Read(block, sizeof block);
        if (got > 0) out.Stream().Write(block, got);
        // A block that is not full ends the copy. A file of exactly 65536 bytes takes two reads;
        // the second gets 0 bytes and writes nothing.
        if (got < static_cast<int64_t>(sizeof block)) break;
    }
    out.Commit();
    return kPresetFileCopied;
}

YCaptionRef CorruptFileQuestion(const YString& path, const YString& error) {
    YFormat format(
        "<b>Preset file seems to be corrupt<b><p><p>{0}<p><p>Do you want to rewrite it? That will destroy any presets "
        "that you have created. <p>If you select <cred>No</cred>, the installation will abort. <p>If you select "
        "<cred>Ignore</cred>, the installation will continue without creating the file.</b><p><p>Error: {1}");
    format.AddText(path).AddText(error);
    auto document = std::make_shared<StmlDocument>(false);
    try {
        document->Parse(format.text);
    } catch (const YException& e) {
        ReportSwallowed("CorruptFileQuestion", e);  // the box shows what was parsed before the fault
    }
    return YCaptionRef::FromDocument(std::move(document));
}

int32_t MergeForExtraction(YProgressControl& owner, const YString& path, YStream& presets, const YDateTime& time,
                           YString& report) {
    // The cast gives null when the progress control is not a YControl, and the merge then runs
    // with a null parent.
    return MergePresetFile(dynamic_cast<YControl*>(&owner), path, presets, time, report);
}

struct FolderWord {
    const char* word;
    const char* folder;
};
// The order of the entries matters, because AutomaticFolderName takes the first word it finds:
// "Bass Drums" becomes "Drums" and "Keypad" becomes "Pad", as "drum" stands before "bass" and
// "pad" before "key".
constexpr FolderWord kFolderWords[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

}  // namespace

void AppendLogLine(YString& log, const YString& line) {
    if (log.Length() > 0) log.AppendChar(u'\n');
    log.Append(line);
}

// Identifies a preset by its settings. With a non-zero "compressed" and a value, the key is that
// value alone, so the name plays no part; otherwise it is the attributes in their stored order,
// such as "name=Warm;cutoff=5;", so the same attributes in another order give another key.
// Children are not covered by the key, hence the exception for a preset that has them, named or
// not.
YString GetPresetContentKey(const YXmlNode& preset) {
    if (preset.FirstChild()) throw YException(YString("Cannot merge presets without names."), YException::kGeneral);
    if (!preset.Value().IsEmpty()) {
        const YXmlAttribute* compressed = preset.Attributes().Find(kMergeCompressedKey);
        if (compressed && compressed->value.ToInt64() != 0) return preset.Value().ToString();
    }
    YString key;
    for (const YXmlAttribute* a = preset.Attributes().First(); a; a = a->next) {
        const YString name(a->name.Name());
        // The merge itself stamps this attribute, so counting it would make a preset differ from
        // its own earlier copy.
        if (CompareTextNoCase(name, YString("ExchangeIndex")) == 0) continue;
        key.Append(name);
        key.AppendChar(u'=');
        key.Append(a->value.ToString());
        key.AppendChar(u';');
    }
    return key;
}

// A "name" that is present but empty is still the key; the content is used only when the attribute
// is absent.
YString GetPresetKey(const YXmlNode& preset) {
    if (const YXmlAttribute* name = preset.Attributes().Find(kMergeNameKey)) return name->value.ToString();
    return GetPresetContentKey(preset);
}

// Stamps the presets of the folder and of its sub-folders at every depth, and returns how many
// there were.
int32_t SetExchangeIndex(YXmlNode& folder, const YString& text) {
    YVariant value;
    value.SetText(text);
    int32_t count = 0;
    for (YXmlNode* child = folder.FirstChild(); child; child = child->NextSibling()) {
        if (!IsPreset(*child)) continue;
        child->SetAttribute(kMergeExchangeIndexKey, value);
        ++count;
    }
    for (YXmlNode* child = folder.FirstChild(); child; child = child->NextSibling())
        if (IsFolder(*child)) count += SetExchangeIndex(*child, text);
    return count;
}

// Trims the names in place and shortens inner runs of blanks and control characters (codes up to
// 32) to one: "  Warm   pad " becomes "Warm pad". A name of blanks alone becomes empty but stays
// present.
void NormalisePresetNames(YXmlNode& tree) {
    // Depth first without recursion: down to the first child, else on to the next sibling of
    // the nearest node that has one, stopping at the tree's root.
    for (YXmlNode* node = &tree; node;) {
        if (IsPreset(*node)) {
            if (YXmlAttribute* attribute = node->Attributes().Find(kMergeNameKey)) {
                const YString name = attribute->value.ToString();
                YString tidy;
                int32_t start = 0;
                int32_t end = name.Length();
                while (start < end && name[start] <= 32) ++start;
                while (end > start && name[end - 1] <= 32) --end;
                for (int32_t i = start; i < end; ++i) {
                    // Reading i + 1 stays inside the name: after the trimming the last character
                    // is above 32, so the first test already fails there.
                    if (name[i] <= 32 && name[i + 1] <= 32) continue;  // a run keeps its last character
                    tidy.AppendChar(name[i]);
                }
                YVariant value;
                value.SetText(tidy);
                attribute->value = value;
            }
        }
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node != &tree && !node->NextSibling()) node = node->Parent();
        // The climb ends at the tree's root, whose own siblings are not visited.
        node = node == &tree ? nullptr : node->NextSibling();
    }
}

// The word may stand anywhere in the name, in any case. A name with none of the words comes back
// unchanged.
YString AutomaticFolderName(const YString& name) {
    for (const FolderWord& entry : kFolderWords)
        if (name.FindNoCase(YString(entry.word), 0) >= 0) return YString(entry.folder);
    return name;
}

// The mode decides what happens to a source preset whose key the destination has: 0 skips it, 2
// appends it all the same, and other values overwrite the match. The result counts presets
// appended or overwritten, not those skipped. An exception can leave the destination partly
// merged, so the caller must then discard it.
int32_t MergePresetTrees(YXmlNode& destination, YXmlNode& source, int32_t exchangeIndex, int32_t mode,
                         bool automaticFolders, bool contentKeys) {
    const auto keyOf = [contentKeys](const YXmlNode& preset) {
        return contentKeys ? GetPresetContentKey(preset) : GetPresetKey(preset);
    };
    int32_t count = 0;

    // Only the destination's presets from before this merge are in the index, so what this pass
    // appends is never matched.
    YStringMap<YXmlNode*> presets;
    for (YXmlNode* child = destination.FirstChild(); child; child = child->NextSibling())
        if (IsPreset(*child)) presets.Insert(keyOf(*child), child);
    for (YXmlNode* preset = source.FirstChild(); preset; preset = preset->NextSibling()) {
        if (!IsPreset(*preset)) continue;
        YXmlNode* match = presets.Find(keyOf(*preset));
        if (match && mode != 2) {
            if (mode == 0) continue;
            if (preset->Attributes().Find(kMergeCompressedKey)) {
                // Only the data changes; the user's own attributes ("Favourite", "info") stay.
                match->DeleteChildList(false);
                YVariant one;
                one.SetInt8(1);
                match->SetAttribute(kMergeCompressedKey, one);
                match->Value() = preset->Value();
            } else {
                // An uncompressed preset keeps its settings in the element itself, so here the
                // whole element is taken over.
                match->Assign(*preset);
            }
            StampExchangeIndex(*match, exchangeIndex);
        } else {
            StampExchangeIndex(*AppendCopy(destination, *preset), exchangeIndex);
        }
        ++count;
    }

    YStringMap<YXmlNode*> folders;
    for (YXmlNode* child = destination.FirstChild(); child; child = child->NextSibling())
        if (IsFolder(*child)) folders.Insert(FolderName(*child), child);
    for (YXmlNode* folder = source.FirstChild(); folder; folder = folder->NextSibling()) {
        if (!IsFolder(*folder)) continue;
        YString name = FolderName(*folder);
        if (automaticFolders) {
            name = AutomaticFolderName(name);
            YVariant text;
            text.SetText(name);
            // The new name goes into the source folder as well, because a folder without a match
            // is copied from there.
            folder->SetAttribute(kMergeFolderNameKey, text);
        }
        if (YXmlNode* match = folders.Find(name)) {
            // Inside a matched folder presets are paired by GetPresetKey, whatever contentKeys was
            // at this level.
            count += MergePresetTrees(*match, *folder, exchangeIndex, mode, automaticFolders, false);
            continue;
        }
        YXmlNode* copy = AppendCopy(destination, *folder);
        // Both branches count the presets of the copied folder; the second also stamps them on the
        // way.
        count += exchangeIndex < 0 ? copy->CountSubItems(YString("preset"))
                                   : SetExchangeIndex(*copy, YString::FromInt(exchangeIndex));
    }
    return count;
}

// Returns the number of presets added or overwritten, kPresetFileCopied when the new file was
// taken whole, 0 when it was unchanged, ignored or brought nothing, and -1 when the trees could
// not be merged. An inverted merge can return 0 although it wrote the file. Answering No to the
// question about a corrupt file ends in an exception.
int32_t MergePresetFile(YControl* parent, const YString& path, YStream& newFile, const YDateTime& time, YString& log) {
    try {
        if (IsUnchanged(path, newFile, time)) {
            log = YString("Omitting because unchanged.");
            return 0;
        }
    } catch (const YException& e) {
        // A failed comparison only leaves a line in the log; the work goes on as if the file had
        // changed.
        AppendLogLine(log, PrefixJoined("COMPARISON ERROR: ", e.Message()));
    }

    YXmlNode existing;
    bool loaded = false;
    try {
        if (YFile::Exists(path)) {
            existing.LoadOwnFile(path);
            loaded = true;
        } else if (const YString factory = FactoryPath(path); YFile::Exists(factory)) {
            // The factory presets serve as the base while the user has no file. The result is
            // still saved under path, so the factory file is not changed.
            existing.LoadFile(factory);
            loaded = true;
        }
    } catch (const YException& e) {
        // No is the default, so a silent run or a closed box never destroys the user's presets.
        switch (AskYesNoIgnore(parent, CorruptFileQuestion(path, e.Message()), 1)) {
            case 1:
                AppendLogLine(log, YString("Couldn't load existing presets. Rewriting."));
                return CopyNewFile(path, newFile);
            case -1: AppendLogLine(log, YString("Couldn't load existing presets. Ignoring.")); return 0;
            default:
                throw YException(YString(), PrefixJoined("Couldn't load existing presets. Terminating. ", e.Message()),
                                 YException::kGeneral);
        }
    }
    if (!loaded) return CopyNewFile(path, newFile);

    // The comparison may have failed midway, so the stream is rewound before it is parsed.
    newFile.Seek(0, 0);
    YXmlNode incoming;
    incoming.Load(newFile);

    // This extra break sets the merge off from earlier log text with an empty line.
    if (log.Length() > 0) log.AppendChar(u'\n');
    AppendLogLine(log, YString("Merging."));
    const bool inverted = FileNamePart(path).FindNoCase(YString("StyleSettings_"), 0) >= 0;
    if (inverted) AppendLogLine(log, YString("Style settings -> inverted merging"));
    // Inverted: the new file's presets lead, and only the user's presets whose content the new
    // file lacks follow them (adding all of them piled duplicates up at every update).
    YXmlNode& destination = inverted ? incoming : existing;
    YXmlNode& source = inverted ? existing : incoming;
    int32_t count = 0;
    try {
        NormalisePresetNames(destination);
        NormalisePresetNames(source);
        // Normal merging lets the new file's presets overwrite those with the same key. Inverted,
        // with A and B in the new file and A and C in the user's, all at the top level, A is
        // skipped and C appended: the result is A, B, C and the count 1.
        count = MergePresetTrees(destination, source, 0, inverted ? 0 : 1, false, inverted);
    } catch (const YException& e) {
        AppendLogLine(log, PrefixJoined("Cannot merge: ", e.Message()));
        // Only the trees in memory were touched so far, so the user's file is still as it was.
        return -1;
    }
    AppendLogLine(log, PrefixJoined("Returned count: ", YString::FromInt(count)));
    // An inverted merge always writes: the new file's presets are themselves the change.
    if (count == 0 && !inverted) return 0;

    AppendLogLine(log, YString("Saving backup"));
    // A copy, replaced whole or not at all: the user's file stays where it is until the merged
    // file is complete. Without a user file (merged from the factory file) an older backup goes.
    ExceptionGuard("Rename current preset as backup", [&] {
        YString backup = path;
        // The word is added to the full name: "Echo.presets" is kept as "Echo.presetsbackup".
        backup.Append(YString("backup"));
        if (YFile::Exists(path)) YFile::Copy(path, backup);
        else if (YFile::Exists(backup)) YFile::Delete(backup);
    });
    AppendLogLine(log, PrefixJoined("Saving new file ", path));
    // The root needs an element name to be written as XML; one that already has a name keeps it.
    if (destination.Name().Length() == 0) destination.SetName(YString("XML"));
    destination.SaveFile(path, false);
    // This must follow the save, which sets a new write time; IsUnchanged relies on the time given
    // here.
    YFile::SetFileTime(path, nullptr, &time, nullptr);
    AppendLogLine(log, PrefixJoined("Added presets : ", YString::FromInt(count)));
    return count;
}

void InstallPresetFileMerger() { SetPresetFileMerger(&MergeForExtraction); }

}  // namespace veltrane::inline presets
