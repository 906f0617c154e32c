// ScreenPixels: what the X server shows at a point of the root window (after compositing, when a
// compositor paints the root), and screenshots saved for a person to look at.
#pragma once

#include "RigDesktop.h"
#include "x11/connection/XcbReply.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
    // Each channel within the tolerance of the other's.
    bool near(const Rgb& other, int tolerance = 2) const {
        return std::abs(red - other.red) <= tolerance &&
               std::abs(green - other.green) <= tolerance &&
               std::abs(blue - other.blue) <= tolerance;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// The colour of one root pixel (24-bit TrueColor: 32 bits per pixel, blue in the low byte).
inline Rgb rootPixel(RigDesktop& rig, int x, int y) {
    xcb_connection_t* c = rig.connection();
    XcbReply<xcb_get_image_reply_t> image(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rig.root(),
                                                           static_cast<int16_t>(x),
                                                           static_cast<int16_t>(y), 1, 1, ~0u));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return {-1, -1, -1};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    return {data[2], data[1], data[0]};
}

// sRGB blend of a colour at alpha over a background, as a compositor does it.
inline Rgb blend(Rgb over, double alpha, Rgb under) {
    auto channel = [&](int a, int b) {
        return static_cast<int>(std::lround(a * alpha + b * (1 - alpha)));
    };
    return {channel(over.red, under.red), channel(over.green, under.green),
            channel(over.blue, under.blue)};
}

// Saves the whole root window as PNG under screenshots/ of the test's working folder (or
// $PANEFORGE_SCREENSHOTS) and returns the path; empty if it could not be saved.
inline std::string saveScreenshot(RigDesktop& rig, const std::string& name) {
    const char* fromEnvironment = std::getenv("PANEFORGE_SCREENSHOTS");
    const std::filesystem::path folder = fromEnvironment != nullptr
                                             ? std::filesystem::path(fromEnvironment)
                                             : std::filesystem::current_path() / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / (name + ".png")).string();
    return rig.run({"import", "-window", "root", path}) == 0 ? path : std::string();
}
