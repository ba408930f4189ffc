#include "gui/widgets/containers/file_selection_window.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "gui/widgets/text/edit.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using widgettest::WidgetTest;

namespace {

/// Stands in for the file-selection dialogs: records the call and adds a path edit.
class BuilderDouble : public FileSelectionBuilder {
public:
    void Build(FileSelectionWindow& window, int32_t mode, const YString& initialPath, const FileTypeFilterList* filters,
               int32_t flag) override {
        ++builds;
        seenMode = mode;
        seenPath = initialPath;
        seenFilters = filters;
        seenFlag = flag;
        window.pathEdit = new YEdit(&window, "Path", YString(), false);
    }
    int32_t builds = 0;
    int32_t seenMode = -1;
    YString seenPath;
    const FileTypeFilterList* seenFilters = nullptr;
    int32_t seenFlag = -1;
};

// The GUI's start installs the file-selection dialogs for the process: each test starts without a
// builder and leaves none.
class FileSelectionWindowTest : public WidgetTest {
protected:
    FileSelectionWindowTest() { SetFileSelectionBuilder(nullptr); }
    ~FileSelectionWindowTest() override { SetFileSelectionBuilder(nullptr); }
};

}  // namespace

TEST_F(FileSelectionWindowTest, ATopLevelWindowFilledByTheInstalledBuilder) {
    YControl* owner = MakeWindow(200, 100);
    auto* inOwner = new YPlainControl(owner, "inside");
    FileTypeFilterList filters;
    filters.Add("Audio files", "wav;aif");

    // Without the file-selection dialogs the window says what is missing.
    try {
        FileSelectionWindow missing(owner, "Open", 0, "Open a file", &filters, "/tmp", 0);
        ADD_FAILURE() << "built without a builder";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(e.Message(), YString("Service \"FileSelectionWindow::Build\" is not implemented."));
    }
    EXPECT_EQ(root->Children().size(), 1u);  // the failed window left nothing behind

    BuilderDouble builder;
    SetFileSelectionBuilder(&builder);
    auto* window = new FileSelectionWindow(inOwner, "Open", 2, "Open a file", &filters, "/tmp/x", 1);
    EXPECT_EQ(builder.builds, 1);
    EXPECT_EQ(builder.seenMode, 2);
    EXPECT_EQ(builder.seenPath, YString("/tmp/x"));
    EXPECT_EQ(builder.seenFilters, &filters);
    EXPECT_EQ(builder.seenFlag, 1);
    EXPECT_EQ(window->Name(), YString("File_Open"));
    EXPECT_EQ(window->Parent(), root.get());
    EXPECT_TRUE(window->IsTopWindow());
    EXPECT_EQ(window->OwnerWindow(), owner);
    EXPECT_EQ(window->GetCaption(), YString("Open a file"));
    EXPECT_EQ(window->callerFilters, &filters);
    EXPECT_EQ(window->ownFilters.Count(), 0);
    ASSERT_NE(window->pathEdit, nullptr);
    EXPECT_EQ(window->pathEdit->Parent(), window);

    // Opened from the root container itself, the window has no owner.
    auto* loose = new FileSelectionWindow(root.get(), "Save", 1, "Save", nullptr, YString(), 0);
    EXPECT_EQ(loose->OwnerWindow(), nullptr);
    delete loose;
    delete window;
}
