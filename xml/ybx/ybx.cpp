#include "xml/ybx/ybx.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/text/base_letter.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "io/text/text_codec.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "core/text/utf8_codec.h"
#include "io/files/whole_file_writer.h"
#include "io/compression/zlib_stream.h"
#include "xml/dom/xml_attribute.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_parser.h"

namespace veltrane::inline xml {

namespace {

std::atomic<bool> g_disableYbx{false};

constexpr int64_t kDocumentReadBlock = 65536;
constexpr int32_t kWriterBuffer = 1024;

[[noreturn]] void ThrowYbx(const char* message) { throw YException(YString(message), YException::kGeneral); }

// Names are one byte per character: Latin-1 as is, others as their base letter or low byte. A
// zero byte would end the name early and turn the rest into records, so it becomes '?'.
template <typename Text>
void PutName(YByteSink& writer, const Text& name) {
    const int32_t n = name.Length();
    if (const char* bytes = name.BorrowedBytes()) {
        writer.PutBlock(bytes, n + 1);
        return;
    }
    const char16_t* units = name.Units();
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = units[i];
        if (c > 255) c = FoldToBaseLetter(c);
        const uint8_t b = static_cast<uint8_t>(c & 0xFF);
        writer.PutByte(b != 0 ? b : static_cast<uint8_t>('?'));
    }
    writer.PutByte(0);
}

// The element's own records: 'X' and its name, its attributes, its value when not empty.
void WriteOpening(YByteSink& writer, const YXmlNode& node) {
    writer.PutByte('X');
    PutName(writer, node.Name());
    for (const YXmlAttribute* a = node.Attributes().First(); a; a = a->next) {
        writer.PutByte('A');
        PutName(writer, a->name.Name());
        a->value.Write(writer);
    }
    if (!node.Value().IsEmpty()) {
        writer.PutByte('V');
        node.Value().Write(writer);
    }
}

// The length of the zero-terminated name at position: short names are found with a plain loop,
// longer ones (and every error) by GetStringLength.
int64_t NameLength(const YByteBuffer& data, int64_t position) {
    const int64_t limit = data.size - position < 32 ? data.size : position + 32;
    for (int64_t i = position; i < limit; ++i) {
        if (data.data[i] == 0) return i - position;
    }
    return data.GetStringLength(position);
}

// Element names are mostly short and often distinct: those that fit inside a short text are
// widened straight into the node. Longer element names and every attribute name go through a
// small cache keyed by their bytes, so a name repeated in a document is converted (and, for
// attributes, hashed) once and its text shared. The two kinds have their own slots, so distinct
// element names never push the attribute names out; the attribute slots are many, since a style
// definition alone uses about a hundred names and a name pushed out is converted and hashed again.
class NameCache {
public:
    /// The element name at position into out; position moves past it. A name without its zero
    /// byte inside the data throws GetStringLength's errors.
    void ReadElementName(const YByteBuffer& data, int64_t& position, YShortString& out) {
        const uint8_t* bytes = data.data + position;
        // A short name is widened while its end is looked for.
        const int64_t room = data.size - position;
        char16_t units[YShortString::kInlineCapacity + 1];
        for (int32_t i = 0; i <= YShortString::kInlineCapacity && i < room; ++i) {
            if (bytes[i] == 0) {
                out.Assign(units, i);
                position += i + 1;
                return;
            }
            units[i] = bytes[i];
        }
        const int64_t n = NameLength(data, position);
        position += n + 1;
        ElementSlot& slot = Find(elements_, bytes, n);
        if (slot.length != n) {
            slot.text = YShortString(Widen(bytes, n));
            slot.length = n;
        }
        out = slot.text;
    }

