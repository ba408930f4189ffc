/*
 * Saves envelopes into XML nodes, loads them back, and compares points, flags, modes and ranges.
 * SaveEnvelope and LoadEnvelope both go through YEnvelope::Exchange and differ in the flag they
 * give YXmlExchange; hand-written documents enter through ParseEnvelopeXml. Two saved shapes are
 * covered: a compact one holding a single ENVPRESET code, and a full one with Mode and point
 * children. The preset mark belongs to the XML document rather than to the exchange, so it has to
 * be set before the load that should see it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/envelope/envelope.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_exchange.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

std::unique_ptr<YXmlNode> ParseEnvelopeXml(const std::string& text) {
    auto root = std::make_unique<YXmlNode>();
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    // Writing leaves the stream position at the end, so the parser needs this rewind to see the
    // text.
    stream.Seek(0, 0);
    root->ParseText(stream);
    return root;
}

std::string EnvelopeAttr(YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>"));
    return ToNative(out);
}

void SaveEnvelope(YEnvelope& e, YXmlNode& node) {
    YXmlExchange x(node, YXmlExchange::kSave);
    e.Exchange(x, false);
}

void LoadEnvelope(YEnvelope& e, YXmlNode& node, bool normalize = false) {
    // Flags of 0, without kSave, make the same Exchange call read from the node instead of writing
    // to it.
    YXmlExchange x(node, 0);
    e.Exchange(x, normalize);
}

// Callers go on to set Type, Flags and other fields through the returned reference, which is the
// very object handed to AppendPoint.
EnvelopePoint& AddXmlPoint(YEnvelope& e, double x, double y) {
    auto* p = new EnvelopePoint(x, y, 0);
    e.AppendPoint(p);
    return *p;
}

void ExpectSamePoints(const YEnvelope& a, const YEnvelope& b) {
    // An ASSERT in a helper returns from the helper only: it keeps the loop from indexing past the
    // shorter envelope, but the calling test carries on.
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t i = 0; i < a.Count(); ++i) {
        const EnvelopePoint& p = a.Point(i);
        const EnvelopePoint& q = b.Point(i);
        // The doubles get a tolerance of 1e-11 for rounding on the way through XML, while flags
        // and types below must match exactly.
        EXPECT_NEAR(p.X, q.X, 1e-11);
        EXPECT_NEAR(p.Y, q.Y, 1e-11);
        EXPECT_NEAR(p.Curvature, q.Curvature, 1e-11);
        EXPECT_NEAR(p.CurvatureX, q.CurvatureX, 1e-11);
        EXPECT_NEAR(p.SmoothX1, q.SmoothX1, 1e-11);
        EXPECT_NEAR(p.SmoothX2, q.SmoothX2, 1e-11);
        EXPECT_EQ(p.Flags, q.Flags);
        EXPECT_EQ(p.Type, q.Type);
        EXPECT_EQ(p.SmoothingType, q.SmoothingType);
    }
}

// A plain two-point line is saved as one code: 0 to 1 gives 8, flat 0.5 gives 5, and 1 to 0 gives
// 2. Loading the code must rebuild both points and move ChangeStamp.
TEST(EnvelopeXmlTest, CompactForms) {
    struct Case {
        double y0, y1;
        int32_t code;
    } cases[] = {{0, 1, 8}, {0.5, 0.5, 5}, {1, 0, 2}};
    for (const Case& c : cases) {
        YEnvelope e;
        e.ResetToLine(c.y0, c.y1);
        e.Point(1).Type = PointSaw;    // the last point's type is not part of the test
        e.Point(0).Flags |= Selected;  // nor is selection
        YXmlNode node(YString("Envelope"));
        SaveEnvelope(e, node);
        EXPECT_EQ(EnvelopeAttr(node, "ENVPRESET"), std::to_string(c.code));
        // One attribute and no children proves that no part of the full form was written beside
        // the code.
        EXPECT_EQ(node.Attributes().Count(), 1);
        EXPECT_EQ(node.ChildCount(), 0);
        YEnvelope back;
        const int32_t stamp = back.ChangeStamp;
        LoadEnvelope(back, node);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.Point(0).Y, c.y0);
        EXPECT_EQ(back.Point(1).Y, c.y1);
        // 0x8D is what ResetToLine gives a first point; the Selected bit set before the save does
        // not come back.
        EXPECT_EQ(back.Point(0).Flags, 0x8Du);
        EXPECT_NE(back.ChangeStamp, stamp);
    }
}

TEST(EnvelopeXmlTest, FullFormWhenTheLineWouldNotComeBack) {
    YEnvelope e;
    e.ResetToLine(0, 1);
    // A bent segment cannot be expressed by a line code, so this one change forces the full form.
    e.Point(0).Curvature = 0.3;
    YXmlNode node(YString("Envelope"));
    SaveEnvelope(e, node);
    EXPECT_EQ(EnvelopeAttr(node, "ENVPRESET"), "<none>");
    EXPECT_EQ(EnvelopeAttr(node, "Mode"), "Normal");
    ASSERT_EQ(node.ChildCount(), 2);
    EXPECT_EQ(EnvelopeAttr(*node.FirstChild(), "Type"), "Mode 2");
    // FlagsB holds the flags as a signed byte: 0x8D is 141, and 141 - 256 = -115.
    EXPECT_EQ(EnvelopeAttr(*node.FirstChild(), "FlagsB"), "-115");

    YEnvelope plain;  // points made by hand (flags 0x8C, no FixedX) are not ResetToLine's
    AddXmlPoint(plain, 0, 0);
    AddXmlPoint(plain, 1, 1);
    YXmlNode other(YString("Envelope"));
    SaveEnvelope(plain, other);
    EXPECT_EQ(EnvelopeAttr(other, "ENVPRESET"), "<none>");
    YEnvelope back;
    LoadEnvelope(back, other);
    ExpectSamePoints(plain, back);
}

// Builds one point for each type index in each of the three modes, with the other fields derived
// from the index so that neighbouring points differ.
TEST(EnvelopeXmlTest, RoundTripOfEveryTypeFlagsSmoothingAndModes) {
    for (int32_t mode = 0; mode < 3; ++mode) {
        YEnvelope e;
        e.Mode = mode;
        e.SnapToGridY = true;
        e.OverrideUnitsX = 7;
        e.Assignable = false;
        for (int32_t t = 0; t < kPointTypeCount; ++t) {
            // X grows with every t, so no two points coincide and none can be merged on load.
            EnvelopePoint& p = AddXmlPoint(e, t / 13.0, (t % 5) / 4.0);
            p.Type = t;
            p.Curvature = (t % 3 - 1) * 0.37;
            p.CurvatureX = t == PointFree1 ? -0.25 : 0;
            // The mask drops bit 0x20 and keeps the rest of the low byte. For t = 1, 37 is 0x25,
            // which becomes 0x05.
            p.Flags = static_cast<uint32_t>((t * 37) & 0xDF);
            p.SmoothX1 = t / 20.0;
            // Loading makes SmoothX2 follow SmoothX1 when LockSides is set, so such points must
            // start out equal to survive the comparison.
            p.SmoothX2 = p.Has(LockSides) ? p.SmoothX1 : t / 30.0;
            p.SmoothingType = t % 2;
        }
        YXmlNode node(YString("Envelope"));
        SaveEnvelope(e, node);
        YEnvelope back;
        LoadEnvelope(back, node);
        ExpectSamePoints(e, back);
        EXPECT_EQ(back.Mode, mode);
        EXPECT_TRUE(back.SnapToGridY);
        EXPECT_FALSE(back.SnapToGridX);
        EXPECT_EQ(back.OverrideUnitsX, 7);
        EXPECT_FALSE(back.Assignable);
    }
}

TEST(EnvelopeXmlTest, StoreRanges) {
    YEnvelope e;
    e.OptionBits = YEnvelope::StoreRanges;
    e.MinX = -2;
    e.MaxY = 10;
    e.ResetToLine(0, 10);  // compact form is never used with stored ranges
    YXmlNode node(YString("Envelope"));
    SaveEnvelope(e, node);
    EXPECT_EQ(EnvelopeAttr(node, "ENVPRESET"), "<none>");
    // MaxX was left untouched and is not written; the changed MinX and MaxY are checked through
    // the reload below.
    EXPECT_EQ(EnvelopeAttr(node, "MaxX"), "<none>");
    YEnvelope back;
    // The option is set on the receiving envelope too, before the load, because it is not taken
    // from the XML here.
    back.OptionBits = YEnvelope::StoreRanges;
    LoadEnvelope(back, node);
    EXPECT_EQ(back.MinX, -2);
    EXPECT_EQ(back.MaxY, 10);
    ExpectSamePoints(e, back);
}

// Attribute names, element names and type names are matched without regard to case, and the
// "Other" child is skipped, which leaves five points. The expectations below follow the document's
// points in order.
TEST(EnvelopeXmlTest, LegacyKeysNamesAndDefaults) {
    auto root = ParseEnvelopeXml(
        "<Envelope Mode=\"bells\" DrawingMode=\"1\">"
        "<Point/>"
        "<point x=\"0.1\" c=\"2.5\" cx=\"-3\"/>"
        "<Point x=\"0.2\" Type=\"sines\" Flags=\"5\" SmoothingType=\"MODE 2\"/>"
        "<Point x=\"0.3\" Type=\"Square\" fixed=\"1\" SmoothX1=\"0.3\" SmoothX2=\"0.9\"/>"
        "<Point FlagsB=\"-116\" Flags=\"5\" x=\"nan\" y=\"inf\" SmoothX1=\"0.2\" SmoothX2=\"0.7\"/>"
        "<Other/>"
        "</Envelope>");
    YEnvelope e;
    LoadEnvelope(e, *root);
    // DrawingMode="1" overrides Mode="bells"; the second document, without that key, shows that
    // "Bells" by itself gives ModeBells.
    EXPECT_EQ(e.Mode, ModeDrawing);
    ASSERT_EQ(e.Count(), 5);
    EXPECT_EQ(e.Point(0).Flags, 0x0Cu);
    EXPECT_EQ(e.Point(0).Type, PointMode2);
    // Curvatures are clamped to -1..1 on load: 2.5 becomes 1 and -3 becomes -1. This point names
    // no Type, yet gets PointMode3 where the bare first point got PointMode2.
    EXPECT_EQ(e.Point(1).Curvature, 1);
    EXPECT_EQ(e.Point(1).CurvatureX, -1);
    EXPECT_EQ(e.Point(1).Type, PointMode3);
    EXPECT_EQ(e.Point(2).Type, PointSines);
    // The older Flags key gains bit 0x80 on load: 5 | 0x80 = 0x85.
    EXPECT_EQ(e.Point(2).Flags, 0x85u);
    EXPECT_EQ(e.Point(2).SmoothingType, 1);
    EXPECT_EQ(e.Point(3).Type, PointMode2);
    // fixed="1" adds bit 0x01 to the default 0x0C.
    EXPECT_EQ(e.Point(3).Flags, 0x0Du);
    EXPECT_EQ(e.Point(3).SmoothX2, 0.3);  // LockSides: SmoothX2 follows SmoothX1
    // FlagsB wins over Flags when both are present: -116 + 256 = 140, which is 0x8C.
    EXPECT_EQ(e.Point(4).Flags, 0x8Cu);
    EXPECT_EQ(e.Point(4).X, 0);  // not finite: the default
    EXPECT_EQ(e.Point(4).Y, 0);  // (flags differ from the first point's: both kept)

    auto bells = ParseEnvelopeXml("<Envelope mode=\"Bells\"/>");
    // The envelope still holds five points here, so the zero count shows that a load replaces the
    // old points instead of adding to them.
    LoadEnvelope(e, *bells);
    EXPECT_EQ(e.Mode, ModeBells);
    EXPECT_EQ(e.Count(), 0);
}

// Once ENVPRESET is found, the rest of the full form is ignored: code 2 gives the line from 1 to
// 0, and neither the point children nor Mode="Bells" has an effect.
TEST(EnvelopeXmlTest, CompactAttributeWinsOverPointChildren) {
    auto root = ParseEnvelopeXml("<Envelope ENVPRESET=\"2\" Mode=\"Bells\"><Point x=\"0.5\"/><Point/></Envelope>");
    YEnvelope e;
    LoadEnvelope(e, *root);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Point(0).Y, 1);
    EXPECT_EQ(e.Point(1).Y, 0);
    EXPECT_EQ(e.Mode, ModeNormal);
}

TEST(EnvelopeXmlTest, CoincidentPointsOnLoad) {
    auto root = ParseEnvelopeXml(
        "<Envelope><Point x=\"0.5\"/><Point x=\"0.5\" FlagsB=\"1\"/><Point x=\"0.7\"/><Point x=\"0.7\"/></Envelope>");
    YEnvelope e;
    LoadEnvelope(e, *root);
    // The pair at 0.5 differs in flags and both points stay; the pair at 0.7 is identical and
    // collapses to one, so 2 + 1 = 3.
    EXPECT_EQ(e.Count(), 3);
}

// A save into a used node must clear its own earlier output but keep foreign children, or repeated
// saves would pile up points.
TEST(EnvelopeXmlTest, SavingTwiceReplacesWhatTheSaveOwns) {
    YEnvelope e;
    AddXmlPoint(e, 0, 0.3).Curvature = 0.5;
    AddXmlPoint(e, 1, 0.6);
    e.Mode = ModeDrawing;
    YXmlNode node(YString("Envelope"));
    node.AddChild(YString("Zoom"));
    // An empty leftover of the older key must not stop the saved mode from coming back as
    // ModeDrawing.
    node.SetAttribute(YHashedName::FromLiteral("DrawingMode"), YVariant());
    SaveEnvelope(e, node);
    SaveEnvelope(e, node);
    EXPECT_EQ(node.ChildCount(), 3);  // "Zoom" stays, two points once
    YEnvelope back;
    LoadEnvelope(back, node);
    ExpectSamePoints(e, back);
    EXPECT_EQ(back.Mode, ModeDrawing);

    YEnvelope line;
    line.ResetToLine(0, 1);
    SaveEnvelope(line, node);  // now compact: the points and the full-form keys go
    EXPECT_EQ(node.ChildCount(), 1);
    EXPECT_EQ(EnvelopeAttr(node, "Mode"), "<none>");
}

// In a document marked as a preset, coordinates are mapped from the stored range to 0..1. For x =
// 5 in 0..10 that is 0.5, and for y = 0 in -1..1 it is (0 + 1) / 2 = 0.5.
TEST(EnvelopeXmlTest, PresetDocumentsRescale) {
    auto root = ParseEnvelopeXml(
        "<Preset><Envelope minx=\"0\" maxx=\"10\" miny=\"-1\" maxy=\"1\">"
        "<Point x=\"5\" y=\"0\"/><Point x=\"10\" y=\"1\"/></Envelope></Preset>");
    YXmlNode& envelopeNode = *root->FirstChild();
    YEnvelope plain;
    LoadEnvelope(plain, envelopeNode);
    EXPECT_EQ(plain.Point(0).X, 5);  // not marked: no rescale
    // The mark is set through the child but is visible from the root, since it is kept once for
    // the whole tree.
    SetPresetDocument(envelopeNode, true);
    EXPECT_TRUE(IsPresetDocument(*root));
    YEnvelope e;
    LoadEnvelope(e, envelopeNode);
    EXPECT_DOUBLE_EQ(e.Point(0).X, 0.5);
    EXPECT_DOUBLE_EQ(e.Point(0).Y, 0.5);
    EXPECT_DOUBLE_EQ(e.Point(1).X, 1);

    auto flat = ParseEnvelopeXml(
        "<Envelope minx=\"3\" maxx=\"3\" miny=\"-1\" maxy=\"1\"><Point x=\"0.25\" y=\"0\"/></Envelope>");
    SetPresetDocument(*flat, true);
    // The x range 3..3 would mean dividing by zero, so x stays as stored; y has its own range and
    // is still rescaled.
    LoadEnvelope(e, *flat);
    EXPECT_EQ(e.Point(0).X, 0.25);  // no width: the axis is left alone
    EXPECT_DOUBLE_EQ(e.Point(0).Y, 0.5);
}

TEST(EnvelopeXmlTest, NormalizeOnLoadRefreshesCache) {
    auto root = ParseEnvelopeXml("<Envelope><Point x=\"0.8\" y=\"3\"/><Point x=\"0.2\"/></Envelope>");
    YEnvelope e;
    // With normalize set, y = 3 is cut to 1 and the second x is raised from 0.2 to its
    // predecessor's 0.8. PointCache must already reflect this when the load returns.
    LoadEnvelope(e, *root, true);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Point(0).Y, 1);    // clamped
    EXPECT_EQ(e.Point(1).X, 0.8);  // the forward pass keeps x from decreasing
    EXPECT_EQ(e.PointCache[0].Y, 1);
}

TEST(XmlExchangeTest, ChildPairKeepsTheTwoLowBits) {
    YXmlNode root(YString("a"));
    YXmlNode* child = root.AddChild(YString("b"));
    YXmlExchange x(root, 0xFF);
    const YXmlExchange sub = x.ForChild(*child);
    // 0xFF & 3 = 3: a child exchange inherits the two lowest flag bits and loses the others.
    EXPECT_EQ(sub.Flags, 3);
    EXPECT_EQ(sub.Node, child);
    EXPECT_FALSE(IsPresetDocument(*child));
    SetPresetDocument(*child, true);
    // Marking the child changed the root's marks, and clearing them at the root clears the child's
    // answer too.
    EXPECT_EQ(root.Marks(), 1);
    SetPresetDocument(root, false);
    EXPECT_FALSE(IsPresetDocument(*child));
}

}  // namespace
}  // namespace veltrane::audio
