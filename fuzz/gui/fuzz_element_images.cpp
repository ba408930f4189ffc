// Element state images read from a style definition (outside input): the element node is built
// from the input, every byte pair opening or closing an element (a state, "image" or an unknown
// name) or setting one of the attributes the state-image, rectangle and colourisation readers
// take to one of a few telling values. The package holds plain images, a film strip with and
// without its alpha resource, a short alpha and a one-pixel-wide strip. The set is read at scale
// 1 or 1.5 in every scale mode, then rotated, copied and emptied. Only YException may come out.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/byte_buffer.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "fuzz/gui/fuzz_style.h"
#include "gui/style/element_image.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// Turns byte pairs into an XML tree with a cursor that moves down, up or sets an attribute, then
// reads that tree as a state-image set against a small resource package built in memory. The
// package is made once and loaded into a new style for each input, before the tree is read, so
// that image ids can be looked up. The first byte gives the scale and the scale mode. Check runs
// on the set as read and again on the copy taken after the rotation.
const char* const kNames[] = {"normal",   "focused", "hl",    "focusedhl", "clicked", "clickedhl",
                              "disabled", "image",   "image", "image",     "other"};
const char* const kAttributes[] = {"id",
                                   "minw",
                                   "minh",
                                   "hcorner",
                                   "vcorner",
                                   "Oversampling",
                                   "hfill",
                                   "vfill",
                                   "fill",
                                   "knobcompression",
                                   "changecontrast",
                                   "changebrightness",
                                   "changesaturation",
                                   "multiplysaturation",
                                   "changecolortomain0",
                                   "changecolortomain3",
                                   "colorizewithbrightness",
                                   "colorizewithsaturation",
                                   "colorizewithsaturation2",
                                   "colorizationalgorithm",
                                   "width",
                                   "height",
                                   "minimalsizebycorners",
                                   "cornersize",
                                   "linewidth",
                                   "op",
                                   "alpha",
                                   "color",
                                   "rectanglecolor",
                                   "rectangleborderx",
                                   "rectangleofsy",
                                   "gradient",
                                   "gradienttype",
                                   "cornertype",
                                   "inversion",
                                   "borderx",
                                   "bordery",
                                   "contentoffsetx",
                                   "deflayoutbordery",
                                   "normalalpha",
                                   "HLalpha",
                                   "invertclicked"};
const char* const kValues[] = {"0",      "1",        "2",     "-1",      "7",       "40",
                               "100000", "-100000",  "",      "Pattern", "copy",    "Triangle",
                               "FF8000", "20406080", "plain", "strip",   "nostrip", "shortstrip",
                               "thin",   "missing",  "1e300", "nan",     "-3.5",    "Linear brightness"};

// The array length is deduced and the modulo keeps any byte inside the list, so entries can be
// added freely; doing so changes what existing inputs mean.
template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

// Lowest byte first: 0x01020304 becomes the bytes 04 03 02 01. Zero bytes are kept, as the string
// is built from a list of characters and not from a C string.
std::string Int32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// An uncompressed 32-bit TGA with its rows from the top: an 18-byte header, then four bytes a
// pixel, so 12 by 5 gives 18 + 240 = 258 bytes. Only the low byte of each dimension is written,
// which limits width and height to 255.
std::string Tga(int32_t width, int32_t height) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int32_t i = 0; i < width * height; ++i) bytes += Int32(0x80000000u + static_cast<uint32_t>(i) * 2654435761u);
    return bytes;
}

/// zlib data of the bytes, as a packed variant holds them.
std::string Deflate(const std::string& bytes) {
    YVariant packed;
    packed.SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), true);
    const YByteBuffer* buffer = packed.Buffer();
    // The bytes are copied out here because the buffer belongs to the local variant, which ends
    // with this function.
    return std::string(reinterpret_cast<const char*>(buffer->data), static_cast<size_t>(buffer->size));
}

