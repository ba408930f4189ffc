#pragma once
// The XML node: a name, one value, an ordered attribute list and an ordered child list. Every
// settings, catalogue and definition document is a tree of these, whatever its form on disk.

#include <cstdint>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/ystring.h"
#include "io/text/variant.h"
#include "xml/dom/xml_attachment.h"
#include "xml/dom/xml_attribute.h"

namespace veltrane::inline core {
class TextFilter;
struct YByteBuffer;
}  // namespace veltrane::inline core
namespace veltrane::inline io {
class YStream;
struct YByteSink;
}  // namespace veltrane::inline io

namespace veltrane::inline xml {

class YXmlEntityTable;
class YTextWriter;

/// Levels of nesting, the root counted as the first. Trees deeper than this are refused by the
/// text and YBX loaders and writers and by the copy operations, so that what one of them accepts
/// the others accept too and no document can exhaust the stack. Destruction has no limit.
constexpr int32_t kMaxXmlDepth = 1000;

/// The children the calling thread's lookups have stepped over since it began: the FindSubItem
/// family, HasSubItemRecursive, the child iterators and YXmlChildIndex. A measure of work that
/// tests compare between inputs of different sizes; it never resets.
uint64_t XmlChildrenVisited() noexcept;

/// One node of an XML tree. A node owns its attributes and children; children always come from
/// the node pool (New/Delete), a root may also live inside its owner or on the stack. Pointers
/// to children, attributes and values handed out are borrowed: they live until the item is
/// removed or its tree destroyed. A tree belongs to one thread at a time; the pools are shared.
class YXmlNode {
public:
    YXmlNode() noexcept;
    explicit YXmlNode(const YString& name);
    /// Destroys the whole subtree (without recursion, so any depth is fine).
    ~YXmlNode();
    YXmlNode(const YXmlNode&) = delete;
    YXmlNode& operator=(const YXmlNode&) = delete;

    /// A new empty node from the node pool, not linked anywhere; end it with Delete.
    static YXmlNode* New(const YString& name = YString());
    /// Destroys a pool node (and its subtree) that is not linked into a tree. Null is ignored.
    static void Delete(YXmlNode* node) noexcept;

    /// A copy of the name, which the node keeps as a short text.
    YString Name() const { return YString(name_); }
    /// The stored name itself, without a copy.
    const YShortString& ShortName() const noexcept { return name_; }
    void SetName(const YString& name) { name_ = name; }
    YVariant& Value() noexcept { return value_; }
    const YVariant& Value() const noexcept { return value_; }
    YXmlAttributeList& Attributes() noexcept { return attributes_; }
    const YXmlAttributeList& Attributes() const noexcept { return attributes_; }

    YXmlNode* Parent() const noexcept { return parent_; }
    YXmlNode* FirstChild() const noexcept { return firstChild_; }
    YXmlNode* LastChild() const noexcept { return lastChild_; }
    YXmlNode* NextSibling() const noexcept { return next_; }
    YXmlNode* PreviousSibling() const noexcept { return previous_; }
    int32_t ChildCount() const noexcept { return childCount_; }

    /// Bits 0 and 1 are the application's marks; the node model never reads them.
    uint8_t Marks() const noexcept { return marks_; }
    void SetMarks(uint8_t marks) noexcept { marks_ = marks; }

    /// Slot 0 holds the user object, 1 and 2 the first and second holders. Destroying the node
    /// deletes what they hold and own.
    YXmlAttachmentSlot& Attachment(int index) noexcept { return index == 0 ? slot1_ : index == 1 ? slot2_ : slot3_; }

    // ---- structure ----------------------------------------------------------------------------

