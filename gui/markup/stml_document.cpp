/*
 * Builds the block tree of a mark-up text while the XML parser runs. Parse resets the state and
 * passes the document as callback object; each tag then goes to Element, which records it inside a
 * tagset, or else tries it as a built-in tag and last as the name of a tag set to replay. Style
 * tags change stacks whose top values are copied into the last run of the current paragraph, where
 * OnText adds characters. Blocks and rows go into currentContainer_, which is null between the
 * cells of a row, and content arriving then is dropped. The tree owns the blocks; the parse state
 * points into it.
 */
#include "gui/markup/stml_document.h"

#include <algorithm>
#include <cstring>

#include "graphics/colour/colour.h"
#include "gui/markup/stml_boxes.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/markup/stml_table.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"

namespace veltrane::inline gui {

// Each set is closed again, so definingTagSet_ is null afterwards and the tags that follow take
// effect instead of being recorded. The p in "shortcut" stands before the colour: a colour tag
// without a current paragraph would start one itself, and p would then start a second.
const char* const StandardTagSets =
    "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";

namespace {
// Tags a whole parse may replay from tag sets: sets that use each other several times over
// multiply their tags level by level, so the depth bound alone would still allow hours of work.
constexpr int32_t kMaxReplayedTags = 100000;
// Rows nest at most this deep: measuring a row measures its autosize cells twice, so the work
// doubles with every level.
constexpr size_t kMaxRowDepth = 8;

// Equal length is required before the comparison, so "fill" does not match "fillalpha" and the
// order of the attribute tests below does not matter.
bool Is(const YString& text, const char* name) {
    const auto length = static_cast<int32_t>(std::strlen(name));
    return text.Length() == length && text.CompareNoCase(0, YString(name), 0, length) == 0;
}

bool SameName(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

YString NameOf(const YXmlAttribute& attribute) { return YString(attribute.name.Name()); }

// An optional '-' and the leading decimal digits; the rest is ignored. Wraps like a 32-bit store.
int32_t ReadInteger(const YString& text) {
    // Examples: "50%" gives 50, "-12px" gives -12, "abc" and "+5" give 0. No error is reported, so
    // a caller cannot tell a written 0 from text without digits.
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text.CharAt(0) == u'-';
    if (negative) ++i;
    // Unsigned, because overflow of a signed value would be undefined; "4294967297" wraps to 1.
    uint32_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (c < u'0' || c > u'9') break;
        value = value * 10 + static_cast<uint32_t>(c - u'0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// An optional '-' and the leading hexadecimal digits, accumulated in 8 bits.
uint8_t ReadHexByte(const YString& text) {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text.CharAt(0) == u'-';
    if (negative) ++i;
    uint8_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else break;
        // The cast drops the higher digits, so the last two count: "1FF" goes 0x01, 0x1F, 0xFF. A
        // prefix as in "0x80" stops the loop at the x and gives 0.
        value = static_cast<uint8_t>(value * 16 + digit);
    }
    return negative ? static_cast<uint8_t>(0u - value) : value;
}

uint32_t ReadColour(const YString& text) {
    uint8_t bytes[4];
    ColorFromHexText(bytes, text);
    // Byte 0 ends up lowest and byte 3 highest, on a machine of any byte order: 11 22 33 44
    // becomes 0x44332211.
    return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

// A name of a three-entry alignment list; given but unknown or empty: 1.
int32_t ReadAlign(const KeywordTable3& names, const YString& text) {
    // Empty text skips the lookup and counts as not found. This applies to an attribute that is
    // present; when it is absent the field keeps its own default, which for a box is 0 for align
    // and 1 for valign.
    const int32_t found = text.Length() > 0 ? names.Find(text) : -1;
    return found < 0 ? 1 : found;
}

// Unknown or empty names fall back to entry 0, so the result can be used as an index without a
// further test for -1.
template <class Table>
int32_t FindOrZero(const Table& names, const YString& text) {
    const int32_t found = text.Length() > 0 ? names.Find(text) : -1;
    return found < 0 ? 0 : found;
}

// Calls read(name, value) for every attribute, in order.
template <class Read>
void ForEachAttribute(const YXmlAttributeList& attributes, Read&& read) {
    // A repeated attribute is passed on each time, so for readers that simply assign a field the
    // last one wins.
    for (const YXmlAttribute* a = attributes.First(); a; a = a->next) read(NameOf(*a), a->value.ToString());
}

// The attributes every block-level paragraph tag and td read.
bool ReadBlockAttribute(StmlBlock& block, const YString& name, const YString& value) {
    if (Is(name, "invert")) {
        block.invert = ReadInteger(value) != 0 ? 1 : 0;
    } else if (Is(name, "fillalpha")) {
        block.fillAlpha = ReadHexByte(value);
    } else if (Is(name, "fill")) {
        block.fill = ReadColour(value);
    } else {
        return false;
    }
    return true;
}

// Runs on a paragraph whose flags StartParagraph has already set, so singleline="0" can switch off
// what the document's own setting switched on. The alignment in the same byte is left alone.
void ReadParagraphAttributes(StmlParagraph& paragraph, const YXmlAttributeList& attributes) {
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        if (Is(name, "singleline")) {
            if (ReadInteger(value) != 0) {
                paragraph.flags |= kTextSingleLine;
            } else {
                paragraph.flags &= static_cast<uint8_t>(~kTextSingleLine);
            }
        } else {
            ReadBlockAttribute(paragraph, name, value);
        }
    });
}

void ReadBoxAttributes(StmlBox& box, const YXmlAttributeList& attributes) {
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        if (Is(name, "width")) box.width = StmlParseDimension(value);
        else if (Is(name, "height")) box.height = StmlParseDimension(value);
        else if (Is(name, "align")) box.align = ReadAlign(HorizontalAlignNames(), value);
        else if (Is(name, "valign")) box.valign = ReadAlign(VerticalAlignNames(), value);
    });
}

// The first four characters, packed first-character-lowest; missing characters are 0.
int32_t PackId(const YString& text) {
    uint32_t id = 0;
    // Only the low byte of a character is used. "ab" is 0x61 and 0x62 << 8, so 0x6261, the same id
    // as number="25185".
    for (int32_t i = 0; i < 4 && i < text.Length(); ++i) id |= static_cast<uint32_t>(text.CharAt(i) & 0xFF) << (8 * i);
    return static_cast<int32_t>(id);
}

std::unique_ptr<StmlImage> ReadImage(const YXmlAttributeList& attributes) {
    auto image = std::make_unique<StmlImage>();
    ReadBoxAttributes(*image, attributes);
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        // The comma keeps both assignments under the one condition. Kind and id are set together,
        // so with several of these attributes the last one decides both: id="ab" followed by
        // icon="..." shows the icon.
        if (Is(name, "id")) image->kind = StmlImage::kTableImage, image->id = PackId(value);
        else if (Is(name, "number")) image->kind = StmlImage::kTableImage, image->id = ReadInteger(value);
        else if (Is(name, "icon")) image->kind = StmlImage::kStdIcon, image->id = FindOrZero(StdIconNames(), value);
        else if (Is(name, "bitmap")) image->kind = StmlImage::kStdBitmap, image->id = FindOrZero(StdBitmapNames(), value);
    });
    return image;
}

