#pragma once
// A mark-up text parsed once into a tree of blocks: the document is the tree's root container,
// the XML text parser's callback object while it is built, and the keeper of the image table
// and the tag sets its text defines. Parsing and everything after it run on one thread at a
// time; no lock. The parser never recurses without bound: tag sets replay at most kMaxTagSetDepth
// levels deep, and rows and cells are reached only through the parse state.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "gui/markup/stml_block.h"
#include "xml/dom/xml_attribute.h"
#include "xml/text/xml_parser.h"

namespace veltrane::inline graphics {
class YAlphaMask;
class YBitmap;
}  // namespace veltrane::inline graphics

namespace veltrane::inline gui {

class StmlBox;
class StmlParagraph;
class StmlRow;

/// One image a document shows by id. The table does not own the images.
struct StmlImageSlot {
    int32_t id = -1;  // -1: free
    const YBitmap* bitmap = nullptr;
    const YAlphaMask* mask = nullptr;
};

/// 64 slots found by hashing the id, probing on to the next slot.
class StmlImageTable {
public:
    static constexpr int32_t kSlots = 64;
    /// The start slot of an id: (id ^ id >> 8 ^ id >> 16 ^ id >> 24) & 63, id as uint32.
    static int32_t StartSlot(int32_t id);
    /// Stores the image in the first free slot from the id's start slot; false (nothing stored)
    /// when all 64 are taken. The images must outlive the document and every clone of it.
    bool Register(int32_t id, const YBitmap* bitmap, const YAlphaMask* mask);
    /// The first slot holding the id, or null.
    const StmlImageSlot* Find(int32_t id) const;
    const StmlImageSlot& Slot(int32_t index) const { return slots_[index]; }

private:
    std::array<StmlImageSlot, kSlots> slots_{};
};

/// One tag recorded inside a tagset element.
struct StmlRecordedTag {
    YString name;
    std::unique_ptr<YXmlAttributeList> attributes;
    uint8_t closing = 0;
};

struct StmlTagSet {
    YString name;
    std::vector<StmlRecordedTag> tags;
};

/// A length as mark-up writes it: "" not given, "24" pixels, "50%" percent, else a style metric
/// name ("MaxStdIconSizeX"; an unknown name gives the first metric).
StmlDimension StmlParseDimension(const YString& text);

/// The tag sets that help texts are parsed with in front of them.
extern const char* const StandardTagSets;

class StmlDocument : public StmlContainer, public YXmlParseCallbacks {
public:
    /// Tag sets that use themselves stop replaying at this depth.
    static constexpr int32_t kMaxTagSetDepth = 16;

    /// `singleLine`: new paragraphs are single-line (a caption passes its own flag).
    explicit StmlDocument(bool singleLine = false);
    ~StmlDocument() override;

    /// Reset, then the XML text parser over the text. A YException of the parser (malformed
    /// mark-up: "Invalid file contents. ...") passes to the caller; the blocks built until then
    /// stay. The blocks are appended after any the document already has.
    void Parse(const YString& text);
    /// Empties the parse state (style stacks, tag sets, current container and paragraph);
    /// children, images, open rows and the single-line setting stay.
    void Reset();

    /// A plain container with this document's block fields and clones of its children. A
    /// caption that keeps images by id uses CloneDocument instead.
    std::unique_ptr<StmlBlock> Clone() const override;
    /// A document with clones of the children and this document's image table (no parse state),
    /// so that a copy still shows its images.
    std::unique_ptr<StmlDocument> CloneDocument() const;

    bool OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) override;
    bool OnText(const YString& text) override;

    StmlImageTable images;
    uint8_t paragraphAlign = 0;
    uint8_t singleLine = 0;

    // ---- parse state, read by tests ----
    const std::vector<int32_t>& FontStack() const { return fontStack_; }
    const std::vector<int32_t>& ColorIndexStack() const { return colorIndexStack_; }
    const std::vector<uint32_t>& ColorStack() const { return colorStack_; }
    const std::vector<uint8_t>& AlphaStack() const { return alphaStack_; }
    int32_t HighlightDepth() const { return highlightDepth_; }
    const StmlContainer* CurrentContainer() const { return currentContainer_; }
    const std::vector<std::unique_ptr<StmlTagSet>>& TagSets() const { return tagSets_; }

private:
    void Element(const YString& name, const YXmlAttributeList& attributes, bool closing);
    bool BuiltIn(const YString& name, const YXmlAttributeList& attributes, bool closing);
    void ReplayTagSets(const YString& name, bool closing);
    void ApplyRunStyle();
    void StartParagraph();
    void StartParagraph(const YXmlAttributeList& attributes);
    void AddInlineObject(std::unique_ptr<StmlBox> box);
    void AppendBlock(std::unique_ptr<StmlBlock> block);
    void OpenRow(std::unique_ptr<StmlRow> row);
    void CloseRow();
    void PushFont(int32_t index);
    void PopFont();
    void PushColor(int32_t index, uint32_t colour);
    void PopColor();
    void StyleChanged();

    std::vector<int32_t> fontStack_;
    std::vector<int32_t> colorIndexStack_;
    std::vector<uint32_t> colorStack_;
    std::vector<uint8_t> alphaStack_;
    int32_t highlightDepth_ = 0;
    StmlContainer* currentContainer_ = nullptr;
    StmlParagraph* currentParagraph_ = nullptr;
    std::vector<StmlRow*> rowStack_;
    std::vector<std::unique_ptr<StmlTagSet>> tagSets_;
    StmlTagSet* definingTagSet_ = nullptr;
    int32_t replayDepth_ = 0;
    int32_t replayBudget_ = 0;
};

}  // namespace veltrane::inline gui
