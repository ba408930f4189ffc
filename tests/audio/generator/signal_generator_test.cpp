/*
 * Drives the signal generator from its settings to the finished cycle and compares the samples
 * with the built-in tables or with values worked out by hand. Settings go into a pending block,
 * ApplyPendingSettings makes them the active block, and Recompute renders that into the table;
 * RenderShape and RenderHarmonics instead render a given block into a caller's buffer. Mode 0
 * renders shapes and mode 1 harmonics. Preset tests replace the name dialog through a process-wide
 * factory, and randomizer tests set the global random state first where they need repeatable
 * draws.
 */
#include "audio/generator/signal_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/random.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

using Floats = std::vector<float>;

// Takes the parameters by value, so a setting that RenderShape corrects in place does not reach
// the caller's block. Tests that check such a correction call RenderShape themselves.
Floats Render(SignalGenerator& g, ShapeParameters p) {
    Floats out(kCycleLength);
    g.RenderShape(p, out.data(), false);
    return out;
}

// Computes the expected result of the generator's Normalize option. The peak starts at 0.1, so a
// quiet cycle is raised at most tenfold and silence is not divided by zero.
Floats Normalised(Floats x) {
    float peak = 0.1f;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    for (float& v : x) v /= peak;
    return x;
}

// A tolerance of 0 demands equal samples. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void ExpectNear(const Floats& a, const Floats& b, double tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], tolerance) << "sample " << i;
}

Floats Table(int32_t shape) { return Floats(OscillatorTable(shape), OscillatorTable(shape) + kCycleLength); }

TEST(SignalGenerator, ANewGeneratorHoldsASineAndGuards) {
    SignalGenerator g;
    for (int32_t k = 0; k < kCycleLength; k += 61) ASSERT_NEAR(g.Table()[k], std::sin(2 * M_PI * k / 8192), 1e-6) << k;
    // The table can be read one sample before the cycle and two after it. With Interpolate10 on,
    // these guards wrap round to the other end; with it off, they repeat the nearest edge sample.
    EXPECT_EQ(g.Table()[-1], g.Table()[8191]);
    EXPECT_EQ(g.Table()[8192], g.Table()[0]);
    EXPECT_EQ(g.Table()[8193], g.Table()[1]);
    g.Interpolate10 = false;
    g.Recompute();
    EXPECT_EQ(g.Table()[-1], g.Table()[0]);
    EXPECT_EQ(g.Table()[8192], g.Table()[8191]);
    EXPECT_EQ(g.Table()[8193], g.Table()[8191]);
    EXPECT_EQ(g.TopHarmonic, INT32_MAX);
    // The static_cast is valid only for a DetachedPresetBinding. PresetOperations clears its
    // factory on teardown, so its own binding is not left in place for this test.
    EXPECT_EQ(static_cast<DetachedPresetBinding&>(g.Presets()).SettingsName(), YString("YOscivane"));
}

TEST(SignalGenerator, OtherModesAndResetWithoutApply) {
    SignalGenerator g;
    g.PendingShape.Shape = kShapeSaw;
    g.ApplyPendingSettings();
    g.Recompute();
    const Floats saw(g.Table(), g.Table() + kCycleLength);
    // Mode 2 is neither shapes nor harmonics, so Recompute has nothing to render and only rewrites
    // the guards to suit Interpolate10.
    g.Mode = 2;
    g.Interpolate10 = false;
    g.Recompute();  // samples stay, guards change
    EXPECT_EQ(Floats(g.Table(), g.Table() + kCycleLength), saw);
    EXPECT_EQ(g.Table()[8192], g.Table()[8191]);
    g.Reset(false);  // the active blocks still hold the saw
    g.Recompute();
    EXPECT_EQ(Floats(g.Table(), g.Table() + kCycleLength), saw);
    // An unchanged random state proves that Randomize drew no number at all, which equal samples
    // alone would not show.
    const uint64_t state = GetRandomState();
    g.Randomize();  // shape mode: nothing
    EXPECT_EQ(GetRandomState(), state);
    EXPECT_EQ(Floats(g.Table(), g.Table() + kCycleLength), saw);
}