std::unique_ptr<StmlLine> ReadLine(const YXmlAttributeList& attributes) {
    auto line = std::make_unique<StmlLine>();
    // The constructor's width of 100 percent stays unless the tag gives a width.
    ReadBoxAttributes(*line, attributes);
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        if (Is(name, "size")) {
            line->size = ReadInteger(value);
        } else if (Is(name, "color")) {
            const int32_t found = value.Length() > 0 ? StdColorNames().Find(value) : -1;
            line->colorIndex = found < 0 ? 1 : found;
        } else if (Is(name, "alpha")) {
            // Decimal and taken modulo 256, so "256" gives 0; fillalpha and borderalpha are read
            // as hexadecimal instead.
            line->alpha = static_cast<uint8_t>(ReadInteger(value));
        } else if (Is(name, "hspace")) {
            line->hspace = ReadInteger(value);
        } else if (Is(name, "vspace")) {
            line->vspace = ReadInteger(value);
        }
    });
    return line;
}

// A template because rectangle and indicator both have color and borderColor but share no base
// class that declares them.
template <class Shape>
void ReadShapeColours(Shape& shape, const YString& name, const YString& value) {
    if (Is(name, "color")) shape.color = ReadColour(value);
    else if (Is(name, "bordercolor")) shape.borderColor = ReadColour(value);
}

