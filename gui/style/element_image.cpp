#include "gui/style/element_image.h"

ElementImage::ElementImage(const ElementImage& other) : settings(other.settings), bitmap(other.bitmap) {}
ElementImage& ElementImage::operator=(const ElementImage& other) {
    settings = other.settings;
    bitmap = other.bitmap;
    return *this;
}

StateImage::StateImage(const StateImage&) {}
StateImage& StateImage::operator=(const StateImage&) { return *this; }

const char* StateImageSet::StateName(int32_t state) {
    static const char* const names[kStateCount] = {"normal", "focused", "hl", "focusedhl",
                                                   "clicked", "clickedhl", "disabled"};
    return state >= 0 && state < kStateCount ? names[state] : "";
}

void StateImageSet::Empty() {}

void ReadStateImageSet(StateImageSet&, YXmlNode&, YBaseStyle&, ScaleMode) {}
int32_t ReadStateImage(StateImage&, YXmlNode&, YBaseStyle&, const StateImage&, ScaleMode) { return 1; }
void ReadImageSettings(ImageSettings& destination, YXmlNode&, const ImageSettings& defaults) { destination = defaults; }
void LoadElementImage(ElementImage&, YXmlNode&, YBaseStyle&, const ImageSettings&) {}
void FinishStateImage(StateImage& state, YBaseStyle&) { state.loaded = 1; }
void ClearImageList(ElementImageList& list, bool, bool) { list.clear(); }
void RotateStateImageSet(StateImageSet&) {}
void CopyStateImageSet(StateImageSet&, const StateImageSet&) {}
