/*
 * Each double installs itself as the global service in its constructor and sets that service to
 * null in its destructor, so it works exactly as long as it is in scope. Null is set rather than
 * the previous service, so two doubles of one kind must not be nested. What the calls pass in is
 * kept in public fields for the test to read. The progress double hands out windows that write
 * back into it, so it has to outlive them.
 */
#pragma once
// Recording doubles for the help viewer, the browser launcher and the progress window.

#include <memory>
#include <string>
#include <vector>

#include "core/progress_port.h"
#include "gui/caption/caption.h"
#include "gui/control/control_help.h"
#include "gui/control/documentation_generator.h"
#include "gui/markup/stml_document.h"

using namespace veltrane;

namespace helptest {

class RecordingViewer : public HelpViewerService {
public:
    RecordingViewer() { SetHelpViewerService(this); }
    ~RecordingViewer() override { SetHelpViewerService(nullptr); }
    bool RunHelpViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool fullCaptionBar) override {
        runs.push_back({parent, text, title, fullCaptionBar});
        return answer;
    }
    /// The document the viewer was handed last.
    std::shared_ptr<StmlDocument> Document() const {
        // Needs at least one recorded run, since back() on an empty vector is undefined. The
        // document is reached through either of two content classes; other content, or none, gives
        // null.
        const YCaptionContent* content = runs.back().text.Get();
        if (auto* plain = dynamic_cast<const YPlainCaption*>(content)) return plain->Document();
        if (auto* caption = dynamic_cast<const YCaption*>(content)) return caption->Document();
        return nullptr;
    }
    struct Run {
        YControl* parent;
        YCaptionRef text;
        YString title;
        bool fullCaptionBar;
    };
    std::vector<Run> runs;
    bool answer = false;
};

class RecordingLauncher : public PageLauncher {
public:
    RecordingLauncher() { SetPageLauncher(this); }
    ~RecordingLauncher() override { SetPageLauncher(nullptr); }
    int Open(const std::string& nativePath) override {
        opened.push_back(nativePath);
        return 0;
    }
    std::vector<std::string> opened;
};

/// Counts rows and texts; throws "Processing has been cancelled." once `cancelAfter` calls ran.
class RecordingProgress : public DocumentationProgressFactory {
public:
    RecordingProgress() { SetDocumentationProgressFactory(this); }
    ~RecordingProgress() override { SetDocumentationProgressFactory(nullptr); }

    class Window : public YProgressWindowControl {
    public:
        // Holds a reference, so the counts outlast the window, whose ownership goes to the caller
        // of Open.
        explicit Window(RecordingProgress& owner) : owner_(owner) {}
        void SetRange(int32_t, double, double, double, const YString&, bool) override { Step(); }
        void SetRowText(int32_t, const YString& text, bool) override {
            // Steps first, so a cancelled call throws before its text is stored.
            Step();
            owner_.texts.push_back(text);
        }
        void AddProgress(int32_t, double amount, bool) override {
            Step();
            owner_.position += amount;
        }
        // Does not step, so it neither counts as a call nor cancels.
        void SetProgress(double value, int32_t, int32_t) override { owner_.position = value; }
        // Counted in the destructor, so a window destroyed by an exception passing through is
        // counted too.
        ~Window() override { ++owner_.closed; }

    private:
        void Step() {
            // Counts before comparing: cancelAfter = 1 lets one call pass and throws on the
            // second.
            if (++owner_.calls > owner_.cancelAfter) throw YException("Processing has been cancelled.", 0);
        }
        RecordingProgress& owner_;
    };

    std::unique_ptr<YProgressWindowControl> Open(YControl*, double max) override {
        // Overwritten by each Open, whereas texts, position, calls and closed run on across
        // windows until a test resets them.
        maximum = max;
        return std::make_unique<Window>(*this);
    }
    std::vector<YString> texts;
    double maximum = 0;
    double position = 0;
    int calls = 0;
    int cancelAfter = 1 << 30;
    int closed = 0;
};

}  // namespace helptest