std::unique_ptr<StmlRectangle> ReadRectangle(const YXmlAttributeList& attributes) {
    auto rectangle = std::make_unique<StmlRectangle>();
    ReadBoxAttributes(*rectangle, attributes);
    ForEachAttribute(attributes,
                     [&](const YString& name, const YString& value) { ReadShapeColours(*rectangle, name, value); });
    return rectangle;
}

std::unique_ptr<StmlIndicator> ReadIndicator(const YXmlAttributeList& attributes) {
    auto indicator = std::make_unique<StmlIndicator>();
    ReadBoxAttributes(*indicator, attributes);
    // The four numbers are stored as read; nothing here orders min and max or limits value to
    // their range.
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        ReadShapeColours(*indicator, name, value);
        if (Is(name, "value")) indicator->value = value.ToDouble();
        else if (Is(name, "min")) indicator->min = value.ToDouble();
        else if (Is(name, "max")) indicator->max = value.ToDouble();
        else if (Is(name, "middle")) indicator->middle = value.ToDouble();
    });
    return indicator;
}

void ReadRowAttributes(StmlRow& row, const YXmlAttributeList& attributes) {
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        // The 16-bit fields keep the low 16 bits of the number: a padding of "65536" becomes 0 and
        // "40000" becomes -25536.
        if (Is(name, "height")) row.heightSpec = StmlParseDimension(value);
        else if (Is(name, "padding")) row.padding = static_cast<int16_t>(ReadInteger(value));
        else if (Is(name, "cellspaces")) row.cellSpaces = static_cast<int16_t>(ReadInteger(value));
        else if (Is(name, "border")) row.border = static_cast<int16_t>(ReadInteger(value));
        else if (Is(name, "borderalpha")) row.borderAlpha = ReadHexByte(value);
    });
}

// Names a cell does not know itself are handed to ReadBlockAttribute, so invert, fill and
// fillalpha work on td as they do on paragraphs.
void ReadCellAttributes(StmlCell& cell, const YXmlAttributeList& attributes) {
    ForEachAttribute(attributes, [&](const YString& name, const YString& value) {
        if (Is(name, "width")) cell.widthSpec = StmlParseDimension(value);
        else if (Is(name, "valign")) cell.valign = ReadAlign(VerticalAlignNames(), value);
        else if (Is(name, "padding")) cell.padding = static_cast<int16_t>(ReadInteger(value));
        else if (Is(name, "autosize")) cell.autosize = static_cast<uint8_t>(ReadInteger(value));
        else if (Is(name, "border")) cell.border = static_cast<int16_t>(ReadInteger(value));
        else if (Is(name, "borderalpha")) cell.borderAlpha = ReadHexByte(value);
        else ReadBlockAttribute(cell, name, value);
    });
}
}  // namespace

// ---- the image table ----

int32_t StmlImageTable::StartSlot(int32_t id) {
    // Unsigned, so that a negative id shifts in zeros. Folding all four bytes together lets each
    // of them influence the slot: 0x6261 gives 0x61 ^ 0x62 = 3.
    const auto u = static_cast<uint32_t>(id);
    return static_cast<int32_t>((u ^ u >> 8 ^ u >> 16 ^ u >> 24) & 63);
}

bool StmlImageTable::Register(int32_t id, const YBitmap* bitmap, const YAlphaMask* mask) {
    int32_t slot = StartSlot(id);
    // The mask 63 wraps the probe from the last slot to the first and fits only a table of 64
    // slots, so it has to change together with kSlots, which must stay a power of two.
    for (int32_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & 63) {
        // An id already in the table is not looked for. A second image with the same id takes a
        // later slot on the probe path, and Find keeps returning the first one registered.
        if (slots_[slot].id == -1) {
            slots_[slot] = {id, bitmap, mask};
            return true;
        }
    }
    return false;
}

const StmlImageSlot* StmlImageTable::Find(int32_t id) const {
    int32_t slot = StartSlot(id);
    for (int32_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & 63) {
        // The test against -1 is needed because free slots carry that id; without it a lookup of
        // -1 would return an empty slot. The search does not stop at a free slot, so a miss looks
        // at all 64.
        if (slots_[slot].id == id && id != -1) return &slots_[slot];
    }
    return nullptr;
}

// ---- dimensions ----

