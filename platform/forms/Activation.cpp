/*
 * Raises and activates a window, first hiding and reshowing it where the compositor offers no
 * activation. BringToFront takes that detour on the word of CanRaiseWindows, which answers yes off
 * Wayland. On Wayland the answer comes from a probe of the compositor, or is a plain yes in builds
 * without the probe.
 */
#include "platform/forms/Activation.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef MORVANE_WAYLAND_PROBE
#include <cstring>

#include <wayland-client.h>
#endif

namespace morvane {

namespace {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

#ifdef MORVANE_WAYLAND_PROBE
// Looks through the compositor's globals on a connection of its own.
bool CompositorActivates() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return true;  // nothing to tell: leave it to Qt
    bool found = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, "xdg_activation_v1") == 0) *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, &found);
    // Blocks until the compositor has answered, so the listener has seen the globals before
    // `found` is read; it must be attached before this.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return found;
}
#else
bool CompositorActivates() { return true; }
#endif

}  // namespace

bool CanRaiseWindows() {
    if (!OnWayland()) return true;
    // Probed once per process, on the first call under Wayland.
    static const bool activates = CompositorActivates();
    return activates;
}

void BringToFront(QWidget& window, bool wasShown) {
    // A window that has only just appeared, or is already active, is spared the hide and show.
    if (wasShown && !CanRaiseWindows() && !window.isActiveWindow()) {
        window.hide();
        window.show();
    }
    // The headless platform has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window.raise();
    window.activateWindow();
}

}  // namespace morvane