    /// Value becomes an empty text; attributes and children go; caches and marks clear. The
    /// name, the parent and the siblings stay.
    void Clear() noexcept;
    void RemoveAllSubItems() noexcept;
    /// Unlinks a child of this node; unless keep is true it is destroyed. With keep the caller
    /// owns the child and ends it with Delete (or appends it elsewhere).
    void RemoveChild(YXmlNode* child, bool keep) noexcept;
    /// Appends a new empty pool child carrying the name and returns it.
    YXmlNode* AddChild(const YString& name);
    /// Takes ownership of an unlinked pool node and appends it as the last child.
    void AppendChild(YXmlNode* child) noexcept;
    /// Every child is unlinked (keep) or destroyed with its subtree.
    void DeleteChildList(bool keep) noexcept;
    /// DeleteChildList, then releases what the first attachment slot owns.
    void DestroyChildren() noexcept;

    // ---- attributes ---------------------------------------------------------------------------

    /// Every attribute is unlinked (keep: the caller owns them, as with RemoveAttribute) or
    /// destroyed; the list ends empty and the attribute cache with it. The list's attachment stays.
    void ClearAttributes(bool keep) noexcept;

    /// The first matching attribute takes the value and keeps its place and name text; without
    /// one a new attribute is appended.
    void SetAttribute(const YHashedName& name, const YVariant& value);
    /// Searches from the first attribute and caches the first match (or null).
    bool HasAttribute(const YHashedName& name);
    /// The value of the cached attribute, modifiable in place. Throws YException ("There is no
    /// attribute in the cache. Previous call to HasAttribute probably did not succeed.") when
    /// the cache is empty.
    YVariant& GetAttribute();
    /// The first match's value; throws YException ("Could not find required attribute ({0}).").
    YVariant& GetRequiredAttribute(const YHashedName& name);
    /// The first match's value as text, or a copy of the default; the cache is not touched.
    YString& GetAttributeText(YString& out, const YHashedName& name, const YString& defaultText) const;
    /// Unlinks and destroys the first match. Removing the cached attribute, here or through
    /// Attributes(), empties the cache.
    void RemoveAttribute(const YHashedName& name) noexcept;
    /// Unlinks an attribute of this node; unless keep is true it is destroyed.
    void RemoveAttribute(YXmlAttribute* attribute, bool keep) noexcept;

    // ---- byte data in the value ---------------------------------------------------------------

    /// A byte buffer of the bytes (zlib level 9 when packed); length 0 or less: an empty text.
    void SetValueBuffer(const void* bytes, int64_t length, bool packed);
    /// Writes the value's bytes to the stream and seeks it to 0; an empty value writes nothing.
    void WriteValueToStream(YStream& stream, bool unpack) const;
    /// Copies at most size bytes of the value into the buffer; returns the number stored.
    /// Modes: 0 strict (throws "Value doesn't have correct format." on a short value and passes
    /// conversion errors on), 1 partial (leaves the rest alone), others zero-fill.
    int32_t ReadValueBytes(void* buffer, int32_t size, bool unpack, int32_t mode) const;

    // ---- sub-items (children by name, compared ignoring case and accents) -----------------------

    bool HasSubItem(const YString& name);
    /// Depth-first search; caches the hit in this node and every node on the path down to it.
    bool HasSubItemRecursive(const YString& name);
    /// Throws YException ("There is no subitem in the cache. Previous call to HasSubItem
    /// probably did not succeed.") when the cache is empty.
    YXmlNode* GetSubItem();
    YXmlNode* FindSubItem(const YString& name) const noexcept;
    /// Throws YException ("Could not find required subitem ({0}).").
    YXmlNode* GetRequiredSubItem(const YString& name) const;
    YXmlNode* GetOrAddSubItem(const YString& name);
    /// The first child with the name whose attribute equals the value (YVariant::Compare); the
    /// matching attribute is left in that child's attribute cache.
    YXmlNode* FindSubItemWithAttribute(const YString& name, const YString& attributeName, const YVariant& value);
    YXmlNode* GetOrAddSubItemWithAttribute(const YString& name, const YString& attributeName, const YVariant& value);
    YXmlNode* FindSubItemWithValue(const YString& name, const YString& text) const;

    // ---- copying ------------------------------------------------------------------------------