StmlDimension StmlParseDimension(const YString& text) {
    StmlDimension d;
    if (text.Length() == 0) return d;
    const char16_t first = text.CharAt(0);
    // The first character decides. "24" is pixels and "50%" percent, but "-5" does not begin with
    // a digit and is looked up as a metric name.
    if (first >= u'0' && first <= u'9') {
        d.number = ReadInteger(text);
        d.kind = text.Find(YString("%"), 0) >= 0 ? StmlDimension::kPercent : StmlDimension::kPixels;
    } else {
        d.kind = StmlDimension::kMetric;
        // An unknown name is reported as a negative index, which max turns into 0.
        d.named = std::max(StdMetricNames().Find(text), 0);
    }
    return d;
}

// ---- the document ----

StmlDocument::StmlDocument(bool single) : singleLine(single ? 1 : 0) {}

StmlDocument::~StmlDocument() = default;

// Cloning through the block interface also yields a whole document, including its image table.
std::unique_ptr<StmlBlock> StmlDocument::Clone() const { return CloneDocument(); }

// Fields are copied one by one, so a new document field has to be added here to survive a clone.
// Children are cloned deeply, while the image table is copied with its pointers and both documents
// show the same bitmaps. The copy's style stacks are empty until Parse calls Reset.
std::unique_ptr<StmlDocument> StmlDocument::CloneDocument() const {
    auto copy = std::make_unique<StmlDocument>(singleLine != 0);
    copy->height = height;
    copy->invert = invert;
    copy->fillAlpha = fillAlpha;
    copy->fill = fill;
    copy->children.reserve(children.size());
    for (const auto& child : children) copy->children.push_back(child->Clone());
    copy->images = images;
    copy->paragraphAlign = paragraphAlign;
    return copy;
}

void StmlDocument::Reset() {
    // Every style stack starts with one base entry which the pops leave in place, so ApplyRunStyle
    // can call back() even after surplus closing tags.
    fontStack_.assign(1, -1);
    colorIndexStack_.assign(1, -1);
    colorStack_.assign(1, 0);
    alphaStack_.assign(1, 255);
    highlightDepth_ = 0;
    currentContainer_ = this;
    currentParagraph_ = nullptr;
    // Points into a set owned by tagSets_, so it must not outlive the clear below.
    definingTagSet_ = nullptr;
    paragraphAlign = 0;
    tagSets_.clear();
    replayDepth_ = 0;
    // The budget covers the whole parse, not one tag, and is not given back when a replay ends.
    replayBudget_ = kMaxReplayedTags;
}

void StmlDocument::Parse(const YString& text) {
    Reset();
    YXmlParser parser(text);
    parser.Parse(*this);
}

bool StmlDocument::OnElement(const YString& name, YXmlAttributeList& attributes, bool closing) {
    Element(name, attributes, closing);
    return false;
}

void StmlDocument::Element(const YString& name, const YXmlAttributeList& attributes, bool closing) {
    // Tested before the recording branch, since otherwise the closing tagset tag would be recorded
    // too and the definition would not end.
    if (Is(name, "tagset")) {
        if (closing) {
            definingTagSet_ = nullptr;
            return;
        }
        auto set = std::make_unique<StmlTagSet>();
        ForEachAttribute(attributes, [&](const YString& attribute, const YString& value) {
            if (Is(attribute, "name")) set->name = value;
        });
        // The set lives on the heap, so this pointer stays valid when the set is moved into the
        // vector and when the vector grows.
        definingTagSet_ = set.get();
        tagSets_.push_back(std::move(set));
        return;
    }
    if (definingTagSet_) {
        // The attributes are copied because the recorded tag is used after this callback has
        // returned.
        definingTagSet_->tags.push_back(
            {name, std::make_unique<YXmlAttributeList>(attributes), closing ? uint8_t{1} : uint8_t{0}});
        return;
    }
    // Built-in tags come first, so a tag set named like one of them, such as "b", has no effect on
    // the opening tag. Attributes written on a tag that uses a set are not passed on; the recorded
    // ones apply.
    if (BuiltIn(name, attributes, closing)) return;
    ReplayTagSets(name, closing);
}

