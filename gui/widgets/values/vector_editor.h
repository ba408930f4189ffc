#pragma once
// YVector2DEditor ("vector2deditor"): a small round control that picks a direction. It shows a
// circle with a line from its centre along a vector of length 1 (or none for the zero vector);
// a left press or drag points the vector from the centre towards the mouse. x grows to the
// right, y downwards, or upwards with kYAxisUp. The vector lives in a bindable cell: the
// editor's own storage, or a cell of the owner's. GUI thread.

#include <cstdint>

#include "gui/control/control.h"
#include "gui/widgets/basic/bindable_cell.h"

namespace veltrane::inline gui {

/// A two-dimensional vector.
struct Vector2D {
    double x = 0;
    double y = 0;
    bool operator==(const Vector2D&) const = default;
};

/// The vector scaled to length 1; the zero vector, and any vector with a component that is not
/// finite or a length that is not, gives (0, 0).
Vector2D NormalizeVector(Vector2D v);

class YVector2DEditor : public YControl {
public:
    enum Flags : uint8_t { kYAxisUp = 0x01 };

    /// `value` binds the editor: a record linked to another cell uses that cell; a set record of
    /// its own gives the first vector (taken as it is); any other leaves the own (0, 0). Tab
    /// stop, content type "display", layout ratios 0.
    YVector2DEditor(YControl* parent, const YString& name, const YValueRecord<Vector2D>& value = {});
    ~YVector2DEditor() override;

    /// The base attributes, then "value": "x,y" or "x;y" (a missing number counts as 0), set as
    /// SetVector does.
    void ReadXml(YXmlNode& element) override;
    /// 64 x 64 scaled.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// A faint centre dot and circle, and the line in style colour 1.
    void Paint(YDrawer& drawer) override;
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    /// A left press or a move with the left button held points the vector at the mouse, then
    /// posts the change event; both repaint first. Other events go to the base.
    bool OnEvent(InputEvent& event) override;
    /// The base state, then "x" and "y".
    bool SaveState(YXmlNode& node) override;
    /// The base state, then "x" and "y" (each defaulting to the current component), set as
    /// SetVector does.
    void LoadState(YXmlNode& node) override;

    /// Marks the cell changed; a vector that differs from the current one by 1e-10 or more in a
    /// component is stored normalised (see NormalizeVector) and the editor repaints.
    void SetVector(Vector2D v);
    Vector2D GetVector() const { return cell.Get(); }

    YBindableCell<Vector2D> cell;
    uint8_t flags = 0;
};

/// Makes the GUI definitions' "vector2deditor" build a YVector2DEditor with an empty name and its
/// own storage. The GUI's start calls it.
void InstallVector2DEditorCreator();

}  // namespace veltrane::inline gui