    /// Becomes a copy of other (name, value, attributes, subtree); parent and siblings stay.
    /// Throws YException when other is nested deeper than kMaxXmlDepth (this node unchanged).
    void Assign(const YXmlNode& other);
    /// Becomes what other held (name, value, attributes, subtree), moved without a copy; other
    /// is left cleared with its name. Parent and siblings of both stay. Other is neither this
    /// node nor one in its subtree.
    void TakeContent(YXmlNode& other);
    /// Sets other's attributes on this node, then appends copies of other's children.
    void Merge(const YXmlNode& other);
    /// Appends copies of other's children with their subtrees. Other may be this node or one of
    /// its ancestors: the copies are made before anything is appended.
    void AppendChildCopies(const YXmlNode& other);

    // ---- text form ----------------------------------------------------------------------------

    /// Writes the document (declaration, then this node as the root) as UTF-8 XML text;
    /// compressed wraps it in zlib (always the compact form). Throws YException.
    void Save(YStream& stream, bool compressed, bool compact) const;
    /// The two element forms; throw "XML entity cannot have empty name." for a nameless element
    /// or attribute and "XML entity cannot have the name '{0}'." for a name the loader would not
    /// read back as written (a blank or control character, one of ! " / < = >, a leading '?').
    void WriteElementIndented(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const;
    void WriteElementCompact(YTextWriter& writer, const YXmlEntityTable& entities, int32_t level) const;
    /// Replaces the content with the document read from the stream's position. Throws YException.
    void ParseText(YStream& stream);
    /// ParseText of the document, inflated when it is zlib-compressed (ReadInflatedOrPlain:
    /// damaged or oversized compressed data throws the inflater's error).
    void LoadText(YStream& stream);

    // ---- binary (YBX) form and the load/save dispatch (xml/ybx/ybx.cpp) -------------------------------

    /// Appends the records of this element and its subtree; depth 0 marks the root. Throws
    /// YException for a tree nested deeper than kMaxXmlDepth.
    void WriteYbx(YByteSink& writer, int32_t depth) const;
    /// The whole document for this node as YBX (zlib level 9 when compressed), or as XML text
    /// while the DisableYBX switch is on. Stream and compressor errors pass through.
    void SaveYbx(YStream& stream, bool compressed) const;
    /// Serialises into memory first, then writes a temporary file beside the path that replaces
    /// the old file only when complete: any failure leaves an existing file as it was. A document
    /// that would not read back (CheckStoredDocument) is refused before anything is written.
    void SaveFile(const YString& path, bool compressed) const;
    /// Throws YException ("File \"{0}\" is not saved: a document larger than {1} MiB could not be
    /// read back.", code kInvalidArgument) when a document of `bytes` before compression is more
    /// than its reader takes: kMaxXmlText for XML text, kMaxOwnDocument for YBX.
    static void CheckStoredDocument(const YString& path, int64_t bytes, bool text);
    /// Replaces the content from the YBX records of data (the document after the magic) from
    /// start on. Throws YException for damaged data; this node is then cleared or partly built.
    void ReadYbx(const YByteBuffer& data, int64_t start);
    /// The magic, then the rest of the stream read into memory. Throws "Not an YBX file.".
    void LoadYbxRaw(YStream& stream);
    /// YBX compressed or not (ReadInflatedOrPlain: damaged or oversized compressed data throws
    /// the inflater's error).
    void LoadYbx(YStream& stream);
    /// Any form the framework writes: YBX or XML text, compressed or not, or a "$" line. A
    /// document that holds the YBX magic throws its own YBX error; data that is none of these
    /// throws the error of the text attempt.
    void Load(YStream& stream);
    /// Opens the file for reading (regular files only; its open error propagates) and calls
    /// Load. A stored document larger than it may expand to (kMaxInflatedDocument), or plain
    /// text larger than the text reader takes (kMaxXmlText), is refused before it is read:
    /// it is told to the refused-file reporter and throws "File \"{0}\" is too large."
    /// (code kInvalidArgument). `firstByte`, when given, receives the file's first byte (0 for an
    /// empty file), read from the same opening. For documents from outside (catalogues, offline
    /// folders, downloads, exchanged files).
    void LoadFile(const YString& path, uint8_t* firstByte = nullptr);
    /// LoadFile for the user's own presets and settings files, which the program wrote: a YBX
    /// document, stored whole or compressed, may hold up to kMaxOwnDocument bytes, the most
    /// SaveFile writes.
    void LoadOwnFile(const YString& path, uint8_t* firstByte = nullptr);
    /// "$" and the base64 text of the compressed document; returns out.
    YString& ToText(YString& out) const;
    /// The tree on the system clipboard as text: the "$" line when compact, else indented XML
    /// text with its declaration (xml/dom/xml_clipboard.cpp). Throws the clipboard's YException.
    void CopyToClipboard(bool compact) const;
    /// Replaces the tree by the clipboard's text read with Load; an empty text clears the node.
    /// Throws the clipboard's and the loader's YException.
    void PasteFromClipboard();

    // ---- whole-tree queries, sorting and randomising (xml/dom/xml_query.cpp) -----------------------

    /// Nodes below this one (any depth, not this node) whose name matches.
    int32_t CountSubItems(const YString& name) const;
    /// Appends those nodes in document order; the array's earlier content stays in front.
    void CollectSubItems(const YString& name, std::vector<YXmlNode*>& out) const;
    /// Nodes below this one whose name matches and whose text of the first attribute, a blank and
    /// the text of the second passes the filter (a missing attribute counts as empty).
    uint32_t CountMatching(const YString& name, const YString& first, const YString& second,
                           const TextFilter& filter) const;
    /// Stable sort of the children by their text of the attribute (ignoring case and accents);
    /// children without it come first. Nodes are relinked, nothing is allocated.
    void SortSubItems(const YString& attribute);
    /// A random variation of this tree taken from other, a tree of the same shape: values,
    /// matching children and attributes come over by draws of the shared random generator (one
    /// draw per decision, in a fixed order). Other is consumed: every child of it that matched a
    /// child of this node is removed and destroyed.
    void Randomize(YXmlNode& other, bool recursive);

private:
    friend class YXmlTreeBuilder;
    friend class YXmlChildIterator;

    void LinkChild(YXmlNode* child) noexcept;
    void ReleaseOwnMembers() noexcept;
    void ForgetCachedChild(const YXmlNode* child) noexcept;
    void CopyContentFrom(const YXmlNode& other);
    void MoveChildrenFrom(YXmlNode& other) noexcept;
    void AppendChildCopiesUnchecked(const YXmlNode& other);

    YXmlNode* previous_ = nullptr;
    YXmlNode* next_ = nullptr;
    YXmlNode* parent_ = nullptr;
    YXmlNode* firstChild_ = nullptr;
    YXmlNode* lastChild_ = nullptr;
    int32_t childCount_ = 0;
    YXmlAttachmentSlot slot1_;
    YShortString name_;
    YVariant value_;
    YXmlAttributeList attributes_;
    YXmlAttribute* attributeCache_ = nullptr;
    YXmlNode* subItemCache_ = nullptr;
    uint8_t marks_ = 0;
    YXmlAttachmentSlot slot2_;
    YXmlAttachmentSlot slot3_;
};

/// Storage for one node from the process-wide node pool (any thread).
void* AllocXmlNode();
void FreeXmlNode(void* storage) noexcept;

/// Walks the children of one node, optionally only those with a given name.
class YXmlChildIterator {
public:
    /// Points at the node's first child; callers of this form read and advance Current().
    void Init(const YXmlNode& node, bool firstStep) noexcept;
    void InitNamed(const YXmlNode& node, const YString& name);
    /// Advances to the next child whose name equals the iterator's name.
    bool Next() noexcept;
    /// Advances to the next child whose name begins with the iterator's name.
    bool NextPrefixed() noexcept;
    YXmlNode* Current() const noexcept { return current_; }
    void SetCurrent(YXmlNode* node) noexcept { current_ = node; }

private:
    bool Advance(bool prefixed) noexcept;

    const YXmlNode* list_ = nullptr;
    YXmlNode* current_ = nullptr;
    bool firstStep_ = false;
    YString name_;
};

}  // namespace veltrane::inline xml