void StmlDocument::ReplayTagSets(const YString& name, bool closing) {
    // A set that uses itself, directly or through others, stops at the depth bound.
    if (replayDepth_ >= kMaxTagSetDepth) return;
    // The guard lowers the depth on every way out, including the return on a spent budget and an
    // exception from a nested Element.
    ++replayDepth_;
    struct DepthGuard {
        int32_t& depth;
        ~DepthGuard() { --depth; }
    } guard{replayDepth_};
    // A recorded tag is never "tagset", so replaying defines no set; indices stay valid anyway.
    for (size_t s = 0; s < tagSets_.size(); ++s) {
        if (!SameName(tagSets_[s]->name, name)) continue;
        const StmlTagSet* set = tagSets_[s].get();
        const auto count = static_cast<int32_t>(set->tags.size());
        for (int32_t k = 0; k < count; ++k) {
            // Closing runs backwards to undo the last tag first. For "shortcut" it pops the colour
            // and then ends the paragraph; in forward order the paragraph would end first and
            // PopColor would start a new, empty one.
            const StmlRecordedTag& tag = set->tags[closing ? count - 1 - k : k];
            // A closing use undoes what the set opened, so tags recorded as closing have nothing
            // to undo.
            if (closing && tag.closing) continue;
            if (replayBudget_ <= 0) return;
            --replayBudget_;
            // Going through Element again lets a recorded tag be the name of another set.
            Element(tag.name, *tag.attributes, closing ? true : tag.closing != 0);
        }
    }
}

// ---- built-in tags ----

void StmlDocument::StyleChanged() {
    // Between cells there is no place for a run, so only the stacks change and the next run picks
    // up the new values. With a container but no current paragraph, any style change starts a
    // paragraph.
    if (currentContainer_) ApplyRunStyle();
}

void StmlDocument::PushFont(int32_t index) {
    fontStack_.push_back(index);
    StyleChanged();
}

void StmlDocument::PopFont() {
    if (fontStack_.size() > 1) fontStack_.pop_back();
    StyleChanged();
}

// Both colour stacks grow and shrink together, which is why PopColor tests the size of just one.
void StmlDocument::PushColor(int32_t index, uint32_t colour) {
    colorIndexStack_.push_back(index);
    colorStack_.push_back(colour);
    StyleChanged();
}

void StmlDocument::PopColor() {
    if (colorIndexStack_.size() > 1) {
        colorIndexStack_.pop_back();
        colorStack_.pop_back();
    }
    StyleChanged();
}

