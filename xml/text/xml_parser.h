#pragma once
// The single-pass XML text parser: reports element starts and ends, with their attributes, and
// text to a callback object; keeps no document of its own.

#include <array>
#include <cstdint>
#include <string>

#include "core/base/ystring.h"
#include "core/containers/hashed_name.h"
#include "io/text/text_codec.h"
#include "xml/dom/xml_attribute.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline xml {

/// What a reader of mark-up implements. A result of true asks the parser to stop.
class YXmlParseCallbacks {
public:
    virtual ~YXmlParseCallbacks() = default;
    /// An element start (closing false) or end (closing true). The list belongs to the parser:
    /// the callback may unlink attributes and keep them; what is left goes back to the pool.
    /// The end of a closing tag gets an empty list; the end after "/>" gets the list as the
    /// start report left it.
    virtual bool OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) = 0;
    /// Text between tags (whitespace runs already collapsed, entities decoded) and CDATA bodies.
    virtual bool OnText(const YString& text) = 0;
};

/// The most bytes of XML text one stream-mode parse reads: 16 MiB. A loaded tree costs about
/// twenty times its text, and no settings, presets or catalogue text comes near this size.
constexpr int64_t kMaxXmlText = int64_t{16} << 20;

/// The stream-mode input: lines decoded by the current codec from a 1,024-byte read buffer,
/// at most kMaxXmlText bytes (more throws "Text larger than {0} bytes is not read.", code 256).
/// The stream is borrowed and must outlive the source.
class YXmlTextSource {
public:
    /// Throws what YCodec::FindByName throws.
    YXmlTextSource(YStream& stream, const YString& encoding);
    YXmlTextSource(const YXmlTextSource&) = delete;
    YXmlTextSource& operator=(const YXmlTextSource&) = delete;

    /// The next line without its line break; false when the stream has nothing left.
    bool ReadLine(YString& line);
    /// The line read last ended at a zero character rather than a line feed.
    bool LineEndedAtZero() const noexcept { return bytes_.endedAtZero; }
    const YCodec& Codec() const noexcept { return *codec_; }
    /// Takes effect from the next line on.
    void SetCodec(const YCodec& codec) noexcept { codec_ = &codec; }

private:
    uint8_t buffer_[1024];
    YByteSource bytes_;
    const YCodec* codec_;
};

/// One parse. Stream mode reads line by line through a YXmlTextSource; text mode reads a
/// whole text. Errors are YException; syntax errors have code 256 and a message that starts
/// "Invalid file contents. ". One thread.
class YXmlParser {
public:
    explicit YXmlParser(YXmlTextSource& source) noexcept;
    explicit YXmlParser(const YString& text);
    YXmlParser(const YXmlParser&) = delete;
    YXmlParser& operator=(const YXmlParser&) = delete;

    /// True when a callback asked to stop or the input ended after at least one markup item;
    /// false when it ended (or OnText stopped it) before any. Exceptions of the callbacks pass
    /// through; the attributes the parser holds go back to the pool on every way out.
    bool Parse(YXmlParseCallbacks& callbacks);

    bool AtEnd() const noexcept { return end_; }

private:
    // A run of the current line; valid until the next refill.
    struct View {
        const char16_t* units;
        int32_t length;
    };

    bool Refill();
    bool EnsureChar();
    char16_t NextSpecial();
    static constexpr uint8_t kOrdinary = 0;
    static constexpr uint8_t kSkippable = 1;
    static constexpr uint8_t kSpecial = 2;

    // Inline for its common case: nothing to skip.
    void SkipSkippable() {
        if (position_ < length_ && ClassOf(units_[position_]) != kSkippable) return;
        SkipSkippableSlow();
    }
    void SkipSkippableSlow();
    View ReadToken();
    void RefuseZeroBeside(int32_t start, int32_t end) const;
    void ReadTextUntil(char16_t delimiter, std::u16string& out);
    void ReadUntil(char16_t delimiter, bool collapse, std::u16string& out);
    void ReadUntilSequence(const char16_t* delimiter, std::u16string& out);
    // Only units up to '>' are blank or special (ReadToken relies on it).
    int ClassOf(char16_t c) const noexcept { return c < 256 ? classes_[c] : 0; }
    void ParseStartTag(YXmlParseCallbacks& callbacks, YXmlAttributeList& attributes, bool& stop);
    const YHashedName& AttributeName(const char16_t* units, int32_t count);

    YXmlTextSource* source_;
    std::array<uint8_t, 256> classes_{};
    YString text_;         // the current line (stream mode) or the whole input (text mode)
    std::u16string wide_;  // the input's units when text_ holds 8-bit text
    const char16_t* units_ = nullptr;
    int32_t length_ = 0;
    int32_t position_ = 0;
    bool end_ = false;
    bool hadLine_ = false;      // a refill after this one is a line change
    bool lineChanged_ = false;  // set by every refill that moved to a new line
    bool zeroEnd_ = false;      // stream mode: the current line ended at a zero character
    bool zeroBefore_ = false;   // stream mode: the line before it did
    YXmlEntityTable entities_;
    std::u16string scratch_;
    std::u16string scratch2_;
    // Reused for every tag and every text between tags, so that names and short texts need no
    // allocation.
    YString elementName_;
    YString textPiece_;
    // The attribute names met last, each with its hash: a document repeats a few names on every
    // element, so a name spelled unit for unit as one of them is copied, not hashed again; another
    // spelling (even one differing in case only) is a name of its own. Filled in turn, the
    // oldest replaced first.
    static constexpr int32_t kNameCacheSize = 16;
    std::array<YHashedName, kNameCacheSize> names_;
    std::array<uint8_t, kNameCacheSize> follows_{};  // for each entry, the one looked up after it
    int32_t nameCount_ = 0;
    int32_t lastName_ = 0;  // the entry found or made last
    int32_t nextName_ = 0;  // the entry a new name takes
};

}  // namespace veltrane::inline xml
