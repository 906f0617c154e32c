// X11MouseUpMonitor: selects raw button releases on the root while a handle exists.
#include "x11/input/X11MouseUpMonitor.h"

#include "x11/connection/X11Connection.h"

#include <xcb/xinput.h>

class X11MouseUpMonitorHandle : public MouseUpMonitorHandle {
public:
    X11MouseUpMonitorHandle(X11MouseUpMonitor& owner, X11Connection::Subscription subscription)
        : m_owner(owner)
        , m_subscription(std::move(subscription)) {}
    ~X11MouseUpMonitorHandle() override {
        m_subscription.reset();
        m_owner.select(false);
    }

private:
    X11MouseUpMonitor& m_owner;
    X11Connection::Subscription m_subscription;
};

namespace {
class InertHandle : public MouseUpMonitorHandle {};

constexpr uint32_t kLeftButton = 1;
} // namespace

std::unique_ptr<MouseUpMonitorHandle>
X11MouseUpMonitor::install(std::function<void()> onLeftMouseUp) {
    if (m_connection == nullptr)
        return std::make_unique<InertHandle>();
    auto subscription = m_connection->listenXInput(
        XCB_INPUT_RAW_BUTTON_RELEASE,
        [handler = std::move(onLeftMouseUp)](const xcb_generic_event_t& event) {
            const auto& raw = reinterpret_cast<const xcb_input_raw_button_release_event_t&>(event);
            // detail is the button number as the device reports it, before button mapping.
            if (raw.detail == kLeftButton)
                handler();
        });
    select(true);
    return std::make_unique<X11MouseUpMonitorHandle>(*this, std::move(subscription));
}

void X11MouseUpMonitor::select(bool on) {
    m_installed += on ? 1 : -1;
    // Select when the first handle appears and deselect after the last one goes.
    if ((on && m_installed != 1) || (!on && m_installed != 0))
        return;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                on ? uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE} : 0u};
    xcb_input_xi_select_events(m_connection->raw(), m_connection->root(), 1, &selection.head);
    m_connection->flush();
}