// Returns true for every tag it recognises, even when the current state makes it ignore the tag;
// Element then does not look for a tag set of that name.
bool StmlDocument::BuiltIn(const YString& name, const YXmlAttributeList& attributes, bool closing) {
    static const char* const kFontTags[] = {"b", "i", "s", "l1", "l2", "l3", "l4", "normal"};
    // Paired by position with kFontTags, so "l1" pushes 4 and "normal" pushes 0. The loop bound
    // has to follow the length of both lists.
    static const int32_t kFonts[] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int32_t k = 0; k < 8; ++k) {
        if (!Is(name, kFontTags[k])) continue;
        if (closing) PopFont();
        else PushFont(kFonts[k]);
        return true;
    }
    static const char* const kColourTags[] = {"cd", "cred", "cgreen", "cblue"};
    static const int32_t kColours[] = {0, 2, 3, 4};
    for (int32_t k = 0; k < 4; ++k) {
        if (!Is(name, kColourTags[k])) continue;
        if (closing) PopColor();
        else PushColor(kColours[k], 0);
        return true;
    }
    if (Is(name, "ci")) {
        highlightDepth_ += closing ? -1 : 1;
        StyleChanged();
        return true;
    }
    if (Is(name, "c")) {
        if (closing) {
            PopColor();
        } else {
            ForEachAttribute(attributes, [&](const YString& attribute, const YString& value) {
                if (Is(attribute, "color")) PushColor(0, ReadColour(value));
            });
        }
        return true;
    }
    if (Is(name, "alpha")) {
        if (closing) {
            if (alphaStack_.size() > 1) alphaStack_.pop_back();
        } else {
            // An alpha tag without a value pushes 255, so that its closing tag still has an entry
            // of its own to pop.
            uint8_t alpha = 255;
            for (const YXmlAttribute* a = attributes.First(); a; a = a->next) {
                if (Is(NameOf(*a), "value")) alpha = static_cast<uint8_t>(a->value.ToInt());
            }
            alphaStack_.push_back(alpha);
        }
        StyleChanged();
        return true;
    }
    // The position in this list is the value stored in paragraphAlign, from 0 for left to 3 for
    // justify.
    static const char* const kAlignTags[] = {"left", "center", "right", "justify"};
    for (uint8_t k = 0; k < 4; ++k) {
        if (!Is(name, kAlignTags[k])) continue;
        if (closing) {
            // Ends the paragraph but leaves paragraphAlign as it is, so paragraphs started later
            // keep this alignment until another alignment tag.
            currentParagraph_ = nullptr;
        } else {
            paragraphAlign = k;
            if (currentContainer_) StartParagraph(attributes);
        }
        return true;
    }
    if (Is(name, "p")) {
        if (closing) currentParagraph_ = nullptr;
        else if (currentContainer_) StartParagraph(attributes);
        return true;
    }
    if (Is(name, "header1") || Is(name, "header2")) {
        if (closing) {
            PopFont();
            if (currentContainer_) {
                StartParagraph();
                StartParagraph();
            }
        } else {
            // After earlier text the first of the two paragraphs stays empty as a gap and the
            // second takes the heading. Without a current paragraph no gap is made, and PushFont
            // starts the heading's paragraph through ApplyRunStyle.
            if (currentParagraph_) {
                StartParagraph(attributes);
                StartParagraph(attributes);
            }
            PushFont(Is(name, "header1") ? 4 : 5);
        }
        return true;
    }
    if (Is(name, "tr")) {
        if (closing) {
            CloseRow();
        } else if (currentContainer_ && rowStack_.size() < kMaxRowDepth) {
            auto row = std::make_unique<StmlRow>();
            ReadRowAttributes(*row, attributes);
            OpenRow(std::move(row));
            // Must follow OpenRow, which appends the row to this container. Until a td comes, text
            // and blocks have nowhere to go and are dropped.
            currentContainer_ = nullptr;
        }
        return true;
    }
    if (Is(name, "td")) {
        if (rowStack_.empty()) return true;
        StmlRow& row = *rowStack_.back();
        if (closing) {
            if (!row.children.empty()) currentContainer_ = nullptr, currentParagraph_ = nullptr;
        } else {
            auto cell = std::make_unique<StmlCell>();
            ReadCellAttributes(*cell, attributes);
            // Taken before the cell is moved into the row; the move changes the owner, not the
            // address. A td without a closing tag before it simply switches to the new cell.
            currentContainer_ = cell.get();
            currentParagraph_ = nullptr;
            row.children.push_back(std::move(cell));
        }
        return true;
    }
    // Closing forms of these tags fall through to the end and reach ReplayTagSets, which does
    // nothing unless a set has that name.
    if (!closing) {
        if (Is(name, "img")) {
            if (currentContainer_) AddInlineObject(ReadImage(attributes));
            return true;
        }
        if (Is(name, "hline")) {
            if (currentContainer_) {
                AppendBlock(ReadLine(attributes));
                // Makes the text after the rule start a new paragraph below it instead of
                // continuing the one above.
                currentParagraph_ = nullptr;
            }
            return true;
        }
        if (Is(name, "rectangle")) {
            if (currentContainer_) AppendBlock(ReadRectangle(attributes));
            return true;
        }
        if (Is(name, "indicator")) {
            if (currentContainer_) AppendBlock(ReadIndicator(attributes));
            return true;
        }
    }
    if (Is(name, "li")) {
        if (closing) {
            // A list item is a row like any other on rowStack_, so the closing tag ends whichever
            // row is innermost.
            CloseRow();
        } else if (currentContainer_ && rowStack_.size() < kMaxRowDepth) {
            int32_t size = 2;
            ForEachAttribute(attributes, [&](const YString& attribute, const YString& value) {
                if (Is(attribute, "size")) size = ReadInteger(value);
            });
            auto row = std::make_unique<StmlRow>();
            auto bullet = std::make_unique<StmlCell>();
            bullet->autosize = 1;
            bullet->valign = 1;
            auto icon = std::make_unique<StmlImage>();
            icon->kind = StmlImage::kStdIcon;
            // Size 1 and 2 choose the first two bullets and any other number the third; a name
            // missing from the icon list falls back to icon 0.
            icon->id = std::max(StdIconNames().Find(size == 1 ? "bullet1" : size == 2 ? "bullet2" : "bullet3"), 0);
            icon->align = 0;
            icon->valign = 1;
            bullet->children.push_back(std::move(icon));
            row->children.push_back(std::move(bullet));
            auto content = std::make_unique<StmlCell>();
            StmlCell* contentCell = content.get();
            row->children.push_back(std::move(content));
            OpenRow(std::move(row));
            // Unlike tr, an item has its content cell ready, so text can follow without a td.
            currentContainer_ = contentCell;
        }
        return true;
    }
    if (Is(name, "spacer")) {
        OnText(" ");
        return true;
    }
    return false;
}

