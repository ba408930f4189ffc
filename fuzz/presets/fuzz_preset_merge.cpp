// Merges one random preset tree into another in every mode: a count or a YException, never a
// crash; a merged tree still saves and loads back.

#include <cstdint>

#include "core/base/exception.h"
#include "core/containers/hashed_name.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_merge.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// Turns the bytes after the first into two trees, read one after the other from a shared position,
// and merges the second into the first in a mode taken from the first byte. The tables hold
// spellings that differ only in case, blanks or a tab, so that names can nearly coincide. The
// result is saved and loaded again even when the merge threw.
const char* const kNames[] = {"Pad", "pad", " Pad ", "Drum Loops", "Keys", "", "a\tb", "Synth  Bass"};
const char* const kElements[] = {"preset", "PRESET", "Directory", "directory", "other"};
const char* const kAttributes[] = {"name", "Name", "compressed", "ExchangeIndex", "info", "Favourite", "a"};

// Each byte is one step: the low three bits choose what, the rest its argument.
void Build(YXmlNode& root, const uint8_t*& data, const uint8_t* end) {
    YXmlNode* current = &root;
    int32_t depth = 1;
    while (data < end) {
        const uint8_t step = *data++;
        const uint8_t argument = step >> 3;
        switch (step & 7) {
            case 0:
            case 1: current->AddChild(YString(kElements[argument % 5])); break;
            case 2:
                // The root counts as depth 1 and the cursor stops at depth 40, which bounds the
                // nesting however long the input is.
                if (current->LastChild() && depth < 40) {
                    current = current->LastChild();
                    ++depth;
                }
                break;
            case 3:
                if (current != &root) {
                    current = current->Parent();
                    --depth;
                }
                break;
            case 4:
            case 5: {
                YXmlNode* target = current->LastChild() ? current->LastChild() : current;
                YVariant value;
                // The choices share bits: step 0x2C has argument 5, which is odd, so the int8 2
                // goes into attribute 5 >> 2 = 1, "Name".
                if (argument & 1) value.SetInt8(static_cast<int8_t>(argument >> 1));
                else value.SetText(YString(kNames[(argument >> 1) % 8]));
                target->SetAttribute(YHashedName::FromLiteral(kAttributes[(argument >> 2) % 7]), value);
                break;
            }
            case 6:
                if (YXmlNode* target = current->LastChild()) {
                    const uint8_t bytes[3] = {argument, step, 7};
                    target->Value().SetBuffer(bytes, 1 + argument % 3, (argument & 4) != 0);
                }
                break;
            default: return;  // the next tree
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    const uint8_t* position = data + 1;
    const uint8_t* end = data + size;
    YXmlNode destination("XML");
    YXmlNode source("XML");
    Build(destination, position, end);
    // Goes on behind the byte that ended the first tree; if none did, the source stays an empty
    // root.
    Build(source, position, end);
    try {
        NormalisePresetNames(destination);
        NormalisePresetNames(source);
        // The modes overlap in the byte: options 85 gives 5, 1, true, true.
        MergePresetTrees(destination, source, (options & 8) ? -1 : options >> 4, options % 3, (options & 4) != 0,
                         (options & 64) != 0);
    } catch (const YException&) {
    }
    YMemoryStream saved;
    destination.SaveYbx(saved, false);
    saved.Seek(0, 0);
    YXmlNode again;
    // Outside the try block, so a YException from loading the saved tree ends the run as a
    // failure.
    again.Load(saved);
    return 0;
}