    /// The attribute name at position, hashed; when it holds a blank, every character up to 32
    /// goes. Position moves past it.
    const YHashedName& ReadAttributeName(const YByteBuffer& data, int64_t& position) {
        // Most often the name is the one read last: its bytes and terminator match.
        if (last_ && last_->length < data.size - position &&
            std::memcmp(last_->bytes, data.data + position, static_cast<size_t>(last_->length + 1)) == 0) {
            position += last_->length + 1;
            return last_->name;
        }
        last_ = nullptr;  // until the slot below holds a whole name again
        const int64_t n = NameLength(data, position);
        const uint8_t* bytes = data.data + position;
        position += n + 1;
        AttributeSlot& slot = Find(attributes_, bytes, n);
        if (slot.length != n) {
            YString text = Widen(bytes, n);
            if (std::memchr(bytes, ' ', static_cast<size_t>(n))) RemoveWhitespace(text);
            slot.name.SetPreferringLiteral(text.Units(), text.Length());
            slot.length = n;
        }
        last_ = &slot;
        return slot.name;
    }

private:
    struct ElementSlot {
        const uint8_t* bytes = nullptr;  // inside the document
        int64_t length = -1;
        YShortString text;
    };
    struct AttributeSlot {
        const uint8_t* bytes = nullptr;
        int64_t length = -1;
        YHashedName name;
    };

    // The slot for the bytes: when it holds another name it is emptied (length -1) for the
    // caller to fill.
    template <typename Slot, size_t N>
    static Slot& Find(Slot (&slots)[N], const uint8_t* bytes, int64_t n) {
        uint32_t h = 2166136261u ^ static_cast<uint32_t>(n);
        for (int64_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
        Slot& slot = slots[h & (N - 1)];
        if (slot.length == n && std::memcmp(slot.bytes, bytes, static_cast<size_t>(n)) == 0) return slot;
        slot.bytes = bytes;
        slot.length = -1;
        return slot;
    }

    static YString Widen(const uint8_t* bytes, int64_t n) {
        return YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)));
    }

    static void RemoveWhitespace(YString& text) {
        YString kept;
        for (int32_t i = 0; i < text.Length(); ++i) {
            if (text[i] > 32) kept.AppendChar(text[i]);
        }
        text = kept;
    }

    ElementSlot elements_[32];
    AttributeSlot attributes_[256];
    AttributeSlot* last_ = nullptr;
};

int64_t StartPosition(YStream& stream) {
    try {
        return stream.GetPosition();
    } catch (const YException&) {
        return 0;
    }
}

// The magic, then the rest of the stream read into memory and parsed. magic turns true once the
// magic has been read, so that a caller can tell a damaged YBX document from another form.
void LoadYbxDocument(YXmlNode& node, YStream& stream, bool& magic) {
    node.Clear();
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) < 4 || std::memcmp(bytes, kYbxMagic, 4) != 0) ThrowYbx("Not an YBX file.");
    magic = true;
    // A document already in memory is parsed where it lies.
    if (auto* memory = dynamic_cast<YMemoryStream*>(&stream)) {
        const int64_t position = memory->GetPosition();
        const YByteBuffer data = YByteBuffer::Borrow(memory->Data() + position, memory->GetSize() - position);
        memory->Seek(0, 2);
        node.ReadYbx(data, 0);
        return;
    }
    std::vector<uint8_t> document;
    for (;;) {
        const size_t have = document.size();
        document.resize(have + kDocumentReadBlock);
        const int64_t got = stream.Read(document.data() + have, kDocumentReadBlock);
        document.resize(have + static_cast<size_t>(got > 0 ? got : 0));
        if (got < kDocumentReadBlock) break;
    }
    node.ReadYbx(YByteBuffer::Borrow(document.data(), static_cast<int64_t>(document.size())), 0);
}

}  // namespace

bool DisableYBX() noexcept { return g_disableYbx.load(std::memory_order_relaxed); }
void SetDisableYBX(bool on) noexcept { g_disableYbx.store(on, std::memory_order_relaxed); }

// ---- writing

