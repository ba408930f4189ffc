#pragma once
// YStdCursor: a style's standard cursor: its image (64 x 64, oversampling 2), hot spot, the alpha
// below which its pixels are transparent, and eight tagged attachment slots (the window server's
// cursor made from it, the "Scri" index). GUI thread.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline gui {

class YStdCursor {
public:
    struct Slot {
        int32_t tag = -1;  // -1: free
        int32_t kind = 0;
        int64_t value = 0;
        bool owned = false;
    };
    /// Releases with the record what the slots own.
    using SlotReleaser = void (*)(Slot& slot);

    YStdCursor() = default;
    virtual ~YStdCursor();
    YStdCursor(const YStdCursor&) = delete;
    YStdCursor& operator=(const YStdCursor&) = delete;

    /// Releases every owned attachment, frees the slots and deletes the bitmap.
    void Clear();
    /// The slot a tag goes to: from slot 3 on, wrapping, the first free or already so tagged; -1
    /// when all eight hold other tags.
    int32_t FindSlotFor(int32_t tag) const;
    /// A plain (kind 1, not owned) value under the tag.
    bool SetValue(int32_t tag, int64_t value);

    static constexpr int32_t kScriptTag = 'S' | ('c' << 8) | ('r' << 16) | ('i' << 24);

    std::unique_ptr<YBitmap> bitmap;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    uint8_t alphaThreshold = 50;
    Slot slots[8];
    /// What releases owned slots (the window server's cursor); null: nothing owned is released.
    SlotReleaser releaser = nullptr;
};

}  // namespace veltrane::inline gui
