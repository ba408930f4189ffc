// The preset randomizer over preset trees made from the input: nested folders (the two randomizer
// folders among them), presets with any weight, "Merge", "Iterations", "AllowPostProcessing",
// shared attributes and now and then a damaged compressed preset, drawn from a random state seeded
// by the input, with an owner that accepts, refuses or fails. Every call must end, load at most
// once, and return a count within its bounds or throw only a YException.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "core/random.h"
#include "core/text/utf8_codec.h"
#include "gui/control/preset_owner.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// Decodes the input in one pass: first the random state, then the owner's answer, then a preset
// tree built into the manager. Randomize then runs three times on that same tree, while the owner
// counts the loads it is asked for, and each call's result or exception is compared with that
// count and with the answer. A broken expectation aborts, so that it is not mistaken for a
// permitted YException.
void Check(bool ok) {
    if (!ok) std::abort();
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    // Past the end it yields zeros without moving on, so readers need no length check and even an
    // empty input decodes.
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    // The first byte is the highest: with only 01 02 left the result is 0x01020000.
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Next();
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class Owner : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return false; }
    bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
    bool SavePreset(YXmlNode*, int32_t, YControl*, bool, const YString&) override { return false; }
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        // Counted before the checks and the throw, so that a load that fails still shows in the
        // caller's comparison.
        ++loads;
        YXmlNode* active = preset->FindSubItem(YString("ActivePreset"));
        Check(active != nullptr && active->Attributes().Find(YHashedName::FromLiteral("Edit")) != nullptr);
        if (answer == 2) throw YException(YString("refused loudly"), 0);
        return answer == 0;
    }
    void OnRandomized() override {}
    int32_t answer = 0;  // 0 accept, 1 refuse, 2 throw
    int32_t loads = 0;
};

YVariant Number(int32_t value) {
    YVariant v;
    v.SetInt32(value);
    return v;
}

void SetInt(YXmlNode& node, const std::string& name, int32_t value) {
    YHashedName hashed;
    hashed.Set(FromNative(name));
    node.SetAttribute(hashed, Number(value));
}

// Small attribute values mostly, the extremes sometimes.
int32_t Amount(Bytes& in) {
    const uint8_t kind = in.Next();
    if (kind < 200) return kind % 12 - 2;
    if (kind < 230) return in.Next() * 10;
    return in.Int();
}

// The budget is shared by reference through the recursion, so it limits the steps of the whole
// tree and not those of one folder.
void Fill(YXmlNode& folder, Bytes& in, int32_t depth, int32_t& budget) {
    while (!in.Empty() && budget > 0) {
        --budget;
        const uint8_t op = in.Next();
        switch (op % 10) {
            case 0:
            case 1:
            case 2: {
                YXmlNode* preset = folder.AddChild(YString("preset"));
                preset->AddChild(YString("Shape"))->SetAttribute(YHashedName::FromLiteral("value"), Number(in.Next()));
                if (op & 0x10) SetInt(*preset, "Probability", Amount(in));
                if (op & 0x20) SetInt(*preset, "SharedAttribute" + std::to_string(in.Next() % 4), 1);
                // 0xF0 also has both bits tested above, so this preset carries a weight and a
                // shared attribute too. It is only marked as compressed: its plain "Shape" child
                // stays and no compressed value is written.
                if (op == 0xF0) preset->SetAttribute(YHashedName::FromLiteral("compressed"), Number(1));
                break;
            }
            case 3:
            case 4: {
                // At the depth limit only the step byte is used up; the bytes that follow are read
                // as further steps of this folder.
                if (depth >= 4) break;
                static const char* const kNames[] = {"Randomizer", "Randomizer Multi", "Pads", "Keys"};
                YXmlNode* sub = folder.AddChild(YString("Directory"));
                YVariant name;
                name.SetText(YString(kNames[in.Next() % 4]));
                sub->SetAttribute(YHashedName::FromLiteral("Name"), name);
                Fill(*sub, in, depth + 1, budget);
                break;
            }
            case 5: SetInt(folder, "Merge", Amount(in)); break;
            case 6: SetInt(folder, "Iterations", Amount(in)); break;
            case 7: SetInt(folder, "AllowPostProcessing", Amount(in)); break;
            case 8: SetInt(folder, "Probability", Amount(in)); break;
            // In the outermost folder this ends the whole tree, even if input is left.
            default: return;  // back up one folder
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint64_t saved = GetRandomState();
    // Going through uint32_t first keeps a negative Int from filling the upper bits with ones.
    SetRandomState(static_cast<uint64_t>(static_cast<uint32_t>(in.Int())) << 16 | in.Next());
    Owner owner;
    owner.answer = in.Next() % 3;
    YPresetManager manager;
    manager.Setup(&owner, YString(), nullptr, YString());
    int32_t budget = 400;
    Fill(manager.presetTree, in, 0, budget);
    for (int32_t call = 0; call < 3; ++call) {
        // The owner counts over all three calls, so each call is judged by the difference.
        const int32_t before = owner.loads;
        try {
            const int32_t result = manager.Randomize();
            Check(result >= 0);
            Check(owner.loads - before <= 1);
            // A positive result after a load means that the owner must have accepted the preset.
            if (result > 0 && owner.loads > before) Check(owner.answer == 0);
        } catch (const YException&) {
            // An exception is allowed if the owner is the throwing one, or if it came before any
            // load.
            Check(owner.answer == 2 || owner.loads == before);
        }
        Check(manager.currentPreset->path.IsEmpty());
    }
    // The random state is global, so it is put back to keep one input from influencing the next.
    SetRandomState(saved);
    return 0;
}
