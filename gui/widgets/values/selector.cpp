#include "gui/widgets/values/selector.h"

#include <mutex>
#include <utility>

#include "core/exception.h"

namespace {

struct InstalledSelector {
    std::mutex lock;
    SelectorConstruction construction;
};

InstalledSelector& Installed() {
    static InstalledSelector installed;
    return installed;
}

}  // namespace

void SetSelectorClass(SelectorConstruction construction) {
    InstalledSelector& installed = Installed();
    std::lock_guard hold(installed.lock);
    installed.construction = std::move(construction);
}

YSelector* CreateSelector(YControl* parent, const YString& name, YValue* value) {
    SelectorConstruction construct;
    {
        InstalledSelector& installed = Installed();
        std::lock_guard hold(installed.lock);
        construct = installed.construction;
    }
    if (!construct) YException::NotImplemented("YSelector");
    return construct(parent, name, value);
}