// Listens to the generator's reload event.
struct ReloadListener : YEventReceiver {
    int calls = 0;
    void OnReload(YEventArgs24&) { ++calls; }
};

TEST(SignalGenerator, PresetSlotsAndThePresetManagerEvent) {
    SignalGenerator g;
    YXmlNode node(YString("preset"));
    YString name;
    EXPECT_FALSE(g.GetPresetName(node, name));
    // Only the pending block is changed and never applied here, yet the loaded generator ends with
    // 2 in its active block: saving takes the pending value and loading applies it.
    g.PendingShape.Shape = 2;
    EXPECT_TRUE(g.SavePreset(node));
    SignalGenerator h;
    EXPECT_TRUE(h.LoadPreset(node));
    EXPECT_EQ(h.ActiveShape.Shape, 2);

    ReloadListener listener;
    g.ReloadEvent.Connect(&listener, &ReloadListener::OnReload);
    YEventArgs24 record;
    // Each immediate call reaches the generator's handler at once, but the reload event is only
    // queued. The second call finds it pending and adds no other, so the listener runs once.
    g.Presets().ChangeEvent().ExecuteImmediately(record);
    g.Presets().ChangeEvent().ExecuteImmediately(record);
    EXPECT_TRUE(g.NeedsRegenerate);
    EXPECT_EQ(g.ReloadEvent.PendingCount(), 1);  // posted once
    g.ReloadEvent.ExecutePendingEvent();
    EXPECT_EQ(listener.calls, 1);

    // A harmonics preview regenerates the pending block first and leaves the table alone.
    g.Mode = 1;
    const Floats table(g.Table(), g.Table() + kCycleLength);
    Floats preview(kCycleLength);
    g.RenderPreview(preview.data());
    EXPECT_FALSE(g.NeedsRegenerate);
    EXPECT_EQ(Floats(g.Table(), g.Table() + kCycleLength), table);
}

TEST(ShapeRender, SelectionAndBlend) {
    SignalGenerator g;
    ShapeParameters p;
    ExpectNear(Render(g, p), Table(ShapeSine), 0);
    // 5.25 lies a quarter of the way from shape 5 to shape 6, hence the weights 0.75 and 0.25. The
    // mix is normalised after blending, not table by table.
    p.Shape = 5.25;
    Floats mix(kCycleLength);
    for (int32_t i = 0; i < kCycleLength; ++i) mix[i] = 0.75f * Table(5)[i] + 0.25f * Table(6)[i];
    ExpectNear(Render(g, p), Normalised(mix), 1e-6);
    EXPECT_DOUBLE_EQ(g.ShapeBlendFraction, 0.25);
    p.Shape = -2;
    // Called directly because the clamp from -2 to 0 is written back into the parameters, and
    // Render would hide that in its copy.
    g.RenderShape(p, mix.data(), false);
    EXPECT_EQ(p.Shape, 0.0);
    ExpectNear(mix, Table(ShapeExponential), 0);
    // 15 is the last shape, so there is no upper neighbour to blend with.
    p.Shape = 15;
    ExpectNear(Render(g, p), Normalised(Table(ShapeMess)), 1e-6);
    g.Normalize = false;
    p.Shape = 11;
    g.UnsmoothedRectangle = true;
    // The built-in rectangle table starts at 0, so full level at sample 0 shows that the ramp is
    // gone.
    EXPECT_EQ(Render(g, p)[0], 1.0f);
}

