// The body of a local web request: a plain file (file://) or an entry of a zip archive
// (jar:file://, the packed content of an Android application), read in chunks by the request
// poller so a large file does not stall one frame. Open archives are cached while in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/common/result.h"
#include "engine/net/url_text.h"

namespace engine::net {

class LocalSource {
 public:
  virtual ~LocalSource() = default;

  // Opens what `target` names. A jar:file:// archive that is a folder instead of a zip file is
  // read as one (ARCHIVE/ENTRY), so an unpacked application folder works the same way.
  static Result<std::unique_ptr<LocalSource>> Open(const LocalTarget& target, bool isArchive);

  // The total size when known.
  virtual std::optional<std::uint64_t> size() const = 0;
  // Reads up to `max` bytes; the count read, 0 at the end, -1 on an error (see error()).
  virtual long long Read(char* out, std::size_t max) = 0;
  const std::string& error() const { return m_Error; }

 protected:
  std::string m_Error;
};

// Closes cached archives that no request has used for a while. The poller calls it.
void TrimArchiveCache();
// Closes every cached archive no request is reading (tests, shutdown).
void ClearArchiveCache();

}  // namespace engine::net
