// The knob and the value button: construction, drag divisors, the knob's text area, label and
// content size, the readers behind "knob", "rotator" and "valuebutton", input and help.

#include "gui/widgets/values/knob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "gui/values/numeric_value.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/values/value_button.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::CaptionText;
using widgettest::ChangeCounter;

namespace {

// Registers two recording doubles as the text entry and popup services, so what a control asks for
// can be read back from the fixture. Controls are children of one shared window and get their
// events through it, so event coordinates are the window's and not the control's.
class KnobTest : public widgettest::WidgetTest {
protected:
    KnobTest() {
        SetTextEntryService(&entry);
        SetChoicePopupService(&popups);
        window = MakeWindow(300, 200);
    }
    // The body of the destructor runs before the members are destroyed, so the services are
    // unregistered while entry and popups are still alive. Otherwise the registered pointers would
    // outlast them.
    ~KnobTest() override {
        SetTextEntryService(nullptr);
        SetChoicePopupService(nullptr);
    }

    /// A knob at (20, 20) of 100 x 40 over the value (owned).
    YKnob* MakeKnob(YValue* value) {
        auto* knob = new YKnob(window, "knob", value, true);
        knob->SetPosition(20, 20);
        knob->SetSize(100, 40);
        knob->Arrange();  // its client rectangle
        return knob;
    }
    // Wheel and key come last here because they are seldom given, but Inject takes key before
    // modifiers and wheel, so the arguments change order on the way.
    void Input(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0) {
        Inject(window, kind, x, y, key, modifiers, wheel);
    }
    /// Builds the element's control with its registered creator into a fresh panel.
    YControl* Create(YXmlNode& element) {
        // A fresh panel has no other children, so the control that Create adds must be child 0.
        auto* panel = new YPlainControl(window, "panel");
        EnsureTypeRegistry().Find(element)->Create(*panel, element, false);
        // Not fatal, because gtest's ASSERT macros need a function that returns void. The next
        // line therefore copes with an empty panel, and callers test for null.
        EXPECT_EQ(panel->Children().size(), 1u);
        return panel->Children().empty() ? nullptr : panel->Children()[0];
    }
    // Both limits belong to the range, so it holds max + 1 values: "4" gives 0 to 4, which is five
    // values and leads to a drag divisor of 200.
    static YXmlNode* AddIntValue(YXmlNode& element, const char* max) {
        YXmlNode* value = element.AddChild(YString("value"));
        widgettest::SetAttr(*value, "type", "int");
        widgettest::SetAttr(*value, "min", "0");
        widgettest::SetAttr(*value, "max", max);
        return value;
    }
    static std::string Attr(YXmlNode& node, const char* name) {
        YString text;
        return ToNative(node.GetAttributeText(text, YHashedName::FromLiteral(name), YString()));
    }
    // Counts direct children only; nested items would not be found.
    static int32_t Items(YXmlNode& node) {
        int32_t count = 0;
        for (YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
            count += child->Name() == YString("controlitem") ? 1 : 0;
        }
        return count;
    }

    widgettest::RecordingTextEntry entry;
    widgettest::RecordingPopups popups;
    YControl* window = nullptr;
};

}  // namespace

// The expected divisors fit 1000 / count in whole numbers with a floor of 1: 1000 / 5 = 200, 1000
// / 3 = 333, and 1500 values would give 0 but yield 1. A continuous value and a missing one get 1
// as well.
TEST_F(KnobTest, DragDivisorFollowsTheNumberOfValues) {
    const struct {
        int32_t count;  // 0: a continuous value; -1: none
        int32_t divisor;
    } cases[] = {{5, 200}, {3, 333}, {1000, 1}, {1500, 1}, {0, 1}, {-1, 1}};
    for (const auto& c : cases) {
        // Called twice per case: each control owns the value it is given, so the knob and the
        // button must not share one.
        const auto make = [&]() -> YValue* {
            if (c.count < 0) return nullptr;
            if (c.count == 0) return new YValueDouble(0.0, 1.0, 0.5);
            // The maximum is part of the range, so count values starting at 0 end at count - 1.
            return new YValueInt32(0, c.count - 1, 0);
        };
        YKnob knob(window, "k", make(), true);
        YValueButton button(window, "b", make(), true);
        EXPECT_EQ(knob.divisor, c.divisor) << c.count;
        EXPECT_EQ(button.divisor, c.divisor) << c.count;
        EXPECT_EQ(knob.residual, 0);
        EXPECT_EQ(knob.dragFlags, 0);
    }
}