void YXmlNode::WriteYbx(YByteSink& writer, int32_t depth) const {
    // Pre-order without recursion, so deep trees cost no stack.
    const YXmlNode* node = this;
    int32_t level = depth;
    for (;;) {
        WriteOpening(writer, *node);
        if (node->firstChild_) {
            // level is 0 at the root, so the child is on level + 2 counting the root as the first.
            if (level + 2 > kMaxXmlDepth)
                throw YException(YString("XML elements are nested too deeply."), YException::kGeneral);
            node = node->firstChild_;
            ++level;
            continue;
        }
        for (;;) {
            writer.PutByte(level < 1 ? '~' : '/');
            if (node == this) return;
            if (node->next_) {
                node = node->next_;
                break;
            }
            node = node->parent_;
            --level;
        }
    }
}

namespace {

// SaveYbx's writing; returns the document's size before compression (what a reader takes in), or
// -1 for XML text written uncompressed, which is not counted.
int64_t WriteDocument(const YXmlNode& node, YStream& stream, bool compressed) {
    if (compressed) {
        YZlibStream deflater;
        deflater.Init(&stream, true, 100);
        if (DisableYBX()) node.Save(deflater, false, true);  // as Save(stream, true, ...) writes it
        else WriteDocument(node, deflater, false);
        const int64_t size = deflater.GetPosition();
        deflater.Finish();
        deflater.Terminate();
        return size;
    }
    if (DisableYBX()) {
        node.Save(stream, false, false);
        return -1;
    }
    uint8_t buffer[kWriterBuffer];
    std::memcpy(buffer, kYbxMagic, sizeof kYbxMagic);
    YByteSink writer(stream, buffer, kWriterBuffer);
    writer.fill = sizeof kYbxMagic;
    node.WriteYbx(writer, 0);
    writer.Flush();
    return -1;
}

}  // namespace

void YXmlNode::SaveYbx(YStream& stream, bool compressed) const { WriteDocument(*this, stream, compressed); }

void YXmlNode::SaveFile(const YString& path, bool compressed) const {
    YMemoryStream memory;
    const int64_t counted = WriteDocument(*this, memory, compressed);
    CheckStoredDocument(path, counted >= 0 ? counted : memory.GetSize(), DisableYBX());
    WriteWholeFile(path, memory.Data(), memory.GetSize());
}

void YXmlNode::CheckStoredDocument(const YString& path, int64_t bytes, bool text) {
    // What is written must read back: as text, the text reader's bound; as YBX, the bound of the
    // user's own files (LoadOwnFile), far above the one of documents from outside.
    const int64_t most = text ? kMaxXmlText : kMaxOwnDocument;
    if (bytes <= most) return;
    throw YException(YFormat(YString("File \"{0}\" is not saved: a document larger than {1} MiB could not be read back."))
                         .AddText(path)
                         .AddInt(most >> 20)
                         .text,
                     YException::kInvalidArgument);
}

YString& YXmlNode::ToText(YString& out) const {
    YMemoryStream memory;
    SaveYbx(memory, true);
    YStream::ReadAllBase64(memory, out, true, true);
    return out;
}

// ---- reading

void YXmlNode::ReadYbx(const YByteBuffer& data, int64_t position) {
    YXmlNode* open = nullptr;
    int32_t depth = 1;  // the root is the first level, as in the text loader and writer
    auto names = std::make_unique<NameCache>();
    for (;;) {
        // Data that ends before the root's end record is a truncated document.
        if (position < 0 || position >= data.size) ThrowYbx("Unexpected YBX end.");
        const uint8_t command = data.data[position++];
        switch (command) {
            case 'X': {
                if (!open) {
                    names->ReadElementName(data, position, name_);
                    open = this;
                    break;
                }
                YXmlNode* child = new (AllocXmlNode()) YXmlNode();  // named below, without a copy
                try {
                    names->ReadElementName(data, position, child->name_);
                    if (++depth > kMaxXmlDepth)
                        throw YException(YString("XML elements are nested too deeply."), YException::kGeneral);
                } catch (...) {
                    Delete(child);
                    throw;
                }
                open->LinkChild(child);
                open = child;
                break;
            }
            case 'A': {
                if (!open) ThrowYbx("Incorrect YBX command identifier.");
                // The name is copied with its hash, so the hash is computed once per name.
                YXmlAttribute* attribute = YXmlAttribute::CreateNamed(names->ReadAttributeName(data, position));
                try {
                    position = attribute->value.Read(data, position);
                } catch (...) {
                    YXmlAttribute::Destroy(attribute);
                    throw;
                }
                open->attributes_.Append(attribute);
                break;
            }
            case 'V':
                if (!open) ThrowYbx("Incorrect YBX command identifier.");
                position = open->value_.Read(data, position);
                break;
            case '/':
                if (!open) ThrowYbx("Incorrect YBX command identifier.");
                if (open == this) ThrowYbx("Incorrect YBX ending.");
                open = open->parent_;
                --depth;
                break;
            case '~':
                if (open && open == this) return;
                ThrowYbx("Unexpected YBX end.");
            default: ThrowYbx("Incorrect YBX command identifier.");
        }
    }
}

