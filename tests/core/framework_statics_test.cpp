/*
 * Checks the objects that are reached through accessor functions: the module registry, the global
 * event queue and the predefined file type lists. The queue test posts an event and then runs the
 * queue by hand, and the list test compares each list with a table before trying some whole file
 * names.
 */
#include "core/framework_statics.h"

#include <gtest/gtest.h>

#include "core/events/event.h"
#include "core/events/event_queue.h"
#include "core/file_type_filter.h"

using namespace veltrane;

namespace {

struct Receiver : YEventReceiver {
    void OnEvent(YEventArgs&) { ++calls; }
    int calls = 0;
};

TEST(FrameworkStaticsTest, GlobalQueueAndRegistryAreReadyBeforeTheEntry) {
    // The zero counts here and below concern shared state, so a test in the same process that
    // leaves a module registered or an event queued makes this one fail.
    EXPECT_EQ(ModuleRegistry().EntryCount(), 0);
    YEventQueue& queue = GlobalEventQueue();
    EXPECT_EQ(&queue, &GlobalEventQueue());
    EXPECT_EQ(queue.Count(), 0);
    YEvent16 event;
    Receiver receiver;
    event.Connect(&receiver, &Receiver::OnEvent);
    YEventArgs args;
    ASSERT_TRUE(event.Post(&queue, args));
    // Connect was given the address of a local receiver, so the queue has to be run before that
    // local goes out of scope.
    queue.ExecutePending();
    EXPECT_EQ(receiver.calls, 1);
}

TEST(FrameworkStaticsTest, PredefinedFileTypeLists) {
    struct Case {
        const FileTypeFilterList& list;
        const char* description;
        std::vector<const char*> extensions;
    } cases[] = {
        {AudioFileTypes(), "Audio files", {"aif", "aiff", "flac", "mp3", "rf64", "wav", "yaf"}},
        {ImageFileTypes(), "Image files", {"jpeg", "jpg", "png", "tga", "yimg"}},
        {TextFileTypes(), "Text files", {"doc", "pdf", "rtf", "txt"}},
        {NeuralAmpFileTypes(), "NeuralAmp files", {"nam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(c.list.Count(), 1);
        // The first extension of the row is the search key, so a row needs at least one.
        const FileFilter* filter = c.list.FindFilter(YString(c.extensions[0]));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->description, YString(c.description));
        ASSERT_EQ(static_cast<size_t>(filter->patterns.Count()), c.extensions.size());
        for (size_t i = 0; i < c.extensions.size(); ++i)
            EXPECT_EQ(filter->patterns[static_cast<int32_t>(i)], YString(c.extensions[i])) << i;  // sorted
    }
    EXPECT_TRUE(AudioFileTypes().Accepts(YString("/music/take.flac")));
    EXPECT_TRUE(AudioFileTypes().Accepts(YString("LOOP.WAV")));
    EXPECT_FALSE(AudioFileTypes().Accepts(YString("take.ogg")));
    EXPECT_TRUE(ImageFileTypes().Accepts(YString("icon.yimg")));
    EXPECT_FALSE(TextFileTypes().Accepts(YString("README")));
}

}  // namespace
