// Control properties from GUI definitions, their child elements, and the structure dump.

#include "tests/gui/definitions/definition_fixture.h"

#include "core/containers/hashed_name.h"
#include "core/path.h"
#include "gui/definitions/control_xml.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/text/variant.h"

using namespace veltrane;

namespace {

using definitiontest::MessageOf;
using definitiontest::Parse;

// The control is constructed directly and then reads the element, so these checks cover property
// reading without the creators by type name. Tests that need child elements let the window read
// the definition instead.
class ControlXmlTest : public definitiontest::WindowTest {
protected:
    /// A new child of the window that has read the element.
    YControl* Read(const std::string& definition) {
        YXmlNode element;
        Parse(element, definition);
        // The window is passed as the parent and holds the new control from then on, which is why
        // no test deletes what this returns.
        auto* control = new YPlainControl(window, YString());
        control->ReadXml(element);
        return control;
    }
    static std::string Attribute(YXmlNode& node, const char* name) {
        YString text;
        // The fallback text separates an attribute that was not written from one written as empty
        // or as 0.
        return ToNative(node.GetAttributeText(text, YHashedName::FromLiteral(name), YString("(none)")));
    }
};

// A missing attribute leaves the control's default, while one that is present but not recognised
// sets a value of its own. Without layoutplacement the control stays at kLeft, an empty one gives
// 0 and "xxx" gives 7. "PANEL" matches, so case does not matter, and "large9" falls back to font
// 0.
TEST_F(ControlXmlTest, KeywordAttributesTakeTheirOwnValueForUnknownNames) {
    const struct {
        const char* definition;
        int32_t contentType;
        int32_t placement;
        int32_t font;
    } cases[] = {
        {R"(<control/>)", YControl::kControl, YControl::kLeft, 0},
        {R"(<control controltype="" layoutplacement="" font=""/>)", YControl::kWindow, 0, 0},
        {R"(<control controltype="knob" layoutplacement="xxx" font="bold"/>)", 14, 7, 1},
        {R"(<control controltype="nothing" layoutplacement="right,top" font="large9"/>)", YControl::kWindow, 6, 0},
        {R"(<control controltype="PANEL" layoutplacement="center,center"/>)", YControl::kPanel, 0, 0},
    };
    for (const auto& c : cases) {
        YControl* control = Read(c.definition);
        EXPECT_EQ(control->ContentType(), c.contentType) << c.definition;
        EXPECT_EQ(control->layoutPlacement, c.placement) << c.definition;
        EXPECT_EQ(control->FontIndexValue(), c.font) << c.definition;
    }
}

TEST_F(ControlXmlTest, PlainAttributesSetTheirProperties) {
    YControl* control = Read(R"(<control id="knob1" posx="5" posy="6" sizex="30" sizey="40" minclientsizex="7"
        layoutratiox="0" layoutratioy="-2" layoutborderx="3" plastic="1" collapsable="1" collapsed="1"
        tabstop="0" colorize="102030" autodetectminimalsize="1" overlaycontrol="1" closeonescape="0"
        layoutsaveratiox="1" savesubcontrolstate="0" enablesavestate="false"/>)");
    EXPECT_EQ(control->Name(), YString("knob1"));
    EXPECT_EQ(control->ParentOffset(), (YPixelPoint{5, 6}));
    EXPECT_EQ(control->Width(), 30);
    // The height stays 40 although the same element sets collapsed, because no layout pass has run
    // yet.
    EXPECT_EQ(control->Height(), 40);
    EXPECT_EQ(control->minClientSizeX, 7);
    EXPECT_EQ(control->layoutRatioX, 0);
    EXPECT_EQ(control->layoutRatioY, -2);
    EXPECT_EQ(control->layoutBorderX, 3);
    // One plastic attribute sets both axes, and autodetectminimalsize below does the same for
    // width and height.
    EXPECT_TRUE(control->plasticX && control->plasticY);
    EXPECT_TRUE(control->collapsible);
    EXPECT_TRUE(control->IsCollapsed());
    EXPECT_FALSE(control->tabStop);
    // The text is read as hexadecimal and made opaque: 102030 becomes 0xFF102030.
    EXPECT_EQ(control->ColorizeColor(), 0xFF102030u);
    EXPECT_TRUE(control->autoMinimalWidth && control->autoMinimalHeight);
    EXPECT_TRUE(control->overlayControl);
    EXPECT_FALSE(control->closeOnEscape);
    EXPECT_TRUE(control->keepRatioX);
    EXPECT_FALSE(control->saveSubControlState);
    EXPECT_FALSE(control->enableSaveState);  // "false" is not a number: it reads as 0
}

TEST_F(ControlXmlTest, TruthValuesAreNumbersSoYesHidesTheControl) {
    // "yes" holds no number and so reads as 0, which counts as an explicit request to hide. The
    // last check, with 1, shows that the attribute can also leave the control visible.
    YControl* control = Read(R"(<control visible="yes" enabled="0"/>)");
    EXPECT_FALSE(control->IsVisible());
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_TRUE(Read(R"(<control visible="1"/>)")->IsVisible());
}

// A caption alone gives type 2, and "small" gives 1. An unknown name such as "huge" gives 0 and
// does not fall back to the 2 that a missing type would get.
TEST_F(ControlXmlTest, CaptionTypeFollowsCaptionUnlessGiven) {
    YControl* both = Read(R"(<control caption="Size" captiontype="small"/>)");
    EXPECT_EQ(both->CaptionType(), 1);
    EXPECT_EQ(both->GetCaption(), YString("Size"));
    EXPECT_EQ(Read(R"(<control caption="Size"/>)")->CaptionType(), 2);
    EXPECT_EQ(Read(R"(<control caption="Size" captiontype="huge"/>)")->CaptionType(), 0);
}

TEST_F(ControlXmlTest, HelpFlags) {
    YControl* missing = Read(R"(<control/>)");
    EXPECT_TRUE(missing->helpMarker);  // a missing "showhelp" counts as 1
    // Built by hand instead of through Read, because both flags must already be set before the
    // element is read. Only then can the test show that 0 and an empty help text leave them alone.
    YControl* off = new YPlainControl(window, YString());
    off->helpMarker = true;
    off->useParentHelp = true;
    YXmlNode element;
    Parse(element, R"(<control showhelp="0" help=""/>)");
    off->ReadXml(element);
    EXPECT_TRUE(off->helpMarker);  // 0 never clears it
    EXPECT_TRUE(off->useParentHelp);
    YControl* helped = Read(R"(<control showhelp="0" help="Turns the knob." />)");
    EXPECT_TRUE(helped->helpMarker);
    // A help text that is not empty switches off the parent's help, since the control now has its
    // own. An explicit useparenthelp on the same element wins over that, as the last check shows.
    EXPECT_FALSE(helped->useParentHelp);
    EXPECT_EQ(helped->HelpText(), YString("Turns the knob."));
    EXPECT_TRUE(Read(R"(<control help="x" useparenthelp="1"/>)")->useParentHelp);
}

// Reading 0 does not withdraw a client, so first keeps its place after the second read. Any later
// control with a nonzero value, here 2, takes over, and the earlier client is then no longer
// managed.
TEST_F(ControlXmlTest, ClientLayoutMakesTheControlItsParentsClient) {
    YControl* first = Read(R"(<control clientlayout="1"/>)");
    EXPECT_EQ(window->ClientControl(), first);
    EXPECT_TRUE(first->managed);
    YXmlNode element;
    Parse(element, R"(<control clientlayout="0"/>)");
    first->ReadXml(element);
    EXPECT_EQ(window->ClientControl(), first);
    YControl* second = Read(R"(<control clientlayout="2"/>)");
    EXPECT_EQ(window->ClientControl(), second);
    EXPECT_FALSE(first->managed);
}

// Neither int32 nor the unknown element builds a control, and the button inside the unknown one is
// skipped with it. That leaves two children, free and docked.
TEST_F(ControlXmlTest, ChildElementsBecomeControlsAndLayouts) {
    YXmlNode element;
    Parse(element, R"(<panel>
        <button id="free"/>
        <int32 id="skipped"/>
        <unknown><button id="inside-unknown"/></unknown>
        <left layoutspace="2"><button id="docked" space="6"/></left>
      </panel>)");
    window->ReadXml(element);
    ASSERT_EQ(window->Children().size(), 2u);
    YControl* free = window->Children()[0];
    YControl* docked = window->Children()[1];
    EXPECT_EQ(free->Name(), YString("free"));
    EXPECT_EQ(free->owningLayout, nullptr);
    EXPECT_FALSE(free->managed);
    ASSERT_EQ(window->Layouts().size(), 1u);
    EXPECT_EQ(window->Layouts()[0]->layoutSpace, 2);
    EXPECT_EQ(docked->owningLayout, window->Layouts()[0].get());
    // The space attribute belongs to the child and is kept in its layout data, while layoutspace
    // on the left element belongs to the layout itself.
    EXPECT_EQ(docked->layoutData, 6);
}

TEST_F(ControlXmlTest, DumpDescribesTheTree) {
    YXmlNode element;
    Parse(element, R"(<panel id="win"><top><control id="a" sizex="12" sizey="5"/><control id="b"/></top>
                      <control id="c" clientlayout="1" layoutratiox="7" collapsed="1"/></panel>)");
    window->ReadXml(element);
    // Positions and the collapsed height are settled by the layout pass, so the size and the
    // enabling must come before it and the dump after it.
    window->SetSize(100, 50);
    window->SetLayoutEnabled(true);
    window->LayoutWindow();
    YXmlNode dump{YString("ControlStructure")};
    window->DumpStructure(dump);
    EXPECT_EQ(Attribute(dump, "ID"), "win");
    EXPECT_EQ(Attribute(dump, "SUBCONTROLS"), "3");
    // Visible is written when the control is not visible, so a missing attribute means that it is
    // shown.
    EXPECT_EQ(Attribute(dump, "Visible"), "(none)");
    EXPECT_EQ(Attribute(dump, "Size"), "100,50");
    EXPECT_EQ(Attribute(dump, "ClientLayout"), "c");
    // Layouts come before controls in the dump. The first child is the top layout, followed by a,
    // b and c, and the sibling steps below rely on that order.
    YXmlNode* layout = dump.FirstChild();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Name(), YString("layout"));
    // Each name is followed by a comma and a space, the last one included.
    EXPECT_EQ(ToNative(layout->Value().ToString()), "a, b, ");
    YXmlNode* a = layout->NextSibling();
    EXPECT_EQ(Attribute(*a, "Pos"), "0,0");
    EXPECT_EQ(Attribute(*a, "TotalPos"), "0,0");
    YXmlNode* c = a->NextSibling()->NextSibling();
    // Only the horizontal share was given in the definition, so the 100 is the vertical default.
    EXPECT_EQ(Attribute(*c, "LayoutRatio"), "7,100");
    EXPECT_EQ(Attribute(*c, "Collapsed"), "1");
    EXPECT_EQ(Attribute(*c, "Visible"), "0");  // collapsed to a height of 0
    // VisibleControl reports the control's own setting and Visible the effect. The collapsed c has
    // no height but was never hidden, so just Visible is written. Once b is hidden by SetVisible,
    // both are 0.
    EXPECT_EQ(Attribute(*c, "VisibleControl"), "(none)");
    window->Children()[1]->SetVisible(false);
    window->SetEnabled(false);
    YXmlNode again{YString("ControlStructure")};
    window->DumpStructure(again);
    YXmlNode* b = again.FirstChild()->NextSibling()->NextSibling();
    EXPECT_EQ(Attribute(*b, "Visible"), "0");
    EXPECT_EQ(Attribute(*b, "VisibleControl"), "0");
    // Just the window was disabled, so b reports the state that it takes from its parent.
    EXPECT_EQ(Attribute(*b, "Enabled"), "0");
}

