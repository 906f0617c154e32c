// ShmBuffer: one wl_buffer in shared memory of its own, painted through a QImage over the same
// memory. The compositor holds it from attach until its release event.
#pragma once

#include "logic/support/Expected.h"

#include <QImage>

#include <memory>

struct wl_buffer;
struct wl_shm;

class ShmBuffer {
public:
    // WIDTH x HEIGHT device pixels, premultiplied ARGB (wl_shm's ARGB8888 on little-endian).
    static Expected<std::unique_ptr<ShmBuffer>> create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    QImage& image() { return m_image; }
    wl_buffer* buffer() const { return m_buffer; }
    bool busy() const { return m_busy; }
    // Attached: the compositor reads it until it releases it.
    void attached() { m_busy = true; }

private:
    ShmBuffer(int fd, void* memory, std::size_t size, int width, int height);

    int m_fd;
    void* m_memory;
    std::size_t m_size;
    QImage m_image;
    wl_buffer* m_buffer = nullptr;
    bool m_busy = false;
};