TEST(ShapeRender, StepsTileTheCycle) {
    SignalGenerator g;
    g.Normalize = false;
    g.Modulators.StepItemCount = 3;
    ShapeParameters p;
    p.StepDepth = 1;
    const Floats out = Render(g, p);
    // Step borders are the rounded-down multiples of 8192 / 3: 2730 and 5461. The steps are
    // therefore 2730, 2731 and 2731 samples long and leave no gap or overlap.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2729], 1.0f);
    EXPECT_EQ(out[2730], -1.0f);
    EXPECT_EQ(out[5460], -1.0f);
    EXPECT_EQ(out[5461], 1.0f);
    EXPECT_EQ(out[8191], 1.0f);
    // A curve with the base at -1, and counts or types no array holds.
    g.Modulators.StepTypes[0] = 1;  // linear up
    const Floats curved = Render(g, p);
    EXPECT_EQ(curved[0], -1.0f);
    EXPECT_NEAR(curved[2729], 1.0f, 0.01f);
    g.Modulators.StepItemCount = 1000;
    g.Modulators.StepTypes[0] = 99;
    Render(g, p);  // reads nothing past 32 steps or 37 curves (checked under the sanitizers)
}

TEST(ShapeRender, CustomSampleWarpsAndPost) {
    SignalGenerator g;
    g.Normalize = false;
    for (int32_t i = 0; i < kCycleLength; ++i) g.Modulators.CustomSample[i] = i < 100 ? 0.5f : 0.0f;
    ShapeParameters p;
    p.CustomSampleDepth = 0.7;
    Render(g, p);
    // The temporary buffer lives until the end of the full expression, so its pointer stays valid
    // for the whole call. The direct call lets the depth that was reset to 0 be seen in p.
    g.RenderShape(p, Floats(kCycleLength).data(), false);
    EXPECT_EQ(p.CustomSampleDepth, 0.0);  // no sample loaded
    g.Modulators.CustomSampleAvailable = true;
    p.CustomSampleDepth = 1;
    p.EnvelopeDepth = 1;
    Floats out = Render(g, p);
    EXPECT_EQ(out[50], 0.5f);
    EXPECT_EQ(out[200], 0.0f);
    p.CustomSampleDepth = 0.5;
    p.EnvelopeDepth = 0;
    out = Render(g, p);
    // At half depth the result is half the sine plus half the custom sample, and 0.5 * 0.5 gives
    // the 0.25.
    EXPECT_NEAR(out[50], 0.5f * Table(5)[50] + 0.25f, 1e-6);

    ShapeParameters q;
    // A phase of 0.25 delays the cycle by 0.25 * 8192 = 2048 samples, so output 4096 reads table
    // sample 2048. A negative phase advances it, and a whole turn changes nothing.
    q.Phase = 0.25;
    out = Render(g, q);
    EXPECT_EQ(out[2048], Table(5)[0]);
    EXPECT_EQ(out[4096], Table(5)[2048]);
    q.Phase = -0.25;
    EXPECT_EQ(Render(g, q)[6144], Table(5)[0]);
    q.Phase = 1;
    ExpectNear(Render(g, q), Table(5), 0);

    ShapeParameters post;
    post.Shape = 13;  // saw: sample 1024 is 0.75
    post.PostEnable = true;
    post.PostScale = 2;
    // 0.75 * 2 = 1.5 is past full scale: without PostWrap it is cut to 1, with it the value comes
    // round to 1.5 - 2 = -0.5.
    EXPECT_EQ(Render(g, post)[1024], 1.0f);
    post.PostWrap = true;
    EXPECT_EQ(Render(g, post)[1024], -0.5f);
    post.PostWrap = false;
    post.PostScale = 1;
    post.PostAdd = 0.1;
    // The saw is 0 at sample 4096, so the 0.2 comes from PostAdd alone: an offset of 0.1 counts
    // twice.
    EXPECT_NEAR(Render(g, post)[4096], 0.2f, 1e-6);

    ShapeParameters harmonic;
    // The first harmonic slot adds the same cycle at double speed. Its index wraps at the end of
    // the table, so output 4995 takes sample 9990 - 8192 = 1798.
    harmonic.Harmonic[0] = 1;
    out = Render(g, harmonic);
    for (int32_t i = 0; i < kCycleLength; i += 37) ASSERT_NEAR(out[i], Table(5)[i] + Table(5)[(2 * i) % 8192], 1e-6);
}

