#pragma once
// Stand-ins for the creators by GUI type name until those come, for the tests, the fuzz target
// and the layout benchmark (the program never registers them): "control", "button" and "panel"
// make plain controls; the layout names make their layouts and build the element's children
// into them. Registered once, and only under names the registry lacks. GUI thread.

#include <functional>
#include <memory>

#include "gui/control/control.h"
#include "gui/definitions/layouts.h"
#include "gui/values/type_registry.h"
#include "xml/dom/xml_node.h"

namespace standin {

/// A plain control that reads its element and, when asked, joins the owner's last layout.
class PlainCreator final : public ControlCreator {
public:
    void Create(YControl& owner, YXmlNode& element, bool addToLayout) override {
        auto* control = new YPlainControl(&owner, YString());
        control->ReadXml(element);
        if (addToLayout && owner.ClientControl() != control && !owner.Layouts().empty()) {
            YLayout& last = *owner.Layouts().back();
            last.AddControl(*control);
            last.ReadChildXml(*control, element);
        }
    }
};

/// A layout that reads its element, then builds the element's children into itself.
class LayoutCreator final : public ControlCreator {
public:
    explicit LayoutCreator(std::function<YLayout&(YControl&)> make) : make_(std::move(make)) {}
    void Create(YControl& owner, YXmlNode& element, bool) override {
        YLayout& layout = make_(owner);
        layout.ReadXml(element);
        TypeRegistry& registry = EnsureTypeRegistry();
        for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (ControlCreator* creator = registry.Find(*child)) creator->Create(owner, *child, true);
        }
    }

private:
    std::function<YLayout&(YControl&)> make_;
};

inline void Register(TypeRegistry& registry, const char* name, std::unique_ptr<ControlCreator> creator) {
    YXmlNode probe{YString(name)};
    if (registry.Find(probe) == nullptr) registry.RegisterControl(YString(name), std::move(creator));
}

inline void RegisterStandInCreators() {
    TypeRegistry& registry = EnsureTypeRegistry();
    for (const char* name : {"control", "button", "panel"}) Register(registry, name, std::make_unique<PlainCreator>());
    const auto side = [&](const char* name, int32_t direction) {
        Register(registry, name, std::make_unique<LayoutCreator>([direction](YControl& owner) -> YLayout& {
                     return AppendLayout<YSideLayout>(owner, direction);
                 }));
    };
    side("left", YSideLayout::kLeft);
    side("right", YSideLayout::kRight);
    side("top", YSideLayout::kTop);
    side("bottom", YSideLayout::kBottom);
    Register(registry, "horizontal", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YStackLayout>(owner, YStackLayout::kHorizontal);
             }));
    Register(registry, "vertical", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YStackLayout>(owner, YStackLayout::kVertical);
             }));
    Register(registry, "grid", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YGridLayout>(owner, 1);
             }));
    Register(registry, "overlay", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YOverlayLayout>(owner, true);
             }));
    Register(registry, "occupyborder", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YOccupyBorderLayout>(owner);
             }));
    Register(registry, "corner", std::make_unique<LayoutCreator>([](YControl& owner) -> YLayout& {
                 return AppendLayout<YCornerLayout>(owner);
             }));
}

}  // namespace standin
