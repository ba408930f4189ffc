#pragma once
// Pre-order walk over a whole subtree.

#include <vector>

namespace veltrane::inline xml {

class YXmlNode;

/// Visits the start node first, then every node below it in document order. The tree must not
/// change while the walk runs.
class YXmlTreeIterator {
public:
    /// Starts at node; the first Next() returns true with the node itself current.
    void Start(YXmlNode& node);
    /// Advances to the next node in pre-order; false (and no current node) when done.
    bool Next();
    YXmlNode* Current() const noexcept { return current_; }
    /// Frees the levels; Start may be called again.
    void Destroy() noexcept;

private:
    struct Level {
        const YXmlNode* list;  // the node whose children this level walks
        YXmlNode* child;
        bool firstStep;
    };
    std::vector<Level> levels_;
    YXmlNode* current_ = nullptr;
    bool started_ = false;
};

}  // namespace veltrane::inline xml
