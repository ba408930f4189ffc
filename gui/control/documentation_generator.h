#pragma once
// The documentation generator: the manual of a window as an HTML page, one section per window
// (its caption, its help node with the help of its commands, the help of its controls), then the
// sections of the sub-windows its controls write through their documentation hook (slot 25,
// DocumentationEvent). The page is written into the temporary folder "!temp" and opened in the
// web browser. The progress window belongs to the dialogs and comes in through
// DocumentationProgressFactory. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/ystring.h"

namespace veltrane::inline core {
class YProgressWindowControl;
}

namespace veltrane::inline gui {

class YControl;

/// What the sections are written into; `depth` is the nesting depth of sub-windows.
class DocumentationWriter {
public:
    int32_t depth = 0;
    /// Optional; row 0 counts the controls of the page's window, its text names the section.
    YProgressWindowControl* progress = nullptr;

    /// A heading of level depth + level + 1 (1 to 6).
    void Heading(const YString& title, int32_t level);
    /// A help text in mark-up, as HTML: the text escaped, the tags it knows turned into HTML and
    /// the others dropped; a malformed text keeps what came before the fault.
    void Markup(const YString& markup);
    /// A plain text, escaped, as a paragraph.
    void Paragraph(const YString& text);
    /// Raw HTML of the generator's own.
    void Html(const char* html) { body_ += html; }
    const std::string& Body() const { return body_; }
    /// The whole page (UTF-8) titled `title` around the body.
    std::string Page(const YString& title) const;

private:
    std::string body_;
};

/// Opens the progress window of a generation (the dialogs' progress window).
class DocumentationProgressFactory {
public:
    virtual ~DocumentationProgressFactory() = default;
    /// A progress window owned by `parent`'s window, shown at once, with one row of range
    /// 0..maximum; destroyed when the generation ends.
    virtual std::unique_ptr<YProgressWindowControl> Open(YControl* parent, double maximum) = 0;
};

/// Hands a page to the desktop's browser.
class PageLauncher {
public:
    virtual ~PageLauncher() = default;
    /// Opens the file at the native path; 0 or the errno of the failed start.
    virtual int Open(const std::string& nativePath) = 0;
};

class DocumentationGenerator {
public:
    /// The section of a shown window: a heading (`text`, or the control's caption for "" and
    /// "#", or its name), the control's help, the help of each control below it, then, one level
    /// deeper, the documentation hook of the control and of every control below it, which writes
    /// the sub-windows. Progress calls may throw ("Processing has been cancelled.").
    static void WriteWindow(YControl& control, DocumentationWriter& writer, const YString& text, int32_t level);
    /// Shows the window when it is hidden, writes its section (level 1 for levels below 1) and
    /// hides it again.
    static void WriteSubWindow(YControl& window, DocumentationWriter& writer, const YString& title, int32_t level);
    /// The global GUI setting "Doc": 2 leaves out the sub-windows of graph objects.
    static int32_t Mode();

    /// Writes the page of the window into "!temp" ("Documentation_" and the window's name, kept
    /// inside the folder) through the whole-file writer and returns its path. Throws YException
    /// when the file cannot be written or the user cancelled the progress window.
    static YString WritePage(YControl& window);
    /// Opens a page the program wrote in its temporary folder in the web browser; any other path
    /// is refused. Whether the browser was started.
    static bool OpenPage(const YString& path);
};

/// Borrowed; null removes it (no progress window is shown).
void SetDocumentationProgressFactory(DocumentationProgressFactory* factory);
/// Borrowed; null restores the desktop's opener (xdg-open).
void SetPageLauncher(PageLauncher* launcher);

}  // namespace veltrane::inline gui