TEST_F(ControlXmlTest, StructureDumpIsSavedInTheTemporaryFolder) {
    EXPECT_EQ(GetTempFilePath(YString("x.xml")), JoinPath(GetSystemFolder(kSystemFolderUserTemp), YString("x.xml")));
    // The name contains folder steps, so using it unchanged in the file name would lead out of the
    // temporary folder. The file must lie directly in that folder, while the ID inside the dump
    // keeps the name as it was set.
    window->SetName(YString("../../escape"));
    const YString path = SaveControlStructure(*window);
    EXPECT_EQ(GetDirectoryPart(path), GetSystemFolder(kSystemFolderUserTemp));
    YXmlNode loaded;
    loaded.LoadFile(path);
    EXPECT_EQ(loaded.Name(), YString("ControlStructure"));
    EXPECT_EQ(Attribute(loaded, "ID"), "../../escape");
}

// Reading stops at the first error and nothing is rolled back. The button one exists, two is
// already a child when its corner target is rejected, and never is not reached, which leaves two
// children.
TEST_F(ControlXmlTest, ACreatorsErrorLeavesWhatWasBuilt) {
    YXmlNode element;
    Parse(element, R"(<panel><button id="one"/><corner><control id="two" target="nowhere"/></corner>
                      <button id="never"/></panel>)");
    EXPECT_EQ(MessageOf([&] { window->ReadXml(element); }), "Invalid target for corner layout.");
    ASSERT_EQ(window->Children().size(), 2u);
    EXPECT_EQ(window->Children()[1]->Name(), YString("two"));
}

}  // namespace
