#include "editors/graph/envelope_graph.h"

#include "editors/graph/graph_editor.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {

using audio::EnvelopePoint;
using audio::YEnvelope;

namespace {
EnvelopeMenuFactory* g_menuFactory = nullptr;
}  // namespace

EnvelopeMenuFactory* GetEnvelopeMenuFactory() { return g_menuFactory; }
void SetEnvelopeMenuFactory(EnvelopeMenuFactory* factory) { g_menuFactory = factory; }

YEnvelopeGraph::YEnvelopeGraph() {
    colourIndex = 1;
    ownColour = 0x00FFFFFF;
    opacity = 1.0f;
    flags = static_cast<uint8_t>((flags & 0x80) | kInteractive | kVisible | kFollowZoomX | kFollowZoomY | 0x10);
    axisX_.SetIntegerRange(0, 10, 1);
    axisY_.SetIntegerRange(0, 10, 1);
    CreateOwnEnvelope();
    EvaluateCurve();
}

YEnvelopeGraph::~YEnvelopeGraph() { ReleaseEnvelope(); }

void YEnvelopeGraph::ReleaseEnvelope() {
    YEnvelope* old = envelope_;
    const bool owned = ownsEnvelope_;
    envelope_ = nullptr;
    ownsEnvelope_ = false;
    attachment.Release();
    if (old != nullptr && owned) {
        old->Release();
        delete old;
    }
}

void YEnvelopeGraph::CreateOwnEnvelope() {
    ReleaseEnvelope();
    envelope_ = new YEnvelope();
    ownsEnvelope_ = true;
}

void YEnvelopeGraph::SetEnvelope(YEnvelope* envelope, bool owned) {
    ReleaseEnvelope();
    envelope_ = envelope;
    ownsEnvelope_ = envelope != nullptr && owned;
}

YLock* YEnvelopeGraph::GetLock() { return envelope_ != nullptr ? envelope_->Lock : nullptr; }

void YEnvelopeGraph::RaiseChange(int32_t index) {
    if (envelope_ == nullptr) return;
    envelope_->BumpStamp();
    YEventArgs32 record;
    record.sender = this;
    record.value2 = index;
    envelope_->Changed.ExecuteImmediately(record);
}

void YEnvelopeGraph::NotifyAllChanged() { RaiseChange(-1); }
void YEnvelopeGraph::NotifyPointChanged(int32_t index) { RaiseChange(index); }
void YEnvelopeGraph::NotifyDragChange(PointerDragState&) {}
void YEnvelopeGraph::UpdateAxisOverrides(YGraphEditor&) {}
void YEnvelopeGraph::CollectTargetPoints(EnvelopePointList& list) { list.clear(); }
void YEnvelopeGraph::ShowMenu(YGraphEditor& editor, YPixelPoint position, EnvelopePointList& points, bool withGlobalItems) {
    if (g_menuFactory != nullptr) g_menuFactory->ShowMenu(editor, *this, position, points, withGlobalItems);
}
YEnvelopeGraph::Rect YEnvelopeGraph::GetVisibleRange(YGraphEditor&) const { return {}; }
double YEnvelopeGraph::PixelToX(YGraphEditor&, double px, bool) const { return px; }
double YEnvelopeGraph::PixelToY(YGraphEditor&, double py, bool) const { return py; }
int32_t YEnvelopeGraph::HitPoint(YGraphEditor&, bool, int32_t, int32_t) { return -1; }
int32_t YEnvelopeGraph::HitCurvatureCircle(YGraphEditor&, bool, int32_t, int32_t) { return -1; }
int32_t YEnvelopeGraph::HitLine(YGraphEditor&, bool, int32_t, int32_t) { return -1; }
int32_t YEnvelopeGraph::HitSmoothingController(YGraphEditor&, bool, int32_t, int32_t, bool& left) {
    left = false;
    return -1;
}
void YEnvelopeGraph::GetCurvatureCircle(int32_t, double& x, double& y) { x = y = 0; }
void YEnvelopeGraph::InsertPointAt(YGraphEditor&, int32_t, int32_t, int32_t, int32_t, bool) {}
bool YEnvelopeGraph::DeletePointAt(YGraphEditor&, int32_t, int32_t, int32_t) { return false; }
void YEnvelopeGraph::DrawAt(YGraphEditor&, int32_t, int32_t, int32_t, int32_t) {}
void YEnvelopeGraph::EraseBetween(YGraphEditor&, int32_t, int32_t, int32_t) {}
void YEnvelopeGraph::EvaluateCurve() {
    if (envelope_ != nullptr) envelope_->Evaluate(curve_, true, false);
}

bool YEnvelopeGraph::GetPresetName(YXmlNode* element, YCaptionRef& caption) {
    return MakePresetIcon(element, caption, presetOwner_.control);
}
bool YEnvelopeGraph::SavePreset(YXmlNode* element, int32_t, YControl*, bool, const YString&) {
    return element != nullptr && EnvelopeSource::SavePreset(*element);
}
bool YEnvelopeGraph::LoadPreset(YXmlNode* element, YControl*) {
    return element != nullptr && EnvelopeSource::LoadPreset(*element);
}
void YEnvelopeGraph::GetDefaultRange(GraphRange& out) const {
    if (envelope_ == nullptr) return;
    out.xMinimum = envelope_->MinX;
    out.xMaximum = envelope_->MaxX;
    out.yMinimum = envelope_->MinY;
    out.yMaximum = envelope_->MaxY;
}
void YEnvelopeGraph::Paint(YDrawer&) {}
int32_t YEnvelopeGraph::OnMouseEvent(InputEvent&) { return 0; }
int32_t YEnvelopeGraph::GetCursor(int32_t, int32_t) { return -1; }
void YEnvelopeGraph::GetHelp(YXmlNode&) {}
void YEnvelopeGraph::WriteDocumentation(void*) {}
void YEnvelopeGraph::OnViewChanged(::YGraphEditor&) {}
bool YEnvelopeGraph::SaveXml(YXmlNode&) { return true; }
void YEnvelopeGraph::LoadXml(YXmlNode&) {}

bool YEnvelopeGraph::GraphPresetOwner::GetPresetName(YXmlNode* preset, YCaptionRef& caption) {
    return graph.GetPresetName(preset, caption);
}
bool YEnvelopeGraph::GraphPresetOwner::SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet,
                                                  const YString& name) {
    return graph.SavePreset(preset, presetCount, window, quiet, name);
}
bool YEnvelopeGraph::GraphPresetOwner::LoadPreset(YXmlNode* preset, YControl* window) {
    return graph.LoadPreset(preset, window);
}

bool EnvelopeSource::MakePresetIcon(YXmlNode*, YCaptionRef&, YControl*) { return true; }
bool EnvelopeSource::SavePreset(YXmlNode&) { return true; }
bool EnvelopeSource::LoadPreset(YXmlNode&) {
    NotifyChanged();
    return true;
}

void GetSmoothingLimits(const YEnvelope&, int32_t, double& left, double& right) { left = right = 0; }
void PaintPreview(const YEnvelope&, YDrawer&, BlendMode) {}

}  // namespace veltrane::editors
