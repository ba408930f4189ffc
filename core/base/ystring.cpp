/*
 * Stores text as a borrowed 8-bit literal, as units inside the value or as a reference-counted
 * heap block, and moves between these forms as texts are copied, grown and written. Copying takes
 * a literal's pointer, copies short units inline and shares longer blocks. Writing first passes
 * through MakeWritable, Reserve or RoomFor, which leave units that no other value points to; then
 * the units, the terminator and the length are written. Both text types use the same block layout
 * and helpers, so a block made by one can be shared and released by the other. TextAppender
 * batches single characters into such appends.
 */
#include "core/base/ystring.h"

#include "core/base/inline_array.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <ostream>
#include <utility>

namespace veltrane::inline core {

namespace {

// Default-constructed and moved-from texts borrow this array, so becoming empty neither allocates
// nor can fail.
const char kEmptyLiteral[] = "";

using text_detail::HeapHeader;
// The helpers step back kHeaderBytes from the characters, while the inline fast path in the class
// steps back sizeof(HeapHeader); the two must agree.
static_assert(sizeof(HeapHeader) == 8);
constexpr int32_t kHeaderBytes = 8;

// Texts keep a pointer to the first character, not to the block, so this accepts only pointers
// that came from NewBlock or GrowBlock.
HeapHeader* HeaderOf(char16_t* units) {
    return reinterpret_cast<HeapHeader*>(reinterpret_cast<char*>(units) - kHeaderBytes);
}
const HeapHeader* HeaderOf(const char16_t* units) {
    return reinterpret_cast<const HeapHeader*>(reinterpret_cast<const char*>(units) - kHeaderBytes);
}

// A new block with room for n characters and the count 1; throws std::bad_alloc on failure.
char16_t* NewBlock(int32_t n) {
    const int32_t size = YString::HeapBlockSizeFor(n);
    if (size == 0) throw std::bad_alloc();
    void* raw = std::malloc(static_cast<size_t>(size));
    if (!raw) throw std::bad_alloc();
    // The count of 1 belongs to the caller, who must store the pointer in a text or release it.
    // The characters and terminator are still unwritten here.
    auto* header = new (raw) HeapHeader{size, {1}};
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + kHeaderBytes);
}

// Grows a private block in place (or moves it) to the size for n characters.
char16_t* GrowBlock(char16_t* units, int32_t n) {
    // The caller must hold the sole reference, since realloc may move the block, and must have
    // checked that the size is not 0. If realloc fails, the old block is untouched and the text
    // still points to it.
    const int32_t size = YString::HeapBlockSizeFor(n);
    void* raw = std::realloc(HeaderOf(units), static_cast<size_t>(size));
    if (!raw) throw std::bad_alloc();
    auto* header = static_cast<HeapHeader*>(raw);
    header->size = size;
    return reinterpret_cast<char16_t*>(static_cast<char*>(raw) + kHeaderBytes);
}

// Relaxed order is enough: the source text already holds a reference, so the block cannot vanish
// while the count rises.
void Share(char16_t* units) { HeaderOf(units)->count.fetch_add(1, std::memory_order_relaxed); }

void ReleaseBlock(char16_t* units) noexcept {
    HeapHeader* header = HeaderOf(units);
    // Whoever takes the count from 1 to 0 frees the block. Acquire-release order makes the other
    // owners' earlier accesses finish before the free.
    if (header->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~HeapHeader();
        std::free(header);
    }
}

// Inverse of HeapBlockSizeFor: a 64-byte block less 8 header bytes and 2 for the terminator leaves
// 54 bytes, room for 27 characters.
int32_t BlockCapacity(const char16_t* units) { return (HeaderOf(units)->size - kHeaderBytes - 2) / 2; }

void WidenInto(char16_t* to, const char* from, int32_t count) {
    // Going through unsigned char keeps byte 0xE9 as U+00E9; a signed char would extend to 0xFFE9.
    // The target needs count + 1 units, for the terminator.
    for (int32_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(from[i]);
    to[count] = 0;
}

void CopyUnits(char16_t* to, const char16_t* from, int32_t count) {
    // The ranges must not overlap, and the target needs room for count + 1 units.
    std::memcpy(to, from, static_cast<size_t>(count) * sizeof(char16_t));
    to[count] = 0;
}

}  // namespace

// ---- YString -----------------------------------------------------------------------------------

int32_t YString::HeapBlockSizeFor(int32_t n) noexcept {
    // Past this the doubled size no longer fits 32 bits; NewBlock turns the 0 into bad_alloc.
    if (n < 0 || n > (std::numeric_limits<int32_t>::max() / 2 - 16) / 2) return 0;
    // The 10 bytes are the 8-byte header and the 2-byte terminator. For n = 60 that is 130,
    // rounded up to 256, so the block really holds 123 characters. The largest n let through,
    // 536870903, gives 1073741816 and rounds to 2^30.
    return detail::CeilPowerOfTwo(2 * n + 10);
}

YString::YString() noexcept : length_(0), mode_(kBorrowed) { storage_.borrowed = kEmptyLiteral; }

YString::YString(const char* literal) noexcept : length_(static_cast<int32_t>(std::strlen(literal))), mode_(kBorrowed) {
    storage_.borrowed = literal;
}

YString::YString(const YString& other) { CopyFrom(other.length_, other.mode_, &other.storage_); }

YString::YString(YString&& other) noexcept : length_(other.length_), mode_(other.mode_) {
    // Copying the whole union carries over whichever form is active. A heap reference changes
    // hands without touching the count, so the source is emptied, not released.
    std::memcpy(static_cast<void*>(&storage_), &other.storage_, sizeof(storage_));
    other.SetEmpty();
}

// A short text's heap block of 24 to 59 characters is copied inline here, because this type has
// the room; from 60 characters on the block is shared.
YString::YString(const YShortString& other) { CopyFrom(other.length_, other.mode_, &other.storage_); }

YString::YString(const char16_t* units, int32_t count) : length_(0), mode_(kBorrowed) {
    // AppendUnits needs a valid text to start from; with a count of 0 or less this empty literal
    // is the result.
    storage_.borrowed = kEmptyLiteral;
    if (count > 0) AppendUnits(units, count);
}

YString YString::FromLatin1(std::string_view bytes) {
    YString text;
    text.AppendLatin1(bytes.data(), static_cast<int32_t>(bytes.size()));
    return text;
}

YString::~YString() { Release(); }

YString& YString::operator=(const YString& other) {
    // For a heap source of 60 or more characters, the temporary below takes one more reference and
    // the move hands it to this value, so the count ends one higher for the source's block.
    if (this == &other) return *this;
    // Sharing first keeps the source alive when it lives inside our own block's owner.
    YString copy(other);
    *this = std::move(copy);
    return *this;
}

YString& YString::operator=(YString&& other) noexcept {
    // Without this check a self-move would release its own block and then end up empty.
    if (this == &other) return *this;
    Release();
    length_ = other.length_;
    mode_ = other.mode_;
    std::memcpy(static_cast<void*>(&storage_), &other.storage_, sizeof(storage_));
    other.SetEmpty();
    return *this;
}

// Overwrites the fields without releasing anything, so the value must hold no heap reference yet.
// `storage` is the union of either text type; `mode` tells whether it starts with a pointer or
// with the units themselves.
void YString::CopyFrom(int32_t length, int32_t mode, const void* storage) {
    length_ = length;
    if (mode == kBorrowed) {
        mode_ = kBorrowed;
        storage_.borrowed = *static_cast<const char* const*>(storage);
        return;
    }
    const char16_t* units = mode == kInline ? static_cast<const char16_t*>(storage)
                                            : *static_cast<char16_t* const*>(storage);
    // Length decides before mode: a 40-character text in a large heap block is copied inline,
    // leaving the block's count alone and not carrying over its reserved room.
    if (length <= kInlineCapacity) {
        mode_ = kInline;
        CopyUnits(storage_.inline_units, units, length);
    } else if (mode == kHeap) {
        mode_ = kHeap;
        // The const is dropped just to store the pointer; a shared block is copied before anyone
        // writes to it.
        storage_.heap = const_cast<char16_t*>(units);
        Share(storage_.heap);
    } else {
        storage_.heap = NewBlock(length);
        mode_ = kHeap;
        CopyUnits(storage_.heap, units, length);
    }
}

void YString::Release() noexcept {
    // Mode and pointer stay as they were, so the caller must overwrite them at once or be the
    // destructor; a second call would drop the count twice.
    if (mode_ == kHeap) ReleaseBlock(storage_.heap);
}

void YString::SetEmpty() noexcept {
    length_ = 0;
    mode_ = kBorrowed;
    storage_.borrowed = kEmptyLiteral;
}

void YString::MakeWritable() {
    if (mode_ == kBorrowed) {
        // Pointer and inline units share the union, so the pointer is saved before widening
        // overwrites it.
        const char* bytes = storage_.borrowed;
        if (length_ <= kInlineCapacity) {
            WidenInto(storage_.inline_units, bytes, length_);
            mode_ = kInline;
        } else {
            // Allocating before any field changes means a std::bad_alloc leaves the text as it
            // was.
            char16_t* block = NewBlock(length_);
            WidenInto(block, bytes, length_);
            storage_.heap = block;
            mode_ = kHeap;
        }
    } else if (mode_ == kHeap && HeaderOf(storage_.heap)->count.load(std::memory_order_acquire) >= 2) {
        // The block has other owners, so this text takes a private copy, inline when it fits, even
        // though the block was on the heap.
        char16_t* old = storage_.heap;
        if (length_ <= kInlineCapacity) {
            CopyUnits(storage_.inline_units, old, length_);
            mode_ = kInline;
        } else {
            char16_t* block = NewBlock(length_);
            CopyUnits(block, old, length_);
            storage_.heap = block;
        }
        // Our reference is dropped last: other threads may release theirs during the copy, and
        // this one keeps the block alive until then. If they all did, this call frees it.
        ReleaseBlock(old);
    }
}

void YString::Reserve(int32_t n) {
    // A request below the current length is raised to it, so reserving never cuts the text.
    // Whatever the branch, the text ends up inline or in an unshared block.
    if (n < length_) n = length_;
    switch (mode_) {
        case kInline:
            if (n > kInlineCapacity) {
                char16_t* block = NewBlock(n);
                CopyUnits(block, storage_.inline_units, length_);
                storage_.heap = block;
                mode_ = kHeap;
            }
            return;
        case kBorrowed: {
            // Saved first for the same reason as in MakeWritable: the inline units overlay it.
            const char* bytes = storage_.borrowed;
            if (n <= kInlineCapacity) {
                WidenInto(storage_.inline_units, bytes, length_);
                mode_ = kInline;
            } else {
                char16_t* block = NewBlock(n);
                WidenInto(block, bytes, length_);
                storage_.heap = block;
                mode_ = kHeap;
            }
            return;
        }
        default: {
            char16_t* old = storage_.heap;
            if (HeaderOf(old)->count.load(std::memory_order_acquire) >= 2) {
                if (n <= kInlineCapacity) {
                    CopyUnits(storage_.inline_units, old, length_);
                    mode_ = kInline;
                } else {
                    char16_t* block = NewBlock(n);
                    CopyUnits(block, old, length_);
                    storage_.heap = block;
                }
                ReleaseBlock(old);
            } else {
                const int32_t wanted = HeapBlockSizeFor(n);
                if (wanted == 0) throw std::bad_alloc();
                // An unshared block is never shrunk. Sizes are powers of two, so reserving 124
                // characters in a full 256-byte block needs 258 bytes and moves to 512, which
                // keeps repeated appends from reallocating each time.
                if (HeaderOf(old)->size < wanted) storage_.heap = GrowBlock(old, n);
            }
            return;
        }
    }
}

char16_t* YString::Data() {
    // The pointer holds until the text next changes storage. Room beyond the current length is not
    // promised; call Reserve first to write more.
    MakeWritable();
    return mode_ == kInline ? storage_.inline_units : storage_.heap;
}

void YString::SetLength(int32_t n) noexcept {
    // Nothing is checked: the text must already be writable, because any mode but inline is
    // treated as a heap block, and n must not exceed Capacity().
    length_ = n;
    (mode_ == kInline ? storage_.inline_units : storage_.heap)[n] = 0;
}

int32_t YString::Capacity() const noexcept {
    switch (mode_) {
        case kInline: return kInlineCapacity;
        // A shared block reports its full room too, although writing to it would first make a
        // copy.
        case kHeap: return BlockCapacity(storage_.heap);
        default: return 0;
    }
}

inline char16_t* YString::RoomFor(int32_t own, int32_t added) {
    // Summed in 64 bits, so two large lengths cannot wrap to a negative number and slip past the
    // room checks.
    const int64_t n = static_cast<int64_t>(own) + added;
    // The common case first: a private text that already has the room (what Reserve would
    // find after its checks).
    if (mode_ == kInline) {
        if (n <= kInlineCapacity) return storage_.inline_units;
    } else if (mode_ == kHeap) {
        const HeapHeader* header = HeaderOf(storage_.heap);
        // A count of 1 is this text's own reference, so writing in place cannot affect another
        // copy.
        if (n <= (header->size - kHeaderBytes - 2) / 2 && header->count.load(std::memory_order_acquire) == 1) {
            return storage_.heap;
        }
    }
    if (n > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    Reserve(static_cast<int32_t>(n));
    return mode_ == kInline ? storage_.inline_units : storage_.heap;
}

void YString::AppendGeneral(const YString& other) {
    // Length and count are read before growing, so appending a text to itself doubles it: 5
    // characters are copied to positions 5 to 9.
    const int32_t count = other.length_;
    if (count == 0) return;
    const int32_t own = length_;
    // May move `other` too when it is this very text, so it is read only afterwards.
    char16_t* to = RoomFor(own, count) + own;
    // When a borrowed text is appended to itself, RoomFor has already widened it, so this mode
    // test sees the new form and copies units.
    if (other.mode_ == kBorrowed) {
        WidenInto(to, other.storage_.borrowed, count);
    } else {
        CopyUnits(to, other.Units(), count);
    }
    length_ = own + count;
}

void YString::AppendLatin1(const char* bytes, int32_t count) {
    if (count <= 0) return;
    const int32_t own = length_;
    WidenInto(RoomFor(own, count) + own, bytes, count);
    length_ = own + count;
}

bool YString::PointsIntoOwnStorage(const char16_t* units) const noexcept {
    const char16_t* own = Units();
    if (!own) return false;
    // The built-in <= on pointers into unrelated arrays has no specified result; std::less_equal
    // guarantees a total order. The upper end includes the terminator's place.
    std::less_equal<const char16_t*> le;
    return le(own, units) && le(units, own + Capacity());
}

void YString::AppendUnits(const char16_t* units, int32_t count) {
    if (count <= 0) return;
    if (PointsIntoOwnStorage(units)) {  // growing may move or free them
        // The copy has storage of its own, so the nested call does not come back to this branch.
        const YString copy(units, count);
        AppendUnits(copy.Units(), count);
        return;
    }
    const int32_t own = length_;
    std::memmove(RoomFor(own, count) + own, units, static_cast<size_t>(count) * sizeof(char16_t));
    SetLength(own + count);
}

bool YString::Equals(const YString& other) const noexcept { return SameUnits(*this, other); }

namespace {

template <class A, class B>
bool UnitsAlike(const A* a, const B* b, int32_t n) noexcept {
    if constexpr (sizeof(A) == sizeof(B)) {
        // Used for equality alone, so the byte order memcmp compares in does not matter.
        return std::memcmp(a, b, sizeof(A) * static_cast<size_t>(n)) == 0;
    } else {
        for (int32_t i = 0; i < n; ++i)
            if (static_cast<uint32_t>(a[i]) != static_cast<uint32_t>(b[i])) return false;
        return true;
    }
}

template <class TextA, class TextB>
bool SameUnitsOf(const TextA& a, const TextB& b) noexcept {
    // Lengths are compared first, so every later comparison runs over the same n units in both
    // texts.
    const int32_t n = a.Length();
    if (n != b.Length()) return false;
    // Borrowed bytes are read as unsigned so that 0xE9 matches a stored U+00E9; the pointer is
    // null for a text that holds UTF-16 units.
    const auto* a8 = reinterpret_cast<const unsigned char*>(a.BorrowedBytes());
    const auto* b8 = reinterpret_cast<const unsigned char*>(b.BorrowedBytes());
    if (a8 != nullptr && a8 == b8) return true;  // the same literal
    if (a8) return b8 ? UnitsAlike(a8, b8, n) : UnitsAlike(a8, b.Units(), n);
    return b8 ? UnitsAlike(a.Units(), b8, n) : UnitsAlike(a.Units(), b.Units(), n);
}

}  // namespace

bool SameUnits(const YString& a, const YString& b) noexcept { return SameUnitsOf(a, b); }
bool SameUnits(const YShortString& a, const YString& b) noexcept { return SameUnitsOf(a, b); }
bool SameUnits(const YShortString& a, const YShortString& b) noexcept { return SameUnitsOf(a, b); }
bool SameUnits(const YShortString& a, const char16_t* units, int32_t count) noexcept {
    if (a.Length() != count) return false;
    if (const char* bytes = a.BorrowedBytes())
        return UnitsAlike(reinterpret_cast<const unsigned char*>(bytes), units, count);
    return UnitsAlike(a.Units(), units, count);
}

int32_t YString::SharedCount() const noexcept {
    // A snapshot: other threads holding copies may change the count right after it is read.
    return mode_ == kHeap ? HeaderOf(storage_.heap)->count.load(std::memory_order_acquire) : 0;
}

int32_t YString::HeapBlockBytes() const noexcept { return mode_ == kHeap ? HeaderOf(storage_.heap)->size : 0; }

// ---- YShortString ------------------------------------------------------------------------------

YShortString::YShortString() noexcept : length_(0), mode_(YString::kBorrowed) { storage_.borrowed = kEmptyLiteral; }

YShortString::YShortString(const char* literal) noexcept
    : length_(static_cast<int32_t>(std::strlen(literal))), mode_(YString::kBorrowed) {
    storage_.borrowed = literal;
}

YShortString::YShortString(const YShortString& other) { CopyFrom(other.length_, other.mode_, &other.storage_); }

YShortString::YShortString(YShortString&& other) noexcept : length_(other.length_), mode_(other.mode_) {
    std::memcpy(static_cast<void*>(&storage_), &other.storage_, sizeof(storage_));
    other.length_ = 0;
    other.mode_ = YString::kBorrowed;
    other.storage_.borrowed = kEmptyLiteral;
}

// A YString's heap block of 24 or more characters is shared, up to 23 characters are copied
// inline, and 24 to 59 inline ones need a new block, so this conversion can throw std::bad_alloc.
YShortString::YShortString(const YString& other) { CopyFrom(other.length_, other.mode_, &other.storage_); }

YShortString::~YShortString() { Release(); }

YShortString& YShortString::operator=(const YShortString& other) {
    if (this == &other) return *this;
    YShortString copy(other);
    *this = std::move(copy);
    return *this;
}

YShortString& YShortString::operator=(YShortString&& other) noexcept {
    if (this == &other) return *this;
    Release();
    length_ = other.length_;
    mode_ = other.mode_;
    std::memcpy(static_cast<void*>(&storage_), &other.storage_, sizeof(storage_));
    other.length_ = 0;
    other.mode_ = YString::kBorrowed;
    other.storage_.borrowed = kEmptyLiteral;
    return *this;
}

void YShortString::Assign(const char16_t* units, int32_t count) {
    // The units may lie in this very block, so it is kept until they are copied and released at
    // the end.
    char16_t* old = mode_ == YString::kHeap ? storage_.heap : nullptr;
    if (count <= kInlineCapacity) {
        // The inline units share their place with the block pointer, kept above.
        std::memmove(storage_.inline_units, units, sizeof(char16_t) * static_cast<size_t>(count));
        storage_.inline_units[count] = 0;
        mode_ = YString::kInline;
    } else {
        // Block and copy are finished before storage_ changes: the units may be this text's inline
        // ones, which the new pointer would overwrite, and a failed allocation leaves the text
        // intact.
        char16_t* block = NewBlock(count);
        CopyUnits(block, units, count);
        storage_.heap = block;
        mode_ = YString::kHeap;
    }
    length_ = count;
    if (old) ReleaseBlock(old);
}

void YShortString::CopyFrom(int32_t length, int32_t mode, const void* storage) {
    length_ = length;
    if (mode == YString::kBorrowed) {
        mode_ = YString::kBorrowed;
        storage_.borrowed = *static_cast<const char* const*>(storage);
        return;
    }
    const char16_t* units = mode == YString::kInline ? static_cast<const char16_t*>(storage)
                                                     : *static_cast<char16_t* const*>(storage);
    if (length <= kInlineCapacity) {
        mode_ = YString::kInline;
        if (mode == YString::kInline) {
            // Inline units of either text type fill at least this text's room: one copy of a
            // fixed size, which needs no library call.
            static_assert(YString::kInlineCapacity >= kInlineCapacity);
            // Copies all 24 units whatever the length; those past the terminator are leftovers
            // that are never read as text.
            std::memcpy(storage_.inline_units, units, sizeof storage_.inline_units);
            storage_.inline_units[length] = 0;
        } else {
            CopyUnits(storage_.inline_units, units, length);
        }
    } else if (mode == YString::kHeap) {
        mode_ = YString::kHeap;
        storage_.heap = const_cast<char16_t*>(units);
        Share(storage_.heap);
    } else {  // a YString of 24 to 59 characters held inline
        storage_.heap = NewBlock(length);
        mode_ = YString::kHeap;
        CopyUnits(storage_.heap, units, length);
    }
}

void YShortString::Release() noexcept {
    if (mode_ == YString::kHeap) ReleaseBlock(storage_.heap);
}

int32_t YShortString::SharedCount() const noexcept {
    return mode_ == YString::kHeap ? HeaderOf(storage_.heap)->count.load(std::memory_order_acquire) : 0;
}

// ---- TextAppender ------------------------------------------------------------------------------

TextAppender::~TextAppender() {
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        Flush();
    } catch (...) {
        // Out of memory while unwinding: the characters collected since the last flush are lost.
    }
}

void TextAppender::Flush() {
    // Put flushes at 255 characters, so this index is at most 255, the last place in the buffer.
    buffer_[count_] = 0;
    // The scan stops at the first zero unit: after a, b, zero, c the count is 4, but just "ab" is
    // appended and the rest is dropped.
    int32_t length = 0;
    while (buffer_[length] != 0) ++length;
    // Reset before appending, so if AppendUnits throws, the destructor does not append the same
    // characters again.
    count_ = 0;
    target_.AppendUnits(buffer_, length);
}

void PrintTo(const YString& text, std::ostream* os) {
    *os << '"';
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (c >= 0x20 && c < 0x7f) {
            *os << static_cast<char>(c);
        } else {
            // An escape takes 7 bytes: backslash, u, four digits and the terminator.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            *os << escaped;
        }
    }
    *os << '"';
}

}  // namespace veltrane::inline core