TEST(ShapeRender, NormalizeKeepsSilenceAndWarpsStayInside) {
    SignalGenerator g;
    ShapeParameters p;
    p.StepDepth = 1;
    // Full step depth with zero steps gives a silent cycle while Normalize is on. The result must
    // be exact zeros, which a division by a peak of 0 would turn into NaN.
    for (double& v : p.StepValues) v = 0;
    EXPECT_EQ(Render(g, p), Floats(kCycleLength, 0.0f));
    ShapeParameters warp;
    for (double value : {-50.0, 5.0, 1e300, double(NAN)}) {
        warp.Skew = warp.FullSkew = warp.Halve = warp.Phase = value;
        warp.HarmonicPhase[1] = value;
        warp.Harmonic[1] = 0.5;
        const Floats out = Render(g, warp);
        for (float v : out) ASSERT_FALSE(std::isinf(v));
    }
    ShapeParameters smooth;
    smooth.Shape = 11;
    smooth.Smoothness = 1;  // radius 256 through the FFT
    const Floats soft = Render(g, smooth);
    EXPECT_LT(soft[4096 + 8], 0.2f);
    // This sample lies 300 before the edge at 4096, outside the smoothing radius of 256, so it
    // keeps nearly full level.
    EXPECT_GT(soft[4096 - 300], 0.9f);
}

TEST(Harmonics, DefaultsRenderASineAndCountZeroSilence) {
    SignalGenerator g;
    g.Mode = 1;
    g.Recompute();
    for (int32_t k = 0; k < kCycleLength; k += 61) ASSERT_NEAR(g.Table()[k], std::sin(2 * M_PI * k / 8192), 1e-5) << k;
    // Filled with ones beforehand, so the zeros below prove that a count of 0 still writes the
    // whole buffer.
    Floats out(kCycleLength, 1.0f);
    g.Source.Count = 0;
    g.RenderHarmonics(g.ActiveHarmonics, out.data(), false);
    EXPECT_EQ(out, Floats(kCycleLength, 0.0f));
    g.Source.Count = 100000;  // only a settings file could; the arrays hold 256
    g.RenderHarmonics(g.ActiveHarmonics, out.data(), false);
}

TEST(Harmonics, KeptSpectrumAndTopHarmonic) {
    SignalGenerator g;
    CachedBuffer& derived = g.CachedBuffers.Add();
    // Marked valid by hand, so that the recompute below can be seen to clear the flag.
    derived.valid = true;
    g.KeepSpectrum = true;
    g.Mode = 1;
    g.PendingHarmonics.Magnitudes[4] = 0.5f;
    g.ApplyPendingSettings();
    g.Recompute();
    EXPECT_EQ(g.TopHarmonic, 5);
    EXPECT_FALSE(derived.valid);
    // The spectrum holds two floats per partial, so partial 5 occupies entries 10 and 11.
    // Magnitudes count from partial 1, which makes index 4 partial 5.
    EXPECT_NEAR(g.SpectrumTable[2 * 4 + 3], -0.25f, 1e-6);  // -cos(0) x 0.5^2 at partial 5
    g.PendingHarmonics.Magnitudes[4] = 0;
    g.ApplyPendingSettings();
    g.Recompute();
    EXPECT_EQ(g.TopHarmonic, 1);
    g.Mode = 0;
    g.PendingShape.Shape = kShapeSine;
    g.ApplyPendingSettings();
    g.Recompute();
    EXPECT_GE(g.TopHarmonic, 2);  // the sine's bin 1 at least
    EXPECT_EQ(g.SpectrumTable[1], 0.0f);
    g.KeepSpectrum = false;
    g.Recompute();
    // Without a kept spectrum the top harmonic is not known, and INT32_MAX stands for no limit.
    EXPECT_EQ(g.TopHarmonic, INT32_MAX);
}