void YXmlNode::LoadYbxRaw(YStream& stream) {
    bool magic = false;
    LoadYbxDocument(*this, stream, magic);
}

void YXmlNode::LoadYbx(YStream& stream) {
    ReadInflatedOrPlain(stream, [this](YStream& document) { LoadYbxRaw(document); });
}

namespace {

// Load, with the most bytes a YBX document may inflate to.
void LoadAnyForm(YXmlNode& node, YStream& stream, int64_t limit) {
    const int64_t start = StartPosition(stream);
    bool ybx = false;
    try {
        ReadInflatedOrPlain(
            stream, [&](YStream& document) { LoadYbxDocument(node, document, ybx); }, limit);
        return;
    } catch (const YException&) {
        // Past the magic the document is YBX, and its own error is the one to report.
        if (ybx) throw;
    }
    YException textError(YString(), 0);
    try {
        stream.Seek(start, 0);
        node.LoadText(stream);
        return;
    } catch (const YException& error) {
        textError = error;
    }
    stream.Seek(start, 0);
    uint8_t first = 0;
    if (stream.Read(&first, 1) < 1) YStream::ThrowIncompleteRead();
    // Neither YBX nor XML text nor a "$" line: report it rather than hand back an empty tree.
    if (first != '$') throw textError;
    const YString line = YStream::ReadLineText(stream, false);
    YMemoryStream decoded;
    DecodeTextToStream(decoded, line, false);
    decoded.Seek(0, 0);
    LoadAnyForm(node, decoded, limit);
}

// LoadFile and LoadOwnFile: a stored document is bounded by `limit`.
void LoadStoredFile(YXmlNode& node, const YString& path, uint8_t* firstByte, int64_t limit) {
    YFileStream file;
    file.Open(path, YFileStream::kRead);
    const int64_t size = file.GetSize();
    bool tooLarge = size > limit;
    const bool judgeForm = !tooLarge && size > kMaxXmlText;
    if (judgeForm || firstByte != nullptr) {
        uint8_t head[4] = {};
        const int64_t got = file.Read(head, 4);
        file.Seek(0, 0);
        if (firstByte != nullptr) *firstByte = got > 0 ? head[0] : 0;
        // Only YBX and compressed documents may be larger than the text reader takes.
        if (judgeForm) tooLarge = got != 4 || (std::memcmp(head, kYbxMagic, 4) != 0 && !IsZlibHeader(head));
    }
    if (tooLarge) {
        const YString message = YFormat(YString("File \"{0}\" is too large.")).AddText(path).text;
        ReportRefusedFile(message);
        throw YException(message, YException::kInvalidArgument);
    }
    LoadAnyForm(node, file, limit);
}

}  // namespace

void YXmlNode::Load(YStream& stream) { LoadAnyForm(*this, stream, kMaxInflatedDocument); }

void YXmlNode::LoadFile(const YString& path, uint8_t* firstByte) {
    LoadStoredFile(*this, path, firstByte, kMaxInflatedDocument);
}

void YXmlNode::LoadOwnFile(const YString& path, uint8_t* firstByte) {
    LoadStoredFile(*this, path, firstByte, kMaxOwnDocument);
}

}  // namespace veltrane::inline xml
