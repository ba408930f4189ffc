/*
 * Connects the generator to its preset binding and zoom exchange through two process-wide function
 * pointers, both null until a setter stores one. MakePresetBinding and ExchangeViewZoom load their
 * pointer once into a local, so a concurrent store cannot null it between test and call. A null
 * factory yields a DetachedPresetBinding; a null hook does nothing.
 */
#include "audio/generator/generator_services.h"

#include <atomic>

#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {
namespace {

std::atomic<PresetBindingFactory> g_bindingFactory{nullptr};
std::atomic<ViewZoomExchange> g_zoomExchange{nullptr};

}  // namespace

void DetachedPresetBinding::Setup(void* owner, const YString& settingsName) {
    owner_ = owner;
    settingsName_ = settingsName;
}

void SetPresetBindingFactory(PresetBindingFactory factory) { g_bindingFactory.store(factory); }

std::unique_ptr<PresetBinding> MakePresetBinding() {
    if (PresetBindingFactory factory = g_bindingFactory.load()) return factory();
    return std::make_unique<DetachedPresetBinding>();
}

void SetViewZoomExchange(ViewZoomExchange exchange) { g_zoomExchange.store(exchange); }

void ExchangeViewZoom(YXmlExchange& exchange, ViewZoomRecord& zoom, const YString& name) {
    if (ViewZoomExchange hook = g_zoomExchange.load()) hook(exchange, zoom, name);
}

bool GetPresetName(YXmlNode& node, YString& name) {
    // When this returns false, name is left untouched.
    if (!node.HasAttribute(YHashedName::FromLiteral("name"))) return false;
    name = node.GetAttribute().ToString();
    if (name.IsEmpty()) name = YString("Unnamed preset");
    return true;
}

}  // namespace veltrane::audio