TEST(Harmonics, AnalysisOfAFullScaleSine) {
    SignalGenerator g;
    g.Normalize = false;
    Floats sine(kCycleLength);
    for (int32_t k = 0; k < kCycleLength; ++k) sine[k] = static_cast<float>(std::sin(2 * M_PI * k / 8192));
    // The results go straight into the generator's own pending block. The call also switches the
    // mode and renders the table, since the checks below run without a separate apply or
    // recompute.
    g.AnalyseToHarmonics(sine.data(), g.PendingHarmonics.Magnitudes, g.PendingHarmonics.Phases);
    EXPECT_EQ(g.Mode, 1);
    EXPECT_EQ(g.Source.Count, 256);
    EXPECT_NEAR(g.PendingHarmonics.Magnitudes[0], 1.0f, 1e-4);
    EXPECT_NEAR(g.PendingHarmonics.Phases[0], 0.0f, 1e-4);
    // Rendering squares a magnitude, so a deviation of 1e-2 here is a level of only 1e-4.
    EXPECT_NEAR(g.PendingHarmonics.Magnitudes[1], 0.0f, 1e-2);
    for (int32_t k = 0; k < kCycleLength; k += 61) ASSERT_NEAR(g.Table()[k], sine[k], 1e-4) << k;
    g.ConvertToHarmonics();  // harmonics mode: nothing
    EXPECT_EQ(g.Mode, 1);
}

TEST(Harmonics, PostProcessingAmounts) {
    SignalGenerator g;
    g.Source.SampleAvailable = true;  // the sample's levels, the generator part skipped
    g.PendingHarmonics.SampleRatio = 1;
    float* m = g.Source.SampleMagnitudes;
    m[0] = 1;
    m[1] = 0.44f;
    m[2] = 0.475f;
    g.PendingHarmonics.PostProcess.Clean = 0.5;
    g.GenerateHarmonics(g.PendingHarmonics);
    // At Clean 0.5 the level 0.44 vanishes, 0.475 is only reduced and 1 is kept, so the cut has a
    // transition and not one hard threshold.
    EXPECT_EQ(g.PendingHarmonics.Magnitudes[1], 0.0f);
    EXPECT_NEAR(g.PendingHarmonics.Magnitudes[2], 0.25f, 1e-6);
    EXPECT_EQ(g.PendingHarmonics.Magnitudes[0], 1.0f);

    std::fill(m, m + 256, 0.0f);
    m[0] = 1;
    // Clears Clean from the first part, which would otherwise act on the harmonized levels too.
    g.PendingHarmonics.PostProcess = {};
    g.PendingHarmonics.PostProcess.Harmonize = 0.5;
    g.GenerateHarmonics(g.PendingHarmonics);
    const float* h = g.PendingHarmonics.Magnitudes;
    // Each doubling of the partial number halves the level: partials 2, 4 and 8 get 0.5, 0.25 and
    // 0.125, and partial 256, eight doublings up, gets 0.5^8. Partial 3 is no doubling of partial
    // 1 and stays silent.
    EXPECT_FLOAT_EQ(h[1], 0.5f);
    EXPECT_FLOAT_EQ(h[3], 0.25f);
    EXPECT_FLOAT_EQ(h[7], 0.125f);
    EXPECT_FLOAT_EQ(h[255], std::pow(0.5f, 8));
    EXPECT_EQ(h[2], 0.0f);
}

