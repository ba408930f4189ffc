// Splitter state nodes built from the input (window-state files are user-writable): byte pairs
// set "row{n}" and "columns{n}" of a 4 x 3 splitter to telling values (huge, negative, NaN,
// infinite, not a number at all), load the node into a splitter in a headless window, lay it out
// and drag its bars from points the input names. Only YException may come out; every size stays
// a finite number that is not negative once laid out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/containers/splitter.h"
#include "io/text/variant.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ServerEvent;

const char* const kKeys[] = {"row0", "row1", "row2", "row3", "columns0", "columns1", "columns2", "columns3", "x"};
const char* const kValues[] = {"0",   "1",    "-1", "2.5", "100",        "1e308",  "-1e308", "nan",
                               "inf", "-inf", "",   "abc", "2147483648", "1e-300", "50",     "4e9"};

/// Bars of 5 pixels between columns and 3 between rows.
class BarStyle : public YPlainStyle {
public:
    int32_t GetStdMetric(int32_t index) override { return index == 23 ? 5 : index == 22 ? 3 : 0; }
};

template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

void CheckSizes(const std::vector<YSplitter::SizeRecord>& records) {
    for (const auto& record : records) {
        const double size = record.size.Get();
        if (!std::isfinite(size) || size < 0) std::abort();
    }
}

// The window the splitter sits in, built once; the splitter, the window's client, goes at each
// input's end.
using Stage = KeptStage<BarStyle>;

}  // namespace

// Three bytes a pointer event after the state's pairs: a few hundred reach what thousands do.
VELTRANE_FUZZ_MAX_LEN(512)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    static Stage& stage = *new Stage(300, 200);
    HeadlessGui& gui = stage.gui;
    YPlainControl* window = stage.window;
    KeptWindow::Input clearing(*stage.kept);  // this input's splitter goes at its end
    YXmlNode state{YString("state")};
    size_t i = 0;
    for (; i + 1 < size && data[i] != 0xFF; i += 2) {
        YVariant value;
        value.SetText(YString(Pick(kValues, data[i + 1])));
        state.SetAttribute(YHashedName::FromLiteral(Pick(kKeys, data[i])), value);
    }
    {
        ScopedLock hold(gui.guiLock);
        auto* splitter = new YSplitter(window, "split", false);
        splitter->SetGrid(4, 3);
        for (int32_t c = 0; c < 4; ++c) {
            auto* cell = new YPlainControl(splitter, "cell");
            cell->minClientSizeX = 10 * c;
            cell->minClientSizeY = 7;
            splitter->SetCellControl(c, c % 3, cell);
        }
        window->SetClientControl(splitter);
        try {
            splitter->LoadState(state);
            window->LayoutWindow();
            CheckSizes(splitter->ColumnSizes());
            CheckSizes(splitter->RowSizes());
            // The rest: presses, moves and releases at points of the input.
            for (i += 1; i + 2 < size; i += 3) {
                ServerEvent event;
                event.window = window->Native()->handle;
                event.kind = data[i] % 3 == 0   ? InputEvent::kLeftDown
                             : data[i] % 3 == 1 ? InputEvent::kMove
                                                : InputEvent::kLeftUp;
                const YPixelPoint at{static_cast<int8_t>(data[i + 1]) * 3 + 150,
                                     static_cast<int8_t>(data[i + 2]) * 2 + 100};
                event.x = at.x;
                event.y = at.y;
                gui.headless.Inject(std::move(event));
                while (gui.system.PumpMessages() > 0) {
                }
                splitter->HitTestFrame(at);
                CheckSizes(splitter->ColumnSizes());
                CheckSizes(splitter->RowSizes());
            }
            YXmlNode saved{YString("saved")};
            splitter->SaveState(saved);
        } catch (const YException&) {
        }
    }
    return 0;
}
