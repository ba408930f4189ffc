/*
 * Builds a menu row by writing its icon and text as a small mark-up table and parsing that into a
 * document, which becomes the row's caption. The row is later measured through a drawer borrowed
 * from the list's repaint strategy. It can also hold a child popup, which it deletes only when
 * told that it owns it.
 */
#include "gui/widgets/menu_item.h"

#include "core/text/format.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/repaint_strategy.h"
#include "gui/markup/stml_document.h"
#include "gui/values/standard_name_lists.h"
#include "xml/text/xml_entity_table.h"

// The text is escaped before the bold tag is added; the other way round the tag itself would show
// as text.
YString BuildMenuRowMarkup(const YString& text, int32_t icon, bool emphasised) {
    YString shown = EscapeXmlText(text);
    if (emphasised) {
        YString bold("<b>");
        bold.Append(shown);
        shown = bold;
    }
    YString iconMarkup;
    if (icon != -1) {
        iconMarkup = YFormat("<img icon={0} align=center valign=center>").AddText(StdIconNames().Text(icon)).text;
    }
    return YFormat("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                   "padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>")
        .AddText(iconMarkup)
        .AddText(shown)
        .text;
}

YMenuItem::YMenuItem(const YString& text, int32_t icon, int64_t commandValue, bool emphasised) : value(commandValue) {
    auto document = std::make_shared<StmlDocument>();
    document->Parse(BuildMenuRowMarkup(text, icon, emphasised));
    caption = YCaptionRef::FromDocument(std::move(document));
}

YMenuItem::~YMenuItem() {
    if (ownsChildPopup_) delete childPopup_;
}

void YMenuItem::SetChildPopup(YControl* popup, bool owned) {
    // Setting the same popup again must not delete it, so that a call can change just the
    // ownership.
    if (ownsChildPopup_ && childPopup_ != popup) delete childPopup_;
    childPopup_ = popup;
    ownsChildPopup_ = owned && popup != nullptr;
}

int32_t YMenuItem::Measure(YControl& list, int32_t, bool) {
    const YCaption* shown = dynamic_cast<const YCaption*>(caption.Get());
    RepaintStrategy* strategy = list.Strategy();
    if (shown == nullptr || strategy == nullptr) return 0;
    YDrawer* drawer = strategy->CreateMeasureDrawer(list);
    if (drawer == nullptr) return 0;
    // Hands the drawer back when the function ends, also if measuring throws.
    struct Release {
        RepaintStrategy& strategy;
        YControl& list;
        YDrawer* drawer;
        ~Release() { strategy.ReleaseMeasureDrawer(list, drawer); }
    } release{*strategy, list, drawer};
    return shown->GetHeight(*drawer);
}
