// files.txt, the file lists: the input is a local list and a remote list separated by the
// first empty line. Both are read as a line reader reads the file, every name is checked, the
// lists are compared and the new local list is written.
#include "host/prepare/file_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const std::size_t cut = text.find("\n\n");
  const std::string_view localText = text.substr(0, cut);
  const std::string_view remoteText = cut == std::string_view::npos ? "" : text.substr(cut + 2);

  const engine::Result<std::vector<std::string>> local =
      host::ReadAllLines(fuzz::WriteScratchFile("local-files.txt", localText));
  const std::vector<std::string> remote = host::SplitAtLineFeeds(remoteText);
  if (!local) {
    return 0;
  }
  for (const std::string& line : *local) {
    (void)host::CheckFileListName(host::FileListName(line));
  }
  const host::DownloadPlan plan = host::CompareFileLists(host::BuildFileTable(*local), remote);
  (void)host::FormatFileList(plan.names);
  (void)host::FormatFileList(remote);
  return 0;
}
