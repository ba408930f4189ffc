// Drives the window system on the headless server from the input: windows made and destroyed,
// input injected (also for windows already gone), invalidations, clock steps, timers set and
// killed, and modal loops ended from their start hook or from a handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

// Stands behind the windows this target makes. There are eight of these for up to 24 windows, so
// one object can serve several windows at once and must keep nothing that belongs to a single
// window.
class FuzzClient : public YWindowClient {
public:
    bool OnInput(InputEvent& event) override {
        // Thrown before endLoop is looked at, so a key-up never ends a modal loop. Nothing in this
        // target catches the exception: the window system has to absorb it, or the run stops here.
        if (event.kind == InputEvent::kKeyUp) throw YException("handler fault", 0);
        if (endLoop) endLoop();
        return event.key != 0;
    }
    // Both edges of the dirty rectangle are inclusive, and pixels are written without clamping, so
    // the rectangle handed over has to lie within the target bitmap.
    void OnPaint(YDrawer& drawer, const YPixelRect& dirty) override {
        YBitmap* target = static_cast<YDrawerToYBitmap&>(drawer).Target();
        for (int32_t y = dirty.top; y <= dirty.bottom; ++y)
            for (int32_t x = dirty.left; x <= dirty.right; ++x) target->Row(y)[x] = static_cast<uint32_t>(x ^ y);
    }
    void OnCloseRequest() override {}
    // Set only while case 6 runs a modal loop, and empty otherwise, which is why OnInput tests it
    // first.
    std::function<void()> endLoop;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    // Past the end it yields 0 instead of failing, so a step begun on the last byte still runs to
    // completion with zeros.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The range must be above 0, hence the empty checks before a list size is passed. A byte of
    // 200 with range 7 gives 4.
    int32_t Small(int32_t range) { return Byte() % range; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto owned = std::make_unique<HeadlessServer>();
    // Taken before the unique_ptr is moved into the system. The move leaves the server where it
    // is, so the reference holds while the system lives.
    HeadlessServer& server = *owned;
    YCriticalSection lock;
    YWindowSystem system(std::move(owned), &lock);
    FuzzClient clients[8];
    std::vector<WindowId> made;  // destroyed ones stay in the list
    // Killed timers stay listed too, so a later step can kill the same id again.
    std::vector<uint64_t> timers;
    Reader in(data, size);
    for (int steps = 0; in.More() && steps < 400; ++steps) {
        switch (in.Small(7)) {
            case 0:
                // The limit counts windows ever made, not those still alive, because `made` never
                // shrinks. The ninth window gets client 0 again.
                if (made.size() < 24) {
                    YWindowSystem::WindowSpec spec;
                    spec.width = in.Small(40) + 1;
                    spec.height = in.Small(40) + 1;
                    auto record = system.CreateNativeWindow(&clients[made.size() % 8], spec);
                    if (record) made.push_back(record->handle);
                }
                break;
            case 1:
                if (!made.empty()) system.DestroyNativeWindow(made[in.Small(static_cast<int32_t>(made.size()))]);
                break;
            case 2: {
                ServerEvent e;
                // While nothing has been made, 99 serves as a handle that is in no list here.
                e.window = made.empty() ? 99 : made[in.Small(static_cast<int32_t>(made.size()))];
                e.type = static_cast<ServerEvent::Type>(in.Small(5));
                e.kind = in.Small(19);
                // Gives -64 to 191, which reaches beyond both sides of a window created at most 40
                // pixels wide. The sizes below run from -2 to 47, so zero and negative ones occur.
                e.x = in.Byte() - 64;
                e.y = in.Byte() - 64;
                e.key = in.Small(3);
                e.width = in.Small(50) - 2;
                e.height = in.Small(50) - 2;
                server.Inject(e);
                break;
            }
            case 3:
                if (!made.empty()) {
                    WindowId w = made[in.Small(static_cast<int32_t>(made.size()))];
                    // Braces evaluate left to right, so the same bytes give the same rectangle
                    // with every compiler. The first two values span -64 to 191 and the last two
                    // -16 to 239, so inverted rectangles are possible.
                    system.Invalidate(w, {in.Byte() - 64, in.Byte() - 64, in.Byte() - 16, in.Byte() - 16});
                    if (in.Small(2)) system.UpdateWindow(w);
                }
                break;
            case 4: server.AdvanceClock(in.Small(200)); break;
            case 5:
                if (in.Small(2) && !timers.empty()) {
                    system.KillTimer(timers[in.Small(static_cast<int32_t>(timers.size()))]);
                } else {
                    // Window 0 is used when none was made or when the byte divides by 3; otherwise
                    // the handle may be that of a destroyed window.
                    WindowId w = made.empty() || in.Small(3) == 0 ? 0 : made[in.Small(static_cast<int32_t>(made.size()))];
                    timers.push_back(system.SetTimer(w, in.Small(100) + 1, [] {}));
                }
                break;
            case 6:
                if (!made.empty()) {
                    WindowId w = made[in.Small(static_cast<int32_t>(made.size()))];
                    // The list keeps destroyed windows, so the modal loop is entered only for one
                    // the system still finds. This break leaves the switch alone, and the pump
                    // below still runs.
                    if (!system.Find(w)) break;
                    int32_t value = in.Byte();
                    if (in.Small(2)) {
                        system.SetModalRunHook([&](WindowId running) { system.EndModalLoop(running, value); });
                    } else {
                        // Ended by the first input: injected from the hook.
                        system.SetModalRunHook([&](WindowId running) {
                            // The handler runs after the hook has returned, so `running` and
                            // `value` are copied into it. All clients get it, which saves finding
                            // out which one serves the window.
                            for (auto& c : clients)
                                c.endLoop = [&system, running, value] { system.EndModalLoop(running, value); };
                            ServerEvent e;
                            e.window = running;
                            e.kind = InputEvent::kMove;
                            server.Inject(e);
                        });
                    }
                    system.RunModalLoop(w);
                    // The hook refers to locals of this block and has to go before they do. A
                    // handler left in endLoop would try to end a finished loop at the next input.
                    system.SetModalRunHook(nullptr);
                    for (auto& c : clients) c.endLoop = nullptr;
                }
                break;
        }
        system.PumpMessages(in.Small(40) + 1);
    }
    return 0;
}