/// A library whose index is XML text.
std::string Library() {
    // An alpha resource carries its image's id with "alpha" added. The strip has 4 * 10 = 40
    // pixels and 40 alpha bytes, thin has 9 of each, and shortstrip has only 3 alpha bytes for its
    // 32 pixels.
    const std::pair<const char*, std::string> resources[] = {{"plain", Tga(12, 5)},
                                                             {"strip", Tga(4, 10)},
                                                             {"stripalpha", Deflate(std::string(40, '\x90'))},
                                                             {"nostrip", Tga(4, 8)},
                                                             {"shortstrip", Tga(4, 8)},
                                                             {"shortstripalpha", Deflate(std::string(3, 'a'))},
                                                             {"thin", Tga(1, 9)},
                                                             {"thinalpha", Deflate(std::string(9, 'b'))}};
    std::string index = "<ystyle><resources>", data;
    for (const auto& [id, bytes] : resources) {
        // The offset counts from the start of the data block, so it must be taken before the bytes
        // are appended: plain gets 0 and strip, after 258 bytes, gets 258.
        index += "<resource id=\"" + std::string(id) + "\" offset=\"" + std::to_string(data.size()) + "\" size=\"" +
                 std::to_string(bytes.size()) + "\"/>";
        data += bytes;
    }
    index += "</resources></ystyle>";
    // Three 32-bit numbers come first: zero, the index size and the data size. The sizes must
    // match the two blocks that follow, in this order.
    return Int32(0) + Int32(static_cast<uint32_t>(index.size())) + Int32(static_cast<uint32_t>(data.size())) + index +
           data;
}

/// The plain style at a fixed scale, rounding as the style base does.
class ScaledStyle : public FuzzStyle {
public:
    explicit ScaledStyle(double scale) : scale_(scale) {}
    int32_t ScaleX(int32_t n) override { return Scaled(n); }
    int32_t ScaleY(int32_t n) override { return Scaled(n); }
    double GetScale() override { return scale_; }

private:
    // Halves round away from zero: at 1.5, 5 becomes 8 and -5 becomes -8. The range is tested
    // before the cast, since casting a double outside int32_t is undefined; 2000000000 at 1.5
    // gives INT32_MAX.
    int32_t Scaled(int32_t n) const {
        if (scale_ > 0.99 && scale_ < 1.01) return n;
        const double v = std::round(n * scale_);
        return v > 2147483647.0 ? INT32_MAX : v < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
    }
    double scale_;
};

// The largest source images are 12 wide or 10 high, so a side above 100 means a size from the
// input reached the bitmap. Each image is dereferenced, so the set may hold no null entry.
void Check(const StateImageSet& set) {
    for (const StateImage& state : set.states)
        for (const auto& image : state.images)
            if (image->bitmap.Width() > 100 || image->bitmap.Height() > 100) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const std::string library = Library();
    ScaledStyle style(data[0] & 1 ? 1.5 : 1.0);
    YMemoryStream stream;
    // The stream is given the static string's own memory, which outlives it; the cast only fits
    // the parameter type.
    stream.Attach(const_cast<char*>(library.data()), static_cast<int64_t>(library.size()));
    style.LoadResources(stream);
    // Gives -1, 0 or 1. A first byte of 5 means scale 1.5 from its low bit and mode 2 % 3 - 1 = 1.
    const ScaleMode mode = static_cast<ScaleMode>((data[0] >> 1) % 3 - 1);

    YXmlNode root(YString("element"));
    YXmlNode* current = &root;
    int32_t depth = 0;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        // At depth 6 an opening pair falls through to the next test and closes an element instead.
        // At depth 0 a closing pair sets an attribute on the root, so Parent is not called there
        // and current stays inside the tree.
        if (op < 40 && depth < 6) {
            current = current->AddChild(YString(Pick(kNames, arg)));
            ++depth;
        } else if (op < 60 && depth > 0) {
            current = current->Parent();
            --depth;
        } else {
            YHashedName name;
            name.Set(YString(Pick(kAttributes, op)));
            YVariant value;
            value.SetText(YString(Pick(kValues, arg)));
            current->SetAttribute(name, value);
        }
    }

    StateImageSet set;
    // A refusal may leave the set partly filled, and the steps below run on it all the same; any
    // other exception type escapes and ends the run.
    try {
        ReadStateImageSet(set, root, style, mode);
    } catch (const YException&) {
    }
    Check(set);
    RotateStateImageSet(set);
    StateImageSet copy;
    CopyStateImageSet(copy, set);
    Check(copy);
    // Emptied while the copy is still alive, so an image wrongly owned by both would be released
    // twice when the copy is destroyed.
    set.Empty();
    return 0;
}
