/*
 * Writes the help of a window and its controls as one HTML page in the user's temporary folder,
 * and opens such a page through a replaceable launcher. WritePage creates the writer that collects
 * the body, and WriteWindow fills it with a heading, the window's own help, the help of its
 * visible controls and then whatever their documentation hooks add. A hook can pass further
 * windows to WriteSubWindow, which comes back to WriteWindow with the same writer. The writer's
 * depth, shared along this path, sets the heading sizes and stops progress being counted for
 * nested windows.
 */
#include "gui/control/documentation_generator.h"

#include <algorithm>
#include <atomic>

#include "core/base/exception.h"
#include "core/path.h"
#include "core/progress_port.h"
#include "core/text/utf8_codec.h"
#include "gui/control/control.h"
#include "gui/control/control_help.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "io/files/system_folders.h"
#include "io/files/whole_file_writer.h"
#include "platform/process.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_parser.h"

namespace veltrane::inline gui {

namespace {

class DesktopLauncher final : public PageLauncher {
public:
    int Open(const std::string& nativePath) override { return veltrane::platform::OpenWithDesktop(nativePath); }
};
DesktopLauncher g_desktop;
// Neither pointer owns its object, so whatever is installed must outlive its use here. A null
// progress factory means pages are written without a progress window.
std::atomic<PageLauncher*> g_pageLauncher{&g_desktop};
std::atomic<DocumentationProgressFactory*> g_progress{nullptr};

void AppendEscaped(std::string& out, const YString& text) {
    // Works byte by byte, which suits UTF-8: the bytes of a multi-byte character never equal one
    // of these ASCII marks. The text a<b & c becomes a&lt;b &amp; c.
    for (char c : ToNative(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// The mark-up tags the page shows, with their HTML; the rest are dropped with their attributes.
struct TagMap {
    const char* name;
    const char* open;
    const char* close;
};
// An empty closing string suits p and br, whose HTML needs no end tag. The blank after a closing
// td keeps neighbouring cells apart, since they become plain spans.
constexpr TagMap kTags[] = {
    {"b", "<b>", "</b>"},
    {"i", "<i>", "</i>"},
    {"u", "<u>", "</u>"},
    {"p", "<p>", ""},
    {"br", "<br>", ""},
    {"li", "<li>", "</li>"},
    {"tr", "<div>", "</div>"},
    {"td", "<span>", "</span> "},
    {"name", "<strong class=\"name\">", "</strong>"},
    {"shortcut", "<p><span class=\"shortcut\">", "</span>"},
    {"shortcutnop", "<span class=\"shortcut\">", "</span>"},
    {"control", "<span class=\"control\">", "</span>"},
    {"value", "<span class=\"value\">", "</span>"},
    {"range", "<span class=\"value\">", "</span>"},
    {"symbol", "<span class=\"value\">", "</span>"},
    {"reference", "<em>", "</em>"},
    {"example", "<em>", "</em>"},
    {"module", "<strong>", "</strong>"},
};

// Appends straight to the caller's string. A tag without an entry in the table vanishes but its
// text stays, while a tagset is dropped together with its text.
class MarkupToHtml final : public YXmlParseCallbacks {
public:
    explicit MarkupToHtml(std::string& out) : out_(out) {}

    bool OnElement(const YString& name, YXmlAttributeList&, bool closing) override {
        const std::string tag = ToNative(name);
        if (tag == "tagset") {
            inTagSet_ = !closing;
            return false;
        }
        if (inTagSet_) return false;
        for (const TagMap& entry : kTags) {
            if (tag == entry.name) {
                out_ += closing ? entry.close : entry.open;
                break;
            }
        }
        return false;
    }
    bool OnText(const YString& text) override {
        if (!inTagSet_) AppendEscaped(out_, text);
        return false;
    }

private:
    std::string& out_;
    bool inTagSet_ = false;
};

YString SectionTitle(YControl& control, const YString& text) {
    // Both an empty text and "#" ask for the control's own title: its caption, or its name when it
    // has no caption.
    if (!text.IsEmpty() && !(text == YString("#"))) return text;
    YString caption = control.GetCaption();
    return caption.IsEmpty() ? control.Name() : caption;
}

bool IsEmptyHelpNode(const YXmlNode& node) { return node.Attributes().Count() == 0 && node.FirstChild() == nullptr; }

// The help of each control below `control`, in tree order; a help container's node already holds
// its children's.
void WriteControlsHelp(YControl& control, DocumentationWriter& writer) {
    for (YControl* child : control.Children()) {
        if (child->IsTopWindow() || !child->IsVisible()) continue;
        // Only controls of the outermost window count, because WritePage sized the total from that
        // window's descendants. Controls of nested windows would push the progress beyond it.
        if (writer.depth == 0 && writer.progress != nullptr) writer.progress->AddProgress(0, 1.0, false);
        YXmlNode help(YString("help"));
        child->GetHelp(help);
        if (!IsEmptyHelpNode(help)) {
            writer.Html("<div class=\"item\"><h6>");
            writer.Paragraph(SectionTitle(*child, YString()));
            writer.Html("</h6>");
            writer.Markup(HelpMarkup(help));
            writer.Html("</div>\n");
            // Skips the children only when the container did give some help; one with an empty
            // node is still searched below.
            if (child->helpRoot) continue;
        }
        WriteControlsHelp(*child, writer);
    }
}

void RunDocumentationHooks(YControl& control, DocumentationWriter& writer) {
    control.WriteDocumentation(&writer);
    // Walks a copy of the list, so a hook that adds or removes children does not invalidate the
    // loop.
    for (YControl* child : std::vector<YControl*>(control.Children())) {
        if (!child->IsTopWindow() && child->IsVisible()) RunDocumentationHooks(*child, writer);
    }
}

}  // namespace

void SetDocumentationProgressFactory(DocumentationProgressFactory* factory) { g_progress.store(factory); }
void SetPageLauncher(PageLauncher* launcher) { g_pageLauncher.store(launcher != nullptr ? launcher : &g_desktop); }

void DocumentationWriter::Heading(const YString& title, int32_t level) {
    // The page's window has depth 0 and level 0 and gets h1. A window written from one of its
    // hooks has depth 1 and at least level 1, so h3 or smaller. Depth 5 with level 2 would give 8
    // and is held at h6.
    const int32_t n = std::clamp(depth + level + 1, 1, 6);
    const std::string tag = "h" + std::to_string(n);
    body_ += "<" + tag + ">";
    AppendEscaped(body_, title);
    body_ += "</" + tag + ">\n";
}

void DocumentationWriter::Markup(const YString& markup) {
    if (markup.IsEmpty()) return;
    // Opened before the parser runs and closed after the catch, so the div stays balanced when the
    // mark-up is faulty.
    body_ += "<div class=\"help\">";
    MarkupToHtml converter(body_);
    try {
        YXmlParser parser(markup);
        parser.Parse(converter);
    } catch (const YException& e) {
        ReportSwallowed("DocumentationWriter::Markup", e);  // what came before the fault stays
    }
    body_ += "</div>\n";
}

void DocumentationWriter::Paragraph(const YString& text) { AppendEscaped(body_, text); }

// Wraps the body collected so far and leaves the writer unchanged. The title is escaped here,
// whereas the body is inserted as it is because its text was escaped when added.
std::string DocumentationWriter::Page(const YString& title) const {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    AppendEscaped(page, title);
    page +=
        "</title><style>.name{color:#c00000;font-size:larger}.shortcut,.control,.value{color:#008000}"
        ".item{margin-left:1em}</style></head>\n<body>\n";
    page += body_;
    page += "</body></html>\n";
    return page;
}

void DocumentationGenerator::WriteWindow(YControl& control, DocumentationWriter& writer, const YString& text,
                                         int32_t level) {
    const YString title = SectionTitle(control, text);
    if (writer.progress != nullptr) writer.progress->SetRowText(0, title, false);
    writer.Heading(title, level);
    YXmlNode help(YString("help"));
    control.GetHelp(help);
    writer.Markup(HelpMarkup(help));
    // A help root's node, written just above, already contains the help of its children.
    if (!control.helpRoot) WriteControlsHelp(control, writer);
    // Raises the depth for the hooks only, so that what they write ranks below this heading. The
    // destructor lowers it again even when a hook throws.
    struct DepthScope {
        int32_t& depth;
        explicit DepthScope(int32_t& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } deeper(writer.depth);
    RunDocumentationHooks(control, writer);
}

void DocumentationGenerator::WriteSubWindow(YControl& window, DocumentationWriter& writer, const YString& title,
                                            int32_t level) {
    YWindowSystem* system = window.WindowSystem();
    // The control's own flag is not enough: the window system must also report the native window
    // as visible.
    const bool shown = window.Native() != nullptr && system != nullptr && window.IsVisible() &&
                       system->IsWindowVisible(window.Native()->handle);
    if (!shown) window.ShowWindow();
    // Puts a window that was shown just for its documentation back out of sight, also when writing
    // throws. One that was already on screen is left there.
    struct HideAgain {
        YControl& window;
        bool hide;
        ~HideAgain() {
            if (hide) window.Hide();
        }
    } again{window, !shown};
    WriteWindow(window, writer, title, std::max(level, 1));
}

int32_t DocumentationGenerator::Mode() { return GlobalGuiSettings().doc.load(); }

YString DocumentationGenerator::WritePage(YControl& window) {
    DocumentationWriter writer;
    std::unique_ptr<YProgressWindowControl> progress;
    if (DocumentationProgressFactory* factory = g_progress.load()) {
        // One unit for each descendant and one more for the window itself. The progress window is
        // owned here; the writer only borrows it.
        progress = factory->Open(&window, window.CountDescendants() + 1.0);
        writer.progress = progress.get();
    }
    WriteWindow(window, writer, YString("#"), 0);
    const std::string page = writer.Page(SectionTitle(window, YString()));
    // The window's name comes from its definition: it may not lead out of the folder.
    YString name("Documentation_");
    name.Append(window.Name());
    name.Append(YString(".html"));
    const YString path = JoinPathConfined(GetSystemFolder(kSystemFolderUserTemp), name);
    WriteWholeFile(path, reinterpret_cast<const uint8_t*>(page.data()), static_cast<int64_t>(page.size()));
    return path;
}

bool DocumentationGenerator::OpenPage(const YString& path) {
    // Only a file this program wrote into its temporary folder goes to the browser.
    YString folder = GetSystemFolder(kSystemFolderUserTemp);
    const std::string native = ToNative(path);
    std::string base = ToNative(folder);
    // With the closing slash, a folder /tmp/u does not match /tmp/user/page.html.
    if (!base.empty() && base.back() != '/') base += '/';
    if (native.size() <= base.size() || native.compare(0, base.size(), base) != 0) return false;
    // Checks each part below the folder, since a matching prefix alone would let /tmp/u/a/../../b
    // through. The loop also runs with at equal to the size, so a path ending in a slash yields an
    // empty last part and is refused.
    for (size_t at = base.size(); at <= native.size();) {
        const size_t end = std::min(native.find('/', at), native.size());
        const std::string part = native.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    // The launcher reports success as 0.
    return g_pageLauncher.load()->Open(native) == 0;
}

}  // namespace veltrane::inline gui
