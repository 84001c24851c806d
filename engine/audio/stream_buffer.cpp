/*
 * Passes interleaved float frames from one writer to one reader through a ring with two atomic
 * positions. The writer fills WriteRegion and then calls Commit, whose release store pairs with
 * the acquire load in PopFrame, so the samples are visible before the position that covers them.
 */
#include "engine/audio/stream_buffer.h"

#include <algorithm>

namespace engine {

StreamBuffer::StreamBuffer(int channels, std::int64_t capacityFrames)
    : m_Channels(channels),
      m_Capacity(std::max<std::int64_t>(2, capacityFrames)),
      m_Data(static_cast<std::size_t>(m_Capacity * channels)) {}

std::int64_t StreamBuffer::writable() const {
  const std::int64_t read = m_Read.load(std::memory_order_acquire);
  const std::int64_t write = m_Write.load(std::memory_order_relaxed);
  // Equal positions mean empty, hence the spare slot: capacity 8, read 2 and write 6 give (2 - 6 -
  // 1 + 8) % 8 = 3.
  return (read - write - 1 + m_Capacity) % m_Capacity;
}

std::span<float> StreamBuffer::WriteRegion() {
  const std::int64_t write = m_Write.load(std::memory_order_relaxed);
  // Stops at the end of the storage, so filling free space that wraps takes two rounds of
  // WriteRegion and Commit.
  const std::int64_t frames = std::min(writable(), m_Capacity - write);
  return {m_Data.data() + write * m_Channels, static_cast<std::size_t>(frames * m_Channels)};
}

void StreamBuffer::Commit(std::int64_t frames) {
  const std::int64_t write = m_Write.load(std::memory_order_relaxed);
  m_Write.store((write + frames) % m_Capacity, std::memory_order_release);
}

bool StreamBuffer::PopFrame(float* out) {
  const std::int64_t read = m_Read.load(std::memory_order_relaxed);
  if (read == m_Write.load(std::memory_order_acquire)) {
    return false;
  }
  const float* frame = m_Data.data() + read * m_Channels;
  for (int c = 0; c < m_Channels; ++c) {
    out[c] = frame[c];
  }
  m_Read.store((read + 1) % m_Capacity, std::memory_order_release);
  return true;
}

}  // namespace engine
