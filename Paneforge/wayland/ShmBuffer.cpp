// ShmBuffer: an anonymous memory file, mapped here and handed to the compositor by descriptor.
#include "wayland/ShmBuffer.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Shares one block of memory between a QImage for painting and a wl_buffer for the compositor.
// attached() marks the buffer busy, and the release event, handled here, clears the mark once the
// connection's events are dispatched; until then the image must not be painted.
void released(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}
const wl_buffer_listener kBufferListener = {released};

} // namespace

Expected<std::unique_ptr<ShmBuffer>> ShmBuffer::create(wl_shm* shm, int width, int height) {
    if (width <= 0 || height <= 0 || width > (1 << 15) || height > (1 << 15))
        return Error{"no buffer of " + std::to_string(width) + "x" + std::to_string(height)};
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int fd = memfd_create("paneforge-zones", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return Error{std::string("no shared memory: ") + std::strerror(errno)};
    if (ftruncate(fd, static_cast<off_t>(size)) < 0) {
        // close() may overwrite errno, so it is saved first.
        const int error = errno;
        close(fd);
        return Error{std::string("no shared memory: ") + std::strerror(error)};
    }
    // The compositor may map it; nobody may shrink it under it.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        close(fd);
        return Error{std::string("no shared memory: ") + std::strerror(error)};
    }
    // From here the object owns the descriptor and the mapping, and its destructor frees both.
    std::unique_ptr<ShmBuffer> made(new ShmBuffer(fd, memory, size, width, height));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    // The row length must equal the QImage's: 1920 pixels take 7680 bytes in both.
    made->m_buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory in use at the compositor.
    wl_shm_pool_destroy(pool);
    // The listener holds the address of m_busy, so the object must stay where it is.
    wl_buffer_add_listener(made->m_buffer, &kBufferListener, &made->m_busy);
    return made;
}

ShmBuffer::ShmBuffer(int fd, void* memory, std::size_t size, int width, int height)
    : m_fd(fd)
    , m_memory(memory)
    , m_size(size)
    , m_image(static_cast<uchar*>(memory), width, height, width * 4,
              QImage::Format_ARGB32_Premultiplied) {}

ShmBuffer::~ShmBuffer() {
    // The proxy goes first, so no later release event writes into the freed m_busy.
    if (m_buffer)
        wl_buffer_destroy(m_buffer);
    munmap(m_memory, m_size);
    close(m_fd);
}