// Both controls are built without a value, so their constructors have to fill these fields and the
// empty label with no value to consult.
TEST_F(KnobTest, ConstructionFields) {
    YKnob knob(window, "k", nullptr, false);
    EXPECT_EQ(knob.ContentType(), YKnob::kKnobContent);
    EXPECT_TRUE(knob.hoverHighlight);
    EXPECT_EQ(knob.layoutRatioX, 100);
    EXPECT_EQ(knob.layoutRatioY, 0);
    EXPECT_TRUE(knob.unclippedValueText);
    EXPECT_EQ(knob.GetPlasticAxes(), 1);
    ASSERT_NE(knob.GetLabelCaptionRef()->Get(), nullptr);  // an empty label of its own
    EXPECT_EQ(CaptionText(knob.GetLabelCaption()), YString());

    YValueButton button(window, "b", nullptr, false);
    EXPECT_EQ(button.ContentType(), YValueButton::kContentType);
    EXPECT_TRUE(button.hoverHighlight);
    EXPECT_EQ(button.layoutRatioY, 0);
    EXPECT_EQ(button.barAlpha, -1);
    EXPECT_EQ(button.captionAlphaMetric, 43);
    EXPECT_EQ(button.captionTintMetric, 47);
    EXPECT_EQ(button.captionAlpha, 255);
    EXPECT_EQ(button.GetPlasticAxes(), 1);
    EXPECT_FALSE(button.IsTextEntryPoint({50, 5}));
    const YCaptionRef label = button.GetLabelCaption();  // an empty single-line caption
    ASSERT_NE(label.Get(), nullptr);
    EXPECT_EQ(CaptionText(label), YString());
}

// The client rectangle includes its edges, so a knob 40 pixels high ends at 39. Text begins where
// x exceeds bottom + 1: column 40 is still the knob, 41 is text. At a collapsed height of 20 the
// same rule already makes column 21 text.
TEST_F(KnobTest, TextAreaStartsRightOfTheSquareKnob) {
    YKnob* knob = MakeKnob(new YValueDouble(0.0, 100.0, 50.0));
    const YPixelRect client = knob->ClientRect();
    ASSERT_EQ(client.bottom, 39);
    EXPECT_FALSE(knob->IsTextEntryPoint({40, 10}));
    EXPECT_TRUE(knob->IsTextEntryPoint({41, 10}));
    EXPECT_TRUE(knob->IsTextEntryPoint({client.right, client.bottom}));  // edges included
    EXPECT_FALSE(knob->IsTextEntryPoint({client.right + 1, 10}));
    EXPECT_FALSE(knob->IsTextEntryPoint({41, client.bottom + 1}));
    // HitTestFrame switches its answer at the same column as IsTextEntryPoint; the two must stay
    // in step.
    EXPECT_EQ(knob->HitTestFrame({40, 10}), 11);
    EXPECT_EQ(knob->HitTestFrame({41, 10}), 4);
    // Collapsed, the knob image is as high as the collapsed control.
    knob->SetCollapsedSize(100, 20);
    knob->SetCollapsed(true);
    EXPECT_TRUE(knob->IsTextEntryPoint({21, 10}));
    knob->SetCollapsed(false);

    // A click at x = 41 asks for the value as text; at x = 40 it drags.
    Input(InputEvent::kLeftDown, 20 + 41, 30);
    Input(InputEvent::kLeftUp, 20 + 41, 30);
    ASSERT_EQ(entry.titles.size(), 1u);
    EXPECT_EQ(entry.titles[0], YString("Enter new value"));
    ChangeCounter changes(*knob);
    Input(InputEvent::kLeftDown, 20 + 40, 30);
    // Read between press and move: the press alone already starts the drag.
    EXPECT_TRUE(knob->dragFlags & YValueDragControl::kDragging);
    Input(InputEvent::kMove, 20 + 40, 25);
    Input(InputEvent::kLeftUp, 20 + 40, 25);
    EXPECT_EQ(entry.titles.size(), 1u);
    // 5 pixels up: 20 units, 4 times coarse, of the increment 0.025.
    EXPECT_NEAR(static_cast<YValueDouble*>(knob->Value())->Get(), 52.0, 1e-9);
    // Press, move and release together raise a single change.
    EXPECT_EQ(changes.count, 1);
}

