/*
 * Keeps a file in one heap buffer. m_fileSize is the logical length, m_bufferSize the allocated
 * capacity and m_position the cursor, which may lie past the end until a write fills the gap with
 * zeros. Capacity grows by doubling from m_growBytes and lengths stop at 0xFFFFFFFF. Failures to
 * grow throw std::bad_alloc, and Close frees the buffer and leaves an empty file.
 */
#include "xmem_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr uint64_t kMaxLength = 0xFFFFFFFFu;
}

CXMemFile::CXMemFile(size_t growBytes) : m_growBytes(growBytes) {}

CXMemFile::~CXMemFile() {
    Close();
}

void CXMemFile::Close() {
    std::free(m_buffer);
    m_buffer = nullptr;
    m_position = m_bufferSize = m_fileSize = 0;
}

void CXMemFile::GrowFile(size_t needed) {
    if (needed <= m_bufferSize)
        return;
    // A grow step of 0 means the buffer never grows.
    if (m_growBytes == 0 || needed > kMaxLength)
        throw std::bad_alloc();
    // With m_growBytes 1024 and 3000 bytes needed, size goes 1024, 2048, 4096.
    size_t size = m_bufferSize ? m_bufferSize : m_growBytes;
    while (size < needed)
        size *= 2;
    // realloc keeps the old buffer when it fails, so the throw leaves the file unchanged.
    auto* grown = static_cast<unsigned char*>(std::realloc(m_buffer, size));
    if (!grown)
        throw std::bad_alloc();
    m_buffer = grown;
    m_bufferSize = size;
}

void CXMemFile::SetLength(uint64_t length) {
    if (length > kMaxLength)
        throw std::bad_alloc();
    GrowFile(size_t(length));
    if (length > m_fileSize)
        std::memset(m_buffer + m_fileSize, 0, size_t(length) - m_fileSize);
    m_fileSize = size_t(length);
    if (m_position > m_fileSize)
        m_position = m_fileSize;
}

size_t CXMemFile::Read(void* buffer, size_t count) {
    if (m_position >= m_fileSize || count == 0)
        return 0;
    // n is the smaller of the request and what is left: at position 90 of 100 bytes, a read of 50
    // copies 10.
    const size_t n = count < m_fileSize - m_position ? count : m_fileSize - m_position;
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

void CXMemFile::Write(const void* buffer, size_t count) {
    if (count == 0)
        return;
    // The check is written as a subtraction so that m_position + count cannot wrap around.
    if (count > kMaxLength - m_position)
        throw std::bad_alloc();
    GrowFile(m_position + count);
    if (m_position > m_fileSize) // a seek past the end leaves no stale heap bytes behind
        std::memset(m_buffer + m_fileSize, 0, m_position - m_fileSize);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position += count;
    if (m_position > m_fileSize)
        m_fileSize = m_position;
}
