/*
 * Runs generator settings through XML in both directions and checks what is written, what is
 * restored and how odd input is treated. Save and Load wrap one ExchangeSettings call that serves
 * both ways, chosen by the flag given to YXmlExchange. Values set in the pending structures are
 * what a save writes, and after a load the active structures hold the result. Values at their
 * default are mostly left out of the XML, so loading must put defaults back for absent keys. The
 * last test exercises the indexed array helpers directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/indexed_array_exchange.h"
#include "audio/generator/signal_generator.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// The parsed document; * and -> give its element.
struct Document {
    // Held by pointer so that the element keeps its address when a Document is moved.
    std::unique_ptr<YXmlNode> root;
    YXmlNode& operator*() const { return *root; }
    YXmlNode* operator->() const { return &**this; }
};

// Writing leaves the stream position at the end, so it is moved back to 0 before parsing;
// otherwise there would be nothing left to read.
Document Parse(const std::string& text) {
    Document doc{std::make_unique<YXmlNode>()};
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, 0);
    doc.root->ParseText(stream);
    return doc;
}

std::string Attr(YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>"));
    return ToNative(out);
}

std::vector<std::string> Names(const YXmlNode& node) {
    std::vector<std::string> names;
    for (YXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) names.push_back(ToNative(c->Name()));
    return names;
}

void Save(SignalGenerator& g, YXmlNode& node) {
    YXmlExchange x(node, YXmlExchange::kSave);
    g.ExchangeSettings(x);
}

// Loading needs a mutable node because it can add child elements, as the checks for "Zoom" and
// "Phases" further down show.
void Load(SignalGenerator& g, YXmlNode& node) {
    YXmlExchange x(node, 0);
    g.ExchangeSettings(x);
}

TEST(GeneratorSettings, DefaultsSaveOnlyTheStepMarkerAndAnEmptyZoom) {
    SignalGenerator g;
    YXmlNode node(YString("value"));
    Save(g, node);
    EXPECT_EQ(node.Attributes().Count(), 1);
    EXPECT_EQ(Attr(node, "STEPPRESET"), "0");
    EXPECT_EQ(Names(node), std::vector<std::string>{"Zoom"});
    EXPECT_EQ(node.FirstChild()->ChildCount(), 0);
    SignalGenerator h;
    // Shape 3 is set beforehand so that finding 5 after the load proves the missing key restored
    // the default and did not leave the old value. It also shows that the load carries pending
    // values over to the active set.
    h.PendingShape.Shape = 3;
    Load(h, node);
    EXPECT_EQ(h.ActiveShape.Shape, 5);
    EXPECT_TRUE(h.Modulators.Envelope.IsDefaultWave());
}

TEST(GeneratorSettings, ModeNamesSmoothnessAndStepLevels) {
    struct Case {
        const char* text;
        int32_t mode;
        double smoothness;
    };
    // Mode names match without regard to case, and an unknown or empty name means mode 0.
    // Smoothness is limited to 0..1: 2.5 becomes 1, -1 becomes 0 and nan becomes 0. In the
    // harmonics case the attribute has no effect, so the value stays 0 despite the 2.5.
    for (const Case c :
         {Case{"<s Mode=\"harmonics\" Smoothness=\"2.5\"/>", 1, 0}, Case{"<s Mode=\"Pulse\" Smoothness=\"2.5\"/>", 0, 1},
          Case{"<s Mode=\"\" Smoothness=\"-1\"/>", 0, 0}, Case{"<s Smoothness=\"nan\"/>", 0, 0}}) {
        SignalGenerator g;
        // The temporary Document lives until the end of this full expression, so the node stays
        // valid throughout the load.
        Load(g, *Parse(c.text));
        EXPECT_EQ(g.Mode, c.mode) << c.text;
        EXPECT_EQ(g.PendingShape.Smoothness, c.smoothness) << c.text;
    }
    SignalGenerator g;
    auto node = Parse("<s STEPPRESET=\"0\"><Step Item0=\"0.3\" StepItemCount=\"4\"/></s>");
    Load(g, *node);
    EXPECT_EQ(g.PendingShape.StepValues[0], 1.0);  // the marker wins
    // Only the step levels yield to the marker; the item count on the same element is still read.
    EXPECT_EQ(g.Modulators.StepItemCount, 4);
    auto noStep = Parse("<s/>");
    Load(g, *noStep);
    EXPECT_EQ(Names(*noStep), std::vector<std::string>{"Zoom"});  // no "Step" left behind
}

TEST(GeneratorSettings, ValuesFromOutsideAreMadeSafe) {
    SignalGenerator g;
    // Out-of-range values are treated in two ways. Counts and amounts go to the nearest limit, so
    // 1000 items become 32 and a skew of 40 becomes 1, while the step types 99 and -4 both fall
    // back to 0.
    auto node = Parse(
        "<s><Step StepItemCount=\"1000\" Types0=\"99\" Types1=\"-4\" Types2=\"5\"/>"
        "<Operations Skew=\"40\" Halve=\"-7\" FullSkew=\"1e9\"/></s>");
    Load(g, *node);
    EXPECT_EQ(g.Modulators.StepItemCount, 32);
    EXPECT_EQ(g.Modulators.StepTypes[0], 0);
    EXPECT_EQ(g.Modulators.StepTypes[1], 0);
    EXPECT_EQ(g.Modulators.StepTypes[2], 5);
    EXPECT_EQ(g.ActiveShape.Skew, 1);
    EXPECT_EQ(g.ActiveShape.Halve, -1);
    auto harmonics = Parse("<s Mode=\"Harmonics\"><Harmonics Count=\"100000\" SamplePosition=\"7\"/></s>");
    Load(g, *harmonics);
    EXPECT_EQ(g.Source.Count, 256);
    EXPECT_EQ(g.Source.SamplePosition, 1);
}

TEST(GeneratorSettings, EveryFieldRoundTrips) {
    SignalGenerator g;
    // The values go into the pending set and are later compared with the active set of a second
    // generator. Each differs from its default, since a default would also match if the field were
    // never saved.
    ShapeParameters& p = g.PendingShape;
    p.Shape = 7.5;
    p.EnvelopeDepth = 0.3;
    p.StepDepth = 0.4;
    p.Smoothness = 0.2;
    p.CustomSampleDepth = 0.6;
    p.Phase = 0.1;
    p.Skew = -0.5;
    p.FullSkew = 0.25;
    p.Halve = 0.3;
    p.Harmonic[3] = 0.7;
    p.HarmonicPhase[3] = 0.2;
    p.StepValues[2] = 0.5;
    p.PostEnable = p.PostWrap = true;
    p.PostScale = 1.001;
    p.PostAdd = -0.2;
    ShapeModulators& m = g.Modulators;
    m.StepItemCount = 5;
    m.StepTypes[4] = 12;
    m.StepBaseLowest = false;
    m.StepQuantization = 3;
    m.Fundamental = 0.8;
    m.TransformEnable = m.AmplitudeTransformEnable = true;
    m.Envelope.Point(1).Y = 0.5;
    m.CustomSampleAvailable = true;
    // The peak of 0.9 stays inside -1..1, because the writer clamps and a clipped wave would not
    // come back within the tolerance used below.
    for (int32_t i = 0; i < kCycleLength; ++i) m.CustomSample[i] = static_cast<float>(std::sin(i * 0.01) * 0.9);
    g.Normalize = false;
    g.Invert = true;
    g.Interpolate10 = false;
    YXmlNode node(YString("value"));
    Save(g, node);
    EXPECT_EQ(Attr(node, "value"), "7.5");
    // Array index 3 is stored as "Harmonic5", so the number in the name is the index plus two.
    EXPECT_EQ(Attr(*node.FindSubItem(YString("Operations")), "Harmonic5"), "0.7");
    EXPECT_EQ(Attr(*node.FindSubItem(YString("CustomSample")), "flac"), "1");

    SignalGenerator h;
    Load(h, node);
    const ShapeParameters& q = h.ActiveShape;
    EXPECT_EQ(q.Shape, 7.5);
    EXPECT_EQ(q.EnvelopeDepth, 0.3);
    EXPECT_EQ(q.StepDepth, 0.4);
    EXPECT_EQ(q.Smoothness, 0.2);
    EXPECT_EQ(q.CustomSampleDepth, 0.6);
    EXPECT_EQ(q.Phase, 0.1);
    EXPECT_EQ(q.Skew, -0.5);
    EXPECT_EQ(q.FullSkew, 0.25);
    EXPECT_EQ(q.Halve, 0.3);
    EXPECT_EQ(q.Harmonic[3], 0.7);
    EXPECT_EQ(q.HarmonicPhase[3], 0.2);
    EXPECT_EQ(q.StepValues[2], 0.5);
    EXPECT_TRUE(q.PostEnable && q.PostWrap);
    EXPECT_EQ(q.PostScale, 1.001);
    EXPECT_EQ(q.PostAdd, -0.2);
    EXPECT_EQ(h.Modulators.StepItemCount, 5);
    EXPECT_EQ(h.Modulators.StepTypes[4], 12);
    EXPECT_FALSE(h.Modulators.StepBaseLowest);
    EXPECT_EQ(h.Modulators.StepQuantization, 3);
    EXPECT_EQ(h.Modulators.Fundamental, 0.8);
    EXPECT_TRUE(h.Modulators.TransformEnable && h.Modulators.AmplitudeTransformEnable);
    EXPECT_EQ(h.Modulators.Envelope.Point(1).Y, 0.5);
    EXPECT_TRUE(h.Modulators.CustomSampleAvailable);
    // The cycle travels as FLAC, which stores integers, so it is compared within a tolerance and
    // not exactly. A step of 7 checks a spread of entries.
    for (int32_t i = 0; i < kCycleLength; i += 7) ASSERT_NEAR(h.Modulators.CustomSample[i], m.CustomSample[i], 1e-6) << i;
    EXPECT_FALSE(h.Normalize);
    EXPECT_TRUE(h.Invert);
    EXPECT_FALSE(h.Interpolate10);

    // Back at the defaults, a save into the same element leaves none of the old keys.
    SignalGenerator d;
    // The same node is reused on purpose. A save has to remove keys and children that have gone
    // back to their default, or a later load would bring the old values back.
    Save(d, node);
    EXPECT_EQ(Attr(node, "value"), "<none>");
    EXPECT_EQ(Attr(node, "Normalize"), "<none>");
    EXPECT_EQ(Names(node), std::vector<std::string>{"Zoom"});
}

TEST(GeneratorSettings, HarmonicsRoundTripAndOlderForms) {
    SignalGenerator g;
    g.Mode = 1;
    g.PendingHarmonics.Magnitudes[1] = 0.5f;
    g.PendingHarmonics.Phases[2] = 0.25f;
    g.PendingHarmonics.Slope = 0.3;
    g.PendingHarmonics.PostProcess.Noise = 0.2;
    // This seed needs more than 32 bits, so passing it through a 32-bit integer anywhere on the
    // way would change it.
    g.Source.Seed = 987654321987;
    g.Source.DetectionMode = 1;
    g.Source.SampleAveraging = 3;
    g.Source.SampleAvailable = true;
    g.Source.SampleMagnitudes[3] = 0.75f;
    YXmlNode node(YString("value"));
    Save(g, node);
    YXmlNode* h = node.FindSubItem(YString("Harmonics"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Attr(*h, "Count"), "32");
    EXPECT_EQ(Attr(*h, "SampleFilePath"), "");
    // The detection mode is saved as text, not as its number 1. Reading ignores case, as "PRECISE"
    // giving 2 shows below.
    EXPECT_EQ(Attr(*h, "DetectionMode"), "Accurate by detection");
    SignalGenerator back;
    Load(back, node);
    EXPECT_EQ(back.Mode, 1);
    EXPECT_EQ(back.ActiveHarmonics.Magnitudes[1], 0.5f);
    EXPECT_EQ(back.ActiveHarmonics.Phases[2], 0.25f);
    EXPECT_EQ(back.ActiveHarmonics.Slope, 0.3);
    EXPECT_EQ(back.ActiveHarmonics.PostProcess.Noise, 0.2);
    EXPECT_EQ(back.Source.Seed, 987654321987);
    EXPECT_EQ(back.Source.DetectionMode, 1);
    EXPECT_EQ(back.Source.SampleAveraging, 3);
    EXPECT_TRUE(back.Source.SampleAvailable);
    EXPECT_EQ(back.Source.SampleMagnitudes[3], 0.75f);

    SignalGenerator old;
    // The older form keeps magnitudes as X0, X1 attributes on the element itself and has no
    // phases, which then load as 0.
    Load(old, *Parse("<s Mode=\"Harmonics\"><Harmonics Count=\"2\" X0=\"1\" X1=\"0.5\" DetectionMode=\"PRECISE\"/></s>"));
    EXPECT_EQ(old.ActiveHarmonics.Magnitudes[1], 0.5f);
    EXPECT_EQ(old.ActiveHarmonics.Phases[0], 0.0f);
    EXPECT_EQ(old.Source.DetectionMode, 2);
    // With a Magnitudes child but no Phases, the load itself creates the missing Phases child in
    // the document.
    auto noPhases = Parse("<s Mode=\"Harmonics\"><Harmonics Count=\"4\"><Magnitudes/></Harmonics></s>");
    Load(old, *noPhases);
    EXPECT_NE(noPhases->FindSubItem(YString("Harmonics"))->FindSubItem(YString("Phases")), nullptr);
}

TEST(GeneratorSettings, CustomSampleForms) {
    // The raw 32768 bytes of the older form.
    std::vector<float> raw(kCycleLength);
    // A ramp of i / 8192, so entry 4096 must come back as exactly 0.5 when the floats are taken
    // over unchanged.
    for (int32_t i = 0; i < kCycleLength; ++i) raw[i] = static_cast<float>(i) / kCycleLength;
    YXmlNode node(YString("value"));
    YXmlNode* custom = node.AddChild(YString("CustomSample"));
    // 32768 bytes are 8192 floats of 4 bytes, one full cycle. Without the "flac" attribute the
    // buffer is taken as raw floats, and 100 bytes, which cannot fill the cycle, throw below.
    custom->SetValueBuffer(raw.data(), 32768, false);
    SignalGenerator g;
    Load(g, node);
    EXPECT_TRUE(g.Modulators.CustomSampleAvailable);
    EXPECT_EQ(g.Modulators.CustomSample[4096], 0.5f);
    custom->SetValueBuffer(raw.data(), 100, false);
    EXPECT_THROW(Load(g, node), YException);

    // A FLAC of 4096 frames is stretched to the cycle instead of dropped.
    AudioSample half;
    half.Create(1, 48000, 4096, false);
    // A constant level looks the same after stretching, so the expected value does not depend on
    // the interpolation used.
    for (int32_t i = 0; i < 4096; ++i) half.Data(0)[i] = 0.5f;
    YMemoryStream stream;
    half.WriteFlac(stream);
    custom->SetValueBuffer(stream.Data(), stream.GetSize(), false);
    YVariant flac;
    // The "flac" attribute decides how the buffer is read. It has to be set along with the new
    // buffer, or the FLAC bytes would be judged as raw floats.
    flac.SetInt8(1);
    custom->SetAttribute(YHashedName::FromLiteral("flac"), flac);
    Load(g, node);
    EXPECT_TRUE(g.Modulators.CustomSampleAvailable);
    EXPECT_NEAR(g.Modulators.CustomSample[4096], 0.5f, 1e-3);
    // Samples outside -1..1 still save (the writer clamps).
    g.Modulators.CustomSample[10] = 3.0f;
    YXmlNode out(YString("value"));
    EXPECT_NO_THROW(Save(g, out));
}

TEST(IndexedArrays, SaveLoadAndTheOlderChildForm) {
    YXmlNode node(YString("Step"));
    double levels[4] = {1, 1, 0.5, 1};
    YXmlExchange save(node, YXmlExchange::kSave);
    // Only entries that differ from the default 1.0 are written, so of the four levels just index
    // 2 leaves an attribute.
    ExchangeDoubleArray(save, levels, 4, YString("Item"), 0, 1.0);
    EXPECT_EQ(node.Attributes().Count(), 1);
    EXPECT_EQ(Attr(node, "Item2"), "0.5");

    // Integers are read from the leading part of the text: "-3x" gives -3, "7.9" is cut to 7, and
    // "abc" has no number and gives 0.
    auto types = Parse("<s Types0=\"-3x\" Types1=\"abc\" Types2=\"7.9\"><Item1 value=\"0.5\"/></s>");
    // Item1 now exists both as an attribute of 0.25 and as a child of 0.5, so the load has to
    // choose between the two forms.
    types->SetAttribute(YHashedName::FromLiteral("Item1"), [] {
        YVariant v;
        v.SetDouble(0.25);
        return v;
    }());
    // Starting from 9 shows that each entry is overwritten, even the one whose text holds no
    // number.
    int32_t t[3] = {9, 9, 9};
    YXmlExchange load(*types, 0);
    ExchangeIntArray(load, t, 3, YString("Types"), 0, 0);
    EXPECT_EQ(t[0], -3);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 7);
    double d[2] = {};
    ExchangeDoubleArray(load, d, 2, YString("Item"), 0, 1.0);
    // Item0 appears in neither form, so the default 1.0 replaces the 0 the array started with.
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(d[1], 0.5);  // the child wins
    float f[3] = {4, 4, 4};
    // The float variant takes no default argument; missing entries become 0, replacing the 4 set
    // above.
    ExchangeFloatArray(load, f, 3, YString("Z"), 0);
    EXPECT_EQ(f[0], 0.0f);
    // A child of the older form without its value is an error and does not fall back to the
    // default.
    auto broken = Parse("<s><Item0/></s>");
    YXmlExchange loadBroken(*broken, 0);
    EXPECT_THROW(ExchangeDoubleArray(loadBroken, d, 1, YString("Item"), 0, 1.0), YException);
}

}  // namespace
}  // namespace veltrane::audio