TEST_F(KnobTest, WheelKeysAndEscapeOnKnobAndValueButton) {
    YKnob* knob = MakeKnob(new YValueInt32(0, 4, 2));
    auto* button = new YValueButton(window, "vb", new YValueDouble(0.0, 10.0, 5.0), true);
    button->SetPosition(150, 20);
    button->SetSize(60, 20);
    ChangeCounter knobChanges(*knob), buttonChanges(*button);
    Input(InputEvent::kWheel, 30, 30, 0, 120);
    EXPECT_EQ(static_cast<YValueInt32*>(knob->Value())->Get(), 3);
    // -240 is two notches down, and each moves a continuous value by four increments of 0.0025:
    // 5.0 - 0.02 = 4.98. The integer value above moved by one whole unit for its notch.
    Input(InputEvent::kWheel, 160, 30, 0, -240);
    EXPECT_NEAR(static_cast<YValueDouble*>(button->Value())->Get(), 5.0 - 8 * 0.0025, 1e-9);
    // Key events carry (0, 0), which lies in neither control, so it is the focus that decides who
    // receives them. The button needs it too before Escape below.
    knob->SetFocus();
    Input(InputEvent::kKeyDown, 0, 0, 0, 0, VKey::kEnd);
    EXPECT_EQ(static_cast<YValueInt32*>(knob->Value())->Get(), 4);
    Input(InputEvent::kKeyDown, 0, 0, 0, 0, VKey::kHome);
    EXPECT_EQ(static_cast<YValueInt32*>(knob->Value())->Get(), 0);
    // One change each for the wheel, End and Home.
    EXPECT_EQ(knobChanges.count, 3);
    EXPECT_EQ(buttonChanges.count, 1);

    // Esc during a drag puts the value back where the drag began.
    Input(InputEvent::kLeftDown, 160, 30);
    Input(InputEvent::kMove, 160, 20);
    // Proves that the drag moved the value; without it the check after Escape would also pass if
    // there had been nothing to undo.
    EXPECT_NE(static_cast<YValueDouble*>(button->Value())->Get(), 5.0 - 8 * 0.0025);
    button->SetFocus();
    Input(InputEvent::kKeyDown, 0, 0, 0, 0, VKey::kEscape);
    EXPECT_NEAR(static_cast<YValueDouble*>(button->Value())->Get(), 5.0 - 8 * 0.0025, 1e-9);
    Input(InputEvent::kLeftUp, 160, 20);
}

TEST_F(KnobTest, ContentSizeComesFromTheStyle) {
    widgettest::GeometryStyle style;
    window->SetStyle(&style);
    YKnob* knob = MakeKnob(nullptr);
    // Neither -1 is a possible size, so an output left unwritten fails the checks.
    int32_t w = -1, h = -1;
    knob->GetContentSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    // Changed between two calls on the same knob: the size has to be asked of the style each time
    // and not remembered from the first call.
    style.contentInsets = {52, 61};
    knob->GetContentSize(w, h);
    EXPECT_EQ(w, 52);
    EXPECT_EQ(h, 61);
    // The window's layout measures the knob at that size.
    YControl* laid = window->AddKnob("Gain", "GainKnob", new YValueDouble(0.0, 1.0, 0.5), true);
    window->LayoutWindow();
    EXPECT_EQ(laid->MinWidth(), 52);
    EXPECT_EQ(laid->MinHeight(), 61);
    // The style is a local and dies with this test body, while the window belongs to the fixture
    // and lives on, so it must let go of the pointer first.
    window->SetStyle(nullptr);
}

