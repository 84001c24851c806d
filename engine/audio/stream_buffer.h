// StreamBuffer: the frames of a streamed clip on their way from the decoder (main thread) to the
// mixer (audio thread): a ring of interleaved float frames with one writer and one reader, no
// locks, allocated once when the playback starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class StreamBuffer {
 public:
  StreamBuffer(int channels, std::int64_t capacityFrames);

  int channels() const { return m_Channels; }

  // ---- writer (main thread) ----
  // Frames that can be written now.
  std::int64_t writable() const;
  // The contiguous free region at the write position (at most `writable()` frames).
  std::span<float> WriteRegion();
  // Publishes `frames` frames written into the region.
  void Commit(std::int64_t frames);
  // No more frames will come (the clip ended and does not loop).
  void MarkEnded() { m_Ended.store(true, std::memory_order_release); }

  // ---- reader (audio thread) ----
  // Copies the next frame into `out` (channels values); false when none is buffered.
  bool PopFrame(float* out);
  bool ended() const { return m_Ended.load(std::memory_order_acquire); }

 private:
  int m_Channels;
  std::int64_t m_Capacity;  // frames; one slot stays empty
  std::vector<float> m_Data;
  std::atomic<std::int64_t> m_Read{0};
  std::atomic<std::int64_t> m_Write{0};
  std::atomic<bool> m_Ended{false};
};

}  // namespace engine
