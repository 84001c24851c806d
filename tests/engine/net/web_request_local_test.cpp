/*
 * Checks requests for local content: plain files, entries of a zip archive, and an unpacked folder
 * standing in for such an archive. They take the same path as network requests, from Get and Send
 * through pumping to isDone, so the tests also hold them to the same rules on errors, status codes
 * and download files. Each test writes its content into a scratch folder and builds the address
 * from that folder's path.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <string>

#include "engine/net/web_request.h"
#include "tests/support/local_http_server.h"
#include "tests/support/request_pump.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using morna_test::SendAndWait;

// A three-entry zip, as an Android package holds its packed content.
void MakeZip(const std::filesystem::path& file) {
  int error = 0;
  // The two flags together give an empty archive whether or not the file exists already.
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // The fatal assertions end only this helper, not the test that called it, and they need a
  // function returning void.
  ASSERT_NE(zip, nullptr);
  static const std::string kLarge(200 * 1024, 'L');
  const std::pair<const char*, const std::string*> entries[] = {
      {"assets/files.txt", new std::string("lua/main.lua|abc|3\n")},
      {"assets/lua/main.lua", new std::string("x=1")},
      {"assets/big.bin", &kLarge},
  };
  for (const auto& [name, data] : entries) {
    // libzip does not copy the buffer and reads it only when the archive is closed, so the data
    // has to live until then. The last argument, 0, leaves ownership with this function.
    zip_source_t* source = zip_source_buffer(zip, data->data(), data->size(), 0);
    ASSERT_GE(zip_file_add(zip, name, source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
  for (const auto& [name, data] : entries) {
    // The strings made with new are freed only now, after zip_close has written them; kLarge is
    // static and must not be deleted.
    if (data != &kLarge) {
      delete data;
    }
  }
}

TEST(WebRequestLocalTest, FileAddressesReadTheFile) {
  morna_test::ScratchDir dir;
  // The name on disk has a real space and no query. The address below finds it only if "%20" is
  // decoded and everything from the "?" on is left out.
  morna_test::WriteRaw(dir / "update control.txt", "1.2.0.5,0\n");
  // The time stamp of a control-file address and an escaped space.
  auto request =
      WebRequest::Get("file://" + (dir / "update%20control.txt").string() + "?1700000000000");
  ASSERT_TRUE(SendAndWait(request));
  EXPECT_EQ(request->error(), "");
  // A local read that succeeds reports 200 like a web answer, and one that fails reports 0, so
  // callers can treat both kinds alike.
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "1.2.0.5,0\n");
  EXPECT_EQ(request->downloadProgress(), 1.0f);

  auto missing = WebRequest::Get("file://" + (dir / "nothing.txt").string());
  missing->Send();
  // Even a file that is not there is reported only while pumping, never from inside Send.
  EXPECT_FALSE(missing->isDone());
  ASSERT_TRUE(morna_test::PumpUntil([&] { return missing->isDone(); }));
  EXPECT_NE(missing->error().find("nothing.txt"), std::string::npos) << missing->error();
  EXPECT_EQ(missing->responseCode(), 0);

  auto folder = WebRequest::Get("file://" + dir.path().string());
  ASSERT_TRUE(SendAndWait(folder));
  EXPECT_NE(folder->error(), "");
}

TEST(WebRequestLocalTest, JarAddressesReadZipEntries) {
  morna_test::ScratchDir dir;
  const auto apk = dir / "base.apk";
  MakeZip(apk);
  // The "!" parts the archive's path from the entry's name, so "lua/main.lua" is looked up as
  // "assets/lua/main.lua".
  const std::string root = "jar:file://" + apk.string() + "!/assets/";

  const struct {
    const char* entry;
    // For example "lua/main.lua|abc|3" with its line break is 19 bytes.
    std::size_t size;  // 0: must fail
  } cases[] = {{"files.txt", 19}, {"lua/main.lua", 3}, {"big.bin", 200 * 1024}, {"none.txt", 0}};
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (const auto& c : cases) {
    requests.push_back(WebRequest::Get(root + c.entry));
    requests.back()->Send();
  }
  // All four requests are started before any is served, so they are under way together and must
  // not mix up their results.
  ASSERT_TRUE(morna_test::PumpUntil([] { return WebRequest::activeCount() == 0; }));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto& r = *requests[i];
    if (cases[i].size == 0) {
      EXPECT_NE(r.error().find("no such entry"), std::string::npos) << r.error();
    } else {
      EXPECT_EQ(r.error(), "") << cases[i].entry;
      EXPECT_EQ(r.text().size(), cases[i].size) << cases[i].entry;
    }
  }
  EXPECT_EQ(requests[1]->text(), "x=1");

  auto notZip = WebRequest::Get("jar:file://" + (dir / "missing.apk").string() + "!/assets/x");
  ASSERT_TRUE(SendAndWait(notZip));
  EXPECT_NE(notZip->error(), "");
}

TEST(WebRequestLocalTest, JarAddressOnAnUnpackedFolderStaysInside) {
  morna_test::ScratchDir dir;
  // Here "app" is a folder, not an archive, and the same form of address has to read from it.
  morna_test::WriteRaw(dir / "app" / "assets" / "version.txt", "1.0.0.1");
  morna_test::WriteRaw(dir / "secret.txt", "outside");
  const std::string root = "jar:file://" + (dir / "app").string() + "!/assets/";

  auto inside = WebRequest::Get(root + "version.txt");
  ASSERT_TRUE(SendAndWait(inside));
  EXPECT_EQ(inside->text(), "1.0.0.1");

  // Joined plainly, the path climbs from app/assets to the scratch folder, where secret.txt does
  // exist. The error therefore comes from leaving the root and not from a missing file.
  auto escape = WebRequest::Get(root + "../../secret.txt");
  ASSERT_TRUE(SendAndWait(escape));
  EXPECT_NE(escape->error(), "");
  EXPECT_EQ(escape->text(), "");
}

TEST(WebRequestLocalTest, LocalReadStreamsToADownloadFile) {
  morna_test::ScratchDir dir;
  morna_test::WriteRaw(dir / "src" / "a.bin", std::string(100000, 'a'));
  morna_test::WriteRaw(dir / "dst" / "a.bin", "old");
  auto request = WebRequest::Get("file://" + (dir / "src" / "a.bin").string());
  request->setDownloadFile(dir / "dst" / "a.bin");
  ASSERT_TRUE(SendAndWait(request));
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(morna_test::ReadAll(dir / "dst" / "a.bin"), std::string(100000, 'a'));
  // Only the target is listed, so no temporary file is left beside it.
  EXPECT_EQ(morna_test::Listing(dir / "dst"), "a.bin");
}

}  // namespace
}  // namespace engine