TEST(Harmonics, TheSeedFixesTheResultAndSlopeTilts) {
    SignalGenerator a, b;
    a.Source.Seed = b.Source.Seed = 12345;
    a.GenerateHarmonics(a.PendingHarmonics);
    b.GenerateHarmonics(b.PendingHarmonics);
    EXPECT_EQ(Floats(a.PendingHarmonics.Magnitudes, a.PendingHarmonics.Magnitudes + 256),
              Floats(b.PendingHarmonics.Magnitudes, b.PendingHarmonics.Magnitudes + 256));
    EXPECT_EQ(a.PendingHarmonics.Magnitudes[0] > 0, true);
    b.Source.Seed = 54321;
    b.GenerateHarmonics(b.PendingHarmonics);
    EXPECT_NE(Floats(a.PendingHarmonics.Phases, a.PendingHarmonics.Phases + 256),
              Floats(b.PendingHarmonics.Phases, b.PendingHarmonics.Phases + 256));
    // Harmonicity 0, Fullness 1, Slope 0: every partial a uniform random level.
    a.PendingHarmonics.Harmonicity = 0;
    a.PendingHarmonics.Fullness = 1;
    a.PendingHarmonics.Slope = 0;
    a.GenerateHarmonics(a.PendingHarmonics);
    int32_t present = 0;
    for (float v : a.PendingHarmonics.Magnitudes) present += v > 0;
    EXPECT_GT(present, 240);
    // Slope -1: the tilt (1 - p)^10 leaves the top partials near silence.
    a.PendingHarmonics.Slope = -1;
    a.GenerateHarmonics(a.PendingHarmonics);
    // With p about 250 / 256, 1 - p is about 0.02 and its tenth power is below 1e-16, far under
    // the limit.
    EXPECT_LT(a.PendingHarmonics.Magnitudes[250], 1e-6f);
}

