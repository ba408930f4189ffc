/*
 * Runs four threads that each parse, copy, extend and destroy their own trees 200 times, then
 * checks that the copies had the right number of children.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// The node and attribute pools are shared: separate trees may be built, loaded, copied and
// destroyed on several threads at once.
TEST(XmlThreads, SeparateTreesOnSeveralThreads) {
    const std::string document =
        "<catalogue><item id=\"1\" name=\"one\"/><item id=\"2\" name=\"two\"><sub>x</sub></item></catalogue>";
    std::vector<std::thread> threads;
    // One slot per thread, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                YXmlNode root;
                YMemoryStream stream;
                xmltest::Fill(stream, document);
                root.ParseText(stream);
                YXmlNode copy;
                copy.Assign(root);
                for (int i = 0; i < 20; ++i)
                    copy.AddChild(YString("extra"))->SetAttribute(YHashedName::FromLiteral("n"), xmltest::V(int32_t{i}));
                // Two items from the document plus 20 extras.
                if (copy.ChildCount() != 22) ++failures[t];
            }
        });
    }
    // The counters may be read once all threads have finished.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