// Needs a non-null currentContainer_, which the callers check. The container owns the row and
// rowStack_ keeps a plain pointer to it.
void StmlDocument::OpenRow(std::unique_ptr<StmlRow> row) {
    StmlRow* open = row.get();
    currentContainer_->children.push_back(std::move(row));
    rowStack_.push_back(open);
    currentParagraph_ = nullptr;
}

void StmlDocument::CloseRow() {
    // A closing tag without an open row is ignored.
    if (rowStack_.empty()) return;
    rowStack_.pop_back();
    if (rowStack_.empty()) {
        currentContainer_ = this;
    } else {
        // The last cell of the row now innermost; a row without cells leaves no container, so
        // nothing ever points at a cell that does not exist.
        StmlRow& row = *rowStack_.back();
        // After a nested row, text goes on in the cell that holds it. The cast relies on rows
        // receiving nothing but cells; blocks are appended to the document or to a cell, not to a
        // row.
        currentContainer_ = row.children.empty() ? nullptr : static_cast<StmlContainer*>(row.children.back().get());
    }
    currentParagraph_ = nullptr;
}

void StmlDocument::AppendBlock(std::unique_ptr<StmlBlock> block) {
    currentContainer_->children.push_back(std::move(block));
}

void StmlDocument::StartParagraph() {
    auto paragraph = std::make_unique<StmlParagraph>();
    // One byte holds both the alignment and the single-line flag, so the flag's bit is masked out
    // of the alignment before it is set from the document.
    paragraph->flags = static_cast<uint8_t>((paragraphAlign & ~kTextSingleLine) | (singleLine ? kTextSingleLine : 0));
    // Must be set before ApplyRunStyle, which calls StartParagraph whenever there is no current
    // paragraph and would otherwise recurse.
    currentParagraph_ = paragraph.get();
    currentContainer_->children.push_back(std::move(paragraph));
    // A paragraph has at least one run from the start, so runs.back() is valid wherever there is a
    // current paragraph.
    currentParagraph_->runs.push_back(std::make_unique<StmlRun>());
    ApplyRunStyle();
}

void StmlDocument::StartParagraph(const YXmlAttributeList& attributes) {
    StartParagraph();
    ReadParagraphAttributes(*currentParagraph_, attributes);
}

void StmlDocument::ApplyRunStyle() {
    if (!currentParagraph_) StartParagraph();  // styles the new paragraph's first run itself
    StmlParagraph& paragraph = *currentParagraph_;
    // An empty last run is restyled instead of left behind: "abc<b><i>def" gives two runs, "abc"
    // with font -1 and "def" with font 2.
    if (paragraph.runs.back()->text.Length() > 0) paragraph.runs.push_back(std::make_unique<StmlRun>());
    StmlRun& run = *paragraph.runs.back();
    run.fontIndex = fontStack_.back();
    run.colorIndex = colorIndexStack_.back();
    run.color = colorStack_.back();
    run.alpha = alphaStack_.back();
    run.highlight = highlightDepth_ > 0 ? 1 : 0;
}

void StmlDocument::AddInlineObject(std::unique_ptr<StmlBox> box) {
    if (!currentContainer_) return;
    ApplyRunStyle();
    StmlRun& run = *currentParagraph_->runs.back();
    // The space stands for the object in the text. It also makes the run non-empty, so the second
    // ApplyRunStyle opens a fresh run and following text does not join the object's run.
    run.text = " ";
    run.object = std::move(box);
    ApplyRunStyle();
}

bool StmlDocument::OnText(const YString& text) {
    if (!currentContainer_) return false;
    if (!currentParagraph_) StartParagraph();
    StmlParagraph& paragraph = *currentParagraph_;
    StmlRun& run = *paragraph.runs.back();
    // White space is cut only at the start of a paragraph. If nothing remains, the run stays empty
    // and the next text is trimmed as well; later runs keep their leading spaces, which separate
    // words.
    if (paragraph.runs.size() == 1 && run.text.Length() == 0) {
        YString trimmed = text;
        trimmed.TrimLeft();
        run.text.Append(trimmed);
    } else {
        run.text.Append(text);
    }
    return false;
}

}  // namespace veltrane::inline gui