TEST(Randomizer, WalksAndFreshPicks) {
    SignalGenerator g;
    SetRandomState(0x1234);
    HarmonicsParameters before = g.PendingHarmonics;
    g.RandomizeStep(0);
    EXPECT_EQ(g.PendingHarmonics.Fullness, before.Fullness);
    uint64_t expected = 0x1234;
    // Replays the 48-bit linear congruential generator for ten draws. A step of 0 moves no amount
    // but still consumes all ten, so adding or dropping a draw in RandomizeStep changes this
    // count. Overflow of the 64-bit product does no harm, as only the low 48 bits are kept.
    for (int i = 0; i < 10; ++i) expected = (expected * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
    EXPECT_EQ(GetRandomState(), expected);
    // Starts close to the upper bound, so that steps of 0.1 soon press against it.
    g.PendingHarmonics.Fullness = 0.95;
    for (int i = 0; i < 200; ++i) {
        g.RandomizeStep(0.1);
        ASSERT_GE(g.PendingHarmonics.Fullness, 0);
        ASSERT_LE(g.PendingHarmonics.Fullness, 1);
    }
    for (int i = 0; i < 50; ++i) {
        const int64_t seed = g.Source.Seed;
        g.RandomizeStep(1);
        const HarmonicsParameters& b = g.PendingHarmonics;
        for (double v : {b.Harmonicity, b.Slope, b.PostProcess.Sharpen}) ASSERT_TRUE(v >= -1 && v <= 1);
        for (double v : {b.Fullness, b.FundamentalMinimum, b.PostProcess.Noise, b.PostProcess.Clean,
                         b.PostProcess.Compress, b.PostProcess.Harmonize, b.SampleRatio})
            ASSERT_TRUE(v >= 0 && v <= 1);
        EXPECT_NE(g.Source.Seed, seed);
    }
    // From a set state the same draws give the same generator.
    SetRandomState(77);
    g.RandomizeStep(1);
    const double harmonicity = g.PendingHarmonics.Harmonicity;
    SetRandomState(77);
    // This call starts from the values the previous one left, so an equal result shows that a step
    // of 1 picks afresh and ignores the old amount.
    g.RandomizeStep(1);
    EXPECT_EQ(g.PendingHarmonics.Harmonicity, harmonicity);
}

// The preset manager's side as the generator sees it: answers the name dialog as told and, when
// confirmed, names the preset as the real dialog does.
class AnsweringBinding final : public PresetBinding {
public:
    // Static because the generator obtains its binding through the factory, and a test holds no
    // pointer to it. The fixture resets both values before each test.
    static inline bool g_confirm = true;
    static inline int g_asked = 0;
    void Setup(void*, const YString&) override {}
    YEvent24& ChangeEvent() override { return changed_; }
    bool EditPresetNameAndInfo(YXmlNode& node) override {
        ++g_asked;
        if (!g_confirm) return false;
        YVariant name;
        name.SetText(YString("Bright"));
        node.SetAttribute(YHashedName::FromLiteral("name"), name);
        return true;
    }
    void ExchangeCurrentPreset(YXmlExchange&) override {}

private:
    YEvent24 changed_;
};

class PresetOperations : public ::testing::Test {
protected:
    PresetOperations() {
        // The factory has to be in place before a test constructs its generator. The generators
        // are locals of the test body, so they are gone before the destructor below removes it.
        SetPresetBindingFactory([]() -> std::unique_ptr<PresetBinding> { return std::make_unique<AnsweringBinding>(); });
        AnsweringBinding::g_confirm = true;
        AnsweringBinding::g_asked = 0;
    }
    ~PresetOperations() override { SetPresetBindingFactory(nullptr); }
};

TEST_F(PresetOperations, SaveAsksFirstAndACancelWritesNothing) {
    SignalGenerator g;
    for (bool confirm : {false, true}) {
        AnsweringBinding::g_confirm = confirm;
        YXmlNode node(YString("preset"));
        EXPECT_EQ(g.SavePreset(node), confirm);
        // After a cancel the node has neither attributes nor children, so the dialog must be asked
        // before the settings are written.
        EXPECT_EQ(node.Attributes().Count() > 0, confirm);
        EXPECT_EQ(node.ChildCount() > 0, confirm);
        YString name;
        EXPECT_EQ(g.GetPresetName(node, name), confirm);
        if (confirm) {
            EXPECT_EQ(name, YString("Bright"));
        }
    }
    // One question for each SavePreset; reading the name back does not ask.
    EXPECT_EQ(AnsweringBinding::g_asked, 2);
}

TEST_F(PresetOperations, HarmonicsPresetRoundTripAndRandomize) {
    SignalGenerator g;
    g.Mode = 1;
    g.Randomize();
    YXmlNode node(YString("preset"));
    ASSERT_TRUE(g.SavePreset(node));

    SignalGenerator h;
    ASSERT_EQ(h.Mode, 0);
    EXPECT_TRUE(h.LoadPreset(node));
    EXPECT_EQ(h.Mode, 1);
    EXPECT_NEAR(h.ActiveHarmonics.Harmonicity, g.ActiveHarmonics.Harmonicity, 1e-6);
    EXPECT_NEAR(h.ActiveHarmonics.Slope, g.ActiveHarmonics.Slope, 1e-6);
    ExpectNear(Floats(h.Table(), h.Table() + kCycleLength), Floats(g.Table(), g.Table() + kCycleLength), 1e-4);

    // Randomize draws new pending amounts and renders them.
    const double before = h.ActiveHarmonics.Harmonicity;
    SetRandomState(99);
    h.Randomize();
    EXPECT_NE(h.ActiveHarmonics.Harmonicity, before);
    EXPECT_EQ(h.PendingHarmonics.Harmonicity, h.ActiveHarmonics.Harmonicity);
}

TEST(Randomizer, RandomizeInHarmonicsModeRecomputes) {
    SignalGenerator g;
    g.Mode = 1;
    g.Recompute();
    g.Randomize();
    Floats expected(kCycleLength);
    g.RenderHarmonics(g.ActiveHarmonics, expected.data(), false);
    // Exact equality holds only if Randomize rendered after drawing; otherwise the table would
    // still hold the cycle from the Recompute before it.
    EXPECT_EQ(Floats(g.Table(), g.Table() + kCycleLength), expected);
}

}  // namespace
}  // namespace veltrane::audio