TEST_F(KnobTest, KnobAndRotatorFromDefinitions) {
    YXmlNode knobElement(YString("knob"));
    AddIntValue(knobElement, "4");
    widgettest::SetAttr(knobElement, "label", "Gain");
    auto* knob = dynamic_cast<YKnob*>(Create(knobElement));
    ASSERT_NE(knob, nullptr);
    // A temporary knob supplies the font index set by the constructor. A "knob" element leaves
    // that index alone, while "rotator" builds the same class but selects font 4 and another
    // content type.
    const int32_t defaultFont = YKnob(window, "plain").FontIndexValue();
    EXPECT_EQ(knob->ContentType(), YKnob::kKnobContent);
    EXPECT_EQ(knob->FontIndexValue(), defaultFont);
    EXPECT_EQ(knob->divisor, 200);
    EXPECT_EQ(CaptionText(knob->GetLabelCaption()), YString("Gain"));

    YXmlNode rotatorElement(YString("rotator"));
    // The values 0, 1 and 2 make three: 1000 / 3 = 333.
    AddIntValue(rotatorElement, "2");
    auto* rotator = dynamic_cast<YKnob*>(Create(rotatorElement));
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(rotator->ContentType(), YKnob::kRotatorContent);
    EXPECT_EQ(rotator->FontIndexValue(), 4);
    EXPECT_EQ(rotator->divisor, 333);
    EXPECT_EQ(CaptionText(rotator->GetLabelCaption()), YString());  // no "label": still empty

    // A later label replaces the old one and leaves the value alone.
    YValue* value = knob->Value();
    // A second share in the caption block, taken before the label changes. It keeps the block
    // alive, so its text and its share count can still be read once the knob has switched to the
    // new one.
    const YCaptionRef old = knob->GetLabelCaption();
    value->SetNormalised(0.75);
    YXmlNode relabel(YString("knob"));
    widgettest::SetAttr(relabel, "label", "Pan");
    knob->ReadXml(relabel);
    EXPECT_EQ(CaptionText(knob->GetLabelCaption()), YString("Pan"));
    EXPECT_EQ(old.ShareCount(), 1);  // the knob let go of the old block
    EXPECT_EQ(CaptionText(old), YString("Gain"));

    YXmlNode buttonElement(YString("valuebutton"));
    AddIntValue(buttonElement, "9");
    auto* button = dynamic_cast<YValueButton*>(Create(buttonElement));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ContentType(), YValueButton::kContentType);
    // 0 to 9 are ten values: 1000 / 10 = 100.
    EXPECT_EQ(button->divisor, 100);
}

TEST_F(KnobTest, HelpTexts) {
    const struct {
        bool knob;
        const char* name;
        const char* description;
    } cases[] = {
        {true, "Knob", "Knob simulates physical knobs used to edit various values."},
        {false, "Value button",
         "Value button is an alternative to the knobs and its main advantage is that it is very small. In some cases "
         "the button simply serves as a clickable item and a menu is shown when clicked. However the mouse wheel and "
         "other controls still do work."},
    };
    for (const auto& c : cases) {
        std::unique_ptr<YValueDragControl> control;
        if (c.knob) control = std::make_unique<YKnob>(window, "k");
        else control = std::make_unique<YValueButton>(window, "b");
        YXmlNode help(YString("help"));
        control->GetHelp(help);
        EXPECT_EQ(Attr(help, "controlname"), c.name);
        EXPECT_EQ(Attr(help, "control"), c.description);
        EXPECT_EQ(Items(help), 7);  // the drag control's usage lines, text entry included
        // A new node, so the items written by the first call cannot enter the second count.
        YXmlNode plainHelp(YString("help"));
        // The flag is read when the help is built, so clearing it on the same control takes away
        // just the text entry line: 7 becomes 6.
        control->valueFlags &= ~YValueControl::kTextEntry;
        control->GetHelp(plainHelp);
        EXPECT_EQ(Items(plainHelp), 6);
    }
}
